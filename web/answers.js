// The page's answer files, beside the form: "Abrir respostas…" and a file
// dropped on the page run the answers of a file, "Salvar respostas"
// downloads the answers of the last run, "Exemplos" runs a ready file. The
// run itself reads and writes the files (Platform.cpp): this hands it the
// file chosen and takes the one it writes. Builds on page.js.
'use strict';

(() => {
  const Element = (Id) => document.getElementById(Id);
  const OpenAnswers = Element('OpenAnswers');
  const AnswerFile = Element('AnswerFile');
  const SaveAnswers = Element('SaveAnswers');
  const Examples = Element('Examples');
  const ExampleButtons = [...Examples.querySelectorAll('button')];
  const {Page, Run, Busy, Loading} = window.JacobiForm;

  // The file (or Blob) that the next run reads.
  let Given = null;

  // A run answered by File, once the module has loaded, with the focus on
  // Focus afterwards; nothing while a run is under way.
  function RunFile(File, Focus) {
    Loading.then(() => {
      if (Busy())
        return;
      Given = File;
      Run('RunAnswerFile', Focus);
    });
  }

  // The check's reordered system runs through here (convergence.js).
  window.JacobiForm.RunFile = RunFile;

  // ------------------------------------------------- the run's operations

  // The given file's first Limit bytes.
  Page.ReadAnswerFile = async (Limit) => {
    const File = Given;
    Given = null;
    return new Uint8Array(await File.slice(0, Limit).arrayBuffer());
  };

  // Downloads Bytes as the file "respostas.txt".
  Page.SaveAnswerFile = (Bytes) => {
    const Address = URL.createObjectURL(new Blob([Bytes], {type: 'text/plain'}));
    const Link = document.createElement('a');
    Link.href = Address;
    Link.download = 'respostas.txt';
    Link.hidden = true;
    document.body.append(Link);
    Link.click();
    Link.remove();
    // Long after the download has taken its copy.
    setTimeout(() => URL.revokeObjectURL(Address), 60000);
  };

  // The last run took Count answers: "Salvar respostas" has something to
  // save once there is one.
  Page.AnswersKept = (Count) => {
    SaveAnswers.disabled = Count === 0;
  };

  // ------------------------------------------------------- the commands

  OpenAnswers.addEventListener('click', () => AnswerFile.click());
  AnswerFile.addEventListener('change', () => {
    const [File] = AnswerFile.files;
    // The same file may be chosen again.
    AnswerFile.value = '';
    if (File)
      RunFile(File, OpenAnswers);
  });

  SaveAnswers.addEventListener('click', () => Run('SaveAnswers', SaveAnswers));

  // An example's button runs its text (examples.js) and closes the list, as
  // Escape and a click elsewhere do.
  const ExamplesSummary = Examples.querySelector('summary');
  for (const Button of ExampleButtons)
    Button.addEventListener('click', () => {
      Examples.open = false;
      RunFile(new Blob([window.JacobiExamples[Button.dataset.example]]), ExamplesSummary);
    });
  Examples.addEventListener('keydown', (Event) => {
    if (Event.key === 'Escape' && Examples.open) {
      Examples.open = false;
      ExamplesSummary.focus();
    }
  });
  document.addEventListener('click', (Event) => {
    if (Examples.open && !Examples.contains(Event.target))
      Examples.open = false;
  });

  // A file dropped anywhere on the page is run: exactly one file, and not
  // while a run is under way. The browser never opens it in the page's
  // place; text dragged into the text area is inserted there as usual.
  const CarriesFiles = (Event) => Event.dataTransfer !== null && Event.dataTransfer.types.includes('Files');
  for (const Type of ['dragenter', 'dragover'])
    document.addEventListener(Type, (Event) => {
      if (!CarriesFiles(Event))
        return;
      Event.preventDefault();
      Event.dataTransfer.dropEffect = Busy() ? 'none' : 'copy';
    });
  document.addEventListener('drop', (Event) => {
    if (!CarriesFiles(Event))
      return;
    Event.preventDefault();
    const Files = Event.dataTransfer.files;
    if (Files.length === 1)
      RunFile(Files[0]);
  });

  Loading.then(() => {
    OpenAnswers.disabled = false;
    for (const Button of ExampleButtons)
      Button.disabled = false;
  });
})();
