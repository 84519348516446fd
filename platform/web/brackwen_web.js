// The page side of the browser build, run before the program. This part holds what the other
// parts (page_*.js, each one concern) share: the object the program calls (brackwenPage), the
// hook that tests read (window.brackwen), the diagnostic log and the canvas's size.
/* global Module */

var brackwenPage = (function () {
  'use strict';

  var hook = (window.brackwen = window.brackwen || {});
  hook.ready = false;

  var page = {
    hook: hook,
    // Diagnostic lines go to the console's log, as the program's own do.
    log: function (text) {
      console.log('Brackwen: ' + text);
    },
    // Replaced by the frame loop (page_frames.js).
    wake: function () {},
  };

  // ---- The canvas -------------------------------------------------------------------------------
  // The canvas's size in device pixels. (ResizeObserver's device-pixel box would be exact, but
  // under Chromium's device emulation it reports CSS pixels.)
  var canvasPixels = null;
  var watchers = [];
  function watchCanvas(canvas) {
    var measure = function () {
      var box = canvas.getBoundingClientRect();
      var ratio = window.devicePixelRatio || 1;
      var was = canvasPixels;
      canvasPixels = [Math.max(1, Math.round(box.width * ratio)),
                      Math.max(1, Math.round(box.height * ratio))];
      if (!was || was[0] !== canvasPixels[0] || was[1] !== canvasPixels[1]) page.wake();
    };
    measure();
    if (typeof ResizeObserver !== 'undefined') new ResizeObserver(measure).observe(canvas);
    window.addEventListener('resize', measure);
    // Long presses and right clicks belong to the app, not to the browser's menu.
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    watchers.forEach(function (watch) { watch(canvas); });
  }
  // Parts that listen on the canvas add themselves here; they run once the canvas is measured.
  page.onCanvas = function (watch) {
    if (canvasPixels) watch(Module.canvas);
    else watchers.push(watch);
  };
  page.canvasPixels = function () {
    if (!canvasPixels) watchCanvas(Module.canvas);
    return canvasPixels;
  };

  page.markReady = function () {
    hook.readyAt = performance.now();
    hook.ready = true;
    hook.widgets = function () {
      return Module.ccall('brackwen_web_widgets', 'string', [], []);
    };
    hook.text = function (name) {
      return Module.ccall('brackwen_web_text', 'string', ['string'], [name]);
    };
    // The field being typed into: { name, caret, text }, or null.
    hook.focus = function () {
      var lines = Module.ccall('brackwen_web_focus', 'string', [], []);
      if (!lines) return null;
      var first = lines.indexOf('\n');
      var second = lines.indexOf('\n', first + 1);
      return { name: lines.substring(0, first), caret: Number(lines.substring(first + 1, second)),
               text: lines.substring(second + 1) };
    };
  };

  return page;
})();
Module.brackwenPage = brackwenPage;
