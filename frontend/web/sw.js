// The page offline: its files from the network while there is one, each kept in the cache as it
// comes, and from the cache when there is none.
'use strict';

const kCache = 'glyphdemo-@PROJECT_VERSION@';
const kFiles = ['./', 'index.html', 'glyphdemo.js', 'glyphdemo.wasm', 'glyphdemo.webmanifest',
                'icons/glyphdemo-32.png', 'icons/glyphdemo-192.png', 'icons/glyphdemo-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
      .then((names) => Promise.all(names.filter((name) => name !== kCache).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      event.waitUntil(caches.open(kCache).then((cache) => cache.put(request, copy)));
    }
    return response;
  }, () => caches.match(request, {ignoreSearch: true}).then((cached) => cached || Response.error())));
});
