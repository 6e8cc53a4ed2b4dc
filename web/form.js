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
    const Start = performance.now();
    Memo1.setRangeText(Pending, End, End, 'end');
    Pending = '';
    Memo1.scrollTop = Memo1.scrollHeight;
    FlushEnd = performance.now();
    FlushCost = FlushEnd - Start;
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
      FlushLater(() => {
        FlushRequested = false;
        Flush();
      });
    }
  }

  // An append lays out the whole text area again, which grows slower with
  // every line: after an append that took long the next waits, so that
  // appending takes at most a quarter of the time and a long transcript
  // does not slow the dialogs (its lines then come a few at a time).
  let FlushCost = 0;
  let FlushEnd = 0;

  function FlushLater(Append) {
    const Wait = FlushEnd + 3 * FlushCost - performance.now();
    if (Wait > 0)
      setTimeout(() => requestAnimationFrame(Append), Wait);
    else
      requestAnimationFrame(Append);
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
    EndQuestions();
    Flush();
    Dialog.returnValue = '';
    return new Promise((Resolve) => {
      Dialog.addEventListener('close', () => Resolve(Dialog.returnValue), {once: true});
      Dialog.showModal();
      Focus.focus();
      // After the caller's own set-up (the edit box's text selected).
      queueMicrotask(() => DeliverTypedAhead(Dialog));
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
    const Shown = NextAnswer();
    Edit.select();
    return (await Shown) === 'ok' ? Edit.value : Default;
  }

  Cancel.addEventListener('click', () => InputDialog.close(''));

  // The input dialog stays up from one question to the next: the run asks
  // again at once, and opening a modal dialog, or closing one, restyles
  // the whole page (the text area with it, whose cost grows with its
  // text). Answered takes the answer to the question shown; it is null
  // between two questions.
  let Answered = null;

  // Shows the input dialog for the next question, or keeps it up from the
  // question before; resolves with "ok" when confirmed, "" otherwise.
  function NextAnswer() {
    const Answer = new Promise((Resolve) => {
      Answered = Resolve;
    });
    if (InputDialog.open) {
      // Focused again, so that a screen reader reads the new question.
      Edit.blur();
      Edit.focus();
      queueMicrotask(() => DeliverTypedAhead(InputDialog));
    } else {
      ShowModal(InputDialog, Edit);
    }
    return Answer;
  }

  function GiveAnswer(Value) {
    const Resolve = Answered;
    Answered = null;
    if (Resolve !== null)
      Resolve(Value);
  }

  // Closes the input dialog kept up after the last question, before
  // anything else is shown or the run ends.
  function EndQuestions() {
    if (InputDialog.open && Answered === null)
      InputDialog.close();
  }

  // Return or OK confirms; Cancel, Escape and closing decline.
  InputDialog.querySelector('form').addEventListener('submit', (Event) => {
    Event.preventDefault();
    GiveAnswer('ok');
  });
  InputDialog.addEventListener('close', () => GiveAnswer(InputDialog.returnValue));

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

  // Lets the browser repaint, deliver input and run the page's timers
  // (convergence.js).
  const {NextTask} = window.JacobiConvergence;

  function BeginSweeps() {
    EndQuestions();
    Flush();
    // A caret or selection in the transcript (the text area takes the focus
    // when the page loads) costs the browser a walk through the whole text
    // at every frame, which had the sweeps of a long transcript wait half
    // their time: they run without one.
    document.getSelection()?.removeAllRanges();
    TypedAhead.length = 0;
    Sweeping = true;
    StopRequested = false;
    SweepStart = performance.now();
    // The last run's sweeps as a measure of the browser's performance
    // timeline (its developer tools and the benchmarks read it).
    performance.clearMarks('Sweeps');
    performance.clearMeasures('Sweeps');
    performance.mark('Sweeps');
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
    performance.measure('Sweeps', 'Sweeps');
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
    TypedAhead.length = 0;
    Form1.inert = true;
    try {
      await window.JacobiConvergence.BeforeRun();
      await Module.ccall(Name, null, [], [], {async: true});
    } finally {
      EndQuestions();
      Flush();
      Form1.inert = false;
      Running = false;
      Focus.focus();
      window.JacobiConvergence.AfterRun();
    }
  }

  // The text area has the focus when the page opens, as in the window.
  Memo1.focus();
  Button1.addEventListener('click', Button1Click);
  Button2.addEventListener('click', () => Run('Button2Click'));

  // ------------------------------------------- keys typed between dialogs

  // While the run is on its way from one dialog to the next, the keys typed
  // wait here, as in the window's message queue, and reach the next dialog
  // in order; none of them goes to the form. Keys typed during the sweeps
  // or left over when the run ends are dropped: the form took no input.
  const TypedAhead = [];

  function TakesKeys(Dialog) {
    return Dialog.open && (Dialog !== InputDialog || Answered !== null);
  }

  // The keys a dialog takes: characters (AltGr's too), Return, Escape and
  // Backspace; the browser's own (with Ctrl, Alt or Meta, function keys)
  // stay its own.
  function DialogKey(Event) {
    const Plain = Event.getModifierState('AltGraph') || (!Event.ctrlKey && !Event.altKey && !Event.metaKey);
    return Plain && (Array.from(Event.key).length === 1 || ['Enter', 'Escape', 'Backspace'].includes(Event.key));
  }

  function TypeAhead(Event) {
    if (!Running || Event.isComposing || !DialogKey(Event) ||
        [InputDialog, ErrorBox, SweepProgress].some(TakesKeys))
      return;
    Event.preventDefault();
    Event.stopPropagation();
    if (!Sweeping)
      TypedAhead.push(Event.key);
  }

  // Puts Text in place of the edit box's selection, as typing does, within
  // its length limit.
  function TypeInto(Box, Text) {
    const Start = Box.selectionStart;
    const End = Box.selectionEnd;
    if (Box.value.length - (End - Start) + Text.length <= Box.maxLength)
      Box.setRangeText(Text, Start, End, 'end');
  }

  // Backspace: the selection, or the character before the caret.
  function EraseBack(Box) {
    let Start = Box.selectionStart;
    const End = Box.selectionEnd;
    if (Start === End && Start > 0)
      Start -= /[\uDC00-\uDFFF]/.test(Box.value[Start - 1]) && Start > 1 ? 2 : 1;
    Box.setRangeText('', Start, End, 'end');
  }

  // Hands the keys waiting to Dialog, just shown, until one of them closes
  // it; the rest wait for the dialog after it.
  function DeliverTypedAhead(Dialog) {
    while (TypedAhead.length > 0 && TakesKeys(Dialog)) {
      const Key = TypedAhead.shift();
      if (Dialog === InputDialog) {
        if (Key === 'Enter')
          GiveAnswer('ok');
        else if (Key === 'Escape')
          InputDialog.close('');
        else if (Key === 'Backspace')
          EraseBack(Edit);
        else if (Array.from(Key).length === 1)
          TypeInto(Edit, Key);
      } else if (Key === 'Enter' || Key === 'Escape' || Key === ' ') {
        Dialog.close('ok');
      }
    }
  }

  document.addEventListener('keydown', TypeAhead, true);

  // A click on the dimmed page or on the dialog's frame leaves the focus
  // where it is (in the edit box), as in the window.
  function KeepFocus(Event) {
    if (!Event.target.closest('input, button'))
      Event.preventDefault();
  }

  for (const Dialog of [InputDialog, ErrorBox, SweepProgress])
    Dialog.addEventListener('mousedown', KeepFocus);

  const Page = {
    AskText,
    AddLine,
    DecimalSeparator: () => Separator,
    BeginSweeps,
    Yield,
    EndSweeps,
    ShowErrorBox,
    RunEnded: (Reached) => window.JacobiConvergence.RunEnded(Reached),
    HistoryYield: (SweepCount, Sweeps) => window.JacobiConvergence.HistoryYield(SweepCount, Sweeps),
    WorkYield: (SweepCount, Sweeps) => window.JacobiConvergence.WorkYield(SweepCount, Sweeps),
    History: (Record) => window.JacobiConvergence.History(Record),
    MethodsYield: (SweepCount, Sweeps) => window.JacobiConvergence.MethodsYield(SweepCount, Sweeps),
    Method: (Record) => window.JacobiConvergence.Method(Record),
    Comparison: (Record) => window.JacobiConvergence.Comparison(Record),
  };

  const Loading = JacobiModule({Page}).then((Loaded) => {
    Module = Loaded;
    window.JacobiConvergence.Attach(Loaded);
    Button2.disabled = false;
  });

  // What answers.js builds on: the page's operations (it adds its own),
  // a run of the module's commands, whether one is under way, the load.
  window.JacobiForm = {Page, Run, Busy: () => Running, Loading};

  // Kept for use offline once loaded.
  if ('serviceWorker' in navigator)
    navigator.serviceWorker.register('service-worker.js');
})();
