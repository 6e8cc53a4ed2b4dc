// The views of the section "Convergência" that show the work, in headless
// Chromium: a row of a sweep step by step from a cell of the table, the
// exact values, the decimal replay and the tables for reports, held against
// jacobi-console's --explain, --digits and --table-* on the same answers.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {before, describe, test} from 'node:test';

import {NativeConsole, WorkedAnswers} from './Cases.mjs';
import {AnswerInPage, AxeViolations, UsePage} from './PageHarness.mjs';

// The course exercise: A = [[10; 2; 1]; [1; 5; 1]; [2; 3; 10]], b = (7;
// -8; 6), guess (0,7; -1,6; 0,6).
const CourseAnswers = ['3', '10', '2', '1', '7', '1', '5', '1', '-8', '2', '3', '10', '6', '25', '0,7', '-1,6', '0,6', '0,001'];

// The native console on Answers with the options Options, a file's path
// where an option is "FILE": {Out, Err, File: the file's text}.
function Console(Answers, Options) {
  const Folder = mkdtempSync(join(tmpdir(), 'jacobi-work-'));
  try {
    const File = join(Folder, 'out.txt');
    const Result = spawnSync(NativeConsole, ['--decimal-separator', ',', ...Options.map((Option) => (Option === 'FILE' ? File : Option))], {
      input: Answers.map((Answer) => Answer + '\n').join(''),
      encoding: 'utf8',
      env: {...process.env, LC_ALL: 'C'},
    });
    let Text = '';
    try {
      Text = readFileSync(File, 'utf8');
    } catch {}
    return {Out: Result.stdout, Err: Result.stderr, File: Text};
  } finally {
    rmSync(Folder, {recursive: true, force: true});
  }
}

