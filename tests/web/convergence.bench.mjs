// What the section "Convergência" costs after a long run: the long runs of
// the speed benchmark (tolerance 0, every sweep made; orders 10, 30 and 100,
// bench/order100-input.sh's system made for each order), each run from an
// answer file ("Abrir respostas…"), then the section opened: the time until
// its history shows (the module sweeps the system again) and until the
// three methods' comparison is done, beside the run's own sweeps (the
// page's measure "Sweeps"), and the longest task and frame gap meanwhile
// (the page stays answering when no task is long); after the order-100
// run, every page of the table shown in turn and the table scrolled, with
// the longest task and frame gap. Times are printed, never checked: the
// machine is shared.
//   JACOBI_WEB_DIR=... node tests/web/convergence.bench.mjs
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {cpus, tmpdir} from 'node:os';
import {join} from 'node:path';

import {closeBrowser, launch, openPage, serve} from './PageHarness.mjs';
import {longRunAnswers} from './Cases.mjs';

const runs = [
  {order: 10, sweeps: 1000000},
  {order: 30, sweeps: 200000},
  {order: 100, sweeps: 20000},
];

const server = await serve();
const browser = await launch('pt-BR');
const page = await openPage(browser, server.url, {viewport: {width: 1280, height: 900}});
const folder = mkdtempSync(join(tmpdir(), 'jacobi-history-'));
const ms = (value) => `${value.toFixed(0)} ms`;
console.log(`== ${cpus()[0].model}, ${cpus().length} processors; node ${process.version}`);
console.log('order    sweeps  run sweeps   history  history/run   methods  methods/run' +
            '  longest task  longest frame gap');

for (const run of runs) {
  // Step 1: the run, from an answer file, the section closed.
  const file = join(folder, `order-${run.order}.txt`);
  writeFileSync(file, longRunAnswers(run.order, run.sweeps));
  await page.evaluate(() => {
    document.getElementById('Convergence').open = false;
    performance.clearMeasures('Sweeps');
  });
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#OpenAnswers')]);
  await chooser.accept([file]);
  await page.waitForFunction(() => performance.getEntriesByName('Sweeps', 'measure').length > 0 &&
                                   !document.getElementById('Form1').inert,
                             {timeout: 0, polling: 50});
  const runTime = await page.evaluate(() =>
    performance.getEntriesByName('Sweeps', 'measure')[0].duration);

  // Step 2: the section opened, watched for long tasks and frame gaps.
  const opened = await page.evaluate(() => new Promise((resolve) => {
    window.longestTask = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries())
        window.longestTask = Math.max(window.longestTask, entry.duration);
    }).observe({type: 'longtask', buffered: false});
    let longestGap = 0;
    let last = performance.now();
    const start = last;
    let historyTime;
    const frame = (now) => {
      longestGap = Math.max(longestGap, now - last);
      last = now;
      if (historyTime === undefined && window.parts.section.current() &&
          document.getElementById('HistoryStatus').textContent === '')
        historyTime = performance.now() - start;
      if (historyTime !== undefined && window.parts.section.methods().state === 'done')
        resolve({time: historyTime, methods: performance.now() - start, longestGap,
                 longestTask: window.longestTask});
      else
        requestAnimationFrame(frame);
    };
    document.getElementById('Convergence').open = true;
    requestAnimationFrame(frame);
  }));
  console.log(`${String(run.order).padStart(5)} ${String(run.sweeps).padStart(9)} ` +
              `${ms(runTime).padStart(11)} ${ms(opened.time).padStart(9)} ` +
              `${(opened.time / runTime).toFixed(2).padStart(11)}x ` +
              `${ms(opened.methods).padStart(9)} ` +
              `${(opened.methods / runTime).toFixed(2).padStart(11)}x ` +
              `${ms(opened.longestTask).padStart(13)} ` +
              `${ms(opened.longestGap).padStart(18)}`);
}
rmSync(folder, {recursive: true, force: true});

// Step 3: every page of the table, then the table scrolled to its far corner.
const paged = await page.evaluate(() => new Promise((resolve) => {
  window.longestTask = 0;
  const next = document.getElementById('NextRows');
  const frame = document.querySelector('#Convergence .table-frame');
  let pages = 1;
  let longestGap = 0;
  let last = performance.now();
  const start = last;
  const step = (now) => {
    longestGap = Math.max(longestGap, now - last);
    last = now;
    if (!next.disabled) {
      next.click();
      ++pages;
    } else if (frame.scrollTop + frame.clientHeight < frame.scrollHeight ||
               frame.scrollLeft + frame.clientWidth < frame.scrollWidth) {
      frame.scrollBy(400, 200);
    } else {
      resolve({pages, time: performance.now() - start, longestGap, longestTask: window.longestTask,
               cells: document.querySelectorAll('#HistoryTable td, #HistoryTable th').length});
      return;
    }
    requestAnimationFrame(step);
  };
  requestAnimationFrame(step);
}));

await closeBrowser(browser);
server.close();
console.log(`${paged.pages} pages of the table and scrolled  ${ms(paged.time)}; ` +
            `longest task ${ms(paged.longestTask)}, longest frame gap ${ms(paged.longestGap)}; ` +
            `${paged.cells} cells in the page at once`);
