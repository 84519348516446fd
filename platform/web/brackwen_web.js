// The page side of the browser build, run before the program: the data folder in IndexedDB, the
// hidden text field that brings up the on-screen keyboard, the file chooser, downloads, and the
// hook that tests read (window.brackwen).
/* global Module, FS, IDBFS, HEAPU8, addRunDependency, removeRunDependency */

var brackwenPage = (function () {
  'use strict';

  var DATA = '/data';
  var hook = (window.brackwen = window.brackwen || {});
  hook.ready = false;

  // ---- The data folder: memory while the program runs, IndexedDB between visits ------------
  var persisting = false;
  var again = false;
  var waiting = [];

  function persist() {
    if (persisting) {
      again = true;
      return;
    }
    persisting = true;
    FS.syncfs(false, function (err) {
      if (err) console.error('Brackwen: cannot keep the data folder in browser storage: ' + err);
      persisting = false;
      if (again) {
        again = false;
        persist();
      } else {
        waiting.splice(0).forEach(function (resolve) { resolve(); });
      }
    });
  }
  // Resolves once everything written so far is in IndexedDB.
  hook.persisted = function () {
    return new Promise(function (resolve) {
      if (persisting) waiting.push(resolve);
      else resolve();
    });
  };

  Module.preRun = [].concat(Module.preRun || []);
  Module.preRun.push(function () {
    FS.mkdir(DATA);
    FS.mount(IDBFS, {}, DATA);
    addRunDependency('brackwen-data');
    FS.syncfs(true, function (err) {
      // Without IndexedDB (a private window may refuse it) the app runs on in memory.
      if (err) console.error('Brackwen: cannot read the data folder from browser storage: ' + err);
      removeRunDependency('brackwen-data');
    });
  });

  // The page may go away without another frame; what was written must reach IndexedDB.
  document.addEventListener('visibilitychange', function () {
    if (hook.ready) {
      Module._brackwen_web_pause(document.visibilityState === 'hidden' ? 1 : 0);
    }
    if (document.visibilityState === 'hidden') persist();
  });
  window.addEventListener('pagehide', persist);

  // ---- Downloads ------------------------------------------------------------------------------
  function offerDownload(path) {
    var bytes;
    try {
      bytes = FS.readFile(path);
    } catch (e) {
      console.error('Brackwen: cannot hand ' + path + ' to the browser: ' + e);
      return;
    }
    var name = path.substring(path.lastIndexOf('/') + 1);
    var type = /\.png$/i.test(name) ? 'image/png' : 'application/octet-stream';
    var url = URL.createObjectURL(new Blob([bytes], { type: type }));
    var link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.style.display = 'none';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  }

  // ---- The on-screen keyboard -------------------------------------------------------------------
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
  }

  // Editing keys pressed outside a text field reach the app too, as they do on the desktop.
  document.addEventListener('keydown', function (e) {
    if (!hook.ready || e.target === field || e.isComposing || !(e.key in KEYS)) return;
    e.preventDefault();
    Module._brackwen_web_key(KEYS[e.key]);
  });

  // A keyboard the user put away comes back with the next touch on a text field.
  function showKeyboard(on) {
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
    if (Module._brackwen_web_text_field_at(x, y)) showKeyboard(true);
  }

  // ---- Picking files ----------------------------------------------------------------------------
  var chooser = null;
  var MAX_PICKED_BYTES = 64 * 1024 * 1024;

  function openChooser() {
    if (!chooser) {
      chooser = document.createElement('input');
      chooser.type = 'file';
      chooser.multiple = true;
      chooser.accept = '.png,.jpg,.jpeg,image/png,image/jpeg';
      chooser.style.display = 'none';
      chooser.id = 'brackwen-files';
      document.body.appendChild(chooser);
      chooser.addEventListener('change', function () {
        var files = Array.prototype.slice.call(chooser.files || []);
        chooser.value = '';
        takePicked(files);
      });
    }
    chooser.click();
  }

  function takePicked(files) {
    var next = function (i) {
      if (i >= files.length) {
        Module._brackwen_web_picked_done();
        return;
      }
      var file = files[i];
      if (file.size > MAX_PICKED_BYTES) {
        console.error('Brackwen: ' + file.name + ' is too large to import');
        next(i + 1);
        return;
      }
      file.arrayBuffer().then(function (buffer) {
        var bytes = new Uint8Array(buffer);
        var at = Module._malloc(Math.max(1, bytes.length));
        if (!at) {
          console.error('Brackwen: no memory for ' + file.name);
        } else {
          HEAPU8.set(bytes, at);
          Module.ccall('brackwen_web_picked', null, ['string', 'number', 'number'],
                       [file.name, at, bytes.length]);
          Module._free(at);
        }
        next(i + 1);
      }, function (err) {
        console.error('Brackwen: cannot read ' + file.name + ': ' + err);
        next(i + 1);
      });
    };
    next(0);
  }

  // ---- The canvas -------------------------------------------------------------------------------
  // The canvas's size in device pixels. (ResizeObserver's device-pixel box would be exact, but
  // under Chromium's device emulation it reports CSS pixels.)
  var canvasPixels = null;
  function watchCanvas(canvas) {
    var measure = function () {
      var box = canvas.getBoundingClientRect();
      var ratio = window.devicePixelRatio || 1;
      canvasPixels = [Math.max(1, Math.round(box.width * ratio)),
                      Math.max(1, Math.round(box.height * ratio))];
    };
    measure();
    if (typeof ResizeObserver !== 'undefined') new ResizeObserver(measure).observe(canvas);
    window.addEventListener('resize', measure);
    canvas.addEventListener('touchend', focusIfTextField, { passive: true });
    canvas.addEventListener('mouseup', focusIfTextField, { passive: true });
    // Long presses and right clicks belong to the app, not to the browser's menu.
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  }

  return {
    persist: persist,
    offerDownload: offerDownload,
    showKeyboard: showKeyboard,
    openChooser: openChooser,
    canvasPixels: function () {
      if (!canvasPixels) watchCanvas(Module.canvas);
      return canvasPixels;
    },
    markReady: function () {
      hook.readyAt = performance.now();
      hook.ready = true;
      hook.widgets = function () {
        return Module.ccall('brackwen_web_widgets', 'string', [], []);
      };
    },
  };
})();
Module.brackwenPage = brackwenPage;
