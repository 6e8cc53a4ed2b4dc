// How quickly the next dialog comes: the time from Return in one input
// dialog to the focus in the next one's edit box (and to the first frame
// painted after it), the worked example's answers typed key by key into an
// empty text area and into one that already holds 10,000 lines. Medians
// over every answer of 20 runs.
//   JACOBI_WEB_DIR=... node tests/web/dialog.bench.mjs
import {closeBrowser, launch, openPage, serve} from './PageHarness.mjs';
import {workedAnswers} from './Cases.mjs';

const median = (times) => [...times].sort((a, b) => a - b)[Math.floor(times.length / 2)];

// Types the worked example runs times below lines lines; the times from
// each Return to the next edit box's focus and to the next frame.
async function timeDialogs(page, lines, runs) {
  await page.evaluate((linesInPage) => {
    const memo = document.getElementById('Memo1');
    memo.value = Array.from({length: linesInPage}, (_, line) => `x[${line % 100 + 1}]= ${line}`)
      .join('\n') + (linesInPage ? '\n' : '');
    window.focusTimes = [];
    window.painted = [];
    let returnTime = null;
    document.addEventListener('keydown', (e) => {
      if (e.key === 'Enter')
        returnTime = e.timeStamp;
    }, true);
    // The last answer's Return leads to the sweeps, not to a dialog.
    document.getElementById('Button2').addEventListener('mousedown', () => {
      returnTime = null;
    });
    document.getElementById('Edit').addEventListener('focus', () => {
      if (returnTime === null)
        return;
      const start = returnTime;
      returnTime = null;
      window.focusTimes.push(performance.now() - start);
      requestAnimationFrame(() => setTimeout(() => window.painted.push(performance.now() - start)));
    });
  }, lines);
  for (let run = 0; run < runs; ++run) {
    await page.click('#Button2');
    for (const answer of workedAnswers) {
      await page.waitForFunction(() => document.activeElement?.id === 'Edit');
      await page.keyboard.type(answer);
      await page.keyboard.press('Enter');
    }
    await page.waitForFunction(() => !document.getElementById('Form1').inert);
  }
  return page.evaluate(() => [window.focusTimes, window.painted]);
}

const server = await serve();
const browser = await launch('pt-BR');
for (const lines of [0, 10000]) {
  const page = await openPage(browser, server.url);
  const [focusTimes, painted] = await timeDialogs(page, lines, 20);
  console.log(`${String(lines).padStart(6)} lines: ` +
              `Return to focus ${median(focusTimes).toFixed(1)} ms ` +
              `(max ${Math.max(...focusTimes).toFixed(1)}), ` +
              `to the next frame ${median(painted).toFixed(1)} ms ` +
              `(max ${Math.max(...painted).toFixed(1)}), ${focusTimes.length} answers`);
  await page.close();
}
await closeBrowser(browser);
server.close();
