// A whole run on the page answered by a script, as fast as the page asks:
// each answer set into the input dialog and confirmed the moment its
// question is shown (the edit box takes the focus for each question; the
// dialog may stay up between two). Resolves with the time from the last
// answer to the run's end (the sweeps and the result lines), in
// milliseconds.
export function AnsweredRun(Page, Answers) {
  return Page.evaluate((Answers) => new Promise((Resolve) => {
    const Edit = document.getElementById('Edit');
    const Form = document.getElementById('Form1');
    let Next = 0;
    let LastAnswer = 0;
    // After the question's own set-up (its default text selected).
    const Answer = () => queueMicrotask(() => {
      Edit.value = Answers[Next++];
      if (Next === Answers.length) {
        Edit.removeEventListener('focus', Answer);
        LastAnswer = performance.now();
      }
      Edit.form.requestSubmit();
    });
    Edit.addEventListener('focus', Answer);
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
