// The views made on a click, a choice or a copy, and the clipboard.
import {nextTask} from '../turns.js';
import {decimalRefusal} from './decimal.js';
import {copyStatus, copyTable, decimalFrame, decimalStatus, section, stepView,
        tableFormat} from './elements.js';
import {state} from './state.js';

// What the module makes on a click, a choice or a copy (ExplainCell,
// DecimalReplay and CopyTable in Platform.cpp): one at a time, after the
// history's replay and the methods' comparison, in the background with a
// turn to the page about once a frame. A new run, a new history, a new
// comparison and closing the section stop it; a newer view supersedes an
// older one still waiting (state.workTicket).

export async function stopWork() {
  while (state.working !== null) {
    state.workStopAsked = true;
    await state.working.catch(() => {});
  }
}

// The module's answer to command(...args) (a JSON text, or a table's
// text), or null where it was stopped, superseded or had none.
export async function moduleWork(command, types, args) {
  const ticket = ++state.workTicket;
  const shown = state.history;
  ++state.waits;
  try {
    await stopWork();
    while (state.running || state.replay !== null || state.comparing !== null ||
           state.working !== null) {
      await (state.replay ?? state.comparing ?? state.working ?? nextTask()).catch?.(() => {});
      await nextTask();
      if (ticket !== state.workTicket)
        return null;
    }
  } finally {
    --state.waits;
  }
  if (ticket !== state.workTicket || state.module === null || shown === null ||
      shown !== state.history || !section.open)
    return null;
  state.workStopAsked = false;
  ++state.workBegun;
  state.working = state.module.ccall(command, 'string', types, args, {async: true});
  let text = '';
  try {
    text = await state.working;
  } finally {
    state.working = null;
  }
  return ticket === state.workTicket && shown === state.history && text !== '' ? text : null;
}

export function forgetWork() {
  ++state.workTicket;
  state.workStopAsked = true;
  stepView.hidden = true;
  state.decimal = null;
  decimalFrame.hidden = true;
  decimalStatus.textContent = '';
  decimalRefusal('');
  copyStatus.textContent = '';
}

// The table's source as the module counts it: 0 the run, 1..3 the
// methods in the comparison's order.
export function tabledSource() {
  const index = state.compared?.methods.indexOf(state.tabled) ?? -1;
  return index < 0 ? 0 : index + 1;
}

// text to the clipboard; where says so.
export async function copy(text, where, done) {
  state.lastCopied = text;
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    const field = document.createElement('textarea');
    field.value = text;
    field.className = 'visually-hidden';
    document.body.append(field);
    field.select();
    const copied = document.execCommand('copy');
    field.remove();
    if (!copied) {
      where.textContent = 'O navegador não permitiu copiar para a área de transferência.';
      return;
    }
  }
  where.textContent = done;
}

copyTable.addEventListener('click', async () => {
  copyStatus.textContent = 'Preparando a tabela…';
  const text = await moduleWork('CopyTable', ['number', 'number'],
                                [tabledSource(), Number(tableFormat.value)]);
  if (text === null) {
    copyStatus.textContent = 'A cópia foi interrompida.';
    return;
  }
  await copy(text, copyStatus, `Tabela copiada (${tableFormat.selectedOptions[0].textContent}).`);
});
