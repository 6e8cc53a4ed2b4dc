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
// answered (a server that hangs). Server.Address is the page's address.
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
  return new Promise((Resolve) => Server.listen(0, '127.0.0.1', () => {
    Server.Address = `http://127.0.0.1:${Server.address().port}/`;
    Resolve(Server);
  }));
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

// ------------------------------------------------------------ a page

// A new page of Browser, not loaded yet, Viewport its size. From its first
// load on it records every request (Page.Requests), every breach of its
// security policy (window.Violations), the questions asked
// (window.Questions), the error boxes shown (window.Errors) and the runs
// begun and ended (window.Runs: the form made inert and usable again).
export async function NewPage(Browser, Viewport = {width: 1024, height: 700}) {
  const Page = await Browser.newPage();
  await Page.setViewport(Viewport);
  Page.Requests = [];
  Page.on('request', (Request) => Page.Requests.push(Request.url()));
  await Page.evaluateOnNewDocument(() => {
    window.Violations = [];
    document.addEventListener('securitypolicyviolation', (Event) =>
      window.Violations.push(`${Event.violatedDirective} ${Event.blockedURI}`));
    window.Questions = 0;
    document.addEventListener('focusin', (Event) => {
      if (Event.target.id === 'Edit')
        ++window.Questions;
    });
    window.Errors = 0;
    window.Runs = {Begun: 0, Ended: 0};
    document.addEventListener('DOMContentLoaded', () => {
      new MutationObserver((Records) => {
        for (const Record of Records)
          ++window.Runs[Record.oldValue === null ? 'Begun' : 'Ended'];
      }).observe(document.getElementById('Form1'), {attributeFilter: ['inert'], attributeOldValue: true});
      new MutationObserver((Records) => {
        for (const Record of Records)
          window.Errors += Record.oldValue === null ? 1 : 0;
      }).observe(document.getElementById('ErrorBox'), {attributeFilter: ['open'], attributeOldValue: true});
    });
  });
  return Page;
}

// Waits until the page at its address is ready for a run: the module
// loaded, the form's and the answer files' commands usable.
export async function Ready(Page) {
  await Page.waitForSelector('#Button2:not([disabled])');
  await Page.waitForSelector('#OpenAnswers:not([disabled])');
}

// A page of Browser at Address, as NewPage makes it, loaded and ready;
// Prepare(Page) comes before it loads.
export async function OpenPage(Browser, Address, {Viewport, Prepare} = {}) {
  const Page = await NewPage(Browser, Viewport);
  if (Prepare)
    await Prepare(Page);
  await Page.goto(Address, {waitUntil: 'load'});
  await Ready(Page);
  return Page;
}

// A suite's server, browser in Language and page (OpenPage's, unless
// Options.Page is false), made before its tests and closed after them:
// the fields of the object returned. Options.Prepare(Browser, Server) comes
// before the page is opened.
export function UsePage(Language, {Page = true, Prepare} = {}) {
  const Fixture = {Server: null, Browser: null, Page: null};
  before(async () => {
    Fixture.Server = await Serve();
    Fixture.Browser = await Launch(Language);
    if (Prepare)
      await Prepare(Fixture.Browser, Fixture.Server);
    if (Page)
      Fixture.Page = await OpenPage(Fixture.Browser, Fixture.Server.Address);
  });
  after(async () => {
    await Close(Fixture.Browser);
    Fixture.Server.close();
    Fixture.Server.closeAllConnections();
  });
  return Fixture;
}

// ------------------------------------------------------------ what it shows

// What the page shows now: which dialog is open (with its caption, the
// input dialog's prompt, the error box's text), the focused element, the
// transcript, whether the form takes no input; and what NewPage counts.
// Kept as Page.Shown, what Settled waits for a change from.
export async function State(Page) {
  Page.Shown = await Page.evaluate(() => {
    const Open = [...document.querySelectorAll('dialog')].find((Dialog) => Dialog.open);
    return {
      Dialog: Open?.id ?? null,
      Caption: Open?.querySelector('.caption')?.textContent ?? null,
      Prompt: Open?.id === 'InputDialog' ? document.getElementById('Prompt').textContent : null,
      Text: Open?.id === 'ErrorBox' ? document.getElementById('ErrorText').textContent : null,
      Focus: document.activeElement?.id ?? null,
      Memo: document.getElementById('Memo1').value,
      Busy: document.getElementById('Form1').inert,
      Runs: {...window.Runs},
      Asked: window.Questions,
      Errors: window.Errors,
    };
  });
  return Page.Shown;
}

