// The web page in headless Chromium, driven as a user drives it: by the
// texts it shows, the focus and the keyboard. Its transcripts and error
// boxes are held against the native console on the same answers.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {after, before, describe, test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {GeneratedAnswers, NativeConsole, RunConsole, TRandom, WebDir, WorkedAnswers} from './Cases.mjs';
import {AxeViolations, ClickButton, Close, Launch, NewPage, OpenPage, Ready, Serve, Settled, State, TypeRun, UsePage}
  from './PageHarness.mjs';

const Root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');

// Runs Answers on the page and on the native console and expects the same
// transcript, and the same error in the error box; closes the box.
async function ExpectAsConsole(Page, Answers, Separator) {
  await ClickButton(Page, 'Limpar');
  const Native = RunConsole(NativeConsole, Answers, Separator);
  let {Shown} = await TypeRun(Page, Answers);
  if (Native.Status === 0) {
    assert.equal(Shown.Dialog, null, `answers ${JSON.stringify(Answers)}`);
  } else {
    assert.equal(Shown.Dialog, 'ErrorBox', `answers ${JSON.stringify(Answers)}`);
    assert.equal(Shown.Text, Native.Err.replace(/\n$/, ''));
    assert.equal(Shown.Caption, 'Jacobi');
    assert.equal(Shown.Focus, 'ErrorOK');
    await Page.keyboard.press('Enter');
    Shown = await Settled(Page);
  }
  assert.equal(Shown.Memo, Native.Out, `answers ${JSON.stringify(Answers)}`);
  assert.equal(Shown.Busy, false);
  return Native;
}

// ------------------------------------------------------------ the tests

