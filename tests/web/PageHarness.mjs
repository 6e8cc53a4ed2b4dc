// What every test and benchmark of the page drives it with: the server,
// the browser, a page that records what happened on it, and the user's
// ways through a run. A question is asked when the input dialog's edit box
// takes the focus (the dialog stays up from one question to the next, so
// that its being open tells nothing); every helper counts it so.
import assert from 'node:assert/strict';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {createServer} from 'node:http';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {extname, join, normalize} from 'node:path';
import {after, before} from 'node:test';

import puppeteer from 'puppeteer-core';

import {webDir} from './Cases.mjs';

// ------------------------------------------------------------ the server

const types = {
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
// server.dir is the folder served, which a test may change (a new version
// deployed); a request whose path server.hang(path) accepts is never
// answered (a server that hangs). server.url is the page's address.
export function serve(dir = webDir) {
  assert.ok(dir, 'JACOBI_WEB_DIR names the built page');
  const modified = new Date(Date.now() - 30 * 24 * 3600 * 1000).toUTCString();
  const server = createServer((request, response) => {
    let path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    if (server.hang(path))
      return;
    if (path.endsWith('/'))
      path += 'index.html';
    const file = normalize(join(server.dir, path));
    if (!file.startsWith(normalize(server.dir))) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = readFileSync(file);
      response.writeHead(200, {'Content-Type': types[extname(file)] ?? 'application/octet-stream',
                               'Last-Modified': modified})
        .end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  server.dir = dir;
  server.hang = () => false;
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    server.url = `http://127.0.0.1:${server.address().port}/`;
    resolve(server);
  }));
}

// ------------------------------------------------------------ the browser

// Debian's Chromium, headless, in a fresh profile, with a language.
export async function launch(language) {
  const profile = mkdtempSync(join(tmpdir(), 'jacobi-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.JACOBI_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    // An order-100 run in the benchmark takes minutes.
    protocolTimeout: 900000,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           `--lang=${language}`],
    env: {...process.env, LANGUAGE: language.replace('-', '_'), LANG: 'C.UTF-8'},
  });
  browser.profile = profile;
  return browser;
}

export async function closeBrowser(browser) {
  await browser.close();
  rmSync(browser.profile, {recursive: true, force: true});
}

// ------------------------------------------------------------ a page

// A new page of browser, not loaded yet, size its viewport. From its first
// load on it records every request (page.requests), every breach of its
// security policy (window.violations), the questions asked
// (window.questions), the error boxes shown (window.errors) and the runs
// begun and ended (window.runs: the form made inert and usable again).
export async function newPage(browser, size = {width: 1024, height: 700}) {
  const page = await browser.newPage();
  await page.setViewport(size);
  page.requests = [];
  page.on('request', (request) => page.requests.push(request.url()));
  await page.evaluateOnNewDocument(() => {
    window.violations = [];
    document.addEventListener('securitypolicyviolation', (e) =>
      window.violations.push(`${e.violatedDirective} ${e.blockedURI}`));
    window.questions = 0;
    document.addEventListener('focusin', (e) => {
      if (e.target.id === 'Edit')
        ++window.questions;
    });
    window.errors = 0;
    window.runs = {begun: 0, ended: 0};
    document.addEventListener('DOMContentLoaded', () => {
      new MutationObserver((records) => {
        for (const record of records)
          ++window.runs[record.oldValue === null ? 'begun' : 'ended'];
      }).observe(document.getElementById('Form1'),
                 {attributeFilter: ['inert'], attributeOldValue: true});
      new MutationObserver((records) => {
        for (const record of records)
          window.errors += record.oldValue === null ? 1 : 0;
      }).observe(document.getElementById('ErrorBox'),
                 {attributeFilter: ['open'], attributeOldValue: true});
    });
  });
  return page;
}

// Waits until the page at its address is ready for a run: the module
// loaded, the form's and the answer files' commands usable. Then the
// page's own modules that the tests look into are window.parts: section,
// what the section holds (convergence/section.js's forTests); runFile, a
// run of an answer file (answers.js); busy, whether a run is under way
// (form.js).
export async function ready(page) {
  await page.waitForSelector('#Button2:not([disabled])');
  await page.waitForSelector('#OpenAnswers:not([disabled])');
  await page.evaluate(async () => {
    const load = (path) => import(new URL(path, document.baseURI).href);
    const [section, answers, form] = await Promise.all([load('convergence/section.js'),
                                                        load('answers.js'), load('form.js')]);
    window.parts = {section: section.forTests, runFile: answers.runFile, busy: form.busy};
  });
}

// A page of browser at address, as newPage makes it, loaded and ready;
// prepare(page) comes before it loads.
export async function openPage(browser, address, {viewport: size, prepare} = {}) {
  const page = await newPage(browser, size);
  if (prepare)
    await prepare(page);
  await page.goto(address, {waitUntil: 'load'});
  await ready(page);
  return page;
}

// A suite's server, browser in language and page (openPage's, unless the
// option page is false), made before its tests and closed after them:
// the fields of the object returned. The option prepare(browser, server)
// comes before the page is opened.
export function usePage(language, {page: page = true, prepare} = {}) {
  const fixture = {server: null, browser: null, page: null};
  before(async () => {
    fixture.server = await serve();
    fixture.browser = await launch(language);
    if (prepare)
      await prepare(fixture.browser, fixture.server);
    if (page)
      fixture.page = await openPage(fixture.browser, fixture.server.url);
  });
  after(async () => {
    await closeBrowser(fixture.browser);
    fixture.server.close();
    fixture.server.closeAllConnections();
  });
  return fixture;
}

// ------------------------------------------------------------ what it shows

