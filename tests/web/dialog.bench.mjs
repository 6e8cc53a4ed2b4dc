// How quickly the next dialog comes: the time from Return in one input
// dialog to the focus in the next one's edit box (and to the first frame
// painted after it), the worked example's answers typed key by key into an
// empty text area and into one that already holds 10,000 lines. Medians
// over every answer of 20 runs.
//   JACOBI_WEB_DIR=... node tests/web/dialog.bench.mjs
import {Close, Launch, OpenPage, Serve} from './PageHarness.mjs';
import {WorkedAnswers} from './Cases.mjs';

const Median = (Times) => [...Times].sort((A, B) => A - B)[Math.floor(Times.length / 2)];

// Types Runs runs of the worked example below Lines lines; the times from
// each Return to the next edit box's focus and to the next frame.
async function TimeDialogs(Page, Lines, Runs) {
  await Page.evaluate((Lines) => {
    const Memo = document.getElementById('Memo1');
    Memo.value = Array.from({length: Lines}, (_, Line) => `x[${Line % 100 + 1}]= ${Line}`).join('\n') + (Lines ? '\n' : '');
    window.Focus = [];
    window.Painted = [];
    let Return = null;
    document.addEventListener('keydown', (Event) => {
      if (Event.key === 'Enter')
        Return = Event.timeStamp;
    }, true);
    // The last answer's Return leads to the sweeps, not to a dialog.
    document.getElementById('Button2').addEventListener('mousedown', () => {
      Return = null;
    });
    document.getElementById('Edit').addEventListener('focus', () => {
      if (Return === null)
        return;
      const Start = Return;
      Return = null;
      window.Focus.push(performance.now() - Start);
      requestAnimationFrame(() => setTimeout(() => window.Painted.push(performance.now() - Start)));
    });
  }, Lines);
  for (let Run = 0; Run < Runs; ++Run) {
    await Page.click('#Button2');
    for (const Answer of WorkedAnswers) {
      await Page.waitForFunction(() => document.activeElement?.id === 'Edit');
      await Page.keyboard.type(Answer);
      await Page.keyboard.press('Enter');
    }
    await Page.waitForFunction(() => !document.getElementById('Form1').inert);
  }
  return Page.evaluate(() => [window.Focus, window.Painted]);
}

const Server = await Serve();
const Browser = await Launch('pt-BR');
for (const Lines of [0, 10000]) {
  const Page = await OpenPage(Browser, Server.Address);
  const [Focus, Painted] = await TimeDialogs(Page, Lines, 20);
  console.log(`${String(Lines).padStart(6)} lines: Return to focus ${Median(Focus).toFixed(1)} ms ` +
              `(max ${Math.max(...Focus).toFixed(1)}), to the next frame ${Median(Painted).toFixed(1)} ms ` +
              `(max ${Math.max(...Painted).toFixed(1)}), ${Focus.length} answers`);
  await Page.close();
}
await Close(Browser);
Server.close();