describe('in Portuguese (pt-BR)', () => {
  const Fixture = UsePage('pt-BR');

  test('the form as the window shows it', async () => {
    assert.equal(await Fixture.Page.title(), 'Método Jacobi');
    assert.equal(await Fixture.Page.$eval('h1', (Heading) => Heading.textContent), 'Método Jacobi');
    const Layout = await Fixture.Page.evaluate(() => {
      const Box = (Id) => document.getElementById(Id).getBoundingClientRect().toJSON();
      return {Memo: Box('Memo1'), Limpar: Box('Button1'), Executar: Box('Button2')};
    });
    // The buttons right of the text area, "Limpar" above "Executar".
    assert.ok(Layout.Limpar.left >= Layout.Memo.right && Layout.Limpar.bottom <= Layout.Executar.top);
    assert.equal((await State(Fixture.Page)).Focus, 'Memo1');
    assert.equal(await Fixture.Page.$eval('#Memo1', (Memo) => Memo.getAttribute('aria-label')), 'Transcrição');
  });

  test('the worked example, typed, gives the transcript byte for byte', async () => {
    const Native = RunConsole(NativeConsole, WorkedAnswers, ',');
    const Loaded = Fixture.Page.Requests.length;
    const {Shown, Asked} = await TypeRun(Fixture.Page, WorkedAnswers);
    assert.equal(Shown.Dialog, null);
    assert.equal(Shown.Memo, Native.Out);
    assert.deepEqual(Asked, [
      ['Ordem da Matriz = ', 'Ordem'], ['Matriz', 'a[1,1]'], ['Matriz', 'a[1,2]'], ['Vetor b', 'b[1]'],
      ['Matriz', 'a[2,1]'], ['Matriz', 'a[2,2]'], ['Vetor b', 'b[2]'], ['Número de iterações', ''],
      ['Solução inicial', 'x1'], ['Solução inicial', 'x2'], ['Tolerância', ''],
    ]);
    // Nothing is fetched once the page has loaded, and nothing is blocked.
    assert.deepEqual(Fixture.Page.Requests.slice(Loaded), []);
    assert.deepEqual(await Fixture.Page.evaluate(() => window.Violations), []);
    // The caret after the last line, the focus back on "Executar".
    assert.deepEqual(await Fixture.Page.$eval('#Memo1', (Memo) => [Memo.selectionStart, Memo.value.length]),
                     [Native.Out.length, Native.Out.length]);
    assert.equal(Shown.Focus, 'Button2');
    if (process.env.JACOBI_WEB_SCREENSHOT)
      await Fixture.Page.screenshot({path: process.env.JACOBI_WEB_SCREENSHOT});
  });

  test('a second run appends; "Limpar" empties the text area', async () => {
    const Native = RunConsole(NativeConsole, WorkedAnswers, ',');
    await ClickButton(Fixture.Page, 'Limpar');
    await TypeRun(Fixture.Page, WorkedAnswers);
    const {Shown} = await TypeRun(Fixture.Page, WorkedAnswers);
    assert.equal(Shown.Memo, Native.Out + Native.Out);
    await ClickButton(Fixture.Page, 'Limpar');
    assert.equal((await State(Fixture.Page)).Memo, '');
  });

  test('the input dialog: prompt as label, default selected, at most 255 characters', async () => {
    await ClickButton(Fixture.Page, 'Limpar');
    await ClickButton(Fixture.Page, 'Executar');
    await Settled(Fixture.Page);
    const Dialog = await Fixture.Page.evaluate(() => {
      const Edit = document.getElementById('Edit');
      const Label = document.getElementById(Edit.getAttribute('aria-labelledby')).textContent;
      return {Role: document.getElementById('InputDialog').getAttribute('role'), Label, Max: Edit.maxLength};
    });
    assert.deepEqual(Dialog, {Role: 'dialog', Label: 'Ordem', Max: 255});
    await Fixture.Page.keyboard.type('7'.repeat(300));
    assert.equal(await Fixture.Page.$eval('#Edit', (Edit) => Edit.value.length), 255);
    // While the dialog is open the form takes no input.
    await Fixture.Page.mouse.click(1000, 20);
    assert.equal((await State(Fixture.Page)).Dialog, 'InputDialog');
    await Fixture.Page.keyboard.press('Escape');
    const Shown = await Settled(Fixture.Page);
    assert.equal(Shown.Text, "'''' is not a valid integer value.");
    assert.equal(await Fixture.Page.$eval('#ErrorBox', (Box) => Box.getAttribute('role')), 'alertdialog');
    await ClickButton(Fixture.Page, 'OK');
    assert.equal((await Settled(Fixture.Page)).Memo, '');
  });

  test('the caption labels an edit box without a prompt', async () => {
    await ClickButton(Fixture.Page, 'Limpar');
    await TypeRun(Fixture.Page, ['0']);
    const Label = await Fixture.Page.evaluate(() => {
      const Edit = document.getElementById('Edit');
      return document.getElementById(Edit.getAttribute('aria-labelledby')).textContent;
    });
    assert.equal(Label, 'Número de iterações');
    await ClickButton(Fixture.Page, 'Cancel');
    await Settled(Fixture.Page);
    await ClickButton(Fixture.Page, 'OK');
    await Settled(Fixture.Page);
  });

  test('errors show the error box with the lines kept', async () => {
    for (const Answers of [
      ['2', '4', '1', '1', '2', 'x3'],                      // a bad number
      ['101'],                                              // an order above 100
      ['2', '0', '1', '1', '2', '3', '2', '25', '0', '0', '0,1'],  // a zero diagonal
      ['1', '1,5', '1', '3', '0', '1e999'],                 // beyond the double range
    ])
      await ExpectAsConsole(Fixture.Page, Answers, ',');
  });

  test('Cancel at a[2,1] ends the run with the empty answer', async () => {
    await ClickButton(Fixture.Page, 'Limpar');
    const Answers = ['2', '4', '1', '1'];
    const Native = RunConsole(NativeConsole, Answers, ',');
    const {Shown} = await TypeRun(Fixture.Page, Answers);
    assert.deepEqual([Shown.Caption, Shown.Prompt], ['Matriz', 'a[2,1]']);
    await ClickButton(Fixture.Page, 'Cancel');
    const Error = await Settled(Fixture.Page);
    assert.equal(Error.Text, "'' is not a valid floating point value.");
    assert.equal(Error.Memo, Native.Out);
    await Fixture.Page.keyboard.press('Enter');
    assert.equal((await Settled(Fixture.Page)).Busy, false);
  });

  test('generated systems with the comma', async () => {
    const Random = new TRandom(1);
    for (let Case = 0; Case < 25; ++Case)
      await ExpectAsConsole(Fixture.Page, GeneratedAnswers(Random, Case % 8 === 0 ? 12 : 5, ','), ',');
  });

  test('keys typed without a pause all reach their dialogs, in order', async () => {
    const Native = RunConsole(NativeConsole, WorkedAnswers, ',');
    for (const Lines of [0, 10000]) {
      await ClickButton(Fixture.Page, 'Limpar');
      const Before = await Fixture.Page.$eval('#Memo1', (Memo, Lines) => {
        Memo.value = Array.from({length: Lines}, (_, Line) => `${Line}\n`).join('');
        return Memo.value;
      }, Lines);
      await ClickButton(Fixture.Page, 'Executar');
      await Fixture.Page.keyboard.type(WorkedAnswers.map((Answer) => Answer + '\n').join(''));
      const Shown = await Settled(Fixture.Page);
      assert.equal(Shown.Dialog, null);
      assert.equal(Shown.Memo, Before + Native.Out, `${Lines} lines before`);
    }
    await ClickButton(Fixture.Page, 'Limpar');
  });

  test('a click on the dimmed page leaves the focus in the edit box', async () => {
    await ClickButton(Fixture.Page, 'Limpar');
    await ClickButton(Fixture.Page, 'Executar');
    await Settled(Fixture.Page);
    await Fixture.Page.keyboard.type('2');
    for (const [X, Y] of [[5, 5], [1000, 690]]) {
      await Fixture.Page.mouse.click(X, Y);
      assert.equal((await State(Fixture.Page)).Focus, 'Edit');
    }
    // The caption and the label too.
    await Fixture.Page.click('#InputCaption');
    await Fixture.Page.keyboard.press('Enter');
    const Shown = await Settled(Fixture.Page);
    assert.deepEqual([Shown.Caption, Shown.Prompt, Shown.Focus], ['Matriz', 'a[1,1]', 'Edit']);
    await Fixture.Page.keyboard.press('Escape');
    await Settled(Fixture.Page);
    await ClickButton(Fixture.Page, 'OK');
    await Settled(Fixture.Page);
  });

  test('a NUL and a lone surrogate in an answer reach the run as the console reads them', async () => {
    for (const Answer of ['1\u00002', 'a\uD800b', '\uDC00', '\u0000']) {
      await ClickButton(Fixture.Page, 'Limpar');
      const Native = RunConsole(NativeConsole, ['1', Answer], ',');
      await ClickButton(Fixture.Page, 'Executar');
      await Settled(Fixture.Page);
      await Fixture.Page.keyboard.type('1\n');
      await Settled(Fixture.Page);
      await Fixture.Page.$eval('#Edit', (Edit, Answer) => {
        Edit.value = Answer;
      }, Answer);
      await Fixture.Page.keyboard.press('Enter');
      const Shown = await Settled(Fixture.Page);
      assert.equal(Shown.Text, Native.Err.replace(/\n$/, ''), JSON.stringify(Answer));
      assert.equal(Shown.Memo, Native.Out);
      await Fixture.Page.keyboard.press('Enter');
      await Settled(Fixture.Page);
    }
    assert.ok(RunConsole(NativeConsole, ['1', '1\u00002'], ',').Err.includes("'1\u00002'"));
  });

  test('long sweeps show the progress box; "Parar" stops them', async () => {
    await ClickButton(Fixture.Page, 'Limpar');
    await Fixture.Page.evaluate(() => {
      window.Ticks = 0;
      window.Ticker = setInterval(() => ++window.Ticks, 20);
    });
    // Tolerance 0 never passes: only "Parar" ends these sweeps.
    const Answers = ['1', '2', '1', '2147483647', '0', '0'];
    await ClickButton(Fixture.Page, 'Executar');
    for (const Answer of Answers) {
      await Settled(Fixture.Page);
      await Fixture.Page.keyboard.type(Answer);
      await Fixture.Page.keyboard.press('Enter');
    }
    await Fixture.Page.waitForSelector('#SweepProgress[open]');
    const First = await Fixture.Page.evaluate(() => [window.Ticks, document.getElementById('Count').textContent]);
    await new Promise((Resolve) => setTimeout(Resolve, 500));
    const Later = await Fixture.Page.evaluate(() => [window.Ticks, document.getElementById('Count').textContent]);
    assert.equal(await Fixture.Page.$eval('#ProgressCaption', (Caption) => Caption.textContent), 'Iterações');
    assert.match(First[1], /^Iteração \d+ de 2147483647$/);
    assert.ok(Later[0] > First[0] + 5, `the page's timer ticks during the sweeps: ${First[0]} -> ${Later[0]}`);
    assert.notEqual(Later[1], First[1]);
    assert.equal((await State(Fixture.Page)).Focus, 'Parar');
    await ClickButton(Fixture.Page, 'Parar');
    const Shown = await Settled(Fixture.Page);
    await Fixture.Page.evaluate(() => clearInterval(window.Ticker));
    assert.match(Shown.Text, /^The iteration was stopped after \d+ sweeps\.$/);
    assert.equal(Shown.Memo, RunConsole(NativeConsole, Answers.slice(0, 5), ',').Out + 'Tolerância = 0\n');
    const Stopped = Number(Shown.Text.match(/\d+/)[0]);
    assert.ok(Stopped >= Number(Later[1].split(' ')[1]));
    await ClickButton(Fixture.Page, 'OK');
    assert.equal((await Settled(Fixture.Page)).Busy, false);
  });

  test('the page works offline once loaded', async () => {
    await Fixture.Page.evaluate(() => navigator.serviceWorker.ready);
    const Offline = await NewPage(Fixture.Browser);
    await Fixture.Page.close();
    Fixture.Server.close();
    Fixture.Server.closeAllConnections();
    await Offline.goto(Fixture.Server.Address, {waitUntil: 'load'});
    await Ready(Offline);
    const {Shown} = await TypeRun(Offline, WorkedAnswers);
    assert.equal(Shown.Memo, RunConsole(NativeConsole, WorkedAnswers, ',').Out);
  });
});

