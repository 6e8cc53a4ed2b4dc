/*
 * Draws the step-by-step window of an iterative solver's run, and turns a widget's painting or a
 * run's history into text for reports. SetRun stores the run that the rest works from; ShowStep
 * then explains one row of one sweep and fills the list whose chosen entry ShowExact spells out to
 * the last digit. Two replays, one in plain doubles and one in decimal, go through RunAway: a
 * worker thread computes on copies, and a queued call brings the result back to the window's
 * thread, which alone touches the widgets. Each replay has a thread pointer and a stop flag,
 * changed together, and the thread pointer is null when none is under way. Apart from the window,
 * WidgetSvg paints a widget on a TSvgDevice, whose engine collects SVG elements in Body.
 */
#include "WorkView.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTextItem>
#include <QThread>
#include <QVBoxLayout>

#include <cfenv>
#include <climits>
#include <exception>

#include "Errors.h"
#include "Platform.h"
#include "history/RunHistory.h"
#include "numbers/NumberText.h"
#include "work/ExactValue.h"

QString FromUtf8(const std::string& Text)
{
  // The size is passed along, so the text is not cut at a zero byte inside it.
  return QString::fromUtf8(Text.data(), qsizetype(Text.size()));
}

namespace {

// Step 1 of an SVG: a number as SVG writes it, a text with its markup
// characters escaped.
QString SvgNumber(double Value)
{
  // QString::number writes a point whatever the user's locale, as SVG needs, and 'f' keeps
  // exponents out: 0.5 gives 0.50.
  return QString::number(Value, 'f', 2);
}

QString SvgColour(const QColor& Colour)
{
  // A translucent colour closes the caller's attribute and opens a second one, whose closing quote
  // the caller writes. With alpha 128 the result is the colour's name, then stroke-opacity with
  // 0.50. So this fits only inside a quoted stroke attribute.
  return Colour.alpha() == 255 ? Colour.name()
                               : QStringLiteral("%1\" stroke-opacity=\"%2")
                                     .arg(Colour.name(), SvgNumber(Colour.alphaF()));
}

// What a QPainter draws, written as SVG elements: paths and polygons,
// rectangles, lines and texts, each with the pen and brush of the moment.
class TSvgEngine : public QPaintEngine {
public:
  // Claiming all features makes QPainter hand over shapes as they are, with no emulation and with
  // coordinates not yet transformed, so the engine maps them itself.
  TSvgEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

  // Body is not emptied here: a second painting on the same device would be added after the first.
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }

  void updateState(const QPaintEngineState& State) override
  {
    // QPainter flags just what changed since the last call, so the members hold the state between
    // calls and an unflagged part keeps its earlier value.
    if (State.state() & DirtyPen)
      Pen = State.pen();
    if (State.state() & DirtyBrush)
      Brush = State.brush();
    if (State.state() & DirtyTransform)
      Transform = State.transform();
    if (State.state() & DirtyFont)
      Font = State.font();
  }

  void drawPath(const QPainterPath& Path) override
  {
    const QPainterPath Mapped = Transform.map(Path);
    QString Data;
    // A curve comes as three elements, one CurveTo and two of data. The first writes C with its
    // point and the others add bare points, which gives the "C x y x y x y" of an SVG cubic curve.
    for (int K = 0; K < Mapped.elementCount(); ++K) {
      const QPainterPath::Element Element = Mapped.elementAt(K);
      const QString Point = SvgNumber(Element.x) + u' ' + SvgNumber(Element.y);
      if (Element.isMoveTo())
        Data += u'M' + Point + u' ';
      else if (Element.isLineTo())
        Data += u'L' + Point + u' ';
      else if (Element.isCurveTo())
        Data += u'C' + Point + u' ';
      else
        Data += Point + u' ';
    }
    Shape(QStringLiteral("<path d=\"%1\"").arg(Data.trimmed()));
  }

  void drawPolygon(const QPointF* Points, int Count, PolygonDrawMode Mode) override
  {
    QString List;
    for (int K = 0; K < Count; ++K) {
      const QPointF Point = Transform.map(Points[K]);
      List += SvgNumber(Point.x()) + u',' + SvgNumber(Point.y()) + u' ';
    }
    // A polyline stays open and goes without a fill even when a brush is set; the other modes
    // become a polygon, which SVG closes by itself.
    const bool Closed = Mode != PolylineMode;
    Shape(QStringLiteral("<%1 points=\"%2\"")
              .arg(Closed ? QStringLiteral("polygon") : QStringLiteral("polyline"),
                   List.trimmed()),
          Closed);
  }

