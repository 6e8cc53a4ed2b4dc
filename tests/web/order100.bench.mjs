// What the browser costs: the order-100 run of 20,000 sweeps with tolerance
// 0 (bench/order100-input.sh) by the native console, by the console built
// for node, and on the page in headless Chromium (its 10,203 answers given
// to the dialogs by a script; timed from the last answer to the run's end,
// which is the sweeps and the result lines). Medians of 3 for the consoles;
// one run on the page, whose 10,203 dialogs take about a frame each (some
// three minutes).
//   JACOBI_NATIVE_CONSOLE=... JACOBI_WASM_CONSOLE=... JACOBI_WEB_DIR=... node tests/web/order100.bench.mjs
import {execFileSync, spawnSync} from 'node:child_process';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

import {Close, Launch, Serve} from './Browser.mjs';
import {NativeConsole, WasmConsole} from './Cases.mjs';
import {AnsweredRun} from './ScriptedRun.mjs';

const Root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const Input = execFileSync(join(Root, 'bench', 'order100-input.sh'), ['20000'], {encoding: 'utf8'});
const Answers = Input.trimEnd().split('\n');

const Median = (Times) => [...Times].sort((A, B) => A - B)[Math.floor(Times.length / 2)];

function TimeConsole(Program) {
  const Command = Program.endsWith('.js') ? [process.execPath, Program] : [Program];
  const Start = performance.now();
  const Result = spawnSync(Command[0], [...Command.slice(1), '--decimal-separator', ','], {input: Input});
  if (Result.status !== 0)
    throw new Error(`${Program} ended with ${Result.status}`);
  return performance.now() - Start;
}

async function TimePage() {
  const Server = await Serve();
  const Browser = await Launch('pt-BR');
  const Page = await Browser.newPage();
  await Page.goto(`http://127.0.0.1:${Server.address().port}/`, {waitUntil: 'load'});
  await Page.waitForSelector('#Button2:not([disabled])');
  const Times = [];
  for (let Round = 0; Round < 1; ++Round) {
    Times.push(await AnsweredRun(Page, Answers));
    await Page.click('#Button1');
  }
  await Close(Browser);
  Server.close();
  return Median(Times);
}

const Native = Median([0, 1, 2].map(() => TimeConsole(NativeConsole)));
const Node = Median([0, 1, 2].map(() => TimeConsole(WasmConsole)));
const Page = await TimePage();
console.log(`native console          ${Native.toFixed(0)} ms`);
console.log(`console under node      ${Node.toFixed(0)} ms  (${(Node / Native).toFixed(1)}x)`);
console.log(`page, sweeps to the end ${Page.toFixed(0)} ms  (${(Page / Native).toFixed(1)}x)`);
