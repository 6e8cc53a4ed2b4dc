// The section "Convergência" in headless Chromium: the last run's history,
// its check and "Baixar CSV", held against jacobi-console --trace and
// --check on the same answers.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {generatedAnswers, nativeConsole, runConsole, TRandom, workedAnswers} from './Cases.mjs';
import {answerRun, axeViolations, usePage} from './PageHarness.mjs';

// The native console's history and check of answers.
function consoleHistory(answers, separator) {
  const folder = mkdtempSync(join(tmpdir(), 'jacobi-trace-'));
  try {
    const trace = join(folder, 'trace.csv');
    const options = ['--decimal-separator', separator, '--trace', trace, '--check'];
    const result = spawnSync(nativeConsole, options, {
      input: answers.map((answer) => answer + '\n').join(''),
      encoding: 'utf8',
      env: {...process.env, LC_ALL: 'C'},
    });
    // The check's lines follow the error's line, if any.
    const lines = result.stderr.split('\n').filter((line) => line !== '');
    return {csv: readFileSync(trace, 'utf8'), check: result.status === 0 ? lines : lines.slice(1)};
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}

// The native console's report (--report), reordered system (--reorder,
// null where it writes none) and the lines on standard error of answers,
// with the options extra ("--method", "jacobi", "--trace" …: the trace's
// path is its own).
function consoleReport(answers, separator, extra = []) {
  const folder = mkdtempSync(join(tmpdir(), 'jacobi-report-'));
  try {
    const report = join(folder, 'report.json');
    const reordered = join(folder, 'reordered.txt');
    const trace = join(folder, 'trace.csv');
    const options = ['--decimal-separator', separator, '--report', report, '--reorder', reordered,
                     ...extra.map((option) => (option === '--trace' ? `--trace=${trace}`
                       : option))];
    const result = spawnSync(nativeConsole, options, {
      input: answers.map((answer) => answer + '\n').join(''),
      encoding: 'utf8',
      env: {...process.env, LC_ALL: 'C'},
    });
    const written = (file) =>
      (existsSync(file) && readFileSync(file).length > 0 ? readFileSync(file) : null);
    return {report: readFileSync(report), reordered: written(reordered),
            trace: written(trace)?.toString('utf8'),
            // (Not the line that says that no reordered system was written.)
            err: result.stderr.split('\n')
              .filter((line) => line !== '' && !line.endsWith(' was not written'))};
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}

// Waits for the methods' comparison of the history shown (the section
// open) and what it shows: the state, the lines, the report, the CSVs and
// the methods' table, a row a line, cells by "|".
async function comparison(page) {
  await shownHistory(page);
  await page.waitForFunction(() => !['running'].includes(window.parts.section.methods().state) &&
                                   window.parts.section.current());
  return page.evaluate(() => ({
    ...window.parts.section.methods(),
    table: [...document.querySelectorAll('#MethodsTable tbody tr')]
      .map((row) => [...row.cells].map((cell) => cell.textContent).join('|')),
    shown: [...document.querySelectorAll('#MethodsLines li')].map((item) => item.textContent),
    omega: document.getElementById('Omega').value,
  }));
}

// The bytes of the file fileName that the browser downloads into folder,
// once it is there; the file is removed, so that the next download of
// that name keeps it.
async function downloaded(folder, fileName) {
  const file = join(folder, fileName);
  for (let wait = 0; wait < 200 && !existsSync(file); ++wait)
    await new Promise((resolve) => setTimeout(resolve, 25));
  const bytes = readFileSync(file);
  rmSync(file);
  return bytes;
}

// Opens the section (once) and waits for the last run's history.
async function shownHistory(page) {
  await page.evaluate(() => {
    document.getElementById('Convergence').open = true;
  });
  await page.waitForFunction(() => window.parts.section.current());
  return page.evaluate(() => ({
    csv: window.parts.section.csv(),
    check: [...document.querySelectorAll('#CheckLines li')].map((item) => item.textContent),
    status: document.getElementById('HistoryStatus').textContent,
    headers: [...document.querySelectorAll('#HistoryTable thead th')]
      .map((cell) => `${cell.scope}:${cell.textContent}`),
    rows: document.querySelectorAll('#HistoryTable tbody tr').length,
    range: document.getElementById('RowRange').textContent,
    caption: document.getElementById('HistoryCaption').textContent,
    charts: [...document.querySelectorAll('#HistoryBody [role="img"]')]
      .filter((chart) => !chart.closest('[hidden]'))
      .map((chart) => chart.querySelectorAll('canvas').length),
  }));
}

// The texts of the table's body, a row a line, cells by "|".
function tableText(page) {
  return page.$$eval('#HistoryTable tbody tr', (rows) => rows.map((row) =>
    [...row.cells].map((cell) => cell.textContent).join('|')));
}

// The answers of web/examples/<example>.txt, a line each.
function exampleAnswers(example) {
  return readFileSync(new URL(`../../web/examples/${example}.txt`, import.meta.url), 'utf8')
    .trim().split('\n');
}

// Holds each chart to the history's CSV, written with separator: its y
// axis marks at least three values, each as the transcript writes numbers,
// none cut, from at or below the lowest plotted value to at or above the
// highest (no power of ten beyond ±1E308 is a double); every number of
// its columns is plotted (unless it is none, or beyond the double range,
// or not positive on a logarithmic scale), as the number, within the
// axis' range.
function assertCharts(charts, csv, separator) {
  const field = separator === ',' ? ';' : ',';
  const [head, ...lines] = csv.trimEnd().split('\n');
  const order = head.split(field).length - 4;
  const records = lines.map((line) => line.split(field));
  const pattern = new RegExp(`^-?\\d+(${separator}\\d+)?(E-?\\d+)?$`);
  const numberOf = (text) => Number(text.replace(separator, '.'));
  const drawn = [{columns: [order + 1, order + 2, order + 3], logarithmic: true},
                 {columns: Array.from({length: order}, (_, index) => index + 1),
                  logarithmic: false}];
  assert.equal(charts.length, order <= 10 ? 2 : 1);
  charts.forEach((chart, index) => {
    const {columns, logarithmic} = drawn[index];
    assert.ok(chart.labels?.length >= 3, JSON.stringify(chart.labels));
    for (const label of chart.labels)
      assert.match(label, pattern);
    assert.ok(chart.width >= chart.textWidth + 10, `${chart.width} ${chart.textWidth}`);
    const marked = chart.labels.map(numberOf);
    const points = chart.sweeps.flatMap((sweep, point) => (Number.isInteger(sweep) ? [point] : []));
    assert.equal(points.length, records.length);
    columns.forEach((column, series) => records.forEach((record, row) => {
      const text = record[column];
      const value = chart.values[series][points[row]];
      const position = chart.positions[series][points[row]];
      const where = `chart ${index}, column ${column}, row ${row}: ${text}`;
      if (text === '' || text.startsWith('>') || text.startsWith('<')) {
        assert.equal(value, null, where);
        return;
      }
      const expected = numberOf(text);
      assert.ok(Math.abs(value - expected) <= 1e-14 * Math.abs(expected),
                `${where} plotted as ${value}`);
      if (logarithmic && expected <= 0) {
        assert.equal(position, null, where);
        return;
      }
      assert.ok(position >= chart.range[0] && position <= chart.range[1], where);
      // (No power of ten beyond 1E308 is a double to mark.)
      assert.ok((expected < -1e308 || Math.min(...marked) <= expected) &&
                (expected > 1e308 || Math.max(...marked) >= expected), where);
    }));
  });
}

// Each chart's contrast against the page's background, read from its
// canvas once the scheme's colours are drawn: its axes' (the most common
// opaque colour outside the plot, the values' and the label's) and each
// series' (every opaque colour of 20 pixels or more inside the plot).
function chartContrasts(page, canvases = '#HistoryBody .uplot canvas', drawn = 'charts') {
  return page.evaluate(async (selector, hook) => {
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const luminance = (colour) => {
      const [r, g, b] = colour.map((part) => {
        const value = part / 255;
        return value <= 0.03928 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const contrast = (one, other) => {
      const [light, dark] = [luminance(one), luminance(other)].sort((a, b) => b - a);
      return (light + 0.05) / (dark + 0.05);
    };
    const background = getComputedStyle(document.documentElement).backgroundColor.match(/\d+/g)
      .map(Number);
    const canvasesInPage = document.querySelectorAll(selector);
    return window.parts.section[hook]().map(({box}, index) => {
      const canvas = canvasesInPage[index];
      const {data} = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
      const axes = new Map();
      const plot = new Map();
      for (let y = 0; y < canvas.height; ++y) {
        for (let x = 0; x < canvas.width; ++x) {
          const at = 4 * (y * canvas.width + x);
          if (data[at + 3] !== 255)
            continue;
          const inside = x >= box.left && x < box.left + box.width &&
                         y >= box.top && y < box.top + box.height;
          const key = `${data[at]},${data[at + 1]},${data[at + 2]}`;
          const counts = inside ? plot : axes;
          counts.set(key, (counts.get(key) ?? 0) + 1);
        }
      }
      const ratio = (key) => contrast(key.split(',').map(Number), background);
      const common = [...axes].sort((one, other) => other[1] - one[1])[0][0];
      const drawnInPage = [...plot].filter(([, count]) => count >= 20);
      return {axes: ratio(common), series: drawnInPage.map(([key]) => ratio(key)),
              colours: drawnInPage.map(([key]) => key)};
    });
  }, canvases, drawn);
}

describe('the section "Convergência"', () => {
  const downloads = mkdtempSync(join(tmpdir(), 'jacobi-downloads-'));
  const fixture = usePage('pt-BR', {
    prepare: async (browser) => {
      const session = await browser.target().createCDPSession();
      await session.send('Browser.setDownloadBehavior',
                         {behavior: 'allow', downloadPath: downloads});
    },
  });
  let page;
  before(() => {
    page = fixture.page;
  });
  after(() => rmSync(downloads, {recursive: true, force: true}));

  test('is closed at first and says when no run reached its sweeps', async () => {
    assert.equal(await page.$eval('#Convergence', (section) => section.open), false);
    const shown = await shownHistory(page);
    assert.equal(shown.status, 'Nenhuma execução chegou às iterações.');
    assert.equal(await page.$eval('#HistoryBody', (body) => body.hidden), true);
  });

  test('the worked example: the console\'s history and check, the table, the charts and the CSV',
       async () => {
    await answerRun(page, workedAnswers);
    const shown = await shownHistory(page);
    const native = consoleHistory(workedAnswers, ',');
    assert.equal(shown.csv, native.csv);
    assert.deepEqual(shown.check, native.check);
    assert.deepEqual(shown.headers, ['col:Iteração', 'col:x1', 'col:x2', 'col:Maior variação',
                                     'col:Resíduo', 'col:Variação relativa']);
    assert.equal(shown.rows, 7);
    assert.equal(shown.range, 'Linhas 1 a 7 de 7');
    // The change and residual chart, and the components' paths.
    assert.deepEqual(shown.charts.map((canvases) => canvases > 0), [true, true]);
    assertCharts(await page.evaluate(() => window.parts.section.charts()), native.csv, ',');

    // "Baixar CSV" gives the same bytes.
    await page.click('#DownloadCsv');
    const file = join(downloads, 'iteracoes.csv');
    for (let wait = 0; wait < 100 && !existsSync(file); ++wait)
      await new Promise((resolve) => setTimeout(resolve, 50));
    assert.equal(readFileSync(file, 'utf8'), native.csv);

    // Open, with its charts and table, in either colour scheme: no
    // accessibility rule broken, the contrast of its text among them; the
    // charts' axes at least 4.5:1 and their series 3:1, as drawn.
    for (const scheme of ['light', 'dark']) {
      await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: scheme}]);
      assert.deepEqual(await axeViolations(page), [], scheme);
      const contrasts = await chartContrasts(page);
      for (const {axes, series} of contrasts) {
        assert.ok(axes >= 4.5, `${scheme}: axes ${axes}`);
        assert.ok(series.length >= 2 && series.every((ratio) => ratio >= 3),
                  `${scheme}: series ${series}`);
      }
    }
    await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'light'}]);

    // The page as the README shows it: the form, then the section open.
    if (process.env.JACOBI_WEB_CONVERGENCE_SCREENSHOT) {
      await page.screenshot({path: process.env.JACOBI_WEB_CONVERGENCE_SCREENSHOT, fullPage: true});
    }
  });

  test('the check laid out: the criteria a table, the radii and the ending beside it', async () => {
    await answerRun(page, workedAnswers);
    await shownHistory(page);
    const laid = await page.evaluate(() => ({
      caption: document.querySelector('#CriteriaTable caption').textContent,
      head: [...document.querySelectorAll('#CriteriaTable thead th')]
        .map((cell) => cell.textContent),
      rows: [...document.querySelectorAll('#CriteriaTable tbody tr, #CriteriaTable tfoot tr')]
        .map((row) => [...row.cells].map((cell) => cell.textContent).join('|')),
      beside: [...document.querySelectorAll('#CheckLines .check-facts li')]
        .map((item) => item.textContent),
      reorder: document.getElementById('RunReordered').checkVisibility(),
    }));
    assert.equal(laid.caption, 'Critérios de convergência');
    assert.deepEqual(laid.head, ['i', 'αi (linhas)', "α'i (colunas)", 'βi (Sassenfeld)']);
    const holds = 'Vale: todos os valores são menores que 1.';
    assert.deepEqual(laid.rows, [
      '1|0,25|0,5|0,25', '2|≈ 0,666666666666667|≈ 0,333333333333333|≈ 0,166666666666667',
      `Veredito|${holds}|${holds}|${holds}`,
    ]);
    const check = consoleHistory(workedAnswers, ',').check;
    assert.deepEqual(laid.beside, check.filter((line) =>
      /^(Raio espectral|Estas iterações|A tolerância|Razão)/.test(line)));
    // Already dominant: no row order to offer.
    assert.equal(laid.reorder, false);

    // A zero on the diagonal: values that do not exist, and no radii.
    const zero = ['2', '0', '1', '1', '1', '1', '2', '10', '0', '0', '0,001'];
    await answerRun(page, zero);
    const shown = await shownHistory(page);
    assert.deepEqual(shown.check, consoleHistory(zero, ',').check);
    assert.deepEqual(await page.$$eval('#CriteriaTable tbody tr', (rows) =>
      rows.map((row) => row.textContent)), ['1sem valorsem valorsem valor', '211sem valor']);
  });

  test('"Baixar relatório": the bytes of jacobi-console --report for the same run', async () => {
    const slow = exampleAnswers('slow');
    slow[7] = '100';
    for (const answers of [
      workedAnswers,
      // Sassenfeld's criterion holds, the rows' does not.
      ['2', '1', '0,5', '1,5', '2', '2', '4', '25', '0', '0', '0,0001'],
      // One large ratio, with ρ = 0,1: the limit of 2 sweeps reached.
      ['2', '1', '10', '0', '0,01', '1', '1', '2', '0', '0', '0,0001'],
      // The limit reached far from the tolerance, with the sweeps to go.
      slow,
      // A zero on the diagonal, which ends the run with an error.
      ['2', '0', '1', '1', '1', '1', '2', '10', '0', '0', '0,001'],
      // No equations.
      ['0', '5', '0'],
    ]) {
      await answerRun(page, answers);
      await comparison(page);
      await page.click('#DownloadReport');
      const bytes = await downloaded(downloads, 'relatorio.json');
      assert.equal(bytes.toString('utf8'), consoleReport(answers, ',').report.toString('utf8'),
                   JSON.stringify(answers));
    }
  });

  test('a row order that makes the matrix dominant: its answer file, and run at once', async () => {
    const diverging = exampleAnswers('diverging');
    await answerRun(page, diverging);
    await shownHistory(page);
    const native = consoleReport(diverging, ',');
    assert.ok(await page.$eval('#RunReordered', (button) => button.checkVisibility()));
    await page.click('#DownloadReordered');
    const reordered = await downloaded(downloads, 'respostas-reordenadas.txt');
    assert.deepEqual(reordered, native.reordered);

    // Run at once: its transcript in the text area, its check here; the
    // rows now dominant, it converges, and there is nothing to reorder.
    const earlier = await page.$eval('#Memo1', (memoInPage) => memoInPage.value.length);
    await page.click('#RunReordered');
    await page.waitForFunction(() => !document.getElementById('Form1').inert);
    const answers = reordered.toString('utf8').trimEnd().split('\n');
    const shown = await shownHistory(page);
    const check = consoleHistory(answers, ',').check;
    assert.deepEqual(shown.check, check);
    assert.ok(check.some((line) => /^A tolerância foi atingida na iteração \d+: /.test(line)),
              check.join('\n'));
    const memo = await page.$eval('#Memo1', (memoInPage) => memoInPage.value);
    assert.equal(memo.slice(earlier), runConsole(nativeConsole, answers, ',').out);
    assert.equal(await page.$eval('#RunReordered', (button) => button.checkVisibility()), false);
  });

  test('the methods side by side: the worked example as the console compares them', async () => {
    await answerRun(page, workedAnswers);
    const shown = await comparison(page);
    assert.equal(shown.state, 'done');
    const native = consoleReport(workedAnswers, ',', ['--check', '--method', 'gauss-seidel']);
    // The comparison's lines as --check writes them after the check's.
    assert.deepEqual(shown.lines, native.err.slice(-shown.lines.length));
    assert.deepEqual(shown.shown, shown.lines);
    assert.equal(shown.lines.length, 4);
    assert.equal(shown.report, native.report.toString('utf8'));
    // Each method's history, as --trace writes it for that --method.
    ['gauss-seidel', 'jacobi', 'sor'].forEach((method, index) =>
      assert.equal(shown.csv[index],
                   consoleReport(workedAnswers, ',', ['--method', method, '--trace']).trace,
                   method));
    assert.equal(shown.table.length, 3);
    assert.equal(shown.table[0],
                 'Gauss–Seidel (a ordem destas iterações)|' +
                 'tolerância atingida na iteração 6|6|' +
                 'x1 = 0,100019290123457; x2 = 0,599987139917695|0,166666666666667|' +
                 '≈ 0,166666666666667');
    assert.match(shown.table[1],
                 /^Jacobi\|tolerância atingida na iteração 11\|11\|.*\|≈ 0,408248290463863$/);
    assert.match(shown.table[2], /^SOR com ω ≈ 1,04554884989668\|/);
    // The field holds the ω compared, the optimum's estimate, as a text that
    // reads back to it.
    assert.equal(shown.omega, String(JSON.parse(shown.report).optimum_omega).replace('.', ','));

    // Jacobi's table, chosen: its first two sweeps as worked out by hand.
    await page.select('#TableMethod', 'jacobi');
    const rows = await tableText(page);
    assert.deepEqual(rows.slice(1, 3).map((row) => row.split('|').slice(0, 3).join('|')),
                     ['1|0,25|0,666666666666667', '2|0,0833333333333333|0,5']);
    assert.match(await page.$eval('#HistoryCaption', (caption) => caption.textContent),
                 /^Tabela das iterações de Jacobi/);
    await page.select('#TableMethod', 'run');

    // One chart: each method's largest changes, every one of its sweeps.
    const charted = await page.evaluate(() => window.parts.section.methodsCharts()[0].values
      .map((each) => each.filter((value) => value !== undefined && !Number.isNaN(value))));
    shown.csv.forEach((csv, index) => {
      const changes = csv.trimEnd().split('\n').slice(2)
        .map((line) => Number(line.split(';').at(-3).replace(',', '.')));
      assert.deepEqual(charted[index].map((value) => value.toPrecision(15)),
                       changes.map((value) => value.toPrecision(15)));
    });

    // The plane: both equations' lines, the solution and each method's
    // path, Jacobi's a point a sweep, the in-place orders' a step a row.
    const plane = await page.evaluate(() => ({
      shown: document.getElementById('PlaneFigure').checkVisibility(),
      lines: document.querySelectorAll('#PlaneChart g[clip-path] line').length,
      circles: document.querySelectorAll('#PlaneChart circle').length,
      paths: [...document.querySelectorAll('#PlaneChart polyline')]
        .map((path) => path.getAttribute('points').split(' ').length),
    }));
    assert.deepEqual(plane, {shown: true, lines: 2, circles: 2,
                             paths: [2 * 6 + 1, 11 + 1, 2 * 5 + 1]});

    // In either scheme: no accessibility rule broken; the chart's axes at
    // least 4.5:1, its three series 3:1 and of three colours.
    for (const scheme of ['light', 'dark']) {
      await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: scheme}]);
      assert.deepEqual(await axeViolations(page), [], scheme);
      const [{axes, series, colours}] = await chartContrasts(page, '#MethodsChart .uplot canvas',
                                                             'methodsCharts');
      assert.ok(axes >= 4.5, `${scheme}: axes ${axes}`);
      assert.ok(series.length >= 3 && series.every((ratio) => ratio >= 3),
                `${scheme}: series ${series}`);
      assert.equal(new Set(colours).size, colours.length);
    }
    await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'light'}]);

    // The comparison as the README shows it.
    if (process.env.JACOBI_WEB_METHODS_SCREENSHOT) {
      const shot = await page.$('#Methods');
      await shot.screenshot({path: process.env.JACOBI_WEB_METHODS_SCREENSHOT});
    }
  });

  test('the methods where only one converges, where they overflow or meet a zero, ' +
       'and of order 1, as the console has them', async () => {
    for (const [answers, plane] of [
      // Jacobi converges, the in-place orders diverge; and the other way round.
      [['3', '1', '2', '-2', '1', '1', '1', '1', '1', '2', '2', '1', '1', '100', '0', '0', '0',
        '1e-10'], false],
      [['3', '2', '-1', '1', '1', '2', '2', '2', '1', '-1', '-1', '2', '1', '2000', '0', '0', '0',
        '1e-10'], false],
      // Past the double range; a zero on the diagonal; order 1.
      [['2', '1', '2', '1E300', '3', '1', '1E300', '20', '0', '0', '0'], true],
      [['2', '0', '1', '1', '1', '1', '2', '10', '0', '0', '0,001'], true],
      [['1', '5', '10', '10', '0', '1e-10'], false],
    ]) {
      await answerRun(page, answers);
      const shown = await comparison(page);
      const native = consoleReport(answers, ',', ['--check', '--method', 'gauss-seidel']);
      assert.equal(shown.state, 'done', JSON.stringify(answers));
      assert.deepEqual(shown.lines, native.err.slice(-shown.lines.length));
      assert.equal(shown.report, native.report.toString('utf8'));
      assert.equal(shown.table.length, 3);
      assert.equal(await page.$eval('#PlaneFigure', (figure) => figure.checkVisibility()), plane);
    }
  });

  test('the ω field: a text that is no factor is refused beside it and nothing runs; ' +
       'another ω compares again', async () => {
    await answerRun(page, workedAnswers);
    const earlier = await comparison(page);
    for (const text of ['', 'abc', '0', '2', '-0,5', '2,5', 'NaN', 'Infinity', '1e', '0x1',
                        '1,2,3']) {
      await page.$eval('#Omega', (fieldInPage, textInPage) => {
        fieldInPage.value = textInPage;
      }, text);
      await page.click('#CompareMethods');
      const field = await page.evaluate(() => ({
        why: document.getElementById('OmegaError').textContent,
        invalid: document.getElementById('Omega').getAttribute('aria-invalid'),
        described: document.getElementById('Omega').getAttribute('aria-describedby').split(' '),
        begun: window.parts.section.methods().begun,
      }));
      assert.ok(field.why.length > 0, text);
      assert.equal(field.invalid, 'true', text);
      assert.ok(field.described.includes('OmegaError'));
      assert.equal(field.begun, earlier.begun, text);
    }
    assert.deepEqual(await axeViolations(page), []);
    await page.$eval('#Omega', (field) => {
      field.value = '1,25';
    });
    await page.click('#CompareMethods');
    await page.waitForFunction((begun) => window.parts.section.methods().begun > begun, {},
                               earlier.begun);
    const later = await comparison(page);
    assert.equal(await page.$eval('#OmegaError', (why) => why.textContent), '');
    const native = consoleReport(workedAnswers, ',',
                                 ['--method', 'sor', '--omega', '1,25', '--trace']);
    assert.equal(later.report, native.report.toString('utf8'));
    assert.equal(later.csv[2], native.trace);
    assert.match(later.lines[2], /^SOR com ω = 1,25: /);
  });

  test('the comparison stops for a new run and when the section closes, ' +
       'and is made again when it opens', async () => {
    // Order 100, 20000 sweeps that never meet a tolerance of 0.
    const order = 100;
    const answers = [String(order)];
    for (let i = 0; i < order; ++i)
      answers.push(...Array.from({length: order}, (_, j) => (i === j ? '300' : '1')), '1');
    answers.push('20000', ...Array(order).fill('0'), '0');
    const running = () =>
      page.waitForFunction(() => window.parts.section.methods().state === 'running', {polling: 5});
    const run = (text) =>
      page.evaluate((textInPage) => window.parts.runFile(new Blob([textInPage])), text);
    const over = () =>
      page.waitForFunction(() => !document.getElementById('Form1').inert && !window.parts.busy());
    await page.evaluate(() => {
      document.getElementById('Convergence').open = true;
    });
    await run(answers.join('\n') + '\n');
    await over();
    await running();
    const begun = await page.evaluate(() => window.parts.section.methods());
    // The page keeps answering meanwhile, and offers to stop.
    assert.ok(await page.$eval('#StopMethods', (button) => button.checkVisibility()));

    // Closed: stopped; opened: made again.
    await page.evaluate(() => {
      document.getElementById('Convergence').open = false;
    });
    await page.waitForFunction((stopped) => window.parts.section.methods().stopped > stopped, {},
                               begun.stopped);
    assert.equal(await page.evaluate(() => window.parts.section.methods().state), 'stopped');
    await page.evaluate(() => {
      document.getElementById('Convergence').open = true;
    });
    await running();

    // A new run stops it, and its own comparison follows.
    const again = await page.evaluate(() => window.parts.section.methods());
    await run(workedAnswers.join('\n') + '\n');
    await over();
    const shown = await comparison(page);
    assert.ok(shown.stopped > again.stopped);
    assert.equal(shown.state, 'done');
    assert.equal(shown.report, consoleReport(workedAnswers, ',').report.toString('utf8'));
  });

  test('generated systems, converging or not, and a long run paged', async () => {
    const random = new TRandom(20261216);
    for (let caseValue = 0; caseValue < 6; ++caseValue) {
      const answers = generatedAnswers(random, 6, ',');
      await answerRun(page, answers);
      const shownInPage = await shownHistory(page);
      const native = consoleHistory(answers, ',');
      assert.equal(shownInPage.csv, native.csv, JSON.stringify(answers));
    }
    // Order 2 with tolerance 0 and 3000 sweeps: the first 1001 and the
    // last 1000 kept, 50 rows to a page.
    const long = ['2', '3', '1', '1', '1', '3', '1', '3000', '0', '0', '0'];
    await answerRun(page, long);
    const shown = await shownHistory(page);
    assert.equal(shown.csv, consoleHistory(long, ',').csv);
    assert.equal(shown.rows, 50);
    assert.equal(shown.range, 'Linhas 1 a 50 de 2001');
    await page.click('#NextRows');
    assert.equal(await page.$eval('#RowRange', (range) => range.textContent),
                 'Linhas 51 a 100 de 2001');

    // Where the sweeps were left out, and how many: in the caption, and in
    // a row of its own between the sweeps on either side.
    const gap = '1000 iterações omitidas, da 1001 à 2000';
    assert.equal(shown.caption, `Tabela das iterações: ${gap}`);
    const sweeps = async () => (await tableText(page)).map((line) => line.split('|')[0]);
    assert.ok(!(await sweeps()).includes(gap));
    for (let turn = 0; turn < 19; ++turn)
      await page.click('#NextRows');
    assert.deepEqual((await sweeps()).slice(0, 3), ['1000', gap, '2001']);
    assert.equal((await sweeps()).length, 51);
    assert.deepEqual(await axeViolations(page), []);

    // The last and the first page a click away; a button turned off leaves
    // the focus on the one that turns back, not on the page's body.
    const state = () => page.evaluate(() => [document.getElementById('RowRange').textContent,
                                             document.activeElement.id]);
    await page.click('#LastRows');
    assert.deepEqual(await state(), ['Linhas 1952 a 2001 de 2001', 'PreviousRows']);
    await page.click('#PreviousRows');
    await page.focus('#NextRows');
    await page.keyboard.press('Enter');
    assert.deepEqual(await state(), ['Linhas 1952 a 2001 de 2001', 'PreviousRows']);
    await page.focus('#FirstRows');
    await page.keyboard.press('Enter');
    assert.deepEqual(await state(), ['Linhas 1 a 50 de 2001', 'NextRows']);
  });

  test('large values: each chart marks every value of the table, as the transcript writes numbers',
       async () => {
    const diverging = exampleAnswers('diverging');
    for (const answers of [
      // The example "Divergência": past 1E70.
      diverging,
      // Components in the millions, converging.
      ['2', '4', '1', '3000000', '1', '3', '5000000', '30', '0', '0', '0'],
      // Past the double range: the last changes and residuals have none.
      ['2', '1', '2', '1E300', '3', '1', '1E300', '20', '0', '0', '0'],
      // A guess far from the solution.
      ['2', '4', '1', '1', '2', '3', '2', '40', '1E12', '-1E9', '0'],
    ]) {
      await answerRun(page, answers);
      await shownHistory(page);
      const native = consoleHistory(answers, ',');
      assert.equal(await page.evaluate(() => window.parts.section.csv()), native.csv);
      assertCharts(await page.evaluate(() => window.parts.section.charts()), native.csv, ',');
    }
  });

  test('on a phone: the section within the screen\'s width, its charts\' values whole',
       async () => {
    await page.setViewport({width: 360, height: 640});
    try {
      await answerRun(page, workedAnswers);
      await shownHistory(page);
      assertCharts(await page.evaluate(() => window.parts.section.charts()),
                   consoleHistory(workedAnswers, ',').csv, ',');
      assert.deepEqual(await page.evaluate(() => [document.documentElement.scrollWidth,
                                                  document.documentElement.clientWidth]),
                       [360, 360]);
    } finally {
      await page.setViewport({width: 1024, height: 700});
    }
  });

  test('the history keeps the run\'s decimal separator when the language changes after it',
       async () => {
    await page.evaluate(() => {
      document.getElementById('Convergence').open = false;
    });
    await answerRun(page, workedAnswers);
    await page.evaluate(() => {
      Object.defineProperty(navigator, 'language', {value: 'en-US', configurable: true});
      window.dispatchEvent(new Event('languagechange'));
    });
    try {
      assert.equal((await shownHistory(page)).csv, consoleHistory(workedAnswers, ',').csv);
    } finally {
      await page.evaluate(() => {
        delete navigator.language;
        window.dispatchEvent(new Event('languagechange'));
      });
    }
  });

  test('a run of order 0 has no sweeps to show; ' +
       'one that ends before its sweeps leaves the last one\'s', async () => {
    await answerRun(page, ['0', '5', '0']);
    const empty = await shownHistory(page);
    assert.equal(empty.csv, 'sweep;change;residual;relative_change\n');
    assert.deepEqual(empty.check, consoleHistory(['0', '5', '0'], ',').check);
    assert.equal(empty.rows, 0);

    await answerRun(page, ['x']);
    assert.equal((await shownHistory(page)).csv, empty.csv);

    // Ended by an error or by Cancel, the section open or closed.
    await answerRun(page, workedAnswers);
    const native = consoleHistory(workedAnswers, ',');
    for (const [isOpen, answers] of [[true, [null]], [false, ['2', 'x']],
                                     [false, ['2', '4', null]]]) {
      await page.evaluate((isOpenInPage) => {
        document.getElementById('Convergence').open = isOpenInPage;
      }, isOpen);
      await answerRun(page, answers);
      const shown = await shownHistory(page);
      assert.equal(shown.status, '', JSON.stringify(answers));
      assert.equal(shown.csv, native.csv, JSON.stringify(answers));
      assert.deepEqual(shown.check, native.check);
    }
    assert.deepEqual(await page.evaluate(() => window.violations), []);
  });
});

describe('the section in a language whose decimal separator is "\u066B"', () => {
  const fixture = usePage('fa-IR');

  test('the worked example: the console\'s history, every number of it on the charts', async () => {
    const answers = workedAnswers.map((answer) => answer.replace(',', '\u066B'));
    await answerRun(fixture.page, answers);
    const shown = await shownHistory(fixture.page);
    const native = consoleHistory(answers, '\u066B');
    assert.equal(shown.csv, native.csv);
    assert.deepEqual(shown.check, native.check);
    const charts = await fixture.page.evaluate(() => window.parts.section.charts());
    assertCharts(charts, native.csv, '\u066B');
    assert.ok(charts.some((chart) => chart.labels.some((label) => label.includes('\u066B'))));
  });
});
