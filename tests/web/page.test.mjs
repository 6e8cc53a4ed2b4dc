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

import {generatedAnswers, nativeConsole, runConsole, TRandom, webDir,
        workedAnswers} from './Cases.mjs';
import {axeViolations, clickButton, closeBrowser, launch, newPage, openPage, ready, serve, settled,
        state, typeRun, usePage} from './PageHarness.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');

// Runs answers on the page and on the native console and expects the same
// transcript, and the same error in the error box; closes the box.
async function expectAsConsole(page, answers, separator) {
  await clickButton(page, 'Limpar');
  const native = runConsole(nativeConsole, answers, separator);
  let {shown} = await typeRun(page, answers);
  if (native.status === 0) {
    assert.equal(shown.dialog, null, `answers ${JSON.stringify(answers)}`);
  } else {
    assert.equal(shown.dialog, 'ErrorBox', `answers ${JSON.stringify(answers)}`);
    assert.equal(shown.text, native.err.replace(/\n$/, ''));
    assert.equal(shown.caption, 'Jacobi');
    assert.equal(shown.focus, 'ErrorOK');
    await page.keyboard.press('Enter');
    shown = await settled(page);
  }
  assert.equal(shown.memo, native.out, `answers ${JSON.stringify(answers)}`);
  assert.equal(shown.busy, false);
  return native;
}

// ------------------------------------------------------------ the tests

