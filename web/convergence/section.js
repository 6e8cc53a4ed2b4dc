// The section "Convergência" below the form: the last run's history, made
// again from its system by the module (HistoryReplay in Platform.cpp) when
// the section is open: the check of the system laid out to be read
// (check.js), the charts of the largest change, the relative change and
// the residual against the sweep and of the components' paths
// (charts.js), the table of sweeps a page at a time (table.js), the
// methods side by side (methods.js, methodsCharts.js) and the views that
// show the work (work.js, stepView.js, decimal.js). The module hands the
// history over as numbers (the charts') beside the CSV and where each
// number's text lies in it (the table's); nothing here reads a number back
// from a text. This is the section's side of the run's operations
// (sectionOperations) and of the form's runs (beforeRun, afterRun).

// The step view registers its own listeners on the table.
import './stepView.js';
import {nextTask} from '../turns.js';
import {destroyCharts, drawCharts, textWidth} from './charts.js';
import {showCheck} from './check.js';
import {body, historyStatus, methodsStatus, omega, section} from './elements.js';
import {decoder, SweepHistory} from './history.js';
import {compare, forgetMethods, readOmega, stopComparison} from './methods.js';
import {drawMethodsChart, drawPlane} from './methodsCharts.js';
import {cellsPerPage, state} from './state.js';
import {showRows} from './table.js';
import {forgetWork, stopWork} from './work.js';

// ------------------------------------------------------ the history

// Asks the module for the last run's history when the section is open
// and shows an older one; never while a run or another replay goes on.
async function refresh() {
  if (!section.open || !state.stale || state.running || state.replay !== null ||
      state.module === null)
    return;
  // The module makes one thing at a time: an older history's comparison
  // stops first (none begins while this one is stale).
  if (state.comparing !== null) {
    await stopComparison();
    if (!section.open || !state.stale || state.running || state.replay !== null)
      return;
  }
  ++state.workTicket;
  await stopWork();
  if (!section.open || !state.stale || state.running || state.replay !== null)
    return;
  state.stale = false;
  if (!state.hasHistory) {
    show(null, 'Nenhuma execução chegou às iterações.');
    return;
  }
  historyStatus.textContent = 'Calculando as iterações…';
  state.stopAsked = false;
  state.handed = null;
  state.replay = state.module.ccall('HistoryReplay', 'number', [], [], {async: true});
  let made = 0;
  try {
    made = await state.replay;
  } finally {
    state.replay = null;
  }
  if (made === 0 || state.handed === null) {
    // Stopped by a run, which brings its own history.
    state.stale = true;
    return;
  }
  show(new SweepHistory(state.handed), '');
  compare(NaN);
}

function show(newHistory, statusText) {
  state.history = newHistory;
  historyStatus.textContent = statusText;
  showCheck();
  body.hidden = state.history === null;
  destroyCharts();
  forgetMethods();
  forgetWork();
  if (state.history === null)
    return;
  state.tabled = state.history;
  const fit = Math.floor(cellsPerPage / (state.history.columns - 1));
  state.rowsPerPage = Math.max(10, Math.min(50, fit));
  state.firstRow = 0;
  showRows();
  if (state.history.rows > 0)
    drawCharts();
}

window.addEventListener('resize', () => {
  for (const each of [...state.charts, ...(state.methodsPlot ? [state.methodsPlot] : [])])
    each.setSize({width: Math.max(280, each.root.parentElement.clientWidth), height: 260});
});
// The axes and series take the colours of the scheme now in force.
matchMedia('(prefers-color-scheme: dark)').addEventListener('change', () => {
  if (state.charts.length > 0)
    drawCharts();
  if (state.compared !== null) {
    drawMethodsChart();
    drawPlane();
  }
});

// ------------------------------------------------------ the section's side

// Closing the section stops the comparison; opening it again makes the
// one that is still to be made.
section.addEventListener('toggle', () => {
  if (!section.open) {
    state.methodsStopAsked = true;
    state.workStopAsked = true;
    return;
  }
  refresh();
  if (state.methodsWanted && state.comparing === null && state.replay === null &&
      state.history !== null)
    compare(readOmega(omega.value).omega ?? NaN);
});

