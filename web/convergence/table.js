// The table of sweeps, a page at a time, and "Baixar CSV".
import {showDecimalRows} from './decimal.js';
import {caption, downloadCsv, firstRows, lastRows, nextRows, previousRows, rowRange, table,
        tableFrame} from './elements.js';
import {state} from './state.js';

// The table's column heads: the sweep, x1..xn, then the three measures.
export function headings() {
  const components = Array.from({length: state.tabled.order}, (_, index) => `x${index + 1}`);
  return ['Iteração', ...components, 'Maior variação', 'Resíduo', 'Variação relativa'];
}

// The row that says where sweeps were left out, across the table.
function gapLine() {
  const line = document.createElement('tr');
  line.className = 'gap';
  const cell = document.createElement('td');
  cell.colSpan = state.tabled.columns;
  cell.textContent = state.tabled.omission();
  line.append(cell);
  return line;
}

export function showRows() {
  const head = document.createElement('tr');
  head.replaceChildren(...headings().map((heading) => {
    const cell = document.createElement('th');
    cell.scope = 'col';
    cell.textContent = heading;
    return cell;
  }));
  table.tHead.replaceChildren(head);
  const omission = state.tabled.omission();
  const title = state.tabled.title ? `Tabela das iterações de ${state.tabled.title}`
    : 'Tabela das iterações';
  caption.textContent = omission === '' ? title : `${title}: ${omission}`;
  const last = Math.min(state.firstRow + state.rowsPerPage, state.tabled.rows);
  const rows = document.createDocumentFragment();
  for (let row = state.firstRow; row < last; ++row) {
    if (row === state.tabled.gapRow && row > 0)
      rows.append(gapLine());
    const line = document.createElement('tr');
    for (let column = 0; column < state.tabled.columns; ++column) {
      const cell = document.createElement(column === 0 ? 'th' : 'td');
      if (column === 0)
        cell.scope = 'row';
      cell.textContent = state.tabled.text(row, column);
      cell.tabIndex = -1;
      cell.dataset.row = String(row);
      cell.dataset.column = String(column);
      line.append(cell);
    }
    rows.append(line);
  }
  // A page that ends just before the gap says so at its foot.
  if (last === state.tabled.gapRow && last > state.firstRow)
    rows.append(gapLine());
  table.tBodies[0].replaceChildren(rows);
  const reachable = table.tBodies[0].querySelector('tr:not(.gap) > *');
  if (reachable)
    reachable.tabIndex = 0;
  showDecimalRows();
  rowRange.textContent = `Linhas ${state.firstRow + 1} a ${last} de ${state.tabled.rows}`;
  // A button that the page turned off would leave the focus on the
  // page's body: it goes to the one that turns back.
  const focused = document.activeElement;
  firstRows.disabled = previousRows.disabled = state.firstRow === 0;
  nextRows.disabled = lastRows.disabled = last >= state.tabled.rows;
  if ([firstRows, previousRows, nextRows, lastRows].includes(focused) && focused.disabled) {
    const back = focused === nextRows || focused === lastRows ? previousRows : nextRows;
    (back.disabled ? tableFrame : back).focus();
  }
}

function turnTo(row) {
  state.firstRow = Math.max(0, Math.min(row, state.tabled.rows - state.rowsPerPage));
  showRows();
}

firstRows.addEventListener('click', () => turnTo(0));
previousRows.addEventListener('click', () => turnTo(state.firstRow - state.rowsPerPage));
nextRows.addEventListener('click', () => turnTo(state.firstRow + state.rowsPerPage));
lastRows.addEventListener('click', () => turnTo(state.tabled.rows));

// Downloads bytes as the file fileName.
export function download(bytes, type, fileName) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], {type: type}));
  link.download = fileName;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// The run's CSV is "iteracoes.csv", a method's "iteracoes-jacobi.csv"
// and so on.
downloadCsv.addEventListener('click', () =>
  download(state.tabled.csv, 'text/csv;charset=utf-8',
           state.tabled.method ? `iteracoes-${state.tabled.method}.csv` : 'iteracoes.csv'));