  void drawRects(const QRectF* Rects, int Count) override
  {
    for (int K = 0; K < Count; ++K) {
      const QPolygonF Corners = Transform.map(QPolygonF(Rects[K]));
      drawPolygon(Corners.constData(), 4, OddEvenMode);
    }
  }

  void drawLines(const QLineF* Lines, int Count) override
  {
    for (int K = 0; K < Count; ++K) {
      // A line is a polyline of two points, so it takes the pen's stroke and no fill.
      const QPointF Ends[] = {Lines[K].p1(), Lines[K].p2()};
      drawPolygon(Ends, 2, PolylineMode);
    }
  }

  void drawTextItem(const QPointF& Where, const QTextItem& Item) override
  {
    const QPointF Point = Transform.map(Where);
    const QFont Used = Item.font();
    // pixelSize is -1 for a font set in points; its size is then converted at 96 dots an inch and
    // 72 points an inch, so 9 points become 12.
    const double Size = Used.pixelSize() > 0 ? Used.pixelSize() : Used.pointSizeF() * 96 / 72;
    // Qt paints text in the pen's colour, so that is the fill here. All six values go into one arg
    // call, which does not look for markers in what it inserts: a text holding "%1" comes out
    // unchanged.
    Body += QStringLiteral("<text x=\"%1\" y=\"%2\" font-family=\"%3\" font-size=\"%4\" "
                           "fill=\"%5\">%6</text>\n")
                .arg(SvgNumber(Point.x()), SvgNumber(Point.y()), Used.family().toHtmlEscaped(),
                     SvgNumber(Size), Pen.color().name(), Item.text().toHtmlEscaped());
  }

  // Pure in QPaintEngine, so it must exist; pixmaps leave nothing in the SVG.
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}

  QString Body;

private:
  // Element, open, with the pen's stroke and the brush's fill.
  void Shape(const QString& Element, bool Fillable = true)
  {
    // Despite its name, Stroke starts with the fill attribute; the stroke's attributes follow it.
    QString Stroke = QStringLiteral(" fill=\"none\"");
    if (Fillable && Brush.style() != Qt::NoBrush)
      Stroke = QStringLiteral(" fill=\"%1\"").arg(Brush.color().name());
    if (Pen.style() == Qt::NoPen) {
      Stroke += QStringLiteral(" stroke=\"none\"");
    } else {
      // Width 0 is Qt's cosmetic pen, drawn one pixel wide, whereas SVG would draw nothing for it.
      const double Width = Pen.widthF() > 0 ? Pen.widthF() : 1;
      Stroke += QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\"")
                    .arg(SvgColour(Pen.color()), SvgNumber(Width));
      const char* Dashes = Pen.style() == Qt::DashLine       ? "4 2"
                           : Pen.style() == Qt::DotLine      ? "1 2"
                           : Pen.style() == Qt::DashDotLine  ? "4 2 1 2"
                           : Pen.style() == Qt::DashDotDotLine ? "4 2 1 2 1 2"
                                                               : nullptr;
      // Qt counts dashes in pen widths but SVG in plain units, so each length is multiplied by the
      // width: a dotted pen of width 2 gives "2.00 4.00". Styles outside the list above come out
      // solid.
      if (Dashes != nullptr) {
        QStringList Scaled;
        for (const QString& Dash : QString::fromLatin1(Dashes).split(u' '))
          Scaled += SvgNumber(Dash.toDouble() * Width);
        Stroke += QStringLiteral(" stroke-dasharray=\"%1\"").arg(Scaled.join(u' '));
      }
    }
    Body += Element + Stroke + QStringLiteral("/>\n");
  }

  QPen Pen;
  QBrush Brush;
  QTransform Transform;
  QFont Font;
};

// A page of Size at the screen's 96 dots an inch, painted by TSvgEngine.
class TSvgDevice : public QPaintDevice {
public:
  explicit TSvgDevice(QSize Size) : Size(Size) {}
  // QPaintDevice asks for a changeable engine from a const method, hence the mutable member. The
  // device owns the engine, so both live as long as each other.
  QPaintEngine* paintEngine() const override { return &Engine; }
  QString Body() const { return Engine.Body; }

protected:
  int metric(PaintDeviceMetric Metric) const override
  {
    switch (Metric) {
    case PdmWidth:
      return Size.width();
    case PdmHeight:
      return Size.height();
    case PdmWidthMM:
      // An inch is 25.4 mm, and 25.4/96 is 254/960 in whole numbers: 760 dots give 201 mm, rounded
      // down. It has to agree with the 96 dots an inch reported below.
      return Size.width() * 254 / 960;
    case PdmHeightMM:
      return Size.height() * 254 / 960;
    case PdmNumColors:
      return INT_MAX;
    case PdmDepth:
      return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return 96;
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      // Qt reads this metric as the pixel ratio times a fixed scale, so the bare scale means a
      // ratio of 1, matching the case above.
      return int(devicePixelRatioFScale());
    default:
      return 0;
    }
  }

private:
  QSize Size;
  mutable TSvgEngine Engine;
};