describe('in English (en-US)', () => {
  const Fixture = UsePage('en-US');

  test('the point is the separator', async () => {
    assert.equal(await Fixture.Page.evaluate(() => navigator.language), 'en-US');
    const Native = await ExpectAsConsole(Fixture.Page, ['1', '1.5', '3', '10', '0', '0.5'], '.');
    assert.match(Native.Out, /a\[1,1\]= 1\.5\n/);
    // The comma is refused.
    await ExpectAsConsole(Fixture.Page, ['1', '1,5'], '.');
  });

  test('generated systems with the point', async () => {
    const Random = new TRandom(2);
    for (let Case = 0; Case < 25; ++Case)
      await ExpectAsConsole(Fixture.Page, GeneratedAnswers(Random, Case % 8 === 0 ? 12 : 5, '.'), '.');
  });

  test('a change of language is seen by the next number', async () => {
    const Session = await Fixture.Page.createCDPSession();
    const Agent = await Fixture.Browser.userAgent();
    // The browser's languages change; it tells the page with languagechange.
    await Session.send('Emulation.setUserAgentOverride', {userAgent: Agent, acceptLanguage: 'pt-BR'});
    await Fixture.Page.evaluate(() => window.dispatchEvent(new Event('languagechange')));
    await ExpectAsConsole(Fixture.Page, ['1', '1,5', '3', '10', '0', '0,5'], ',');
    await Session.send('Emulation.setUserAgentOverride', {userAgent: Agent, acceptLanguage: 'en-US'});
    await Fixture.Page.evaluate(() => window.dispatchEvent(new Event('languagechange')));
    await ExpectAsConsole(Fixture.Page, ['1', '1.5', '3', '10', '0', '0.5'], '.');
  });
});

