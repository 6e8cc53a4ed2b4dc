// What the section "Convergência" costs after a long run: the order-100 run
// of 20,000 sweeps with tolerance 0 (bench/order100-input.sh; its 10,203
// answers given to the dialogs by a script, some three minutes), then the
// section opened: the time until its history shows (the module sweeps the
// system again), the longest task meanwhile (the page stays answering when
// no task is long), then every page of the table shown in turn and the
// table scrolled, with the longest task and frame gap of each.
//   JACOBI_WEB_DIR=... node tests/web/convergence.bench.mjs
import {execFileSync} from 'node:child_process';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

import {Close, Launch, Serve} from './Browser.mjs';
import {AnsweredRun} from './ScriptedRun.mjs';

const Root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const Input = execFileSync(join(Root, 'bench', 'order100-input.sh'), ['20000'], {encoding: 'utf8'});
const Answers = Input.trimEnd().split('\n');

const Server = await Serve();
const Browser = await Launch('pt-BR');
const Page = await Browser.newPage();
await Page.setViewport({width: 1280, height: 900});
await Page.goto(`http://127.0.0.1:${Server.address().port}/`, {waitUntil: 'load'});
await Page.waitForSelector('#Button2:not([disabled])');

// Step 1: the run.
const RunTime = await AnsweredRun(Page, Answers);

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
  const Frame = (Now) => {
    LongestGap = Math.max(LongestGap, Now - Last);
    Last = Now;
    if (window.JacobiConvergence.Current() && document.getElementById('HistoryStatus').textContent === '')
      Resolve({Time: performance.now() - Start, LongestGap, LongestTask: window.LongestTask});
    else
      requestAnimationFrame(Frame);
  };
  document.getElementById('Convergence').open = true;
  requestAnimationFrame(Frame);
}));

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
const Ms = (Value) => `${Value.toFixed(0)} ms`;
console.log(`the run after its last answer   ${Ms(RunTime)}`);
console.log(`section opened to its history   ${Ms(Opened.Time)}; longest task ${Ms(Opened.LongestTask)}, longest frame gap ${Ms(Opened.LongestGap)}`);
console.log(`${Paged.Pages} pages of the table and scrolled  ${Ms(Paged.Time)}; longest task ${Ms(Paged.LongestTask)}, longest frame gap ${Ms(Paged.LongestGap)}; ${Paged.Cells} cells in the page at once`);