describe('in Portuguese (pt-BR)', () => {
  const fixture = usePage('pt-BR');

  test('the form as the window shows it', async () => {
    assert.equal(await fixture.page.title(), 'Método Jacobi');
    assert.equal(await fixture.page.$eval('h1', (heading) => heading.textContent),
                 'Método Jacobi');
    const layout = await fixture.page.evaluate(() => {
      const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
      return {memo: box('Memo1'), limpar: box('Button1'), executar: box('Button2')};
    });
    // The buttons right of the text area, "Limpar" above "Executar".
    assert.ok(layout.limpar.left >= layout.memo.right &&
              layout.limpar.bottom <= layout.executar.top);
    assert.equal((await state(fixture.page)).focus, 'Memo1');
    assert.equal(await fixture.page.$eval('#Memo1', (memo) => memo.getAttribute('aria-label')),
                 'Transcrição');
  });

  test('the worked example, typed, gives the transcript byte for byte', async () => {
    const native = runConsole(nativeConsole, workedAnswers, ',');
    const loaded = fixture.page.requests.length;
    const {shown, asked} = await typeRun(fixture.page, workedAnswers);
    assert.equal(shown.dialog, null);
    assert.equal(shown.memo, native.out);
    assert.deepEqual(asked, [
      ['Ordem da Matriz = ', 'Ordem'], ['Matriz', 'a[1,1]'], ['Matriz', 'a[1,2]'],
      ['Vetor b', 'b[1]'], ['Matriz', 'a[2,1]'], ['Matriz', 'a[2,2]'], ['Vetor b', 'b[2]'],
      ['Número de iterações', ''], ['Solução inicial', 'x1'], ['Solução inicial', 'x2'],
      ['Tolerância', ''],
    ]);
    // Nothing is fetched once the page has loaded, and nothing is blocked.
    assert.deepEqual(fixture.page.requests.slice(loaded), []);
    assert.deepEqual(await fixture.page.evaluate(() => window.violations), []);
    // The caret after the last line, the focus back on "Executar".
    assert.deepEqual(await fixture.page.$eval('#Memo1', (memo) =>
      [memo.selectionStart, memo.value.length]), [native.out.length, native.out.length]);
    assert.equal(shown.focus, 'Button2');
    if (process.env.JACOBI_WEB_SCREENSHOT)
      await fixture.page.screenshot({path: process.env.JACOBI_WEB_SCREENSHOT});
  });

  test('a second run appends; "Limpar" empties the text area', async () => {
    const native = runConsole(nativeConsole, workedAnswers, ',');
    await clickButton(fixture.page, 'Limpar');
    await typeRun(fixture.page, workedAnswers);
    const {shown} = await typeRun(fixture.page, workedAnswers);
    assert.equal(shown.memo, native.out + native.out);
    await clickButton(fixture.page, 'Limpar');
    assert.equal((await state(fixture.page)).memo, '');
  });

  test('the input dialog: prompt as label, default selected, at most 255 characters', async () => {
    await clickButton(fixture.page, 'Limpar');
    await clickButton(fixture.page, 'Executar');
    await settled(fixture.page);
    const dialog = await fixture.page.evaluate(() => {
      const edit = document.getElementById('Edit');
      const label = document.getElementById(edit.getAttribute('aria-labelledby')).textContent;
      return {role: document.getElementById('InputDialog').getAttribute('role'), label,
              max: edit.maxLength};
    });
    assert.deepEqual(dialog, {role: 'dialog', label: 'Ordem', max: 255});
    await fixture.page.keyboard.type('7'.repeat(300));
    assert.equal(await fixture.page.$eval('#Edit', (edit) => edit.value.length), 255);
    // While the dialog is open the form takes no input.
    await fixture.page.mouse.click(1000, 20);
    assert.equal((await state(fixture.page)).dialog, 'InputDialog');
    await fixture.page.keyboard.press('Escape');
    const shown = await settled(fixture.page);
    assert.equal(shown.text, "'''' is not a valid integer value.");
    assert.equal(await fixture.page.$eval('#ErrorBox', (box) => box.getAttribute('role')),
                 'alertdialog');
    await clickButton(fixture.page, 'OK');
    assert.equal((await settled(fixture.page)).memo, '');
  });

  test('the caption labels an edit box without a prompt', async () => {
    await clickButton(fixture.page, 'Limpar');
    await typeRun(fixture.page, ['0']);
    const label = await fixture.page.evaluate(() => {
      const edit = document.getElementById('Edit');
      return document.getElementById(edit.getAttribute('aria-labelledby')).textContent;
    });
    assert.equal(label, 'Número de iterações');
    await clickButton(fixture.page, 'Cancel');
    await settled(fixture.page);
    await clickButton(fixture.page, 'OK');
    await settled(fixture.page);
  });

  test('errors show the error box with the lines kept', async () => {
    for (const answers of [
      ['2', '4', '1', '1', '2', 'x3'],                      // a bad number
      ['101'],                                              // an order above 100
      ['2', '0', '1', '1', '2', '3', '2', '25', '0', '0', '0,1'],  // a zero diagonal
      ['1', '1,5', '1', '3', '0', '1e999'],                 // beyond the double range
    ])
      await expectAsConsole(fixture.page, answers, ',');
  });

  test('Cancel at a[2,1] ends the run with the empty answer', async () => {
    await clickButton(fixture.page, 'Limpar');
    const answers = ['2', '4', '1', '1'];
    const native = runConsole(nativeConsole, answers, ',');
    const {shown} = await typeRun(fixture.page, answers);
    assert.deepEqual([shown.caption, shown.prompt], ['Matriz', 'a[2,1]']);
    await clickButton(fixture.page, 'Cancel');
    const error = await settled(fixture.page);
    assert.equal(error.text, "'' is not a valid floating point value.");
    assert.equal(error.memo, native.out);
    await fixture.page.keyboard.press('Enter');
    assert.equal((await settled(fixture.page)).busy, false);
  });

  test('generated systems with the comma', async () => {
    const random = new TRandom(1);
    for (let caseValue = 0; caseValue < 25; ++caseValue)
      await expectAsConsole(fixture.page,
                            generatedAnswers(random, caseValue % 8 === 0 ? 12 : 5, ','), ',');
  });

  test('keys typed without a pause all reach their dialogs, in order', async () => {
    const native = runConsole(nativeConsole, workedAnswers, ',');
    for (const lines of [0, 10000]) {
      await clickButton(fixture.page, 'Limpar');
      const earlier = await fixture.page.$eval('#Memo1', (memo, linesInPage) => {
        memo.value = Array.from({length: linesInPage}, (_, line) => `${line}\n`).join('');
        return memo.value;
      }, lines);
      await clickButton(fixture.page, 'Executar');
      await fixture.page.keyboard.type(workedAnswers.map((answer) => answer + '\n').join(''));
      const shown = await settled(fixture.page);
      assert.equal(shown.dialog, null);
      assert.equal(shown.memo, earlier + native.out, `${lines} lines before`);
    }
    await clickButton(fixture.page, 'Limpar');
  });

  test('a click on the dimmed page leaves the focus in the edit box', async () => {
    await clickButton(fixture.page, 'Limpar');
    await clickButton(fixture.page, 'Executar');
    await settled(fixture.page);
    await fixture.page.keyboard.type('2');
    for (const [x, y] of [[5, 5], [1000, 690]]) {
      await fixture.page.mouse.click(x, y);
      assert.equal((await state(fixture.page)).focus, 'Edit');
    }
    // The caption and the label too.
    await fixture.page.click('#InputCaption');
    await fixture.page.keyboard.press('Enter');
    const shown = await settled(fixture.page);
    assert.deepEqual([shown.caption, shown.prompt, shown.focus], ['Matriz', 'a[1,1]', 'Edit']);
    await fixture.page.keyboard.press('Escape');
    await settled(fixture.page);
    await clickButton(fixture.page, 'OK');
    await settled(fixture.page);
  });

  test('a NUL and a lone surrogate in an answer reach the run as the console reads them',
       async () => {
    for (const answer of ['1\u00002', 'a\uD800b', '\uDC00', '\u0000']) {
      await clickButton(fixture.page, 'Limpar');
      const native = runConsole(nativeConsole, ['1', answer], ',');
      await clickButton(fixture.page, 'Executar');
      await settled(fixture.page);
      await fixture.page.keyboard.type('1\n');
      await settled(fixture.page);
      await fixture.page.$eval('#Edit', (edit, answerInPage) => {
        edit.value = answerInPage;
      }, answer);
      await fixture.page.keyboard.press('Enter');
      const shown = await settled(fixture.page);
      assert.equal(shown.text, native.err.replace(/\n$/, ''), JSON.stringify(answer));
      assert.equal(shown.memo, native.out);
      await fixture.page.keyboard.press('Enter');
      await settled(fixture.page);
    }
    assert.ok(runConsole(nativeConsole, ['1', '1\u00002'], ',').err.includes("'1\u00002'"));
  });

  test('long sweeps show the progress box; "Parar" stops them', async () => {
    await clickButton(fixture.page, 'Limpar');
    await fixture.page.evaluate(() => {
      window.ticks = 0;
      window.ticker = setInterval(() => ++window.ticks, 20);
    });
    // Tolerance 0 never passes: only "Parar" ends these sweeps.
    const answers = ['1', '2', '1', '2147483647', '0', '0'];
    await clickButton(fixture.page, 'Executar');
    for (const answer of answers) {
      await settled(fixture.page);
      await fixture.page.keyboard.type(answer);
      await fixture.page.keyboard.press('Enter');
    }
    await fixture.page.waitForSelector('#SweepProgress[open]');
    const ticks = () =>
      fixture.page.evaluate(() => [window.ticks, document.getElementById('Count').textContent]);
    const first = await ticks();
    await new Promise((resolve) => setTimeout(resolve, 500));
    const later = await ticks();
    assert.equal(await fixture.page.$eval('#ProgressCaption', (caption) => caption.textContent),
                 'Iterações');
    assert.match(first[1], /^Iteração \d+ de 2147483647$/);
    assert.ok(later[0] > first[0] + 5,
              `the page's timer ticks during the sweeps: ${first[0]} -> ${later[0]}`);
    assert.notEqual(later[1], first[1]);
    assert.equal((await state(fixture.page)).focus, 'Parar');
    await clickButton(fixture.page, 'Parar');
    const shown = await settled(fixture.page);
    await fixture.page.evaluate(() => clearInterval(window.ticker));
    assert.match(shown.text, /^The iteration was stopped after \d+ sweeps\.$/);
    assert.equal(shown.memo,
                 runConsole(nativeConsole, answers.slice(0, 5), ',').out + 'Tolerância = 0\n');
    const stopped = Number(shown.text.match(/\d+/)[0]);
    assert.ok(stopped >= Number(later[1].split(' ')[1]));
    await clickButton(fixture.page, 'OK');
    assert.equal((await settled(fixture.page)).busy, false);
  });

  test('the page works offline once loaded', async () => {
    await fixture.page.evaluate(() => navigator.serviceWorker.ready);
    const offline = await newPage(fixture.browser);
    await fixture.page.close();
    fixture.server.close();
    fixture.server.closeAllConnections();
    await offline.goto(fixture.server.url, {waitUntil: 'load'});
    await ready(offline);
    const {shown} = await typeRun(offline, workedAnswers);
    assert.equal(shown.memo, runConsole(nativeConsole, workedAnswers, ',').out);
  });
});