describe('new versions', () => {
  let Versions;
  let Server;
  let Address;
  let Browser;
  before(async () => {
    Versions = mkdtempSync(join(tmpdir(), 'jacobi-versions-'));
    Server = await Serve(Deploy('first'));
    Address = Server.Address;
    Browser = await Launch('pt-BR');
  });
  after(async () => {
    await Close(Browser);
    Server.close();
    Server.closeAllConnections();
    rmSync(Versions, {recursive: true, force: true});
  });

  // A build of the page named Name: its index.html and page.js say so,
  // and its service worker is stamped as the build stamps it.
  function Deploy(Name) {
    const Dir = join(Versions, Name);
    cpSync(WebDir, Dir, {recursive: true});
    const Index = join(Dir, 'index.html');
    writeFileSync(Index, readFileSync(Index, 'utf8').replace('<title>', `<meta name="version" content="${Name}">\n<title>`));
    const Script = join(Dir, 'page.js');
    writeFileSync(Script, readFileSync(Script, 'utf8') + `document.documentElement.dataset.version = '${Name}';\n`);
    execFileSync('cmake', [`-DDir=${Dir}`, `-DTemplate=${join(Root, 'web', 'service-worker.js')}`, '-P',
                           join(Root, 'web', 'Stamp.cmake')]);
    return Dir;
  }

  // Loads the page (Load: how); the build of its index.html and of its
  // page.js, and how long it took until "Executar" could be pressed.
  async function Versions_(Page, Load) {
    const Start = performance.now();
    await Load();
    await Page.waitForSelector('#Button2:not([disabled])');
    const Seconds = (performance.now() - Start) / 1000;
    const Files = await Page.evaluate(() => [document.querySelector('meta[name=version]')?.content,
                                             document.documentElement.dataset.version]);
    return {Files, Seconds};
  }

  test('a new build is what the next load runs, whole, and a silent server holds no start', async () => {
    const Page = await NewPage(Browser);
    const Reload = () => Page.reload({waitUntil: 'load'});
    assert.deepEqual((await Versions_(Page, () => Page.goto(Address, {waitUntil: 'load'}))).Files, ['first', 'first']);
    await Page.evaluate(() => navigator.serviceWorker.ready);
    assert.deepEqual((await Versions_(Page, Reload)).Files, ['first', 'first']);

    // The next load after a deployment runs the new build, and so do the
    // loads after it, in this tab and in a new one.
    Server.Dir = Deploy('second');
    assert.deepEqual((await Versions_(Page, Reload)).Files, ['second', 'second']);
    assert.deepEqual((await Versions_(Page, Reload)).Files, ['second', 'second']);
    const Other = await NewPage(Browser);
    assert.deepEqual((await Versions_(Other, () => Other.goto(Address, {waitUntil: 'load'}))).Files,
                     ['second', 'second']);
    const {Shown} = await TypeRun(Other, WorkedAnswers);
    assert.equal(Shown.Memo, RunConsole(NativeConsole, WorkedAnswers, ',').Out);
    await Other.close();

    // A third build whose page.js the server never sends: the load runs
    // the second, whole, after a few seconds at most.
    Server.Dir = Deploy('third');
    Server.Hang = (Path) => Path.endsWith('/page.js');
    let Loaded = await Versions_(Page, Reload);
    assert.deepEqual(Loaded.Files, ['second', 'second']);
    assert.ok(Loaded.Seconds < 10, `${Loaded.Seconds} s`);
    // A server that answers nothing.
    Server.Hang = () => true;
    Loaded = await Versions_(Page, Reload);
    assert.deepEqual(Loaded.Files, ['second', 'second']);
    assert.ok(Loaded.Seconds < 10, `${Loaded.Seconds} s`);
    // Answering again, it brings the third.
    Server.Hang = () => false;
    assert.deepEqual((await Versions_(Page, Reload)).Files, ['third', 'third']);
    await Page.close();
  });
});

