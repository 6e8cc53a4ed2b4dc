// What the web tests share: the native console as the yardstick, runs of
// the console, and generated answers.
import {execFileSync, spawnSync} from 'node:child_process';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

// Where the programs are (scripts/test sets these).
export const nativeConsole = process.env.JACOBI_NATIVE_CONSOLE;
export const wasmConsole = process.env.JACOBI_WASM_CONSOLE;
export const webDir = process.env.JACOBI_WEB_DIR;

// Runs a console (a native program, or a .js one under node) on answers,
// one per line, with separator: its transcript, its error line and status.
export function runConsole(program, answers, separator) {
  return runConsoleOn(program, answers.map((answer) => answer + '\n').join(''), separator);
}

// The same on input, the bytes of an answer file (a string or a Buffer).
export function runConsoleOn(program, input, separator) {
  const command = program.endsWith('.js') ? [process.execPath, program] : [program];
  const result = spawnSync(command[0], [...command.slice(1), '--decimal-separator', separator], {
    input: input,
    encoding: 'utf8',
    env: {...process.env, LC_ALL: 'C'},
    maxBuffer: 64 * 1024 * 1024,
  });
  if (result.error)
    throw result.error;
  return {out: result.stdout, err: result.stderr, status: result.status};
}

export const workedAnswers = ['2', '4', '1', '1', '2', '3', '2', '25', '0', '0', '0,0001'];

// The answers of the benchmarks' long runs, as a file's text: the system of
// bench/order100-input.sh made for any order (a diagonal of 2n, the other
// coefficients 0,k for k = i·j mod 97, B[i] = i, a zero initial guess and
// tolerance 0). Held against the script itself at the first call.
let longRunChecked = false;
export function longRunAnswers(order, sweeps) {
  const lines = [String(order)];
  for (let i = 1; i <= order; ++i) {
    for (let j = 1; j <= order; ++j)
      lines.push(i === j ? String(2 * order) : `0,${(i * j) % 97}`);
    lines.push(String(i));
  }
  lines.push(String(sweeps));
  for (let i = 1; i <= order; ++i)
    lines.push('0');
  lines.push('0');
  const text = lines.join('\n') + '\n';
  if (!longRunChecked) {
    longRunChecked = true;
    const script = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'bench',
                        'order100-input.sh');
    if (execFileSync(script, [String(sweeps)], {encoding: 'utf8'}) !== longRunAnswers(100, sweeps))
      throw new Error('the answers differ from bench/order100-input.sh');
  }
  return text;
}

// A small deterministic generator (xorshift), so that every run of the
// tests sees the same cases.
export class TRandom {
  constructor(seed) {
    this.state = BigInt(seed) | 1n;
  }
  next() {
    let x = this.state;
    x ^= (x << 13n) & 0xffffffffffffffffn;
    x ^= x >> 7n;
    x ^= (x << 17n) & 0xffffffffffffffffn;
    this.state = x;
    return Number(x >> 11n) / 2 ** 53;
  }
  below(limit) {
    return Math.floor(this.next() * limit);
  }
}

// A real answer as a user types it: a few digits, sometimes a sign, a
// fraction with the separator or an exponent.
function realAnswer(random, magnitude, separator) {
  const value = (random.next() * 2 - 1) * magnitude;
  switch (random.below(5)) {
    case 0:
      return String(Math.round(value));
    case 1:
      return value.toExponential(random.below(4)).replace('.', separator);
    default:
      return value.toFixed(random.below(5)).replace('.', separator);
  }
}

// The answers of one run of order 1 to maxOrder: mostly diagonally
// dominant systems that converge, some that do not (they may end with an
// overflow), some with a zero on the diagonal.
export function generatedAnswers(random, maxOrder, separator) {
  const order = 1 + random.below(maxOrder);
  const dominant = random.below(5) !== 0;
  const answers = [String(order)];
  for (let i = 1; i <= order; ++i) {
    for (let j = 1; j <= order; ++j) {
      if (i === j)
        answers.push(dominant ? String(order * 10 + 1 + random.below(50))
          : realAnswer(random, 10, separator));
      else
        answers.push(realAnswer(random, 10, separator));
    }
    answers.push(realAnswer(random, 100, separator));
  }
  answers.push(String(1 + random.below(dominant ? 200 : 2000)));
  for (let i = 1; i <= order; ++i)
    answers.push(random.below(2) === 0 ? '0' : realAnswer(random, 5, separator));
  answers.push(`1e-${1 + random.below(15)}`);
  return answers;
}