// What the page shows now: which dialog is open (with its caption, the
// input dialog's prompt, the error box's text), the focused element, the
// transcript, whether the form takes no input; and what newPage counts.
// Kept as page.shown, what settled waits for a change from.
export async function state(page) {
  page.shown = await page.evaluate(() => {
    const shownDialog = [...document.querySelectorAll('dialog')].find((dialog) => dialog.open);
    return {
      dialog: shownDialog?.id ?? null,
      caption: shownDialog?.querySelector('.caption')?.textContent ?? null,
      prompt: shownDialog?.id === 'InputDialog' ? document.getElementById('Prompt').textContent
        : null,
      text: shownDialog?.id === 'ErrorBox' ? document.getElementById('ErrorText').textContent
        : null,
      focus: document.activeElement?.id ?? null,
      memo: document.getElementById('Memo1').value,
      busy: document.getElementById('Form1').inert,
      runs: {...window.runs},
      asked: window.questions,
      errors: window.errors,
    };
  });
  return page.shown;
}

// Waits until the page, since it showed since (as state reads it; by
// default the last one read), asks a question, shows the error box or ends a run;
// resolves with what it shows then.
const unread = {asked: 0, errors: 0, runs: {begun: 0, ended: 0}};
export async function settled(page, since = page.shown ?? unread) {
  await page.waitForFunction((sinceInPage) => window.questions > sinceInPage.asked ||
                                              window.errors > sinceInPage.errors ||
                                              window.runs.ended > sinceInPage.runs.ended,
                             {}, since);
  return state(page);
}

// Clicks the visible button (or summary) that shows label.
export async function clickButton(page, label) {
  const path = `xpath/.//button[normalize-space(.)="${label}"] | .//summary[.="${label}"]`;
  for (const button of await page.$$(path)) {
    if (await button.evaluate((shown) => shown.checkVisibility())) {
      await button.click();
      return;
    }
  }
  assert.fail(`no button "${label}" is shown`);
}

// ------------------------------------------------------------ runs

// Gives the question shown answer: typed, then Return; null presses
// Cancel, "<Escape>" the Escape key.
async function give(page, answer) {
  if (answer === null) {
    await page.click('#Cancel');
  } else if (answer === '<Escape>') {
    await page.keyboard.press('Escape');
  } else {
    await page.keyboard.type(answer);
    await page.keyboard.press('Enter');
  }
}

// Presses "Executar" and answers each question with the next of answers
// (as give does), the edit box focused for each, until the page shows
// something else. What it shows then (the error box is left open) and the
// questions asked, each as its caption and prompt.
export async function typeRun(page, answers) {
  let shown = await state(page);
  await clickButton(page, 'Executar');
  const asked = [];
  shown = await settled(page, shown);
  for (const answer of answers) {
    if (shown.dialog !== 'InputDialog')
      break;
    assert.equal(shown.focus, 'Edit');
    asked.push([shown.caption, shown.prompt]);
    await give(page, answer);
    shown = await settled(page, shown);
  }
  return {shown, asked};
}

// The run that act begins, to its end: each question answered with the
// next of typed (as give does), the error box closed with Return. The
// transcript, the error box's text ('' when none), the questions asked,
// the focus at the end and the runs begun.
export async function runOf(page, act, typed = []) {
  const earlier = await state(page);
  await act();
  let shown = await settled(page, earlier);
  for (const answer of typed) {
    if (shown.dialog !== 'InputDialog')
      break;
    await give(page, answer);
    shown = await settled(page, shown);
  }
  let error = '';
  if (shown.dialog === 'ErrorBox') {
    error = shown.text;
    assert.equal(shown.focus, 'ErrorOK');
    await page.keyboard.press('Enter');
    shown = await settled(page, shown);
  }
  assert.equal(shown.dialog, null);
  assert.equal(shown.busy, false);
  return {memo: shown.memo, error, asked: shown.asked - earlier.asked, focus: shown.focus,
          runs: shown.runs.begun - earlier.runs.begun};
}

// "Executar" answered as a user does, to the run's end (runOf).
export const answerRun = (page, answers) =>
  runOf(page, () => clickButton(page, 'Executar'), answers);

// A whole run answered by a script inside the page, as fast as the page
// asks: each answer set into the edit box and confirmed the moment its
// question is asked. Not the user's way (answerRun), which waits a round
// trip to the browser for each answer: the benchmarks time the page, not
// that. Resolves with the time from the last answer to the run's end (the
// sweeps and the result lines), in milliseconds.
export function answerInPage(page, answers) {
  return page.evaluate((answersInPage) => new Promise((resolve) => {
    const edit = document.getElementById('Edit');
    const form = document.getElementById('Form1');
    let next = 0;
    let lastAnswer = 0;
    // After the question's own set-up (its default text selected).
    const answer = () => queueMicrotask(() => {
      edit.value = answersInPage[next++];
      if (next === answersInPage.length) {
        edit.removeEventListener('focus', answer);
        lastAnswer = performance.now();
      }
      edit.form.requestSubmit();
    });
    edit.addEventListener('focus', answer);
    const end = new MutationObserver(() => {
      if (!form.inert && lastAnswer > 0) {
        end.disconnect();
        resolve(performance.now() - lastAnswer);
      }
    });
    end.observe(form, {attributes: true, attributeFilter: ['inert']});
    document.getElementById('Button2').click();
  }), answers);
}

// ------------------------------------------------------------ accessibility

const axe = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// axe-core's violations on the page as it is now (contrast among them).
export async function axeViolations(page) {
  if (!(await page.evaluate(() => 'axe' in window)))
    await page.evaluate(axe);
  return page.evaluate(async () => (await window.axe.run(document)).violations.map(
    (violation) =>
      `${violation.id}: ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`));
}