// A text that the user reads and copies but does not edit, Name for a
// screen reader; its caret moves through the text, so that a screen reader
// reads it line by line and Shift+arrows select it to copy.
QPlainTextEdit* ReadOnlyText(const QString& Name, QPlainTextEdit::LineWrapMode Wrap,
                             QWidget* Parent)
{
  auto* Text = new QPlainTextEdit(Parent);
  Text->setReadOnly(true);
  // This must come after setReadOnly, which sets the interaction flags itself and leaves out
  // selection by keyboard.
  Text->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  Text->setLineWrapMode(Wrap);
  Text->setTabChangesFocus(true);
  Text->setAccessibleName(Name);
  return Text;
}

// A table of texts that the user reads and copies but does not edit.
QTableWidget* ReadOnlyTable(const QString& Name, QWidget* Parent)
{
  auto* Table = new QTableWidget(Parent);
  Table->verticalHeader()->hide();
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab then leaves the table for the next widget instead of walking through its cells; the arrow
  // keys still move inside it.
  Table->setTabKeyNavigation(false);
  Table->setWordWrap(false);
  Table->setAccessibleName(Name);
  Table->setMinimumHeight(160);
  return Table;
}

// Report's rows into Table, headed as the history's table is; a gap a
// row of "⋮".
void FillTable(QTableWidget* Table, const TReportTable& Report)
{
  QStringList Headers{QStringLiteral("Iteração")};
  for (int I = 1; I <= Report.Order; ++I)
    Headers += QStringLiteral("x%1").arg(I);
  // The columns are the sweep, Order components and two changes: for Order 3, column 0, columns 1
  // to 3, then 4 and 5. The Cell calls below count on these positions.
  Headers += {QStringLiteral("Maior variação"), QStringLiteral("Variação relativa")};
  Table->clear();
  Table->setColumnCount(int(Headers.size()));
  Table->setHorizontalHeaderLabels(Headers);
  int Rows = 0;
  // The rows are counted first because an item can be set only in a row that exists. A row with a
  // gap before it takes two: five rows with one gap make six.
  for (const TReportTable::TRow& Row : Report.Rows)
    Rows += 1 + Row.GapBefore;
  Table->setRowCount(Rows);
  int At = 0;
  // Cell writes to the row At stands on when it is called, as it captures At by reference. The
  // table takes ownership of each item.
  const auto Cell = [&](int Column, const std::string& Text) {
    auto* Item = new QTableWidgetItem(FromUtf8(Text));
    Item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Table->setItem(At, Column, Item);
  };
  for (const TReportTable::TRow& Row : Report.Rows) {
    if (Row.GapBefore) {
      for (int Column = 0; Column < Table->columnCount(); ++Column)
        Cell(Column, "⋮");
      ++At;
    }
    Cell(0, Row.Sweep);
    for (int I = 0; I < int(Row.X.size()); ++I)
      Cell(I + 1, Row.X[std::size_t(I)]);
    Cell(Report.Order + 1, Row.Change);
    Cell(Report.Order + 2, Row.RelativeChange);
    ++At;
  }
  Table->resizeColumnsToContents();
}

}  // namespace

std::string ReportTableText(const TRunHistory& History, TTableKind Kind, char32_t Separator)
{
  switch (Kind) {
  case TTableKind::Latex:
    return LatexTable(HistoryTable(History, Separator));
  case TTableKind::Markdown:
    return MarkdownTable(HistoryTable(History, Separator));
  default:
    // The spreadsheet's numbers read back to the history's doubles.
    return TsvTable(HistoryTableShortest(History, Separator));
  }
}

QByteArray WidgetSvg(QWidget& Widget)
{
  TSvgDevice Device(Widget.size());
  // DrawWindowBackground without DrawChildren: the widget's background and its own painting are
  // drawn, its child widgets are not. The painting is over when render returns, so Body is
  // complete when read below.
  Widget.render(&Device, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  const QString Document =
      QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                     "viewBox=\"0 0 %1 %2\">\n<title>%3</title>\n%4</svg>\n")
          .arg(Widget.width())
          .arg(Widget.height())
          .arg(Widget.accessibleName().toHtmlEscaped(), Device.Body());
  return Document.toUtf8();
}

