// The browser and the server that the page's tests and its benchmark use.
import assert from 'node:assert/strict';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {createServer} from 'node:http';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {extname, join, normalize} from 'node:path';

import puppeteer from 'puppeteer-core';

import {WebDir} from './Cases.mjs';

// ------------------------------------------------------------ the server

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

// Serves the built page on the loopback interface, as any static server
// (python3 -m http.server, say): the files dated a month back and without
// Cache-Control, which lets the browser's HTTP cache keep them for days.
// Server.Dir is the folder served, which a test may change (a new version
// deployed); a request whose path Server.Hang(Path) accepts is never
// answered (a server that hangs).
export function Serve(Dir = WebDir) {
  assert.ok(Dir, 'JACOBI_WEB_DIR names the built page');
  const Modified = new Date(Date.now() - 30 * 24 * 3600 * 1000).toUTCString();
  const Server = createServer((Request, Response) => {
    let Path = decodeURIComponent(new URL(Request.url, 'http://localhost').pathname);
    if (Server.Hang(Path))
      return;
    if (Path.endsWith('/'))
      Path += 'index.html';
    const File = normalize(join(Server.Dir, Path));
    if (!File.startsWith(normalize(Server.Dir))) {
      Response.writeHead(403).end();
      return;
    }
    try {
      const Body = readFileSync(File);
      Response.writeHead(200, {'Content-Type': Types[extname(File)] ?? 'application/octet-stream', 'Last-Modified': Modified})
        .end(Body);
    } catch {
      Response.writeHead(404).end();
    }
  });
  Server.Dir = Dir;
  Server.Hang = () => false;
  return new Promise((Resolve) => Server.listen(0, '127.0.0.1', () => Resolve(Server)));
}

// ------------------------------------------------------------ the browser

// Debian's Chromium, headless, in a fresh profile, with a language.
export async function Launch(Language) {
  const Profile = mkdtempSync(join(tmpdir(), 'jacobi-chromium-'));
  const Browser = await puppeteer.launch({
    executablePath: process.env.JACOBI_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    userDataDir: Profile,
    // An order-100 run in the benchmark takes minutes.
    protocolTimeout: 900000,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', `--lang=${Language}`],
    env: {...process.env, LANGUAGE: Language.replace('-', '_'), LANG: 'C.UTF-8'},
  });
  Browser.Profile = Profile;
  return Browser;
}

export async function Close(Browser) {
  await Browser.close();
  rmSync(Browser.Profile, {recursive: true, force: true});
}

// ------------------------------------------------------------ accessibility

const Axe = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// axe-core's violations on the page as it is now (contrast among them).
export async function AxeViolations(Page) {
  if (!(await Page.evaluate(() => 'axe' in window)))
    await Page.evaluate(Axe);
  return Page.evaluate(async () => (await window.axe.run(document)).violations.map(
    (Violation) => `${Violation.id}: ${Violation.nodes.map((Node) => Node.target.join(' ')).join(', ')}`));
}
