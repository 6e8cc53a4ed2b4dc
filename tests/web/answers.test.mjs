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

import {NativeConsole, RunConsoleOn} from './Cases.mjs';
import {ClickButton, OpenPage, RunOf, State, UsePage} from './PageHarness.mjs';

// The answer files that every front end is tested with, and the examples.
const AnswersDir = fileURLToPath(new URL('../answers/', import.meta.url));
const ExamplesDir = fileURLToPath(new URL('../../web/examples/', import.meta.url));
const AnswerFiles = readdirSync(AnswersDir).filter((Name) => Name.endsWith('.txt')).sort();

// What the console makes of the file at Path: its transcript, its error
// line without the line break, its status.
function ConsoleOn(Path, Separator = ',') {
  const Result = RunConsoleOn(NativeConsole, readFileSync(Path), Separator);
  return {...Result, Err: Result.Err.replace(/\n$/, '')};
}

// An order-100 system that converges in a few sweeps: 10,203 answers.
function Order100File() {
  const Lines = ['100'];
  for (let I = 1; I <= 100; ++I) {
    for (let J = 1; J <= 100; ++J)
      Lines.push(I === J ? '200' : '1');
    Lines.push(String(I));
  }
  Lines.push('50', ...Array(100).fill('0'), '1e-12');
  return Lines.join('\n') + '\n';
}

// ------------------------------------------------------------ the page

// "Abrir respostas…", and the file at Path chosen in the file chooser.
async function OpenFile(Page, Path) {
  const [Chooser] = await Promise.all([Page.waitForFileChooser(), ClickButton(Page, 'Abrir respostas…')]);
  await Chooser.accept([Path]);
}

// Drops on the text area what a file manager drops: files of Names, with
// the texts of Contents, or of Size bytes "1" where Contents holds a
// number. Whether the page took the drag and the drop (kept the browser
// from opening the file in its place).
function DropFiles(Page, Names, Contents) {
  return Page.evaluate((Names, Contents) => {
    const Data = new DataTransfer();
    Names.forEach((Name, K) => {
      const Bytes = typeof Contents[K] === 'number' ? new Uint8Array(Contents[K]).fill(0x31)
                                                    : Uint8Array.from(atob(Contents[K]), (C) => C.charCodeAt(0));
      Data.items.add(new File([Bytes], Name, {type: 'text/plain'}));
    });
    const Target = document.getElementById('Memo1');
    const Send = (Type) => {
      const Event = new DragEvent(Type, {bubbles: true, cancelable: true, dataTransfer: Data});
      Target.dispatchEvent(Event);
      return Event;
    };
    Send('dragenter');
    const Over = Send('dragover');
    const Drop = Send('drop');
    return {Over: Over.defaultPrevented, Taken: Drop.defaultPrevented};
  }, Names, Contents.map((Each) => (typeof Each === 'number' ? Each : Buffer.from(Each).toString('base64'))));
}

const DropFile = (Page, Path) => DropFiles(Page, [Path.split('/').pop()], [readFileSync(Path)]);

// Drags the file at Path from outside the browser and drops it at (X, Y),
// through the browser's own drag and drop.
async function DragFromOutside(Page, Path, X = 200, Y = 200) {
  const Session = await Page.createCDPSession();
  const Data = {items: [], files: [Path], dragOperationsMask: 1};
  for (const Type of ['dragEnter', 'dragOver', 'drop'])
    await Session.send('Input.dispatchDragEvent', {type: Type, x: X, y: Y, data: Data});
  await Session.detach();
}

// ------------------------------------------------------------ downloads

