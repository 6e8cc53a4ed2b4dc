// The form "Método Jacobi" with its text area and the buttons "Limpar" and
// "Executar", its dialogs, and its side of the run's platform operations
// (formOperations; Platform.cpp calls them as Module.page): the modal input
// dialog, the line append, the decimal separator, the sweeps' progress box
// and the error box.
import {nextTask} from './turns.js';

// The keys typed while the run is on its way to its next dialog (see
// "keys typed between dialogs" below).
const typedAhead = [];

const element = (id) => document.getElementById(id);
const form1 = element('Form1');
const memo1 = element('Memo1');
const button1 = element('Button1');
const button2 = element('Button2');
const inputDialog = element('InputDialog');
const inputCaption = element('InputCaption');
const promptLabel = element('Prompt');
const edit = element('Edit');
const cancel = element('Cancel');
const errorBox = element('ErrorBox');
const errorCaption = element('ErrorCaption');
const errorText = element('ErrorText');
const errorOK = element('ErrorOK');
const sweepProgress = element('SweepProgress');
const count = element('Count');
const bar = element('Bar');
const parar = element('Parar');

// ------------------------------------------------------------ addLine

// Lines wait here and go into the text area once per frame (and before
// anything is shown): one append per line would copy the whole text each
// time.
let pending = '';
let flushRequested = false;
// How long the last append took, and when it ended (flushLater).
let flushCost = 0;
let flushEnd = 0;

function flush() {
  if (pending === '')
    return;
  // Inserted at the end, the caret after it, and the newest line in view.
  const end = memo1.value.length;
  const start = performance.now();
  memo1.setRangeText(pending, end, end, 'end');
  pending = '';
  memo1.scrollTop = memo1.scrollHeight;
  flushEnd = performance.now();
  flushCost = flushEnd - start;
}

function endsWithBreak() {
  if (pending !== '')
    return pending.endsWith('\n');
  return memo1.value === '' || memo1.value.endsWith('\n');
}

// Appends text as a new last line; when the last line has no line break
// (the user typed it), the break comes first and an empty text only ends
// that line.
function addLine(text) {
  pending += endsWithBreak() ? text + '\n' : '\n' + text;
  if (!flushRequested) {
    flushRequested = true;
    flushLater(() => {
      flushRequested = false;
      flush();
    });
  }
}

// An append lays out the whole text area again, which grows slower with
// every line: after an append that took long the next waits, so that
// appending takes at most a quarter of the time and a long transcript
// does not slow the dialogs (its lines then come a few at a time).

function flushLater(append) {
  const wait = flushEnd + 3 * flushCost - performance.now();
  if (wait > 0)
    setTimeout(() => requestAnimationFrame(append), wait);
  else
    requestAnimationFrame(append);
}

// ------------------------------------------------ the decimal separator

// The decimal separator of the browser's language: one character, "."
// when the language gives none or a longer one.
function readSeparator() {
  try {
    const part = new Intl.NumberFormat(navigator.language)
      .formatToParts(1.5)
      .find((each) => each.type === 'decimal');
    const characters = part ? Array.from(part.value) : [];
    if (characters.length === 1)
      return characters[0].codePointAt(0);
  } catch {
    // An unknown language tag: the default below.
  }
  return 0x2e;
}

let separator = readSeparator();
window.addEventListener('languagechange', () => {
  separator = readSeparator();
});

// ------------------------------------------------------ the dialogs

// Shows dialog modally (the rest of the page takes no input) with the
// focus on focused; resolves with the dialog's return value once it closes.
function showModal(dialog, focused) {
  endQuestions();
  flush();
  dialog.returnValue = '';
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => resolve(dialog.returnValue), {once: true});
    dialog.showModal();
    focused.focus();
    // After the caller's own set-up (the edit box's text selected).
    queueMicrotask(() => deliverTypedAhead(dialog));
  });
}

// The input dialog: the typed text when confirmed (OK, or Return in the
// edit box), defaultValue otherwise (Cancel, Escape). The prompt labels the
// edit box; the caption does where the prompt is empty.
async function askText(caption, promptText, defaultValue) {
  inputCaption.textContent = caption;
  promptLabel.textContent = promptText;
  edit.setAttribute('aria-labelledby', promptText !== '' ? 'Prompt' : 'InputCaption');
  edit.value = defaultValue;
  const shown = nextAnswer();
  edit.select();
  return (await shown) === 'ok' ? edit.value : defaultValue;
}

