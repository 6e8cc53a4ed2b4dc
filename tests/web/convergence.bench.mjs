// What the section "Convergência" costs after a long run: the long runs of
// the speed benchmark (tolerance 0, every sweep made; orders 10, 30 and 100,
// bench/order100-input.sh's system made for each order), each run from an
// answer file ("Abrir respostas…"), then the section opened: the time until
// its history shows (the module sweeps the system again) and until the
// three methods' comparison is done, beside the run's own sweeps (the
// page's measure "Sweeps"), and the longest task and frame gap meanwhile (the page stays answering when no task is long); after the
// order-100 run, every page of the table shown in turn and the table
// scrolled, with the longest task and frame gap. Times are printed, never
// checked: the machine is shared.
//   JACOBI_WEB_DIR=... node tests/web/convergence.bench.mjs
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {cpus, tmpdir} from 'node:os';
import {join} from 'node:path';

import {Close, Launch, OpenPage, Serve} from './PageHarness.mjs';
import {LongRunAnswers} from './Cases.mjs';

const Runs = [
  {Order: 10, Sweeps: 1000000},
  {Order: 30, Sweeps: 200000},
  {Order: 100, Sweeps: 20000},
];

const Server = await Serve();
const Browser = await Launch('pt-BR');
const Page = await OpenPage(Browser, Server.Address, {Viewport: {width: 1280, height: 900}});
const Folder = mkdtempSync(join(tmpdir(), 'jacobi-history-'));
const Ms = (Value) => `${Value.toFixed(0)} ms`;
console.log(`== ${cpus()[0].model}, ${cpus().length} processors; node ${process.version}`);
console.log('order    sweeps  run sweeps   history  history/run   methods  methods/run  longest task  longest frame gap');

for (const Run of Runs) {
  // Step 1: the run, from an answer file, the section closed.
  const File = join(Folder, `order-${Run.Order}.txt`);
  writeFileSync(File, LongRunAnswers(Run.Order, Run.Sweeps));
  await Page.evaluate(() => {
    document.getElementById('Convergence').open = false;
    performance.clearMeasures('Sweeps');
  });
  const [Chooser] = await Promise.all([Page.waitForFileChooser(), Page.click('#OpenAnswers')]);
  await Chooser.accept([File]);
  await Page.waitForFunction(() => performance.getEntriesByName('Sweeps', 'measure').length > 0 &&
                                   !document.getElementById('Form1').inert,
                             {timeout: 0, polling: 50});
  const RunTime = await Page.evaluate(() => performance.getEntriesByName('Sweeps', 'measure')[0].duration);

  // Step 2: the section opened, watched for long tasks and frame gaps.
  const Opened = await Page.evaluate(() => new Promise((Resolve) => {
    window.LongestTask = 0;
    new PerformanceObserver((List) => {
      for (const Entry of List.getEntries())
        window.LongestTask = Math.max(window.LongestTask, Entry.duration);
    }).observe({type: 'longtask', buffered: false});
    let LongestGap = 0;
    let Last = performance.now();
    const Start = Last;
    let History;
    const Frame = (Now) => {
      LongestGap = Math.max(LongestGap, Now - Last);
      Last = Now;
      if (History === undefined && window.JacobiConvergence.Current() &&
          document.getElementById('HistoryStatus').textContent === '')
        History = performance.now() - Start;
      if (History !== undefined && window.JacobiConvergence.Methods().State === 'done')
        Resolve({Time: History, Methods: performance.now() - Start, LongestGap, LongestTask: window.LongestTask});
      else
        requestAnimationFrame(Frame);
    };
    document.getElementById('Convergence').open = true;
    requestAnimationFrame(Frame);
  }));
  console.log(`${String(Run.Order).padStart(5)} ${String(Run.Sweeps).padStart(9)} ` +
              `${Ms(RunTime).padStart(11)} ${Ms(Opened.Time).padStart(9)} ` +
              `${(Opened.Time / RunTime).toFixed(2).padStart(11)}x ${Ms(Opened.Methods).padStart(9)} ` +
              `${(Opened.Methods / RunTime).toFixed(2).padStart(11)}x ${Ms(Opened.LongestTask).padStart(13)} ` +
              `${Ms(Opened.LongestGap).padStart(18)}`);
}
rmSync(Folder, {recursive: true, force: true});

// Step 3: every page of the table, then the table scrolled to its far corner.
const Paged = await Page.evaluate(() => new Promise((Resolve) => {
  window.LongestTask = 0;
  const Next = document.getElementById('NextRows');
  const Frame = document.querySelector('#Convergence .table-frame');
  let Pages = 1;
  let LongestGap = 0;
  let Last = performance.now();
  const Start = Last;
  const Step = (Now) => {
    LongestGap = Math.max(LongestGap, Now - Last);
    Last = Now;
    if (!Next.disabled) {
      Next.click();
      ++Pages;
    } else if (Frame.scrollTop + Frame.clientHeight < Frame.scrollHeight || Frame.scrollLeft + Frame.clientWidth < Frame.scrollWidth) {
      Frame.scrollBy(400, 200);
    } else {
      Resolve({Pages, Time: performance.now() - Start, LongestGap, LongestTask: window.LongestTask,
               Cells: document.querySelectorAll('#HistoryTable td, #HistoryTable th').length});
      return;
    }
    requestAnimationFrame(Step);
  };
  requestAnimationFrame(Step);
}));

await Close(Browser);
Server.close();
console.log(`${Paged.Pages} pages of the table and scrolled  ${Ms(Paged.Time)}; longest task ${Ms(Paged.LongestTask)}, longest frame gap ${Ms(Paged.LongestGap)}; ${Paged.Cells} cells in the page at once`);