// Lets Browser download into a folder of its own; Take(Act) then does Act
// and resolves with the bytes of the file it downloaded.
async function Downloads(Browser) {
  const Folder = mkdtempSync(join(tmpdir(), 'jacobi-downloads-'));
  const Session = await Browser.target().createCDPSession();
  await Session.send('Browser.setDownloadBehavior', {behavior: 'allowAndName', downloadPath: Folder,
                                                     eventsEnabled: true});
  const Begun = new Map();
  Session.on('Browser.downloadWillBegin', (Event) => Begun.set(Event.guid, Event.suggestedFilename));
  return {
    Folder,
    async Take(Act) {
      const Done = new Promise((Resolve) => Session.on('Browser.downloadProgress', (Event) => {
        if (Event.state === 'completed')
          Resolve(Event.guid);
      }));
      await Act();
      const Guid = await Done;
      const Path = join(Folder, Guid);
      assert.ok(existsSync(Path));
      return {Name: Begun.get(Guid), Bytes: readFileSync(Path), Path};
    },
  };
}

// ------------------------------------------------------------ the tests

describe('answer files in Portuguese (pt-BR)', () => {
  const Fixture = UsePage('pt-BR');
  let Page;
  let Loaded;
  let Work;
  let Saving;
  before(async () => {
    Page = Fixture.Page;
    Loaded = Page.Requests.length;
    Work = mkdtempSync(join(tmpdir(), 'jacobi-answers-'));
    Saving = await Downloads(Fixture.Browser);
  });
  after(() => {
    rmSync(Work, {recursive: true, force: true});
    rmSync(Saving.Folder, {recursive: true, force: true});
  });

  test('the commands below the form, which keeps its layout', async () => {
    const Layout = await Page.evaluate(() => {
      const Box = (Id) => document.getElementById(Id).getBoundingClientRect().toJSON();
      return {Memo: Box('Memo1'), Limpar: Box('Button1'), Executar: Box('Button2'), Open: Box('OpenAnswers'),
              Save: Box('SaveAnswers'), Examples: Box('Examples')};
    });
    assert.ok(Layout.Limpar.left >= Layout.Memo.right && Layout.Limpar.bottom <= Layout.Executar.top);
    for (const Command of [Layout.Open, Layout.Save, Layout.Examples])
      assert.ok(Command.top >= Layout.Memo.bottom);
    // Nothing to save before the first run.
    assert.equal(await Page.$eval('#SaveAnswers', (Button) => Button.disabled), true);
    assert.equal((await State(Page)).Focus, 'Memo1');
  });

  test('files through "Abrir respostas…" run as in the console', async () => {
    for (const Name of AnswerFiles) {
      await ClickButton(Page, 'Limpar');
      const Console = ConsoleOn(join(AnswersDir, Name));
      const Run = await RunOf(Page, () => OpenFile(Page, join(AnswersDir, Name)));
      assert.equal(Run.Memo, Console.Out, Name);
      assert.equal(Run.Error, Console.Err, Name);
      assert.equal(Run.Asked, 0, `${Name}: no dialog`);
      assert.equal(Run.Focus, 'OpenAnswers');
    }
  });

  test('files dropped on the page run as in the console', async () => {
    for (const Name of AnswerFiles) {
      await ClickButton(Page, 'Limpar');
      const Console = ConsoleOn(join(AnswersDir, Name));
      let Drop;
      const Run = await RunOf(Page, async () => {
        Drop = await DropFile(Page, join(AnswersDir, Name));
      });
      assert.deepEqual(Drop, {Over: true, Taken: true});
      assert.equal(Run.Memo, Console.Out, Name);
      assert.equal(Run.Error, Console.Err, Name);
      assert.equal(Run.Asked, 0, `${Name}: no dialog`);
    }
  });

  test('a file dragged from outside the browser runs; during a run it does nothing', async () => {
    await ClickButton(Page, 'Limpar');
    const Address = Page.url();
    const Run = await RunOf(Page, () => DragFromOutside(Page, join(AnswersDir, 'bom.txt')));
    assert.equal(Run.Memo, ConsoleOn(join(AnswersDir, 'bom.txt')).Out);
    // Over the error box of a run, then over the form that it makes inert.
    await ClickButton(Page, 'Limpar');
    const Refused = await RunOf(Page, async () => {
      await DragFromOutside(Page, join(AnswersDir, 'bad-number.txt'));
      await Page.waitForSelector('#ErrorBox[open]');
      await DragFromOutside(Page, join(AnswersDir, 'worked.txt'), 500, 350);
      await DragFromOutside(Page, join(AnswersDir, 'worked.txt'), 20, 20);
      await new Promise((Resolve) => setTimeout(Resolve, 300));
    });
    assert.equal(Refused.Runs, 1);
    assert.equal(Refused.Error, ConsoleOn(join(AnswersDir, 'bad-number.txt')).Err);
    assert.equal(Refused.Memo, ConsoleOn(join(AnswersDir, 'bad-number.txt')).Out);
    assert.equal(Page.url(), Address);
  });

  test('an order-100 file runs without a dialog', async () => {
    await ClickButton(Page, 'Limpar');
    const Path = join(Work, 'order-100.txt');
    writeFileSync(Path, Order100File());
    const Console = ConsoleOn(Path);
    assert.equal(Console.Status, 0);
    const Run = await RunOf(Page, () => OpenFile(Page, Path));
    assert.equal(Run.Asked, 0);
    assert.equal(Run.Error, '');
    assert.equal(Run.Memo, Console.Out);
  });

  test('"Salvar respostas" downloads the answers, which run again to the same transcript', async () => {
    const Worked = '2\n4\n1\n1\n2\n3\n2\n25\n0\n0\n0,0001\n';
    for (const [How, Act, Typed, Saved] of [
      ['typed', () => ClickButton(Page, 'Executar'), Worked.split('\n').slice(0, -1), Worked],
      ['typed, Escape at a[2,1]', () => ClickButton(Page, 'Executar'), ['2', '4', '1', '1', '<Escape>'],
       '2\n4\n1\n1\n\n'],
      ['read with CR LF', () => OpenFile(Page, join(AnswersDir, 'crlf-lone-cr.txt')), [], Worked],
      ['read with a byte-order mark', () => OpenFile(Page, join(AnswersDir, 'bom.txt')), [], Worked],
      ['read, ending early', () => DropFile(Page, join(AnswersDir, 'ends-early.txt')), [], '2\n4\n1\n1\n\n'],
      ['read, long answers', () => OpenFile(Page, join(AnswersDir, 'long-answers.txt')), [],
       readFileSync(join(AnswersDir, 'long-answers.txt'), 'utf8')],
    ]) {
      await ClickButton(Page, 'Limpar');
      const First = await RunOf(Page, Act, Typed);
      assert.equal(First.Asked, Typed.length, How);
      const File = await Saving.Take(() => ClickButton(Page, 'Salvar respostas'));
      assert.equal(File.Name, 'respostas.txt');
      assert.equal(File.Bytes.toString('utf8'), Saved, How);
      assert.equal((await State(Page)).Focus, 'SaveAnswers');
      await ClickButton(Page, 'Limpar');
      const Again = await RunOf(Page, () => OpenFile(Page, File.Path));
      assert.equal(Again.Memo, First.Memo, How);
      assert.equal(Again.Error, First.Error, How);
      assert.equal(Again.Asked, 0);
    }
  });

  test('files that are not answers are refused, the text area unchanged', async () => {
    await ClickButton(Page, 'Limpar');
    await Page.focus('#Memo1');
    await Page.keyboard.type('abc');
    await RunOf(Page, () => OpenFile(Page, join(AnswersDir, 'worked.txt')));
    const Before = (await State(Page)).Memo;
    const Saved = (await Saving.Take(() => ClickButton(Page, 'Salvar respostas'))).Bytes;
    const Large = join(Work, 'large.txt');
    writeFileSync(Large, '1\n'.repeat(8 * 1024 * 1024) + '1');
    for (const [Bytes, Error] of [
      [Buffer.from('2\n4\n1\0\n', 'latin1'), 'The file is not text: line 3 holds a NUL byte.'],
      [readFileSync(new URL('../../docs/web.png', import.meta.url)), 'The file is not text: line 1 is not UTF-8.'],
      [Buffer.from('1\n1,5\xB2\n', 'latin1'), 'The file is not text: line 2 is not UTF-8.'],
      [Buffer.from('\xFF\xFE2\0\n\0', 'latin1'), 'The file is not text: line 1 is not UTF-8.'],
      [null, 'The file is larger than 16 MiB (16,777,216 bytes), the most an answer file may hold.'],
    ]) {
      const Path = Bytes === null ? Large : join(Work, 'bad.txt');
      if (Bytes !== null)
        writeFileSync(Path, Bytes);
      const Opened = await RunOf(Page, () => OpenFile(Page, Path));
      const Dropped = await RunOf(Page, () => (Bytes === null ? DropFiles(Page, ['large.txt'], [16 * 1024 * 1024 + 1])
                                                                : DropFile(Page, Path)));
      for (const Run of [Opened, Dropped]) {
        assert.equal(Run.Error, Error);
        assert.equal(Run.Memo, Before);
        assert.equal(Run.Asked, 0);
      }
    }
    // The answers kept are still those of the last run.
    assert.deepEqual((await Saving.Take(() => ClickButton(Page, 'Salvar respostas'))).Bytes, Saved);
  });

  test('a file that cannot be read is refused, saying why', async () => {
    await ClickButton(Page, 'Limpar');
    // The file goes away between the choice and the reading.
    const Reason = 'A requested file or directory could not be found at the time an operation was processed.';
    await Page.evaluate((Reason) => {
      const Read = Blob.prototype.arrayBuffer;
      Blob.prototype.arrayBuffer = function () {
        Blob.prototype.arrayBuffer = Read;
        return Promise.reject(new DOMException(Reason, 'NotFoundError'));
      };
    }, Reason);
    const Run = await RunOf(Page, () => OpenFile(Page, join(AnswersDir, 'worked.txt')));
    assert.equal(Run.Error, `The file cannot be read: ${Reason}`);
    assert.equal(Run.Memo, '');
    assert.equal(Run.Asked, 0);
  });

  test('two files dropped at once are not taken', async () => {
    await ClickButton(Page, 'Limpar');
    const Drop = await DropFiles(Page, ['a.txt', 'b.txt'], [Buffer.from('1\n'), Buffer.from('2\n')]);
    assert.equal(Drop.Taken, true);
    await new Promise((Resolve) => setTimeout(Resolve, 200));
    const Shown = await State(Page);
    assert.equal(Shown.Memo, '');
    assert.equal(Shown.Busy, false);
  });

  test('a run under way is never joined by a second file', async () => {
    await ClickButton(Page, 'Limpar');
    // Tolerance 0 never passes: only "Parar" ends these sweeps.
    const Endless = join(Work, 'endless.txt');
    writeFileSync(Endless, '1\n2\n1\n2147483647\n0\n0\n');
    const Start = await State(Page);
    await OpenFile(Page, Endless);
    await Page.waitForSelector('#SweepProgress[open]');
    const Drop = await DropFile(Page, join(AnswersDir, 'worked.txt'));
    assert.deepEqual(Drop, {Over: true, Taken: true});
    await new Promise((Resolve) => setTimeout(Resolve, 300));
    assert.equal((await State(Page)).Focus, 'Parar');
    const Run = await RunOf(Page, () => ClickButton(Page, 'Parar'));
    assert.match(Run.Error, /^The iteration was stopped after \d+ sweeps\.$/);
    const Asked = join(Work, 'endless-asked.txt');
    writeFileSync(Asked, '1\n2\n1\n2147483647\n0\n');
    assert.equal(Run.Memo, ConsoleOn(Asked).Out + 'Tolerância = 0\n');
    const End = await State(Page);
    assert.equal(End.Runs.Begun - Start.Runs.Begun, 1);
    assert.equal(End.Asked, Start.Asked);
    // Nor while a typed run asks its questions.
    await ClickButton(Page, 'Limpar');
    const Typed = await RunOf(Page, async () => {
      await ClickButton(Page, 'Executar');
      await Page.waitForSelector('#InputDialog[open]');
      assert.deepEqual(await DropFile(Page, join(AnswersDir, 'bad-number.txt')), {Over: true, Taken: true});
    }, '2\n4\n1\n1\n2\n3\n2\n25\n0\n0\n0,0001'.split('\n'));
    assert.equal(Typed.Memo, ConsoleOn(join(AnswersDir, 'worked.txt')).Out);
    assert.equal(Typed.Runs, 1);
  });

  test('"Exemplos" run the files of web/examples/ as the console does', async () => {
    for (const [Label, Name] of [['Exemplo resolvido (ordem 2)', 'worked'], ['Convergência lenta (ordem 2)', 'slow'],
                                 ['Divergência (ordem 2)', 'diverging'], ['Ordem 10', 'order-10']]) {
      await ClickButton(Page, 'Limpar');
      const Console = ConsoleOn(join(ExamplesDir, `${Name}.txt`));
      const Run = await RunOf(Page, async () => {
        await ClickButton(Page, 'Exemplos');
        await ClickButton(Page, Label);
      });
      assert.equal(Run.Memo, Console.Out, Name);
      assert.equal(Run.Error, Console.Err, Name);
      assert.equal(Run.Asked, 0);
      assert.equal(await Page.$eval('#Examples', (Examples) => Examples.open), false);
    }
    // Escape closes the list, the focus back on "Exemplos".
    await ClickButton(Page, 'Exemplos');
    assert.equal(await Page.$eval('#Examples', (Examples) => Examples.open), true);
    await Page.keyboard.press('Escape');
    assert.equal(await Page.$eval('#Examples', (Examples) => Examples.open), false);
    assert.equal(await Page.evaluate(() => document.activeElement.textContent), 'Exemplos');
    // The ready files are beside the page, the same bytes.
    for (const Name of ['worked', 'slow', 'diverging', 'order-10'])
      assert.deepEqual(readFileSync(join(process.env.JACOBI_WEB_DIR, 'examples', `${Name}.txt`)),
                       readFileSync(join(ExamplesDir, `${Name}.txt`)));
  });

  test('nothing is fetched after the page has loaded, nothing is blocked', async () => {
    assert.deepEqual(Page.Requests.slice(Loaded).filter((Address) => !Address.startsWith('blob:')), []);
    assert.deepEqual(await Page.evaluate(() => window.Violations), []);
  });

  test('the commands work offline once the page is loaded', async () => {
    await Page.evaluate(() => navigator.serviceWorker.ready);
    const Address = Page.url();
    const Offline = await OpenPage(Fixture.Browser, Address);
    Fixture.Server.close();
    Fixture.Server.closeAllConnections();
    await Offline.reload({waitUntil: 'load'});
    await Offline.waitForSelector('#OpenAnswers:not([disabled])');
    const Example = await RunOf(Offline, async () => {
      await ClickButton(Offline, 'Exemplos');
      await ClickButton(Offline, 'Ordem 10');
    });
    assert.equal(Example.Memo, ConsoleOn(join(ExamplesDir, 'order-10.txt')).Out);
    const Opened = await RunOf(Offline, () => OpenFile(Offline, join(AnswersDir, 'crlf-lone-cr.txt')));
    assert.equal(Opened.Memo, Example.Memo + ConsoleOn(join(AnswersDir, 'worked.txt')).Out);
  });
});

describe('answer files in English (en-US)', () => {
  const Fixture = UsePage('en-US');

  test('"Exemplos" run with the point as separator', async () => {
    for (const [Label, Name] of [['Exemplo resolvido (ordem 2)', 'worked'], ['Ordem 10', 'order-10']]) {
      await ClickButton(Fixture.Page, 'Limpar');
      const Console = ConsoleOn(join(ExamplesDir, `${Name}.txt`), '.');
      const Run = await RunOf(Fixture.Page, async () => {
        await ClickButton(Fixture.Page, 'Exemplos');
        await ClickButton(Fixture.Page, Label);
      });
      assert.equal(Run.Memo, Console.Out, Name);
      assert.match(Run.Memo, /x1=\d\.\d+\n/);
    }
  });
});
