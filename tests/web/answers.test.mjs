// The page's answer files in headless Chromium, driven as a user drives
// them: "Abrir respostas…" through its file chooser, files dropped on the
// page, "Salvar respostas" through a real download and "Exemplos". Every
// transcript and error box is held against the native console on the same
// file, byte for byte.
import assert from 'node:assert/strict';
import {existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {nativeConsole, runConsoleOn, webDir} from './Cases.mjs';
import {clickButton, openPage, runOf, state, usePage} from './PageHarness.mjs';

// The answer files that every front end is tested with, and the examples.
const answersDir = fileURLToPath(new URL('../answers/', import.meta.url));
const examplesDir = fileURLToPath(new URL('../../web/examples/', import.meta.url));
const answerFiles = readdirSync(answersDir).filter((fileName) => fileName.endsWith('.txt')).sort();

// What the console makes of the file at path: its transcript, its error
// line without the line break, its status.
function consoleOn(path, separator = ',') {
  const result = runConsoleOn(nativeConsole, readFileSync(path), separator);
  return {...result, err: result.err.replace(/\n$/, '')};
}

// An order-100 system that converges in a few sweeps: 10,203 answers.
function order100File() {
  const lines = ['100'];
  for (let i = 1; i <= 100; ++i) {
    for (let j = 1; j <= 100; ++j)
      lines.push(i === j ? '200' : '1');
    lines.push(String(i));
  }
  lines.push('50', ...Array(100).fill('0'), '1e-12');
  return lines.join('\n') + '\n';
}

// ------------------------------------------------------------ the page

// "Abrir respostas…", and the file at path chosen in the file chooser.
async function openFile(page, path) {
  const [chooser] = await Promise.all([page.waitForFileChooser(),
                                       clickButton(page, 'Abrir respostas…')]);
  await chooser.accept([path]);
}

// Drops on the text area what a file manager drops: files of names, with
// the texts of contents, or that many bytes "1" where contents holds a
// number. Whether the page took the drag and the drop (kept the browser
// from opening the file in its place).
function dropFiles(page, names, contents) {
  return page.evaluate((namesInPage, contentsInPage) => {
    const data = new DataTransfer();
    namesInPage.forEach((fileName, k) => {
      const bytes = typeof contentsInPage[k] === 'number'
        ? new Uint8Array(contentsInPage[k]).fill(0x31)
        : Uint8Array.from(atob(contentsInPage[k]), (c) => c.charCodeAt(0));
      data.items.add(new File([bytes], fileName, {type: 'text/plain'}));
    });
    const target = document.getElementById('Memo1');
    const send = (type) => {
      const e = new DragEvent(type, {bubbles: true, cancelable: true, dataTransfer: data});
      target.dispatchEvent(e);
      return e;
    };
    send('dragenter');
    const over = send('dragover');
    const drop = send('drop');
    return {over: over.defaultPrevented, taken: drop.defaultPrevented};
  }, names, contents.map((each) =>
    (typeof each === 'number' ? each : Buffer.from(each).toString('base64'))));
}

const dropFile = (page, path) => dropFiles(page, [path.split('/').pop()], [readFileSync(path)]);

// Drags the file at path from outside the browser and drops it at (x, y),
// through the browser's own drag and drop.
async function dragFromOutside(page, path, x = 200, y = 200) {
  const session = await page.createCDPSession();
  const data = {items: [], files: [path], dragOperationsMask: 1};
  for (const type of ['dragEnter', 'dragOver', 'drop'])
    await session.send('Input.dispatchDragEvent', {type: type, x: x, y: y, data: data});
  await session.detach();
}

// ------------------------------------------------------------ downloads

// Lets browser download into a folder of its own; take(act) then does act
// and resolves with the bytes of the file it downloaded.
async function downloads(browser) {
  const folder = mkdtempSync(join(tmpdir(), 'jacobi-downloads-'));
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', {behavior: 'allowAndName', downloadPath: folder,
                                                     eventsEnabled: true});
  const begun = new Map();
  session.on('Browser.downloadWillBegin', (e) => begun.set(e.guid, e.suggestedFilename));
  return {
    folder,
    async take(act) {
      const done = new Promise((resolve) => session.on('Browser.downloadProgress', (e) => {
        if (e.state === 'completed')
          resolve(e.guid);
      }));
      await act();
      const guid = await done;
      const path = join(folder, guid);
      assert.ok(existsSync(path));
      return {name: begun.get(guid), bytes: readFileSync(path), path};
    },
  };
}

// ------------------------------------------------------------ the tests

