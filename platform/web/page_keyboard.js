// The on-screen keyboard: the hidden text input that brings it up and passes on what is typed,
// and the canvas moved up while the keyboard would cover the field being typed into.
/* global Module, brackwenPage */

(function (page) {
  'use strict';

  var hook = page.hook;

  // A focused text input is the only thing that brings up a phone's keyboard. It holds one space
  // so that a backspace always has something to take. What else it holds is passed on as it
  // changes: a phone's keyboard composes whole words and rewrites them as it goes, so the app
  // gets backspaces for what went and text for what came.
  var KEEP = ' ';
  var KEYS = { Backspace: 0, Enter: 1, Escape: 2, ArrowLeft: 3, ArrowRight: 4, Home: 5, End: 6,
               Delete: 7 };
  var field = null;
  var composing = false;
  var sent = '';  // what the app has of the text after KEEP

  function makeField() {
    field = document.createElement('input');
    field.type = 'text';
    field.id = 'brackwen-keyboard';
    field.setAttribute('autocomplete', 'off');
    field.setAttribute('autocorrect', 'off');
    field.setAttribute('autocapitalize', 'off');
    field.setAttribute('spellcheck', 'false');
    field.setAttribute('aria-hidden', 'true');
    field.tabIndex = -1;
    // 16 px keeps mobile browsers from zooming in on focus.
    field.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;opacity:0;' +
        'border:0;padding:0;margin:0;font-size:16px;pointer-events:none;';
    field.value = KEEP;
    document.body.appendChild(field);

    field.addEventListener('keydown', function (e) {
      if (e.isComposing || !(e.key in KEYS)) return;
      e.preventDefault();
      Module._brackwen_web_key(KEYS[e.key]);
    });
    field.addEventListener('compositionstart', function () { composing = true; });
    field.addEventListener('compositionend', function () {
      composing = false;
      takeTyped();
    });
    field.addEventListener('input', takeTyped);
    field.addEventListener('blur', function () { keepFieldVisible(); });
  }

  function resetField() {
    sent = '';
    field.value = KEEP;
    field.setSelectionRange(KEEP.length, KEEP.length);
  }

  function takeTyped() {
    var value = field.value;
    var keptSpace = value.indexOf(KEEP) === 0;
    var now = keptSpace ? value.substring(KEEP.length) : value;
    var before = Array.from(sent);
    var after = Array.from(now);
    var same = 0;
    while (same < before.length && same < after.length && before[same] === after[same]) ++same;
    var gone = before.length - same;
    // The kept space itself went: one more backspace, into the app's text.
    if (!keptSpace && value === '') ++gone;
    for (var i = 0; i < gone; ++i) Module._brackwen_web_key(KEYS.Backspace);
    var added = after.slice(same).join('');
    if (added) Module.ccall('brackwen_web_type', null, ['string'], [added]);
    // A word still being composed stays in the field, where the keyboard goes on changing it.
    if (composing) sent = now;
    else resetField();
    page.wake();
  }

  // Editing keys pressed outside a text field reach the app too, as they do on the desktop.
  document.addEventListener('keydown', function (e) {
    if (!hook.ready || e.target === field || e.isComposing || !(e.key in KEYS)) return;
    e.preventDefault();
    Module._brackwen_web_key(KEYS[e.key]);
  });

  // A keyboard the user put away comes back with the next touch on a text field.
  page.showKeyboard = function (on) {
    if (!field) makeField();
    if (on) {
      if (document.activeElement !== field) {
        composing = false;
        field.focus({ preventScroll: true });
        resetField();
      }
    } else if (document.activeElement === field) {
      field.blur();
    }
    keepFieldVisible();
  };
  // For tests: what the page's keyboard input holds focus for.
  hook.keyboardFocused = function () {
    return !!field && document.activeElement === field;
  };

  // ---- The field above the keyboard -------------------------------------------------------------
  // With the keyboard up the visual viewport is shorter than the page. While a field takes typed
  // text, the canvas moves up just far enough for the field to show above the keyboard (never
  // so far that its top goes out of view), and back down once the keyboard goes.
  var MARGIN = 8;
  var shift = 0;
  function keepFieldVisible() {
    var canvas = Module.canvas;
    var view = window.visualViewport;
    if (!canvas) return;
    var wanted = 0;
    var at = hook.ready && view && field && document.activeElement === field ?
        Module.ccall('brackwen_web_focused_field', 'string', [], []) : '';
    if (at) {
      var f = at.split(' ').map(Number);
      var box = canvas.getBoundingClientRect();
      var top = box.top + shift + f[1] * box.height;
      var bottom = box.top + shift + f[3] * box.height;
      var visibleTop = view.offsetTop;
      var visibleBottom = view.offsetTop + view.height;
      wanted = Math.max(0, bottom + MARGIN - visibleBottom);
      wanted = Math.min(wanted, Math.max(0, top - MARGIN - visibleTop));
    }
    if (wanted !== shift) {
      shift = wanted;
      canvas.style.transform = shift ? 'translateY(' + (-shift) + 'px)' : '';
    }
  }
  page.keepFieldVisible = keepFieldVisible;
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', keepFieldVisible);
    window.visualViewport.addEventListener('scroll', keepFieldVisible);
  }

  // A phone shows its keyboard only for a focus given while the user's touch is being handled, a
  // frame too late for the app to decide. So the touch that lands on a text field focuses the
  // hidden input at once, and the app confirms or withdraws it in the next frame.
  function focusIfTextField(e) {
    var canvas = Module.canvas;
    if (!canvas || !hook.ready) return;
    var point = e.changedTouches ? e.changedTouches[0] : e;
    if (!point) return;
    var box = canvas.getBoundingClientRect();
    var x = (point.clientX - box.left) / box.width;
    var y = (point.clientY - box.top) / box.height;
    if (Module._brackwen_web_text_field_at(x, y)) page.showKeyboard(true);
  }
  page.onCanvas(function (canvas) {
    canvas.addEventListener('touchend', focusIfTextField, { passive: true });
    canvas.addEventListener('mouseup', focusIfTextField, { passive: true });
  });
})(brackwenPage);
