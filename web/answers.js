// The page's answer files, beside the form: "Abrir respostas…" and a file
// dropped on the page run the answers of a file, "Salvar respostas"
// downloads the answers of the last run, "Exemplos" runs a ready file. The
// run itself reads and writes the files (Platform.cpp): this hands it the
// file chosen and takes the one it writes (answerOperations).
import {examples} from './examples.js';
import {busy, ready, run} from './form.js';

const element = (id) => document.getElementById(id);
const openAnswers = element('OpenAnswers');
const answerFile = element('AnswerFile');
const saveAnswers = element('SaveAnswers');
const examplesList = element('Examples');
const exampleButtons = [...examplesList.querySelectorAll('button')];

// The file (or Blob) that the next run reads.
let given = null;

// A run answered by file, once the module has loaded, with the focus on
// focusAfter afterwards; nothing while a run is under way. (The check's
// reordered system runs through here too.)
export function runFile(file, focusAfter) {
  ready.then(() => {
    if (busy())
      return;
    given = file;
    run('RunAnswerFile', focusAfter);
  });
}

// ------------------------------------------------- the run's operations

// The answer files' side of the run's operations.
export const answerOperations = {
  // The given file's first limit bytes.
  async readAnswerFile(limit) {
    const file = given;
    given = null;
    return new Uint8Array(await file.slice(0, limit).arrayBuffer());
  },

  // Downloads bytes as the file "respostas.txt".
  saveAnswerFile(bytes) {
    const address = URL.createObjectURL(new Blob([bytes], {type: 'text/plain'}));
    const link = document.createElement('a');
    link.href = address;
    link.download = 'respostas.txt';
    link.hidden = true;
    document.body.append(link);
    link.click();
    link.remove();
    // Long after the download has taken its copy.
    setTimeout(() => URL.revokeObjectURL(address), 60000);
  },

  // The last run took count answers: "Salvar respostas" has something to
  // save once there is one.
  answersKept(count) {
    saveAnswers.disabled = count === 0;
  },
};

// ------------------------------------------------------- the commands

openAnswers.addEventListener('click', () => answerFile.click());
answerFile.addEventListener('change', () => {
  const [file] = answerFile.files;
  // The same file may be chosen again.
  answerFile.value = '';
  if (file)
    runFile(file, openAnswers);
});

saveAnswers.addEventListener('click', () => run('SaveAnswers', saveAnswers));

// An example's button runs its text (examples.js) and closes the list, as
// Escape and a click elsewhere do.
const examplesSummary = examplesList.querySelector('summary');
for (const button of exampleButtons)
  button.addEventListener('click', () => {
    examplesList.open = false;
    runFile(new Blob([examples[button.dataset.example]]), examplesSummary);
  });
examplesList.addEventListener('keydown', (press) => {
  if (press.key === 'Escape' && examplesList.open) {
    examplesList.open = false;
    examplesSummary.focus();
  }
});
document.addEventListener('click', (click) => {
  if (examplesList.open && !examplesList.contains(click.target))
    examplesList.open = false;
});

// A file dropped anywhere on the page is run: exactly one file, and not
// while a run is under way. The browser never opens it in the page's
// place; text dragged into the text area is inserted there as usual.
const carriesFiles = (drag) =>
  drag.dataTransfer !== null && drag.dataTransfer.types.includes('Files');
for (const type of ['dragenter', 'dragover'])
  document.addEventListener(type, (drag) => {
    if (!carriesFiles(drag))
      return;
    drag.preventDefault();
    drag.dataTransfer.dropEffect = busy() ? 'none' : 'copy';
  });
document.addEventListener('drop', (drag) => {
  if (!carriesFiles(drag))
    return;
  drag.preventDefault();
  const files = drag.dataTransfer.files;
  if (files.length === 1)
    runFile(files[0]);
});

ready.then(() => {
  openAnswers.disabled = false;
  for (const button of exampleButtons)
    button.disabled = false;
});
