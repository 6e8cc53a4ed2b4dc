// The sweeps' speed where users meet them, side by side in one run: long
// runs (tolerance 0, every sweep made) at orders 5, 10, 30 and 100 by the
// native console, by the console built for node and, where JACOBI_WEB_DIR
// is set, on the page in headless Chromium. Each order's system is
// bench/order100-input.sh's made for that order. The consoles take turns,
// three times each, and the table gives their medians and the ratios to the
// native console. The page runs each system three times from an answer file
// ("Abrir respostas…", so that an order-100 run does not wait for 10,203
// dialogs) and gives the median of its sweeps, the page's own measure
// "Sweeps" (from the end of the questions to the last sweep). Times are
// printed; the benchmark ends with status 1, after the tables, where the
// console under node or the page takes more than MostRatio times the native
// console's time at some order (see below).
//   JACOBI_NATIVE_CONSOLE=... JACOBI_WASM_CONSOLE=... [JACOBI_WEB_DIR=...] node tests/web/speed.bench.mjs
import {spawnSync} from 'node:child_process';
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {cpus, tmpdir} from 'node:os';
import {join} from 'node:path';

import {LongRunAnswers, NativeConsole, WasmConsole, WebDir} from './Cases.mjs';


// Orders and their sweep limits: about 10^8 to 2·10^8 terms each.
const Runs = [
  {Order: 5, Sweeps: 4000000},
  {Order: 10, Sweeps: 1000000},
  {Order: 30, Sweeps: 200000},
  {Order: 100, Sweeps: 20000},
];
const Rounds = 3;

// The most time that the console under node and the page may take at any
// order, in units of the native console's. On an AMD EPYC (Zen 5, AVX-512)
// they take 2.1 to 4.1 times it, the machine shared or not; a WebAssembly
// kernel without SIMD takes 1.2 to 1.6 times as long as with it, the
// reference more than ten times: such a loss of speed fails (the first at
// the larger orders), the machine's noise does not. (The page's kernel left
// to ASYNCIFY's bookkeeping costs a tenth to a quarter more, within that noise:
// the namespace rule of solver/sweeps/kernel/KernelState.h guards it.)
const MostRatio = 5;
const Slower = [];

const Median = (Times) => [...Times].sort((A, B) => A - B)[Math.floor(Times.length / 2)];

function TimeConsole(Program, Input) {
  const Command = Program.endsWith('.js') ? [process.execPath, Program] : [Program];
  const Start = performance.now();
  const Result = spawnSync(Command[0], [...Command.slice(1), '--decimal-separator', ','], {
    input: Input,
    maxBuffer: 64 * 1024 * 1024,
  });
  const Time = performance.now() - Start;
  if (Result.status !== 0)
    throw new Error(`${Program} ended with ${Result.status}`);
  return {Time, Out: Result.stdout};
}

// Each order on the page, three runs from an answer file, printed as it
// ends beside the native median.
async function TimePages(Rows) {
  const {Close, Launch, OpenPage, Serve} = await import('./PageHarness.mjs');
  const Server = await Serve();
  const Browser = await Launch('pt-BR');
  // Puppeteer's own size for a page, as this benchmark has always used.
  const Page = await OpenPage(Browser, Server.Address, {Viewport: {width: 800, height: 600}});
  const Folder = mkdtempSync(join(tmpdir(), 'jacobi-speed-'));
  console.log(`order    sweeps     native       page   page/native  (sweeps, medians of ${Rounds})`);
  for (const Row of Rows) {
    const File = join(Folder, `order-${Row.Order}.txt`);
    writeFileSync(File, LongRunAnswers(Row.Order, Row.Sweeps));
    const Times = [];
    for (let Round = 0; Round < Rounds; ++Round) {
      await Page.evaluate(() => performance.clearMeasures('Sweeps'));
      const [Chooser] = await Promise.all([Page.waitForFileChooser(), Page.click('#OpenAnswers')]);
      await Chooser.accept([File]);
      await Page.waitForFunction(() => performance.getEntriesByName('Sweeps', 'measure').length > 0 &&
                                       !document.getElementById('Form1').inert,
                                 {timeout: 0, polling: 50});
      Times.push(await Page.evaluate(() => performance.getEntriesByName('Sweeps', 'measure')[0].duration));
      await Page.click('#Button1');
    }
    const Time = Median(Times);
    console.log(`${String(Row.Order).padStart(5)} ${String(Row.Sweeps).padStart(9)} ` +
                `${Row.Native.toFixed(0).padStart(10)} ${Time.toFixed(0).padStart(10)} ` +
                `${(Time / Row.Native).toFixed(2).padStart(12)}x`);
    if (Time / Row.Native > MostRatio)
      Slower.push(`order ${Row.Order}: the page took ${(Time / Row.Native).toFixed(2)} times`);
  }
  rmSync(Folder, {recursive: true, force: true});
  await Close(Browser);
  Server.close();
}

console.log(`== ${cpus()[0].model}, ${cpus().length} processors; node ${process.version}`);
console.log(`== long runs, tolerance 0: milliseconds (medians of ${Rounds}), and ratios to native`);
console.log('order    sweeps     native       node   node/native');
const Rows = [];
for (const Run of Runs) {
  const Input = LongRunAnswers(Run.Order, Run.Sweeps);
  const Native = [], Node = [];
  for (let Round = 0; Round < Rounds; ++Round) {
    const Own = TimeConsole(NativeConsole, Input);
    const Built = TimeConsole(WasmConsole, Input);
    if (!Own.Out.equals(Built.Out))
      throw new Error(`order ${Run.Order}: the transcripts differ`);
    Native.push(Own.Time);
    Node.push(Built.Time);
  }
  const Row = {...Run, Native: Median(Native), Node: Median(Node)};
  Rows.push(Row);
  console.log(`${String(Row.Order).padStart(5)} ${String(Row.Sweeps).padStart(9)} ` +
              `${Row.Native.toFixed(0).padStart(10)} ${Row.Node.toFixed(0).padStart(10)} ` +
              `${(Row.Node / Row.Native).toFixed(2).padStart(12)}x`);
  if (Row.Node / Row.Native > MostRatio)
    Slower.push(`order ${Row.Order}: node took ${(Row.Node / Row.Native).toFixed(2)} times`);
}
if (WebDir)
  await TimePages(Rows);
if (Slower.length > 0) {
  console.error(`FAILED: more than ${MostRatio} times the native console's time at an order ` +
                '(has the WebAssembly kernel lost its speed? docs/kernels.md):');
  for (const Line of Slower)
    console.error(`  ${Line}`);
  process.exitCode = 1;
}