// A chart as drawn, for the page's tests: its y axis (its value texts,
// its width and the widest text's, its range of positions), the plot's
// box on the canvas, its sweeps, and each series' values and their
// positions.
function chartState(each) {
  return {
    labels: each.axes[1]._values,
    width: each.axes[1]._size,
    textWidth: textWidth(each.axes[1]._values ?? []),
    range: [each.scales.y.min, each.scales.y.max],
    box: each.bbox,
    sweeps: each.data[0],
    positions: each.data.slice(1),
    values: each.plotted,
  };
}

// The module has loaded.
export function attach(loaded) {
  state.module = loaded;
}

// The module is about to be called (a run, a file refused, answers saved):
// a replay under way stops first.
export async function beforeRun() {
  state.running = true;
  ++state.workTicket;
  await stopWork();
  if (state.replay !== null) {
    state.stopAsked = true;
    await state.replay.catch(() => {});
  }
  await stopComparison();
}

// The module has returned: the section may ask it again.
export function afterRun() {
  state.running = false;
  setTimeout(refresh, 0);
}

// The section's side of the run's operations (Platform.cpp calls them).
export const sectionOperations = {
  // A run is over (the module is about to return): when it reached its
  // sweeps, its history is the one to show from now on; one that ended
  // before them leaves the earlier run's.
  runEnded(reached) {
    if (reached !== 0) {
      state.hasHistory = true;
      state.stale = true;
    }
  },
  // The replay's turn to the page, about once a frame.
  async historyYield(sweepCount, sweeps) {
    historyStatus.textContent = `Calculando as iterações… ${sweepCount} de ${sweeps}`;
    await nextTask();
    return state.stopAsked ? 1 : 0;
  },
  // The history the replay made, just before it returns.
  history(record) {
    state.handed = record;
  },
  // The comparison's turn to the page, about once a frame.
  async methodsYield(sweepCount, sweeps) {
    methodsStatus.textContent = `Comparando os métodos… ${sweepCount} de ${sweeps}`;
    await nextTask();
    return state.methodsStopAsked || !section.open ? 1 : 0;
  },
  // Each method the comparison made, then its end, just before it
  // returns.
  method(record) {
    state.handedMethods.push(record);
  },
  comparison(record) {
    state.handedComparison = record;
  },
  // The views' turn to the page, about once a frame.
  async workYield() {
    await nextTask();
    return state.workStopAsked || !section.open ? 1 : 0;
  },
};

// What the section holds now, for the page's tests (which import this
// module into the page).
export const forTests = {
  // The CSV of the history shown.
  csv: () => (state.history === null ? '' : decoder.decode(state.history.csv)),
  // Each chart as chartState gives it.
  charts: () => state.charts.map(chartState),
  // The comparison: "running", "done" (for the history shown), "stopped"
  // or "none"; the methods' CSVs, the lines and the report; how many
  // comparisons began and how many were stopped. methodsCharts: their
  // chart, as charts() gives each.
  methods: () => ({
    state: state.comparing !== null ? 'running' : state.compared !== null ? 'done'
      : state.methodsWanted ? 'stopped' : 'none',
    csv: state.compared?.methods.map((method) => decoder.decode(method.csv)) ?? [],
    lines: state.compared?.lines ?? [],
    report: state.compared ? decoder.decode(state.compared.report) : '',
    begun: state.methodsBegun,
    stopped: state.methodsStopped,
  }),
  methodsCharts: () => (state.methodsPlot === null ? [] : [chartState(state.methodsPlot)]),
  // Whether the section shows the last run's history.
  current: () => !state.stale && state.replay === null,
  // The views: whether one is being made, how many were asked of the
  // module, and the last table copied.
  work: () => ({busy: state.working !== null || state.waits > 0, begun: state.workBegun,
                copied: state.lastCopied}),
};
