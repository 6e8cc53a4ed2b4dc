// The page that hosts the run: the form "Método Jacobi" with its text area
// and the buttons "Limpar" and "Executar", and the page's side of the
// run's platform operations (Platform.cpp calls them as Module.Page): the
// modal input dialog, the line append, the decimal separator, the sweeps'
// progress box and the error box.
'use strict';

(() => {
  const Element = (Id) => document.getElementById(Id);
  const Form1 = Element('Form1');
  const Memo1 = Element('Memo1');
  const Button1 = Element('Button1');
  const Button2 = Element('Button2');
  const InputDialog = Element('InputDialog');
  const InputCaption = Element('InputCaption');
  const Prompt = Element('Prompt');
  const Edit = Element('Edit');
  const Cancel = Element('Cancel');
  const ErrorBox = Element('ErrorBox');
  const ErrorCaption = Element('ErrorCaption');
  const ErrorText = Element('ErrorText');
  const ErrorOK = Element('ErrorOK');
  const SweepProgress = Element('SweepProgress');
  const Count = Element('Count');
  const Bar = Element('Bar');
  const Parar = Element('Parar');

  // ------------------------------------------------------------ AddLine

  // Lines wait here and go into the text area once per frame (and before
  // anything is shown): one append per line would copy the whole text each
  // time.
  let Pending = '';
  let FlushRequested = false;

  function Flush() {
    if (Pending === '')
      return;
    // Inserted at the end, the caret after it, and the newest line in view.
    const End = Memo1.value.length;
    Memo1.setRangeText(Pending, End, End, 'end');
    Pending = '';
    Memo1.scrollTop = Memo1.scrollHeight;
  }

  function EndsWithBreak() {
    if (Pending !== '')
      return Pending.endsWith('\n');
    return Memo1.value === '' || Memo1.value.endsWith('\n');
  }

  // Appends Text as a new last line; when the last line has no line break
  // (the user typed it), the break comes first and an empty Text only ends
  // that line.
  function AddLine(Text) {
    Pending += EndsWithBreak() ? Text + '\n' : '\n' + Text;
    if (!FlushRequested) {
      FlushRequested = true;
      requestAnimationFrame(() => {
        FlushRequested = false;
        Flush();
      });
    }
  }

  // ------------------------------------------------ the decimal separator

  // The decimal separator of the browser's language: one character, "."
  // when the language gives none or a longer one.
  function ReadSeparator() {
    try {
      const Part = new Intl.NumberFormat(navigator.language)
        .formatToParts(1.5)
        .find((Each) => Each.type === 'decimal');
      const Characters = Part ? Array.from(Part.value) : [];
      if (Characters.length === 1)
        return Characters[0].codePointAt(0);
    } catch (Error) {
      // An unknown language tag: the default below.
    }
    return 0x2e;
  }

  let Separator = ReadSeparator();
  window.addEventListener('languagechange', () => {
    Separator = ReadSeparator();
  });

  // ------------------------------------------------------ the dialogs

  // Shows Dialog modally (the rest of the page takes no input) with the
  // focus on Focus; resolves with the dialog's return value once it closes.
  function ShowModal(Dialog, Focus) {
    Flush();
    Dialog.returnValue = '';
    return new Promise((Resolve) => {
      Dialog.addEventListener('close', () => Resolve(Dialog.returnValue), {once: true});
      Dialog.showModal();
      Focus.focus();
    });
  }

  // The input dialog: the typed text when confirmed (OK, or Return in the
  // edit box), Default otherwise (Cancel, Escape). The prompt labels the
  // edit box; the caption does where the prompt is empty.
  async function AskText(Caption, PromptText, Default) {
    InputCaption.textContent = Caption;
    Prompt.textContent = PromptText;
    Edit.setAttribute('aria-labelledby', PromptText !== '' ? 'Prompt' : 'InputCaption');
    Edit.value = Default;
    const Shown = ShowModal(InputDialog, Edit);
    Edit.select();
    return (await Shown) === 'ok' ? Edit.value : Default;
  }

  Cancel.addEventListener('click', () => InputDialog.close(''));

  // The error box: the stop icon, the message and OK.
  async function ShowErrorBox(Caption, Text) {
    ErrorCaption.textContent = Caption;
    ErrorText.textContent = Text;
    await ShowModal(ErrorBox, ErrorOK);
  }

  ErrorOK.addEventListener('click', () => ErrorBox.close('ok'));

  // ------------------------------------------------------ the sweeps

  // After this long the sweeps show the progress box (milliseconds).
  const ProgressDelay = 500;
  let Sweeping = false;
  let SweepStart = 0;
  let StopRequested = false;

  // Lets the browser repaint, deliver input and run the page's timers:
  // resumes in a task queued behind them.
  function NextTask() {
    return new Promise((Resolve) => setTimeout(Resolve, 0));
  }

  function BeginSweeps() {
    Flush();
    Sweeping = true;
    StopRequested = false;
    SweepStart = performance.now();
  }

  // The run's turn to the page, about once a frame: shows the progress box
  // once the sweeps have lasted ProgressDelay; 1 when they are to stop.
  async function Yield(SweepCount, MaxIterations) {
    if (performance.now() - SweepStart >= ProgressDelay) {
      Count.textContent = `Iteração ${SweepCount} de ${MaxIterations}`;
      Bar.max = Math.max(MaxIterations, 1);
      Bar.value = SweepCount;
      if (!SweepProgress.open) {
        SweepProgress.showModal();
        Parar.focus();
      }
    }
    await NextTask();
    return StopRequested ? 1 : 0;
  }

  function EndSweeps() {
    Sweeping = false;
    if (SweepProgress.open)
      SweepProgress.close();
  }

  // "Parar", Escape and closing the box stop the sweeps.
  Parar.addEventListener('click', () => {
    StopRequested = true;
  });
  SweepProgress.addEventListener('close', () => {
    if (Sweeping)
      StopRequested = true;
  });

  // ------------------------------------------------------ the form

  let Module = null;
  let Running = false;

  // "Limpar": empties the text area.
  function Button1Click() {
    Pending = '';
    Memo1.value = '';
  }

  // One command of the module: "Executar" ('Button2Click'), or one of
  // answers.js. Platform.cpp shows the error that ends it. The form takes
  // no input until it is over; then Focus has the focus. Nothing happens
  // while a run is under way.
  async function Run(Name, Focus = Button2) {
    if (Running || Module === null)
      return;
    Running = true;
    Form1.inert = true;
    try {
      await Module.ccall(Name, null, [], [], {async: true});
    } finally {
      Flush();
      Form1.inert = false;
      Running = false;
      Focus.focus();
    }
  }

  // The text area has the focus when the page opens, as in the window.
  Memo1.focus();
  Button1.addEventListener('click', Button1Click);
  Button2.addEventListener('click', () => Run('Button2Click'));

  const Page = {
    AskText,
    AddLine,
    DecimalSeparator: () => Separator,
    BeginSweeps,
    Yield,
    EndSweeps,
    ShowErrorBox,
  };

  const Loading = JacobiModule({Page}).then((Loaded) => {
    Module = Loaded;
    Button2.disabled = false;
  });

  // What answers.js builds on: the page's operations (it adds its own),
  // a run of the module's commands, whether one is under way, the load.
  window.JacobiForm = {Page, Run, Busy: () => Running, Loading};

  // Kept for use offline once loaded.
  if ('serviceWorker' in navigator)
    navigator.serviceWorker.register('service-worker.js');
})();
