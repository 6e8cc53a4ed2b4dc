// Keeps the page's files so that it opens and runs without a network once
// it has been loaded, and brings a new version to the next load. Files are
// kept a whole build at a time, each checked against the build's SHA-256
// (written in when the page is built, see Stamp.cmake), so a load runs the
// files of one build, never a mix of two. Each load asks the server which
// build it has (past the browser's HTTP cache) and runs that one once it
// is kept; when the server does not answer in time, the newest build kept.
'use strict';

// This build: {id, files: {name: SHA-256}}, written in by Stamp.cmake.
const build = {/* @JACOBI_BUILD@ */};

// How long a load waits for the server before it runs the build kept
// (milliseconds); a new build goes on downloading for the next load.
const timeLimit = 3000;
// How long any request to the server may take.
const requestLimit = 30000;

// Each build in a cache of its own, complete once it holds complete; the
// id of the newest complete build in newest.
const prefix = 'jacobi-page-';
const complete = 'complete';
const newest = 'jacobi-newest';

// The build each page runs, by client id, so that all of a page's files
// come from the build its index.html came from: {id, time}.
const pins = new Map();
// How long a pin is kept for a page that is not (yet) open.
const pinLimit = 60000;

function within(pending, limit) {
  const timeout = new Promise((_, reject) => setTimeout(() => reject(new Error('timeout')), limit));
  return Promise.race([pending, timeout]);
}

function fromServer(name) {
  return fetch(new URL(name, self.registration.scope),
               {cache: 'no-store', signal: AbortSignal.timeout(requestLimit)});
}

// The build the server has now, from its service worker.
async function serverBuild() {
  const response = await fromServer('service-worker.js');
  if (!response.ok)
    throw new Error(`service-worker.js: ${response.status}`);
  return JSON.parse(/^const build = (.*);$/m.exec(await response.text())[1]);
}

async function sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// Keeps every file of wanted, downloaded and checked before any is stored,
// the page's address (./) as its index.html; resolves with its id once the
// build is complete and the newest.
async function keep(wanted) {
  const cache = await caches.open(prefix + wanted.id);
  if (!(await cache.match(complete))) {
    const names = Object.keys(wanted.files);
    const files = await Promise.all(names.map(async (name) => {
      const answer = await fromServer(name);
      const bytes = await answer.arrayBuffer();
      if (!answer.ok || (await sha256(bytes)) !== wanted.files[name])
        throw new Error(`${name} is not the one of build ${wanted.id}`);
      // Served as never fresh, so that the browser's own caches ask this
      // worker each time instead of keeping a file of the build before.
      const fields = new Headers(answer.headers);
      fields.set('Cache-Control', 'no-cache');
      return [name, new Response(bytes, {status: answer.status, statusText: answer.statusText,
                                         headers: fields})];
    }));
    for (const [name, response] of files) {
      const address = new URL(name, self.registration.scope);
      if (name === 'index.html')
        await cache.put(new URL('./', self.registration.scope), response.clone());
      await cache.put(address, response);
    }
    await cache.put(complete, new Response(wanted.id));
  }
  await (await caches.open(newest)).put(complete, new Response(wanted.id));
  return wanted.id;
}

async function newestBuild() {
  const record = await (await caches.open(newest)).match(complete);
  return record ? record.text() : null;
}

// Drops every build kept but the newest and those that open pages run.
async function dropOldBuilds() {
  const kept = new Set([await newestBuild()]);
  const opened = await self.clients.matchAll({includeUncontrolled: true});
  const living = new Set(opened.map((client) => client.id));
  for (const [client, pin] of pins) {
    if (living.has(client) || performance.now() - pin.time < pinLimit)
      kept.add(pin.id);
    else
      pins.delete(client);
  }
  for (const name of await caches.keys())
    if (name.startsWith('jacobi-page') && !kept.has(name.slice(prefix.length)))
      await caches.delete(name);
}

async function fromBuild(id, request) {
  if (id === null || id === undefined)
    return null;
  const cache = await caches.open(prefix + id);
  return (await cache.match(request, {ignoreSearch: true})) ?? null;
}

// A load: the server's build when it is kept in time, else the newest kept.
async function load(event) {
  const fresh = serverBuild().then(keep);
  event.waitUntil(fresh.then(dropOldBuilds, () => {}));
  const id = await within(fresh, timeLimit).catch(newestBuild);
  if (id === null)
    return fetch(event.request);
  pins.set(event.resultingClientId, {id, time: performance.now()});
  return (await fromBuild(id, event.request)) ?? fetch(event.request);
}

// A file of a page: from the build the page runs (a page this worker did
// not load: the newest build), from the server when it is not kept.
async function pageFile(event) {
  const id = pins.get(event.clientId)?.id ?? (await newestBuild());
  return (await fromBuild(id, event.request)) ?? fetch(event.request);
}

self.addEventListener('install', (event) => {
  event.waitUntil(keep(build).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(dropOldBuilds().then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin)
    return;
  event.respondWith(request.mode === 'navigate' ? load(event) : pageFile(event));
});
