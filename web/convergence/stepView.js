// "Passo a passo": a cell's sweep and row step by step, and the exact values.
import {byId, exactChoice, exactValue, stepLines, stepPlain, stepStatus, stepTitle, stepView, table,
        tableFrame} from './elements.js';
import {state} from './state.js';
import {headings} from './table.js';
import {copy, moduleWork, tabledSource} from './work.js';

// A cell's sweep and row: a component's column its row i, any other
// column the sweep's first row.
async function explainCell(cell) {
  const row = Number(cell.dataset.row);
  const column = Number(cell.dataset.column);
  const source = state.tabled;
  const sweep = source.sweep(row);
  const line = column >= 1 && column <= source.order ? column : 1;
  const value = column === 0 ? NaN : source.value(row, column);
  const heading = column === 0 ? `iteração ${sweep}`
    : `${headings()[column]} da iteração ${sweep}`;
  stepView.hidden = false;
  stepTitle.textContent = sweep === 0 ? `Valor exato: ${heading} (a solução inicial)`
    : `Passo a passo${source.title ? ` (${source.title})` : ''}: ` +
      `iteração ${sweep}, linha ${line}`;
  stepStatus.textContent = 'Calculando o passo a passo…';
  stepLines.textContent = '';
  stepPlain.textContent = '';
  exactChoice.replaceChildren();
  exactValue.replaceChildren();
  stepLines.hidden = sweep === 0;
  stepTitle.focus();
  const text = await moduleWork('ExplainCell', ['number', 'number', 'number', 'number', 'number'],
                                [tabledSource(), sweep, line, value, Number.isNaN(value) ? 0 : 1]);
  if (text === null) {
    if (!stepView.hidden && stepStatus.textContent.startsWith('Calculando'))
      stepStatus.textContent = 'O passo a passo foi interrompido: clique na célula de novo.';
    return;
  }
  const made = JSON.parse(text);
  stepStatus.textContent = '';
  stepLines.textContent = made.lines.join('\n');
  if (made.plain) {
    const plain = made.plain;
    const here = plain.value !== undefined && sweep > 0 && column >= 1 && column <= source.order
      ? ` Aqui, em double simples, x${line}^(${sweep}) seria ${plain.value} ` +
        `(exatamente ${plain.exact}).` : '';
    stepPlain.textContent = `${plain.line}.${here}`.replace('..', '.');
  }
  const numbers = [...(made.cell ? [{...made.cell, name: heading}] : []), ...made.numbers];
  exactChoice.replaceChildren(...numbers.map((number, index) =>
    new Option(number.name, String(index))));
  exactChoice.numbers = numbers;
  showExact();
}

// The exact value of the number chosen: every digit, its hexadecimal
// form, its neighbours and ulp; what was typed and the error of storing
// it.
function showExact() {
  const number = exactChoice.numbers?.[exactChoice.selectedIndex];
  const items = [];
  const item = (term, text) => {
    if (text === undefined || text === '')
      return;
    const termElement = document.createElement('dt');
    termElement.textContent = term;
    const valueElement = document.createElement('dd');
    valueElement.textContent = text;
    items.push(termElement, valueElement);
  };
  if (number) {
    item(number.extended ? 'Valor exato (estendido, não arredondado)' : 'Valor exato armazenado',
         number.exact);
    item('Hexadecimal', number.hex);
    item('Double anterior', number.below);
    item('Double seguinte', number.above);
    item('ulp (distância ao próximo double, afastando-se do zero)', number.ulp);
    item('Digitado', number.typed);
    item('Erro da conversão (armazenado − digitado)', number.error);
  }
  exactValue.replaceChildren(...items);
}

exactChoice.addEventListener('change', showExact);

table.tBodies[0].addEventListener('click', (click) => {
  const cell = click.target.closest('[data-row]');
  if (cell) {
    reach(cell);
    explainCell(cell);
  }
});

// The cell keeps the table's one place in the tab order.
function reach(cell) {
  for (const each of table.tBodies[0].querySelectorAll('[tabindex="0"]'))
    each.tabIndex = -1;
  cell.tabIndex = 0;
  cell.focus();
}

table.tBodies[0].addEventListener('keydown', (press) => {
  const cell = press.target.closest('[data-row]');
  if (!cell)
    return;
  if (press.key === 'Enter' || press.key === ' ') {
    press.preventDefault();
    explainCell(cell);
    return;
  }
  const moves = {ArrowLeft: [0, -1], ArrowRight: [0, 1], ArrowUp: [-1, 0], ArrowDown: [1, 0]};
  const move = moves[press.key];
  if (!move)
    return;
  press.preventDefault();
  const row = Number(cell.dataset.row) + move[0];
  const column = Number(cell.dataset.column) + move[1];
  const next = table.tBodies[0].querySelector(`[data-row="${row}"][data-column="${column}"]`);
  if (next)
    reach(next);
});

byId('CloseStep').addEventListener('click', () => {
  if (stepStatus.textContent.startsWith('Calculando')) {
    ++state.workTicket;
    state.workStopAsked = true;
  }
  stepView.hidden = true;
  (table.tBodies[0].querySelector('[tabindex="0"]') ?? tableFrame).focus();
});
byId('CopyStep').addEventListener('click', () =>
  copy(stepLines.textContent + '\n', stepStatus, 'Passo a passo copiado.'));
