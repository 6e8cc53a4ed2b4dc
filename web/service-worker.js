// Keeps the page's files so that it opens and runs without a network once
// it has been loaded: each file from the server when it answers (so a new
// version is seen at once), from this cache otherwise.
'use strict';

const CacheName = 'jacobi-page';
const Files = [
  './',
  'index.html',
  'style.css',
  'page.js',
  'answers.css',
  'answers.js',
  'examples.js',
  'jacobi.js',
  'jacobi.wasm',
  'manifest.webmanifest',
  'icons/stop.svg',
  'icons/jacobi.svg',
  'icons/jacobi-48.png',
  'icons/jacobi-256.png',
];

self.addEventListener('install', (Event) => {
  Event.waitUntil(caches.open(CacheName).then((Cache) => Cache.addAll(Files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (Event) => {
  Event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (Event) => {
  const Request = Event.request;
  if (Request.method !== 'GET' || new URL(Request.url).origin !== self.location.origin)
    return;
  Event.respondWith(
    fetch(Request)
      .then((Response) => {
        if (Response.ok) {
          const Copy = Response.clone();
          Event.waitUntil(caches.open(CacheName).then((Cache) => Cache.put(Request, Copy)));
        }
        return Response;
      })
      .catch(() => caches.match(Request, {ignoreSearch: true}).then((Kept) => Kept || Response.error())));
});
