// The console built for node: the same transcripts, error lines and exit
// statuses as the native console, byte for byte.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {GeneratedAnswers, NativeConsole, RunConsole, TRandom, WasmConsole, WorkedAnswers} from './Cases.mjs';

assert.ok(NativeConsole && WasmConsole, 'JACOBI_NATIVE_CONSOLE and JACOBI_WASM_CONSOLE name the consoles');

function ExpectSame(Answers, Separator) {
  const Native = RunConsole(NativeConsole, Answers, Separator);
  const Wasm = RunConsole(WasmConsole, Answers, Separator);
  assert.deepEqual(Wasm, Native, `answers ${JSON.stringify(Answers)}`);
  return Native;
}

test('the worked example', () => {
  const Native = ExpectSame(WorkedAnswers, ',');
  assert.equal(Native.Status, 0);
  assert.match(Native.Out, /x1=0,100019290123457\n/);
});

test('errors end the run as natively', () => {
  for (const Answers of [[], ['12 '], ['$FF'], ['2', '4', '1', '1'], ['1', '1e309'], ['1', '0', '1', '3', '0', '1'],
                         ['1', '0', '0', '3', '0', '1'], ['1', '1e-300', '1e300', '3', '0', '1'], ['1', '1,5']])
    assert.equal(ExpectSame(Answers, '.').Status, 1);
});

test('generated systems with both separators', () => {
  const Random = new TRandom(20261215);
  for (let Case = 0; Case < 60; ++Case)
    ExpectSame(GeneratedAnswers(Random, Case % 10 === 0 ? 30 : 6, Case % 2 === 0 ? ',' : '.'), Case % 2 === 0 ? ',' : '.');
});

test('number texts at their edges', () => {
  // One run of order 17 that echoes 323 reals of every kind: long digit
  // strings, ties, the ends of the double range, denormals; no sweeps.
  const Random = new TRandom(42);
  const Texts = ['0,1', '1e-400', '4,9406564584124654e-324', '2,2250738585072014e-308', '1,7976931348623157e308',
                 '123456789012344,5', '0,30000000000000004', '1234567890123456', '9007199254740993', '1e23',
                 '8,5e-5', '0,000099999999999999995', '99999999999999950000', '-0', ',', '5,', ' 7 '];
  while (Texts.length < 17 * 17 + 2 * 17) {
    const Digits = Array.from({length: 1 + Random.Below(25)}, () => String(Random.Below(10))).join('');
    Texts.push(`${Random.Below(2) ? '-' : ''}${Digits.slice(0, 1)},${Digits.slice(1)}e${Random.Below(600) - 300}`);
  }
  const Answers = ['17'];
  let Next = 0;
  for (let I = 1; I <= 17; ++I)
    for (let J = 1; J <= 18; ++J)
      Answers.push(Texts[Next++]);
  Answers.push('0');
  for (let I = 1; I <= 17; ++I)
    Answers.push(Texts[Next++]);
  Answers.push('0,5');
  assert.equal(ExpectSame(Answers, ',').Status, 0);
});
