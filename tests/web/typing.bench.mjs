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

import {closeBrowser, launch, openPage, serve} from './PageHarness.mjs';
import {nativeConsole, runConsole} from './Cases.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const answers = execFileSync(join(root, 'bench', 'order100-input.sh'), ['20'], {encoding: 'utf8'})
  .trimEnd()
  .split('\n');

// Types answers into a fresh page; keptEmpty drops the text area's appends.
// The time from "Executar" to the end of the run, and the transcript.
async function typeAll(chromium, url, keptEmpty) {
  const page = await openPage(chromium, url);
  if (keptEmpty)
    await page.$eval('#Memo1', (memoInPage) => {
      memoInPage.setRangeText = () => {};
    });
  const start = performance.now();
  await page.click('#Button2');
  for (const answer of answers)
    await page.keyboard.type(answer + '\n');
  await page.waitForFunction(() => !document.getElementById('Form1').inert, {timeout: 0});
  const time = performance.now() - start;
  const memo = await page.$eval('#Memo1', (memoInPage) => memoInPage.value);
  await page.close();
  return {time, memo};
}

const server = await serve();
const address = server.url;
const browser = await launch('pt-BR');
const native = runConsole(nativeConsole, answers, ',');
const empty = await typeAll(browser, address, true);
assert.equal(empty.memo, '');
const growing = await typeAll(browser, address, false);
assert.equal(growing.memo, native.out, 'the transcript of the typed run');
await closeBrowser(browser);
server.close();
const lines = native.out.split('\n').length - 1;
console.log(`${answers.length} answers, ${answers.join('\n').length + 1} keys`);
console.log(`text area kept empty      ${(empty.time / 1000).toFixed(1)} s`);
console.log(`transcript of ${lines} lines ${(growing.time / 1000).toFixed(1)} s  ` +
            `(${(growing.time / empty.time).toFixed(2)}x)`);
