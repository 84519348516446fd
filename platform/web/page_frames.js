// The frame loop. The program's turn (brackwen_web_frame) says how long until it next has a
// frame to run without new input; the loop asks for an animation frame then, and at rest, when
// only input can change anything, asks for none until an event comes.
/* global Module, brackwenPage */

(function (page) {
  'use strict';

  var hook = page.hook;
  var request = 0;
  var timer = 0;
  var started = false;
  hook.turns = 0;

  var news = false;

  function turn() {
    request = 0;
    ++hook.turns;
    var heard = news;
    news = false;
    var wait = Module._brackwen_web_frame(heard ? 1 : 0);
    if (timer) {
      clearTimeout(timer);
      timer = 0;
    }
    // Negative: at rest. Less than a few milliseconds: the next animation frame.
    if (wait < 0) return;
    if (wait < 0.008) {
      wake();
      return;
    }
    // The animation frame after the timer lands the frame on the display's beat.
    timer = setTimeout(function () {
      timer = 0;
      wake();
    }, wait * 1000 - 8);
  }

  function wake() {
    if (started && !request) request = requestAnimationFrame(turn);
  }
  // Something the program hears of between frames: its next turn runs a frame for it.
  page.wake = function () {
    news = true;
    wake();
  };

  // Input the program takes in its next turn. (SDL's own handlers on the canvas queue it.)
  ['touchstart', 'touchmove', 'touchend', 'touchcancel', 'mousedown', 'mousemove', 'mouseup',
   'wheel', 'keydown', 'keyup', 'focus', 'blur'].forEach(function (type) {
    window.addEventListener(type, wake, { capture: true, passive: true });
  });
  // Back in view: what happened meanwhile (another tab took over) shows.
  document.addEventListener('visibilitychange', page.wake);

  page.startFrames = function () {
    started = true;
    wake();
  };
  // For tests: frames run, frames shown, and the screen pixels the last shown frame drew.
  hook.frameStats = function () {
    var f = Module.ccall('brackwen_web_frame_stats', 'string', [], []).split(' ').map(Number);
    return { run: f[0], shown: f[1], drawn: f.slice(2), turns: hook.turns };
  };
})(brackwenPage);
