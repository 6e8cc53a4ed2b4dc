// The section "Convergência" in headless Chromium: the last run's history,
// its check and "Baixar CSV", held against jacobi-console --trace and
// --check on the same answers.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {GeneratedAnswers, NativeConsole, RunConsole, TRandom, WorkedAnswers} from './Cases.mjs';
import {AnswerRun, AxeViolations, UsePage} from './PageHarness.mjs';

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

// The native console's report (--report), reordered system (--reorder,
// null where it writes none) and the lines on standard error of Answers,
// with the options Extra ("--method", "jacobi", "--trace" …: the trace's
// path is its own).
function ConsoleReport(Answers, Separator, Extra = []) {
  const Folder = mkdtempSync(join(tmpdir(), 'jacobi-report-'));
  try {
    const Report = join(Folder, 'report.json');
    const Reordered = join(Folder, 'reordered.txt');
    const Trace = join(Folder, 'trace.csv');
    const Result = spawnSync(NativeConsole, ['--decimal-separator', Separator, '--report', Report, '--reorder', Reordered,
                                             ...Extra.map((Option) => (Option === '--trace' ? `--trace=${Trace}` : Option))], {
      input: Answers.map((Answer) => Answer + '\n').join(''),
      encoding: 'utf8',
      env: {...process.env, LC_ALL: 'C'},
    });
    const Written = (File) => (existsSync(File) && readFileSync(File).length > 0 ? readFileSync(File) : null);
    return {Report: readFileSync(Report), Reordered: Written(Reordered), Trace: Written(Trace)?.toString('utf8'),
            // (Not the line that says that no reordered system was written.)
            Err: Result.stderr.split('\n').filter((Line) => Line !== '' && !Line.endsWith(' was not written'))};
  } finally {
    rmSync(Folder, {recursive: true, force: true});
  }
}

// Waits for the methods' comparison of the history shown (the section
// open) and what it shows: the state, the lines, the report, the CSVs and
// the methods' table, a row a line, cells by "|".
async function Comparison(Page) {
  await History(Page);
  await Page.waitForFunction(() => !['running'].includes(window.JacobiConvergence.Methods().State) &&
                                   window.JacobiConvergence.Current());
  return Page.evaluate(() => ({
    ...window.JacobiConvergence.Methods(),
    Table: [...document.querySelectorAll('#MethodsTable tbody tr')]
      .map((Row) => [...Row.cells].map((Cell) => Cell.textContent).join('|')),
    Shown: [...document.querySelectorAll('#MethodsLines li')].map((Item) => Item.textContent),
    Omega: document.getElementById('Omega').value,
  }));
}

// The bytes of the file Name that the browser downloads into Folder, once
// it is there; the file is removed, so that the next download of that name
// keeps it.
async function Downloaded(Folder, Name) {
  const File = join(Folder, Name);
  for (let Wait = 0; Wait < 200 && !existsSync(File); ++Wait)
    await new Promise((Resolve) => setTimeout(Resolve, 25));
  const Bytes = readFileSync(File);
  rmSync(File);
  return Bytes;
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
    Caption: document.getElementById('HistoryCaption').textContent,
    Charts: [...document.querySelectorAll('#HistoryBody [role="img"]')]
      .filter((Chart) => !Chart.closest('[hidden]'))
      .map((Chart) => Chart.querySelectorAll('canvas').length),
  }));
}

// The texts of the table's body, a row a line, cells by "|".
function TableText(Page) {
  return Page.$$eval('#HistoryTable tbody tr', (Rows) => Rows.map((Row) =>
    [...Row.cells].map((Cell) => Cell.textContent).join('|')));
}

