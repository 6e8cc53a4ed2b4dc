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

import {nativeConsole, workedAnswers} from './Cases.mjs';
import {answerInPage, axeViolations, usePage} from './PageHarness.mjs';

// The course exercise: A = [[10; 2; 1]; [1; 5; 1]; [2; 3; 10]], b = (7;
// -8; 6), guess (0,7; -1,6; 0,6).
const courseAnswers = ['3', '10', '2', '1', '7', '1', '5', '1', '-8', '2', '3', '10', '6', '25',
                       '0,7', '-1,6', '0,6', '0,001'];

// The native console on answers with the options options, a file's path
// where an option is "FILE": {out, err, file: the file's text}.
function nativeRun(answers, options) {
  const folder = mkdtempSync(join(tmpdir(), 'jacobi-work-'));
  try {
    const file = join(folder, 'out.txt');
    const args = options.map((option) => (option === 'FILE' ? file : option));
    const result = spawnSync(nativeConsole, ['--decimal-separator', ',', ...args], {
      input: answers.map((answer) => answer + '\n').join(''),
      encoding: 'utf8',
      env: {...process.env, LC_ALL: 'C'},
    });
    let text = '';
    try {
      text = readFileSync(file, 'utf8');
    } catch {
      // No file written: its text is ''.
    }
    return {out: result.stdout, err: result.stderr, file: text};
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}

describe('the work shown', () => {
  const fixture = usePage('pt-BR', {
    prepare: (browser, server) => browser.defaultBrowserContext().overridePermissions(
      new URL(server.url).origin,
      ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']),
  });
  let page;
  before(() => {
    page = fixture.page;
  });

  // A run of answers, its history shown in the open section.
  async function run(answers) {
    await answerInPage(page, answers);
    await page.evaluate(() => {
      document.getElementById('Convergence').open = true;
    });
    await page.waitForFunction(() => window.parts.section.current() &&
                                     window.parts.section.methods().state === 'done');
  }

  const idle = () => page.waitForFunction(() => !window.parts.section.work().busy);

  test('sweep 1, row 2 of the worked example by keyboard, as --explain 1:2 writes it', async () => {
    await run(workedAnswers);
    // From "Baixar CSV" the Tab key reaches the table's cell in its order.
    await page.focus('#DownloadCsv');
    for (let press = 0; press < 12; ++press) {
      await page.keyboard.press('Tab');
      if (await page.evaluate(() => document.activeElement.closest('#HistoryTable tbody') !== null))
        break;
    }
    assert.equal(await page.evaluate(() => document.activeElement.dataset.row), '0');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Enter');
    await idle();
    await page.waitForFunction(() => document.getElementById('StepLines').textContent !== '');
    const shown = await page.evaluate(() => ({
      title: document.getElementById('StepTitle').textContent,
      lines: document.getElementById('StepLines').textContent,
      plain: document.getElementById('StepPlain').textContent,
      exact: document.getElementById('ExactValue').textContent,
      choices: [...document.getElementById('ExactChoice').options]
        .map((option) => option.textContent),
    }));
    const explained = nativeRun(workedAnswers, ['--explain', '1:2']).out;
    const expected = explained.slice(explained.indexOf('Iteração 1, linha 2')).trimEnd();
    assert.equal(shown.title, 'Passo a passo: iteração 1, linha 2');
    assert.equal(shown.lines, expected);
    // The cell's own number first: x2 of sweep 1 is 0,5 exactly.
    assert.match(shown.exact, /^Valor exato armazenado0,5Hexadecimal0x1p-1/);
    assert.ok(shown.choices.includes('tolerância'));
    const plain = nativeRun(workedAnswers, ['--plain-double', '--check']).err.split('\n')
      .find((line) => line.startsWith('Em double simples'));
    assert.ok(shown.plain.startsWith(plain.replace(/\.$/, '')), shown.plain);
    // The tolerance as typed, and the error of storing it.
    await page.select('#ExactChoice', String(shown.choices.indexOf('tolerância')));
    const tolerance = await page.$eval('#ExactValue', (list) => list.textContent);
    assert.match(tolerance, new RegExp('Digitado0,0001Erro da conversão ' +
                                       '\\(armazenado − digitado\\)' +
                                       '0,0000000000000000000047921736023859295983'));
    // The README's picture of the step view, when asked for.
    if (process.env.JACOBI_WEB_STEP_SCREENSHOT)
      await (await page.$('#StepView')).screenshot({path: process.env.JACOBI_WEB_STEP_SCREENSHOT});
  });

  test('the tables copied are the console\'s exports', async () => {
    for (const [format, option] of [['0', '--table-latex'], ['1', '--table-markdown'],
                                    ['2', '--table-tsv']]) {
      await page.select('#TableFormat', format);
      await page.click('#CopyTable');
      await page.waitForFunction(() =>
        document.getElementById('CopyStatus').textContent.startsWith('Tabela copiada'));
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      assert.equal(copied, nativeRun(workedAnswers, [option, 'FILE']).file, option);
      await page.evaluate(() => {
        document.getElementById('CopyStatus').textContent = '';
      });
    }
  });

  test('the decimal replay of the course exercise at 3 places in each rounding, ' +
       'as --digits 3 traces it', async () => {
    await run(courseAnswers);
    for (const [rounding, roundingName] of [['0', 'half-up'], ['1', 'half-even'],
                                            ['2', 'truncate']]) {
      await page.evaluate(() => {
        document.getElementById('DecimalStatus').textContent = '';
      });
      await page.$eval('#DecimalDigits', (field) => {
        field.value = '3';
      });
      await page.select('#DecimalMode', '0');
      await page.select('#DecimalRounding', rounding);
      await page.click('#DecimalRun');
      await page.waitForFunction(() =>
        document.getElementById('DecimalStatus').textContent.startsWith('3 casas'));
      const made = nativeRun(courseAnswers, ['--digits', '3', '--digits-mode', 'places',
                                             '--rounding', roundingName, '--trace', 'FILE',
                                             '--check']);
      // The trace's fields but the residual, which the table leaves out.
      const expected = made.file.trimEnd().split('\n').slice(1).map((record) => {
        const fields = record.split(';');
        return [...fields.slice(0, -2), fields.at(-1)].join('|');
      });
      const shown = await page.$$eval('#DecimalTable tbody tr', (rows) =>
        rows.map((row) => [...row.cells].map((cell) => cell.textContent).join('|')));
      assert.deepEqual(shown, expected, roundingName);
      const line = made.err.trimEnd().split('\n').at(-1);
      assert.equal(await page.$eval('#DecimalStatus', (statusText) => statusText.textContent), line,
                   roundingName);
      // The README's picture of the decimal replay beside the history, when asked for.
      if (roundingName === 'half-up' && process.env.JACOBI_WEB_DECIMAL_SCREENSHOT)
        await (await page.$('#HistoryBody'))
          .screenshot({path: process.env.JACOBI_WEB_DECIMAL_SCREENSHOT});
    }
  });

  test('digits outside 1 to 15 are refused beside the control and run nothing', async () => {
    const begun = await page.evaluate(() => window.parts.section.work().begun);
    for (const [typed, why] of [['', 'Escreva quantos algarismos, de 1 a 15.'],
                                ['0', 'Os algarismos vão de 1 a 15: 0 está fora.'],
                                ['16', 'Os algarismos vão de 1 a 15: 16 está fora.'],
                                ['3,5', '“3,5” não é um número inteiro: ' +
                                        'escreva de 1 a 15 algarismos.']]) {
      await page.$eval('#DecimalDigits', (field, typedInPage) => {
        field.value = typedInPage;
      }, typed);
      await page.click('#DecimalRun');
      const shown = await page.evaluate(() => {
        const digits = document.getElementById('DecimalDigits');
        return [document.getElementById('DecimalError').textContent,
                digits.getAttribute('aria-invalid'), document.activeElement.id];
      });
      assert.deepEqual(shown, [why, 'true', 'DecimalDigits'], typed);
    }
    assert.equal(await page.evaluate(() => window.parts.section.work().begun), begun);
  });

  test('axe-core finds nothing with the step view and the decimal replay shown, in either scheme',
       async () => {
    await page.$eval('#DecimalDigits', (field) => {
      field.value = '4';
    });
    await page.click('#DecimalRun');
    await page.click('#HistoryTable tbody tr:nth-child(2) td');
    await idle();
    await page.waitForFunction(() =>
      document.getElementById('StepLines').textContent !== '' &&
      document.getElementById('DecimalStatus').textContent.startsWith('4 casas'));
    for (const scheme of ['light', 'dark']) {
      await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: scheme}]);
      assert.deepEqual(await axeViolations(page), [], scheme);
    }
    await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'light'}]);
  });
});
