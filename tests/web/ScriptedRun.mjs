// A whole run on the page answered by a script, as fast as the page asks:
// each answer set into the input dialog and confirmed the moment it opens.
// Resolves with the time from the last answer to the run's end (the sweeps
// and the result lines), in milliseconds.
export function AnsweredRun(Page, Answers) {
  return Page.evaluate((Answers) => new Promise((Resolve) => {
    const Dialog = document.getElementById('InputDialog');
    const Form = document.getElementById('Form1');
    let Next = 0;
    let LastAnswer = 0;
    const Answer = new MutationObserver(() => {
      if (!Dialog.open)
        return;
      document.getElementById('Edit').value = Answers[Next++];
      if (Next === Answers.length) {
        Answer.disconnect();
        LastAnswer = performance.now();
      }
      Dialog.close('ok');
    });
    Answer.observe(Dialog, {attributes: true, attributeFilter: ['open']});
    const End = new MutationObserver(() => {
      if (!Form.inert && LastAnswer > 0) {
        End.disconnect();
        Resolve(performance.now() - LastAnswer);
      }
    });
    End.observe(Form, {attributes: true, attributeFilter: ['inert']});
    document.getElementById('Button2').click();
  }), Answers);
}
