// What the section's parts share: the module, where it is in its work, and
// the histories shown. One object, so that each part sees the others'
// changes.

// Rows of the table shown at once: 50, fewer for a wide table, so that a
// page holds about cellsPerPage cells (at order 100, 14 rows of 103) and
// turns within a frame or two. The largest order whose components get a
// chart of their own.
export const cellsPerPage = 1500;
export const largestPathOrder = 10;

export const state = {
  rowsPerPage: 50,
  module: null,
  running: false,
  hasHistory: false,
  // Whether the section shows an older run than the last one (or none yet).
  stale: true,
  // The module's replay while it works, and whether it is asked to stop.
  replay: null,
  stopAsked: false,
  // The history the module handed over last (PageShowHistory in
  // Platform.cpp), and the one shown.
  handed: null,
  history: null,
  // The history the table shows: the run's, or a method's (TableMethod).
  tabled: null,
  firstRow: 0,
  // The history's charts (uPlot's), and the methods' chart.
  charts: [],
  methodsPlot: null,

  // The methods' comparison while it runs, and whether it is asked to
  // stop; the methods and the comparison the module handed over last; the
  // comparison shown (its methods, each a SweepHistory with its texts),
  // made for history.
  comparing: null,
  methodsStopAsked: false,
  handedMethods: [],
  handedComparison: null,
  compared: null,
  // Whether the comparison of the history shown is still to be made (or
  // was stopped).
  methodsWanted: false,
  // The comparisons begun and those stopped, for the page's tests.
  methodsBegun: 0,
  methodsStopped: 0,

  // The view the module makes (work.js), whether it is asked to stop, the
  // ticket of the newest asked for; the views begun and those waiting, and
  // the last text copied, for the page's tests.
  working: null,
  workStopAsked: false,
  workTicket: 0,
  workBegun: 0,
  waits: 0,
  lastCopied: '',
  // The decimal replay shown: its rows by sweep, and its first sweep that
  // differs in the shown digits.
  decimal: null,
};