TDigitsField ReadDigitsField(const QString& Text)
{
  const QString Digits = Text.trimmed();
  // At most two characters pass, so toInt cannot overflow: "07" is 7, but "007" is refused.
  // Comparing with '0' to '9' also refuses signs and the digits of other scripts.
  bool Whole = !Digits.isEmpty() && Digits.size() <= 2;
  for (const QChar Character : Digits)
    Whole = Whole && Character >= u'0' && Character <= u'9';
  const int Value = Whole ? Digits.toInt() : 0;
  if (Whole && Value >= MinDecimalDigits && Value <= MaxDecimalDigits)
    return {Value, {}};
  // Callers take an empty Why as the sign of a valid field, so each refusal needs a text. The
  // range is written out in these texts and in the window's label, apart from the constants tested
  // above.
  return {0, Digits.isEmpty()
                 ? QStringLiteral("Digite o número de algarismos, de 1 a 15.")
                 : QStringLiteral("“%1” não é um número inteiro de 1 a 15.").arg(Digits)};
}

std::vector<TStepNumber> StepNumbers(const TStepView& View, const TRunTexts* Texts)
{
  std::vector<TStepNumber> Numbers;
  if (View.Status != TStepStatus::Shown)
    return Numbers;
  const int Order = View.Order, Row = View.Row;
  // The typed texts are used only if all three sizes fit this system; otherwise the coefficients
  // and guesses are listed without them, and no index below can run past the end.
  const bool Typed = Texts != nullptr && int(Texts->A.size()) == Order * Order &&
                     int(Texts->B.size()) == Order && int(Texts->X.size()) == Order;
  const auto TypedA = [&](int Column) {
    // Row and Column count from 1 and A is stored row by row: for Order 3, row 2, column 3 is
    // index 5.
    return Typed ? Texts->A[std::size_t((Row - 1) * Order + Column - 1)] : std::string();
  };
  // The initial guess is typed; a later iterate is the sweeps' own.
  const auto TypedX = [&](int Column, bool New) {
    return Typed && !New && View.Sweep == 1 ? Texts->X[std::size_t(Column - 1)] : std::string();
  };
  const QString Sweep = QString::number(View.Sweep), Before = QString::number(View.Sweep - 1);
  const QString I = QString::number(Row);
  for (const TStepTerm& Term : View.Terms) {
    const QString J = QString::number(Term.Column);
    // A new value carries this sweep's number and an old one the number before: in sweep 2, x1^(2)
    // is new and x3^(1) is from the previous sweep.
    const QString X = QStringLiteral("x%1^(%2)").arg(J, Term.New ? Sweep : Before);
    Numbers.push_back({QStringLiteral("a[%1,%2]").arg(I, J), Term.A, TypedA(Term.Column)});
    Numbers.push_back({X + (Term.New ? QStringLiteral(" (nova)") : QStringLiteral(" (anterior)")),
                       Term.X, TypedX(Term.Column, Term.New)});
    Numbers.push_back({QStringLiteral("produto a[%1,%2]·%3 (estendido)").arg(I, J, X),
                       Term.Product, {}});
    Numbers.push_back({QStringLiteral("soma parcial até j = %1 (estendida)").arg(J), Term.Sum, {}});
    Numbers.push_back({QStringLiteral("soma parcial até j = %1 armazenada").arg(J), Term.Stored, {}});
    Numbers.push_back(
        {QStringLiteral("arredondamento do armazenamento (j = %1)").arg(J), Term.Rounding, {}});
  }
  Numbers.push_back({QStringLiteral("b[%1]").arg(I), View.B,
                     Typed ? Texts->B[std::size_t(Row - 1)] : std::string()});
  Numbers.push_back({QStringLiteral("a[%1,%1]").arg(I), View.Diagonal, TypedA(Row)});
  Numbers.push_back({QStringLiteral("RowSum[%1]").arg(I), View.RowSum, {}});
  Numbers.push_back({QStringLiteral("diferença (estendida)"), View.Difference, {}});
  Numbers.push_back({QStringLiteral("quociente (estendido)"), View.Quotient, {}});
  if (View.Relaxed)
    Numbers.push_back({QStringLiteral("valor relaxado (estendido)"), View.RelaxedValue, {}});
  Numbers.push_back({QStringLiteral("x%1^(%2)").arg(I, Before), View.Previous,
                     TypedX(Row, false)});
  // A step that ended in an error has no new value and no change to list. ShowStep counts back
  // from the end of this list, so what follows the new value here must match its offset.
  if (View.Error.empty()) {
    Numbers.push_back({QStringLiteral("x%1^(%2)").arg(I, Sweep), View.Next, {}});
    Numbers.push_back({QStringLiteral("variação (estendida)"), View.Change, {}});
  }
  // The tolerance does not depend on the system's size, so its text is used even where the sizes
  // above did not fit.
  Numbers.push_back({QStringLiteral("tolerância"), View.Tolerance,
                     Texts != nullptr ? Texts->Tolerance : std::string()});
  return Numbers;
}