describe('the work shown', () => {
  const Fixture = UsePage('pt-BR', {
    Prepare: (Browser, Server) => Browser.defaultBrowserContext().overridePermissions(
      new URL(Server.Address).origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']),
  });
  let Page;
  before(() => {
    Page = Fixture.Page;
  });

  // A run of Answers, its history shown in the open section.
  async function Run(Answers) {
    await AnswerInPage(Page, Answers);
    await Page.evaluate(() => {
      document.getElementById('Convergence').open = true;
    });
    await Page.waitForFunction(() => window.JacobiConvergence.Current() && window.JacobiConvergence.Methods().State === 'done');
  }

  const Idle = () => Page.waitForFunction(() => !window.JacobiConvergence.Work().Busy);

  test('sweep 1, row 2 of the worked example by keyboard, as --explain 1:2 writes it', async () => {
    await Run(WorkedAnswers);
    // From "Baixar CSV" the Tab key reaches the table's cell in its order.
    await Page.focus('#DownloadCsv');
    for (let Press = 0; Press < 12; ++Press) {
      await Page.keyboard.press('Tab');
      if (await Page.evaluate(() => document.activeElement.closest('#HistoryTable tbody') !== null))
        break;
    }
    assert.equal(await Page.evaluate(() => document.activeElement.dataset.row), '0');
    await Page.keyboard.press('ArrowDown');
    await Page.keyboard.press('ArrowRight');
    await Page.keyboard.press('ArrowRight');
    await Page.keyboard.press('Enter');
    await Idle();
    await Page.waitForFunction(() => document.getElementById('StepLines').textContent !== '');
    const Shown = await Page.evaluate(() => ({
      Title: document.getElementById('StepTitle').textContent,
      Lines: document.getElementById('StepLines').textContent,
      Plain: document.getElementById('StepPlain').textContent,
      Exact: document.getElementById('ExactValue').textContent,
      Choices: [...document.getElementById('ExactChoice').options].map((Option) => Option.textContent),
    }));
    const Explained = Console(WorkedAnswers, ['--explain', '1:2']).Out;
    const Expected = Explained.slice(Explained.indexOf('Iteração 1, linha 2')).trimEnd();
    assert.equal(Shown.Title, 'Passo a passo: iteração 1, linha 2');
    assert.equal(Shown.Lines, Expected);
    // The cell's own number first: x2 of sweep 1 is 0,5 exactly.
    assert.match(Shown.Exact, /^Valor exato armazenado0,5Hexadecimal0x1p-1/);
    assert.ok(Shown.Choices.includes('tolerância'));
    const Plain = Console(WorkedAnswers, ['--plain-double', '--check']).Err.split('\n').find((Line) => Line.startsWith('Em double simples'));
    assert.ok(Shown.Plain.startsWith(Plain.replace(/\.$/, '')), Shown.Plain);
    // The tolerance as typed, and the error of storing it.
    await Page.select('#ExactChoice', String(Shown.Choices.indexOf('tolerância')));
    const Tolerance = await Page.$eval('#ExactValue', (List) => List.textContent);
    assert.match(Tolerance, /Digitado0,0001Erro da conversão \(armazenado − digitado\)0,0000000000000000000047921736023859295983/);
    // The README's picture of the step view, when asked for.
    if (process.env.JACOBI_WEB_STEP_SCREENSHOT)
      await (await Page.$('#StepView')).screenshot({path: process.env.JACOBI_WEB_STEP_SCREENSHOT});
  });

  test('the tables copied are the console\'s exports', async () => {
    for (const [Format, Option] of [['0', '--table-latex'], ['1', '--table-markdown'], ['2', '--table-tsv']]) {
      await Page.select('#TableFormat', Format);
      await Page.click('#CopyTable');
      await Page.waitForFunction(() => document.getElementById('CopyStatus').textContent.startsWith('Tabela copiada'));
      const Copied = await Page.evaluate(() => navigator.clipboard.readText());
      assert.equal(Copied, Console(WorkedAnswers, [Option, 'FILE']).File, Option);
      await Page.evaluate(() => {
        document.getElementById('CopyStatus').textContent = '';
      });
    }
  });

  test('the decimal replay of the course exercise at 3 places in each rounding, as --digits 3 traces it', async () => {
    await Run(CourseAnswers);
    for (const [Rounding, Name] of [['0', 'half-up'], ['1', 'half-even'], ['2', 'truncate']]) {
      await Page.evaluate(() => {
        document.getElementById('DecimalStatus').textContent = '';
      });
      await Page.$eval('#DecimalDigits', (Field) => {
        Field.value = '3';
      });
      await Page.select('#DecimalMode', '0');
      await Page.select('#DecimalRounding', Rounding);
      await Page.click('#DecimalRun');
      await Page.waitForFunction(() => document.getElementById('DecimalStatus').textContent.startsWith('3 casas'));
      const Made = Console(CourseAnswers, ['--digits', '3', '--digits-mode', 'places', '--rounding', Name, '--trace', 'FILE', '--check']);
      // The trace's fields but the residual, which the table leaves out.
      const Expected = Made.File.trimEnd().split('\n').slice(1).map((Line) => {
        const Fields = Line.split(';');
        return [...Fields.slice(0, -2), Fields.at(-1)].join('|');
      });
      const Shown = await Page.$$eval('#DecimalTable tbody tr', (Rows) => Rows.map((Row) => [...Row.cells].map((Cell) => Cell.textContent).join('|')));
      assert.deepEqual(Shown, Expected, Name);
      const Line = Made.Err.trimEnd().split('\n').at(-1);
      assert.equal(await Page.$eval('#DecimalStatus', (Status) => Status.textContent), Line, Name);
      // The README's picture of the decimal replay beside the history, when asked for.
      if (Name === 'half-up' && process.env.JACOBI_WEB_DECIMAL_SCREENSHOT)
        await (await Page.$('#HistoryBody')).screenshot({path: process.env.JACOBI_WEB_DECIMAL_SCREENSHOT});
    }
  });

  test('digits outside 1 to 15 are refused beside the control and run nothing', async () => {
    const Begun = await Page.evaluate(() => window.JacobiConvergence.Work().Begun);
    for (const [Typed, Why] of [['', 'Escreva quantos algarismos, de 1 a 15.'], ['0', 'Os algarismos vão de 1 a 15: 0 está fora.'],
                                ['16', 'Os algarismos vão de 1 a 15: 16 está fora.'],
                                ['3,5', '“3,5” não é um número inteiro: escreva de 1 a 15 algarismos.']]) {
      await Page.$eval('#DecimalDigits', (Field, Typed) => {
        Field.value = Typed;
      }, Typed);
      await Page.click('#DecimalRun');
      assert.deepEqual(await Page.evaluate(() => [document.getElementById('DecimalError').textContent,
                                                  document.getElementById('DecimalDigits').getAttribute('aria-invalid'),
                                                  document.activeElement.id]), [Why, 'true', 'DecimalDigits'], Typed);
    }
    assert.equal(await Page.evaluate(() => window.JacobiConvergence.Work().Begun), Begun);
  });

  test('axe-core finds nothing with the step view and the decimal replay shown, in either scheme', async () => {
    await Page.$eval('#DecimalDigits', (Field) => {
      Field.value = '4';
    });
    await Page.click('#DecimalRun');
    await Page.click('#HistoryTable tbody tr:nth-child(2) td');
    await Idle();
    await Page.waitForFunction(() => document.getElementById('StepLines').textContent !== '' &&
                               document.getElementById('DecimalStatus').textContent.startsWith('4 casas'));
    for (const Scheme of ['light', 'dark']) {
      await Page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: Scheme}]);
      assert.deepEqual(await AxeViolations(Page), [], Scheme);
    }
    await Page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'light'}]);
  });
});