// Waits until the page, since it showed Since (a State; by default the
// last one read), asks a question, shows the error box or ends a run;
// resolves with what it shows then.
const Unread = {Asked: 0, Errors: 0, Runs: {Begun: 0, Ended: 0}};
export async function Settled(Page, Since = Page.Shown ?? Unread) {
  await Page.waitForFunction((Since) => window.Questions > Since.Asked || window.Errors > Since.Errors ||
                                        window.Runs.Ended > Since.Runs.Ended, {}, Since);
  return State(Page);
}

// Clicks the visible button (or summary) that shows Label.
export async function ClickButton(Page, Label) {
  for (const Button of await Page.$$(`xpath/.//button[normalize-space(.)="${Label}"] | .//summary[.="${Label}"]`)) {
    if (await Button.evaluate((Shown) => Shown.checkVisibility())) {
      await Button.click();
      return;
    }
  }
  assert.fail(`no button "${Label}" is shown`);
}

// ------------------------------------------------------------ runs

// Gives the question shown Answer: typed, then Return; null presses
// Cancel, "<Escape>" the Escape key.
async function Give(Page, Answer) {
  if (Answer === null) {
    await Page.click('#Cancel');
  } else if (Answer === '<Escape>') {
    await Page.keyboard.press('Escape');
  } else {
    await Page.keyboard.type(Answer);
    await Page.keyboard.press('Enter');
  }
}

// Presses "Executar" and answers each question with the next of Answers
// (as Give does), the edit box focused for each, until the page shows
// something else. What it shows then (the error box is left open) and the
// questions asked, each as its caption and prompt.
export async function TypeRun(Page, Answers) {
  let Shown = await State(Page);
  await ClickButton(Page, 'Executar');
  const Asked = [];
  Shown = await Settled(Page, Shown);
  for (const Answer of Answers) {
    if (Shown.Dialog !== 'InputDialog')
      break;
    assert.equal(Shown.Focus, 'Edit');
    Asked.push([Shown.Caption, Shown.Prompt]);
    await Give(Page, Answer);
    Shown = await Settled(Page, Shown);
  }
  return {Shown, Asked};
}

// The run that Act begins, to its end: each question answered with the
// next of Typed (as Give does), the error box closed with Return. The
// transcript, the error box's text ('' when none), the questions asked,
// the focus at the end and the runs begun.
export async function RunOf(Page, Act, Typed = []) {
  const Before = await State(Page);
  await Act();
  let Shown = await Settled(Page, Before);
  for (const Answer of Typed) {
    if (Shown.Dialog !== 'InputDialog')
      break;
    await Give(Page, Answer);
    Shown = await Settled(Page, Shown);
  }
  let Error = '';
  if (Shown.Dialog === 'ErrorBox') {
    Error = Shown.Text;
    assert.equal(Shown.Focus, 'ErrorOK');
    await Page.keyboard.press('Enter');
    Shown = await Settled(Page, Shown);
  }
  assert.equal(Shown.Dialog, null);
  assert.equal(Shown.Busy, false);
  return {Memo: Shown.Memo, Error, Asked: Shown.Asked - Before.Asked, Focus: Shown.Focus,
          Runs: Shown.Runs.Begun - Before.Runs.Begun};
}

// "Executar" answered as a user does, to the run's end (RunOf).
export const AnswerRun = (Page, Answers) => RunOf(Page, () => ClickButton(Page, 'Executar'), Answers);

// A whole run answered by a script inside the page, as fast as the page
// asks: each answer set into the edit box and confirmed the moment its
// question is asked. Not the user's way (AnswerRun), which waits a round
// trip to the browser for each answer: the benchmarks time the page, not
// that. Resolves with the time from the last answer to the run's end (the
// sweeps and the result lines), in milliseconds.
export function AnswerInPage(Page, Answers) {
  return Page.evaluate((Answers) => new Promise((Resolve) => {
    const Edit = document.getElementById('Edit');
    const Form = document.getElementById('Form1');
    let Next = 0;
    let LastAnswer = 0;
    // After the question's own set-up (its default text selected).
    const Answer = () => queueMicrotask(() => {
      Edit.value = Answers[Next++];
      if (Next === Answers.length) {
        Edit.removeEventListener('focus', Answer);
        LastAnswer = performance.now();
      }
      Edit.form.requestSubmit();
    });
    Edit.addEventListener('focus', Answer);
    const End = new MutationObserver(() => {
      if (!Form.inert && LastAnswer > 0) {
        End.disconnect();
        Resolve(performance.now() - LastAnswer);
      }
    });
    End.observe(Form, {attributes: true, attributeFilter: ['inert']});
    document.getElementById('Button2').click();
  }), Answers);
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
