// The page's turns: work in the module gives the browser a turn about once
// a frame.

// Lets the browser repaint, deliver input and run the page's timers:
// resumes in a task queued behind them. A message, not a timer: the
// browser holds a timer set from a timer's task at least 4 ms, a fifth of
// the time of work that yields once a frame. The sweeps, the replays and
// the views all yield with it.
const turns = new MessageChannel();
const waiting = [];
turns.port1.onmessage = () => waiting.shift()();
export function nextTask() {
  return new Promise((resolve) => {
    waiting.push(resolve);
    turns.port2.postMessage(null);
  });
}
