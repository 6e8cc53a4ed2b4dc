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
  const TableMethod = Element('TableMethod');
  const Methods = Element('Methods');
  const OmegaForm = Element('OmegaForm');
  const Omega = Element('Omega');
  const OmegaError = Element('OmegaError');
  const OmegaHint = Element('OmegaHint');
  const UseOptimum = Element('UseOptimum');
  const StopMethods = Element('StopMethods');
  const MethodsStatus = Element('MethodsStatus');
  const MethodsBody = Element('MethodsBody');
  const MethodsTable = Element('MethodsTable');
  const MethodsLines = Element('MethodsLines');
  const MethodsChart = Element('MethodsChart');
  const PlaneFigure = Element('PlaneFigure');
  const PlaneChart = Element('PlaneChart');
  const PlaneLegend = Element('PlaneLegend');
  const TableFormat = Element('TableFormat');
  const CopyTable = Element('CopyTable');
  const CopyStatus = Element('CopyStatus');
  const DecimalFrame = Element('DecimalFrame');
  const DecimalTable = Element('DecimalTable');
  const DecimalForm = Element('DecimalForm');
  const DecimalDigits = Element('DecimalDigits');
  const DecimalMode = Element('DecimalMode');
  const DecimalRounding = Element('DecimalRounding');
  const DecimalError = Element('DecimalError');
  const DecimalStatus = Element('DecimalStatus');
  const StepView = Element('StepView');
  const StepTitle = Element('StepTitle');
  const StepStatus = Element('StepStatus');
  const StepLines = Element('StepLines');
  const StepPlain = Element('StepPlain');
  const ExactChoice = Element('ExactChoice');
  const ExactValue = Element('ExactValue');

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
  // The history the table shows: the run's, or a method's (TableMethod).
  let Tabled = null;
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
    // The module makes one thing at a time: an older history's comparison
    // stops first (none begins while this one is stale).
    if (Comparing !== null) {
      await StopComparison();
      if (!Section.open || !Stale || Running || Replay !== null)
        return;
    }
    ++WorkTicket;
    await StopWork();
    if (!Section.open || !Stale || Running || Replay !== null)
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
    Compare(NaN);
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
    ForgetMethods();
    ForgetWork();
    if (History === null)
      return;
    Tabled = History;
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

  // A table's cell: Tag "th" (with its Scope, "col" or "row") or "td".
  function Cell(Tag, Text, Scope) {
    const Made = document.createElement(Tag);
    Made.textContent = Text;
    if (Scope)
      Made.scope = Scope;
    return Made;
  }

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
    // With a system, the report waits for the methods' comparison, which
    // it holds.
    DownloadReport.disabled = Roles.includes('update');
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
    Download(Compared?.Report ?? History.Report, 'application/json;charset=utf-8', 'relatorio.json'));

  // ------------------------------------------------------ the table

  // The table's column heads: the sweep, x1..xn, then the three measures.
  function Headings() {
    const Components = Array.from({length: Tabled.Order}, (_, Index) => `x${Index + 1}`);
    return ['Iteração', ...Components, 'Maior variação', 'Resíduo', 'Variação relativa'];
  }

  // The row that says where sweeps were left out, across the table.
  function GapLine() {
    const Line = document.createElement('tr');
    Line.className = 'gap';
    const Cell = document.createElement('td');
    Cell.colSpan = Tabled.Columns;
    Cell.textContent = Tabled.Omission();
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
    const Omission = Tabled.Omission();
    const Name = Tabled.Title ? `Tabela das iterações de ${Tabled.Title}` : 'Tabela das iterações';
    Caption.textContent = Omission === '' ? Name : `${Name}: ${Omission}`;
    const Last = Math.min(FirstRow + RowsPerPage, Tabled.Rows);
    const Rows = document.createDocumentFragment();
    for (let Row = FirstRow; Row < Last; ++Row) {
      if (Row === Tabled.GapRow && Row > 0)
        Rows.append(GapLine());
      const Line = document.createElement('tr');
      for (let Column = 0; Column < Tabled.Columns; ++Column) {
        const Cell = document.createElement(Column === 0 ? 'th' : 'td');
        if (Column === 0)
          Cell.scope = 'row';
        Cell.textContent = Tabled.Text(Row, Column);
        Cell.tabIndex = -1;
        Cell.dataset.row = String(Row);
        Cell.dataset.column = String(Column);
        Line.append(Cell);
      }
      Rows.append(Line);
    }
    // A page that ends just before the gap says so at its foot.
    if (Last === Tabled.GapRow && Last > FirstRow)
      Rows.append(GapLine());
    Table.tBodies[0].replaceChildren(Rows);
    const Reachable = Table.tBodies[0].querySelector('tr:not(.gap) > *');
    if (Reachable)
      Reachable.tabIndex = 0;
    ShowDecimalRows();
    RowRange.textContent = `Linhas ${FirstRow + 1} a ${Last} de ${Tabled.Rows}`;
    // A button that the page turned off would leave the focus on the
    // page's body: it goes to the one that turns back.
    const Focused = document.activeElement;
    FirstRows.disabled = PreviousRows.disabled = FirstRow === 0;
    NextRows.disabled = LastRows.disabled = Last >= Tabled.Rows;
    if ([FirstRows, PreviousRows, NextRows, LastRows].includes(Focused) && Focused.disabled) {
      const Back = Focused === NextRows || Focused === LastRows ? PreviousRows : NextRows;
      (Back.disabled ? TableFrame : Back).focus();
    }
  }

  function TurnTo(Row) {
    FirstRow = Math.max(0, Math.min(Row, Tabled.Rows - RowsPerPage));
    ShowRows();
  }

  FirstRows.addEventListener('click', () => TurnTo(0));
  PreviousRows.addEventListener('click', () => TurnTo(FirstRow - RowsPerPage));
  NextRows.addEventListener('click', () => TurnTo(FirstRow + RowsPerPage));
  LastRows.addEventListener('click', () => TurnTo(Tabled.Rows));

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

  // The run's CSV is "iteracoes.csv", a method's "iteracoes-jacobi.csv"
  // and so on.
  DownloadCsv.addEventListener('click', () => Download(Tabled.Csv, 'text/csv;charset=utf-8',
                                                       Tabled.Method ? `iteracoes-${Tabled.Method}.csv` : 'iteracoes.csv'));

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

  // The axes of a chart against the sweep, in the scheme's colours: the
  // sweeps marked at least their widest text apart, the y axis marked by
  // Scale.
  function ChartAxes(Scale, Sweeps, Colour) {
    const Axis = {stroke: Colour.Text, font: AxisFont, labelFont: AxisFont,
                  grid: {stroke: Colour.Grid, width: 1}, ticks: {stroke: Colour.Text, width: 1}};
    return [{...Axis, label: 'Iteração', incrs: SweepSteps, values: (Self, Splits) => Splits.map(String),
             space: Math.max(50, TextWidth([String(Sweeps.at(-1))]) + 16)},
      {...Axis, size: Math.ceil(TextWidth(Scale.Labels)) + TickRoom, space: 0, incrs: [1],
       splits: () => Scale.Ticks, filter: (_, Splits) => Splits, values: () => Scale.Labels}];
  }

  // Columns are the history's columns drawn, Names their series' names,
  // Scale the y scale made from their values.
  function Chart(Target, Title, Columns, Names, MakeScale) {
    const {Sweeps, Rows, Values} = Series(Columns);
    const Scale = MakeScale(Values);
    const Colour = Colours();
    // The legend shows a point's texts as the table does.
    const PointText = (Column) => (Self, Value, Series, Index) =>
      (Index === null || Index === undefined || Rows[Index] < 0 ? '' : History.Text(Rows[Index], Column));
    const Options = {
      title: Title,
      width: Math.max(280, Target.clientWidth || Section.clientWidth - 32),
      height: 260,
      scales: {x: {time: false}, y: {range: () => Scale.Range}},
      axes: ChartAxes(Scale, Sweeps, Colour),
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
    for (const Each of [...Charts, ...(MethodsPlot ? [MethodsPlot] : [])])
      Each.setSize({width: Math.max(280, Each.root.parentElement.clientWidth), height: 260});
  });
  // The axes and series take the colours of the scheme now in force.
  matchMedia('(prefers-color-scheme: dark)').addEventListener('change', () => {
    if (Charts.length > 0)
      DrawCharts();
    if (Compared !== null) {
      DrawMethodsChart();
      DrawPlane();
    }
  });

  // ------------------------------------------------------ the methods

  // The run's system swept again by the three methods the course compares
  // (MethodsReplay in Platform.cpp): the run's own in-place order
  // (Gauss–Seidel's), Jacobi's and SOR with the ω of the field, in the
  // background, a turn to the page about once a frame; "Parar a
  // comparação", a new run and closing the section stop them. Then how
  // each ended with its last iterate, its observed rate beside the radius
  // of its iteration matrix, one chart of their largest changes, for order
  // 2 their paths in the plane of the two equations, and each one's table.

  // The comparison while it runs, and whether it is asked to stop; the
  // methods and the comparison the module handed over last; the
  // comparison shown (its methods, each a THistory with its texts), made
  // for History.
  let Comparing = null;
  let MethodsStopAsked = false;
  let HandedMethods = [];
  let HandedComparison = null;
  let Compared = null;
  // Whether the comparison of the history shown is still to be made (or
  // was stopped).
  let MethodsWanted = false;
  // The comparisons begun and those stopped, for the page's tests.
  let MethodsBegun = 0;
  let MethodsStopped = 0;

  // What each method is called where a line does not name it.
  const MethodNames = {'gauss-seidel': 'Gauss–Seidel', jacobi: 'Jacobi', sor: 'SOR'};

  // The ω typed: a decimal number with "." or the run's separator, an
  // exponent allowed, 0 < ω < 2; {Omega} or {Why} it is refused.
  function ReadOmega(Text) {
    const Trimmed = Text.trim();
    if (Trimmed === '')
      return {Why: 'Escreva um valor de ω entre 0 e 2.'};
    const Plain = History === null ? Trimmed : Trimmed.split(History.SeparatorText).join('.');
    if (!/^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(Plain))
      return {Why: `“${Trimmed}” não é um número: escreva ω como ${OmegaText(1.25)}, por exemplo.`};
    const Value = Number(Plain);
    if (!(Value > 0 && Value < 2))
      return {Why: `ω deve estar entre 0 e 2, sem os extremos: ${Trimmed} está fora.`};
    return {Omega: Value};
  }

  // ω as the field takes it: the shortest text that reads back to the same
  // double, with the run's separator.
  function OmegaText(Value) {
    return String(Value).replace('.', History?.SeparatorText ?? '.');
  }

  // Says why the field refuses its text (Why), or that it takes it ('').
  function OmegaRefusal(Why) {
    OmegaError.textContent = Why;
    if (Why === '')
      Omega.removeAttribute('aria-invalid');
    else
      Omega.setAttribute('aria-invalid', 'true');
  }

  // Compares the methods with SOR's ω (NaN: the check's default, the
  // optimum's estimate or 1), once a history with a system is shown and
  // the section is open; one under way stops first.
  async function Compare(Value) {
    MethodsWanted = true;
    if (History === null || !History.Roles.includes('update')) {
      Methods.hidden = true;
      MethodsWanted = false;
      return;
    }
    Methods.hidden = false;
    const Idle = () => Section.open && !Running && !Stale && Replay === null && Module !== null;
    if (!Idle())
      return;
    const Shown = History;
    ++WorkTicket;
    await StopWork();
    await StopComparison();
    if (!Idle() || Shown !== History)
      return;
    HandedMethods = [];
    HandedComparison = null;
    MethodsStopAsked = false;
    MethodsStatus.textContent = 'Comparando os métodos…';
    StopMethods.hidden = false;
    DownloadReport.disabled = true;
    Compared = null;
    ++MethodsBegun;
    Comparing = Module.ccall('MethodsReplay', 'number', ['number'], [Value], {async: true});
    let Made = 0;
    try {
      Made = await Comparing;
    } finally {
      Comparing = null;
      StopMethods.hidden = true;
    }
    if (Made === 0 || HandedComparison === null)
      ++MethodsStopped;
    if (Shown !== History)
      return;
    if (Made === 0 || HandedComparison === null) {
      MethodsStatus.textContent = 'A comparação foi interrompida: “Comparar” a faz de novo, e o relatório com ela.';
      return;
    }
    DownloadReport.disabled = false;
    MethodsWanted = false;
    ShowComparison(HandedMethods.map((Method) => new THistory({...Method, Separator: History.Separator})), HandedComparison);
  }

  // Stops the comparison under way, if any, and waits for its end (and for
  // that of any other begun meanwhile): then the module is free.
  async function StopComparison() {
    while (Comparing !== null) {
      MethodsStopAsked = true;
      await Comparing.catch(() => {});
    }
  }

  // A new history: the last one's comparison goes, and the field takes the
  // default again.
  function ForgetMethods() {
    DestroyMethodsChart();
    Compared = null;
    MethodsBody.hidden = true;
    MethodsStatus.textContent = '';
    Omega.value = '';
    OmegaHint.textContent = '';
    UseOptimum.hidden = true;
    OmegaRefusal('');
    for (const Option of [...TableMethod.options].slice(1))
      Option.remove();
    TableMethod.value = 'run';
  }

  function ShowComparison(Made, Info) {
    // Each method's title, as its line begins: "Jacobi", "SOR (ω = 1,2)".
    Made.forEach((Method, Index) => {
      const Line = Info.Lines[Index] ?? '';
      const At = Line.indexOf(`: ${Method.Ending}`);
      Method.Method = Method.Name;
      Method.Title = At > 0 ? Line.slice(0, At) : MethodNames[Method.Name];
    });
    Compared = {Methods: Made, ...Info};
    MethodsStatus.textContent = '';
    MethodsBody.hidden = false;
    const Sor = Made.find((Method) => Method.Name === 'sor');
    if (Sor !== undefined && ReadOmega(Omega.value).Omega !== Sor.Omega) {
      Omega.value = OmegaText(Sor.Omega);
      OmegaRefusal('');
    }
    OmegaHint.textContent = Info.Optimum === null ? Info.Lines.at(-1) ?? ''
      : `Estimativa do ω ótimo (2 / (1 + √(1 − ρJ²)), válida para matrizes consistentemente ordenadas): ${OmegaText(Info.Optimum)}.`;
    UseOptimum.hidden = Info.Optimum === null;
    MethodsLines.replaceChildren(...Info.Lines.map((Line) => {
      const Item = document.createElement('li');
      Item.textContent = Line;
      return Item;
    }));
    ShowMethodsTable(Made);
    // The table's choice of method, kept where it still is one.
    const Chosen = TableMethod.value;
    for (const Option of [...TableMethod.options].slice(1))
      Option.remove();
    Made.forEach((Method) => TableMethod.append(new Option(Method.Title, Method.Name)));
    TableMethod.value = Made.some((Method) => Method.Name === Chosen) ? Chosen : 'run';
    if (TableMethod.value !== 'run')
      ChooseTable();
    DrawMethodsChart();
    DrawPlane();
  }

  // A row a method: its title, how it ended, its sweeps, its last
  // iterate, its observed rate and ρ of its iteration matrix.
  function ShowMethodsTable(Made) {
    const Head = document.createElement('tr');
    Head.append(...['Método', 'Término', 'Iterações', 'Última iteração', 'Razão observada', 'ρ da matriz de iteração']
      .map((Name) => Cell('th', Name, 'col')));
    MethodsTable.tHead.replaceChildren(Head);
    MethodsTable.tBodies[0].replaceChildren(...Made.map((Method) => {
      const Row = document.createElement('tr');
      const Iterate = Method.X.map((Text, Index) => `x${Index + 1} = ${Text}`).join('; ');
      Row.append(Cell('th', Method.Title, 'row'), Cell('td', Method.Ending), Cell('td', Method.Sweeps),
                 Cell('td', Iterate), Cell('td', Method.Rate === '' ? 'sem valor' : Method.Rate),
                 Cell('td', Method.Radius === '' ? (Method.Name === 'sor' ? 'não calculado para ω ≠ 1' : 'sem valor')
                   : `≈ ${Method.Radius}`));
      Row.cells[3].className = 'iterate';
      return Row;
    }));
  }

  // The table shows the history chosen: the run's, or a method's.
  function ChooseTable() {
    const Chosen = Compared?.Methods.find((Method) => Method.Name === TableMethod.value);
    Tabled = Chosen ?? History;
    FirstRow = 0;
    ShowRows();
  }

  TableMethod.addEventListener('change', ChooseTable);

  OmegaForm.addEventListener('submit', (Event) => {
    Event.preventDefault();
    const Read = ReadOmega(Omega.value);
    OmegaRefusal(Read.Why ?? '');
    if (Read.Why === undefined)
      Compare(Read.Omega);
    else
      Omega.focus();
  });
  // The field says why it refuses a text as soon as it is left.
  Omega.addEventListener('change', () => OmegaRefusal(ReadOmega(Omega.value).Why ?? ''));
  UseOptimum.addEventListener('click', () => {
    if (Compared?.Optimum !== null && Compared?.Optimum !== undefined) {
      Omega.value = OmegaText(Compared.Optimum);
      OmegaRefusal('');
      Compare(Compared.Optimum);
    }
  });
  StopMethods.addEventListener('click', () => {
    MethodsStopAsked = true;
    Omega.focus();
  });

  // ------------------------------------------------- the methods' chart

  let MethodsPlot = null;

  function DestroyMethodsChart() {
    MethodsPlot?.destroy();
    MethodsPlot = null;
    MethodsChart.replaceChildren();
    PlaneChart.replaceChildren();
    PlaneLegend.replaceChildren();
    PlaneFigure.hidden = true;
  }

  // The methods' colours (style.css: they differ for colour-blind readers,
  // in either scheme) and dashes, which tell them apart without colour.
  const MethodDashes = [[], [10, 5], [2, 4]];
  function MethodColours() {
    const Style = getComputedStyle(Section);
    return [1, 2, 3].map((Index) => Style.getPropertyValue(`--method-${Index}`).trim());
  }

  // One chart of every method's largest change against the sweep: the
  // sweeps of all of them, each method's values where it has them (a gap
  // of its own breaks its line; another method's sweeps do not).
  function DrawMethodsChart() {
    DestroyMethodsChart();
    const Made = Compared.Methods;
    const Marks = new Set();
    for (const Method of Made) {
      for (let Row = 0; Row < Method.Rows; ++Row)
        Marks.add(Method.Sweep(Row));
      if (Method.GapRow > 0)
        Marks.add(Method.Sweep(Method.GapRow) - 0.5);
    }
    const Sweeps = [...Marks].sort((One, Other) => One - Other);
    const Place = new Map(Sweeps.map((Sweep, Index) => [Sweep, Index]));
    const Rows = Made.map((Method) => {
      const At = new Array(Sweeps.length).fill(-1);
      for (let Row = 0; Row < Method.Rows; ++Row)
        At[Place.get(Method.Sweep(Row))] = Row;
      return At;
    });
    const Values = Made.map((Method, Index) => Rows[Index].map((Row) => (Row < 0 ? undefined : Method.Value(Row, Method.Order + 1))));
    const Scale = LogarithmicScale(Values.flat().filter((Value) => Value !== undefined));
    const Colour = Colours();
    const Stroke = MethodColours();
    const Positions = Values.map((Each, Index) => Each.map((Value, Point) => {
      if (Value === undefined)
        return Made[Index].GapRow > 0 && Sweeps[Point] === Made[Index].Sweep(Made[Index].GapRow) - 0.5 ? null : undefined;
      return Scale.Plot(Value);
    }));
    const PointText = (Index) => (Self, Value, Series, Point) =>
      (Point === null || Point === undefined || Rows[Index][Point] < 0 ? ''
        : Made[Index].Text(Rows[Index][Point], Made[Index].Order + 1));
    const Options = {
      title: 'Maior variação de cada método (escala logarítmica)',
      width: Math.max(280, MethodsChart.clientWidth || Section.clientWidth - 32),
      height: 260,
      scales: {x: {time: false}, y: {range: () => Scale.Range}},
      axes: ChartAxes(Scale, Sweeps, Colour),
      series: [{label: 'Iteração', value: (Self, Value) => (Number.isInteger(Value) ? String(Value) : '')},
        ...Made.map((Method, Index) => ({label: Method.Title, stroke: Stroke[Index], width: 2, dash: MethodDashes[Index],
                                         value: PointText(Index),
                                         points: {show: Sweeps.length <= 60, fill: Stroke[Index]}}))],
      cursor: {drag: {x: true, y: false}},
    };
    MethodsPlot = new uPlot(Options, [Sweeps, ...Positions], MethodsChart);
    MethodsPlot.Scale = Scale;
    MethodsPlot.Plotted = Values;
  }

  // ------------------------------------------------------ the plane

  // For order 2: the two equations' lines in the x1–x2 plane, the
  // solution where they cross, and each method's iterates as a path from
  // the initial guess: the in-place orders change x1 first, then x2 (a
  // staircase), Jacobi both at once (a zigzag). The first PlaneSweeps
  // sweeps of each, in a view around the initial guess and the solution.
  const PlaneSweeps = 60;
  const SvgName = 'http://www.w3.org/2000/svg';

  function Svg(Tag, Attributes, Text) {
    const Made = document.createElementNS(SvgName, Tag);
    for (const [Name, Value] of Object.entries(Attributes))
      Made.setAttribute(Name, String(Value));
    if (Text !== undefined)
      Made.textContent = Text;
    return Made;
  }

  // Each method's path: its points in the plane, up to the first that is
  // not finite.
  function PlanePath(Method) {
    const Points = [];
    const InPlace = Method.Name !== 'jacobi';
    for (let Row = 0; Row < Method.Rows && Method.Sweep(Row) <= PlaneSweeps; ++Row) {
      const Point = [Method.Value(Row, 1), Method.Value(Row, 2)];
      if (!Point.every(Number.isFinite))
        break;
      if (InPlace && Points.length > 0)
        Points.push([Point[0], Points.at(-1)[1]]);
      Points.push(Point);
    }
    return Points;
  }

  function DrawPlane() {
    PlaneFigure.hidden = History.Order !== 2 || Compared.A.length !== 4;
    if (PlaneFigure.hidden)
      return;
    const [A11, A12, A21, A22] = Compared.A;
    const [B1, B2] = Compared.B;
    const Determinant = A11 * A22 - A12 * A21;
    const Solution = Determinant !== 0 ? [(B1 * A22 - A12 * B2) / Determinant, (A11 * B2 - B1 * A21) / Determinant] : null;
    const Start = [History.Value(0, 1), History.Value(0, 2)];
    const Paths = Compared.Methods.map(PlanePath);
    // The view: the initial guess, the solution and the first sweep of
    // each method, with a margin; a square of side 2 where they coincide.
    const Seen = [Start, ...(Solution && Solution.every(Number.isFinite) ? [Solution] : []),
                  ...Paths.flatMap((Path) => Path.slice(0, 3))];
    const Low = [0, 1].map((Axis) => Math.min(...Seen.map((Point) => Point[Axis])));
    const High = [0, 1].map((Axis) => Math.max(...Seen.map((Point) => Point[Axis])));
    const Size = Math.max(High[0] - Low[0], High[1] - Low[1]);
    const Span = Number.isFinite(Size) && Size > 0 ? Size : 2;
    const Centre = [0, 1].map((Axis) => (Low[Axis] + High[Axis]) / 2);
    const Scales = [0, 1].map((Axis) => LinearScale([Centre[Axis] - 0.6 * Span, Centre[Axis] + 0.6 * Span]));
    const Width = 640;
    const Height = 420;
    const Left = 8 + Math.ceil(TextWidth(Scales[1].Labels)) + 8;
    const Bottom = Height - 40;
    const Top = 12;
    const Right = Width - 12;
    const [X0, X1] = Scales[0].Range;
    const [Y0, Y1] = Scales[1].Range;
    const Px = (Value) => Left + ((Scales[0].Plot(Value) - X0) / (X1 - X0)) * (Right - Left);
    const Py = (Value) => Bottom - ((Scales[1].Plot(Value) - Y0) / (Y1 - Y0)) * (Bottom - Top);
    // Far outside the view a point is drawn at the view's edge's distance
    // a thousandfold: the line's direction stays, the number stays small.
    const Clamp = (Value) => Math.max(-1e5, Math.min(1e5, Value));
    const Colour = Colours();
    const Stroke = MethodColours();
    const Parts = [Svg('title', {id: 'PlaneTitle'}, 'O plano x1–x2: as retas das duas equações, a solução onde se cruzam e as iterações de cada método a partir da solução inicial; os valores estão nas tabelas')];
    Parts.push(Svg('clipPath', {id: 'PlaneClip'}, undefined));
    Parts[1].append(Svg('rect', {x: Left, y: Top, width: Right - Left, height: Bottom - Top}));
    // The axes' marks, as the other charts write numbers.
    const Axes = Svg('g', {fill: Colour.Text, 'font-size': 12, 'font-family': 'Tahoma, "DejaVu Sans", Verdana, sans-serif'});
    Scales[0].Ticks.forEach((Tick, Index) => {
      const X = Left + ((Tick - X0) / (X1 - X0)) * (Right - Left);
      Axes.append(Svg('line', {x1: X, y1: Top, x2: X, y2: Bottom, stroke: Colour.Grid}),
                  Svg('text', {x: X, y: Bottom + 16, 'text-anchor': 'middle'}, Scales[0].Labels[Index]));
    });
    Scales[1].Ticks.forEach((Tick, Index) => {
      const Y = Bottom - ((Tick - Y0) / (Y1 - Y0)) * (Bottom - Top);
      Axes.append(Svg('line', {x1: Left, y1: Y, x2: Right, y2: Y, stroke: Colour.Grid}),
                  Svg('text', {x: Left - 6, y: Y + 4, 'text-anchor': 'end'}, Scales[1].Labels[Index]));
    });
    Axes.append(Svg('rect', {x: Left, y: Top, width: Right - Left, height: Bottom - Top, fill: 'none', stroke: Colour.Text}),
                Svg('text', {x: (Left + Right) / 2, y: Height - 6, 'text-anchor': 'middle'}, 'x1'),
                Svg('text', {x: Left + 4, y: Top + 14}, 'x2'));
    Parts.push(Axes);
    const Plot = Svg('g', {'clip-path': 'url(#PlaneClip)', fill: 'none', 'stroke-width': 2});
    // Each equation's line across the view (its scales' whole range, the
    // positions in units of 1 / Plot(1)): a1·x1 + a2·x2 = b.
    const Corners = [[X0, X1], [Y0, Y1]].map((Range, Axis) => Range.map((Position) => Position / Scales[Axis].Plot(1)));
    [[A11, A12, B1, []], [A21, A22, B2, [6, 4]]].forEach(([P, Q, B, Dash]) => {
      let Ends = null;
      if (Q !== 0)
        Ends = Corners[0].map((X) => [X, (B - P * X) / Q]);
      else if (P !== 0)
        Ends = Corners[1].map((Y) => [B / P, Y]);
      if (Ends && Ends.flat().every(Number.isFinite))
        Plot.append(Svg('line', {x1: Clamp(Px(Ends[0][0])), y1: Clamp(Py(Ends[0][1])), x2: Clamp(Px(Ends[1][0])),
                                 y2: Clamp(Py(Ends[1][1])), stroke: Colour.Text, 'stroke-width': 1.5, 'stroke-dasharray': Dash.join(' ')}));
    });
    Paths.forEach((Path, Index) => {
      Plot.append(Svg('polyline', {points: Path.map(([X, Y]) => `${Clamp(Px(X))},${Clamp(Py(Y))}`).join(' '),
                                   stroke: Stroke[Index], 'stroke-dasharray': MethodDashes[Index].join(' ')}));
    });
    Plot.append(Svg('circle', {cx: Clamp(Px(Start[0])), cy: Clamp(Py(Start[1])), r: 4, fill: Colour.Text, stroke: 'none'}));
    if (Solution && Solution.every(Number.isFinite))
      Plot.append(Svg('circle', {cx: Clamp(Px(Solution[0])), cy: Clamp(Py(Solution[1])), r: 6, stroke: Colour.Text, 'stroke-width': 2}));
    Parts.push(Plot);
    PlaneChart.replaceChildren(...Parts);
    // The legend, in words.
    const Term = (Value, Name) => `${AxisText(Value)}·${Name}`;
    const Items = [
      `Linha contínua: ${Term(A11, 'x1')} + ${Term(A12, 'x2')} = ${AxisText(B1)} (1ª equação).`,
      `Linha tracejada: ${Term(A21, 'x1')} + ${Term(A22, 'x2')} = ${AxisText(B2)} (2ª equação).`,
      Solution && Solution.every(Number.isFinite)
        ? `Círculo: a solução, onde as retas se cruzam, (x1; x2) ≈ (${AxisText(Solution[0])}; ${AxisText(Solution[1])}).`
        : 'As retas não se cruzam em um só ponto.',
      `Ponto: a solução inicial (${AxisText(Start[0])}; ${AxisText(Start[1])}).`,
      ...Compared.Methods.map((Method, Index) => `${['Linha cheia', 'Tracejado longo', 'Pontilhado'][Index]} colorida: ${Method.Title}` +
        (Method.Name === 'jacobi' ? ', as duas componentes de uma vez (zigue-zague).' : ', x1 e depois x2 (escada).')),
    ];
    PlaneLegend.replaceChildren(List('plane-legend', Items));
  }

  // ------------------------------------------------------ the views

  // What the module makes on a click, a choice or a copy (ExplainCell,
  // DecimalReplay and CopyTable in Platform.cpp): one at a time, after the
  // history's replay and the methods' comparison, in the background with a
  // turn to the page about once a frame. A new run, a new history, a new
  // comparison and closing the section stop it; a newer view supersedes an
  // older one still waiting (WorkTicket).
  let Working = null;
  let WorkStopAsked = false;
  let WorkTicket = 0;
  let WorkBegun = 0;
  let Waits = 0;
  let LastCopied = '';
  // The decimal replay shown: its rows by sweep, and its first sweep that
  // differs in the shown digits.
  let Decimal = null;

  async function StopWork() {
    while (Working !== null) {
      WorkStopAsked = true;
      await Working.catch(() => {});
    }
  }

  // The module's answer to Name(...Args) (a JSON text, or a table's
  // text), or null where it was stopped, superseded or had none.
  async function ModuleWork(Name, Types, Args) {
    const Ticket = ++WorkTicket;
    const Shown = History;
    ++Waits;
    try {
      await StopWork();
      while (Running || Replay !== null || Comparing !== null || Working !== null) {
        await (Replay ?? Comparing ?? Working ?? NextTask()).catch?.(() => {});
        await NextTask();
        if (Ticket !== WorkTicket)
          return null;
      }
    } finally {
      --Waits;
    }
    if (Ticket !== WorkTicket || Module === null || Shown === null || Shown !== History || !Section.open)
      return null;
    WorkStopAsked = false;
    ++WorkBegun;
    Working = Module.ccall(Name, 'string', Types, Args, {async: true});
    let Text = '';
    try {
      Text = await Working;
    } finally {
      Working = null;
    }
    return Ticket === WorkTicket && Shown === History && Text !== '' ? Text : null;
  }

  function ForgetWork() {
    ++WorkTicket;
    WorkStopAsked = true;
    StepView.hidden = true;
    Decimal = null;
    DecimalFrame.hidden = true;
    DecimalStatus.textContent = '';
    DecimalRefusal('');
    CopyStatus.textContent = '';
  }

  // The table's source as the module counts it: 0 the run, 1..3 the
  // methods in the comparison's order.
  function TabledSource() {
    const Index = Compared?.Methods.indexOf(Tabled) ?? -1;
    return Index < 0 ? 0 : Index + 1;
  }

  // ------------------------------------------------- the step view

  // A cell's sweep and row: a component's column its row i, any other
  // column the sweep's first row.
  async function ExplainCell(Cell) {
    const Row = Number(Cell.dataset.row);
    const Column = Number(Cell.dataset.column);
    const Source = Tabled;
    const Sweep = Source.Sweep(Row);
    const Line = Column >= 1 && Column <= Source.Order ? Column : 1;
    const Value = Column === 0 ? NaN : Source.Value(Row, Column);
    const Heading = Column === 0 ? `iteração ${Sweep}` : `${Headings()[Column]} da iteração ${Sweep}`;
    StepView.hidden = false;
    StepTitle.textContent = Sweep === 0 ? `Valor exato: ${Heading} (a solução inicial)`
      : `Passo a passo${Source.Title ? ` (${Source.Title})` : ''}: iteração ${Sweep}, linha ${Line}`;
    StepStatus.textContent = 'Calculando o passo a passo…';
    StepLines.textContent = '';
    StepPlain.textContent = '';
    ExactChoice.replaceChildren();
    ExactValue.replaceChildren();
    StepLines.hidden = Sweep === 0;
    StepTitle.focus();
    const Text = await ModuleWork('ExplainCell', ['number', 'number', 'number', 'number', 'number'],
                                  [TabledSource(), Sweep, Line, Value, Number.isNaN(Value) ? 0 : 1]);
    if (Text === null) {
      if (!StepView.hidden && StepStatus.textContent.startsWith('Calculando'))
        StepStatus.textContent = 'O passo a passo foi interrompido: clique na célula de novo.';
      return;
    }
    const Made = JSON.parse(Text);
    StepStatus.textContent = '';
    StepLines.textContent = Made.lines.join('\n');
    if (Made.plain) {
      const Plain = Made.plain;
      const Here = Plain.value !== undefined && Sweep > 0 && Column >= 1 && Column <= Source.Order
        ? ` Aqui, em double simples, x${Line}^(${Sweep}) seria ${Plain.value} (exatamente ${Plain.exact}).` : '';
      StepPlain.textContent = `${Plain.line}.${Here}`.replace('..', '.');
    }
    const Numbers = [...(Made.cell ? [{...Made.cell, name: Heading}] : []), ...Made.numbers];
    ExactChoice.replaceChildren(...Numbers.map((Number, Index) => new Option(Number.name, String(Index))));
    ExactChoice.Numbers = Numbers;
    ShowExact();
  }

  // The exact value of the number chosen: every digit, its hexadecimal
  // form, its neighbours and ulp; what was typed and the error of storing
  // it.
  function ShowExact() {
    const Number = ExactChoice.Numbers?.[ExactChoice.selectedIndex];
    const Items = [];
    const Item = (Term, Text) => {
      if (Text === undefined || Text === '')
        return;
      const Name = document.createElement('dt');
      Name.textContent = Term;
      const Value = document.createElement('dd');
      Value.textContent = Text;
      Items.push(Name, Value);
    };
    if (Number) {
      Item(Number.extended ? 'Valor exato (estendido, não arredondado)' : 'Valor exato armazenado', Number.exact);
      Item('Hexadecimal', Number.hex);
      Item('Double anterior', Number.below);
      Item('Double seguinte', Number.above);
      Item('ulp (distância ao próximo double, afastando-se do zero)', Number.ulp);
      Item('Digitado', Number.typed);
      Item('Erro da conversão (armazenado − digitado)', Number.error);
    }
    ExactValue.replaceChildren(...Items);
  }

  ExactChoice.addEventListener('change', ShowExact);

  Table.tBodies[0].addEventListener('click', (Event) => {
    const Cell = Event.target.closest('[data-row]');
    if (Cell) {
      Reach(Cell);
      ExplainCell(Cell);
    }
  });

  // The cell keeps the table's one place in the tab order.
  function Reach(Cell) {
    for (const Each of Table.tBodies[0].querySelectorAll('[tabindex="0"]'))
      Each.tabIndex = -1;
    Cell.tabIndex = 0;
    Cell.focus();
  }

  Table.tBodies[0].addEventListener('keydown', (Event) => {
    const Cell = Event.target.closest('[data-row]');
    if (!Cell)
      return;
    if (Event.key === 'Enter' || Event.key === ' ') {
      Event.preventDefault();
      ExplainCell(Cell);
      return;
    }
    const Moves = {ArrowLeft: [0, -1], ArrowRight: [0, 1], ArrowUp: [-1, 0], ArrowDown: [1, 0]};
    const Move = Moves[Event.key];
    if (!Move)
      return;
    Event.preventDefault();
    const Row = Number(Cell.dataset.row) + Move[0];
    const Column = Number(Cell.dataset.column) + Move[1];
    const Next = Table.tBodies[0].querySelector(`[data-row="${Row}"][data-column="${Column}"]`);
    if (Next)
      Reach(Next);
  });

  Element('CloseStep').addEventListener('click', () => {
    if (StepStatus.textContent.startsWith('Calculando')) {
      ++WorkTicket;
      WorkStopAsked = true;
    }
    StepView.hidden = true;
    (Table.tBodies[0].querySelector('[tabindex="0"]') ?? TableFrame).focus();
  });
  Element('CopyStep').addEventListener('click', () =>
    Copy(StepLines.textContent + '\n', StepStatus, 'Passo a passo copiado.'));

  // ------------------------------------------------- the clipboard

  // Text to the clipboard; Status says so.
  async function Copy(Text, Where, Done) {
    LastCopied = Text;
    try {
      await navigator.clipboard.writeText(Text);
    } catch {
      const Field = document.createElement('textarea');
      Field.value = Text;
      Field.className = 'visually-hidden';
      document.body.append(Field);
      Field.select();
      const Copied = document.execCommand('copy');
      Field.remove();
      if (!Copied) {
        Where.textContent = 'O navegador não permitiu copiar para a área de transferência.';
        return;
      }
    }
    Where.textContent = Done;
  }

  CopyTable.addEventListener('click', async () => {
    CopyStatus.textContent = 'Preparando a tabela…';
    const Text = await ModuleWork('CopyTable', ['number', 'number'], [TabledSource(), Number(TableFormat.value)]);
    if (Text === null) {
      CopyStatus.textContent = 'A cópia foi interrompida.';
      return;
    }
    await Copy(Text, CopyStatus, `Tabela copiada (${TableFormat.selectedOptions[0].textContent}).`);
  });

  // ------------------------------------------------- the decimal replay

  // The digits typed: a whole number from 1 to 15; {Digits} or {Why} it
  // is refused.
  function ReadDigits(Text) {
    const Trimmed = Text.trim();
    if (Trimmed === '')
      return {Why: 'Escreva quantos algarismos, de 1 a 15.'};
    if (!/^\d+$/.test(Trimmed))
      return {Why: `“${Trimmed}” não é um número inteiro: escreva de 1 a 15 algarismos.`};
    const Digits = Number(Trimmed);
    if (Digits < 1 || Digits > 15)
      return {Why: `Os algarismos vão de 1 a 15: ${Trimmed} está fora.`};
    return {Digits};
  }

  function DecimalRefusal(Why) {
    DecimalError.textContent = Why;
    if (Why === '')
      DecimalDigits.removeAttribute('aria-invalid');
    else
      DecimalDigits.setAttribute('aria-invalid', 'true');
  }

  DecimalForm.addEventListener('submit', async (Event) => {
    Event.preventDefault();
    const Read = ReadDigits(DecimalDigits.value);
    DecimalRefusal(Read.Why ?? '');
    if (Read.Why !== undefined) {
      DecimalDigits.focus();
      return;
    }
    DecimalStatus.textContent = 'Refazendo as iterações em aritmética decimal…';
    const Text = await ModuleWork('DecimalReplay', ['number', 'number', 'number'],
                                  [Read.Digits, Number(DecimalMode.value), Number(DecimalRounding.value)]);
    if (Text === null) {
      if (DecimalStatus.textContent.startsWith('Refazendo'))
        DecimalStatus.textContent = 'A aritmética decimal foi interrompida: “Refazer em decimal” a faz de novo.';
      return;
    }
    const Made = JSON.parse(Text);
    Decimal = {Rows: new Map(Made.rows.map((Row) => [Number(Row[0]), Row])), First: Made.differs ? Made.first : -1,
               Title: `${Read.Digits} ${DecimalMode.selectedOptions[0].textContent}, ${DecimalRounding.selectedOptions[0].textContent}`};
    DecimalStatus.textContent = Made.line;
    ShowDecimalRows();
  });
  DecimalDigits.addEventListener('change', () => DecimalRefusal(ReadDigits(DecimalDigits.value).Why ?? ''));

  // The decimal replay's rows of the sweeps that the table's page shows,
  // beside it; the first that differs from the run's marked. It stands
  // beside the run's own table only.
  function ShowDecimalRows() {
    DecimalFrame.hidden = Decimal === null || Tabled !== History;
    if (DecimalFrame.hidden)
      return;
    DecimalTable.caption.textContent = `Em aritmética decimal (${Decimal.Title})`;
    const Head = document.createElement('tr');
    Head.append(...['Iteração', ...Array.from({length: History.Order}, (_, Index) => `x${Index + 1}`),
                    'Maior variação', 'Variação relativa'].map((Name) => Cell('th', Name, 'col')));
    DecimalTable.tHead.replaceChildren(Head);
    const Last = Math.min(FirstRow + RowsPerPage, Tabled.Rows);
    const Rows = [];
    for (let Row = FirstRow; Row < Last; ++Row) {
      const Made = Decimal.Rows.get(Tabled.Sweep(Row));
      if (!Made)
        continue;
      const Line = document.createElement('tr');
      Line.append(Cell('th', Made[0], 'row'), ...Made.slice(1, -1).map((Text) => Cell('td', Text)));
      if (Tabled.Sweep(Row) === Decimal.First)
        Line.className = 'differs';
      Rows.push(Line);
    }
    DecimalTable.tBodies[0].replaceChildren(...Rows);
  }

  // ------------------------------------------------- the chart's files

  // The change chart as SVG: its axes as drawn, a line a series (broken
  // where a sweep has no value), its title and legend in words.
  function ChartSvg(Plot) {
    const Width = 720;
    const Height = 320;
    const Left = 8 + Math.ceil(TextWidth(Plot.Scale.Labels)) + 8;
    const Right = Width - 12;
    const Top = 36;
    const Bottom = Height - 60;
    const Sweeps = Plot.data[0];
    const First = Sweeps[0];
    const Last = Math.max(Sweeps.at(-1), First + 1);
    const [Y0, Y1] = Plot.Scale.Range;
    const Px = (Sweep) => Left + ((Sweep - First) / (Last - First)) * (Right - Left);
    const Py = (Position) => Bottom - ((Position - Y0) / (Y1 - Y0)) * (Bottom - Top);
    const Colour = Colours();
    const Names = Plot.series.slice(1).map((Series) => Series.label);
    const Parts = [Svg('title', {}, Plot.root.querySelector('.u-title')?.textContent ?? ''),
                   Svg('rect', {x: 0, y: 0, width: Width, height: Height, fill: getComputedStyle(document.body).backgroundColor})];
    const Axes = Svg('g', {fill: Colour.Text, 'font-size': 12, 'font-family': 'Tahoma, "DejaVu Sans", Verdana, sans-serif'});
    Axes.append(Svg('text', {x: Width / 2, y: 20, 'text-anchor': 'middle', 'font-weight': 'bold'}, Parts[0].textContent));
    Plot.Scale.Ticks.forEach((Tick, Index) => {
      Axes.append(Svg('line', {x1: Left, y1: Py(Tick), x2: Right, y2: Py(Tick), stroke: Colour.Grid}),
                  Svg('text', {x: Left - 6, y: Py(Tick) + 4, 'text-anchor': 'end'}, Plot.Scale.Labels[Index]));
    });
    const By = SweepSteps.find((Each) => (Last - First) / Each <= 10) ?? SweepSteps.at(-1);
    for (let Sweep = Math.ceil(First / By) * By; Sweep <= Last; Sweep += By)
      Axes.append(Svg('text', {x: Px(Sweep), y: Bottom + 16, 'text-anchor': 'middle'}, String(Sweep)));
    Axes.append(Svg('rect', {x: Left, y: Top, width: Right - Left, height: Bottom - Top, fill: 'none', stroke: Colour.Text}),
                Svg('text', {x: (Left + Right) / 2, y: Bottom + 34, 'text-anchor': 'middle'}, 'Iteração'));
    Parts.push(Axes);
    const Lines = Svg('g', {fill: 'none', 'stroke-width': 2});
    Plot.data.slice(1).forEach((Positions, Index) => {
      const Stroke = Colour.Series[Index % Colour.Series.length];
      let Path = '';
      let Open = false;
      Positions.forEach((Position, Point) => {
        if (Position === null || Position === undefined || !Number.isFinite(Position)) {
          Open = false;
          return;
        }
        Path += `${Open ? 'L' : 'M'}${Px(Sweeps[Point]).toFixed(2)},${Py(Position).toFixed(2)}`;
        Open = true;
      });
      Lines.append(Svg('path', {d: Path, stroke: Stroke}));
      Axes.append(Svg('rect', {x: Left + Index * 200, y: Height - 18, width: 16, height: 4, fill: Stroke}),
                  Svg('text', {x: Left + Index * 200 + 22, y: Height - 12}, Names[Index]));
    });
    Parts.push(Lines);
    const Drawing = Svg('svg', {xmlns: SvgName, width: Width, height: Height, viewBox: `0 0 ${Width} ${Height}`});
    Drawing.append(...Parts);
    return '<?xml version="1.0" encoding="UTF-8"?>\n' + new XMLSerializer().serializeToString(Drawing) + '\n';
  }

  Element('SaveChartSvg').addEventListener('click', () => {
    if (Charts.length > 0)
      Download(new TextEncoder().encode(ChartSvg(Charts[0])), 'image/svg+xml', 'grafico-variacao.svg');
  });
  // The chart's canvas on the scheme's background.
  Element('SaveChartPng').addEventListener('click', () => {
    if (Charts.length === 0)
      return;
    const Drawn = Charts[0].ctx.canvas;
    const Canvas = document.createElement('canvas');
    Canvas.width = Drawn.width;
    Canvas.height = Drawn.height;
    const Context = Canvas.getContext('2d');
    Context.fillStyle = getComputedStyle(document.body).backgroundColor;
    Context.fillRect(0, 0, Canvas.width, Canvas.height);
    Context.drawImage(Drawn, 0, 0);
    Canvas.toBlob((Blob) => Blob.arrayBuffer().then((Bytes) => Download(new Uint8Array(Bytes), 'image/png', 'grafico-variacao.png')));
  });

  // ------------------------------------------------------ page.js's side

  // Closing the section stops the comparison; opening it again makes the
  // one that is still to be made.
  Section.addEventListener('toggle', () => {
    if (!Section.open) {
      MethodsStopAsked = true;
      WorkStopAsked = true;
      return;
    }
    Refresh();
    if (MethodsWanted && Comparing === null && Replay === null && History !== null)
      Compare(ReadOmega(Omega.value).Omega ?? NaN);
  });

  // A chart as drawn, for the page's tests: its y axis (its value texts,
  // its width and the widest text's, its range of positions), the plot's
  // box on the canvas, its sweeps, and each series' values and their
  // positions.
  function ChartState(Each) {
    return {
      Labels: Each.axes[1]._values,
      Width: Each.axes[1]._size,
      TextWidth: TextWidth(Each.axes[1]._values ?? []),
      Range: [Each.scales.y.min, Each.scales.y.max],
      Box: Each.bbox,
      Sweeps: Each.data[0],
      Positions: Each.data.slice(1),
      Values: Each.Plotted,
    };
  }

  return {
    Attach(Loaded) {
      Module = Loaded;
    },
    // The module is about to be called (a run, a file refused, answers
    // saved): a replay under way stops first.
    async BeforeRun() {
      Running = true;
      ++WorkTicket;
      await StopWork();
      if (Replay !== null) {
        StopAsked = true;
        await Replay.catch(() => {});
      }
      await StopComparison();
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
    // The comparison's turn to the page, about once a frame.
    async MethodsYield(SweepCount, Sweeps) {
      MethodsStatus.textContent = `Comparando os métodos… ${SweepCount} de ${Sweeps}`;
      await NextTask();
      return MethodsStopAsked || !Section.open ? 1 : 0;
    },
    // Each method the comparison made, then its end, just before it
    // returns.
    Method(Record) {
      HandedMethods.push(Record);
    },
    Comparison(Record) {
      HandedComparison = Record;
    },
    // What the section holds now, and whether that is the last run's, for
    // the page's tests: the CSV; each chart's y axis as drawn (its value
    // texts, its width and the widest text's, its range of positions), the
    // plot's box on the canvas, its sweeps, and each series' values and
    // their positions.
    Csv: () => (History === null ? '' : Decoder.decode(History.Csv)),
    // The comparison, for the page's tests: "running", "done" (for the
    // history shown), "stopped" or "none"; the methods' CSVs, the lines
    // and the report; how many comparisons began and how many were
    // stopped. MethodsCharts: their chart, as Charts() gives each.
    Methods: () => ({
      State: Comparing !== null ? 'running' : Compared !== null ? 'done' : MethodsWanted ? 'stopped' : 'none',
      Csv: Compared?.Methods.map((Method) => Decoder.decode(Method.Csv)) ?? [],
      Lines: Compared?.Lines ?? [],
      Report: Compared ? Decoder.decode(Compared.Report) : '',
      Begun: MethodsBegun,
      Stopped: MethodsStopped,
    }),
    MethodsCharts: () => (MethodsPlot === null ? [] : [ChartState(MethodsPlot)]),
    Current: () => !Stale && Replay === null,
    // The views' turn to the page, about once a frame.
    async WorkYield(SweepCount, Sweeps) {
      await NextTask();
      return WorkStopAsked || !Section.open ? 1 : 0;
    },
    // The views, for the page's tests: whether one is being made, how many
    // were asked of the module, and the last table copied.
    Work: () => ({Busy: Working !== null || Waits > 0, Begun: WorkBegun, Copied: LastCopied}),
    Charts: () => Charts.map(ChartState),
  };
})();