QStringList ExactLines(const TStepNumber& Number, char32_t Separator)
{
  QStringList Lines{Number.Name};
  try {
    // Choosing by type compiles only while Extended is a type of its own and not another name for
    // double. An extended value gets just its digits and hexadecimal.
    if (const Extended* Wide = std::get_if<Extended>(&Number.Value)) {
      Lines += QStringLiteral("Valor exato (formato estendido): ") +
               FromUtf8(ExactText(*Wide, Separator));
      Lines += QStringLiteral("Hexadecimal: ") + FromUtf8(HexText(*Wide));
      return Lines;
    }
    const TExactValue Exact = ExactValueOf(std::get<double>(Number.Value), Separator);
    Lines += QStringLiteral("Valor exato do double: ") + FromUtf8(Exact.Exact);
    Lines += QStringLiteral("Hexadecimal: ") + FromUtf8(Exact.Hex);
    // An empty neighbour means that there is no finite double on that side.
    Lines += QStringLiteral("Double anterior: ") +
             (Exact.ExactBelow.empty() ? QStringLiteral("−infinito") : FromUtf8(Exact.ExactBelow));
    Lines += QStringLiteral("Double seguinte: ") +
             (Exact.ExactAbove.empty() ? QStringLiteral("+infinito") : FromUtf8(Exact.ExactAbove));
    Lines += QStringLiteral("ulp: ") + FromUtf8(Exact.ExactUlp);
    if (!Number.Typed.empty()) {
      const TTypedError Typed = TypedConversionError(Number.Typed, Separator);
      if (Typed.Valid) {
        Lines += QStringLiteral("Digitado: ") + FromUtf8(Typed.Typed);
        Lines += QStringLiteral("Erro da conversão (armazenado − digitado): ") +
                 FromUtf8(Typed.Error);
      }
    }
  } catch (const std::exception&) {
    // Each line is added only once its text is made, so after a throw the name and the lines
    // finished before it stay, and this one follows them.
    Lines += QStringLiteral("Sem valor exato: infinito ou sem valor.");
  }
  return Lines;
}

