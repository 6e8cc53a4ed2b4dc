// Keeps the page's files so that it opens and runs without a network once
// it has been loaded, and brings a new version to the next load. Files are
// kept a whole build at a time, each checked against the build's SHA-256
// (written in when the page is built, see Stamp.cmake), so a load runs the
// files of one build, never a mix of two. Each load asks the server which
// build it has (past the browser's HTTP cache) and runs that one once it
// is kept; when the server does not answer in time, the newest build kept.
'use strict';

// This build: {id, files: {name: SHA-256}}.
const Build = @JACOBI_BUILD@;

// How long a load waits for the server before it runs the build kept
// (milliseconds); a new build goes on downloading for the next load.
const TimeLimit = 3000;
// How long any request to the server may take.
const RequestLimit = 30000;

// Each build in a cache of its own, complete once it holds Complete; the
// id of the newest complete build in Newest.
const Prefix = 'jacobi-page-';
const Complete = 'complete';
const Newest = 'jacobi-newest';

// The build each page runs, by client id, so that all of a page's files
// come from the build its index.html came from: {Id, Time}.
const Pins = new Map();
// How long a pin is kept for a page that is not (yet) open.
const PinLimit = 60000;

function Within(Pending, Limit) {
  return Promise.race([Pending, new Promise((_, Reject) => setTimeout(() => Reject(new Error('timeout')), Limit))]);
}

function Fetch(Name) {
  return fetch(new URL(Name, self.registration.scope), {cache: 'no-store', signal: AbortSignal.timeout(RequestLimit)});
}

// The build the server has now, from its service worker.
async function ServerBuild() {
  const Response = await Fetch('service-worker.js');
  if (!Response.ok)
    throw new Error(`service-worker.js: ${Response.status}`);
  return JSON.parse(/^const Build = (.*);$/m.exec(await Response.text())[1]);
}

async function Sha256(Bytes) {
  const Digest = new Uint8Array(await crypto.subtle.digest('SHA-256', Bytes));
  return Array.from(Digest, (Byte) => Byte.toString(16).padStart(2, '0')).join('');
}

// Keeps every file of Wanted, downloaded and checked before any is stored,
// the page's address (./) as its index.html; resolves with its id once the
// build is complete and the newest.
async function Keep(Wanted) {
  const Cache = await caches.open(Prefix + Wanted.id);
  if (!(await Cache.match(Complete))) {
    const Names = Object.keys(Wanted.files);
    const Files = await Promise.all(Names.map(async (Name) => {
      const Answer = await Fetch(Name);
      const Bytes = await Answer.arrayBuffer();
      if (!Answer.ok || (await Sha256(Bytes)) !== Wanted.files[Name])
        throw new Error(`${Name} is not the one of build ${Wanted.id}`);
      // Served as never fresh, so that the browser's own caches ask this
      // worker each time instead of keeping a file of the build before.
      const Fields = new Headers(Answer.headers);
      Fields.set('Cache-Control', 'no-cache');
      return [Name, new Response(Bytes, {status: Answer.status, statusText: Answer.statusText, headers: Fields})];
    }));
    for (const [Name, Response] of Files) {
      const Address = new URL(Name, self.registration.scope);
      if (Name === 'index.html')
        await Cache.put(new URL('./', self.registration.scope), Response.clone());
      await Cache.put(Address, Response);
    }
    await Cache.put(Complete, new Response(Wanted.id));
  }
  await (await caches.open(Newest)).put(Complete, new Response(Wanted.id));
  return Wanted.id;
}

async function NewestBuild() {
  const Record = await (await caches.open(Newest)).match(Complete);
  return Record ? Record.text() : null;
}

// Drops every build kept but the newest and those that open pages run.
async function DropOldBuilds() {
  const Keep = new Set([await NewestBuild()]);
  const Living = new Set((await self.clients.matchAll({includeUncontrolled: true})).map((Client) => Client.id));
  for (const [Client, Pin] of Pins) {
    if (Living.has(Client) || performance.now() - Pin.Time < PinLimit)
      Keep.add(Pin.Id);
    else
      Pins.delete(Client);
  }
  for (const Name of await caches.keys())
    if (Name.startsWith('jacobi-page') && !Keep.has(Name.slice(Prefix.length)))
      await caches.delete(Name);
}

async function FromBuild(Id, Request) {
  if (Id === null || Id === undefined)
    return null;
  const Cache = await caches.open(Prefix + Id);
  return (await Cache.match(Request, {ignoreSearch: true})) ?? null;
}

// A load: the server's build when it is kept in time, else the newest kept.
async function Load(Event) {
  const Fresh = ServerBuild().then(Keep);
  Event.waitUntil(Fresh.then(DropOldBuilds, () => {}));
  const Id = await Within(Fresh, TimeLimit).catch(NewestBuild);
  if (Id === null)
    return fetch(Event.request);
  Pins.set(Event.resultingClientId, {Id, Time: performance.now()});
  return (await FromBuild(Id, Event.request)) ?? fetch(Event.request);
}

// A file of a page: from the build the page runs (a page this worker did
// not load: the newest build), from the server when it is not kept.
async function PageFile(Event) {
  const Id = Pins.get(Event.clientId)?.Id ?? (await NewestBuild());
  return (await FromBuild(Id, Event.request)) ?? fetch(Event.request);
}

self.addEventListener('install', (Event) => {
  Event.waitUntil(Keep(Build).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (Event) => {
  Event.waitUntil(DropOldBuilds().then(() => self.clients.claim()));
});

self.addEventListener('fetch', (Event) => {
  const Request = Event.request;
  if (Request.method !== 'GET' || new URL(Request.url).origin !== self.location.origin)
    return;
  Event.respondWith(Request.mode === 'navigate' ? Load(Event) : PageFile(Event));
});
