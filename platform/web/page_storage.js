// The data folder: in memory while the program runs, in IndexedDB between visits. At start the
// stored files are read into memory before the program runs; afterwards the program names the
// paths that changed (stage) and asks for one copy of them (commit), which is one IndexedDB
// transaction whose end is always answered: complete, error, abort or no answer in time. Only
// the tab holding the writer's Web Lock copies anything; another tab of the app runs read-only.
/* global Module, FS, addRunDependency, removeRunDependency, brackwenPage */

brackwenPage.storage = (function (page) {
  'use strict';

  var DATA = '/data';
  // The layout of emscripten's IDBFS, which earlier versions kept the folder in, so that the
  // work kept by them comes back.
  var DB_NAME = DATA;
  var DB_VERSION = 21;
  var STORE = 'FILE_DATA';
  var OPEN_TIMEOUT_MS = 5000;
  var COMMIT_TIMEOUT_MS = 20000;
  var LOCK = 'brackwen-writer';
  var TAKE_OVER = '#take-over';
  // As the program numbers them (page::StorageStart and StorageOutcome).
  var START = { lasting: 0, readOnly: 1, unavailable: 2, refused: 3, failed: 4 };
  var OUTCOME = { kept: 0, full: 1, refused: 2, unavailable: 3, failed: 4 };

  var db = null;
  var start = START.lasting;
  // Whether the program has taken the start's state: later changes are told to it.
  var programAsked = false;
  var staged = [];
  // For tests: how the storage came up, and each copy's outcome.
  var stats = (page.hook.storage = { start: 'loading', writer: null, kept: 0, failed: 0,
                                     lastKeptAt: 0, outcomes: [], askedToKeep: 0 });

  function outcomeOf(error) {
    var name = error && error.name;
    if (name === 'QuotaExceededError') return OUTCOME.full;
    // Firefox's private windows and blocked site data refuse with these.
    if (name === 'SecurityError' || name === 'InvalidStateError') return OUTCOME.refused;
    return OUTCOME.failed;
  }

  function describe(error) {
    return error ? (error.name || 'Error') + (error.message ? ': ' + error.message : '') : 'no error';
  }

  // Calls done(db) or done(null, outcome), once, whatever the browser does.
  function openDatabase(done) {
    if (typeof indexedDB === 'undefined' || !indexedDB) {
      done(null, OUTCOME.unavailable, 'no IndexedDB');
      return;
    }
    var finished = false;
    var timer = setTimeout(function () { finish(null, OUTCOME.failed, 'no answer'); },
                           OPEN_TIMEOUT_MS);
    function finish(opened, outcome, why) {
      if (finished) {
        if (opened) opened.close();
        return;
      }
      finished = true;
      clearTimeout(timer);
      done(opened, outcome, why);
    }
    var request;
    try {
      request = indexedDB.open(DB_NAME, DB_VERSION);
    } catch (e) {
      finish(null, outcomeOf(e), describe(e));
      return;
    }
    request.onupgradeneeded = function () {
      var opened = request.result;
      var store = opened.objectStoreNames.contains(STORE) ?
          request.transaction.objectStore(STORE) : opened.createObjectStore(STORE);
      if (!store.indexNames.contains('timestamp')) {
        store.createIndex('timestamp', 'timestamp', { unique: false });
      }
    };
    request.onsuccess = function () {
      var opened = request.result;
      // Another version of the page wants the database: this one lets go and opens it again
      // at its next copy.
      opened.onversionchange = function () {
        opened.close();
        if (db === opened) db = null;
      };
      opened.onclose = function () {
        if (db === opened) db = null;
      };
      finish(opened, OUTCOME.kept);
    };
    request.onerror = function (e) {
      e.preventDefault();
      finish(null, outcomeOf(request.error), describe(request.error));
    };
  }

  // Reads every stored entry: done([[path, entry], …]) or done(null, why).
  function readAll(opened, done) {
    var tx;
    var keys = null;
    var values = null;
    try {
      tx = opened.transaction([STORE], 'readonly');
      var store = tx.objectStore(STORE);
      var k = store.getAllKeys();
      var v = store.getAll();
      k.onsuccess = function () { keys = k.result; };
      v.onsuccess = function () { values = v.result; };
    } catch (e) {
      done(null, describe(e));
      return;
    }
    tx.oncomplete = function () {
      var entries = [];
      for (var i = 0; keys && values && i < keys.length; ++i) entries.push([keys[i], values[i]]);
      done(entries);
    };
    tx.onabort = function () { done(null, describe(tx.error)); };
  }

  // Only plain paths inside the data folder become files.
  function plainPath(path) {
    if (typeof path !== 'string' || path.indexOf(DATA + '/') !== 0) return false;
    return path.substring(DATA.length + 1).split('/').every(function (piece) {
      return piece !== '' && piece !== '.' && piece !== '..' && piece.indexOf('\0') < 0;
    });
  }

  function makeFolders(path) {
    var at = '';
    path.split('/').forEach(function (piece) {
      if (!piece) return;
      at += '/' + piece;
      try {
        FS.mkdir(at);
      } catch (e) {
        // There already.
      }
    });
  }

  function restore(entries) {
    // Folders sort before what they hold.
    entries.sort(function (a, b) { return a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0; });
    var files = 0;
    entries.forEach(function (pair) {
      var path = pair[0];
      var entry = pair[1];
      if (!plainPath(path) || !entry || typeof entry.mode !== 'number') return;
      try {
        if (FS.isDir(entry.mode)) {
          makeFolders(path);
        } else if (FS.isFile(entry.mode) && entry.contents) {
          makeFolders(path.substring(0, path.lastIndexOf('/')));
          FS.writeFile(path, new Uint8Array(entry.contents));
          ++files;
        }
      } catch (e) {
        page.log('cannot bring back ' + path + ': ' + describe(e));
      }
    });
    return files;
  }

  // The entry stored for what is at the path now, or null when nothing is there.
  function entryAt(path) {
    var stat;
    try {
      stat = FS.stat(path);
    } catch (e) {
      return null;
    }
    if (FS.isDir(stat.mode)) return { timestamp: stat.mtime, mode: stat.mode };
    if (FS.isFile(stat.mode)) {
      return { timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path) };
    }
    return null;
  }

  // ---- One writer across tabs ------------------------------------------------------------------
  // done(true) once this tab holds the lock, done(false) when another tab does. A lock taken
  // over later by another tab makes this one read-only.
  function takeLock(steal, done) {
    if (!navigator.locks || !navigator.locks.request) {
      page.log('no Web Locks in this browser: other tabs of the app are not kept from writing');
      done(true);
      return;
    }
    var answered = false;
    var answer = function (writer) {
      if (answered) return;
      answered = true;
      done(writer);
    };
    var options = steal ? { steal: true } : { ifAvailable: true };
    navigator.locks.request(LOCK, options, function (lock) {
      if (!lock) {
        answer(false);
        return undefined;
      }
      answer(true);
      // Held until the page goes.
      return new Promise(function () {});
    }).catch(function (e) {
      if (!answered) {
        page.log('cannot take the writer lock: ' + describe(e));
        answer(true);
        return;
      }
      page.log('another tab took over writing: this one keeps nothing from now on');
      stats.writer = false;
      if (db) db.close();
      db = null;
      if (programAsked) Module._brackwen_web_lost_writer();
      else start = START.readOnly;
      page.wake();
    });
  }

  Module.preRun = [].concat(Module.preRun || []);
  Module.preRun.push(function () {
    FS.mkdir(DATA);
    addRunDependency('brackwen-data');
    var steal = location.hash === TAKE_OVER;
    if (steal) history.replaceState(history.state, '', location.pathname + location.search);
    var ready = function (how, why) {
      start = how;
      stats.start = Object.keys(START).filter(function (k) { return START[k] === how; })[0];
      if (why) page.log('the work is kept in memory only: ' + why);
      removeRunDependency('brackwen-data');
    };
    takeLock(steal, function (writer) {
      stats.writer = writer;
      openDatabase(function (opened, outcome, why) {
        if (!opened) {
          ready(outcome === OUTCOME.unavailable ? START.unavailable :
                outcome === OUTCOME.refused ? START.refused : START.failed, why);
          return;
        }
        readAll(opened, function (entries, failure) {
          if (!entries) {
            opened.close();
            ready(START.failed, 'cannot read the stored files: ' + failure);
            return;
          }
          var files = restore(entries);
          page.log('brought back ' + files + (files === 1 ? ' file' : ' files') +
                   ' from browser storage' + (writer ? '' : ' (read-only: another tab writes)'));
          if (writer) {
            db = opened;
          } else {
            opened.close();
          }
          ready(writer ? START.lasting : START.readOnly);
        });
      });
    });
  });

  // The page may go away without another frame: what is not written yet is written now, and
  // its copy starts while the page still runs.
  function pause(hidden) {
    if (page.hook.ready) Module._brackwen_web_pause(hidden ? 1 : 0);
  }
  document.addEventListener('visibilitychange', function () {
    pause(document.visibilityState === 'hidden');
  });
  window.addEventListener('pagehide', function () { pause(true); });
  window.addEventListener('pageshow', function (e) { if (e.persisted) pause(false); });

  // Answers after the program's call has returned, never during it.
  function answer(id, outcome) {
    Promise.resolve().then(function () {
      if (outcome === OUTCOME.kept) {
        ++stats.kept;
        stats.lastKeptAt = performance.now();
      } else {
        ++stats.failed;
      }
      stats.outcomes.push(outcome);
      Module._brackwen_web_commit_done(id, outcome);
      // A failure is said on the screen, which may be at rest.
      if (outcome !== OUTCOME.kept) page.wake();
    });
  }

  function copy(opened, id, paths) {
    var finished = false;
    var timer = 0;
    var tx = null;
    var finish = function (outcome, why) {
      if (finished) return;
      finished = true;
      clearTimeout(timer);
      if (outcome !== OUTCOME.kept) page.log('cannot keep the work in browser storage: ' + why);
      answer(id, outcome);
    };
    try {
      tx = opened.transaction([STORE], 'readwrite');
      var store = tx.objectStore(STORE);
      paths.forEach(function (path) {
        var entry = entryAt(path);
        if (entry) store.put(entry, path);
        else store.delete(path);
      });
    } catch (e) {
      try {
        if (tx) tx.abort();
      } catch (ignored) {
        // Ended already.
      }
      finish(outcomeOf(e), describe(e));
      return;
    }
    tx.oncomplete = function () { finish(OUTCOME.kept); };
    // A failed request aborts the whole transaction; the abort carries the reason.
    tx.onabort = function () { finish(outcomeOf(tx.error), describe(tx.error)); };
    timer = setTimeout(function () {
      try {
        tx.abort();
      } catch (ignored) {
        // Ended meanwhile.
      }
      finish(OUTCOME.failed, 'no answer in ' + COMMIT_TIMEOUT_MS / 1000 + ' s');
    }, COMMIT_TIMEOUT_MS);
    // Nothing more comes: the browser may commit at once, also while the page closes.
    if (tx.commit) tx.commit();
  }

  return {
    start: function () {
      programAsked = true;
      return start;
    },
    stage: function (path) { staged.push(path); },
    commit: function (id) {
      var paths = staged;
      staged = [];
      if (stats.writer === false) {
        answer(id, OUTCOME.failed);
        return;
      }
      if (db) {
        copy(db, id, paths);
        return;
      }
      // The browser closed the database (storage cleared, a new version): open it again.
      openDatabase(function (opened, outcome, why) {
        if (!opened) {
          page.log('cannot keep the work in browser storage: ' + why);
          answer(id, outcome);
          return;
        }
        db = opened;
        copy(db, id, paths);
      });
    },
    after: function (id, seconds) {
      setTimeout(function () { Module._brackwen_web_timer(id); }, seconds * 1000);
    },
    askToKeep: function () {
      ++stats.askedToKeep;
      if (!navigator.storage || !navigator.storage.persist) return;
      navigator.storage.persist().then(function (granted) {
        page.log(granted ? 'the browser keeps the stored work under storage pressure' :
                           'the browser may clear the stored work under storage pressure');
      }, function (e) { page.log('cannot ask to keep the stored work: ' + describe(e)); });
    },
    // Loads the page again as the writer; the mark rides in the address, not in the history.
    takeOver: function () {
      history.replaceState(history.state, '', location.pathname + location.search + TAKE_OVER);
      location.reload();
    },
    // For tests: resolves once nothing waits to be copied.
    settled: function () {
      return new Promise(function (resolve) {
        var check = function () {
          if (!page.hook.ready || !Module._brackwen_web_storage_busy()) resolve();
          else setTimeout(check, 20);
        };
        check();
      });
    },
  };
})(brackwenPage);
brackwenPage.hook.persisted = brackwenPage.storage.settled;