describe('in English (en-US)', () => {
  const fixture = usePage('en-US');

  test('the point is the separator', async () => {
    assert.equal(await fixture.page.evaluate(() => navigator.language), 'en-US');
    const native = await expectAsConsole(fixture.page, ['1', '1.5', '3', '10', '0', '0.5'], '.');
    assert.match(native.out, /a\[1,1\]= 1\.5\n/);
    // The comma is refused.
    await expectAsConsole(fixture.page, ['1', '1,5'], '.');
  });

  test('generated systems with the point', async () => {
    const random = new TRandom(2);
    for (let caseValue = 0; caseValue < 25; ++caseValue)
      await expectAsConsole(fixture.page,
                            generatedAnswers(random, caseValue % 8 === 0 ? 12 : 5, '.'), '.');
  });

  test('a change of language is seen by the next number', async () => {
    const session = await fixture.page.createCDPSession();
    const agent = await fixture.browser.userAgent();
    // The browser's languages change; it tells the page with languagechange.
    await session.send('Emulation.setUserAgentOverride',
                       {userAgent: agent, acceptLanguage: 'pt-BR'});
    await fixture.page.evaluate(() => window.dispatchEvent(new Event('languagechange')));
    await expectAsConsole(fixture.page, ['1', '1,5', '3', '10', '0', '0,5'], ',');
    await session.send('Emulation.setUserAgentOverride',
                       {userAgent: agent, acceptLanguage: 'en-US'});
    await fixture.page.evaluate(() => window.dispatchEvent(new Event('languagechange')));
    await expectAsConsole(fixture.page, ['1', '1.5', '3', '10', '0', '0.5'], '.');
  });
});