describe('answer files in Portuguese (pt-BR)', () => {
  const fixture = usePage('pt-BR');
  let page;
  let loaded;
  let work;
  let saving;
  before(async () => {
    page = fixture.page;
    loaded = page.requests.length;
    work = mkdtempSync(join(tmpdir(), 'jacobi-answers-'));
    saving = await downloads(fixture.browser);
  });
  after(() => {
    rmSync(work, {recursive: true, force: true});
    rmSync(saving.folder, {recursive: true, force: true});
  });

  test('the commands below the form, which keeps its layout', async () => {
    const layout = await page.evaluate(() => {
      const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
      return {memo: box('Memo1'), limpar: box('Button1'), executar: box('Button2'),
              open: box('OpenAnswers'), save: box('SaveAnswers'), examples: box('Examples')};
    });
    assert.ok(layout.limpar.left >= layout.memo.right &&
              layout.limpar.bottom <= layout.executar.top);
    for (const command of [layout.open, layout.save, layout.examples])
      assert.ok(command.top >= layout.memo.bottom);
    // Nothing to save before the first run.
    assert.equal(await page.$eval('#SaveAnswers', (button) => button.disabled), true);
    assert.equal((await state(page)).focus, 'Memo1');
  });

  test('files through "Abrir respostas…" run as in the console', async () => {
    for (const fileName of answerFiles) {
      await clickButton(page, 'Limpar');
      const expected = consoleOn(join(answersDir, fileName));
      const run = await runOf(page, () => openFile(page, join(answersDir, fileName)));
      assert.equal(run.memo, expected.out, fileName);
      assert.equal(run.error, expected.err, fileName);
      assert.equal(run.asked, 0, `${fileName}: no dialog`);
      assert.equal(run.focus, 'OpenAnswers');
    }
  });

  test('files dropped on the page run as in the console', async () => {
    for (const fileName of answerFiles) {
      await clickButton(page, 'Limpar');
      const expected = consoleOn(join(answersDir, fileName));
      let drop;
      const run = await runOf(page, async () => {
        drop = await dropFile(page, join(answersDir, fileName));
      });
      assert.deepEqual(drop, {over: true, taken: true});
      assert.equal(run.memo, expected.out, fileName);
      assert.equal(run.error, expected.err, fileName);
      assert.equal(run.asked, 0, `${fileName}: no dialog`);
    }
  });

  test('a file dragged from outside the browser runs; during a run it does nothing', async () => {
    await clickButton(page, 'Limpar');
    const address = page.url();
    const run = await runOf(page, () => dragFromOutside(page, join(answersDir, 'bom.txt')));
    assert.equal(run.memo, consoleOn(join(answersDir, 'bom.txt')).out);
    // Over the error box of a run, then over the form that it makes inert.
    await clickButton(page, 'Limpar');
    const refused = await runOf(page, async () => {
      await dragFromOutside(page, join(answersDir, 'bad-number.txt'));
      await page.waitForSelector('#ErrorBox[open]');
      await dragFromOutside(page, join(answersDir, 'worked.txt'), 500, 350);
      await dragFromOutside(page, join(answersDir, 'worked.txt'), 20, 20);
      await new Promise((resolve) => setTimeout(resolve, 300));
    });
    assert.equal(refused.runs, 1);
    assert.equal(refused.error, consoleOn(join(answersDir, 'bad-number.txt')).err);
    assert.equal(refused.memo, consoleOn(join(answersDir, 'bad-number.txt')).out);
    assert.equal(page.url(), address);
  });

  test('an order-100 file runs without a dialog', async () => {
    await clickButton(page, 'Limpar');
    const path = join(work, 'order-100.txt');
    writeFileSync(path, order100File());
    const expected = consoleOn(path);
    assert.equal(expected.status, 0);
    const run = await runOf(page, () => openFile(page, path));
    assert.equal(run.asked, 0);
    assert.equal(run.error, '');
    assert.equal(run.memo, expected.out);
  });

  test('"Salvar respostas" downloads the answers, which run again to the same transcript',
       async () => {
    const worked = '2\n4\n1\n1\n2\n3\n2\n25\n0\n0\n0,0001\n';
    for (const [how, act, typed, saved] of [
      ['typed', () => clickButton(page, 'Executar'), worked.split('\n').slice(0, -1), worked],
      ['typed, Escape at a[2,1]', () => clickButton(page, 'Executar'),
       ['2', '4', '1', '1', '<Escape>'], '2\n4\n1\n1\n\n'],
      ['read with CR LF', () => openFile(page, join(answersDir, 'crlf-lone-cr.txt')), [], worked],
      ['read with a byte-order mark', () => openFile(page, join(answersDir, 'bom.txt')), [],
       worked],
      ['read, ending early', () => dropFile(page, join(answersDir, 'ends-early.txt')), [],
       '2\n4\n1\n1\n\n'],
      ['read, long answers', () => openFile(page, join(answersDir, 'long-answers.txt')), [],
       readFileSync(join(answersDir, 'long-answers.txt'), 'utf8')],
    ]) {
      await clickButton(page, 'Limpar');
      const first = await runOf(page, act, typed);
      assert.equal(first.asked, typed.length, how);
      const file = await saving.take(() => clickButton(page, 'Salvar respostas'));
      assert.equal(file.name, 'respostas.txt');
      assert.equal(file.bytes.toString('utf8'), saved, how);
      assert.equal((await state(page)).focus, 'SaveAnswers');
      await clickButton(page, 'Limpar');
      const again = await runOf(page, () => openFile(page, file.path));
      assert.equal(again.memo, first.memo, how);
      assert.equal(again.error, first.error, how);
      assert.equal(again.asked, 0);
    }
  });

  test('files that are not answers are refused, the text area unchanged', async () => {
    await clickButton(page, 'Limpar');
    await page.focus('#Memo1');
    await page.keyboard.type('abc');
    await runOf(page, () => openFile(page, join(answersDir, 'worked.txt')));
    const earlier = (await state(page)).memo;
    const saved = (await saving.take(() => clickButton(page, 'Salvar respostas'))).bytes;
    const large = join(work, 'large.txt');
    writeFileSync(large, '1\n'.repeat(8 * 1024 * 1024) + '1');
    for (const [bytes, error] of [
      [Buffer.from('2\n4\n1\0\n', 'latin1'), 'The file is not text: line 3 holds a NUL byte.'],
      [readFileSync(new URL('../../docs/web.png', import.meta.url)),
       'The file is not text: line 1 is not UTF-8.'],
      [Buffer.from('1\n1,5\xB2\n', 'latin1'), 'The file is not text: line 2 is not UTF-8.'],
      [Buffer.from('\xFF\xFE2\0\n\0', 'latin1'), 'The file is not text: line 1 is not UTF-8.'],
      [null,
       'The file is larger than 16 MiB (16,777,216 bytes), the most an answer file may hold.'],
    ]) {
      const path = bytes === null ? large : join(work, 'bad.txt');
      if (bytes !== null)
        writeFileSync(path, bytes);
      const opened = await runOf(page, () => openFile(page, path));
      const dropped = await runOf(page, () =>
        (bytes === null ? dropFiles(page, ['large.txt'], [16 * 1024 * 1024 + 1])
          : dropFile(page, path)));
      for (const run of [opened, dropped]) {
        assert.equal(run.error, error);
        assert.equal(run.memo, earlier);
        assert.equal(run.asked, 0);
      }
    }
    // The answers kept are still those of the last run.
    assert.deepEqual((await saving.take(() => clickButton(page, 'Salvar respostas'))).bytes, saved);
  });

  test('a file that cannot be read is refused, saying why', async () => {
    await clickButton(page, 'Limpar');
    // The file goes away between the choice and the reading.
    const reason = 'A requested file or directory could not be found at the time an operation ' +
                   'was processed.';
    await page.evaluate((reasonInPage) => {
      const read = Blob.prototype.arrayBuffer;
      Blob.prototype.arrayBuffer = function () {
        Blob.prototype.arrayBuffer = read;
        return Promise.reject(new DOMException(reasonInPage, 'NotFoundError'));
      };
    }, reason);
    const run = await runOf(page, () => openFile(page, join(answersDir, 'worked.txt')));
    assert.equal(run.error, `The file cannot be read: ${reason}`);
    assert.equal(run.memo, '');
    assert.equal(run.asked, 0);
  });

  test('two files dropped at once are not taken', async () => {
    await clickButton(page, 'Limpar');
    const drop = await dropFiles(page, ['a.txt', 'b.txt'],
                                 [Buffer.from('1\n'), Buffer.from('2\n')]);
    assert.equal(drop.taken, true);
    await new Promise((resolve) => setTimeout(resolve, 200));
    const shown = await state(page);
    assert.equal(shown.memo, '');
    assert.equal(shown.busy, false);
  });

  test('a run under way is never joined by a second file', async () => {
    await clickButton(page, 'Limpar');
    // Tolerance 0 never passes: only "Parar" ends these sweeps.
    const endless = join(work, 'endless.txt');
    writeFileSync(endless, '1\n2\n1\n2147483647\n0\n0\n');
    const start = await state(page);
    await openFile(page, endless);
    await page.waitForSelector('#SweepProgress[open]');
    const drop = await dropFile(page, join(answersDir, 'worked.txt'));
    assert.deepEqual(drop, {over: true, taken: true});
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal((await state(page)).focus, 'Parar');
    const run = await runOf(page, () => clickButton(page, 'Parar'));
    assert.match(run.error, /^The iteration was stopped after \d+ sweeps\.$/);
    const asked = join(work, 'endless-asked.txt');
    writeFileSync(asked, '1\n2\n1\n2147483647\n0\n');
    assert.equal(run.memo, consoleOn(asked).out + 'Tolerância = 0\n');
    const end = await state(page);
    assert.equal(end.runs.begun - start.runs.begun, 1);
    assert.equal(end.asked, start.asked);
    // Nor while a typed run asks its questions.
    await clickButton(page, 'Limpar');
    const typed = await runOf(page, async () => {
      await clickButton(page, 'Executar');
      await page.waitForSelector('#InputDialog[open]');
      assert.deepEqual(await dropFile(page, join(answersDir, 'bad-number.txt')),
                       {over: true, taken: true});
    }, '2\n4\n1\n1\n2\n3\n2\n25\n0\n0\n0,0001'.split('\n'));
    assert.equal(typed.memo, consoleOn(join(answersDir, 'worked.txt')).out);
    assert.equal(typed.runs, 1);
  });

  test('"Exemplos" run the files of web/examples/ as the console does', async () => {
    for (const [label, fileName] of [['Exemplo resolvido (ordem 2)', 'worked'],
                                     ['Convergência lenta (ordem 2)', 'slow'],
                                     ['Divergência (ordem 2)', 'diverging'],
                                     ['Ordem 10', 'order-10']]) {
      await clickButton(page, 'Limpar');
      const expected = consoleOn(join(examplesDir, `${fileName}.txt`));
      const run = await runOf(page, async () => {
        await clickButton(page, 'Exemplos');
        await clickButton(page, label);
      });
      assert.equal(run.memo, expected.out, fileName);
      assert.equal(run.error, expected.err, fileName);
      assert.equal(run.asked, 0);
      assert.equal(await page.$eval('#Examples', (examples) => examples.open), false);
    }
    // Escape closes the list, the focus back on "Exemplos".
    await clickButton(page, 'Exemplos');
    assert.equal(await page.$eval('#Examples', (examples) => examples.open), true);
    await page.keyboard.press('Escape');
    assert.equal(await page.$eval('#Examples', (examples) => examples.open), false);
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Exemplos');
    // The ready files are beside the page, the same bytes.
    for (const fileName of ['worked', 'slow', 'diverging', 'order-10'])
      assert.deepEqual(readFileSync(join(webDir, 'examples', `${fileName}.txt`)),
                       readFileSync(join(examplesDir, `${fileName}.txt`)));
  });

  test('nothing is fetched after the page has loaded, nothing is blocked', async () => {
    assert.deepEqual(page.requests.slice(loaded).filter((address) => !address.startsWith('blob:')),
                     []);
    assert.deepEqual(await page.evaluate(() => window.violations), []);
  });

  test('the commands work offline once the page is loaded', async () => {
    await page.evaluate(() => navigator.serviceWorker.ready);
    const address = page.url();
    const offline = await openPage(fixture.browser, address);
    fixture.server.close();
    fixture.server.closeAllConnections();
    await offline.reload({waitUntil: 'load'});
    await offline.waitForSelector('#OpenAnswers:not([disabled])');
    const example = await runOf(offline, async () => {
      await clickButton(offline, 'Exemplos');
      await clickButton(offline, 'Ordem 10');
    });
    assert.equal(example.memo, consoleOn(join(examplesDir, 'order-10.txt')).out);
    const opened = await runOf(offline, () =>
      openFile(offline, join(answersDir, 'crlf-lone-cr.txt')));
    assert.equal(opened.memo, example.memo + consoleOn(join(answersDir, 'worked.txt')).out);
  });
});

describe('answer files in English (en-US)', () => {
  const fixture = usePage('en-US');

  test('"Exemplos" run with the point as separator', async () => {
    for (const [label, fileName] of [['Exemplo resolvido (ordem 2)', 'worked'],
                                     ['Ordem 10', 'order-10']]) {
      await clickButton(fixture.page, 'Limpar');
      const expected = consoleOn(join(examplesDir, `${fileName}.txt`), '.');
      const run = await runOf(fixture.page, async () => {
        await clickButton(fixture.page, 'Exemplos');
        await clickButton(fixture.page, label);
      });
      assert.equal(run.memo, expected.out, fileName);
      assert.match(run.memo, /x1=\d\.\d+\n/);
    }
  });
});
