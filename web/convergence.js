// The section "Convergência" below the form: the last run's history, made
// again from its system by the module (HistoryReplay in Platform.cpp) when
// the section is open: the check of the system laid out to be read (its
// criteria a table, with "Baixar relatório" and, where a row order makes
// the matrix dominant, the reordered system to run or download), a chart
// of the largest change, the relative change and the residual against the
// sweep, the components' paths for a small order, the table of sweeps a
// page at a time, and "Baixar CSV". The module hands the history over as numbers
// (the charts') beside the CSV and where each number's text lies in it
// (the table's); nothing here reads a number back from a text.
// page.js calls it as window.JacobiConvergence.
'use strict';

window.JacobiConvergence = (() => {
  const Element = (Id) => document.getElementById(Id);
  const Section = Element('Convergence');
  const Status = Element('HistoryStatus');
  const CheckLines = Element('CheckLines');
  const CheckTools = Element('CheckTools');
  const RunReordered = Element('RunReordered');
  const DownloadReordered = Element('DownloadReordered');
  const DownloadReport = Element('DownloadReport');
  const Body = Element('HistoryBody');
  const ChangeChart = Element('ChangeChart');
  const PathFigure = Element('PathFigure');
  const PathChart = Element('PathChart');
  const Table = Element('HistoryTable');
  const Caption = Element('HistoryCaption');
  const TableFrame = Table.parentElement;
  const FirstRows = Element('FirstRows');
  const PreviousRows = Element('PreviousRows');
  const NextRows = Element('NextRows');
  const LastRows = Element('LastRows');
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
  // The history the module handed over last (PageShowHistory in
  // Platform.cpp), and the one shown.
  let Handed = null;
  let History = null;
  let FirstRow = 0;
  let Charts = [];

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
      Show(null, 'Nenhuma execução chegou às iterações.');
      return;
    }
    Status.textContent = 'Calculando as iterações…';
    StopAsked = false;
    Handed = null;
    Replay = Module.ccall('HistoryReplay', 'number', [], [], {async: true});
    let Made = 0;
    try {
      Made = await Replay;
    } finally {
      Replay = null;
    }
    if (Made === 0 || Handed === null) {
      // Stopped by a run, which brings its own history.
      Stale = true;
      return;
    }
    Show(new THistory(Handed), '');
  }

  // A history as the module hands it: Order, Separator (the run's decimal
  // separator, a code point), Values (the numbers, a record of Order + 4
  // after another: the sweep, x1..xn, the change, the residual and the
  // relative change, NaN for none), Csv (the bytes of "Baixar CSV"),
  // Starts (where each number's text begins in them: the table shows cell
  // k as the bytes up to Starts[k + 1] - 1), Check (the check's lines),
  // Roles (what each line tells), Criteria (the values of the rows', the
  // columns' and Sassenfeld's criteria, as the lines write them, Order
  // each), Report (the bytes of "Baixar relatório") and Reordered (the
  // reordered system's answer file; empty: none).
  class THistory {
    constructor(Record) {
      Object.assign(this, Record);
      this.Columns = this.Order + 4;
      this.Rows = this.Values.length / this.Columns;
      this.SeparatorText = String.fromCodePoint(this.Separator);
      // Where sweeps were left out: the first row after them (0: none).
      this.GapRow = 0;
      for (let Row = 1; Row < this.Rows && this.GapRow === 0; ++Row) {
        if (this.Sweep(Row) !== this.Sweep(Row - 1) + 1)
          this.GapRow = Row;
      }
    }

    Value(Row, Column) {
      return this.Values[Row * this.Columns + Column];
    }

    Sweep(Row) {
      return this.Value(Row, 0);
    }

    Text(Row, Column) {
      const Cell = Row * this.Columns + Column;
      return Decoder.decode(this.Csv.subarray(this.Starts[Cell], this.Starts[Cell + 1] - 1));
    }

    // The sweeps left out, as the table and its caption say it; '' when
    // none were.
    Omission() {
      if (this.GapRow === 0)
        return '';
      const First = this.Sweep(this.GapRow - 1) + 1;
      const Last = this.Sweep(this.GapRow) - 1;
      return First === Last ? `1 iteração omitida, a ${First}`
        : `${Last - First + 1} iterações omitidas, da ${First} à ${Last}`;
    }
  }

  const Decoder = new TextDecoder();

  function Show(NewHistory, StatusText) {
    History = NewHistory;
    Status.textContent = StatusText;
    ShowCheck();
    Body.hidden = History === null;
    DestroyCharts();
    if (History === null)
      return;
    RowsPerPage = Math.max(10, Math.min(50, Math.floor(CellsPerPage / (History.Columns - 1))));
    FirstRow = 0;
    ShowRows();
    if (History.Rows > 0)
      DrawCharts();
  }

  // ------------------------------------------------------ the check

  // The check laid out to be read, every line of it as jacobi-console
  // --check writes it, in its order: the verdict and the dominant rows
  // first; then the criteria as a table of their values a row, beside the
  // spectral radii, the update order, the row order, how the run ended and
  // the rate. The criteria's own lines stay, for a screen reader, out of
  // sight beside their table. Lines of no known role are listed as they
  // are.
  const VerdictRoles = ['verdict', 'dominant', 'zero_diagonal'];
  const CriteriaRoles = ['rows', 'columns', 'sassenfeld'];

  function List(ClassName, Lines) {
    const Items = document.createElement('ul');
    Items.className = ClassName;
    Items.append(...Lines.map((Line) => {
      const Item = document.createElement('li');
      Item.textContent = Line;
      return Item;
    }));
    return Items;
  }

  function ShowCheck() {
    const Lines = History?.Check ?? [];
    const Roles = History?.Roles ?? [];
    const Of = (Wanted) => Lines.filter((_, Index) => Wanted.includes(Roles[Index] ?? 'text'));
    const Verdict = Of(VerdictRoles);
    const Criteria = Of(CriteriaRoles);
    const Facts = Lines.filter((_, Index) => ![...VerdictRoles, ...CriteriaRoles].includes(Roles[Index]));
    const Parts = [];
    if (Verdict.length > 0)
      Parts.push(List('check-verdict', Verdict));
    const Grid = document.createElement('div');
    Grid.className = 'check-grid';
    if (Criteria.length === CriteriaRoles.length) {
      const Block = document.createElement('div');
      Block.className = 'check-criteria';
      Block.append(CriteriaTable(Criteria), List('visually-hidden', Criteria));
      Grid.append(Block);
    }
    if (Facts.length > 0)
      Grid.append(List('check-facts', Facts));
    Parts.push(Grid);
    CheckLines.replaceChildren(...(Lines.length > 0 ? Parts : []));
    CheckTools.hidden = History === null;
    const Reorders = History !== null && History.Reordered.length > 0 && Roles.includes('reorder');
    RunReordered.hidden = DownloadReordered.hidden = !Reorders;
  }

  // The criteria's table: a row for each i with αi, α'i and βi as the
  // lines write them, and each criterion's verdict at its foot, the end of
  // its line ("Vale: …", "Não vale: …").
  function CriteriaTable(Lines) {
    const Order = History.Criteria.length / CriteriaRoles.length;
    const Frame = document.createElement('div');
    Frame.className = 'table-frame';
    Frame.tabIndex = 0;
    Frame.setAttribute('role', 'region');
    Frame.setAttribute('aria-labelledby', 'CriteriaCaption');
    const Table = document.createElement('table');
    Table.id = 'CriteriaTable';
    const Caption = Table.createCaption();
    Caption.id = 'CriteriaCaption';
    Caption.textContent = 'Critérios de convergência';
    const Cell = (Tag, Text, Scope) => {
      const Made = document.createElement(Tag);
      Made.textContent = Text;
      if (Scope)
        Made.scope = Scope;
      return Made;
    };
    const Row = (...Cells) => {
      const Line = document.createElement('tr');
      Line.append(...Cells);
      return Line;
    };
    Table.createTHead().append(Row(Cell('th', 'i', 'col'),
                                   ...['αi (linhas)', "α'i (colunas)", 'βi (Sassenfeld)'].map((Name) => Cell('th', Name, 'col'))));
    const Body = Table.createTBody();
    for (let I = 0; I < Order; ++I)
      Body.append(Row(Cell('th', String(I + 1), 'row'),
                      ...CriteriaRoles.map((_, Criterion) => Cell('td', History.Criteria[Criterion * Order + I]))));
    const Verdict = (Line) => {
      const At = Math.max(Line.lastIndexOf('. Vale: '), Line.lastIndexOf('. Não vale: '));
      return At < 0 ? '' : Line.slice(At + 2);
    };
    Table.createTFoot().append(Row(Cell('th', 'Veredito', 'row'), ...Lines.map((Line) => Cell('td', Verdict(Line)))));
    Frame.append(Table);
    return Frame;
  }

  // The reordered system runs at once, as "Abrir respostas…" runs a file
  // (answers.js): its transcript in the text area, its history here, and
  // "Salvar respostas" then saves it.
  RunReordered.addEventListener('click', () => window.JacobiForm.RunFile(new Blob([History.Reordered])));
  DownloadReordered.addEventListener('click', () =>
    Download(History.Reordered, 'text/plain;charset=utf-8', 'respostas-reordenadas.txt'));
  DownloadReport.addEventListener('click', () =>
    Download(History.Report, 'application/json;charset=utf-8', 'relatorio.json'));

  // ------------------------------------------------------ the table

  // The table's column heads: the sweep, x1..xn, then the three measures.
  function Headings() {
    const Components = Array.from({length: History.Order}, (_, Index) => `x${Index + 1}`);
    return ['Iteração', ...Components, 'Maior variação', 'Resíduo', 'Variação relativa'];
  }

  // The row that says where sweeps were left out, across the table.
  function GapLine() {
    const Line = document.createElement('tr');
    Line.className = 'gap';
    const Cell = document.createElement('td');
    Cell.colSpan = History.Columns;
    Cell.textContent = History.Omission();
    Line.append(Cell);
    return Line;
  }

  function ShowRows() {
    const Head = document.createElement('tr');
    Head.replaceChildren(...Headings().map((Name) => {
      const Cell = document.createElement('th');
      Cell.scope = 'col';
      Cell.textContent = Name;
      return Cell;
    }));
    Table.tHead.replaceChildren(Head);
    const Omission = History.Omission();
    Caption.textContent = Omission === '' ? 'Tabela das iterações' : `Tabela das iterações: ${Omission}`;
    const Last = Math.min(FirstRow + RowsPerPage, History.Rows);
    const Rows = document.createDocumentFragment();
    for (let Row = FirstRow; Row < Last; ++Row) {
      if (Row === History.GapRow && Row > 0)
        Rows.append(GapLine());
      const Line = document.createElement('tr');
      for (let Column = 0; Column < History.Columns; ++Column) {
        const Cell = document.createElement(Column === 0 ? 'th' : 'td');
        if (Column === 0)
          Cell.scope = 'row';
        Cell.textContent = History.Text(Row, Column);
        Line.append(Cell);
      }
      Rows.append(Line);
    }
    // A page that ends just before the gap says so at its foot.
    if (Last === History.GapRow && Last > FirstRow)
      Rows.append(GapLine());
    Table.tBodies[0].replaceChildren(Rows);
    RowRange.textContent = `Linhas ${FirstRow + 1} a ${Last} de ${History.Rows}`;
    // A button that the page turned off would leave the focus on the
    // page's body: it goes to the one that turns back.
    const Focused = document.activeElement;
    FirstRows.disabled = PreviousRows.disabled = FirstRow === 0;
    NextRows.disabled = LastRows.disabled = Last >= History.Rows;
    if ([FirstRows, PreviousRows, NextRows, LastRows].includes(Focused) && Focused.disabled) {
      const Back = Focused === NextRows || Focused === LastRows ? PreviousRows : NextRows;
      (Back.disabled ? TableFrame : Back).focus();
    }
  }

  function TurnTo(Row) {
    FirstRow = Math.max(0, Math.min(Row, History.Rows - RowsPerPage));
    ShowRows();
  }

  FirstRows.addEventListener('click', () => TurnTo(0));
  PreviousRows.addEventListener('click', () => TurnTo(FirstRow - RowsPerPage));
  NextRows.addEventListener('click', () => TurnTo(FirstRow + RowsPerPage));
  LastRows.addEventListener('click', () => TurnTo(History.Rows));

  // Downloads Bytes as the file Name.
  function Download(Bytes, Type, Name) {
    const Link = document.createElement('a');
    Link.href = URL.createObjectURL(new Blob([Bytes], {type: Type}));
    Link.download = Name;
    document.body.append(Link);
    Link.click();
    Link.remove();
    setTimeout(() => URL.revokeObjectURL(Link.href), 1000);
  }

  DownloadCsv.addEventListener('click', () => Download(History.Csv, 'text/csv;charset=utf-8', 'iteracoes.csv'));

  // ------------------------------------------------------ the charts

  // A round number of an axis as the transcript writes it: 15 significant
  // digits, trailing zeros dropped, scientific ("1E-5", "2,5E20") when the
  // decimal exponent is above 15 or below -3, fixed otherwise ("0,0001",
  // "1000"). The axes' values are a few digits each, far from any tie, so
  // the one rounding to 15 digits gives the transcript's digits; the
  // table's texts come from the module.
  function AxisText(Value) {
    if (Value === 0)
      return '0';
    const [Mantissa, Power] = Math.abs(Value).toExponential(14).split('e');
    const Digits = Mantissa.replace('.', '').replace(/0+$/, '');
    const Exponent = Number(Power) + 1;
    const Separator = History.SeparatorText;
    let Text;
    if (Exponent > 15 || Exponent < -3)
      Text = Digits[0] + (Digits.length > 1 ? Separator + Digits.slice(1) : '') + `E${Exponent - 1}`;
    else if (Exponent <= 0)
      Text = '0' + Separator + '0'.repeat(-Exponent) + Digits;
    else if (Digits.length <= Exponent)
      Text = Digits + '0'.repeat(Exponent - Digits.length);
    else
      Text = Digits.slice(0, Exponent) + Separator + Digits.slice(Exponent);
    return (Value < 0 ? '-' : '') + Text;
  }

  // 10^K as a double (10 ** K is not always the nearest one).
  const PowerOfTen = (K) => Number(`1e${K}`);
  // The powers of ten that are doubles other than zero and infinity.
  const LowestPower = -323;
  const HighestPower = 308;

  // The y axes: at most this many values, a few steps of the exponent or
  // of the value between them.
  const MostTicks = 8;
  const PowerSteps = [1, 2, 3, 5, 10, 20, 25, 50, 100];
  const Step = (Span, Steps) => Steps.find((Each) => Span / Each <= MostTicks) ?? Steps.at(-1);

  // Each y scale maps the values to plotted positions in a range that the
  // chart library handles at any magnitude (it draws no values on an axis
  // beyond about 1E17), and places its own ticks: Plot(v) is the position
  // of v (null where it has none), Range the positions' range, Ticks the
  // positions marked and Labels their texts.

  // Logarithmic: the decimal exponent; the powers of ten marked.
  function LogarithmicScale(Values) {
    const Plot = (Value) => (Value > 0 && Value < Infinity ? Math.log10(Value) : null);
    const Positions = Values.map(Plot).filter((Position) => Position !== null);
    let Low = Positions.length === 0 ? 0 : Math.floor(Math.min(...Positions));
    let High = Positions.length === 0 ? 1 : Math.ceil(Math.max(...Positions));
    if (High === Low)
      ++High;
    const By = Step(High - Low, PowerSteps);
    Low = Math.floor(Low / By) * By;
    High = Math.ceil(High / By) * By;
    let Ticks = [];
    for (let Power = Low; Power <= High; Power += By) {
      if (Power >= LowestPower && Power <= HighestPower)
        Ticks.push(Power);
    }
    // Values beyond the last marks that are doubles: the range ends at
    // them, and the doubles' last powers of ten are marked.
    if (High > HighestPower) {
      Ticks = EndMarks(Ticks, HighestPower, By);
      High = Math.max(HighestPower, ...Positions);
    }
    if (Low < LowestPower) {
      Ticks = EndMarks(Ticks.map((Power) => -Power).reverse(), -LowestPower, By).map((Power) => -Power).reverse();
      Low = Math.min(LowestPower, ...Positions);
    }
    return {Plot, Range: [Low, High], Ticks, Labels: Ticks.map((Power) => AxisText(PowerOfTen(Power)))};
  }

  // Exponents marked By apart, rising, that stop short of Bound, the last
  // one that is a double's: Bound takes the place of the last mark if that
  // lies nearer than half a step, or comes after it.
  function EndMarks(Exponents, Bound, By) {
    const Near = Exponents.length > 0 && Bound - Exponents.at(-1) < By / 2;
    return [...(Near ? Exponents.slice(0, -1) : Exponents), Bound];
  }

  // Linear: the value in units of a power of ten near the largest, so that
  // the positions lie within ±10; steps of 1, 2 or 5 of a power of ten.
  function LinearScale(Values) {
    const Finite = Values.filter(Number.isFinite);
    if (Finite.length === 0)
      Finite.push(0);
    const Largest = Math.max(...Finite.map(Math.abs));
    const Unit = Largest === 0 ? 1 : PowerOfTen(Math.max(LowestPower, Math.floor(Math.log10(Largest))));
    const Plot = (Value) => (Number.isFinite(Value) ? Value / Unit : null);
    let Low = Math.min(...Finite) / Unit;
    let High = Math.max(...Finite) / Unit;
    if (High === Low) {
      --Low;
      ++High;
    }
    const Power = PowerOfTen(Math.floor(Math.log10((High - Low) / MostTicks)));
    const By = [1, 2, 5, 10].map((Each) => Each * Power).find((Each) => (High - Low) / Each <= MostTicks);
    const First = Math.floor(Low / By);
    const Last = Math.ceil(High / By);
    const Ticks = [];
    const Labels = [];
    for (let Count = First; Count <= Last; ++Count) {
      const Value = Count * By * Unit;
      if (Number.isFinite(Value)) {
        Ticks.push(Count * By);
        Labels.push(AxisText(Count === 0 ? 0 : Value));
      }
    }
    return {Plot, Range: [First * By, Last * By], Ticks, Labels};
  }

  // Signed logarithmic, for components whose sizes span many powers of
  // ten: sign(v) log10(1 + |v| / 10^Power), linear below 10^Power (the
  // smallest size of an iterate), zero and the powers of ten above
  // 10^Power, of either sign, marked (10^Power itself lies too near zero).
  function SignedLogarithmicScale(Values, Power) {
    const Floor = PowerOfTen(Power);
    const Position = (Size) => (Size < Floor ? Math.log1p(Size / Floor) / Math.LN10
      : Math.log10(Size) - Power + Math.log1p(Floor / Size) / Math.LN10);
    const Plot = (Value) => (Number.isFinite(Value) ? Math.sign(Value) * Position(Math.abs(Value)) : null);
    const Finite = Values.filter(Number.isFinite);
    const Largest = Math.max(0, ...Finite);
    const Smallest = -Math.min(0, ...Finite);
    // The powers of ten spanned on either side of zero.
    const Span = (Size) => (Size > 0 ? Math.max(0, Math.ceil(Math.log10(Size)) - Power) : 0);
    const By = Step(Span(Largest) + Span(Smallest) + 2, PowerSteps);
    // The marks of one side, up to the first power of ten at or above Size
    // (or the last double one), and the side's edge.
    const Side = (Size) => {
      let Exponents = [];
      for (let Exponent = Power + By; Size > 0 && Exponent <= HighestPower; Exponent += By) {
        Exponents.push(Exponent);
        if (PowerOfTen(Exponent) >= Size)
          break;
      }
      if (Size > 0 && Power < HighestPower && PowerOfTen(Exponents.at(-1) ?? Power) < Size)
        Exponents = EndMarks(Exponents, HighestPower, By);
      const Marks = Exponents.map(PowerOfTen);
      return {Marks, Edge: Math.max(Size > 0 ? Position(Size) : 0, ...Marks.map(Position))};
    };
    const Up = Side(Largest);
    const Down = Side(Smallest);
    const Marks = [...Down.Marks.map((Size) => -Size).reverse(), 0, ...Up.Marks];
    return {Plot, Range: [-Down.Edge, Up.Edge], Ticks: Marks.map(Plot), Labels: Marks.map(AxisText)};
  }

  // The components' scale: linear, unless the iterate's size grows or
  // shrinks more than a thousandfold over the sweeps (a run that diverges,
  // or a guess far from the solution).
  function ComponentsScale(Components) {
    const Sizes = [];
    for (let Row = 0; Row < History.Rows; ++Row) {
      let Size = 0;
      for (let Column = 1; Column <= History.Order; ++Column)
        Size = Math.max(Size, Math.abs(History.Value(Row, Column)));
      if (Size > 0 && Size < Infinity)
        Sizes.push(Size);
    }
    const Values = Components.flat();
    if (Sizes.length === 0 || Math.max(...Sizes) <= 1000 * Math.min(...Sizes))
      return LinearScale(Values);
    const Power = Math.max(LowestPower, Math.min(HighestPower, Math.floor(Math.log10(Math.min(...Sizes)))));
    return SignedLogarithmicScale(Values, Power);
  }

  // The chart's sweeps, and for each column picked its values, a point a
  // sweep, broken by a point of no value where sweeps were left out; Rows
  // maps each point to its record (-1 for the break).
  function Series(Columns) {
    const Sweeps = [];
    const Rows = [];
    const Values = Columns.map(() => []);
    for (let Row = 0; Row < History.Rows; ++Row) {
      if (Row > 0 && Row === History.GapRow) {
        Sweeps.push(History.Sweep(Row) - 0.5);
        Rows.push(-1);
        Values.forEach((Each) => Each.push(NaN));
      }
      Sweeps.push(History.Sweep(Row));
      Rows.push(Row);
      Columns.forEach((Column, Index) => Values[Index].push(History.Value(Row, Column)));
    }
    return {Sweeps, Rows, Values};
  }

  // The sweep axis: whole sweeps only.
  const SweepSteps = [1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 1e4, 2e4, 5e4, 1e5, 2e5, 5e5,
                      1e6, 2e6, 5e6, 1e7, 2e7, 5e7, 1e8, 2e8, 5e8, 1e9];
  // The axes' font, the page's own, and the room beside a value for its
  // tick and gap.
  const AxisFont = '12px Tahoma, "DejaVu Sans", Verdana, sans-serif';
  const TickRoom = 10 + 5 + 4;
  const Measure = document.createElement('canvas').getContext('2d');

  function TextWidth(Labels) {
    Measure.font = AxisFont;
    return Math.max(0, ...Labels.map((Label) => Measure.measureText(Label).width));
  }

  // The colours of the scheme in force (style.css): the text's for the
  // axes, a faint rule for the grid, and a colour a series.
  function Colours() {
    const Style = getComputedStyle(Section);
    const Series = [];
    for (let Index = 1; Style.getPropertyValue(`--series-${Index}`).trim() !== ''; ++Index)
      Series.push(Style.getPropertyValue(`--series-${Index}`).trim());
    return {Text: Style.color, Grid: Style.getPropertyValue('--chart-grid').trim(), Series};
  }

  // Columns are the history's columns drawn, Names their series' names,
  // Scale the y scale made from their values.
  function Chart(Target, Title, Columns, Names, MakeScale) {
    const {Sweeps, Rows, Values} = Series(Columns);
    const Scale = MakeScale(Values);
    const Colour = Colours();
    const Axis = {stroke: Colour.Text, font: AxisFont, labelFont: AxisFont,
                  grid: {stroke: Colour.Grid, width: 1}, ticks: {stroke: Colour.Text, width: 1}};
    // The legend shows a point's texts as the table does.
    const PointText = (Column) => (Self, Value, Series, Index) =>
      (Index === null || Index === undefined || Rows[Index] < 0 ? '' : History.Text(Rows[Index], Column));
    const Options = {
      title: Title,
      width: Math.max(280, Target.clientWidth || Section.clientWidth - 32),
      height: 260,
      scales: {x: {time: false}, y: {range: () => Scale.Range}},
      // Sweeps marked at least their widest text apart.
      axes: [{...Axis, label: 'Iteração', incrs: SweepSteps, values: (Self, Splits) => Splits.map(String),
              space: Math.max(50, TextWidth([String(Sweeps.at(-1))]) + 16)},
        {...Axis, size: Math.ceil(TextWidth(Scale.Labels)) + TickRoom, space: 0, incrs: [1],
         splits: () => Scale.Ticks, filter: (_, Splits) => Splits, values: () => Scale.Labels}],
      series: [{label: 'Iteração', value: PointText(0)},
        ...Names.map((Name, Index) => {
          const Stroke = Colour.Series[Index % Colour.Series.length];
          return {label: Name, stroke: Stroke, width: 2, value: PointText(Columns[Index]),
                  points: {show: Sweeps.length <= 60, fill: Stroke}};
        })],
      cursor: {drag: {x: true, y: false}},
    };
    const Drawn = new uPlot(Options, [Sweeps, ...Values.map((Each) => Each.map(Scale.Plot))], Target);
    Drawn.Scale = Scale;
    Drawn.Plotted = Values;
    return Drawn;
  }

  function DestroyCharts() {
    for (const Each of Charts)
      Each.destroy();
    Charts = [];
  }

  function DrawCharts() {
    const Order = History.Order;
    DestroyCharts();
    ChangeChart.replaceChildren();
    PathChart.replaceChildren();
    const Measures = [Order + 1, Order + 2, Order + 3];
    Charts.push(Chart(ChangeChart, 'Maior variação, resíduo e variação relativa (escala logarítmica)', Measures,
                      ['Maior variação', 'Resíduo', 'Variação relativa'],
                      (Values) => LogarithmicScale(Values.flat())));
    PathFigure.hidden = Order > LargestPathOrder;
    if (!PathFigure.hidden) {
      const Components = Array.from({length: Order}, (_, Index) => Index + 1);
      Charts.push(Chart(PathChart, 'Componentes da solução', Components, Components.map((Index) => `x${Index}`),
                        ComponentsScale));
    }
  }

  window.addEventListener('resize', () => {
    for (const Each of Charts)
      Each.setSize({width: Math.max(280, Each.root.parentElement.clientWidth), height: 260});
  });
  // The axes and series take the colours of the scheme now in force.
  matchMedia('(prefers-color-scheme: dark)').addEventListener('change', () => {
    if (Charts.length > 0)
      DrawCharts();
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
    // A run is over (the module is about to return): when it reached its
    // sweeps, its history is the one to show from now on; one that ended
    // before them leaves the earlier run's.
    RunEnded(Reached) {
      if (Reached !== 0) {
        HasHistory = true;
        Stale = true;
      }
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
    // The history the replay made, just before it returns.
    History(Record) {
      Handed = Record;
    },
    // What the section holds now, and whether that is the last run's, for
    // the page's tests: the CSV; each chart's y axis as drawn (its value
    // texts, its width and the widest text's, its range of positions), the
    // plot's box on the canvas, its sweeps, and each series' values and
    // their positions.
    Csv: () => (History === null ? '' : Decoder.decode(History.Csv)),
    Current: () => !Stale && Replay === null,
    Charts: () => Charts.map((Each) => ({
      Labels: Each.axes[1]._values,
      Width: Each.axes[1]._size,
      TextWidth: TextWidth(Each.axes[1]._values ?? []),
      Range: [Each.scales.y.min, Each.scales.y.max],
      Box: Each.bbox,
      Sweeps: Each.data[0],
      Positions: Each.data.slice(1),
      Values: Each.Plotted,
    })),
  };
})();
