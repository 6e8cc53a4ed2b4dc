// The page: the form and its dialogs (form.js), the answer files
// (answers.js) and the section "Convergência" (convergence/section.js),
// wired to the run (jacobi.js, loaded before this module): each part's side
// of the run's operations, as Module.page, and the section's before and
// after each run of the form.
import {answerOperations} from './answers.js';
import {afterRun, attach as attachSection, beforeRun,
        sectionOperations} from './convergence/section.js';
import {attach as attachForm, formOperations, setRunHooks} from './form.js';

setRunHooks(beforeRun, afterRun);

const page = {...formOperations, ...answerOperations, ...sectionOperations};
JacobiModule({page}).then((loaded) => {
  attachSection(loaded);
  attachForm(loaded);
});

// Kept for use offline once loaded.
if ('serviceWorker' in navigator)
  navigator.serviceWorker.register('service-worker.js');