describe('new versions', () => {
  let versions;
  let server;
  let address;
  let browser;
  before(async () => {
    versions = mkdtempSync(join(tmpdir(), 'jacobi-versions-'));
    server = await serve(deploy('first'));
    address = server.url;
    browser = await launch('pt-BR');
  });
  after(async () => {
    await closeBrowser(browser);
    server.close();
    server.closeAllConnections();
    rmSync(versions, {recursive: true, force: true});
  });

  // A build of the page named build: its index.html and main.js say so,
  // and its service worker is stamped as the build stamps it.
  function deploy(build) {
    const dir = join(versions, build);
    cpSync(webDir, dir, {recursive: true});
    const index = join(dir, 'index.html');
    writeFileSync(index, readFileSync(index, 'utf8')
      .replace('<title>', `<meta name="version" content="${build}">\n<title>`));
    const script = join(dir, 'main.js');
    writeFileSync(script, readFileSync(script, 'utf8') +
                          `document.documentElement.dataset.version = '${build}';\n`);
    execFileSync('cmake', [`-DDir=${dir}`, `-DTemplate=${join(root, 'web', 'service-worker.js')}`,
                           '-P', join(root, 'web', 'Stamp.cmake')]);
    return dir;
  }

  // Loads the page (load: how); the build of its index.html and of its
  // main.js, and how long it took until "Executar" could be pressed.
  async function loadBuilds(page, load) {
    const start = performance.now();
    await load();
    await page.waitForSelector('#Button2:not([disabled])');
    const seconds = (performance.now() - start) / 1000;
    const files = await page.evaluate(() => [document.querySelector('meta[name=version]')?.content,
                                             document.documentElement.dataset.version]);
    return {files, seconds};
  }

  test('a new build is what the next load runs, whole, and a silent server holds no start',
       async () => {
    const page = await newPage(browser);
    const reload = () => page.reload({waitUntil: 'load'});
    const firstLoad = () => page.goto(address, {waitUntil: 'load'});
    assert.deepEqual((await loadBuilds(page, firstLoad)).files, ['first', 'first']);
    await page.evaluate(() => navigator.serviceWorker.ready);
    assert.deepEqual((await loadBuilds(page, reload)).files, ['first', 'first']);

    // The next load after a deployment runs the new build, and so do the
    // loads after it, in this tab and in a new one.
    server.dir = deploy('second');
    assert.deepEqual((await loadBuilds(page, reload)).files, ['second', 'second']);
    assert.deepEqual((await loadBuilds(page, reload)).files, ['second', 'second']);
    const other = await newPage(browser);
    const otherLoad = () => other.goto(address, {waitUntil: 'load'});
    assert.deepEqual((await loadBuilds(other, otherLoad)).files, ['second', 'second']);
    const {shown} = await typeRun(other, workedAnswers);
    assert.equal(shown.memo, runConsole(nativeConsole, workedAnswers, ',').out);
    await other.close();

    // A third build whose main.js the server never sends: the load runs
    // the second, whole, after a few seconds at most.
    server.dir = deploy('third');
    server.hang = (path) => path.endsWith('/main.js');
    let loaded = await loadBuilds(page, reload);
    assert.deepEqual(loaded.files, ['second', 'second']);
    assert.ok(loaded.seconds < 10, `${loaded.seconds} s`);
    // A server that answers nothing.
    server.hang = () => true;
    loaded = await loadBuilds(page, reload);
    assert.deepEqual(loaded.files, ['second', 'second']);
    assert.ok(loaded.seconds < 10, `${loaded.seconds} s`);
    // Answering again, it brings the third.
    server.hang = () => false;
    assert.deepEqual((await loadBuilds(page, reload)).files, ['third', 'third']);
    await page.close();
  });
});

