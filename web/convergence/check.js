// The check of the run's system, laid out to be read.
import {runFile} from '../answers.js';
import {checkLines, checkTools, downloadReordered, downloadReport,
        runReordered} from './elements.js';
import {state} from './state.js';
import {download} from './table.js';

// The check laid out to be read, every line of it as jacobi-console
// --check writes it, in its order: the verdict and the dominant rows
// first; then the criteria as a table of their values a row, beside the
// spectral radii, the update order, the row order, how the run ended and
// the rate. The criteria's own lines stay, for a screen reader, out of
// sight beside their table. Lines of no known role are listed as they
// are.
const verdictRoles = ['verdict', 'dominant', 'zero_diagonal'];
const criteriaRoles = ['rows', 'columns', 'sassenfeld'];

// A table's cell: tag "th" (with its scope, "col" or "row") or "td".
export function cell(tag, text, scope) {
  const made = document.createElement(tag);
  made.textContent = text;
  if (scope)
    made.scope = scope;
  return made;
}

export function list(className, lines) {
  const items = document.createElement('ul');
  items.className = className;
  items.append(...lines.map((line) => {
    const item = document.createElement('li');
    item.textContent = line;
    return item;
  }));
  return items;
}

export function showCheck() {
  const lines = state.history?.check ?? [];
  const roles = state.history?.roles ?? [];
  const of = (wanted) => lines.filter((_, index) => wanted.includes(roles[index] ?? 'text'));
  const verdict = of(verdictRoles);
  const criteria = of(criteriaRoles);
  const facts = lines.filter((_, index) =>
    ![...verdictRoles, ...criteriaRoles].includes(roles[index]));
  const parts = [];
  if (verdict.length > 0)
    parts.push(list('check-verdict', verdict));
  const grid = document.createElement('div');
  grid.className = 'check-grid';
  if (criteria.length === criteriaRoles.length) {
    const block = document.createElement('div');
    block.className = 'check-criteria';
    block.append(criteriaTable(criteria), list('visually-hidden', criteria));
    grid.append(block);
  }
  if (facts.length > 0)
    grid.append(list('check-facts', facts));
  parts.push(grid);
  checkLines.replaceChildren(...(lines.length > 0 ? parts : []));
  checkTools.hidden = state.history === null;
  // With a system, the report waits for the methods' comparison, which
  // it holds.
  downloadReport.disabled = roles.includes('update');
  const reorders = state.history !== null && state.history.reordered.length > 0 &&
                   roles.includes('reorder');
  runReordered.hidden = downloadReordered.hidden = !reorders;
}

// The criteria's table: a row for each i with αi, α'i and βi as the
// lines write them, and each criterion's verdict at its foot, the end of
// its line ("Vale: …", "Não vale: …").
function criteriaTable(lines) {
  const order = state.history.criteria.length / criteriaRoles.length;
  const frame = document.createElement('div');
  frame.className = 'table-frame';
  frame.tabIndex = 0;
  frame.setAttribute('role', 'region');
  frame.setAttribute('aria-labelledby', 'CriteriaCaption');
  const table = document.createElement('table');
  table.id = 'CriteriaTable';
  const caption = table.createCaption();
  caption.id = 'CriteriaCaption';
  caption.textContent = 'Critérios de convergência';
  const row = (...cells) => {
    const line = document.createElement('tr');
    line.append(...cells);
    return line;
  };
  const headings = ['αi (linhas)', "α'i (colunas)", 'βi (Sassenfeld)'];
  table.createTHead().append(row(cell('th', 'i', 'col'),
                                 ...headings.map((heading) => cell('th', heading, 'col'))));
  const body = table.createTBody();
  for (let i = 0; i < order; ++i)
    body.append(row(cell('th', String(i + 1), 'row'),
                    ...criteriaRoles.map((_, criterion) =>
                      cell('td', state.history.criteria[criterion * order + i]))));
  const verdict = (line) => {
    const at = Math.max(line.lastIndexOf('. Vale: '), line.lastIndexOf('. Não vale: '));
    return at < 0 ? '' : line.slice(at + 2);
  };
  table.createTFoot().append(row(cell('th', 'Veredito', 'row'),
                                 ...lines.map((line) => cell('td', verdict(line)))));
  frame.append(table);
  return frame;
}

// The reordered system runs at once, as "Abrir respostas…" runs a file
// (answers.js): its transcript in the text area, its history here, and
// "Salvar respostas" then saves it.
runReordered.addEventListener('click', () => runFile(new Blob([state.history.reordered])));
downloadReordered.addEventListener('click', () =>
  download(state.history.reordered, 'text/plain;charset=utf-8', 'respostas-reordenadas.txt'));
downloadReport.addEventListener('click', () =>
  download(state.compared?.report ?? state.history.report, 'application/json;charset=utf-8',
           'relatorio.json'));