cancel.addEventListener('click', () => inputDialog.close(''));

// The input dialog stays up from one question to the next: the run asks
// again at once, and opening a modal dialog, or closing one, restyles
// the whole page (the text area with it, whose cost grows with its
// text). The answer to the question shown goes to answered; it is null
// between two questions.
let answered = null;

// Shows the input dialog for the next question, or keeps it up from the
// question before; resolves with "ok" when confirmed, "" otherwise.
function nextAnswer() {
  const answer = new Promise((resolve) => {
    answered = resolve;
  });
  if (inputDialog.open) {
    // Focused again, so that a screen reader reads the new question.
    edit.blur();
    edit.focus();
    queueMicrotask(() => deliverTypedAhead(inputDialog));
  } else {
    showModal(inputDialog, edit);
  }
  return answer;
}

function giveAnswer(value) {
  const resolve = answered;
  answered = null;
  if (resolve !== null)
    resolve(value);
}

// Closes the input dialog kept up after the last question, before
// anything else is shown or the run ends.
function endQuestions() {
  if (inputDialog.open && answered === null)
    inputDialog.close();
}

// Return or OK confirms; Cancel, Escape and closing decline.
inputDialog.querySelector('form').addEventListener('submit', (submission) => {
  submission.preventDefault();
  giveAnswer('ok');
});
inputDialog.addEventListener('close', () => giveAnswer(inputDialog.returnValue));

// The error box: the stop icon, the message and OK.
async function showErrorBox(caption, text) {
  errorCaption.textContent = caption;
  errorText.textContent = text;
  await showModal(errorBox, errorOK);
}

errorOK.addEventListener('click', () => errorBox.close('ok'));

// ------------------------------------------------------ the sweeps

// After this long the sweeps show the progress box (milliseconds).
const progressDelay = 500;
let sweeping = false;
let sweepStart = 0;
let stopRequested = false;

function beginSweeps() {
  endQuestions();
  flush();
  // A caret or selection in the transcript (the text area takes the focus
  // when the page loads) costs the browser a walk through the whole text
  // at every frame, which had the sweeps of a long transcript wait half
  // their time: they run without one.
  document.getSelection()?.removeAllRanges();
  typedAhead.length = 0;
  sweeping = true;
  stopRequested = false;
  sweepStart = performance.now();
  // The last run's sweeps as a measure of the browser's performance
  // timeline (its developer tools and the benchmarks read it).
  performance.clearMarks('Sweeps');
  performance.clearMeasures('Sweeps');
  performance.mark('Sweeps');
}

// The run's turn to the page, about once a frame: shows the progress box
// once the sweeps have lasted progressDelay; 1 when they are to stop.
async function sweepsYield(sweepCount, maxIterations) {
  if (performance.now() - sweepStart >= progressDelay) {
    count.textContent = `Iteração ${sweepCount} de ${maxIterations}`;
    bar.max = Math.max(maxIterations, 1);
    bar.value = sweepCount;
    if (!sweepProgress.open) {
      sweepProgress.showModal();
      parar.focus();
    }
  }
  await nextTask();
  return stopRequested ? 1 : 0;
}

function endSweeps() {
  performance.measure('Sweeps', 'Sweeps');
  sweeping = false;
  if (sweepProgress.open)
    sweepProgress.close();
}

// "Parar", Escape and closing the box stop the sweeps.
parar.addEventListener('click', () => {
  stopRequested = true;
});
sweepProgress.addEventListener('close', () => {
  if (sweeping)
    stopRequested = true;
});

// ------------------------------------------------------ the form

let module = null;
let running = false;
// What the other parts do before a run and after it (main.js).
let runHooks = {before: async () => {}, after: () => {}};
export function setRunHooks(before, after) {
  runHooks = {before, after};
}

// "Limpar": empties the text area.
function button1Click() {
  pending = '';
  memo1.value = '';
}

