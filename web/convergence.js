// The section "Convergência" below the form: the last run's history, made
// again from its system by the module (HistoryReplay in Platform.cpp) when
// the section is open: the check of the system, a chart of the largest
// change and the residual against the sweep, the components' paths for a
// small order, the table of sweeps a page at a time, and "Baixar CSV".
// page.js calls it as window.JacobiConvergence.
'use strict';

window.JacobiConvergence = (() => {
  const Element = (Id) => document.getElementById(Id);
  const Section = Element('Convergence');
  const Status = Element('HistoryStatus');
  const CheckLines = Element('CheckLines');
  const Body = Element('HistoryBody');
  const ChangeChart = Element('ChangeChart');
  const PathFigure = Element('PathFigure');
  const PathChart = Element('PathChart');
  const Table = Element('HistoryTable');
  const PreviousRows = Element('PreviousRows');
  const NextRows = Element('NextRows');
  const RowRange = Element('RowRange');
  const DownloadCsv = Element('DownloadCsv');

  // Rows of the table shown at once: 50, fewer for a wide table, so that a
  // page holds about CellsPerPage cells (at order 100, 14 rows of 103) and
  // turns within a frame or two. The largest order whose components get a
  // chart of their own.
  const CellsPerPage = 1500;
  const LargestPathOrder = 10;
  let RowsPerPage = 50;

  let Module = null;
  let Running = false;
  let HasHistory = false;
  // Whether the section shows an older run than the last one (or none yet).
  let Stale = true;
  // The module's replay while it works, and whether it is asked to stop.
  let Replay = null;
  let StopAsked = false;
  let Csv = '';
  let Rows = [];
  let FirstRow = 0;
  let Charts = [];
  let Header = [];
  let Field = ',';

  // Lets the browser repaint, deliver input and run the page's timers:
  // resumes in a task queued behind them. A message, not a timer: the
  // browser holds a timer set from a timer's task at least 4 ms, a fifth of
  // the time of work that yields once a frame. (page.js yields with it too.)
  const Turns = new MessageChannel();
  const Waiting = [];
  Turns.port1.onmessage = () => Waiting.shift()();
  function NextTask() {
    return new Promise((Resolve) => {
      Waiting.push(Resolve);
      Turns.port2.postMessage(null);
    });
  }

  // ------------------------------------------------------ the history

  // Asks the module for the last run's history when the section is open
  // and shows an older one; never while a run or another replay goes on.
  async function Refresh() {
    if (!Section.open || !Stale || Running || Replay !== null || Module === null)
      return;
    Stale = false;
    if (!HasHistory) {
      Show('', 'Nenhuma execução chegou às iterações.');
      return;
    }
    Status.textContent = 'Calculando as iterações…';
    StopAsked = false;
    Replay = Module.ccall('HistoryReplay', 'string', [], [], {async: true});
    let Text = '';
    try {
      Text = await Replay;
    } finally {
      Replay = null;
    }
    if (Text === '') {
      // Stopped by a run, which brings its own history.
      Stale = true;
      return;
    }
    // The CSV has no empty line: the first one ends it.
    const Split = Text.indexOf('\n\n');
    Show(Text.slice(0, Split + 1), '', Text.slice(Split + 2).split('\n').filter((Line) => Line !== ''));
  }

  function Show(NewCsv, StatusText, Lines = []) {
    Csv = NewCsv;
    Status.textContent = StatusText;
    CheckLines.replaceChildren(...Lines.map((Line) => {
      const Item = document.createElement('li');
      Item.textContent = Line;
      return Item;
    }));
    for (const Chart of Charts)
      Chart.destroy();
    Charts = [];
    Body.hidden = Csv === '';
    if (Csv === '')
      return;
    // The CSV's field separator: ";" where the decimal separator is ",".
    Field = Csv.startsWith('sweep;') ? ';' : ',';
    const Records = Csv.trimEnd().split('\n');
    Header = Records[0].split(Field);
    Rows = Records.slice(1).map((Line) => Line.split(Field));
    RowsPerPage = Math.max(10, Math.min(50, Math.floor(CellsPerPage / Header.length)));
    FirstRow = 0;
    ShowRows();
    if (Rows.length > 0)
      DrawCharts();
  }

  // ------------------------------------------------------ the table

  // The CSV's column names as the table heads them.
  const Headings = {sweep: 'Iteração', change: 'Maior variação', residual: 'Resíduo'};

  function ShowRows() {
    const Head = document.createElement('tr');
    Head.replaceChildren(...Header.map((Name) => {
      const Cell = document.createElement('th');
      Cell.scope = 'col';
      Cell.textContent = Headings[Name] ?? Name;
      return Cell;
    }));
    Table.tHead.replaceChildren(Head);
    const Last = Math.min(FirstRow + RowsPerPage, Rows.length);
    const Body = document.createDocumentFragment();
    for (let Row = FirstRow; Row < Last; ++Row) {
      const Line = document.createElement('tr');
      Rows[Row].forEach((Field, Column) => {
        const Cell = document.createElement(Column === 0 ? 'th' : 'td');
        if (Column === 0)
          Cell.scope = 'row';
        Cell.textContent = Field;
        Line.append(Cell);
      });
      Body.append(Line);
    }
    Table.tBodies[0].replaceChildren(Body);
    RowRange.textContent = `Linhas ${FirstRow + 1} a ${Last} de ${Rows.length}`;
    PreviousRows.disabled = FirstRow === 0;
    NextRows.disabled = Last >= Rows.length;
  }

  PreviousRows.addEventListener('click', () => {
    FirstRow = Math.max(0, FirstRow - RowsPerPage);
    ShowRows();
  });
  NextRows.addEventListener('click', () => {
    FirstRow = Math.min(FirstRow + RowsPerPage, Math.max(0, Rows.length - RowsPerPage));
    ShowRows();
  });

  DownloadCsv.addEventListener('click', () => {
    const Link = document.createElement('a');
    Link.href = URL.createObjectURL(new Blob([Csv], {type: 'text/csv;charset=utf-8'}));
    Link.download = 'iteracoes.csv';
    document.body.append(Link);
    Link.click();
    Link.remove();
    setTimeout(() => URL.revokeObjectURL(Link.href), 1000);
  });

  // ------------------------------------------------------ the charts

  // A number as the chart places it: the field's text read back (the
  // table and the CSV keep the exact text); null for none, zero on a
  // logarithmic scale, or a value beyond the double range.
  function Plotted(Text, Logarithmic) {
    if (Text === '' || Text.startsWith('>') || Text.startsWith('<'))
      return null;
    const Value = Number(Text.replace(Field === ';' ? ',' : '.', '.'));
    return !Number.isFinite(Value) || (Logarithmic && Value <= 0) ? null : Value;
  }

  // The series of the chart by sweep, broken where sweeps were left out.
  function Columns(Logarithmic, Pick) {
    const Sweeps = [];
    const Values = Pick.map(() => []);
    Rows.forEach((Row, Index) => {
      const Sweep = Number(Row[0]);
      if (Index > 0 && Sweep !== Number(Rows[Index - 1][0]) + 1) {
        Sweeps.push(Sweep - 0.5);
        Values.forEach((Series) => Series.push(null));
      }
      Sweeps.push(Sweep);
      Pick.forEach((Column, Series) => Values[Series].push(Plotted(Row[Column], Logarithmic)));
    });
    return [Sweeps, ...Values];
  }

  const Colours = ['#005ab5', '#dc3220', '#1a8a3a', '#b3770e', '#7a3db8', '#00838f', '#c2185b',
                   '#5d6d00', '#6d4c41', '#37474f'];

  // A logarithmic axis marks the powers of ten only: "1E-5", "1", "1E3".
  function PowersOfTen(_, Splits) {
    return Splits.map((Value) => {
      const Power = Math.round(Math.log10(Value));
      return Value > 0 && Math.abs(Value / 10 ** Power - 1) < 1e-9 ? (Power === 0 ? '1' : `1E${Power}`) : '';
    });
  }

  // The sweep axis: whole sweeps only.
  const SweepSteps = [1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 1e4, 2e4, 5e4, 1e5, 2e5, 5e5,
                      1e6, 2e6, 5e6, 1e7, 2e7, 5e7, 1e8, 2e8, 5e8, 1e9];

  function Chart(Target, Title, Names, Data, Logarithmic) {
    const Options = {
      title: Title,
      width: Math.max(280, Target.clientWidth || Section.clientWidth - 32),
      height: 260,
      scales: {x: {time: false}, y: Logarithmic ? {distr: 3, log: 10} : {}},
      axes: [{label: 'Iteração', incrs: SweepSteps},
        Logarithmic ? {values: PowersOfTen, size: 60} : {size: 60}],
      series: [{label: 'Iteração'},
        ...Names.map((Name, Index) => ({label: Name, stroke: Colours[Index % Colours.length], width: 2,
                                         points: {show: Data[0].length <= 60}}))],
      cursor: {drag: {x: true, y: false}},
    };
    return new uPlot(Options, Data, Target);
  }

  function DrawCharts() {
    const Order = Header.length - 3;
    ChangeChart.replaceChildren();
    PathChart.replaceChildren();
    Charts.push(Chart(ChangeChart, 'Maior variação e resíduo (escala logarítmica)',
                      ['Maior variação', 'Resíduo'], Columns(true, [Order + 1, Order + 2]), true));
    PathFigure.hidden = Order > LargestPathOrder;
    if (!PathFigure.hidden) {
      const Components = Array.from({length: Order}, (_, Index) => Index + 1);
      Charts.push(Chart(PathChart, 'Componentes da solução', Components.map((Index) => `x${Index}`),
                        Columns(false, Components), false));
    }
  }

  window.addEventListener('resize', () => {
    for (const Chart of Charts)
      Chart.setSize({width: Math.max(280, Chart.root.parentElement.clientWidth), height: 260});
  });

  // ------------------------------------------------------ page.js's side

  Section.addEventListener('toggle', Refresh);

  return {
    Attach(Loaded) {
      Module = Loaded;
    },
    // The module is about to be called (a run, a file refused, answers
    // saved): a replay under way stops first.
    async BeforeRun() {
      Running = true;
      if (Replay !== null) {
        StopAsked = true;
        await Replay.catch(() => {});
      }
    },
    // A run is over (the module is about to return): its history is the
    // one to show from now on.
    RunEnded(Reached) {
      HasHistory = Reached !== 0;
      Stale = true;
    },
    // The module has returned: the section may ask it again.
    AfterRun() {
      Running = false;
      setTimeout(Refresh, 0);
    },
    NextTask,
    // The replay's turn to the page, about once a frame.
    async HistoryYield(SweepCount, Sweeps) {
      Status.textContent = `Calculando as iterações… ${SweepCount} de ${Sweeps}`;
      await NextTask();
      return StopAsked ? 1 : 0;
    },
    // What the section holds now, and whether that is the last run's, for
    // the page's tests.
    Csv: () => Csv,
    Current: () => !Stale && Replay === null,
  };
})();
