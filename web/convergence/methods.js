// The three methods side by side.
import {cell} from './check.js';
import {downloadReport, methods, methodsBody, methodsLines, methodsStatus, methodsTable, omega,
        omegaError, omegaForm, omegaHint, section, stopMethods, tableMethod,
        useOptimum} from './elements.js';
import {SweepHistory} from './history.js';
import {destroyMethodsChart, drawMethodsChart, drawPlane} from './methodsCharts.js';
import {state} from './state.js';
import {showRows} from './table.js';
import {stopWork} from './work.js';

// The run's system swept again by the three methods the course compares
// (MethodsReplay in Platform.cpp): the run's own in-place order
// (Gauss–Seidel's), Jacobi's and SOR with the ω of the field, in the
// background, a turn to the page about once a frame; "Parar a
// comparação", a new run and closing the section stop them. Then how
// each ended with its last iterate, its observed rate beside the radius
// of its iteration matrix, one chart of their largest changes, for order
// 2 their paths in the plane of the two equations, and each one's table.

// What each method is called where a line does not name it.
const methodNames = {'gauss-seidel': 'Gauss–Seidel', jacobi: 'Jacobi', sor: 'SOR'};

// The ω typed: a decimal number with "." or the run's separator, an
// exponent allowed, 0 < ω < 2; {omega} or {why} it is refused.
export function readOmega(text) {
  const trimmed = text.trim();
  if (trimmed === '')
    return {why: 'Escreva um valor de ω entre 0 e 2.'};
  const plain = state.history === null ? trimmed
    : trimmed.split(state.history.separatorText).join('.');
  if (!/^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(plain))
    return {why: `“${trimmed}” não é um número: escreva ω como ${omegaText(1.25)}, ` +
                 'por exemplo.'};
  const value = Number(plain);
  if (!(value > 0 && value < 2))
    return {why: `ω deve estar entre 0 e 2, sem os extremos: ${trimmed} está fora.`};
  return {omega: value};
}

// ω as the field takes it: the shortest text that reads back to the same
// double, with the run's separator.
function omegaText(value) {
  return String(value).replace('.', state.history?.separatorText ?? '.');
}

// Says why the field refuses its text (why), or that it takes it ('').
function omegaRefusal(why) {
  omegaError.textContent = why;
  if (why === '')
    omega.removeAttribute('aria-invalid');
  else
    omega.setAttribute('aria-invalid', 'true');
}

// Compares the methods with SOR's ω (NaN: the check's default, the
// optimum's estimate or 1), once a history with a system is shown and
// the section is open; one under way stops first.
export async function compare(value) {
  state.methodsWanted = true;
  if (state.history === null || !state.history.roles.includes('update')) {
    methods.hidden = true;
    state.methodsWanted = false;
    return;
  }
  methods.hidden = false;
  const idle = () => section.open && !state.running && !state.stale && state.replay === null &&
                     state.module !== null;
  if (!idle())
    return;
  const shown = state.history;
  ++state.workTicket;
  await stopWork();
  await stopComparison();
  if (!idle() || shown !== state.history)
    return;
  state.handedMethods = [];
  state.handedComparison = null;
  state.methodsStopAsked = false;
  methodsStatus.textContent = 'Comparando os métodos…';
  stopMethods.hidden = false;
  downloadReport.disabled = true;
  state.compared = null;
  ++state.methodsBegun;
  state.comparing = state.module.ccall('MethodsReplay', 'number', ['number'], [value],
                                       {async: true});
  let made = 0;
  try {
    made = await state.comparing;
  } finally {
    state.comparing = null;
    stopMethods.hidden = true;
  }
  if (made === 0 || state.handedComparison === null)
    ++state.methodsStopped;
  if (shown !== state.history)
    return;
  if (made === 0 || state.handedComparison === null) {
    methodsStatus.textContent =
      'A comparação foi interrompida: “Comparar” a faz de novo, e o relatório com ela.';
    return;
  }
  downloadReport.disabled = false;
  state.methodsWanted = false;
  const separator = state.history.separator;
  showComparison(state.handedMethods.map((method) => new SweepHistory({...method, separator})),
                 state.handedComparison);
}

// Stops the comparison under way, if any, and waits for its end (and for
// that of any other begun meanwhile): then the module is free.
export async function stopComparison() {
  while (state.comparing !== null) {
    state.methodsStopAsked = true;
    await state.comparing.catch(() => {});
  }
}