// Holds each chart to the history's CSV, written with Separator: its y
// axis marks at least three values, each as the transcript writes numbers,
// none cut, from at or below the lowest plotted value to at or above the
// highest (no power of ten beyond ±1E308 is a double); every number of
// its columns is plotted (unless it is none, or beyond the double range,
// or not positive on a logarithmic scale), as the number, within the
// axis' range.
function AssertCharts(Charts, Csv, Separator) {
  const Field = Separator === ',' ? ';' : ',';
  const [Head, ...Lines] = Csv.trimEnd().split('\n');
  const Order = Head.split(Field).length - 4;
  const Records = Lines.map((Line) => Line.split(Field));
  const Pattern = new RegExp(`^-?\\d+(${Separator}\\d+)?(E-?\\d+)?$`);
  const NumberOf = (Text) => Number(Text.replace(Separator, '.'));
  const Drawn = [{Columns: [Order + 1, Order + 2, Order + 3], Logarithmic: true},
                 {Columns: Array.from({length: Order}, (_, Index) => Index + 1), Logarithmic: false}];
  assert.equal(Charts.length, Order <= 10 ? 2 : 1);
  Charts.forEach((Chart, Index) => {
    const {Columns, Logarithmic} = Drawn[Index];
    assert.ok(Chart.Labels?.length >= 3, JSON.stringify(Chart.Labels));
    for (const Label of Chart.Labels)
      assert.match(Label, Pattern);
    assert.ok(Chart.Width >= Chart.TextWidth + 10, `${Chart.Width} ${Chart.TextWidth}`);
    const Marked = Chart.Labels.map(NumberOf);
    const Points = Chart.Sweeps.flatMap((Sweep, Point) => (Number.isInteger(Sweep) ? [Point] : []));
    assert.equal(Points.length, Records.length);
    Columns.forEach((Column, Series) => Records.forEach((Record, Row) => {
      const Text = Record[Column];
      const Value = Chart.Values[Series][Points[Row]];
      const Position = Chart.Positions[Series][Points[Row]];
      const Where = `chart ${Index}, column ${Column}, row ${Row}: ${Text}`;
      if (Text === '' || Text.startsWith('>') || Text.startsWith('<')) {
        assert.equal(Value, null, Where);
        return;
      }
      const Expected = NumberOf(Text);
      assert.ok(Math.abs(Value - Expected) <= 1e-14 * Math.abs(Expected), `${Where} plotted as ${Value}`);
      if (Logarithmic && Expected <= 0) {
        assert.equal(Position, null, Where);
        return;
      }
      assert.ok(Position >= Chart.Range[0] && Position <= Chart.Range[1], Where);
      // (No power of ten beyond 1E308 is a double to mark.)
      assert.ok((Expected < -1e308 || Math.min(...Marked) <= Expected) &&
                (Expected > 1e308 || Math.max(...Marked) >= Expected), Where);
    }));
  });
}

