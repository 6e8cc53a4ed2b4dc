// The decimal replay beside the run's table.
import {cell} from './check.js';
import {decimalDigits, decimalError, decimalForm, decimalFrame, decimalMode, decimalRounding,
        decimalStatus, decimalTable} from './elements.js';
import {state} from './state.js';
import {moduleWork} from './work.js';

// The digits typed: a whole number from 1 to 15; {digits} or {why} it
// is refused.
function readDigits(text) {
  const trimmed = text.trim();
  if (trimmed === '')
    return {why: 'Escreva quantos algarismos, de 1 a 15.'};
  if (!/^\d+$/.test(trimmed))
    return {why: `“${trimmed}” não é um número inteiro: escreva de 1 a 15 algarismos.`};
  const digits = Number(trimmed);
  if (digits < 1 || digits > 15)
    return {why: `Os algarismos vão de 1 a 15: ${trimmed} está fora.`};
  return {digits};
}

export function decimalRefusal(why) {
  decimalError.textContent = why;
  if (why === '')
    decimalDigits.removeAttribute('aria-invalid');
  else
    decimalDigits.setAttribute('aria-invalid', 'true');
}

decimalForm.addEventListener('submit', async (submission) => {
  submission.preventDefault();
  const read = readDigits(decimalDigits.value);
  decimalRefusal(read.why ?? '');
  if (read.why !== undefined) {
    decimalDigits.focus();
    return;
  }
  decimalStatus.textContent = 'Refazendo as iterações em aritmética decimal…';
  const text = await moduleWork('DecimalReplay', ['number', 'number', 'number'],
                                [read.digits, Number(decimalMode.value),
                                 Number(decimalRounding.value)]);
  if (text === null) {
    if (decimalStatus.textContent.startsWith('Refazendo'))
      decimalStatus.textContent =
        'A aritmética decimal foi interrompida: “Refazer em decimal” a faz de novo.';
    return;
  }
  const made = JSON.parse(text);
  const mode = decimalMode.selectedOptions[0].textContent;
  const rounding = decimalRounding.selectedOptions[0].textContent;
  state.decimal = {rows: new Map(made.rows.map((row) => [Number(row[0]), row])),
                   first: made.differs ? made.first : -1,
                   title: `${read.digits} ${mode}, ${rounding}`};
  decimalStatus.textContent = made.line;
  showDecimalRows();
});
decimalDigits.addEventListener('change', () =>
  decimalRefusal(readDigits(decimalDigits.value).why ?? ''));

// The decimal replay's rows of the sweeps that the table's page shows,
// beside it; the first that differs from the run's marked. It stands
// beside the run's own table only.
export function showDecimalRows() {
  decimalFrame.hidden = state.decimal === null || state.tabled !== state.history;
  if (decimalFrame.hidden)
    return;
  decimalTable.caption.textContent = `Em aritmética decimal (${state.decimal.title})`;
  const head = document.createElement('tr');
  const components = Array.from({length: state.history.order}, (_, index) => `x${index + 1}`);
  head.append(...['Iteração', ...components, 'Maior variação', 'Variação relativa']
    .map((heading) => cell('th', heading, 'col')));
  decimalTable.tHead.replaceChildren(head);
  const last = Math.min(state.firstRow + state.rowsPerPage, state.tabled.rows);
  const rows = [];
  for (let row = state.firstRow; row < last; ++row) {
    const made = state.decimal.rows.get(state.tabled.sweep(row));
    if (!made)
      continue;
    const line = document.createElement('tr');
    line.append(cell('th', made[0], 'row'), ...made.slice(1, -1).map((text) => cell('td', text)));
    if (state.tabled.sweep(row) === state.decimal.first)
      line.className = 'differs';
    rows.push(line);
  }
  decimalTable.tBodies[0].replaceChildren(...rows);
}
