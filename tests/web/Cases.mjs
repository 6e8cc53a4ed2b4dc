// What the web tests share: the native console as the yardstick, runs of
// the console, and generated answers.
import {execFileSync, spawnSync} from 'node:child_process';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

// Where the programs are (scripts/test sets these).
export const NativeConsole = process.env.JACOBI_NATIVE_CONSOLE;
export const WasmConsole = process.env.JACOBI_WASM_CONSOLE;
export const WebDir = process.env.JACOBI_WEB_DIR;

// Runs a console (a native program, or a .js one under node) on Answers,
// one per line, with Separator: its transcript, its error line and status.
export function RunConsole(Program, Answers, Separator) {
  return RunConsoleOn(Program, Answers.map((Answer) => Answer + '\n').join(''), Separator);
}

// The same on Input, the bytes of an answer file (a string or a Buffer).
export function RunConsoleOn(Program, Input, Separator) {
  const Command = Program.endsWith('.js') ? [process.execPath, Program] : [Program];
  const Result = spawnSync(Command[0], [...Command.slice(1), '--decimal-separator', Separator], {
    input: Input,
    encoding: 'utf8',
    env: {...process.env, LC_ALL: 'C'},
    maxBuffer: 64 * 1024 * 1024,
  });
  if (Result.error)
    throw Result.error;
  return {Out: Result.stdout, Err: Result.stderr, Status: Result.status};
}

export const WorkedAnswers = ['2', '4', '1', '1', '2', '3', '2', '25', '0', '0', '0,0001'];

// The answers of the benchmarks' long runs, as a file's text: the system of
// bench/order100-input.sh made for any order (a diagonal of 2n, the other
// coefficients 0,k for k = i·j mod 97, B[i] = i, a zero initial guess and
// tolerance 0). Held against the script itself at the first call.
let LongRunChecked = false;
export function LongRunAnswers(Order, Sweeps) {
  const Lines = [String(Order)];
  for (let I = 1; I <= Order; ++I) {
    for (let J = 1; J <= Order; ++J)
      Lines.push(I === J ? String(2 * Order) : `0,${(I * J) % 97}`);
    Lines.push(String(I));
  }
  Lines.push(String(Sweeps));
  for (let I = 1; I <= Order; ++I)
    Lines.push('0');
  Lines.push('0');
  const Text = Lines.join('\n') + '\n';
  if (!LongRunChecked) {
    LongRunChecked = true;
    const Script = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'bench', 'order100-input.sh');
    if (execFileSync(Script, [String(Sweeps)], {encoding: 'utf8'}) !== LongRunAnswers(100, Sweeps))
      throw new Error('the answers differ from bench/order100-input.sh');
  }
  return Text;
}

// A small deterministic generator (xorshift), so that every run of the
// tests sees the same cases.
export class TRandom {
  constructor(Seed) {
    this.State = BigInt(Seed) | 1n;
  }
  Next() {
    let X = this.State;
    X ^= (X << 13n) & 0xffffffffffffffffn;
    X ^= X >> 7n;
    X ^= (X << 17n) & 0xffffffffffffffffn;
    this.State = X;
    return Number(X >> 11n) / 2 ** 53;
  }
  Below(Limit) {
    return Math.floor(this.Next() * Limit);
  }
}

// A real answer as a user types it: a few digits, sometimes a sign, a
// fraction with the separator or an exponent.
function RealAnswer(Random, Magnitude, Separator) {
  const Value = (Random.Next() * 2 - 1) * Magnitude;
  switch (Random.Below(5)) {
    case 0:
      return String(Math.round(Value));
    case 1:
      return Value.toExponential(Random.Below(4)).replace('.', Separator);
    default:
      return Value.toFixed(Random.Below(5)).replace('.', Separator);
  }
}

// The answers of one run of order 1 to MaxOrder: mostly diagonally
// dominant systems that converge, some that do not (they may end with an
// overflow), some with a zero on the diagonal.
export function GeneratedAnswers(Random, MaxOrder, Separator) {
  const Order = 1 + Random.Below(MaxOrder);
  const Dominant = Random.Below(5) !== 0;
  const Answers = [String(Order)];
  for (let I = 1; I <= Order; ++I) {
    for (let J = 1; J <= Order; ++J) {
      if (I === J)
        Answers.push(Dominant ? String(Order * 10 + 1 + Random.Below(50)) : RealAnswer(Random, 10, Separator));
      else
        Answers.push(RealAnswer(Random, 10, Separator));
    }
    Answers.push(RealAnswer(Random, 100, Separator));
  }
  Answers.push(String(1 + Random.Below(Dominant ? 200 : 2000)));
  for (let I = 1; I <= Order; ++I)
    Answers.push(Random.Below(2) === 0 ? '0' : RealAnswer(Random, 5, Separator));
  Answers.push(`1e-${1 + Random.Below(15)}`);
  return Answers;
}
