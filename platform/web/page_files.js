// Files in and out of the page: exports handed to the share sheet (where the browser shares
// files) or downloaded, and the browser's file chooser, whose picks go to the program at once.
/* global Module, FS, HEAPU8, brackwenPage */

(function (page) {
  'use strict';

  var hook = page.hook;

  function describe(error) {
    return error ? (error.name || 'Error') + (error.message ? ': ' + error.message : '') : 'no error';
  }

  // ---- Exports ----------------------------------------------------------------------------------
  var TYPES = { png: 'image/png', gif: 'image/gif', jpg: 'image/jpeg', jpeg: 'image/jpeg' };
  // Files of one export arrive one by one: those that come close together go in one share.
  var GATHER_MS = 250;
  var offered = [];
  var gatherTimer = 0;
  hook.shared = 0;
  hook.downloaded = 0;

  function typeOf(name) {
    var dot = name.lastIndexOf('.');
    return TYPES[dot < 0 ? '' : name.substring(dot + 1).toLowerCase()] ||
        'application/octet-stream';
  }

  function download(file) {
    var url = URL.createObjectURL(new Blob([file.bytes], { type: file.type }));
    var link = document.createElement('a');
    link.href = url;
    link.download = file.name;
    link.style.display = 'none';
    document.body.appendChild(link);
    link.click();
    link.remove();
    ++hook.downloaded;
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  }

  // The share sheet needs the user's recent touch (the export's), which the gathering keeps.
  function handOver() {
    gatherTimer = 0;
    var batch = offered;
    offered = [];
    var files = null;
    if (navigator.share && navigator.canShare && typeof File === 'function') {
      try {
        files = batch.map(function (f) { return new File([f.bytes], f.name, { type: f.type }); });
        if (!navigator.canShare({ files: files })) files = null;
      } catch (e) {
        files = null;
      }
    }
    if (!files) {
      batch.forEach(download);
      return;
    }
    navigator.share({ files: files }).then(function () {
      hook.shared += files.length;
    }, function (e) {
      // Dismissed by the user: the export is in the app's album all the same.
      if (e && e.name === 'AbortError') return;
      page.log('cannot share ' + files.length + (files.length === 1 ? ' file' : ' files') +
               ' (' + describe(e) + '): downloading instead');
      batch.forEach(download);
    });
  }

  page.offerFile = function (path) {
    var bytes;
    try {
      bytes = FS.readFile(path);
    } catch (e) {
      page.log('cannot hand ' + path + ' to the browser: ' + describe(e));
      return;
    }
    var name = path.substring(path.lastIndexOf('/') + 1);
    offered.push({ name: name, type: typeOf(name), bytes: bytes });
    if (gatherTimer) clearTimeout(gatherTimer);
    gatherTimer = setTimeout(handOver, GATHER_MS);
  };

  // ---- Picking files ----------------------------------------------------------------------------
  var chooser = null;
  var MAX_PICKED_BYTES = 64 * 1024 * 1024;

  function refuse(name, reason) {
    Module.ccall('brackwen_web_picked_refused', null, ['string', 'string'], [name, reason]);
  }

  function takePicked(files) {
    var next = function (i) {
      if (i >= files.length) {
        Module._brackwen_web_picked_done();
        page.wake();
        return;
      }
      var file = files[i];
      if (file.size > MAX_PICKED_BYTES) {
        refuse(file.name, 'the file is larger than 64 MB');
        next(i + 1);
        return;
      }
      file.arrayBuffer().then(function (buffer) {
        var bytes = new Uint8Array(buffer);
        var at = Module._malloc(Math.max(1, bytes.length));
        if (!at) {
          refuse(file.name, 'there is no memory for it');
        } else {
          HEAPU8.set(bytes, at);
          Module.ccall('brackwen_web_picked', null, ['string', 'number', 'number'],
                       [file.name, at, bytes.length]);
          Module._free(at);
        }
        next(i + 1);
      }, function (e) {
        refuse(file.name, 'the browser cannot read it (' + describe(e) + ')');
        next(i + 1);
      });
    };
    next(0);
  }

  page.openChooser = function () {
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
  };
})(brackwenPage);
