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
// console under node or the page takes more than mostRatio times the
// native console's time at some order (see below).
//   JACOBI_NATIVE_CONSOLE=... JACOBI_WASM_CONSOLE=... [JACOBI_WEB_DIR=...] \
//     node tests/web/speed.bench.mjs
import {spawnSync} from 'node:child_process';
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {cpus, tmpdir} from 'node:os';
import {join} from 'node:path';

import {longRunAnswers, nativeConsole, wasmConsole, webDir} from './Cases.mjs';
// Orders and their sweep limits: about 10^8 to 2·10^8 terms each.
const runs = [
  {order: 5, sweeps: 4000000},
  {order: 10, sweeps: 1000000},
  {order: 30, sweeps: 200000},
  {order: 100, sweeps: 20000},
];
const rounds = 3;

// The most time that the console under node and the page may take at any
// order, in units of the native console's. On an AMD EPYC (Zen 5, AVX-512)
// they take 2.1 to 4.1 times it, the machine shared or not; a WebAssembly
// kernel without SIMD takes 1.2 to 1.6 times as long as with it, the
// reference more than ten times: such a loss of speed fails (the first at
// the larger orders), the machine's noise does not. (The page's kernel left
// to ASYNCIFY's bookkeeping costs a tenth to a quarter more, within that noise:
// the namespace rule of solver/sweeps/kernel/KernelState.h guards it.)
const mostRatio = 5;
const slower = [];

const median = (times) => [...times].sort((a, b) => a - b)[Math.floor(times.length / 2)];

function timeConsole(program, input) {
  const command = program.endsWith('.js') ? [process.execPath, program] : [program];
  const start = performance.now();
  const result = spawnSync(command[0], [...command.slice(1), '--decimal-separator', ','], {
    input: input,
    maxBuffer: 64 * 1024 * 1024,
  });
  const time = performance.now() - start;
  if (result.status !== 0)
    throw new Error(`${program} ended with ${result.status}`);
  return {time, out: result.stdout};
}

// Each order on the page, three runs from an answer file, printed as it
// ends beside the native median.
async function timePages(nativeRows) {
  const {closeBrowser, launch, openPage, serve} = await import('./PageHarness.mjs');
  const server = await serve();
  const browser = await launch('pt-BR');
  // Puppeteer's own size for a page, as this benchmark has always used.
  const page = await openPage(browser, server.url, {viewport: {width: 800, height: 600}});
  const folder = mkdtempSync(join(tmpdir(), 'jacobi-speed-'));
  console.log('order    sweeps     native       page   page/native' +
              `  (sweeps, medians of ${rounds})`);
  for (const row of nativeRows) {
    const file = join(folder, `order-${row.order}.txt`);
    writeFileSync(file, longRunAnswers(row.order, row.sweeps));
    const times = [];
    for (let round = 0; round < rounds; ++round) {
      await page.evaluate(() => performance.clearMeasures('Sweeps'));
      const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#OpenAnswers')]);
      await chooser.accept([file]);
      const swept = () => performance.getEntriesByName('Sweeps', 'measure').length > 0 &&
                          !document.getElementById('Form1').inert;
      await page.waitForFunction(swept, {timeout: 0, polling: 50});
      times.push(await page.evaluate(() =>
        performance.getEntriesByName('Sweeps', 'measure')[0].duration));
      await page.click('#Button1');
    }
    const time = median(times);
    console.log(`${String(row.order).padStart(5)} ${String(row.sweeps).padStart(9)} ` +
                `${row.native.toFixed(0).padStart(10)} ${time.toFixed(0).padStart(10)} ` +
                `${(time / row.native).toFixed(2).padStart(12)}x`);
    if (time / row.native > mostRatio)
      slower.push(`order ${row.order}: the page took ${(time / row.native).toFixed(2)} times`);
  }
  rmSync(folder, {recursive: true, force: true});
  await closeBrowser(browser);
  server.close();
}

console.log(`== ${cpus()[0].model}, ${cpus().length} processors; node ${process.version}`);
console.log(`== long runs, tolerance 0: milliseconds (medians of ${rounds}), and ratios to native`);
console.log('order    sweeps     native       node   node/native');
const rows = [];
for (const run of runs) {
  const input = longRunAnswers(run.order, run.sweeps);
  const native = [], node = [];
  for (let round = 0; round < rounds; ++round) {
    const own = timeConsole(nativeConsole, input);
    const built = timeConsole(wasmConsole, input);
    if (!own.out.equals(built.out))
      throw new Error(`order ${run.order}: the transcripts differ`);
    native.push(own.time);
    node.push(built.time);
  }
  const row = {...run, native: median(native), node: median(node)};
  rows.push(row);
  console.log(`${String(row.order).padStart(5)} ${String(row.sweeps).padStart(9)} ` +
              `${row.native.toFixed(0).padStart(10)} ${row.node.toFixed(0).padStart(10)} ` +
              `${(row.node / row.native).toFixed(2).padStart(12)}x`);
  if (row.node / row.native > mostRatio)
    slower.push(`order ${row.order}: node took ${(row.node / row.native).toFixed(2)} times`);
}
if (webDir)
  await timePages(rows);
if (slower.length > 0) {
  console.error(`FAILED: more than ${mostRatio} times the native console's time at an order ` +
                '(has the WebAssembly kernel lost its speed? docs/kernels.md):');
  for (const line of slower)
    console.error(`  ${line}`);
  process.exitCode = 1;
}
