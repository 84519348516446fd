// The Back button (Android's, and the browser's) closes what is open over the editor, and leaves
// the app only from the editor with nothing open. While a menu is open the page holds one
// history entry of its own: Back takes it, and the program gets Escape, which closes the menu.
// A menu closed in the app gives its entry back, so that the next Back leaves.
/* global Module, brackwenPage */

(function (page) {
  'use strict';

  var ESCAPE = 2;  // brackwen_web_key's number for Escape
  var MARK = 'brackwen-menu';
  var holding = false;
  var givingBack = 0;

  // An entry of ours left by a reload is an ordinary one now.
  if (history.state === MARK) history.replaceState(null, '');

  page.setBackCloses = function (open) {
    if (open && !holding) {
      holding = true;
      history.pushState(MARK, '');
    } else if (!open && holding) {
      holding = false;
      ++givingBack;
      history.back();
    }
  };

  window.addEventListener('popstate', function () {
    if (givingBack > 0) {
      --givingBack;
      return;
    }
    if (!holding) return;
    holding = false;
    Module._brackwen_web_key(ESCAPE);
    page.wake();
  });
})(brackwenPage);