TWorkWindow::TWorkWindow(QWidget* Parent) : QWidget(Parent, Qt::Window)
{
  InstallAccessibleRoles();
  setObjectName("Work");
  setWindowTitle(QStringLiteral("Passo a passo"));
  // Content has no parent until the scroll area takes it over below. The widgets are made in
  // reading order, which Qt also uses as their Tab order.
  auto* Content = new QWidget;

  // Step 1: the row step by step, its numbers and the chosen one's exact
  // value.
  Heading = new QLabel(Content);
  Heading->setWordWrap(true);
  // Long rows are not wrapped: each term's line stays a line.
  Steps = ReadOnlyText(QStringLiteral("Passo a passo"), QPlainTextEdit::NoWrap, Content);
  Steps->setMinimumHeight(180);
  auto* NumbersLabel = new QLabel(QStringLiteral("&Números do passo:"), Content);
  Numbers = new QListWidget(Content);
  Numbers->setAccessibleName(QStringLiteral("Números do passo"));
  NumbersLabel->setBuddy(Numbers);
  Exact = ReadOnlyText(QStringLiteral("Valor exato"), QPlainTextEdit::WidgetWidth, Content);
  connect(Numbers, &QListWidget::currentRowChanged, this, [this](int Row) { ShowExact(Row); });

  // Step 2: the plain-double sweeps, then the decimal replay's fields.
  PlainLine = new QLabel(Content);
  PlainLine->setWordWrap(true);
  PlainLine->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  auto* DigitsLabel = new QLabel(QStringLiteral("&Algarismos (1 a 15):"), Content);
  DigitsEdit = new QLineEdit(QStringLiteral("4"), Content);
  DigitsEdit->setMaximumWidth(80);
  DigitsLabel->setBuddy(DigitsEdit);
  ModeChoice = new QComboBox(Content);
  // ReplayWithFields reads the two lists by index, so the order of their entries is part of its
  // logic: 0 and 1 here; 0, 1 and 2 for the rounding.
  ModeChoice->addItems({QStringLiteral("casas decimais"), QStringLiteral("algarismos significativos")});
  ModeChoice->setAccessibleName(QStringLiteral("Contagem dos algarismos"));
  RoundingChoice = new QComboBox(Content);
  RoundingChoice->addItems({QStringLiteral("arredondamento padrão"),
                            QStringLiteral("meio para o par"), QStringLiteral("corte")});
  RoundingChoice->setAccessibleName(QStringLiteral("Arredondamento"));
  ReplayButton = new QPushButton(QStringLiteral("&Refazer em decimal"), Content);
  DigitsError = new QLabel(Content);
  DigitsError->setWordWrap(true);
  DigitsError->hide();
  DecimalLine = new QLabel(Content);
  DecimalLine->setWordWrap(true);
  DecimalLine->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  ExactTable = ReadOnlyTable(QStringLiteral("Iterações do programa"), Content);
  DecimalTable = ReadOnlyTable(QStringLiteral("Iterações em decimal"), Content);
  // Typing only checks the field; a replay needs Enter or the button, and a new choice in either
  // list waits for them too. The first text, "4", was set before this connection, so no check runs
  // for it.
  connect(DigitsEdit, &QLineEdit::textChanged, this, [this] { CheckDigitsField(); });
  connect(DigitsEdit, &QLineEdit::returnPressed, this, [this] { ReplayWithFields(); });
  connect(ReplayButton, &QPushButton::clicked, this, [this] { ReplayWithFields(); });

  auto* Layout = new QVBoxLayout(Content);
  Layout->addWidget(Heading);
  Layout->addWidget(Steps, 2);
  auto* NumbersRow = new QHBoxLayout;
  auto* NumbersColumn = new QVBoxLayout;
  NumbersColumn->addWidget(NumbersLabel);
  NumbersColumn->addWidget(Numbers);
  NumbersRow->addLayout(NumbersColumn, 2);
  NumbersRow->addWidget(Exact, 3);
  Layout->addLayout(NumbersRow, 1);
  Layout->addWidget(PlainLine);
  auto* DigitsRow = new QHBoxLayout;
  DigitsRow->addWidget(DigitsLabel);
  DigitsRow->addWidget(DigitsEdit);
  DigitsRow->addWidget(ModeChoice);
  DigitsRow->addWidget(RoundingChoice);
  DigitsRow->addWidget(ReplayButton);
  DigitsRow->addWidget(DigitsError, 1);
  Layout->addLayout(DigitsRow);
  Layout->addWidget(DecimalLine);
  auto* Tables = new QHBoxLayout;
  Tables->addWidget(ExactTable);
  Tables->addWidget(DecimalTable);
  Layout->addLayout(Tables, 2);

  auto* Scroll = new QScrollArea(this);
  // The layout must already be on Content at this point: QScrollArea does not show a widget whose
  // layout is added later.
  Scroll->setWidget(Content);
  Scroll->setWidgetResizable(true);
  Scroll->setFrameShape(QFrame::NoFrame);
  Scroll->setFocusPolicy(Qt::NoFocus);
  auto* Outer = new QVBoxLayout(this);
  Outer->setContentsMargins(0, 0, 0, 0);
  Outer->addWidget(Scroll);
  resize(760, 600);
}

TWorkWindow::~TWorkWindow()
{
  // The workers hold this and references to its members, so they must have ended before the
  // members go.
  StopReplays();
}

void StopThread(QThread*& Thread, std::atomic<bool>& Stop)
{
  if (Thread == nullptr)
    return;
  // The order matters: the flag lets the sweeps end, wait blocks the caller until they have, and
  // only a finished QThread may be deleted. It must not be called from Thread itself. The null
  // pointer then tells the window that nothing is running.
  Stop.store(true);
  Thread->wait();
  delete Thread;
  Thread = nullptr;
}

namespace {

void StopWork(QThread*& Thread, std::shared_ptr<std::atomic<bool>>& Stop)
{
  // Stop is null until the first run, but RunAway sets it before Thread, so a Thread that is not
  // null has a flag.
  if (Thread != nullptr)
    StopThread(Thread, *Stop);
}

}  // namespace

