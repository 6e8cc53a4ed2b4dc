// What a growing transcript costs a typist: the order-100 system of
// bench/order100-input.sh (20 sweeps) typed into the page's dialogs one
// key at a time, each answer and its Return without waiting for the
// dialog, once as it is and once with the text area kept empty (its
// appends dropped), the same keys otherwise. Prints both times and their
// ratio, and checks the transcript against the native console.
//   JACOBI_NATIVE_CONSOLE=... JACOBI_WEB_DIR=... node tests/web/typing.bench.mjs
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

import {Close, Launch, OpenPage, Serve} from './PageHarness.mjs';
import {NativeConsole, RunConsole} from './Cases.mjs';

const Root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const Answers = execFileSync(join(Root, 'bench', 'order100-input.sh'), ['20'], {encoding: 'utf8'})
  .trimEnd()
  .split('\n');

// Types Answers into a fresh page; Empty drops the text area's appends.
// The time from "Executar" to the end of the run, and the transcript.
async function TypeAll(Browser, Address, Empty) {
  const Page = await OpenPage(Browser, Address);
  if (Empty)
    await Page.$eval('#Memo1', (Memo) => {
      Memo.setRangeText = () => {};
    });
  const Start = performance.now();
  await Page.click('#Button2');
  for (const Answer of Answers)
    await Page.keyboard.type(Answer + '\n');
  await Page.waitForFunction(() => !document.getElementById('Form1').inert, {timeout: 0});
  const Time = performance.now() - Start;
  const Memo = await Page.$eval('#Memo1', (Memo) => Memo.value);
  await Page.close();
  return {Time, Memo};
}

const Server = await Serve();
const Address = Server.Address;
const Browser = await Launch('pt-BR');
const Native = RunConsole(NativeConsole, Answers, ',');
const Empty = await TypeAll(Browser, Address, true);
assert.equal(Empty.Memo, '');
const Growing = await TypeAll(Browser, Address, false);
assert.equal(Growing.Memo, Native.Out, 'the transcript of the typed run');
await Close(Browser);
Server.close();
const Lines = Native.Out.split('\n').length - 1;
console.log(`${Answers.length} answers, ${Answers.join('\n').length + 1} keys`);
console.log(`text area kept empty      ${(Empty.Time / 1000).toFixed(1)} s`);
console.log(`transcript of ${Lines} lines ${(Growing.Time / 1000).toFixed(1)} s  (${(Growing.Time / Empty.Time).toFixed(2)}x)`);