describe('on a phone, and in both colour schemes', () => {
  const fixture = usePage('pt-BR', {page: false});

  test('a touch screen gets a 16-pixel answer and 44-pixel buttons', async () => {
    const page = await openPage(fixture.browser, fixture.server.url,
                                {viewport: {width: 390, height: 844, deviceScaleFactor: 2,
                                            isMobile: true, hasTouch: true}});
    assert.ok(await page.evaluate(() => matchMedia('(pointer: coarse)').matches));
    await page.tap('#Button2');
    await settled(page);
    const sizes = () => page.evaluate(() => {
      const height = (id) => document.getElementById(id).getBoundingClientRect().height;
      return {font: parseFloat(getComputedStyle(document.getElementById('Edit')).fontSize),
              OK: height('OK'), cancel: height('Cancel'), errorOK: height('ErrorOK')};
    });
    const dialog = await sizes();
    assert.ok(dialog.font >= 16 && dialog.OK >= 44 && dialog.cancel >= 44, JSON.stringify(dialog));
    await page.tap('#Cancel');
    await settled(page);
    assert.ok((await sizes()).errorOK >= 44);
    await page.tap('#ErrorOK');
    await page.close();
  });

  test('a dark scheme makes the page dark, its text legible; the light one keeps its colours',
       async () => {
    for (const scheme of ['light', 'dark']) {
      const page = await openPage(fixture.browser, fixture.server.url, {
        prepare: (opened) =>
          opened.emulateMediaFeatures([{name: 'prefers-color-scheme', value: scheme}]),
      });
      const colours = await page.evaluate(() => {
        const style = (id) => getComputedStyle(document.getElementById(id));
        return [getComputedStyle(document.documentElement).backgroundColor,
                style('Memo1').backgroundColor, style('Memo1').color,
                style('Button2').backgroundColor];
      });
      assert.deepEqual(colours, scheme === 'light'
        ? ['rgb(240, 240, 240)', 'rgb(255, 255, 255)', 'rgb(0, 0, 0)', 'rgb(225, 225, 225)']
        : ['rgb(32, 32, 32)', 'rgb(22, 22, 22)', 'rgb(240, 240, 240)', 'rgb(51, 51, 51)']);
      // The form after a run, each dialog and the progress box.
      await typeRun(page, workedAnswers);
      assert.deepEqual(await axeViolations(page), [], `${scheme}: the form`);
      await clickButton(page, 'Executar');
      await settled(page);
      assert.deepEqual(await axeViolations(page), [], `${scheme}: the input dialog`);
      await page.keyboard.press('Escape');
      await settled(page);
      assert.deepEqual(await axeViolations(page), [], `${scheme}: the error box`);
      await page.keyboard.press('Enter');
      await clickButton(page, 'Executar');
      await page.keyboard.type(['1', '2', '1', '2147483647', '0', '0']
        .map((answer) => answer + '\n').join(''));
      await page.waitForSelector('#SweepProgress[open]');
      assert.deepEqual(await axeViolations(page), [], `${scheme}: the progress box`);
      // The progress bar's accessible name, as a screen reader gets it.
      const bar = await page.accessibility.snapshot({root: await page.$('#Bar'),
                                                     interestingOnly: false});
      assert.deepEqual([bar.role, bar.name], ['progressbar', 'Iterações']);
      const sweeping = await state(page);
      await clickButton(page, 'Parar');
      await settled(page, sweeping);
      await page.keyboard.press('Enter');
      await page.close();
    }
  });
});
