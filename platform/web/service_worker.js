// The app's service worker: keeps the whole page (the page, the script, the wasm, the fonts,
// the manifest and the icons) in a cache of this build, so that the app starts without a
// network once installed. A new build is fetched in the background and waits until every tab of
// the running one is gone: an update is taken at the next start, never in a running app.
/* eslint-env serviceworker */
'use strict';

var BUILD = '@BRACKWEN_BUILD@';
var CACHE = 'brackwen-' + BUILD;
var FILES = ['./', 'brackwen.js', 'brackwen.wasm', 'brackwen.data', 'manifest.webmanifest',
             'icon-192.png', 'icon-512.png'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // Past any HTTP cache: the files of this build, not older ones.
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: 'reload' }); }));
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf('brackwen-') === 0 && name !== CACHE;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // Every page of the app is the one page.
  var key = request.mode === 'navigate' ? './' : request;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(key, { ignoreSearch: true }).then(function (hit) {
      return hit || fetch(request);
    });
  }));
});
