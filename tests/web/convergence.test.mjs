// The section "Convergência" in headless Chromium: the last run's history,
// its check and "Baixar CSV", held against jacobi-console --trace and
// --check on the same answers.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {AxeViolations, Close, Launch, Serve} from './Browser.mjs';
import {GeneratedAnswers, NativeConsole, TRandom, WorkedAnswers} from './Cases.mjs';

// The native console's history and check of Answers.
function ConsoleHistory(Answers, Separator) {
  const Folder = mkdtempSync(join(tmpdir(), 'jacobi-trace-'));
  try {
    const Trace = join(Folder, 'trace.csv');
    const Result = spawnSync(NativeConsole, ['--decimal-separator', Separator, '--trace', Trace, '--check'], {
      input: Answers.map((Answer) => Answer + '\n').join(''),
      encoding: 'utf8',
      env: {...process.env, LC_ALL: 'C'},
    });
    // The check's lines follow the error's line, if any.
    const Lines = Result.stderr.split('\n').filter((Line) => Line !== '');
    return {Csv: readFileSync(Trace, 'utf8'), Check: Result.status === 0 ? Lines : Lines.slice(1)};
  } finally {
    rmSync(Folder, {recursive: true, force: true});
  }
}

// Presses "Executar" and types each answer, then Return, as a user does;
// an error box is closed. Resolves when the run is over.
async function ScriptedRun(Page, Answers) {
  await Page.click('#Button2');
  for (const Answer of Answers) {
    const Open = await Page.waitForFunction(() => {
      if (document.getElementById('InputDialog').open)
        return 'input';
      return document.getElementById('Form1').inert ? false : 'over';
    }, {polling: 5});
    if ((await Open.jsonValue()) !== 'input')
      break;
    await Page.keyboard.type(Answer);
    await Page.keyboard.press('Enter');
  }
  await Page.waitForFunction(() => {
    const Box = document.getElementById('ErrorBox');
    if (Box.open)
      document.getElementById('ErrorOK').click();
    return !document.getElementById('Form1').inert && !Box.open;
  }, {polling: 5});
}

// Opens the section (once) and waits for the last run's history.
async function History(Page) {
  await Page.evaluate(() => {
    document.getElementById('Convergence').open = true;
  });
  await Page.waitForFunction(() => window.JacobiConvergence.Current());
  return Page.evaluate(() => ({
    Csv: window.JacobiConvergence.Csv(),
    Check: [...document.querySelectorAll('#CheckLines li')].map((Item) => Item.textContent),
    Status: document.getElementById('HistoryStatus').textContent,
    Headers: [...document.querySelectorAll('#HistoryTable thead th')].map((Cell) => `${Cell.scope}:${Cell.textContent}`),
    Rows: document.querySelectorAll('#HistoryTable tbody tr').length,
    Range: document.getElementById('RowRange').textContent,
    Charts: [...document.querySelectorAll('#HistoryBody [role="img"]')]
      .filter((Chart) => !Chart.closest('[hidden]'))
      .map((Chart) => Chart.querySelectorAll('canvas').length),
  }));
}

