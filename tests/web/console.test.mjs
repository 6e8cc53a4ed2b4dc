// The console built for node: the same transcripts, error lines and exit
// statuses as the native console, byte for byte.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {generatedAnswers, nativeConsole, runConsole, TRandom, wasmConsole,
        workedAnswers} from './Cases.mjs';

assert.ok(nativeConsole && wasmConsole,
          'JACOBI_NATIVE_CONSOLE and JACOBI_WASM_CONSOLE name the consoles');

function expectSame(answers, separator) {
  const native = runConsole(nativeConsole, answers, separator);
  const wasm = runConsole(wasmConsole, answers, separator);
  assert.deepEqual(wasm, native, `answers ${JSON.stringify(answers)}`);
  return native;
}

test('the worked example', () => {
  const native = expectSame(workedAnswers, ',');
  assert.equal(native.status, 0);
  assert.match(native.out, /x1=0,100019290123457\n/);
});

test('errors end the run as natively', () => {
  for (const answers of [[], ['12 '], ['$FF'], ['2', '4', '1', '1'], ['1', '1e309'],
                         ['1', '0', '1', '3', '0', '1'], ['1', '0', '0', '3', '0', '1'],
                         ['1', '1e-300', '1e300', '3', '0', '1'], ['1', '1,5']])
    assert.equal(expectSame(answers, '.').status, 1);
});

test('generated systems with both separators', () => {
  const random = new TRandom(20261215);
  for (let caseValue = 0; caseValue < 60; ++caseValue) {
    const separator = caseValue % 2 === 0 ? ',' : '.';
    expectSame(generatedAnswers(random, caseValue % 10 === 0 ? 30 : 6, separator), separator);
  }
});

test('number texts at their edges', () => {
  // One run of order 17 that echoes 323 reals of every kind: long digit
  // strings, ties, the ends of the double range, denormals; no sweeps.
  const random = new TRandom(42);
  const texts = ['0,1', '1e-400', '4,9406564584124654e-324', '2,2250738585072014e-308',
                 '1,7976931348623157e308', '123456789012344,5', '0,30000000000000004',
                 '1234567890123456', '9007199254740993', '1e23', '8,5e-5',
                 '0,000099999999999999995', '99999999999999950000', '-0', ',', '5,', ' 7 '];
  while (texts.length < 17 * 17 + 2 * 17) {
    const digits = Array.from({length: 1 + random.below(25)}, () => String(random.below(10)))
      .join('');
    const sign = random.below(2) ? '-' : '';
    texts.push(`${sign}${digits.slice(0, 1)},${digits.slice(1)}e${random.below(600) - 300}`);
  }
  const answers = ['17'];
  let next = 0;
  for (let i = 1; i <= 17; ++i)
    for (let j = 1; j <= 18; ++j)
      answers.push(texts[next++]);
  answers.push('0');
  for (let i = 1; i <= 17; ++i)
    answers.push(texts[next++]);
  answers.push('0,5');
  assert.equal(expectSame(answers, ',').status, 0);
});
