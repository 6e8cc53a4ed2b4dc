// The console built for Windows, run under wine: the same transcripts,
// error lines and exit statuses as the native console, byte for byte; its
// arguments read from the UTF-16 command line, answer files with CR LF.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';

import {generatedAnswers, nativeConsole, runConsoleOn, TRandom, workedAnswers}
  from '../web/Cases.mjs';

const windowsConsole = process.env.JACOBI_WINDOWS_CONSOLE;
assert.ok(nativeConsole && windowsConsole,
          'JACOBI_NATIVE_CONSOLE and JACOBI_WINDOWS_CONSOLE name the consoles');

// The Windows console under wine on input, with args, in folder.
function runWindows(input, args, folder = process.cwd()) {
  const result = spawnSync('wine', [windowsConsole, ...args], {
    input: input,
    cwd: folder,
    encoding: 'utf8',
    maxBuffer: 64 * 1024 * 1024,
  });
  if (result.error)
    throw result.error;
  return {out: result.stdout, err: result.stderr, status: result.status};
}

function lines(answers) {
  return answers.map((answer) => answer + '\n').join('');
}

function expectSame(input, separator) {
  const native = runConsoleOn(nativeConsole, input, separator);
  const windows = runWindows(input, ['--decimal-separator', separator]);
  assert.deepEqual(windows, native, `input ${JSON.stringify(input)}`);
  return native;
}

test('the worked example, its answers ending in LF and in CR LF', () => {
  const native = expectSame(lines(workedAnswers), ',');
  assert.equal(native.status, 0);
  assert.match(native.out, /x1=0,100019290123457\n/);
  assert.deepEqual(expectSame(lines(workedAnswers).replaceAll('\n', '\r\n'), ','), native);
});

test('errors end the run as natively', () => {
  for (const answers of [[], ['12 '], ['2', '4', '1', '1'], ['1', '1e309'],
                         ['1', '0', '1', '3', '0', '1'], ['1', '1e-300', '1e300', '3', '0', '1'],
                         ['101']])
    assert.equal(expectSame(lines(answers), '.').status, 1);
});

test('generated systems with both separators', () => {
  const random = new TRandom(36);
  for (let index = 0; index < 24; ++index) {
    const separator = index % 2 === 0 ? ',' : '.';
    expectSame(lines(generatedAnswers(random, index % 8 === 0 ? 30 : 6, separator)), separator);
  }
});

test('arguments in UTF-16: a separator and a trace file named beyond ASCII', () => {
  const folder = mkdtempSync(join(tmpdir(), 'jacobi-windows-'));
  try {
    const nativeArgs = ['--decimal-separator', '·', '--trace', 'traço-native.csv'];
    const native = spawnSync(nativeConsole, nativeArgs, {
      input: lines(['1', '2', '1', '3', '0', '0']),
      cwd: folder,
      encoding: 'utf8',
      env: {...process.env, LC_ALL: 'C'},
    });
    const windowsArgs = ['--decimal-separator', '·', '--trace', 'traço-windows.csv'];
    const windows = runWindows(lines(['1', '2', '1', '3', '0', '0']), windowsArgs, folder);
    assert.deepEqual({out: windows.out, err: windows.err, status: windows.status},
                     {out: native.stdout, err: native.stderr, status: native.status});
    assert.match(windows.out, /x1=0·5\n/);
    assert.equal(readFileSync(join(folder, 'traço-windows.csv'), 'utf8'),
                 readFileSync(join(folder, 'traço-native.csv'), 'utf8'));
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
});

test('a file that cannot be written is told in the same words', () => {
  const native = runConsoleOn(nativeConsole, '', '.');
  const args = ['--trace', 'no-such-folder/trace.csv'];
  const expected = spawnSync(nativeConsole, args, {input: '', encoding: 'utf8'});
  const windows = runWindows('', args);
  assert.equal(native.status, 1);
  assert.deepEqual({err: windows.err, status: windows.status},
                   {err: expected.stderr, status: expected.status});
  assert.match(windows.err,
               /^Cannot write the trace no-such-folder\/trace.csv: No such file or directory\n$/);
});

test('--version and --help', () => {
  for (const argument of ['--version', '--help']) {
    const expected = spawnSync(nativeConsole, [argument], {encoding: 'utf8'});
    assert.deepEqual(runWindows('', [argument]), {out: expected.stdout, err: '', status: 0});
  }
});
