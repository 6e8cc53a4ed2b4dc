// The console built for Windows, run under wine: the same transcripts,
// error lines and exit statuses as the native console, byte for byte; its
// arguments read from the UTF-16 command line, answer files with CR LF.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';

import {GeneratedAnswers, NativeConsole, RunConsoleOn, TRandom, WorkedAnswers} from '../web/Cases.mjs';

const WindowsConsole = process.env.JACOBI_WINDOWS_CONSOLE;
assert.ok(NativeConsole && WindowsConsole, 'JACOBI_NATIVE_CONSOLE and JACOBI_WINDOWS_CONSOLE name the consoles');

// The Windows console under wine on Input, with Arguments, in Folder.
function RunWindows(Input, Arguments, Folder = process.cwd()) {
  const Result = spawnSync('wine', [WindowsConsole, ...Arguments], {
    input: Input,
    cwd: Folder,
    encoding: 'utf8',
    maxBuffer: 64 * 1024 * 1024,
  });
  if (Result.error)
    throw Result.error;
  return {Out: Result.stdout, Err: Result.stderr, Status: Result.status};
}

function Lines(Answers) {
  return Answers.map((Answer) => Answer + '\n').join('');
}

function ExpectSame(Input, Separator) {
  const Native = RunConsoleOn(NativeConsole, Input, Separator);
  const Windows = RunWindows(Input, ['--decimal-separator', Separator]);
  assert.deepEqual(Windows, Native, `input ${JSON.stringify(Input)}`);
  return Native;
}

test('the worked example, its answers ending in LF and in CR LF', () => {
  const Native = ExpectSame(Lines(WorkedAnswers), ',');
  assert.equal(Native.Status, 0);
  assert.match(Native.Out, /x1=0,100019290123457\n/);
  assert.deepEqual(ExpectSame(Lines(WorkedAnswers).replaceAll('\n', '\r\n'), ','), Native);
});

test('errors end the run as natively', () => {
  for (const Answers of [[], ['12 '], ['2', '4', '1', '1'], ['1', '1e309'], ['1', '0', '1', '3', '0', '1'],
                         ['1', '1e-300', '1e300', '3', '0', '1'], ['101']])
    assert.equal(ExpectSame(Lines(Answers), '.').Status, 1);
});

test('generated systems with both separators', () => {
  const Random = new TRandom(36);
  for (let Case = 0; Case < 24; ++Case) {
    const Separator = Case % 2 === 0 ? ',' : '.';
    ExpectSame(Lines(GeneratedAnswers(Random, Case % 8 === 0 ? 30 : 6, Separator)), Separator);
  }
});

test('arguments in UTF-16: a separator and a trace file named beyond ASCII', () => {
  const Folder = mkdtempSync(join(tmpdir(), 'jacobi-windows-'));
  try {
    const Native = spawnSync(NativeConsole, ['--decimal-separator', '·', '--trace', 'traço-native.csv'], {
      input: Lines(['1', '2', '1', '3', '0', '0']),
      cwd: Folder,
      encoding: 'utf8',
      env: {...process.env, LC_ALL: 'C'},
    });
    const Windows = RunWindows(Lines(['1', '2', '1', '3', '0', '0']),
                               ['--decimal-separator', '·', '--trace', 'traço-windows.csv'], Folder);
    assert.deepEqual({Out: Windows.Out, Err: Windows.Err, Status: Windows.Status},
                     {Out: Native.stdout, Err: Native.stderr, Status: Native.status});
    assert.match(Windows.Out, /x1=0·5\n/);
    assert.equal(readFileSync(join(Folder, 'traço-windows.csv'), 'utf8'),
                 readFileSync(join(Folder, 'traço-native.csv'), 'utf8'));
  } finally {
    rmSync(Folder, {recursive: true, force: true});
  }
});

test('a file that cannot be written is told in the same words', () => {
  const Native = RunConsoleOn(NativeConsole, '', '.');
  const Arguments = ['--trace', 'no-such-folder/trace.csv'];
  const Expected = spawnSync(NativeConsole, Arguments, {input: '', encoding: 'utf8'});
  const Windows = RunWindows('', Arguments);
  assert.equal(Native.Status, 1);
  assert.deepEqual({Err: Windows.Err, Status: Windows.Status}, {Err: Expected.stderr, Status: Expected.status});
  assert.match(Windows.Err, /^Cannot write the trace no-such-folder\/trace.csv: No such file or directory\n$/);
});

test('--version and --help', () => {
  for (const Argument of ['--version', '--help']) {
    const Expected = spawnSync(NativeConsole, [Argument], {encoding: 'utf8'});
    assert.deepEqual(RunWindows('', [Argument]), {Out: Expected.stdout, Err: '', Status: 0});
  }
});