void TWorkWindow::StopReplays()
{
  StopWork(DecimalThread, DecimalStop);
  StopWork(PlainThread, PlainStop);
}

template <class TResult>
void TWorkWindow::RunAway(QThread*& Thread, std::shared_ptr<std::atomic<bool>>& Stop,
                          std::function<TResult(TSweepMonitor&)> Work,
                          std::function<void(std::shared_ptr<const TResult>)> Done)
{
  // The old worker ends before its flag is replaced. The new worker keeps its own share of the new
  // flag, so a result can later be told from that of another run. Thread and Stop must be members,
  // since the worker's call refers to them after this method has returned.
  StopWork(Thread, Stop);
  Stop = std::make_shared<std::atomic<bool>>(false);
  // The sweeps take as long as the run's: away from the window's thread,
  // as the history's replay.
  Thread = QThread::create([this, &Thread, &Stop, Flag = Stop, Work, Done] {
    // The floating-point environment belongs to the thread; the default is set before Work so that
    // the replay rounds in the default way.
    std::fesetenv(FE_DFL_ENV);
    TStopMonitor Monitor(*Flag);
    try {
      auto Made = std::make_shared<const TResult>(Work(Monitor));
      // Queued on the window, this runs in the window's thread, perhaps after other events. A
      // different Stop means that a newer run took over; a set flag with the same Stop means that
      // the run was stopped and none followed.
      QMetaObject::invokeMethod(
          this,
          [this, &Thread, &Stop, Flag, Made, Done] {
            // A newer run, or a close, came after it was made.
            if (Flag != Stop || Flag->load())
              return;
            // The worker may still be leaving its function after posting, so it is waited for and
            // deleted here. Done comes afterwards and finds Thread null, so whoever hears its
            // signal sees the replay as no longer running.
            StopWork(Thread, Stop);
            Done(Made);
          },
          Qt::QueuedConnection);
    } catch (const EIterationStopped&) {
      // Stopped by a new run or a closed window: nothing to show.
    }
  });
  Thread->start();
}

void TWorkWindow::SetRun(const TRunStart& NewStart, const std::optional<TRunTexts>& NewTexts,
                         std::shared_ptr<const TRunHistory> NewHistory, char32_t NewSeparator)
{
  // First, so that no result of the old run, even one already queued, can fill the fields cleared
  // below.
  StopReplays();
  Start = NewStart;
  Texts = NewTexts;
  History = std::move(NewHistory);
  Separator = NewSeparator;
  Decimal = nullptr;
  Plain = nullptr;
  PlainLine->setText(QStringLiteral("Iterações em double simples: calculando…"));
  DecimalLine->clear();
  // clear empties the cells but keeps the table's size, hence the two counts set to 0.
  DecimalTable->clear();
  DecimalTable->setRowCount(0);
  DecimalTable->setColumnCount(0);
  if (History)
    FillTable(ExactTable, HistoryTable(*History, Separator));
  // A hidden window waits: showEvent starts the sweeps when it appears.
  if (isVisible())
    StartPlain();
}

void TWorkWindow::ShowStep(const TStepSource& Source, int Sweep, int Row,
                           const std::optional<TStepNumber>& Cell)
{
  // Source should belong to the run given to SetRun, as the typed texts and the separator come
  // from there, and StepNumbers compares only their sizes.
  const TStepView View = ExplainStep(Source, Sweep, Row);
  StepTexts = StepLines(View, Separator);
  QString Text;
  for (const std::string& Line : StepTexts)
    Text += FromUtf8(Line) + u'\n';
  Steps->setPlainText(Text);
  Heading->setText(QStringLiteral("Iteração %1, linha %2 (%3)")
                       .arg(Sweep)
                       .arg(Row)
                       .arg(Source.Method == TMethod::Jacobi ? QStringLiteral("Jacobi")
                            : Source.Method == TMethod::Sor  ? QStringLiteral("SOR")
                                                             : QStringLiteral("Gauss–Seidel")));
  // The values must be in place before the list changes: a change of its current row calls
  // ShowExact, which uses the row as an index into StepValues. Cell therefore goes to the front of
  // the values, and the list is built from them.
  StepValues = StepNumbers(View, Texts ? &*Texts : nullptr);
  if (Cell)
    StepValues.insert(StepValues.begin(), *Cell);
  Numbers->clear();
  for (const TStepNumber& Number : StepValues)
    Numbers->addItem(Number.Name);
  Exact->clear();
  // The number of the cell that was chosen: its own, else the row's new
  // value (listed before the change and the tolerance).
  const int Chosen = Cell ? 0 : int(StepValues.size()) - (View.Error.empty() ? 3 : 1);
  if (Chosen >= 0 && Chosen < int(StepValues.size()))
    Numbers->setCurrentRow(Chosen);
}