// One command of the module: "Executar" ('Button2Click'), or one of
// answers.js. Platform.cpp shows the error that ends it. The form takes
// no input until it is over; then focusAfter has the focus. Nothing
// happens while a run is under way.
export async function run(command, focusAfter = button2) {
  if (running || module === null)
    return;
  running = true;
  typedAhead.length = 0;
  form1.inert = true;
  try {
    await runHooks.before();
    await module.ccall(command, null, [], [], {async: true});
  } finally {
    endQuestions();
    flush();
    form1.inert = false;
    running = false;
    focusAfter.focus();
    runHooks.after();
  }
}

// The text area has the focus when the page opens, as in the window.
memo1.focus();
button1.addEventListener('click', button1Click);
button2.addEventListener('click', () => run('Button2Click'));

// ------------------------------------------- keys typed between dialogs

// While the run is on its way from one dialog to the next, the keys typed
// wait in typedAhead, as in the window's message queue, and reach the next
// dialog in order; none of them goes to the form. Keys typed during the
// sweeps or left over when the run ends are dropped: the form took no
// input.

function takesKeys(dialog) {
  return dialog.open && (dialog !== inputDialog || answered !== null);
}

// The keys a dialog takes: characters (AltGr's too), Return, Escape and
// Backspace; the browser's own (with Ctrl, Alt or Meta, function keys)
// stay its own.
function dialogKey(press) {
  const plain = press.getModifierState('AltGraph') ||
                (!press.ctrlKey && !press.altKey && !press.metaKey);
  return plain && (Array.from(press.key).length === 1 ||
                   ['Enter', 'Escape', 'Backspace'].includes(press.key));
}

function typeAhead(press) {
  if (!running || press.isComposing || !dialogKey(press) ||
      [inputDialog, errorBox, sweepProgress].some(takesKeys))
    return;
  press.preventDefault();
  press.stopPropagation();
  if (!sweeping)
    typedAhead.push(press.key);
}

// Puts text in place of the edit box's selection, as typing does, within
// its length limit.
function typeInto(box, text) {
  const start = box.selectionStart;
  const end = box.selectionEnd;
  if (box.value.length - (end - start) + text.length <= box.maxLength)
    box.setRangeText(text, start, end, 'end');
}

// Backspace: the selection, or the character before the caret.
function eraseBack(box) {
  let start = box.selectionStart;
  const end = box.selectionEnd;
  if (start === end && start > 0)
    start -= /[\uDC00-\uDFFF]/.test(box.value[start - 1]) && start > 1 ? 2 : 1;
  box.setRangeText('', start, end, 'end');
}

// Hands the keys waiting to dialog, just shown, until one of them closes
// it; the rest wait for the dialog after it.
function deliverTypedAhead(dialog) {
  while (typedAhead.length > 0 && takesKeys(dialog)) {
    const key = typedAhead.shift();
    if (dialog === inputDialog) {
      if (key === 'Enter')
        giveAnswer('ok');
      else if (key === 'Escape')
        inputDialog.close('');
      else if (key === 'Backspace')
        eraseBack(edit);
      else if (Array.from(key).length === 1)
        typeInto(edit, key);
    } else if (key === 'Enter' || key === 'Escape' || key === ' ') {
      dialog.close('ok');
    }
  }
}

document.addEventListener('keydown', typeAhead, true);

// A click on the dimmed page or on the dialog's frame leaves the focus
// where it is (in the edit box), as in the window.
function keepFocus(press) {
  if (!press.target.closest('input, button'))
    press.preventDefault();
}

for (const dialog of [inputDialog, errorBox, sweepProgress])
  dialog.addEventListener('mousedown', keepFocus);

// The form's side of the run's operations.
export const formOperations = {
  askText,
  addLine,
  decimalSeparator: () => separator,
  beginSweeps,
  sweepsYield,
  endSweeps,
  showErrorBox,
};

// Whether a run is under way.
export const busy = () => running;

// The module, once loaded (main.js); ready resolves then.
let resolveReady;
export const ready = new Promise((resolve) => {
  resolveReady = resolve;
});
export function attach(loaded) {
  module = loaded;
  button2.disabled = false;
  resolveReady();
}