describe('the section "Convergência"', () => {
  let Server;
  let Browser;
  let Page;
  let Downloads;
  before(async () => {
    Server = await Serve();
    Browser = await Launch('pt-BR');
    Page = await Browser.newPage();
    await Page.setViewport({width: 1024, height: 700});
    await Page.evaluateOnNewDocument(() => {
      window.Violations = [];
      document.addEventListener('securitypolicyviolation', (Event) =>
        window.Violations.push(`${Event.violatedDirective} ${Event.blockedURI}`));
    });
    Downloads = mkdtempSync(join(tmpdir(), 'jacobi-downloads-'));
    const Session = await Browser.target().createCDPSession();
    await Session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: Downloads});
    await Page.goto(`http://127.0.0.1:${Server.address().port}/`, {waitUntil: 'load'});
    await Page.waitForSelector('#Button2:not([disabled])');
  });
  after(async () => {
    await Close(Browser);
    Server.close();
    rmSync(Downloads, {recursive: true, force: true});
  });

  test('is closed at first and says when no run reached its sweeps', async () => {
    assert.equal(await Page.$eval('#Convergence', (Section) => Section.open), false);
    const Shown = await History(Page);
    assert.equal(Shown.Status, 'Nenhuma execução chegou às iterações.');
    assert.equal(await Page.$eval('#HistoryBody', (Body) => Body.hidden), true);
  });

  test('the worked example: the console\'s history and check, the table, the charts and the CSV', async () => {
    await ScriptedRun(Page, WorkedAnswers);
    const Shown = await History(Page);
    const Native = ConsoleHistory(WorkedAnswers, ',');
    assert.equal(Shown.Csv, Native.Csv);
    assert.deepEqual(Shown.Check, Native.Check);
    assert.deepEqual(Shown.Headers, ['col:Iteração', 'col:x1', 'col:x2', 'col:Maior variação', 'col:Resíduo']);
    assert.equal(Shown.Rows, 7);
    assert.equal(Shown.Range, 'Linhas 1 a 7 de 7');
    // The change and residual chart, and the components' paths.
    assert.deepEqual(Shown.Charts.map((Canvases) => Canvases > 0), [true, true]);

    // "Baixar CSV" gives the same bytes.
    await Page.click('#DownloadCsv');
    const File = join(Downloads, 'iteracoes.csv');
    for (let Wait = 0; Wait < 100 && !existsSync(File); ++Wait)
      await new Promise((Resolve) => setTimeout(Resolve, 50));
    assert.equal(readFileSync(File, 'utf8'), Native.Csv);

    // Open, with its charts and table, in either colour scheme: no
    // accessibility rule broken, the contrast of its text among them.
    for (const Scheme of ['light', 'dark']) {
      await Page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: Scheme}]);
      assert.deepEqual(await AxeViolations(Page), [], Scheme);
    }
    await Page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'light'}]);

    // The page as the README shows it: the form, then the section open.
    if (process.env.JACOBI_WEB_CONVERGENCE_SCREENSHOT) {
      await Page.screenshot({path: process.env.JACOBI_WEB_CONVERGENCE_SCREENSHOT, fullPage: true});
    }
  });

  test('generated systems, converging or not, and a long run paged', async () => {
    const Random = new TRandom(20261216);
    for (let Case = 0; Case < 6; ++Case) {
      const Answers = GeneratedAnswers(Random, 6, ',');
      await ScriptedRun(Page, Answers);
      const Shown = await History(Page);
      const Native = ConsoleHistory(Answers, ',');
      assert.equal(Shown.Csv, Native.Csv, JSON.stringify(Answers));
    }
    // Order 2 with tolerance 0 and 3000 sweeps: the first 1001 and the
    // last 1000 kept, 50 rows to a page.
    const Long = ['2', '3', '1', '1', '1', '3', '1', '3000', '0', '0', '0'];
    await ScriptedRun(Page, Long);
    const Shown = await History(Page);
    assert.equal(Shown.Csv, ConsoleHistory(Long, ',').Csv);
    assert.equal(Shown.Rows, 50);
    assert.equal(Shown.Range, 'Linhas 1 a 50 de 2001');
    await Page.click('#NextRows');
    assert.equal(await Page.$eval('#RowRange', (Range) => Range.textContent), 'Linhas 51 a 100 de 2001');
  });

  test('a run of order 0 has no sweeps to show; one that ends before its sweeps empties it', async () => {
    await ScriptedRun(Page, ['0', '5', '0']);
    const Empty = await History(Page);
    assert.equal(Empty.Csv, 'sweep;change;residual;relative_change\n');
    assert.deepEqual(Empty.Check, []);
    assert.equal(Empty.Rows, 0);

    await ScriptedRun(Page, ['x']);
    const Shown = await History(Page);
    assert.equal(Shown.Status, 'Nenhuma execução chegou às iterações.');
    assert.deepEqual(await Page.evaluate(() => window.Violations), []);
  });
});