void TWorkWindow::ShowExact(int Index)
{
  // The list reports -1 when no row is current.
  if (Index < 0 || Index >= int(StepValues.size())) {
    Exact->clear();
    return;
  }
  Exact->setPlainText(ExactLines(StepValues[std::size_t(Index)], Separator).join(u'\n'));
}

QString TWorkWindow::StepText() const
{
  return Steps->toPlainText();
}

void TWorkWindow::StartPlain()
{
  // One comparison per run: nothing starts without a history, while one is under way or once it is
  // made. A stopped one left both pointers null, so the next call starts it again.
  if (!History || PlainThread != nullptr || Plain != nullptr)
    return;
  RunAway<TPlainComparison>(
      PlainThread, PlainStop,
      [Start = Start](TSweepMonitor& Monitor) { return ComparePlainDouble(Start, &Monitor); },
      [this](std::shared_ptr<const TPlainComparison> Made) {
        Plain = Made;
        PlainLine->setText(FromUtf8(PlainComparisonLine(*Plain, Separator)));
        emit PlainLoaded();
      });
}

TDigitsField TWorkWindow::CheckDigitsField()
{
  const TDigitsField Field = ReadDigitsField(DigitsEdit->text());
  DigitsError->setText(Field.Why);
  DigitsError->setVisible(!Field.Why.isEmpty());
  // A screen reader gets the same reason as the label shows, and an empty one once the digits are
  // valid.
  DigitsEdit->setAccessibleDescription(Field.Why);
  ReplayButton->setEnabled(Field.Why.isEmpty());
  return Field;
}

bool TWorkWindow::ReplayWithFields()
{
  // Checked again because Enter in the field gets here even while the button is disabled.
  const TDigitsField Field = CheckDigitsField();
  if (!Field.Why.isEmpty() || !History)
    return false;
  TDecimalArithmetic Arithmetic;
  Arithmetic.Digits = Field.Digits;
  Arithmetic.Mode = ModeChoice->currentIndex() == 1 ? TDigitsMode::Significant : TDigitsMode::Places;
  Arithmetic.Rounding = RoundingChoice->currentIndex() == 1   ? TDecimalRounding::HalfEven
                        : RoundingChoice->currentIndex() == 2 ? TDecimalRounding::Truncate
                                                              : TDecimalRounding::HalfUp;
  // Until the new replay is done, DecimalReady is false and DecimalCsv gives an empty text, not
  // the old arithmetic's.
  Decimal = nullptr;
  DecimalLine->setText(QStringLiteral("Refazendo as iterações em decimal…"));
  RunAway<TDecimalReplay>(
      DecimalThread, DecimalStop,
      [Start = Start, Texts = Texts, Run = History, Arithmetic](TSweepMonitor& Monitor) {
        return ReplayDecimal(Start, Texts ? &*Texts : nullptr, Arithmetic, Run.get(), &Monitor);
      },
      [this](std::shared_ptr<const TDecimalReplay> Made) {
        Decimal = Made;
        DecimalLine->setText(FromUtf8(DecimalReplayLine(*Decimal, Separator)));
        // Inside the class the plain name is the table widget, so the function of the same name
        // needs the "::".
        FillTable(DecimalTable, ::DecimalTable(*Decimal, Separator));
        emit DecimalLoaded();
      });
  return true;
}

std::string TWorkWindow::DecimalCsv() const
{
  return Decimal ? DecimalHistoryCsv(*Decimal, Separator) : std::string();
}

void TWorkWindow::closeEvent(QCloseEvent* Event)
{
  // Finished results are kept, so showing the window again recomputes only what was stopped here
  // or not yet made.
  StopReplays();
  QWidget::closeEvent(Event);
}

void TWorkWindow::showEvent(QShowEvent* Event)
{
  QWidget::showEvent(Event);
  // Qt also sends this event when a minimised window is restored; the guards here and in
  // StartPlain keep finished or running replays from starting again.
  StartPlain();
  if (Decimal == nullptr && DecimalThread == nullptr)
    ReplayWithFields();
}

void TWorkWindow::keyPressEvent(QKeyEvent* Event)
{
  // close goes through closeEvent, so Esc also stops the replays. A key gets here only if the
  // focused widget did not use it.
  if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier)
    close();
  else
    QWidget::keyPressEvent(Event);
}
