/*
 * Shows one run of an iterative solver on three tabs: its sweeps, its convergence criteria and a
 * comparison of methods. Load starts a worker that replays the run and posts the history, the
 * check and the CSV text to the window's thread, where Show fills the models, lists and charts. If
 * the window is visible, StartMethods then starts a second worker, whose comparison goes to
 * ShowMethods. Results are shared through pointers to const objects, so tables, charts and workers
 * read them without copies. Each worker has its own stop flag, which also tells a late result from
 * a current one.
 */
#include "Convergence.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

#include "Answers.h"
#include "Errors.h"
#include "ErrorBox.h"
#include "Platform.h"
#include "WorkView.h"
#include "history/CheckReport.h"
#include "history/RowOrder.h"
#include "history/ShortestText.h"
#include "history/SystemCheck.h"
#include "numbers/NumberText.h"

namespace {

// The run's chart: its two series, as its legend names them, and their
// colours on a light and on a dark background.
std::vector<TChartSeries> RunSeries(std::shared_ptr<const TRunHistory> History)
{
  // Without a history there are no series, and paintEvent then leaves the chart at its plain
  // background.
  if (!History)
    return {};
  // The member pointers let one piece of chart code read either number, through Sweep.*Value. Both
  // series share ownership of the same history.
  return {
      {QStringLiteral("Maior variação"), History, &TSweepRecord::Change, QColor(0, 90, 181),
       QColor(110, 175, 255), Qt::SolidLine},
      {QStringLiteral("Resíduo"), History, &TSweepRecord::Residual, QColor(200, 40, 20),
       QColor(255, 145, 90), Qt::SolidLine},
  };
}

// Whether Sweep has a point in One: sweep 0 has no change, and no value
// (NaN) has no place. Zero and values beyond the range have their bands.
bool Plotted(const TSweepRecord& Sweep, const TChartSeries& One)
{
  // Scale and paintEvent both ask this, so the range is worked out from the same points that are
  // drawn. A series of residuals begins at sweep 0, one of changes at sweep 1.
  return (Sweep.Sweep > 0 || One.Value != &TSweepRecord::Change) && !std::isnan(Sweep.*One.Value);
}

// The contrast ratio of two colours, as the accessibility guidelines
// measure it: (L1 + 0.05) / (L2 + 0.05) of their relative luminances.
double Luminance(const QColor& Colour)
{
  // Undoes the sRGB transfer curve before the channels are weighted: a straight piece near black,
  // a power of 2.4 above it. A channel of 0.5 gives (0.555 / 1.055)^2.4, about 0.214.
  const auto Linear = [](double Channel) {
    return Channel <= 0.04045 ? Channel / 12.92 : std::pow((Channel + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * Linear(Colour.redF()) + 0.7152 * Linear(Colour.greenF()) +
         0.0722 * Linear(Colour.blueF());
}

double Contrast(const QColor& One, const QColor& Other)
{
  // The larger luminance goes on top, so the order of the arguments does not matter. The result
  // runs from 1 for equal colours to 1.05 / 0.05 = 21 for black on white.
  const double A = Luminance(One), B = Luminance(Other);
  return (std::max(A, B) + 0.05) / (std::min(A, B) + 0.05);
}

// The colour of the axes and their texts: the palette's text where it
// stands out against the base, black or white otherwise.
QColor AxisColourOn(const QPalette& Palette)
{
  const QColor Base = Palette.color(QPalette::Base);
  const QColor Text = Palette.color(QPalette::Text);
  // 4.5 is the guidelines' minimum contrast for normal text. Below it the palette's text colour is
  // given up, and a tie between black and white goes to black.
  if (Contrast(Text, Base) >= 4.5)
    return Text;
  return Contrast(Qt::black, Base) >= Contrast(Qt::white, Base) ? QColor(Qt::black)
                                                                : QColor(Qt::white);
}

// A line's colour, of its two the one that stands out more on the base.
QColor SeriesColourOn(const TChartSeries& One, const QPalette& Palette)
{
  const QColor Base = Palette.color(QPalette::Base);
  // A tie keeps the colour meant for light backgrounds. Comparing contrasts, instead of asking
  // whether the theme is dark, also works for a base of middle brightness.
  return Contrast(One.OnLight, Base) >= Contrast(One.OnDark, Base) ? One.OnLight : One.OnDark;
}

// The text of a power of ten on the value axis, as the transcript writes
// the number ("0,001", "100", "1E-5", "1E20"); Power within the normal
// double range.
QString PowerText(int Power, char32_t Separator)
{
  return FromUtf8(RealText(std::pow(10.0, Power), Separator));
}

// The powers of ten that the scale's marks can name: their doubles are
// normal, so that each is written as "1E…".
constexpr int LowestMark = -307, HighestMark = 308;

}  // namespace

void THistoryModel::SetHistory(std::shared_ptr<const TRunHistory> NewHistory, char32_t NewSeparator)
{
  // Attached views drop what they know of the old rows between beginResetModel and endResetModel,
  // so the history, the separator and Omitted have to change together inside that pair.
  beginResetModel();
  History = std::move(NewHistory);
  Separator = NewSeparator;
  Omitted = -1;
  if (History)
    for (std::size_t K = 1; K < History->Sweeps.size(); ++K)
      if (History->Sweeps[K].Sweep != History->Sweeps[K - 1].Sweep + 1) {
        // K is the record after the gap and also the row that the gap's line takes: sweeps 0, 1,
        // 2, 8, 9 give 3. Records before it keep their rows and the later ones move down by one.
        // The search ends at the first gap.
        Omitted = int(K);
        break;
      }
  endResetModel();
}

QString THistoryModel::OmittedText() const
{
  if (Omitted < 0)
    return {};
  // Omitted is at least 1 here, since the search in SetHistory starts at 1, so the record before
  // the gap exists. With sweeps 2 and 8 around it, First is 3, Last is 7 and the count is 5; with
  // 2 and 4 around it, both are 3 and the singular text is used.
  const std::int32_t First = History->Sweeps[std::size_t(Omitted) - 1].Sweep + 1;
  const std::int32_t Last = History->Sweeps[std::size_t(Omitted)].Sweep - 1;
  const QString Count = FromUtf8(IntegerText(Last - First + 1));
  if (First == Last)
    return QStringLiteral("Iteração %1 omitida (%2)").arg(FromUtf8(IntegerText(First)), Count);
  return QStringLiteral("Iterações %1 a %2 omitidas (%3)")
      .arg(FromUtf8(IntegerText(First)), FromUtf8(IntegerText(Last)), Count);
}

int THistoryModel::rowCount(const QModelIndex& Parent) const
{
  // A flat table has no rows below a cell, hence 0 for a valid parent. The comparison adds 1 for
  // the gap's line when there is one.
  return Parent.isValid() || !History ? 0 : int(History->Sweeps.size()) + (Omitted >= 0);
}

int THistoryModel::columnCount(const QModelIndex& Parent) const
{
  // The sweep's number, one column for each unknown, then change, residual and relative change:
  // order 3 gives 7 columns. data, headerData and OpenStep rely on this same sequence.
  return Parent.isValid() || !History ? 0 : History->Order + 4;
}

QVariant THistoryModel::data(const QModelIndex& Index, int Role) const
{
  if (!History || !Index.isValid())
    return {};
  const int Row = Index.row(), Column = Index.column();
  // The gap's text sits in column 0 alone, because the window spans that cell over the whole row.
  // Without a gap Omitted is -1 and equals no row.
  if (Row == Omitted) {
    if (Role == Qt::TextAlignmentRole)
      return int(Qt::AlignCenter);
    return (Role == Qt::DisplayRole || Role == Qt::AccessibleTextRole) && Column == 0
               ? OmittedText()
               : QVariant();
  }
  if (Role == Qt::TextAlignmentRole)
    return int(Qt::AlignRight | Qt::AlignVCenter);
  if (Role != Qt::DisplayRole && Role != Qt::AccessibleTextRole)
    return {};
  // Rows below the gap's line are one ahead of their records: with Omitted at 3, row 4 reads
  // record 3.
  const TSweepRecord& Sweep =
      History->Sweeps[std::size_t(Omitted >= 0 && Row > Omitted ? Row - 1 : Row)];
  if (Column == 0)
    return FromUtf8(IntegerText(Sweep.Sweep));
  if (Column <= History->Order)
    return FromUtf8(HistoryNumberText(Sweep.X[std::size_t(Column - 1)], Separator));
  // Sweep 0 is the initial guess, which changed nothing, so its cell stays empty instead of
  // showing a number.
  if (Column == History->Order + 1)
    return Sweep.Sweep == 0 ? QString() : FromUtf8(HistoryNumberText(Sweep.Change, Separator));
  if (Column == History->Order + 2)
    return FromUtf8(HistoryNumberText(Sweep.Residual, Separator));
  return FromUtf8(HistoryNumberText(Sweep.RelativeChange, Separator));
}

const TSweepRecord* THistoryModel::RecordAt(int Row) const
{
  // Turns a row back into its record with the same shift as data. The gap's row and rows outside
  // the table give null, which callers have to test. The pointer leads into the shared history and
  // holds as long as that history is kept.
  if (!History || Row < 0 || Row == Omitted || Row >= rowCount())
    return nullptr;
  return &History->Sweeps[std::size_t(Omitted >= 0 && Row > Omitted ? Row - 1 : Row)];
}

QString THistoryModel::LongestText(int Column) const
{
  QString Longest;
  for (int Row = 0; Row < rowCount(); ++Row) {
    // The gap's sentence is spanned over the row, so it must not widen column 0.
    if (Row == Omitted)
      continue;
    QString Text = data(index(Row, Column)).toString();
    if (Text.size() > Longest.size())
      Longest = std::move(Text);
  }
  return Longest;
}

QVariant THistoryModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
  // The tests on Section follow the order of those in data; a column added to one has to be added
  // to the other and to columnCount.
  if (Role != Qt::DisplayRole || Orientation != Qt::Horizontal || !History)
    return {};
  if (Section == 0)
    return QStringLiteral("Iteração");
  if (Section <= History->Order)
    return QStringLiteral("x%1").arg(Section);
  if (Section == History->Order + 1)
    return QStringLiteral("Maior variação");
  return Section == History->Order + 2 ? QStringLiteral("Resíduo")
                                       : QStringLiteral("Variação relativa");
}

// The chart's geometry at its present size: the plot's frame, the band for
// zero at its bottom and the one for values beyond the range at its top
// (where any value is there), and between them the logarithmic scale from
// 10^Low to 10^High with a mark every Step powers.
struct TChangeChart::TScale {
  QRectF Plot;
  // Exponents, not values: -3 stands for 0.001. Scale keeps High above Low, so dividing by their
  // difference is defined.
  double Low = 0, High = 1;
  // Pixel rows of 10^High and 10^Low. Pixels count downwards, so the larger values have the
  // smaller y.
  double ScaleTop = 0, ScaleBottom = 0;
  bool HasZero = false, HasOver = false;
  // Filled in even when no value needs the band; the scale's end then lies at the same place.
  double ZeroY = 0, OverY = 0;
  int Step = 1;
  std::vector<TChartTick> Ticks;
};

TChartSeries MethodSeries(int Index)
{
  // Built at the first call and copied out with a null History, which the caller fills in. The
  // pens differ in dash pattern as well as in colour, so that the methods can be told apart
  // without colour. An index outside 0 to 2 takes the nearest entry.
  static const TChartSeries Methods[] = {
      {QStringLiteral("Gauss–Seidel"), nullptr, &TSweepRecord::Change, QColor(0, 114, 178),
       QColor(86, 180, 233), Qt::SolidLine},
      {QStringLiteral("Jacobi"), nullptr, &TSweepRecord::Change, QColor(213, 94, 0),
       QColor(230, 159, 0), Qt::DashLine},
      {QStringLiteral("SOR"), nullptr, &TSweepRecord::Change, QColor(136, 34, 85),
       QColor(187, 255, 153), Qt::DashDotLine},
  };
  return Methods[std::clamp(Index, 0, 2)];
}

TChangeChart::TChangeChart(QWidget* Parent) : QWidget(Parent)
{
  InstallAccessibleRoles();
  setMinimumSize(320, 180);
  setAccessibleName(QStringLiteral("Gráfico da maior variação e do resíduo por iteração"));
  setAccessibleDescription(QStringLiteral("Os mesmos valores estão na tabela abaixo."));
}

void TChangeChart::SetHistory(std::shared_ptr<const TRunHistory> NewHistory, char32_t NewSeparator)
{
  // The run's chart is the general one with two series, so everything after this point is shared
  // with the chart of methods.
  SetSeries(RunSeries(std::move(NewHistory)), NewSeparator);
}

void TChangeChart::SetSeries(std::vector<TChartSeries> NewLines, char32_t NewSeparator)
{
  // No geometry is kept between calls: Scale works it out from Lines, the font and the size each
  // time, so replacing the lines and asking for a repaint is enough.
  Lines = std::move(NewLines);
  Separator = NewSeparator;
  update();
}

TChangeChart::TScale TChangeChart::Scale() const
{
  TScale Result;
  // Step 1: the powers of ten that hold every finite positive value, and
  // whether any value is zero or beyond the range.
  double Low = HUGE_VAL, High = -HUGE_VAL;
  for (const TChartSeries& One : Lines)
    if (One.History)
      for (const TSweepRecord& Sweep : One.History->Sweeps) {
        if (!Plotted(Sweep, One))
          continue;
        const double Value = Sweep.*One.Value;
        if (Value == 0) {
          Result.HasZero = true;
        } else if (std::isinf(Value)) {
          Result.HasOver = true;
        } else {
          // Rounding outwards to whole powers keeps the values inside the scale: 0.004 and 30 have
          // logarithms of about -2.4 and 1.48, giving Low = -3 and High = 2.
          Low = std::min(Low, std::floor(std::log10(Value)));
          High = std::max(High, std::ceil(std::log10(Value)));
        }
      }
  // Low still above High means that no finite positive value was found, and the scale becomes 10^0
  // to 10^1. A lone value of 100 makes both exponents 2, and High moves to 3 so that the scale has
  // a length to divide by.
  if (Low > High)
    Low = High = 0;
  if (Low == High)
    High = Low + 1;
  Result.Low = Low;
  Result.High = High;

  // Step 2: the frame's top and bottom, and the bands' places, each band
  // two lines from the nearest mark of the scale.
  const QFontMetricsF Metrics(font());
  const double LineHeight = Metrics.height();
  // Room is left above the frame for the legend and below it for the texts of the sweeps' axis,
  // both measured in the present font.
  const double Top = LineHeight + 12, Bottom = height() - 2 * LineHeight - 8;
  Result.OverY = Top + 0.75 * LineHeight;
  Result.ZeroY = Bottom - 0.75 * LineHeight;
  // A band takes room from the scale when some value needs it; otherwise the scale reaches to
  // where the band would have been.
  Result.ScaleTop = Result.HasOver ? Result.OverY + 2 * LineHeight : Result.OverY;
  Result.ScaleBottom = Result.HasZero ? Result.ZeroY - 2 * LineHeight : Result.ZeroY;

  // Step 3: the marks, a round number of powers apart, at least a line and
  // a half from each other.
  const double Room = std::max(1.0, Result.ScaleBottom - Result.ScaleTop);
  const double Powers = High - Low;
  // Takes the first step whose marks are far enough apart. With 12 powers over 120 pixels and
  // lines of 16, the marks need 24 pixels: step 1 gives 10, step 2 gives 20 and step 5 gives 50,
  // so 5 is chosen. Step 500 stays where none is enough.
  for (const int Step : {1, 2, 5, 10, 20, 50, 100, 200, 500}) {
    Result.Step = Step;
    if (Room * Step / Powers >= 1.5 * LineHeight)
      break;
  }
  if (Result.HasOver)
    Result.Ticks.push_back({Result.OverY, FromUtf8(HistoryNumberText(HUGE_VAL, Separator))});
  const int First = int(std::ceil(High / Result.Step)) * Result.Step;
  for (int Power = First; Power >= Low; Power -= Result.Step)
    if (Power >= LowestMark && Power <= HighestMark)
      Result.Ticks.push_back(
          {Result.ScaleBottom - Room * (Power - Low) / Powers, PowerText(Power, Separator)});
  if (Result.HasZero)
    Result.Ticks.push_back({Result.ZeroY, FromUtf8(RealText(0, Separator))});

  // Step 4: the frame's left side, clear of the widest mark.
  double LabelWidth = 0;
  for (const TChartTick& Tick : Result.Ticks)
    LabelWidth = std::max(LabelWidth, Metrics.horizontalAdvance(Tick.Text));
  // The left side depends on the tick texts and therefore comes last; the heights worked out above
  // do not depend on it, so one pass is enough.
  Result.Plot = QRectF(QPointF(std::ceil(LabelWidth) + 12, Top), QPointF(width() - 12, Bottom));
  return Result;
}

QRectF TChangeChart::PlotArea() const
{
  return Scale().Plot;
}

std::vector<TChartTick> TChangeChart::Ticks() const
{
  return Scale().Ticks;
}

double TChangeChart::ValueY(double Value) const
{
  // Works out the whole scale for a single value, which reads through every series. paintEvent
  // keeps one TScale and calls the other overload for its points.
  return ValueY(Scale(), Value);
}

double TChangeChart::ValueY(const TScale& Geometry, double Value)
{
  // Zero and infinity have no place on a logarithmic scale and go to their bands, so they are
  // sorted out before log10. NaN is handed back for the caller to deal with. With Low = -4, High =
  // 0, ScaleTop = 40 and ScaleBottom = 200, the value 0.01 lands at 200 - 160 * 2 / 4 = 120.
  if (std::isnan(Value))
    return Value;
  if (Value == 0)
    return Geometry.ZeroY;
  if (std::isinf(Value))
    return Geometry.OverY;
  return Geometry.ScaleBottom - (Geometry.ScaleBottom - Geometry.ScaleTop) *
                                    (std::log10(Value) - Geometry.Low) /
                                    (Geometry.High - Geometry.Low);
}

QColor TChangeChart::AxisColour() const
{
  return AxisColourOn(palette());
}

QColor TChangeChart::SeriesColour(int Index) const
{
  // Index is not checked: it has to lie within Lines.
  return SeriesColourOn(Lines[std::size_t(Index)], palette());
}

void TChangeChart::paintEvent(QPaintEvent*)
{
  QPainter Painter(this);
  Painter.fillRect(rect(), palette().base());
  std::int32_t SweepCount = 0;
  bool Any = false;
  for (const TChartSeries& One : Lines)
    if (One.History && !One.History->Sweeps.empty()) {
      Any = true;
      // The axis reaches to the longest run among the series, so methods that stopped at different
      // sweeps are drawn to one measure.
      SweepCount = std::max(SweepCount, One.History->SweepCount);
    }
  // Without a single record there is nothing to scale, so the cleared background is all that is
  // drawn.
  if (!Any)
    return;
  const TScale Geometry = Scale();
  const QRectF& Plot = Geometry.Plot;
  const QFontMetricsF Metrics(font());
  // At least 1, so that a run with no sweep beyond the initial guess does not divide by zero in X.
  const double LastSweep = std::max(1, SweepCount);
  const auto X = [&](double Sweep) { return Plot.left() + Plot.width() * Sweep / LastSweep; };

  // Step 1: the frame, the marks with a dotted line across, the sweeps'
  // axis; whole pixels, so that the lines have the axes' own colour.
  const QColor Axis = AxisColour();
  Painter.setPen(Axis);
  Painter.drawRect(Plot.toRect());
  for (const TChartTick& Tick : Geometry.Ticks) {
    Painter.setPen(QPen(Axis, 0, Qt::DotLine));
    Painter.drawLine(QPointF(Plot.left(), std::round(Tick.Y)),
                     QPointF(Plot.right(), std::round(Tick.Y)));
    Painter.setPen(Axis);
    Painter.drawText(QRectF(0, Tick.Y - Metrics.height() / 2, Plot.left() - 6, Metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, Tick.Text);
  }
  const QRectF Below(Plot.left(), Plot.bottom() + 4, Plot.width(), Metrics.height());
  Painter.drawText(Below, Qt::AlignLeft, QStringLiteral("0"));
  Painter.drawText(Below, Qt::AlignRight, FromUtf8(IntegerText(SweepCount)));
  Painter.drawText(Below, Qt::AlignHCenter, QStringLiteral("Iteração"));

  // Step 2: each series, a line through the sweeps that follow each other
  // on the scale, a dot where it is broken: in a band, or where sweeps
  // were left out.
  Painter.setRenderHint(QPainter::Antialiasing);
  double LegendX = Plot.left();
  for (int Index = 0; Index < int(Lines.size()); ++Index) {
    const TChartSeries& One = Lines[std::size_t(Index)];
    const QColor Colour = SeriesColour(Index);
    QPainterPath Path;
    // Open says that the last point lay on the scale and may be joined to the next one. For sweeps
    // 3, 4 and 9 on the scale, 3 gets a dot, a line leads to 4, and 9 starts anew with a dot
    // because Previous + 1 is 5.
    bool Open = false;
    std::int32_t Previous = -2;
    if (One.History)
      for (const TSweepRecord& Sweep : One.History->Sweeps) {
        const double Value = Sweep.*One.Value;
        if (!Plotted(Sweep, One)) {
          Open = false;
        } else {
          const QPointF Point(X(Sweep.Sweep), ValueY(Geometry, Value));
          // A point in a band gets its dot but leaves Open false, so the line neither enters the
          // band nor leaves it. This keeps a drop to exact zero from looking like a slope on the
          // scale.
          const bool OnScale = Value > 0 && std::isfinite(Value);
          // Adding the ellipse moves the path's current position away from its centre, hence the
          // second moveTo: the next lineTo has to begin at the point itself.
          if (Open && OnScale && Sweep.Sweep == Previous + 1)
            Path.lineTo(Point);
          else
            Path.moveTo(Point), Path.addEllipse(Point, 1.5, 1.5), Path.moveTo(Point);
          Open = OnScale;
        }
        Previous = Sweep.Sweep;
      }
    Painter.setPen(QPen(Colour, 2, One.Style));
    Painter.drawPath(Path);
    const double LegendY = std::round(Metrics.height() / 2 + 4);
    Painter.drawLine(QPointF(LegendX, LegendY), QPointF(LegendX + 20, LegendY));
    Painter.setPen(Axis);
    Painter.drawText(QPointF(LegendX + 24, Metrics.ascent() + 4), One.Name);
    // Past the sample line, the name and a gap, where the next series' entry begins.
    LegendX += 24 + Metrics.horizontalAdvance(One.Name) + 24;
  }
}

namespace {

// A round step for about Count marks over Span: 1, 2 or 5 times a power of
// ten.
double RoundStep(double Span, int Count)
{
  // Span has to be positive, for the logarithm. A span of 7 for 5 marks gives Raw = 1.4 and Power
  // = 1, so the step is 2. A span of 0.3 for 4 marks gives Raw = 0.075 and Power = 0.01; 5 * 0.01
  // is still too small, so the last line returns 0.1.
  const double Raw = Span / Count;
  const double Power = std::pow(10.0, std::floor(std::log10(Raw)));
  for (const double Factor : {1.0, 2.0, 5.0})
    if (Factor * Power >= Raw)
      return Factor * Power;
  return 10 * Power;
}

// Where a point far outside the region is drawn: far enough beyond the
// frame to be clipped, near enough for the painter's arithmetic.
QPointF Bounded(QPointF Point, const QRectF& Plot)
{
  // For a plot of 400 by 300 pixels the reach is 20000 pixels beyond each side.
  const double Reach = 50 * std::max(Plot.width(), Plot.height());
  return {std::clamp(Point.x(), Plot.left() - Reach, Plot.right() + Reach),
          std::clamp(Point.y(), Plot.top() - Reach, Plot.bottom() + Reach)};
}

}  // namespace

TPlaneChart::TPlaneChart(QWidget* Parent) : QWidget(Parent)
{
  InstallAccessibleRoles();
  setMinimumSize(320, 240);
  setAccessibleName(QStringLiteral("Plano x1–x2: as retas das duas equações, a solução e as "
                                   "iterações de cada método"));
}

bool TPlaneChart::Solution(double& X1, double& X2) const
{
  // The order is tested first because the lines below read four coefficients and two right-hand
  // sides.
  if (Start.Order != 2)
    return false;
  const std::vector<double>& A = Start.A;
  // Cramer's rule, with A stored row by row. For 4 x1 + x2 = 9 and x1 + 3 x2 = 5 the determinant
  // is 11, X1 = (27 - 5) / 11 = 2 and X2 = (20 - 9) / 11 = 1. A determinant of 0 means parallel or
  // coinciding lines, or an equation without a line. X1 and X2 count only where the result is
  // true.
  const double Determinant = A[0] * A[3] - A[1] * A[2];
  if (Determinant == 0 || !std::isfinite(Determinant))
    return false;
  X1 = (Start.B[0] * A[3] - A[1] * Start.B[1]) / Determinant;
  X2 = (A[0] * Start.B[1] - Start.B[0] * A[2]) / Determinant;
  return std::isfinite(X1) && std::isfinite(X2);
}

void TPlaneChart::SetPlane(const TRunStart& NewStart, std::vector<TPath> NewPaths,
                           char32_t NewSeparator)
{
  // Set before the region is worked out, because Solution reads the member and not the argument.
  Start = NewStart;
  Paths = std::move(NewPaths);
  Separator = NewSeparator;
  // Step 1: the region holds the initial guess, the solution and the
  // paths of the methods that met the tolerance; where none did and there
  // is no solution, the first sweeps of each.
  double Left = HUGE_VAL, Right = -HUGE_VAL, Bottom = HUGE_VAL, Top = -HUGE_VAL;
  // Widens the region to take in a point. A diverging path can reach infinity or NaN, and one such
  // coordinate would spoil the minima and maxima for good, so those points are passed over.
  const auto Take = [&](double X1, double X2) {
    if (!std::isfinite(X1) || !std::isfinite(X2))
      return;
    Left = std::min(Left, X1), Right = std::max(Right, X1);
    Bottom = std::min(Bottom, X2), Top = std::max(Top, X2);
  };
  if (Start.Order == 2)
    Take(Start.X[0], Start.X[1]);
  double X1 = 0, X2 = 0;
  const bool Crossing = Solution(X1, X2);
  if (Crossing)
    Take(X1, X2);
  // Paths that did not meet the tolerance stay out of the region: one that runs away would stretch
  // it until the rest shrank to a dot. They are still drawn, cut off at the frame.
  bool AnyMet = false;
  for (const TPath& Path : Paths)
    if (const TChartSeries& One = Path.Line; Path.Met && One.History && One.History->Order == 2) {
      AnyMet = true;
      for (const TSweepRecord& Sweep : One.History->Sweeps)
        Take(Sweep.X[0], Sweep.X[1]);
    }
  if (!AnyMet && !Crossing)
    for (const TPath& Path : Paths)
      if (const TChartSeries& One = Path.Line; One.History && One.History->Order == 2)
        for (std::size_t K = 0; K < std::min<std::size_t>(6, One.History->Sweeps.size()); ++K)
          Take(One.History->Sweeps[K].X[0], One.History->Sweeps[K].X[1]);
  // Left still above Right means that no finite point was taken; the region then falls back to the
  // origin and gets its size from the next step.
  if (Left > Right)
    Left = Right = Bottom = Top = 0;
  // Step 2: a margin around it, and some size where it is a point or a
  // line.
  const double Size = std::max(
      {Right - Left, Top - Bottom,
       1e-3 * std::max({std::abs(Left), std::abs(Right), std::abs(Bottom), std::abs(Top), 1.0})});
  // Each half is taken before the sum, so that two very large coordinates do not overflow on the
  // way to their middle.
  const double CentreX = Left / 2 + Right / 2, CentreY = Bottom / 2 + Top / 2;
  // Half the extent is 0.5 of it, so 0.6 leaves a tenth as margin on either side, and the shorter
  // direction counts as at least half of the longer. A region of 10 by 2 gives HalfX = 6 and HalfY
  // = 5 * 0.6 = 3, a view of 12 by 6.
  const double HalfX = std::max(Right - Left, 0.5 * Size) * 0.6;
  const double HalfY = std::max(Top - Bottom, 0.5 * Size) * 0.6;
  // The view is in units of x1 and x2, so its top() is the smallest x2 and its bottom() the
  // largest. PointAt turns it the right way up.
  View =
      QRectF(QPointF(CentreX - HalfX, CentreY - HalfY), QPointF(CentreX + HalfX, CentreY + HalfY));
  update();
}

QRectF TPlaneChart::PlotArea() const
{
  const QFontMetricsF Metrics(font());
  // The left margin is measured on a sample number and not on the marks themselves, so the frame
  // stays put when the region changes.
  return QRectF(
      QPointF(Metrics.height() + Metrics.horizontalAdvance(QStringLiteral("-0,000000")) + 16,
              Metrics.height() + 12),
      QPointF(width() - 12, height() - 2 * Metrics.height() - 8));
}

QPointF TPlaneChart::PointAt(double X1, double X2) const
{
  // x2 is taken off the plot's bottom because it grows upwards while pixels grow downwards:
  // View.top(), the smallest x2, lands on the lower edge. The view's width and height must not be
  // 0, which the minimum size in SetPlane ensures.
  const QRectF Plot = PlotArea();
  return {Plot.left() + Plot.width() * (X1 - View.left()) / View.width(),
          Plot.bottom() - Plot.height() * (X2 - View.top()) / View.height()};
}

std::vector<QPointF> TPlaneChart::PathPoints(int Method) const
{
  // The points are in units of x1 and x2; the painting turns them into pixels. From (0, 0) to (2,
  // 1) a method that works in place gives the corner (2, 0) in between, while Jacobi, which
  // changes both at once, gets a straight line. Across omitted sweeps the corner is unknown and is
  // left out.
  std::vector<QPointF> Points;
  const TChartSeries& One = Paths[std::size_t(Method)].Line;
  if (!One.History || One.History->Order != 2)
    return Points;
  const std::vector<TSweepRecord>& Sweeps = One.History->Sweeps;
  for (std::size_t K = 0; K < Sweeps.size(); ++K) {
    // In place, x1 changes first, then x2 from the new x1: the corner.
    if (K > 0 && Paths[std::size_t(Method)].InPlace && Sweeps[K].Sweep == Sweeps[K - 1].Sweep + 1)
      Points.emplace_back(Sweeps[K].X[0], Sweeps[K - 1].X[1]);
    Points.emplace_back(Sweeps[K].X[0], Sweeps[K].X[1]);
  }
  return Points;
}

QColor TPlaneChart::AxisColour() const
{
  return AxisColourOn(palette());
}

QColor TPlaneChart::PathColour(int Method) const
{
  return SeriesColourOn(Paths[std::size_t(Method)].Line, palette());
}

void TPlaneChart::paintEvent(QPaintEvent*)
{
  QPainter Painter(this);
  Painter.fillRect(rect(), palette().base());
  if (Start.Order != 2)
    return;
  const QRectF Plot = PlotArea();
  const QFontMetricsF Metrics(font());
  const QColor Axis = AxisColour();

  // Step 1: the frame and round marks on both axes.
  Painter.setPen(Axis);
  Painter.drawRect(Plot.toRect());
  // Marks are reached by adding the step again and again, so the one at zero may come out as a
  // tiny remainder. Anything below a millionth of the step is written as 0.
  const auto MarkText = [&](double Value, double Step) {
    return FromUtf8(RealText(std::abs(Value) < Step / 1e6 ? 0.0 : Value, Separator));
  };
  const double StepX = RoundStep(View.width(), 5), StepY = RoundStep(View.height(), 4);
  // Starts at the first multiple of the step inside the view: a left side of -1.3 with a step of
  // 0.5 begins at ceil(-2.6) * 0.5 = -1.
  for (double Mark = std::ceil(View.left() / StepX) * StepX; Mark <= View.right(); Mark += StepX) {
    const double X = std::round(PointAt(Mark, View.top()).x());
    Painter.setPen(QPen(Axis, 0, Qt::DotLine));
    Painter.drawLine(QPointF(X, Plot.top()), QPointF(X, Plot.bottom()));
    Painter.setPen(Axis);
    Painter.drawText(QRectF(X - 60, Plot.bottom() + 4, 120, Metrics.height()), Qt::AlignHCenter,
                     MarkText(Mark, StepX));
  }
  for (double Mark = std::ceil(View.top() / StepY) * StepY; Mark <= View.bottom(); Mark += StepY) {
    const double Y = std::round(PointAt(View.left(), Mark).y());
    Painter.setPen(QPen(Axis, 0, Qt::DotLine));
    Painter.drawLine(QPointF(Plot.left(), Y), QPointF(Plot.right(), Y));
    Painter.setPen(Axis);
    Painter.drawText(QRectF(0, Y - Metrics.height() / 2, Plot.left() - 6, Metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, MarkText(Mark, StepY));
  }
  Painter.drawText(
      QRectF(Plot.left(), Plot.bottom() + 4 + Metrics.height(), Plot.width(), Metrics.height()),
      Qt::AlignHCenter, QStringLiteral("x1"));
  // The turned coordinates serve for this one text, so the painter's state is put back after it.
  // After the rotation the text's own x runs up the plot, which is why its rectangle is as wide as
  // the plot is high and centred on the new origin.
  Painter.save();
  Painter.translate(2, Plot.center().y());
  Painter.rotate(-90);
  Painter.drawText(QRectF(-Plot.height() / 2, 0, Plot.height(), Metrics.height()),
                   Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("x2"));
  Painter.restore();

  // Step 2: each equation's line across the region, the first solid, the
  // second dashed; the solution a ring where they cross.
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.save();
  // Lines and paths may lead far outside the region; the clipping lasts until the restore after
  // the paths, before the legend is written above the frame.
  Painter.setClipRect(Plot);
  for (int Row = 0; Row < 2; ++Row) {
    const double A1 = Start.A[std::size_t(2 * Row)], A2 = Start.A[std::size_t(2 * Row + 1)];
    const double B = Start.B[std::size_t(Row)];
    QPointF From, To;
    // Without coefficients there is no line to draw, and both branches below would divide by zero.
    if (A1 == 0 && A2 == 0)
      continue;
    // Solves for the unknown with the larger coefficient, so the divisor is not zero and a steep
    // line is followed by its height. The equation x1 = 3 has A2 = 0 and goes to the second
    // branch, from the bottom of the region to its top at x1 = 3.
    if (std::abs(A2) >= std::abs(A1)) {
      From = PointAt(View.left(), (B - A1 * View.left()) / A2);
      To = PointAt(View.right(), (B - A1 * View.right()) / A2);
    } else {
      From = PointAt((B - A2 * View.top()) / A1, View.top());
      To = PointAt((B - A2 * View.bottom()) / A1, View.bottom());
    }
    Painter.setPen(QPen(Axis, 1.5, Row == 0 ? Qt::SolidLine : Qt::DashLine));
    Painter.drawLine(Bounded(From, Plot), Bounded(To, Plot));
  }
  double X1 = 0, X2 = 0;
  if (Solution(X1, X2)) {
    Painter.setPen(QPen(Axis, 2));
    Painter.drawEllipse(PointAt(X1, X2), 5, 5);
  }

  // Step 3: each method's path, a dot at each iterate.
  for (int Method = 0; Method < int(Paths.size()); ++Method) {
    const std::vector<QPointF> Points = PathPoints(Method);
    if (Points.empty())
      continue;
    QPainterPath Path;
    for (std::size_t K = 0; K < Points.size(); ++K) {
      const double PX = Points[K].x(), PY = Points[K].y();
      // The path ends at the first iterate that is infinite or NaN, since it has no place in the
      // plane for a line to lead to.
      if (!std::isfinite(PX) || !std::isfinite(PY))
        break;
      const QPointF Point = Bounded(PointAt(PX, PY), Plot);
      if (K == 0)
        Path.moveTo(Point);
      else
        Path.lineTo(Point);
    }
    Painter.setPen(QPen(PathColour(Method), 1.5, Paths[std::size_t(Method)].Line.Style));
    Painter.drawPath(Path);
  }
  Painter.restore();

  // Step 4: the legend: the equations, the solution, the methods.
  double LegendX = Plot.left();
  const double LegendY = std::round(Metrics.height() / 2 + 4);
  // LegendX is captured by reference and moved on by each call, so the entries stand from left to
  // right in the order of the calls.
  const auto Legend = [&](const QPen& Pen, const QString& Name) {
    Painter.setPen(Pen);
    Painter.drawLine(QPointF(LegendX, LegendY), QPointF(LegendX + 20, LegendY));
    Painter.setPen(Axis);
    Painter.drawText(QPointF(LegendX + 24, Metrics.ascent() + 4), Name);
    LegendX += 24 + Metrics.horizontalAdvance(Name) + 18;
  };
  Legend(QPen(Axis, 1.5), QStringLiteral("Equação 1"));
  Legend(QPen(Axis, 1.5, Qt::DashLine), QStringLiteral("Equação 2"));
  for (int Method = 0; Method < int(Paths.size()); ++Method)
    Legend(QPen(PathColour(Method), 2, Paths[std::size_t(Method)].Line.Style),
           Paths[std::size_t(Method)].Line.Name);
}

TCheckList::TCheckList(QWidget* Parent) : QListWidget(Parent)
{
  // Lines wrap and there is no sideways scrolling, so an item's height follows from the list's
  // width. That is why the heights are worked out by FitItems and are not uniform.
  setWordWrap(true);
  setUniformItemSizes(false);
  setResizeMode(QListView::Adjust);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Maximum makes the height from sizeHint a ceiling, so the list leaves spare room to its
  // neighbours in the layout.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  setAccessibleName(QStringLiteral("Verificação do sistema"));
}

void TCheckList::SetLines(const QStringList& Lines)
{
  clear();
  addItems(Lines);
  // The items need their heights before the layout asks again, because sizeHint adds those heights
  // up.
  FitItems();
  updateGeometry();
}

QStringList TCheckList::Lines() const
{
  QStringList Result;
  for (int Row = 0; Row < count(); ++Row)
    Result += item(Row)->text();
  return Result;
}

void TCheckList::FitItems()
{
  // The delegate's margins beside the text, as the style lays out an item.
  const int Margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
  // Before the first layout the viewport can be narrower than the margins; 1 keeps the rectangle
  // valid.
  const int Width = std::max(1, viewport()->width() - Margin);
  for (int Row = 0; Row < count(); ++Row) {
    QListWidgetItem* Item = item(Row);
    // The rectangle is given far more height than a text needs, so its width alone decides where
    // the lines break, and the height that comes back is that of the wrapped text.
    const QRect Text =
        fontMetrics().boundingRect(QRect(0, 0, Width, 1 << 20), Qt::TextWordWrap, Item->text());
    Item->setSizeHint(QSize(Width, Text.height() + 4));
  }
}

int TCheckList::LinesHeight(int Count) const
{
  int Height = 2 * frameWidth();
  // Adds the items' own heights, so a long wrapped line counts in full and a short list is no
  // taller than its content. An empty list still gets the height of one line.
  for (int Row = 0; Row < std::min(Count, count()); ++Row)
    Height += item(Row)->sizeHint().height();
  return std::max(Height, 2 * frameWidth() + fontMetrics().height() + 4);
}

QSize TCheckList::sizeHint() const
{
  // Up to six lines are shown at once, after which the list scrolls; minimumSizeHint lets it
  // shrink to two.
  return {QListWidget::sizeHint().width(), LinesHeight(6)};
}

QSize TCheckList::minimumSizeHint() const
{
  return {QListWidget::minimumSizeHint().width(), LinesHeight(2)};
}

void TCheckList::resizeEvent(QResizeEvent* Event)
{
  QListWidget::resizeEvent(Event);
  // Taken before FitItems replaces the heights. The layout is asked again only if the new width
  // changed the total, which keeps one resize from setting off another without need.
  const int Before = LinesHeight(6);
  FitItems();
  if (LinesHeight(6) != Before)
    updateGeometry();
}

TOmegaField ReadOmegaField(const QString& Text, char32_t Separator)
{
  // Step 1: the digits as jacobi-console --omega takes them, the separator
  // (or ".") read as the decimal point.
  const QString Trimmed = Text.trimmed();
  // The answer carries either a factor with an empty Why or the sentence to show the user. Callers
  // test Why before they use Omega.
  TOmegaField Field;
  if (Trimmed.isEmpty()) {
    Field.Why = QStringLiteral("Digite o fator ω, um número entre 0 e 2.");
    return Field;
  }
  std::string Number;
  bool Valid = true;
  // With "," as separator, " +1,25 " has become "+1,25" by trimming and turns into "+1.25" here. A
  // foreign character does not end the loop: it clears Valid, and Step 2 refuses the text.
  for (const QChar Character : Trimmed) {
    const char32_t Code = Character.unicode();
    if (Code == Separator || Code == U'.')
      Number += '.';
    else if ((Code >= U'0' && Code <= U'9') || Code == U'e' || Code == U'E' || Code == U'+' ||
             Code == U'-')
      Number += char(Code);
    else
      Valid = false;
  }
  // Step 2: the number, rounded once to double, as strtod rounds it (and
  // as from_chars does, whatever the locale).
  const char* First = Number.data();
  // from_chars takes a minus sign but no plus, so the plus is stepped over.
  if (!Number.empty() && Number[0] == '+')
    ++First;
  const char* Last = Number.data() + Number.size();
  const auto [End, Error] = std::from_chars(First, Last, Field.Omega);
  // "1.2.3" is read up to the second point, so End falls short of Last; a lone "+" leaves First
  // equal to Last. "1e999" passes here, because it is a number, and gets the message about the
  // range in Step 3.
  if (!Valid || First == Last || End != Last || Error == std::errc::invalid_argument) {
    Field.Why = QStringLiteral("“%1” não é um número: digite um fator entre 0 e 2.").arg(Trimmed);
    return Field;
  }
  // Step 3: a factor SOR takes.
  if (Error == std::errc::result_out_of_range || !ValidOmega(Field.Omega))
    Field.Why = QStringLiteral("ω deve estar entre 0 e 2, sem os extremos (0 < ω < 2).");
  return Field;
}

QString CriterionValueText(const TCriterion& Criterion, std::size_t Row, char32_t Separator)
{
  const double Value = Criterion.Values[Row];
  if (std::isnan(Value))
    return QStringLiteral("sem valor");
  const QString Text = FromUtf8(HistoryNumberText(Value, Separator));
  // The sign ≈ marks a number that was rounded; one flagged as exact, and infinity, go without it.
  return std::isinf(Value) || Criterion.Exact[Row] ? Text : QStringLiteral("≈ ") + Text;
}

namespace {

// A page of the window, scrolling where the screen is small.
QScrollArea* Scrolling(QWidget* Page, QWidget* Parent)
{
  // The area takes ownership of the page. Being resizable, the page fills the area while there is
  // room, and scroll bars come in when its minimum size no longer fits.
  auto* Area = new QScrollArea(Parent);
  Area->setWidget(Page);
  Area->setWidgetResizable(true);
  Area->setFrameShape(QFrame::NoFrame);
  // Tab then goes straight to the controls on the page instead of stopping at the area around
  // them.
  Area->setFocusPolicy(Qt::NoFocus);
  return Area;
}

// Each column as wide as its header or its longest text, found by length
// (digits, the separator and "E" are about as wide) and measured once:
// resizeColumnsToContents lays out every cell of every column, most of the
// wait after a long order-100 run. Longest(Column) gives the text; Most
// caps a column's width (0: none).
template <class TLongest>
void FitColumns(QTableView* View, int Columns, TLongest Longest, int Most = 0)
{
  const int Padding = 2 * (View->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 4;
  for (int Column = 0; Column < Columns; ++Column) {
    // The header's width is the lower limit, so an empty column still shows its title. With a
    // header of 60 and a text of 90 plus padding 10 the column gets 100, or 80 where Most is 80.
    int Width = std::max(View->horizontalHeader()->sectionSizeHint(Column),
                         View->fontMetrics().horizontalAdvance(Longest(Column)) + Padding);
    if (Most > 0)
      Width = std::min(Width, Most);
    View->setColumnWidth(Column, Width);
  }
}

// A table of texts that the user reads and copies but does not edit.
QTableWidget* TextTable(const QStringList& Headers, const QString& Name, QWidget* Parent)
{
  // Begins without rows: the filling code sets the row count first and then calls SetCell, which
  // needs the row to exist.
  auto* Table = new QTableWidget(0, int(Headers.size()), Parent);
  Table->setHorizontalHeaderLabels(Headers);
  Table->verticalHeader()->hide();
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->setTabKeyNavigation(false);
  Table->setWordWrap(false);
  Table->setAccessibleName(Name);
  return Table;
}

void SetCell(QTableWidget* Table, int Row, int Column, const QString& Text,
             Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
  // The table takes ownership of the item and deletes the one it replaces. The tooltip gives the
  // full text where a capped column cuts it off.
  auto* Item = new QTableWidgetItem(Text);
  Item->setTextAlignment(Alignment);
  Item->setToolTip(Text);
  Table->setItem(Row, Column, Item);
}

QString LongestInColumn(const QTableWidget* Table, int Column)
{
  QString Longest;
  // A cell that was not filled has no item at all, which is why null is passed over.
  for (int Row = 0; Row < Table->rowCount(); ++Row)
    if (const QTableWidgetItem* Item = Table->item(Row, Column);
        Item != nullptr && Item->text().size() > Longest.size())
      Longest = Item->text();
  return Longest;
}

// Asks where to save, with Name offered in Filter's kind, and saves there.
void AskAndSave(QWidget* Owner, const QString& Caption, const QString& Name, const QString& Filter,
                const std::function<bool(const QString&)>& Save)
{
  const QString Path = QFileDialog::getSaveFileName(Owner, Caption, Name, Filter);
  // An empty path means that the dialog was cancelled. The result of Save is dropped because
  // WriteFile has already told the user of a failure.
  if (!Path.isEmpty())
    Save(Path);
}

// The texts of a method's row in the comparison's table: the method as
// the comparison's line names it, how it ended, its observed rate and the
// radius of its matrix.
QStringList MethodRow(const TMethodResult& Result, const QString& Line, char32_t Separator)
{
  const TMethodReplay& Replay = Result.Replay;
  const QString Ending = FromUtf8(MethodEndingText(Replay, Separator));
  // The title is what stands before ": " and the ending in the comparison's line. If that is not
  // found, or nothing stands before it, the plain name of the method is used, so a missing line
  // still gives a usable row.
  const qsizetype Colon = Line.indexOf(QStringLiteral(": ") + Ending);
  const QString Title = Colon > 0 ? Line.left(Colon) : QString::fromUtf8(MethodName(Replay.Method));
  const QString Rate = Result.Rate.Count > 0
                           ? FromUtf8(HistoryNumberText(Result.Rate.Value, Separator))
                           : QStringLiteral("sem valor");
  QString Radius;
  // HasRadius comes first: without it the state says nothing about this method.
  if (!Result.HasRadius)
    Radius = QStringLiteral("não calculado (ω ≠ 1)");
  else if (Result.Radius.State == TRadiusState::Computed)
    Radius = QStringLiteral("≈ ") + FromUtf8(HistoryNumberText(Result.Radius.Value, Separator));
  else if (Result.Radius.State == TRadiusState::ZeroDiagonal)
    Radius = QStringLiteral("sem matriz de iteração (zero na diagonal)");
  else
    Radius = QStringLiteral("não calculado");
  return {Title, Ending, Rate, Radius};
}

}  // namespace

TConvergenceWindow::TConvergenceWindow(QWidget* Parent) : QWidget(Parent, Qt::Window)
{
  InstallAccessibleRoles();
  setObjectName("Convergence");
  setWindowTitle(QStringLiteral("Convergência"));
  Pages = new QTabWidget(this);

  // Step 1: the run's page: the check's lines, the chart and the table of
  // the sweeps.
  auto* Content = new QWidget;
  Check = new TCheckList(Content);
  Chart = new TChangeChart(Content);
  Table = new QTableView(Content);
  // The view refers to the model without owning it; the model is a member of the window.
  Table->setModel(&Model);
  Table->verticalHeader()->hide();
  Table->setWordWrap(false);
  // Tab leaves the table, as it leaves any other part of the window; the
  // arrows move from cell to cell.
  Table->setTabKeyNavigation(false);
  Table->setAccessibleName(QStringLiteral("Tabela das iterações"));
  Table->installEventFilter(this);
  connect(Table, &QAbstractItemView::clicked, this,
          [this](const QModelIndex& Index) { OpenStep(Index); });
  OmittedNote = new QLabel(Content);
  OmittedNote->setWordWrap(true);
  OmittedNote->hide();
  FirstButton = new QPushButton(QStringLiteral("&Primeira iteração"), Content);
  LastButton = new QPushButton(QStringLiteral("Ú&ltima iteração"), Content);
  connect(FirstButton, &QPushButton::clicked, this, [this] { GoToRow(0); });
  // With an empty model this asks for row -1, whose index is invalid, and GoToRow ignores it.
  connect(LastButton, &QPushButton::clicked, this, [this] { GoToRow(Model.rowCount() - 1); });
  SaveButton = new QPushButton(QStringLiteral("Salvar CSV…"), Content);
  connect(SaveButton, &QPushButton::clicked, this, [this] {
    AskAndSave(this, QStringLiteral("Salvar CSV"), QStringLiteral("iteracoes.csv"),
               QStringLiteral("CSV (*.csv)"),
               [this](const QString& Path) { return SaveCsv(Path); });
  });

  // Beside them, the tables for reports and the chart's pictures.
  auto* KindLabel = new QLabel(QStringLiteral("Formato da ta&bela:"), Content);
  TableKindChoice = new QComboBox(Content);
  // TableText reads the choice by its index, so this order is part of its meaning: 0 LaTeX, 1
  // Markdown, 2 spreadsheet.
  TableKindChoice->addItems({QStringLiteral("LaTeX"), QStringLiteral("Markdown"),
                             QStringLiteral("Planilha (texto com tabulações)")});
  KindLabel->setBuddy(TableKindChoice);
  CopyTableButton = new QPushButton(QStringLiteral("Copi&ar tabela"), Content);
  connect(CopyTableButton, &QPushButton::clicked, this, [this] { CopyTable(); });
  SaveChartButton = new QPushButton(QStringLiteral("Salvar &gráfico…"), Content);
  connect(SaveChartButton, &QPushButton::clicked, this, [this] {
    // The ending of the chosen name decides the format, as SaveChart tests it, not the filter
    // picked in the dialog.
    AskAndSave(this, QStringLiteral("Salvar gráfico"), QStringLiteral("grafico.svg"),
               QStringLiteral("SVG (*.svg);;PNG (*.png)"),
               [this](const QString& Path) { return SaveChart(Path); });
  });

  auto* Layout = new QVBoxLayout(Content);
  Layout->addWidget(Check);
  Layout->addWidget(Chart, 2);
  Layout->addWidget(Table, 3);
  Layout->addWidget(OmittedNote);
  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(FirstButton);
  Buttons->addWidget(LastButton);
  Buttons->addStretch();
  Buttons->addWidget(SaveButton);
  Layout->addLayout(Buttons);
  auto* ReportButtons = new QHBoxLayout;
  ReportButtons->addWidget(KindLabel);
  ReportButtons->addWidget(TableKindChoice);
  ReportButtons->addWidget(CopyTableButton);
  ReportButtons->addStretch();
  ReportButtons->addWidget(SaveChartButton);
  Layout->addLayout(ReportButtons);
  Scroll = Scrolling(Content, Pages);
  Pages->addTab(Scroll, QStringLiteral("&Iterações"));

  // Step 2: the check's page: the criteria a row each beside the check's
  // other lines, the reordered system, the report.
  auto* CheckPage = new QWidget;
  Criteria = TextTable({QStringLiteral("Linha i"), QStringLiteral("αi (linhas)"),
                        QStringLiteral("α'i (colunas)"), QStringLiteral("βi (Sassenfeld)")},
                       QStringLiteral("Critérios de convergência"), CheckPage);
  Criteria->installEventFilter(this);
  CheckBeside = new TCheckList(CheckPage);
  CheckBeside->setAccessibleName(
      QStringLiteral("Raios espectrais, ordem das linhas e fim da execução"));
  CheckBeside->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  RunReorderedButton =
      new QPushButton(QStringLiteral("&Executar com as linhas reordenadas"), CheckPage);
  RunReorderedButton->setToolTip(QStringLiteral("Executa já o sistema com as linhas na ordem que "
                                                "torna a matriz estritamente diagonal dominante"));
  connect(RunReorderedButton, &QPushButton::clicked, this, [this] {
    // The bytes are copied into the signal's argument, so a receiver is not affected when the
    // window later replaces ReorderedAnswers.
    emit RunRequested(QByteArray(ReorderedAnswers.data(), qsizetype(ReorderedAnswers.size())));
  });
  SaveReorderedButton = new QPushButton(QStringLiteral("Salvar sistema reor&denado…"), CheckPage);
  connect(SaveReorderedButton, &QPushButton::clicked, this, [this] {
    AskAndSave(this, QStringLiteral("Salvar sistema reordenado"), QStringLiteral("reordenado.txt"),
               QStringLiteral("Respostas (*.txt);;Todos os arquivos (*)"),
               [this](const QString& Path) { return SaveReordered(Path); });
  });
  ReportButton = new QPushButton(QStringLiteral("Salvar &relatório…"), CheckPage);
  connect(ReportButton, &QPushButton::clicked, this, [this] {
    AskAndSave(this, QStringLiteral("Salvar relatório"), QStringLiteral("relatorio.json"),
               QStringLiteral("JSON (*.json)"),
               [this](const QString& Path) { return SaveReport(Path); });
  });
  auto* CheckLayout = new QVBoxLayout(CheckPage);
  auto* Beside = new QHBoxLayout;
  Beside->addWidget(Criteria, 3);
  Beside->addWidget(CheckBeside, 2);
  CheckLayout->addLayout(Beside, 1);
  auto* CheckButtons = new QHBoxLayout;
  CheckButtons->addWidget(RunReorderedButton);
  CheckButtons->addWidget(SaveReorderedButton);
  CheckButtons->addStretch();
  CheckButtons->addWidget(ReportButton);
  CheckLayout->addLayout(CheckButtons);
  Pages->addTab(Scrolling(CheckPage, Pages), QStringLiteral("&Critérios"));

  // Step 3: the methods' page: ω, a method a row, the chart of all, the
  // plane for order 2, the table of the method chosen.
  auto* MethodsPage = new QWidget;
  auto* OmegaLabel = new QLabel(QStringLiteral("&Fator de relaxação ω do SOR:"), MethodsPage);
  OmegaEdit = new QLineEdit(MethodsPage);
  OmegaEdit->setMaximumWidth(220);
  OmegaLabel->setBuddy(OmegaEdit);
  CompareButton = new QPushButton(QStringLiteral("C&omparar"), MethodsPage);
  OmegaError = new QLabel(MethodsPage);
  OmegaError->setWordWrap(true);
  OmegaError->hide();
  OptimumNote = new QLabel(MethodsPage);
  OptimumNote->setWordWrap(true);
  OptimumNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
  OptimumButton = new QPushButton(QStringLiteral("&Usar a estimativa"), MethodsPage);
  MethodsNote = new QLabel(MethodsPage);
  MethodsNote->setWordWrap(true);
  Methods = TextTable({QStringLiteral("Método"), QStringLiteral("Término"),
                       QStringLiteral("Razão observada"), QStringLiteral("Raio espectral ρ")},
                      QStringLiteral("Métodos comparados"), MethodsPage);
  Methods->setWordWrap(true);
  // The endings are the longest texts, so their column takes the width that is left. The table has
  // no scroll bars because the handler below makes it as tall as its rows.
  Methods->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  Methods->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Methods->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Methods->installEventFilter(this);
  // The endings wrap: the rows as tall as their texts at the column's width.
  connect(Methods->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
    Methods->resizeRowsToContents();
    int Height = Methods->horizontalHeader()->height() + 2 * Methods->frameWidth();
    for (int Row = 0; Row < Methods->rowCount(); ++Row)
      Height += Methods->rowHeight(Row);
    // Header, both frame edges and the rows: the height that shows the table whole. It has to
    // follow the wrapping, which changes with the width of column 1.
    Methods->setFixedHeight(Height);
  });
  LastIterates = TextTable({QStringLiteral("i")}, QStringLiteral("Última iteração de cada método"),
                           MethodsPage);
  LastIterates->installEventFilter(this);
  MethodLines = new TCheckList(MethodsPage);
  MethodLines->setAccessibleName(QStringLiteral("Comparação dos métodos"));
  MethodsChart = new TChangeChart(MethodsPage);
  MethodsChart->setAccessibleName(QStringLiteral("Gráfico da maior variação por iteração de "
                                                 "cada método"));
  MethodsChart->setAccessibleDescription(
      QStringLiteral("Os mesmos valores estão na tabela do método escolhido."));
  Plane = new TPlaneChart(MethodsPage);
  Plane->hide();
  auto* ChoiceLabel = new QLabel(QStringLiteral("&Tabela do método:"), MethodsPage);
  MethodChoice = new QComboBox(MethodsPage);
  // The index serves as the place in Compared->Methods and is also cast to TMethod for the file's
  // name, so this order has to agree with both.
  MethodChoice->addItems(
      {QStringLiteral("Gauss–Seidel"), QStringLiteral("Jacobi"), QStringLiteral("SOR")});
  ChoiceLabel->setBuddy(MethodChoice);
  SaveMethodButton = new QPushButton(QStringLiteral("&Salvar CSV do método…"), MethodsPage);
  MethodTable = new QTableView(MethodsPage);
  MethodTable->setModel(&MethodModel);
  MethodTable->verticalHeader()->hide();
  MethodTable->setWordWrap(false);
  MethodTable->setTabKeyNavigation(false);
  MethodTable->setAccessibleName(QStringLiteral("Tabela das iterações do método"));
  MethodTable->setMinimumHeight(200);
  MethodTable->installEventFilter(this);
  // The second argument makes OpenStep look the row up in MethodModel instead of the run's own
  // model.
  connect(MethodTable, &QAbstractItemView::clicked, this,
          [this](const QModelIndex& Index) { OpenStep(Index, true); });
  // Texts set by the program raise this signal too, so they are checked in the same way as typed
  // ones.
  connect(OmegaEdit, &QLineEdit::textChanged, this, [this] { CheckOmegaField(); });
  connect(OmegaEdit, &QLineEdit::returnPressed, this, [this] { CompareWithFieldOmega(); });
  connect(CompareButton, &QPushButton::clicked, this, [this] { CompareWithFieldOmega(); });
  connect(OptimumButton, &QPushButton::clicked, this, [this] {
    double Omega = 0;
    if (Checked != nullptr && OptimumOmega(Checked->Jacobi, Omega)) {
      // The estimate goes through the field, so what is compared is what the user sees. The
      // decimal point becomes the run's separator, which ReadOmegaField turns back.
      OmegaEdit->setText(FromUtf8(ShortestText(Omega)).replace(u'.', QChar(char16_t(Separator))));
      CompareWithFieldOmega();
    }
  });
  // Connected after the box was filled: adding the first item changes the index and would call
  // ShowChosenMethod while the window is still being built.
  connect(MethodChoice, &QComboBox::currentIndexChanged, this, [this] { ShowChosenMethod(); });
  connect(SaveMethodButton, &QPushButton::clicked, this, [this] {
    AskAndSave(this, QStringLiteral("Salvar CSV do método"),
               QStringLiteral("iteracoes-%1.csv")
                   .arg(QString::fromUtf8(
                       MethodName(TMethod(std::clamp(MethodChoice->currentIndex(), 0, 2))))),
               QStringLiteral("CSV (*.csv)"),
               [this](const QString& Path) { return SaveMethodCsv(Path); });
  });
  auto* MethodsLayout = new QVBoxLayout(MethodsPage);
  auto* OmegaRow = new QHBoxLayout;
  OmegaRow->addWidget(OmegaLabel);
  OmegaRow->addWidget(OmegaEdit);
  OmegaRow->addWidget(CompareButton);
  OmegaRow->addWidget(OmegaError, 1);
  MethodsLayout->addLayout(OmegaRow);
  auto* OptimumRow = new QHBoxLayout;
  OptimumRow->addWidget(OptimumNote, 1);
  OptimumRow->addWidget(OptimumButton);
  MethodsLayout->addLayout(OptimumRow);
  MethodsLayout->addWidget(MethodsNote);
  MethodsLayout->addWidget(Methods);
  MethodsLayout->addWidget(LastIterates);
  MethodsLayout->addWidget(MethodLines);
  MethodsLayout->addWidget(MethodsChart);
  MethodsLayout->addWidget(Plane);
  auto* ChoiceRow = new QHBoxLayout;
  ChoiceRow->addWidget(ChoiceLabel);
  ChoiceRow->addWidget(MethodChoice);
  ChoiceRow->addStretch();
  ChoiceRow->addWidget(SaveMethodButton);
  MethodsLayout->addLayout(ChoiceRow);
  MethodsLayout->addWidget(MethodTable);
  Pages->addTab(Scrolling(MethodsPage, Pages), QStringLiteral("&Métodos"));

  auto* Outer = new QVBoxLayout(this);
  Outer->setContentsMargins(0, 0, 0, 0);
  Outer->addWidget(Pages);

  // As large as it is meant to be where the screen has room, and no larger
  // than the screen's free area where it has not.
  QSize Size(720, 620);
  if (const QScreen* Screen =
          Parent != nullptr ? Parent->screen() : QApplication::primaryScreen()) {
    const QRect Free = Screen->availableGeometry();
    // The title bar and the borders, which the window does not know yet.
    const QSize Frame(16, 48);
    // On a free area of 1024 by 600 the limit is 1008 by 552, so the window becomes 720 by 552.
    Size = Size.boundedTo(Free.size() - Frame);
  }
  resize(Size);
  // Comes last, because it runs through Show, which writes to widgets on all three pages.
  ShowNoRun();
}

TConvergenceWindow::~TConvergenceWindow()
{
  // Both workers hold this window's pointer and post their results to it, so they are stopped
  // while its members still exist.
  StopMethods();
  StopReplay();
}

void TConvergenceWindow::StopReplay()
{
  // A null pointer means that no replay is under way. Thread and flag belong together: Load makes
  // them as a pair.
  if (Replay != nullptr)
    StopThread(Replay, *StopFlag);
}

void TConvergenceWindow::StopMethods()
{
  if (MethodsThread != nullptr)
    StopThread(MethodsThread, *MethodsStop);
}

void TConvergenceWindow::ShowNoRun()
{
  StopMethods();
  StopReplay();
  // No run has -1 sweeps, so Holds answers false to the next run and it is loaded.
  LoadedSweepCount = -1;
  Show(nullptr, nullptr, {QStringLiteral("Nenhuma execução chegou às iterações.")}, "");
}

namespace {

bool SameStart(const TRunStart& One, const TRunStart& Other)
{
  // Compares the stored bits, so 0 and -0 differ and a NaN equals itself. The lengths are compared
  // first, since std::equal takes the second range to be at least as long as the first.
  const auto SameBits = [](const std::vector<double>& A, const std::vector<double>& B) {
    return A.size() == B.size() &&
           std::equal(A.begin(), A.end(), B.begin(),
                      [](double X, double Y) { return std::memcmp(&X, &Y, sizeof X) == 0; });
  };
  return One.Order == Other.Order && One.MaxIterations == Other.MaxIterations &&
         SameBits({One.Tolerance}, {Other.Tolerance}) && SameBits(One.A, Other.A) &&
         SameBits(One.B, Other.B) && SameBits(One.X, Other.X);
}

}  // namespace

bool TConvergenceWindow::Holds(const TRunStart& Start, std::int32_t SweepCount,
                               char32_t OtherSeparator, const TRunOutcome* Outcome,
                               const TRunTexts* Texts) const
{
  const auto SameTexts = [](const TRunTexts& One, const TRunTexts& Other) {
    return One.A == Other.A && One.B == Other.B && One.X == Other.X &&
           One.Tolerance == Other.Tolerance && One.Separator == Other.Separator;
  };
  // Having texts on one side and not on the other already counts as a difference. The pointer is
  // followed only after that test, and two absent sets count as equal.
  if (LoadedTexts.has_value() != (Texts != nullptr) ||
      (Texts != nullptr && !SameTexts(*Texts, *LoadedTexts)))
    return false;
  const bool SameOutcome =
      HasOutcome == (Outcome != nullptr) &&
      (Outcome == nullptr ||
       (Outcome->Kind == LoadedOutcome.Kind && Outcome->SweepCount == LoadedOutcome.SweepCount &&
        Outcome->Error == LoadedOutcome.Error));
  // A replay still at work counts as held, so asking again for the same run need not start it
  // over.
  return (Shown != nullptr || Replay != nullptr) && SweepCount == LoadedSweepCount &&
         OtherSeparator == Separator && SameOutcome && SameStart(Start, LoadedStart);
}

void TConvergenceWindow::Load(const TRunStart& Start, std::int32_t SweepCount,
                              char32_t NewSeparator, const TRunOutcome* Outcome,
                              const TRunTexts* Texts)
{
  StopMethods();
  StopReplay();
  LoadedTexts = Texts != nullptr ? std::optional<TRunTexts>(*Texts) : std::nullopt;
  // The old result is cleared away at once, so that the new run's data is not mixed with it while
  // the worker is busy.
  Show(nullptr, nullptr, {QStringLiteral("Calculando as iterações…")}, "");
  LoadedStart = Start;
  LoadedSweepCount = SweepCount;
  HasOutcome = Outcome != nullptr;
  LoadedOutcome = Outcome != nullptr ? *Outcome : TRunOutcome();
  Separator = NewSeparator;
  // A new flag for each run, not a reset of the old one: a result still waiting in the queue holds
  // its own flag, and the differing pointers show that it is out of date.
  StopFlag = std::make_shared<std::atomic<bool>>(false);
  // The replay repeats the run's sweeps: a thread of its own keeps the
  // windows answering while it works.
  Replay = QThread::create([this, Start, SweepCount, Separator = Separator, Stop = StopFlag,
                            Outcome = HasOutcome ? std::optional<TRunOutcome>(LoadedOutcome)
                                                 : std::nullopt] {
    // A thread may start with the rounding mode of the one that made it; the default environment
    // keeps the replay's arithmetic independent of that.
    std::fesetenv(FE_DFL_ENV);
    // Setting the flag makes the monitored calculation end with EIterationStopped, caught below,
    // so a long replay can be given up between its steps.
    TStopMonitor Monitor(*Stop);
    try {
      auto History = std::make_shared<const TRunHistory>(ReplayRun(Start, SweepCount, &Monitor));
      auto Made = std::make_shared<const TSystemCheck>(
          CheckSystem(Start, *History, Outcome ? &*Outcome : nullptr));
      QStringList Lines;
      for (const std::string& Line : CheckLines(*Made, Separator))
        Lines += FromUtf8(Line);
      // The texts are made here as well, leaving the window's thread with nothing but the display.
      // SaveCsv later writes this string as it is.
      std::string Csv = HistoryCsv(*History, Separator);
      // Widgets may be touched in the window's thread alone. With this window as context and a
      // queued connection, the inner function runs there; it holds the results by shared pointer,
      // so they outlive the worker.
      QMetaObject::invokeMethod(
          this,
          [this, Stop, History, Made, Lines, Csv = std::move(Csv)]() mutable {
            // A newer Load, or a close, came after this history was made.
            if (Stop != StopFlag || Stop->load())
              return;
            // The worker has done its part and is put away before Show announces the new history.
            StopReplay();
            Show(History, Made, Lines, std::move(Csv));
          },
          Qt::QueuedConnection);
    } catch (const EIterationStopped&) {
      // A newer run or a closed window stopped it: nothing to show.
    }
  });
  Replay->start();
}

void TConvergenceWindow::Show(std::shared_ptr<const TRunHistory> History,
                              std::shared_ptr<const TSystemCheck> Made,
                              const QStringList& CheckLines, std::string Csv)
{
  // The step view shows another run's sweeps: closed, its replays stopped.
  if (Work != nullptr)
    Work->close();
  Shown = History;
  Checked = std::move(Made);
  // A comparison belongs to the run it was made from, so it goes when the run does.
  Compared = nullptr;
  CsvText = std::move(Csv);
  Check->SetLines(CheckLines);
  Chart->SetHistory(History, Separator);
  // Spans belong to the view and not to the model: without this, the former gap's row would stay
  // merged over an ordinary row of the new history.
  Table->clearSpans();
  Model.SetHistory(History, Separator);
  FitColumns(Table, Model.columnCount(), [this](int Column) { return Model.LongestText(Column); });
  const int Omitted = Model.OmittedRow();
  if (Omitted >= 0) {
    // The gap's sentence gets the full width of the table; its row number comes from the model
    // that was just filled.
    Table->setSpan(Omitted, 0, 1, Model.columnCount());
    OmittedNote->setText(QStringLiteral("%1: a tabela mostra as primeiras e as últimas iterações.")
                             .arg(Model.OmittedText()));
  }
  OmittedNote->setVisible(Omitted >= 0);
  Table->setAccessibleDescription(OmittedNote->isVisible() ? OmittedNote->text() : QString());
  FirstButton->setEnabled(History != nullptr);
  LastButton->setEnabled(History != nullptr);
  SaveButton->setEnabled(History != nullptr);
  CopyTableButton->setEnabled(History != nullptr);
  SaveChartButton->setEnabled(History != nullptr);
  ShowCriteria(CheckLines);
  ShowMethods(nullptr);

  // The factor offered: the optimum estimate where there is one, in the
  // shortest text that reads back to it, so that an untouched field
  // compares with jacobi-console's default.
  const bool HasSystem = Checked != nullptr && Checked->HasSystem;
  double Optimum = 0;
  const bool HasOptimum = HasSystem && OptimumOmega(Checked->Jacobi, Optimum);
  // Kept in a member because a hidden window starts the comparison later, from showEvent, with
  // this factor.
  MethodsOmega = HasSystem ? DefaultOmega(*Checked) : 1;
  OmegaEdit->setText(
      FromUtf8(ShortestText(MethodsOmega)).replace(u'.', QChar(char16_t(Separator))));
  // Called as well as connected: setText raises no signal when the text stays the same, but
  // Checked may have changed and the button depends on it.
  CheckOmegaField();
  // Three cases: an estimate, a system without one, and no system. For ρJ = 0.8 the formula in the
  // text gives 2 / (1 + √0.36) = 1.25.
  OptimumNote->setText(
      HasOptimum
          ? QStringLiteral("Estimativa do ω ótimo: ω ≈ %1 (2 / (1 + √(1 − ρJ²)), a teoria das "
                           "matrizes consistentemente ordenadas; em outras, só uma estimativa).")
                .arg(FromUtf8(HistoryNumberText(Optimum, Separator)))
      : HasSystem ? QStringLiteral("Sem estimativa do ω ótimo: ρ de Jacobi não é menor que 1 ou "
                                   "não foi calculado; o SOR usa ω = 1.")
                  : QString());
  OptimumButton->setEnabled(HasOptimum);
  OmegaEdit->setEnabled(HasSystem);
  MethodsNote->setText(HasSystem ? QString()
                                 : QStringLiteral("Sem sistema, não há métodos a comparar."));
  // Sent once the pages are filled, so that a listener finds the new run in place. Placeholders
  // pass no history and send nothing.
  if (History)
    emit Loaded();
  // The methods follow where the window is seen; a hidden one compares
  // them once it shows.
  if (Checked != nullptr && isVisible())
    StartMethods(MethodsOmega);
}

void TConvergenceWindow::ShowCriteria(const QStringList& CheckLines)
{
  // Step 1: the criteria a row of the system each, their verdicts below.
  Criteria->setRowCount(0);
  QStringList CriteriaLines, Others;
  // The lines are told apart by how they begin. A criterion's line would go to the list beside the
  // table if its wording no longer began with this prefix.
  for (const QString& Line : CheckLines)
    (Line.startsWith(QStringLiteral("Critério ")) ? CriteriaLines : Others) += Line;
  const bool HasSystem = Checked != nullptr && Checked->HasSystem;
  if (HasSystem) {
    // The same order as the table's headings after the first column, because the loops below use
    // the index for both.
    const TCriterion* Each[] = {&Checked->Rows, &Checked->Columns, &Checked->Sassenfeld};
    const int Order = Checked->Order;
    // One row for each equation and a last one for the verdicts: order 3 makes 4 rows, with the
    // verdicts in row 3.
    Criteria->setRowCount(Order + 1);
    const Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;
    for (int Row = 0; Row < Order; ++Row) {
      SetCell(Criteria, Row, 0, FromUtf8(IntegerText(Row + 1)), Right);
      for (int Column = 0; Column < 3; ++Column)
        SetCell(Criteria, Row, Column + 1,
                CriterionValueText(*Each[Column], std::size_t(Row), Separator), Right);
    }
    SetCell(Criteria, Order, 0, QStringLiteral("Vale?"));
    for (int Column = 0; Column < 3; ++Column)
      SetCell(Criteria, Order, Column + 1,
              Each[Column]->Holds ? QStringLiteral("Vale") : QStringLiteral("Não vale"), Right);
  }
  FitColumns(Criteria, Criteria->columnCount(),
             [this](int Column) { return LongestInColumn(Criteria, Column); });
  // The criteria's own lines, for a screen reader, as the check writes
  // them.
  Criteria->setAccessibleDescription(CriteriaLines.join(u'\n'));
  Criteria->setVisible(HasSystem);
  CheckBeside->SetLines(Others);

  // Step 2: the reordered system, where an order of the rows makes the
  // matrix dominant and it is not so already.
  ReorderedAnswers.clear();
  if (HasSystem && !Checked->RowOrder.empty() && !Checked->AllDominant()) {
    // If the answers cannot be made, the string is left empty, and that alone turns off both
    // buttons below.
    try {
      // The leading :: calls the free function; inside the class the bare name means the member
      // string that takes the result.
      ReorderedAnswers =
          AnswerFileText(::ReorderedAnswers(LoadedStart, Checked->RowOrder, Separator));
    } catch (const Exception&) {
      ReorderedAnswers.clear();
    }
  }
  RunReorderedButton->setEnabled(!ReorderedAnswers.empty());
  SaveReorderedButton->setEnabled(!ReorderedAnswers.empty());
}

void TConvergenceWindow::StartMethods(double Omega)
{
  StopMethods();
  ShowMethods(nullptr);
  // Remembered even if nothing can be started now, and used again by showEvent when the window was
  // closed before the comparison was done.
  MethodsOmega = Omega;
  if (Shown == nullptr || Checked == nullptr)
    return;
  if (Checked->HasSystem)
    MethodsNote->setText(QStringLiteral("Comparando os métodos…"));
  // The function below takes its own shared pointers to the history and the check, so they stay
  // alive for the worker even if the window moves on to another run.
  MethodsStop = std::make_shared<std::atomic<bool>>(false);
  // Jacobi's and SOR's sweeps, and the run's own where it was stopped,
  // take as long as the run: away from the window's thread, as the replay.
  MethodsThread = QThread::create(
      [this, Start = LoadedStart, History = Shown, Made = Checked, Omega, Stop = MethodsStop] {
        std::fesetenv(FE_DFL_ENV);
        TStopMonitor Monitor(*Stop);
        try {
          auto Comparison = std::make_shared<const TMethodComparison>(
              CompareMethods(Start, *History, *Made, Omega, &Monitor));
          QMetaObject::invokeMethod(
              this,
              [this, Stop, Comparison] {
                // The same test as in Load: another comparison has its own flag, and a stop after
                // this result was posted shows in the flag's value.
                if (Stop != MethodsStop || Stop->load())
                  return;
                StopMethods();
                ShowMethods(Comparison);
              },
              Qt::QueuedConnection);
        } catch (const EIterationStopped&) {
          // A new run, another ω or a closed window stopped it.
        }
      });
  MethodsThread->start();
}

void TConvergenceWindow::ShowMethods(std::shared_ptr<const TMethodComparison> Made)
{
  Compared = std::move(Made);
  // The report contains the comparison, so it cannot be saved before there is one.
  ReportButton->setEnabled(Compared != nullptr);
  Methods->setRowCount(0);
  std::vector<TChartSeries> Lines;
  std::vector<TPlaneChart::TPath> Paths;
  QStringList Sentences;
  if (Compared) {
    for (const std::string& Line : ComparisonLines(*Compared, Separator))
      Sentences += FromUtf8(Line);
    const int Count = int(Compared->Methods.size());
    Methods->setRowCount(Count);
    LastIterates->setColumnCount(Count + 1);
    LastIterates->setRowCount(LoadedStart.Order);
    for (int Row = 0; Row < LoadedStart.Order; ++Row)
      SetCell(LastIterates, Row, 0, QStringLiteral("x%1").arg(Row + 1));
    for (int Row = 0; Row < Count; ++Row) {
      const TMethodResult& Result = Compared->Methods[std::size_t(Row)];
      // Line number Row of the comparison is taken to be that of method number Row. Should it not
      // match, MethodRow falls back to the method's plain name.
      const QStringList Texts =
          MethodRow(Result, Row < Sentences.size() ? Sentences[Row] : QString(), Separator);
      for (int Column = 0; Column < int(Texts.size()); ++Column)
        SetCell(Methods, Row, Column, Texts[Column]);
      LastIterates->setHorizontalHeaderItem(Row + 1, new QTableWidgetItem(Texts[0]));
      // Bounded by both lengths: a replay with fewer values leaves its remaining cells empty.
      for (int I = 0; I < int(Result.Replay.X.size()) && I < LoadedStart.Order; ++I)
        SetCell(LastIterates, I, Row + 1,
                FromUtf8(HistoryNumberText(Result.Replay.X[std::size_t(I)], Separator)),
                Qt::AlignRight | Qt::AlignVCenter);
      TChartSeries Line = MethodSeries(Row);
      // Points at the history inside the comparison while sharing ownership of the comparison
      // itself. Nothing is copied, and the whole object lives as long as a chart or table uses
      // this part of it.
      Line.History = std::shared_ptr<const TRunHistory>(Compared, &Result.Replay.History);
      if (Result.Replay.Method == TMethod::Sor)
        Line.Name = Texts[0];
      Lines.push_back(Line);
      // The two flags are InPlace and Met: methods other than Jacobi are drawn with corners, and
      // those that ended at the tolerance set the size of the plane's region.
      Paths.push_back({Line, Result.Replay.Method != TMethod::Jacobi,
                       Result.Replay.Ending == TMethodEndKind::Tolerance});
    }
    MethodsNote->setText(QString());
  }
  if (!Compared) {
    LastIterates->setRowCount(0);
    LastIterates->setColumnCount(1);
  }
  FitColumns(
      Methods, Methods->columnCount(),
      [this](int Column) { return LongestInColumn(Methods, Column); }, 240);
  Methods->setColumnWidth(0, std::min(Methods->columnWidth(0), 200));
  // New texts do not in themselves resize column 1, yet the rows and the table have to fit them.
  // The signal is sent by hand to run the handler from the constructor, after the cells and widths
  // are set.
  emit Methods->horizontalHeader()->sectionResized(1, 0, Methods->columnWidth(1));
  FitColumns(
      LastIterates, LastIterates->columnCount(),
      [this](int Column) { return LongestInColumn(LastIterates, Column); }, 240);
  // As tall as its rows, up to eight, then it scrolls.
  LastIterates->setFixedHeight(LastIterates->horizontalHeader()->sizeHint().height() +
                               2 * LastIterates->frameWidth() +
                               LastIterates->horizontalScrollBar()->sizeHint().height() +
                               std::clamp(LastIterates->rowCount(), 1, 8) *
                                   LastIterates->verticalHeader()->defaultSectionSize());
  MethodLines->SetLines(Sentences);
  MethodLines->setVisible(!Sentences.isEmpty());
  MethodsChart->SetSeries(Lines, Separator);
  const bool Order2 = Compared != nullptr && LoadedStart.Order == 2 && !Paths.empty();
  // The plane needs two unknowns. For other orders it is given an empty start, so that the
  // previous system does not linger in the hidden widget.
  Plane->SetPlane(Order2 ? LoadedStart : TRunStart(), Paths, Separator);
  Plane->setVisible(Order2);
  if (Order2) {
    double X1 = 0, X2 = 0;
    Plane->setAccessibleDescription(
        Plane->Solution(X1, X2) ? QStringLiteral("As retas se cruzam na solução x1 ≈ %1, x2 ≈ %2.")
                                      .arg(FromUtf8(HistoryNumberText(X1, Separator)),
                                           FromUtf8(HistoryNumberText(X2, Separator)))
                                : QStringLiteral("As retas não se cruzam num único ponto."));
  }
  // The chosen method's table reads Compared, so it is refreshed after the new comparison, or its
  // absence, is in place.
  ShowChosenMethod();
  SaveMethodButton->setEnabled(Compared != nullptr && !Compared->Methods.empty());
  if (Compared)
    emit MethodsLoaded();
}

void TConvergenceWindow::ShowChosenMethod()
{
  std::shared_ptr<const TRunHistory> History;
  const int Chosen = MethodChoice->currentIndex();
  // Without a comparison, or with no matching entry, the history stays null and the table is
  // emptied.
  if (Compared && Chosen >= 0 && Chosen < int(Compared->Methods.size()))
    History = std::shared_ptr<const TRunHistory>(
        Compared, &Compared->Methods[std::size_t(Chosen)].Replay.History);
  // Old spans go before the model changes, for the same reason as in Show: the gap may be at
  // another row in this method.
  MethodTable->clearSpans();
  MethodModel.SetHistory(History, Separator);
  FitColumns(MethodTable, MethodModel.columnCount(),
             [this](int Column) { return MethodModel.LongestText(Column); });
  if (MethodModel.OmittedRow() >= 0)
    MethodTable->setSpan(MethodModel.OmittedRow(), 0, 1, MethodModel.columnCount());
}

TOmegaField TConvergenceWindow::CheckOmegaField()
{
  const TOmegaField Field = ReadOmegaField(OmegaEdit->text(), Separator);
  OmegaError->setText(Field.Why);
  OmegaError->setVisible(!Field.Why.isEmpty());
  OmegaEdit->setAccessibleDescription(Field.Why);
  // Needs both a valid factor and a system. The parsed field is returned, so that
  // CompareWithFieldOmega does not read the text twice.
  CompareButton->setEnabled(Field.Why.isEmpty() && Checked != nullptr && Checked->HasSystem);
  return Field;
}

bool TConvergenceWindow::CompareWithFieldOmega()
{
  const TOmegaField Field = CheckOmegaField();
  // Tested here again because Return in the field arrives without passing through the button,
  // which may be disabled.
  if (!Field.Why.isEmpty() || Shown == nullptr || Checked == nullptr || !Checked->HasSystem)
    return false;
  StartMethods(Field.Omega);
  return true;
}

std::string TConvergenceWindow::ReportText() const
{
  // Empty until both parts exist; the check's report is then extended by the methods.
  if (Checked == nullptr || Compared == nullptr)
    return {};
  return ReportWithMethods(CheckReportJson(*Checked, Separator), *Compared);
}

bool TConvergenceWindow::SaveReport(const QString& Path)
{
  return WriteFile(Path, ReportText());
}

bool TConvergenceWindow::SaveReordered(const QString& Path)
{
  return WriteFile(Path, ReorderedAnswers);
}

std::string TConvergenceWindow::MethodCsv() const
{
  const int Chosen = MethodChoice->currentIndex();
  if (!Compared || Chosen < 0 || Chosen >= int(Compared->Methods.size()))
    return {};
  // Made when asked for, unlike the run's own CSV, since it depends on the method chosen at that
  // moment.
  return HistoryCsv(Compared->Methods[std::size_t(Chosen)].Replay.History, Separator);
}

bool TConvergenceWindow::SaveMethodCsv(const QString& Path)
{
  return WriteFile(Path, MethodCsv());
}

std::string TConvergenceWindow::TableText() const
{
  if (!Shown)
    return {};
  // Indexes 1 and 2 are named and anything else, including no choice, means LaTeX.
  const int Kind = TableKindChoice->currentIndex();
  return ReportTableText(*Shown,
                         Kind == 1   ? TTableKind::Markdown
                         : Kind == 2 ? TTableKind::Spreadsheet
                                     : TTableKind::Latex,
                         Separator);
}

void TConvergenceWindow::CopyTable()
{
  if (Shown)
    QGuiApplication::clipboard()->setText(FromUtf8(TableText()));
}

bool TConvergenceWindow::SaveChart(const QString& Path)
{
  // The case of the ending is ignored, so "GRAFICO.SVG" counts too. A name with another ending, or
  // none, gets a PNG of the chart at its present size.
  if (Path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
    const QByteArray Svg = WidgetSvg(*Chart);
    return WriteFile(Path, Svg.toStdString());
  }
  const QImage Picture = Chart->grab().toImage();
  // The picture is encoded in memory first, so that writing it and reporting a failure go through
  // WriteFile as for the other formats.
  QByteArray Png;
  QBuffer Buffer(&Png);
  Buffer.open(QIODevice::WriteOnly);
  Picture.save(&Buffer, "PNG");
  return WriteFile(Path, Png.toStdString());
}

void TConvergenceWindow::OpenStep(const QModelIndex& Index, bool OfMethod)
{
  const THistoryModel& Of = OfMethod ? MethodModel : Model;
  const TSweepRecord* Record = Of.RecordAt(Index.row());
  // The gap's line has no record and opens nothing, and neither does an invalid index, whose row
  // is -1.
  if (Record == nullptr || !Shown || !Checked)
    return;
  const std::int32_t Sweep = Record->Sweep;
  const int Order = LoadedStart.Order, Column = Index.column();
  // A cell of an unknown opens that unknown's step, any other the first one: with order 3, columns
  // 1 to 3 give rows 1 to 3, while columns 0, 4, 5 and 6 give 1.
  const int Row = Column >= 1 && Column <= Order ? Column : 1;
  // The cell's own number where the step does not make it: the initial
  // guess as typed, the sweep's largest change, residual, relative change.
  std::optional<TStepNumber> Cell;
  const QString OfSweep = QStringLiteral(" da iteração %1").arg(Sweep);
  // The typed text goes along where it is known, so that the step can show the number as the user
  // wrote it beside the double it became.
  if (Sweep == 0 && Column >= 1 && Column <= Order)
    Cell = TStepNumber{QStringLiteral("x%1^(0)").arg(Column), Record->X[std::size_t(Column - 1)],
                       LoadedTexts ? LoadedTexts->X[std::size_t(Column - 1)] : std::string()};
  else if (Column == Order + 1 && Sweep > 0)
    Cell = TStepNumber{QStringLiteral("Maior variação") + OfSweep, Record->Change, {}};
  else if (Column == Order + 2)
    Cell = TStepNumber{QStringLiteral("Resíduo") + OfSweep, Record->Residual, {}};
  else if (Column == Order + 3 && !std::isnan(Record->RelativeChange))
    Cell = TStepNumber{QStringLiteral("Variação relativa") + OfSweep, Record->RelativeChange, {}};
  const int Chosen = MethodChoice->currentIndex();
  // Has to come before the comparison is indexed below; the box may name a method that is not
  // there.
  if (OfMethod && (!Compared || Chosen < 0 || Chosen >= int(Compared->Methods.size())))
    return;
  // The window is made once and kept. A hidden one may date from an earlier run and is given the
  // current one again; a visible one is left alone, because Show closes it whenever the run
  // changes.
  if (Work == nullptr) {
    Work = new TWorkWindow(this);
    Work->SetRun(LoadedStart, LoadedTexts, Shown, Separator);
  } else if (!Work->isVisible()) {
    Work->SetRun(LoadedStart, LoadedTexts, Shown, Separator);
  }
  Work->ShowStep(OfMethod ? MethodStepSource(LoadedStart, Compared->Methods[std::size_t(Chosen)].Replay)
                          : RunStepSource(LoadedStart, *Shown, *Checked),
                 Sweep, Row, Cell);
  Work->show();
  Work->raise();
  Work->activateWindow();
  Work->Steps->setFocus(Qt::OtherFocusReason);
}

void TConvergenceWindow::GoToRow(int Row)
{
  const QModelIndex Index = Model.index(Row, 0);
  // Row 0 of an empty model is invalid as well, so both buttons do nothing without a history.
  if (!Index.isValid())
    return;
  Table->setCurrentIndex(Index);
  Table->scrollTo(Index);
  Table->setFocus(Qt::OtherFocusReason);
}

QString TConvergenceWindow::CheckText() const
{
  return Check->Lines().join(u'\n');
}

namespace {

// The cells selected in View: a line a row, the cells' texts between tabs.
QString SelectedTextOf(const QAbstractItemView* View)
{
  // Row by row, the selected cells left to right.
  std::map<int, std::map<int, QString>> Cells;
  // The selection comes in no promised order, so the nested maps sort it by row and then by
  // column. Cells (2, 1), (1, 3) and (1, 1) become a first line with columns 1 and 3 and a second
  // with column 1; unselected cells in between leave no blank.
  for (const QModelIndex& Index : View->selectionModel()->selectedIndexes())
    Cells[Index.row()][Index.column()] = Index.data().toString();
  QStringList Lines;
  for (const auto& [Row, Columns] : Cells) {
    QStringList Texts;
    for (const auto& [Column, Text] : Columns)
      Texts += Text;
    Lines += Texts.join(u'\t');
  }
  return Lines.join(u'\n');
}

}  // namespace

QString TConvergenceWindow::SelectedText() const
{
  return SelectedTextOf(Table);
}

bool TConvergenceWindow::SaveCsv(const QString& Path)
{
  return WriteFile(Path, CsvText);
}

bool TConvergenceWindow::WriteFile(const QString& Path, const std::string& Text)
{
  QFile File(Path);
  // Success needs the open, the full length and the flush, in that order. The flush matters
  // because a full disk may show only when buffered bytes go out. The file is opened without text
  // mode, so line ends are written as they are in Text.
  if (File.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
      File.write(Text.data(), qint64(Text.size())) == qint64(Text.size()) && File.flush())
    return true;
  // Called while File still holds its error, from which the message can be made.
  ShowWriteError(this, File);
  return false;
}

void TConvergenceWindow::closeEvent(QCloseEvent* Event)
{
  // A history nobody looks at is not made: the next opening makes it, and
  // compares the methods again.
  if (Replay != nullptr) {
    StopReplay();
    // The replay was given up halfway, so Holds must not claim this run. A finished history is
    // kept, and reopening then needs just the comparison.
    LoadedSweepCount = -1;
  }
  StopMethods();
  if (Work != nullptr)
    Work->close();
  QWidget::closeEvent(Event);
}

void TConvergenceWindow::showEvent(QShowEvent* Event)
{
  QWidget::showEvent(Event);
  // Starts the comparison that was put off while the window was hidden, or cut short by closing
  // it. The test for a running thread keeps a second show event from starting it over.
  if (Shown != nullptr && Checked != nullptr && Compared == nullptr && MethodsThread == nullptr)
    StartMethods(MethodsOmega);
}

void TConvergenceWindow::keyPressEvent(QKeyEvent* Event)
{
  if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier)
    close();
  else
    QWidget::keyPressEvent(Event);
}

bool TConvergenceWindow::eventFilter(QObject* Watched, QEvent* Event)
{
  // Return on a cell of a history opens its step, as a click does.
  if ((Watched == Table || Watched == MethodTable) && Event->type() == QEvent::KeyPress) {
    const auto* Key = static_cast<QKeyEvent*>(Event);
    if ((Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) &&
        Key->modifiers() == Qt::NoModifier) {
      const auto* View = static_cast<QAbstractItemView*>(Watched);
      // The current cell may be missing; its invalid index finds no record and OpenStep returns.
      // The key counts as handled either way and does not reach the table.
      OpenStep(View->currentIndex(), Watched == MethodTable);
      return true;
    }
  }
  // By itself a Qt item view copies the current cell alone. Catching the shortcut first puts the
  // whole selection on the clipboard, with tabs between cells, which a spreadsheet can take in.
  if ((Watched == Table || Watched == Criteria || Watched == Methods || Watched == MethodTable) &&
      Event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Event) == QKeySequence::Copy) {
    QGuiApplication::clipboard()->setText(SelectedTextOf(static_cast<QAbstractItemView*>(Watched)));
    return true;
  }
  return QWidget::eventFilter(Watched, Event);
}