describe('on a phone, and in both colour schemes', () => {
  const Fixture = UsePage('pt-BR', {Page: false});

  test('a touch screen gets a 16-pixel answer and 44-pixel buttons', async () => {
    const Page = await OpenPage(Fixture.Browser, Fixture.Server.Address,
                                {Viewport: {width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true}});
    assert.ok(await Page.evaluate(() => matchMedia('(pointer: coarse)').matches));
    await Page.tap('#Button2');
    await Settled(Page);
    const Sizes = () => Page.evaluate(() => {
      const Height = (Id) => document.getElementById(Id).getBoundingClientRect().height;
      return {Font: parseFloat(getComputedStyle(document.getElementById('Edit')).fontSize),
              OK: Height('OK'), Cancel: Height('Cancel'), ErrorOK: Height('ErrorOK')};
    });
    const Dialog = await Sizes();
    assert.ok(Dialog.Font >= 16 && Dialog.OK >= 44 && Dialog.Cancel >= 44, JSON.stringify(Dialog));
    await Page.tap('#Cancel');
    await Settled(Page);
    assert.ok((await Sizes()).ErrorOK >= 44);
    await Page.tap('#ErrorOK');
    await Page.close();
  });

  test('a dark scheme makes the page dark, its text legible; the light one keeps its colours', async () => {
    for (const Scheme of ['light', 'dark']) {
      const Page = await OpenPage(Fixture.Browser, Fixture.Server.Address, {
        Prepare: (Opened) => Opened.emulateMediaFeatures([{name: 'prefers-color-scheme', value: Scheme}]),
      });
      const Colours = await Page.evaluate(() => {
        const Style = (Id) => getComputedStyle(document.getElementById(Id));
        return [getComputedStyle(document.documentElement).backgroundColor, Style('Memo1').backgroundColor,
                Style('Memo1').color, Style('Button2').backgroundColor];
      });
      assert.deepEqual(Colours, Scheme === 'light'
        ? ['rgb(240, 240, 240)', 'rgb(255, 255, 255)', 'rgb(0, 0, 0)', 'rgb(225, 225, 225)']
        : ['rgb(32, 32, 32)', 'rgb(22, 22, 22)', 'rgb(240, 240, 240)', 'rgb(51, 51, 51)']);
      // The form after a run, each dialog and the progress box.
      await TypeRun(Page, WorkedAnswers);
      assert.deepEqual(await AxeViolations(Page), [], `${Scheme}: the form`);
      await ClickButton(Page, 'Executar');
      await Settled(Page);
      assert.deepEqual(await AxeViolations(Page), [], `${Scheme}: the input dialog`);
      await Page.keyboard.press('Escape');
      await Settled(Page);
      assert.deepEqual(await AxeViolations(Page), [], `${Scheme}: the error box`);
      await Page.keyboard.press('Enter');
      await ClickButton(Page, 'Executar');
      await Page.keyboard.type(['1', '2', '1', '2147483647', '0', '0'].map((Answer) => Answer + '\n').join(''));
      await Page.waitForSelector('#SweepProgress[open]');
      assert.deepEqual(await AxeViolations(Page), [], `${Scheme}: the progress box`);
      // The progress bar's accessible name, as a screen reader gets it.
      const Bar = await Page.accessibility.snapshot({root: await Page.$('#Bar'), interestingOnly: false});
      assert.deepEqual([Bar.role, Bar.name], ['progressbar', 'Iterações']);
      const Sweeping = await State(Page);
      await ClickButton(Page, 'Parar');
      await Settled(Page, Sweeping);
      await Page.keyboard.press('Enter');
      await Page.close();
    }
  });
});