// A new history: the last one's comparison goes, and the field takes the
// default again.
export function forgetMethods() {
  destroyMethodsChart();
  state.compared = null;
  methodsBody.hidden = true;
  methodsStatus.textContent = '';
  omega.value = '';
  omegaHint.textContent = '';
  useOptimum.hidden = true;
  omegaRefusal('');
  for (const option of [...tableMethod.options].slice(1))
    option.remove();
  tableMethod.value = 'run';
}

function showComparison(made, info) {
  // Each method's title, as its line begins: "Jacobi", "SOR (ω = 1,2)".
  made.forEach((method, index) => {
    const line = info.lines[index] ?? '';
    const at = line.indexOf(`: ${method.ending}`);
    method.method = method.name;
    method.title = at > 0 ? line.slice(0, at) : methodNames[method.name];
  });
  state.compared = {methods: made, ...info};
  methodsStatus.textContent = '';
  methodsBody.hidden = false;
  const sor = made.find((method) => method.name === 'sor');
  if (sor !== undefined && readOmega(omega.value).omega !== sor.omega) {
    omega.value = omegaText(sor.omega);
    omegaRefusal('');
  }
  omegaHint.textContent = info.optimum === null ? info.lines.at(-1) ?? ''
    : 'Estimativa do ω ótimo (2 / (1 + √(1 − ρJ²)), válida para matrizes ' +
      `consistentemente ordenadas): ${omegaText(info.optimum)}.`;
  useOptimum.hidden = info.optimum === null;
  methodsLines.replaceChildren(...info.lines.map((line) => {
    const item = document.createElement('li');
    item.textContent = line;
    return item;
  }));
  showMethodsTable(made);
  // The table's choice of method, kept where it still is one.
  const chosen = tableMethod.value;
  for (const option of [...tableMethod.options].slice(1))
    option.remove();
  made.forEach((method) => tableMethod.append(new Option(method.title, method.name)));
  tableMethod.value = made.some((method) => method.name === chosen) ? chosen : 'run';
  if (tableMethod.value !== 'run')
    chooseTable();
  drawMethodsChart();
  drawPlane();
}

// A row a method: its title, how it ended, its sweeps, its last
// iterate, its observed rate and ρ of its iteration matrix.
function showMethodsTable(made) {
  const head = document.createElement('tr');
  head.append(...['Método', 'Término', 'Iterações', 'Última iteração', 'Razão observada',
                  'ρ da matriz de iteração'].map((heading) => cell('th', heading, 'col')));
  methodsTable.tHead.replaceChildren(head);
  methodsTable.tBodies[0].replaceChildren(...made.map((method) => {
    const row = document.createElement('tr');
    const iterate = method.x.map((text, index) => `x${index + 1} = ${text}`).join('; ');
    const radius = method.radius !== '' ? `≈ ${method.radius}`
      : method.name === 'sor' ? 'não calculado para ω ≠ 1' : 'sem valor';
    row.append(cell('th', method.title, 'row'), cell('td', method.ending),
               cell('td', method.sweeps), cell('td', iterate),
               cell('td', method.rate === '' ? 'sem valor' : method.rate), cell('td', radius));
    row.cells[3].className = 'iterate';
    return row;
  }));
}

// The table shows the history chosen: the run's, or a method's.
function chooseTable() {
  const chosen = state.compared?.methods.find((method) => method.name === tableMethod.value);
  state.tabled = chosen ?? state.history;
  state.firstRow = 0;
  showRows();
}

tableMethod.addEventListener('change', chooseTable);

omegaForm.addEventListener('submit', (submission) => {
  submission.preventDefault();
  const read = readOmega(omega.value);
  omegaRefusal(read.why ?? '');
  if (read.why === undefined)
    compare(read.omega);
  else
    omega.focus();
});
// The field says why it refuses a text as soon as it is left.
omega.addEventListener('change', () => omegaRefusal(readOmega(omega.value).why ?? ''));
useOptimum.addEventListener('click', () => {
  if (state.compared?.optimum !== null && state.compared?.optimum !== undefined) {
    omega.value = omegaText(state.compared.optimum);
    omegaRefusal('');
    compare(state.compared.optimum);
  }
});
stopMethods.addEventListener('click', () => {
  state.methodsStopAsked = true;
  omega.focus();
});