// Each chart's contrast against the page's background, read from its
// canvas once the scheme's colours are drawn: its axes' (the most common
// opaque colour outside the plot, the values' and the label's) and each
// series' (every opaque colour of 20 pixels or more inside the plot).
function ChartContrasts(Page, Canvases = '#HistoryBody .uplot canvas', Drawn = 'Charts') {
  return Page.evaluate(async (Selector, Hook) => {
    await new Promise((Resolve) => requestAnimationFrame(() => requestAnimationFrame(Resolve)));
    const Luminance = (Colour) => {
      const [R, G, B] = Colour.map((Part) => {
        const Value = Part / 255;
        return Value <= 0.03928 ? Value / 12.92 : ((Value + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * R + 0.7152 * G + 0.0722 * B;
    };
    const Contrast = (One, Other) => {
      const [Light, Dark] = [Luminance(One), Luminance(Other)].sort((A, B) => B - A);
      return (Light + 0.05) / (Dark + 0.05);
    };
    const Background = getComputedStyle(document.documentElement).backgroundColor.match(/\d+/g).map(Number);
    const Canvases = document.querySelectorAll(Selector);
    return window.JacobiConvergence[Hook]().map(({Box}, Index) => {
      const Canvas = Canvases[Index];
      const {data} = Canvas.getContext('2d').getImageData(0, 0, Canvas.width, Canvas.height);
      const Axes = new Map();
      const Plot = new Map();
      for (let Y = 0; Y < Canvas.height; ++Y) {
        for (let X = 0; X < Canvas.width; ++X) {
          const At = 4 * (Y * Canvas.width + X);
          if (data[At + 3] !== 255)
            continue;
          const Inside = X >= Box.left && X < Box.left + Box.width && Y >= Box.top && Y < Box.top + Box.height;
          const Key = `${data[At]},${data[At + 1]},${data[At + 2]}`;
          const Counts = Inside ? Plot : Axes;
          Counts.set(Key, (Counts.get(Key) ?? 0) + 1);
        }
      }
      const Ratio = (Key) => Contrast(Key.split(',').map(Number), Background);
      const Common = [...Axes].sort((One, Other) => Other[1] - One[1])[0][0];
      const Drawn = [...Plot].filter(([, Count]) => Count >= 20);
      return {Axes: Ratio(Common), Series: Drawn.map(([Key]) => Ratio(Key)), Colours: Drawn.map(([Key]) => Key)};
    });
  }, Canvases, Drawn);
}

describe('the section "Convergência"', () => {
  const Downloads = mkdtempSync(join(tmpdir(), 'jacobi-downloads-'));
  const Fixture = UsePage('pt-BR', {
    Prepare: async (Browser) => {
      const Session = await Browser.target().createCDPSession();
      await Session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: Downloads});
    },
  });
  let Page;
  before(() => {
    Page = Fixture.Page;
  });
  after(() => rmSync(Downloads, {recursive: true, force: true}));

  test('is closed at first and says when no run reached its sweeps', async () => {
    assert.equal(await Page.$eval('#Convergence', (Section) => Section.open), false);
    const Shown = await History(Page);
    assert.equal(Shown.Status, 'Nenhuma execução chegou às iterações.');
    assert.equal(await Page.$eval('#HistoryBody', (Body) => Body.hidden), true);
  });

  test('the worked example: the console\'s history and check, the table, the charts and the CSV', async () => {
    await AnswerRun(Page, WorkedAnswers);
    const Shown = await History(Page);
    const Native = ConsoleHistory(WorkedAnswers, ',');
    assert.equal(Shown.Csv, Native.Csv);
    assert.deepEqual(Shown.Check, Native.Check);
    assert.deepEqual(Shown.Headers, ['col:Iteração', 'col:x1', 'col:x2', 'col:Maior variação', 'col:Resíduo',
                                     'col:Variação relativa']);
    assert.equal(Shown.Rows, 7);
    assert.equal(Shown.Range, 'Linhas 1 a 7 de 7');
    // The change and residual chart, and the components' paths.
    assert.deepEqual(Shown.Charts.map((Canvases) => Canvases > 0), [true, true]);
    AssertCharts(await Page.evaluate(() => window.JacobiConvergence.Charts()), Native.Csv, ',');

    // "Baixar CSV" gives the same bytes.
    await Page.click('#DownloadCsv');
    const File = join(Downloads, 'iteracoes.csv');
    for (let Wait = 0; Wait < 100 && !existsSync(File); ++Wait)
      await new Promise((Resolve) => setTimeout(Resolve, 50));
    assert.equal(readFileSync(File, 'utf8'), Native.Csv);

    // Open, with its charts and table, in either colour scheme: no
    // accessibility rule broken, the contrast of its text among them; the
    // charts' axes at least 4.5:1 and their series 3:1, as drawn.
    for (const Scheme of ['light', 'dark']) {
      await Page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: Scheme}]);
      assert.deepEqual(await AxeViolations(Page), [], Scheme);
      const Contrasts = await ChartContrasts(Page);
      for (const {Axes, Series} of Contrasts) {
        assert.ok(Axes >= 4.5, `${Scheme}: axes ${Axes}`);
        assert.ok(Series.length >= 2 && Series.every((Ratio) => Ratio >= 3), `${Scheme}: series ${Series}`);
      }
    }
    await Page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'light'}]);

    // The page as the README shows it: the form, then the section open.
    if (process.env.JACOBI_WEB_CONVERGENCE_SCREENSHOT) {
      await Page.screenshot({path: process.env.JACOBI_WEB_CONVERGENCE_SCREENSHOT, fullPage: true});
    }
  });

  test('the check laid out: the criteria a table, the radii and the ending beside it', async () => {
    await AnswerRun(Page, WorkedAnswers);
    await History(Page);
    const Laid = await Page.evaluate(() => ({
      Caption: document.querySelector('#CriteriaTable caption').textContent,
      Head: [...document.querySelectorAll('#CriteriaTable thead th')].map((Cell) => Cell.textContent),
      Rows: [...document.querySelectorAll('#CriteriaTable tbody tr, #CriteriaTable tfoot tr')]
        .map((Row) => [...Row.cells].map((Cell) => Cell.textContent).join('|')),
      Beside: [...document.querySelectorAll('#CheckLines .check-facts li')].map((Item) => Item.textContent),
      Reorder: document.getElementById('RunReordered').checkVisibility(),
    }));
    assert.equal(Laid.Caption, 'Critérios de convergência');
    assert.deepEqual(Laid.Head, ['i', 'αi (linhas)', "α'i (colunas)", 'βi (Sassenfeld)']);
    const Holds = 'Vale: todos os valores são menores que 1.';
    assert.deepEqual(Laid.Rows, ['1|0,25|0,5|0,25', '2|≈ 0,666666666666667|≈ 0,333333333333333|≈ 0,166666666666667',
                                 `Veredito|${Holds}|${Holds}|${Holds}`]);
    const Check = ConsoleHistory(WorkedAnswers, ',').Check;
    assert.deepEqual(Laid.Beside, Check.filter((Line) => /^(Raio espectral|Estas iterações|A tolerância|Razão)/.test(Line)));
    // Already dominant: no row order to offer.
    assert.equal(Laid.Reorder, false);

    // A zero on the diagonal: values that do not exist, and no radii.
    const Zero = ['2', '0', '1', '1', '1', '1', '2', '10', '0', '0', '0,001'];
    await AnswerRun(Page, Zero);
    const Shown = await History(Page);
    assert.deepEqual(Shown.Check, ConsoleHistory(Zero, ',').Check);
    assert.deepEqual(await Page.$$eval('#CriteriaTable tbody tr', (Rows) => Rows.map((Row) => Row.textContent)),
                     ['1sem valorsem valorsem valor', '211sem valor']);
  });

  test('"Baixar relatório": the bytes of jacobi-console --report for the same run', async () => {
    const Slow = readFileSync(new URL('../../web/examples/slow.txt', import.meta.url), 'utf8').trim().split('\n');
    Slow[7] = '100';
    for (const Answers of [
      WorkedAnswers,
      // Sassenfeld's criterion holds, the rows' does not.
      ['2', '1', '0,5', '1,5', '2', '2', '4', '25', '0', '0', '0,0001'],
      // One large ratio, with ρ = 0,1: the limit of 2 sweeps reached.
      ['2', '1', '10', '0', '0,01', '1', '1', '2', '0', '0', '0,0001'],
      // The limit reached far from the tolerance, with the sweeps to go.
      Slow,
      // A zero on the diagonal, which ends the run with an error.
      ['2', '0', '1', '1', '1', '1', '2', '10', '0', '0', '0,001'],
      // No equations.
      ['0', '5', '0'],
    ]) {
      await AnswerRun(Page, Answers);
      await Comparison(Page);
      await Page.click('#DownloadReport');
      const Bytes = await Downloaded(Downloads, 'relatorio.json');
      assert.equal(Bytes.toString('utf8'), ConsoleReport(Answers, ',').Report.toString('utf8'), JSON.stringify(Answers));
    }
  });

  test('a row order that makes the matrix dominant: its answer file, and run at once', async () => {
    const Diverging = readFileSync(new URL('../../web/examples/diverging.txt', import.meta.url), 'utf8')
      .trim().split('\n');
    await AnswerRun(Page, Diverging);
    await History(Page);
    const Native = ConsoleReport(Diverging, ',');
    assert.ok(await Page.$eval('#RunReordered', (Button) => Button.checkVisibility()));
    await Page.click('#DownloadReordered');
    const Reordered = await Downloaded(Downloads, 'respostas-reordenadas.txt');
    assert.deepEqual(Reordered, Native.Reordered);

    // Run at once: its transcript in the text area, its check here; the
    // rows now dominant, it converges, and there is nothing to reorder.
    const Before = await Page.$eval('#Memo1', (Memo) => Memo.value.length);
    await Page.click('#RunReordered');
    await Page.waitForFunction(() => !document.getElementById('Form1').inert);
    const Answers = Reordered.toString('utf8').trimEnd().split('\n');
    const Shown = await History(Page);
    const Check = ConsoleHistory(Answers, ',').Check;
    assert.deepEqual(Shown.Check, Check);
    assert.ok(Check.some((Line) => /^A tolerância foi atingida na iteração \d+: /.test(Line)), Check.join('\n'));
    const Memo = await Page.$eval('#Memo1', (Memo) => Memo.value);
    assert.equal(Memo.slice(Before), RunConsole(NativeConsole, Answers, ',').Out);
    assert.equal(await Page.$eval('#RunReordered', (Button) => Button.checkVisibility()), false);
  });

  test('the methods side by side: the worked example as the console compares them', async () => {
    await AnswerRun(Page, WorkedAnswers);
    const Shown = await Comparison(Page);
    assert.equal(Shown.State, 'done');
    const Native = ConsoleReport(WorkedAnswers, ',', ['--check', '--method', 'gauss-seidel']);
    // The comparison's lines as --check writes them after the check's.
    assert.deepEqual(Shown.Lines, Native.Err.slice(-Shown.Lines.length));
    assert.deepEqual(Shown.Shown, Shown.Lines);
    assert.equal(Shown.Lines.length, 4);
    assert.equal(Shown.Report, Native.Report.toString('utf8'));
    // Each method's history, as --trace writes it for that --method.
    ['gauss-seidel', 'jacobi', 'sor'].forEach((Method, Index) =>
      assert.equal(Shown.Csv[Index], ConsoleReport(WorkedAnswers, ',', ['--method', Method, '--trace']).Trace, Method));
    assert.equal(Shown.Table.length, 3);
    assert.equal(Shown.Table[0], 'Gauss–Seidel (a ordem destas iterações)|tolerância atingida na iteração 6|6|' +
                 'x1 = 0,100019290123457; x2 = 0,599987139917695|0,166666666666667|≈ 0,166666666666667');
    assert.match(Shown.Table[1], /^Jacobi\|tolerância atingida na iteração 11\|11\|.*\|≈ 0,408248290463863$/);
    assert.match(Shown.Table[2], /^SOR com ω ≈ 1,04554884989668\|/);
    // The field holds the ω compared, the optimum's estimate, as a text that
    // reads back to it.
    assert.equal(Shown.Omega, String(JSON.parse(Shown.Report).optimum_omega).replace('.', ','));

    // Jacobi's table, chosen: its first two sweeps as worked out by hand.
    await Page.select('#TableMethod', 'jacobi');
    const Rows = await TableText(Page);
    assert.deepEqual(Rows.slice(1, 3).map((Row) => Row.split('|').slice(0, 3).join('|')),
                     ['1|0,25|0,666666666666667', '2|0,0833333333333333|0,5']);
    assert.match(await Page.$eval('#HistoryCaption', (Caption) => Caption.textContent), /^Tabela das iterações de Jacobi/);
    await Page.select('#TableMethod', 'run');

    // One chart: each method's largest changes, every one of its sweeps.
    const Charted = await Page.evaluate(() => window.JacobiConvergence.MethodsCharts()[0].Values
      .map((Each) => Each.filter((Value) => Value !== undefined && !Number.isNaN(Value))));
    Shown.Csv.forEach((Csv, Index) => {
      const Changes = Csv.trimEnd().split('\n').slice(2).map((Line) => Number(Line.split(';').at(-3).replace(',', '.')));
      assert.deepEqual(Charted[Index].map((Value) => Value.toPrecision(15)), Changes.map((Value) => Value.toPrecision(15)));
    });

    // The plane: both equations' lines, the solution and each method's
    // path, Jacobi's a point a sweep, the in-place orders' a step a row.
    const Plane = await Page.evaluate(() => ({
      Shown: document.getElementById('PlaneFigure').checkVisibility(),
      Lines: document.querySelectorAll('#PlaneChart g[clip-path] line').length,
      Circles: document.querySelectorAll('#PlaneChart circle').length,
      Paths: [...document.querySelectorAll('#PlaneChart polyline')].map((Path) => Path.getAttribute('points').split(' ').length),
    }));
    assert.deepEqual(Plane, {Shown: true, Lines: 2, Circles: 2, Paths: [2 * 6 + 1, 11 + 1, 2 * 5 + 1]});

    // In either scheme: no accessibility rule broken; the chart's axes at
    // least 4.5:1, its three series 3:1 and of three colours.
    for (const Scheme of ['light', 'dark']) {
      await Page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: Scheme}]);
      assert.deepEqual(await AxeViolations(Page), [], Scheme);
      const [{Axes, Series, Colours}] = await ChartContrasts(Page, '#MethodsChart .uplot canvas', 'MethodsCharts');
      assert.ok(Axes >= 4.5, `${Scheme}: axes ${Axes}`);
      assert.ok(Series.length >= 3 && Series.every((Ratio) => Ratio >= 3), `${Scheme}: series ${Series}`);
      assert.equal(new Set(Colours).size, Colours.length);
    }
    await Page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'light'}]);

    // The comparison as the README shows it.
    if (process.env.JACOBI_WEB_METHODS_SCREENSHOT) {
      const Shot = await Page.$('#Methods');
      await Shot.screenshot({path: process.env.JACOBI_WEB_METHODS_SCREENSHOT});
    }
  });

  test('the methods where only one converges, where they overflow or meet a zero, and of order 1, as the console has them', async () => {
    for (const [Answers, Plane] of [
      // Jacobi converges, the in-place orders diverge; and the other way round.
      [['3', '1', '2', '-2', '1', '1', '1', '1', '1', '2', '2', '1', '1', '100', '0', '0', '0', '1e-10'], false],
      [['3', '2', '-1', '1', '1', '2', '2', '2', '1', '-1', '-1', '2', '1', '2000', '0', '0', '0', '1e-10'], false],
      // Past the double range; a zero on the diagonal; order 1.
      [['2', '1', '2', '1E300', '3', '1', '1E300', '20', '0', '0', '0'], true],
      [['2', '0', '1', '1', '1', '1', '2', '10', '0', '0', '0,001'], true],
      [['1', '5', '10', '10', '0', '1e-10'], false],
    ]) {
      await AnswerRun(Page, Answers);
      const Shown = await Comparison(Page);
      const Native = ConsoleReport(Answers, ',', ['--check', '--method', 'gauss-seidel']);
      assert.equal(Shown.State, 'done', JSON.stringify(Answers));
      assert.deepEqual(Shown.Lines, Native.Err.slice(-Shown.Lines.length));
      assert.equal(Shown.Report, Native.Report.toString('utf8'));
      assert.equal(Shown.Table.length, 3);
      assert.equal(await Page.$eval('#PlaneFigure', (Figure) => Figure.checkVisibility()), Plane);
    }
  });

  test('the ω field: a text that is no factor is refused beside it and nothing runs; another ω compares again', async () => {
    await AnswerRun(Page, WorkedAnswers);
    const Before = await Comparison(Page);
    for (const Text of ['', 'abc', '0', '2', '-0,5', '2,5', 'NaN', 'Infinity', '1e', '0x1', '1,2,3']) {
      await Page.$eval('#Omega', (Field, Text) => {
        Field.value = Text;
      }, Text);
      await Page.click('#CompareMethods');
      const Field = await Page.evaluate(() => ({
        Why: document.getElementById('OmegaError').textContent,
        Invalid: document.getElementById('Omega').getAttribute('aria-invalid'),
        Described: document.getElementById('Omega').getAttribute('aria-describedby').split(' '),
        Begun: window.JacobiConvergence.Methods().Begun,
      }));
      assert.ok(Field.Why.length > 0, Text);
      assert.equal(Field.Invalid, 'true', Text);
      assert.ok(Field.Described.includes('OmegaError'));
      assert.equal(Field.Begun, Before.Begun, Text);
    }
    assert.deepEqual(await AxeViolations(Page), []);
    await Page.$eval('#Omega', (Field) => {
      Field.value = '1,25';
    });
    await Page.click('#CompareMethods');
    await Page.waitForFunction((Begun) => window.JacobiConvergence.Methods().Begun > Begun, {}, Before.Begun);
    const After = await Comparison(Page);
    assert.equal(await Page.$eval('#OmegaError', (Why) => Why.textContent), '');
    const Native = ConsoleReport(WorkedAnswers, ',', ['--method', 'sor', '--omega', '1,25', '--trace']);
    assert.equal(After.Report, Native.Report.toString('utf8'));
    assert.equal(After.Csv[2], Native.Trace);
    assert.match(After.Lines[2], /^SOR com ω = 1,25: /);
  });

  test('the comparison stops for a new run and when the section closes, and is made again when it opens', async () => {
    // Order 100, 20000 sweeps that never meet a tolerance of 0.
    const Order = 100;
    const Answers = [String(Order)];
    for (let I = 0; I < Order; ++I)
      Answers.push(...Array.from({length: Order}, (_, J) => (I === J ? '300' : '1')), '1');
    Answers.push('20000', ...Array(Order).fill('0'), '0');
    const Running = () => Page.waitForFunction(() => window.JacobiConvergence.Methods().State === 'running', {polling: 5});
    const Run = (Text) => Page.evaluate((Text) => window.JacobiForm.RunFile(new Blob([Text])), Text);
    const Over = () => Page.waitForFunction(() => !document.getElementById('Form1').inert && !window.JacobiForm.Busy());
    await Page.evaluate(() => {
      document.getElementById('Convergence').open = true;
    });
    await Run(Answers.join('\n') + '\n');
    await Over();
    await Running();
    const Begun = await Page.evaluate(() => window.JacobiConvergence.Methods());
    // The page keeps answering meanwhile, and offers to stop.
    assert.ok(await Page.$eval('#StopMethods', (Button) => Button.checkVisibility()));

    // Closed: stopped; opened: made again.
    await Page.evaluate(() => {
      document.getElementById('Convergence').open = false;
    });
    await Page.waitForFunction((Stopped) => window.JacobiConvergence.Methods().Stopped > Stopped, {}, Begun.Stopped);
    assert.equal(await Page.evaluate(() => window.JacobiConvergence.Methods().State), 'stopped');
    await Page.evaluate(() => {
      document.getElementById('Convergence').open = true;
    });
    await Running();

    // A new run stops it, and its own comparison follows.
    const Again = await Page.evaluate(() => window.JacobiConvergence.Methods());
    await Run(WorkedAnswers.join('\n') + '\n');
    await Over();
    const Shown = await Comparison(Page);
    assert.ok(Shown.Stopped > Again.Stopped);
    assert.equal(Shown.State, 'done');
    assert.equal(Shown.Report, ConsoleReport(WorkedAnswers, ',').Report.toString('utf8'));
  });

  test('generated systems, converging or not, and a long run paged', async () => {
    const Random = new TRandom(20261216);
    for (let Case = 0; Case < 6; ++Case) {
      const Answers = GeneratedAnswers(Random, 6, ',');
      await AnswerRun(Page, Answers);
      const Shown = await History(Page);
      const Native = ConsoleHistory(Answers, ',');
      assert.equal(Shown.Csv, Native.Csv, JSON.stringify(Answers));
    }
    // Order 2 with tolerance 0 and 3000 sweeps: the first 1001 and the
    // last 1000 kept, 50 rows to a page.
    const Long = ['2', '3', '1', '1', '1', '3', '1', '3000', '0', '0', '0'];
    await AnswerRun(Page, Long);
    const Shown = await History(Page);
    assert.equal(Shown.Csv, ConsoleHistory(Long, ',').Csv);
    assert.equal(Shown.Rows, 50);
    assert.equal(Shown.Range, 'Linhas 1 a 50 de 2001');
    await Page.click('#NextRows');
    assert.equal(await Page.$eval('#RowRange', (Range) => Range.textContent), 'Linhas 51 a 100 de 2001');

    // Where the sweeps were left out, and how many: in the caption, and in
    // a row of its own between the sweeps on either side.
    const Gap = '1000 iterações omitidas, da 1001 à 2000';
    assert.equal(Shown.Caption, `Tabela das iterações: ${Gap}`);
    const Sweeps = async () => (await TableText(Page)).map((Line) => Line.split('|')[0]);
    assert.ok(!(await Sweeps()).includes(Gap));
    for (let Turn = 0; Turn < 19; ++Turn)
      await Page.click('#NextRows');
    assert.deepEqual((await Sweeps()).slice(0, 3), ['1000', Gap, '2001']);
    assert.equal((await Sweeps()).length, 51);
    assert.deepEqual(await AxeViolations(Page), []);

    // The last and the first page a click away; a button turned off leaves
    // the focus on the one that turns back, not on the page's body.
    const State = () => Page.evaluate(() => [document.getElementById('RowRange').textContent,
                                             document.activeElement.id]);
    await Page.click('#LastRows');
    assert.deepEqual(await State(), ['Linhas 1952 a 2001 de 2001', 'PreviousRows']);
    await Page.click('#PreviousRows');
    await Page.focus('#NextRows');
    await Page.keyboard.press('Enter');
    assert.deepEqual(await State(), ['Linhas 1952 a 2001 de 2001', 'PreviousRows']);
    await Page.focus('#FirstRows');
    await Page.keyboard.press('Enter');
    assert.deepEqual(await State(), ['Linhas 1 a 50 de 2001', 'NextRows']);
  });

  test('large values: each chart marks every value of the table, as the transcript writes numbers', async () => {
    const Diverging = readFileSync(new URL('../../web/examples/diverging.txt', import.meta.url), 'utf8')
      .trim().split('\n');
    for (const Answers of [
      // The example "Divergência": past 1E70.
      Diverging,
      // Components in the millions, converging.
      ['2', '4', '1', '3000000', '1', '3', '5000000', '30', '0', '0', '0'],
      // Past the double range: the last changes and residuals have none.
      ['2', '1', '2', '1E300', '3', '1', '1E300', '20', '0', '0', '0'],
      // A guess far from the solution.
      ['2', '4', '1', '1', '2', '3', '2', '40', '1E12', '-1E9', '0'],
    ]) {
      await AnswerRun(Page, Answers);
      await History(Page);
      const Native = ConsoleHistory(Answers, ',');
      assert.equal(await Page.evaluate(() => window.JacobiConvergence.Csv()), Native.Csv);
      AssertCharts(await Page.evaluate(() => window.JacobiConvergence.Charts()), Native.Csv, ',');
    }
  });

  test('on a phone: the section within the screen\'s width, its charts\' values whole', async () => {
    await Page.setViewport({width: 360, height: 640});
    try {
      await AnswerRun(Page, WorkedAnswers);
      await History(Page);
      AssertCharts(await Page.evaluate(() => window.JacobiConvergence.Charts()), ConsoleHistory(WorkedAnswers, ',').Csv, ',');
      assert.deepEqual(await Page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.clientWidth]),
                       [360, 360]);
    } finally {
      await Page.setViewport({width: 1024, height: 700});
    }
  });

  test('the history keeps the run\'s decimal separator when the language changes after it', async () => {
    await Page.evaluate(() => {
      document.getElementById('Convergence').open = false;
    });
    await AnswerRun(Page, WorkedAnswers);
    await Page.evaluate(() => {
      Object.defineProperty(navigator, 'language', {value: 'en-US', configurable: true});
      window.dispatchEvent(new Event('languagechange'));
    });
    try {
      assert.equal((await History(Page)).Csv, ConsoleHistory(WorkedAnswers, ',').Csv);
    } finally {
      await Page.evaluate(() => {
        delete navigator.language;
        window.dispatchEvent(new Event('languagechange'));
      });
    }
  });

  test('a run of order 0 has no sweeps to show; one that ends before its sweeps leaves the last one\'s', async () => {
    await AnswerRun(Page, ['0', '5', '0']);
    const Empty = await History(Page);
    assert.equal(Empty.Csv, 'sweep;change;residual;relative_change\n');
    assert.deepEqual(Empty.Check, ConsoleHistory(['0', '5', '0'], ',').Check);
    assert.equal(Empty.Rows, 0);

    await AnswerRun(Page, ['x']);
    assert.equal((await History(Page)).Csv, Empty.Csv);

    // Ended by an error or by Cancel, the section open or closed.
    await AnswerRun(Page, WorkedAnswers);
    const Native = ConsoleHistory(WorkedAnswers, ',');
    for (const [Open, Answers] of [[true, [null]], [false, ['2', 'x']], [false, ['2', '4', null]]]) {
      await Page.evaluate((Open) => {
        document.getElementById('Convergence').open = Open;
      }, Open);
      await AnswerRun(Page, Answers);
      const Shown = await History(Page);
      assert.equal(Shown.Status, '', JSON.stringify(Answers));
      assert.equal(Shown.Csv, Native.Csv, JSON.stringify(Answers));
      assert.deepEqual(Shown.Check, Native.Check);
    }
    assert.deepEqual(await Page.evaluate(() => window.Violations), []);
  });
});

describe('the section in a language whose decimal separator is "\u066B"', () => {
  const Fixture = UsePage('fa-IR');

  test('the worked example: the console\'s history, every number of it on the charts', async () => {
    const Answers = WorkedAnswers.map((Answer) => Answer.replace(',', '\u066B'));
    await AnswerRun(Fixture.Page, Answers);
    const Shown = await History(Fixture.Page);
    const Native = ConsoleHistory(Answers, '\u066B');
    assert.equal(Shown.Csv, Native.Csv);
    assert.deepEqual(Shown.Check, Native.Check);
    const Charts = await Fixture.Page.evaluate(() => window.JacobiConvergence.Charts());
    AssertCharts(Charts, Native.Csv, '\u066B');
    assert.ok(Charts.some((Chart) => Chart.Labels.some((Label) => Label.includes('\u066B'))));
  });
});
