#include "Convergence.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <map>

#include "Errors.h"
#include "Platform.h"
#include "history/SystemCheck.h"
#include "numbers/NumberText.h"

namespace {

QString FromUtf8(const std::string& Text)
{
  return QString::fromUtf8(Text.data(), qsizetype(Text.size()));
}

// Stops a replay when the window asks it to.
class TStopMonitor : public TSweepMonitor {
public:
  explicit TStopMonitor(const std::atomic<bool>& Stop) : Stop(Stop) {}
  bool ContinueSweeps(std::int32_t, std::int32_t) override { return !Stop.load(); }

private:
  const std::atomic<bool>& Stop;
};

// The chart's two series, as its legend names them, and their colours on a
// light and on a dark background.
struct TSeries {
  const char* Name;
  QColor OnLight, OnDark;
  double TSweepRecord::*Value;
};
const TSeries Series[] = {
    {"Maior variação", QColor(0, 90, 181), QColor(110, 175, 255), &TSweepRecord::Change},
    {"Resíduo", QColor(200, 40, 20), QColor(255, 145, 90), &TSweepRecord::Residual},
};

// Whether Sweep has a point in One: sweep 0 has no change, and no value
// (NaN) has no place. Zero and values beyond the range have their bands.
bool Plotted(const TSweepRecord& Sweep, const TSeries& One)
{
  return (Sweep.Sweep > 0 || One.Value == &TSweepRecord::Residual) &&
         !std::isnan(Sweep.*One.Value);
}

// The contrast ratio of two colours, as the accessibility guidelines
// measure it: (L1 + 0.05) / (L2 + 0.05) of their relative luminances.
double Luminance(const QColor& Colour)
{
  const auto Linear = [](double Channel) {
    return Channel <= 0.04045 ? Channel / 12.92 : std::pow((Channel + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * Linear(Colour.redF()) + 0.7152 * Linear(Colour.greenF()) +
         0.0722 * Linear(Colour.blueF());
}

double Contrast(const QColor& One, const QColor& Other)
{
  const double A = Luminance(One), B = Luminance(Other);
  return (std::max(A, B) + 0.05) / (std::min(A, B) + 0.05);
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

void THistoryModel::SetHistory(std::shared_ptr<const TRunHistory> NewHistory,
                               char32_t NewSeparator)
{
  beginResetModel();
  History = std::move(NewHistory);
  Separator = NewSeparator;
  Omitted = -1;
  if (History)
    for (std::size_t K = 1; K < History->Sweeps.size(); ++K)
      if (History->Sweeps[K].Sweep != History->Sweeps[K - 1].Sweep + 1) {
        Omitted = int(K);
        break;
      }
  endResetModel();
}

QString THistoryModel::OmittedText() const
{
  if (Omitted < 0)
    return {};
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
  return Parent.isValid() || !History ? 0 : int(History->Sweeps.size()) + (Omitted >= 0);
}

int THistoryModel::columnCount(const QModelIndex& Parent) const
{
  return Parent.isValid() || !History ? 0 : History->Order + 4;
}

QVariant THistoryModel::data(const QModelIndex& Index, int Role) const
{
  if (!History || !Index.isValid())
    return {};
  const int Row = Index.row(), Column = Index.column();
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
  const TSweepRecord& Sweep =
      History->Sweeps[std::size_t(Omitted >= 0 && Row > Omitted ? Row - 1 : Row)];
  if (Column == 0)
    return FromUtf8(IntegerText(Sweep.Sweep));
  if (Column <= History->Order)
    return FromUtf8(HistoryNumberText(Sweep.X[std::size_t(Column - 1)], Separator));
  if (Column == History->Order + 1)
    return Sweep.Sweep == 0 ? QString() : FromUtf8(HistoryNumberText(Sweep.Change, Separator));
  if (Column == History->Order + 2)
    return FromUtf8(HistoryNumberText(Sweep.Residual, Separator));
  return FromUtf8(HistoryNumberText(Sweep.RelativeChange, Separator));
}

QString THistoryModel::LongestText(int Column) const
{
  QString Longest;
  for (int Row = 0; Row < rowCount(); ++Row) {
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
  double Low = 0, High = 1;
  double ScaleTop = 0, ScaleBottom = 0;
  bool HasZero = false, HasOver = false;
  double ZeroY = 0, OverY = 0;
  int Step = 1;
  std::vector<TChartTick> Ticks;
};

TChangeChart::TChangeChart(QWidget* Parent) : QWidget(Parent)
{
  InstallAccessibleRoles();
  setMinimumSize(320, 180);
  setAccessibleName(QStringLiteral("Gráfico da maior variação e do resíduo por iteração"));
  setAccessibleDescription(QStringLiteral("Os mesmos valores estão na tabela abaixo."));
}

void TChangeChart::SetHistory(std::shared_ptr<const TRunHistory> NewHistory,
                              char32_t NewSeparator)
{
  History = std::move(NewHistory);
  Separator = NewSeparator;
  update();
}

TChangeChart::TScale TChangeChart::Scale() const
{
  TScale Result;
  // Step 1: the powers of ten that hold every finite positive value, and
  // whether any value is zero or beyond the range.
  double Low = HUGE_VAL, High = -HUGE_VAL;
  if (History)
    for (const TSweepRecord& Sweep : History->Sweeps)
      for (const TSeries& One : Series) {
        if (!Plotted(Sweep, One))
          continue;
        const double Value = Sweep.*One.Value;
        if (Value == 0) {
          Result.HasZero = true;
        } else if (std::isinf(Value)) {
          Result.HasOver = true;
        } else {
          Low = std::min(Low, std::floor(std::log10(Value)));
          High = std::max(High, std::ceil(std::log10(Value)));
        }
      }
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
  const double Top = LineHeight + 12, Bottom = height() - 2 * LineHeight - 8;
  Result.OverY = Top + 0.75 * LineHeight;
  Result.ZeroY = Bottom - 0.75 * LineHeight;
  Result.ScaleTop = Result.HasOver ? Result.OverY + 2 * LineHeight : Result.OverY;
  Result.ScaleBottom = Result.HasZero ? Result.ZeroY - 2 * LineHeight : Result.ZeroY;

  // Step 3: the marks, a round number of powers apart, at least a line and
  // a half from each other.
  const double Room = std::max(1.0, Result.ScaleBottom - Result.ScaleTop);
  const double Powers = High - Low;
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
      Result.Ticks.push_back({Result.ScaleBottom - Room * (Power - Low) / Powers,
                              PowerText(Power, Separator)});
  if (Result.HasZero)
    Result.Ticks.push_back({Result.ZeroY, FromUtf8(RealText(0, Separator))});

  // Step 4: the frame's left side, clear of the widest mark.
  double LabelWidth = 0;
  for (const TChartTick& Tick : Result.Ticks)
    LabelWidth = std::max(LabelWidth, Metrics.horizontalAdvance(Tick.Text));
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
  return ValueY(Scale(), Value);
}

double TChangeChart::ValueY(const TScale& Geometry, double Value)
{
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
  const QColor Base = palette().color(QPalette::Base);
  const QColor Text = palette().color(QPalette::Text);
  if (Contrast(Text, Base) >= 4.5)
    return Text;
  return Contrast(Qt::black, Base) >= Contrast(Qt::white, Base) ? QColor(Qt::black)
                                                                : QColor(Qt::white);
}

QColor TChangeChart::SeriesColour(int Index) const
{
  const QColor Base = palette().color(QPalette::Base);
  const TSeries& One = Series[Index];
  return Contrast(One.OnLight, Base) >= Contrast(One.OnDark, Base) ? One.OnLight : One.OnDark;
}

void TChangeChart::paintEvent(QPaintEvent*)
{
  QPainter Painter(this);
  Painter.fillRect(rect(), palette().base());
  if (!History || History->Sweeps.empty())
    return;
  const TScale Geometry = Scale();
  const QRectF& Plot = Geometry.Plot;
  const QFontMetricsF Metrics(font());
  const double LastSweep = std::max(1, History->SweepCount);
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
  Painter.drawText(Below, Qt::AlignRight, FromUtf8(IntegerText(History->SweepCount)));
  Painter.drawText(Below, Qt::AlignHCenter, QStringLiteral("Iteração"));

  // Step 2: each series, a line through the sweeps that follow each other
  // on the scale, a dot where it is broken: in a band, or where sweeps
  // were left out.
  Painter.setRenderHint(QPainter::Antialiasing);
  double LegendX = Plot.left();
  for (int Index = 0; Index < 2; ++Index) {
    const TSeries& One = Series[Index];
    const QColor Colour = SeriesColour(Index);
    QPainterPath Path;
    bool Open = false;
    std::int32_t Previous = -2;
    for (const TSweepRecord& Sweep : History->Sweeps) {
      const double Value = Sweep.*One.Value;
      if (!Plotted(Sweep, One)) {
        Open = false;
      } else {
        const QPointF Point(X(Sweep.Sweep), ValueY(Geometry, Value));
        const bool OnScale = Value > 0 && std::isfinite(Value);
        if (Open && OnScale && Sweep.Sweep == Previous + 1)
          Path.lineTo(Point);
        else
          Path.moveTo(Point), Path.addEllipse(Point, 1.5, 1.5), Path.moveTo(Point);
        Open = OnScale;
      }
      Previous = Sweep.Sweep;
    }
    Painter.setPen(QPen(Colour, 2));
    Painter.drawPath(Path);
    const QString Name = QString::fromUtf8(One.Name);
    const double LegendY = std::round(Metrics.height() / 2 + 4);
    Painter.drawLine(QPointF(LegendX, LegendY), QPointF(LegendX + 20, LegendY));
    Painter.setPen(Axis);
    Painter.drawText(QPointF(LegendX + 24, Metrics.ascent() + 4), Name);
    LegendX += 24 + Metrics.horizontalAdvance(Name) + 24;
  }
}

TCheckList::TCheckList(QWidget* Parent) : QListWidget(Parent)
{
  setWordWrap(true);
  setUniformItemSizes(false);
  setResizeMode(QListView::Adjust);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  setAccessibleName(QStringLiteral("Verificação do sistema"));
}

void TCheckList::SetLines(const QStringList& Lines)
{
  clear();
  addItems(Lines);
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
  const int Width = std::max(1, viewport()->width() - Margin);
  for (int Row = 0; Row < count(); ++Row) {
    QListWidgetItem* Item = item(Row);
    const QRect Text = fontMetrics().boundingRect(QRect(0, 0, Width, 1 << 20),
                                                  Qt::TextWordWrap, Item->text());
    Item->setSizeHint(QSize(Width, Text.height() + 4));
  }
}

int TCheckList::LinesHeight(int Count) const
{
  int Height = 2 * frameWidth();
  for (int Row = 0; Row < std::min(Count, count()); ++Row)
    Height += item(Row)->sizeHint().height();
  return std::max(Height, 2 * frameWidth() + fontMetrics().height() + 4);
}

QSize TCheckList::sizeHint() const
{
  return {QListWidget::sizeHint().width(), LinesHeight(6)};
}

QSize TCheckList::minimumSizeHint() const
{
  return {QListWidget::minimumSizeHint().width(), LinesHeight(2)};
}

void TCheckList::resizeEvent(QResizeEvent* Event)
{
  QListWidget::resizeEvent(Event);
  const int Before = LinesHeight(6);
  FitItems();
  if (LinesHeight(6) != Before)
    updateGeometry();
}

TConvergenceWindow::TConvergenceWindow(QWidget* Parent) : QWidget(Parent, Qt::Window)
{
  InstallAccessibleRoles();
  setObjectName("Convergence");
  setWindowTitle(QStringLiteral("Convergência"));

  auto* Content = new QWidget;
  Check = new TCheckList(Content);
  Chart = new TChangeChart(Content);
  Table = new QTableView(Content);
  Table->setModel(&Model);
  Table->verticalHeader()->hide();
  Table->setWordWrap(false);
  // Tab leaves the table, as it leaves any other part of the window; the
  // arrows move from cell to cell.
  Table->setTabKeyNavigation(false);
  Table->setAccessibleName(QStringLiteral("Tabela das iterações"));
  Table->installEventFilter(this);
  OmittedNote = new QLabel(Content);
  OmittedNote->setWordWrap(true);
  OmittedNote->hide();
  FirstButton = new QPushButton(QStringLiteral("&Primeira iteração"), Content);
  LastButton = new QPushButton(QStringLiteral("Ú&ltima iteração"), Content);
  connect(FirstButton, &QPushButton::clicked, this, [this] { GoToRow(0); });
  connect(LastButton, &QPushButton::clicked, this, [this] { GoToRow(Model.rowCount() - 1); });
  SaveButton = new QPushButton(QStringLiteral("Salvar CSV…"), Content);
  connect(SaveButton, &QPushButton::clicked, this, [this] {
    const QString Path = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar CSV"),
                                                      QStringLiteral("iteracoes.csv"),
                                                      QStringLiteral("CSV (*.csv)"));
    if (!Path.isEmpty())
      SaveCsv(Path);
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

  Scroll = new QScrollArea(this);
  Scroll->setWidget(Content);
  Scroll->setWidgetResizable(true);
  Scroll->setFrameShape(QFrame::NoFrame);
  Scroll->setFocusPolicy(Qt::NoFocus);
  auto* Outer = new QVBoxLayout(this);
  Outer->setContentsMargins(0, 0, 0, 0);
  Outer->addWidget(Scroll);

  // As large as it is meant to be where the screen has room, and no larger
  // than the screen's free area where it has not.
  QSize Size(720, 620);
  if (const QScreen* Screen = Parent != nullptr ? Parent->screen() : QApplication::primaryScreen()) {
    const QRect Free = Screen->availableGeometry();
    // The title bar and the borders, which the window does not know yet.
    const QSize Frame(16, 48);
    Size = Size.boundedTo(Free.size() - Frame);
  }
  resize(Size);
  ShowNoRun();
}

TConvergenceWindow::~TConvergenceWindow()
{
  StopReplay();
}

void TConvergenceWindow::StopReplay()
{
  if (Replay == nullptr)
    return;
  StopFlag->store(true);
  Replay->wait();
  delete Replay;
  Replay = nullptr;
}

void TConvergenceWindow::ShowNoRun()
{
  StopReplay();
  LoadedSweepCount = -1;
  Show(nullptr, {QStringLiteral("Nenhuma execução chegou às iterações.")}, "");
}

namespace {

bool SameStart(const TRunStart& One, const TRunStart& Other)
{
  const auto SameBits = [](const std::vector<double>& A, const std::vector<double>& B) {
    return A.size() == B.size() &&
           std::equal(A.begin(), A.end(), B.begin(), [](double X, double Y) {
             return std::memcmp(&X, &Y, sizeof X) == 0;
           });
  };
  return One.Order == Other.Order && One.MaxIterations == Other.MaxIterations &&
         SameBits({One.Tolerance}, {Other.Tolerance}) && SameBits(One.A, Other.A) &&
         SameBits(One.B, Other.B) && SameBits(One.X, Other.X);
}

}  // namespace

bool TConvergenceWindow::Holds(const TRunStart& Start, std::int32_t SweepCount,
                               char32_t OtherSeparator) const
{
  return (Shown != nullptr || Replay != nullptr) && SweepCount == LoadedSweepCount &&
         OtherSeparator == Separator && SameStart(Start, LoadedStart);
}

void TConvergenceWindow::Load(const TRunStart& Start, std::int32_t SweepCount,
                              char32_t NewSeparator)
{
  StopReplay();
  Shown = nullptr;
  LoadedStart = Start;
  LoadedSweepCount = SweepCount;
  Separator = NewSeparator;
  SaveButton->setEnabled(false);
  Check->SetLines({QStringLiteral("Calculando as iterações…")});
  StopFlag = std::make_shared<std::atomic<bool>>(false);
  // The replay repeats the run's sweeps: a thread of its own keeps the
  // windows answering while it works.
  Replay = QThread::create([this, Start, SweepCount, Separator = Separator, Stop = StopFlag] {
    std::fesetenv(FE_DFL_ENV);
    TStopMonitor Monitor(*Stop);
    try {
      auto History = std::make_shared<const TRunHistory>(ReplayRun(Start, SweepCount, &Monitor));
      QStringList Lines;
      for (const std::string& Line : CheckLines(CheckSystem(Start, *History), Separator))
        Lines += FromUtf8(Line);
      std::string Csv = HistoryCsv(*History, Separator);
      QMetaObject::invokeMethod(
          this, [this, Stop, History, Lines, Csv = std::move(Csv)]() mutable {
            // A newer Load, or a close, came after this history was made.
            if (Stop != StopFlag || Stop->load())
              return;
            StopReplay();
            Show(History, Lines, std::move(Csv));
          },
          Qt::QueuedConnection);
    } catch (const EIterationStopped&) {
      // A newer run or a closed window stopped it: nothing to show.
    }
  });
  Replay->start();
}

void TConvergenceWindow::Show(std::shared_ptr<const TRunHistory> History,
                              const QStringList& CheckLines, std::string Csv)
{
  Shown = History;
  CsvText = std::move(Csv);
  Check->SetLines(CheckLines);
  Chart->SetHistory(History, Separator);
  Table->clearSpans();
  Model.SetHistory(History, Separator);
  // Each column as wide as its header or its longest text, found by length
  // (digits, the separator and "E" are about as wide) and measured once:
  // resizeColumnsToContents lays out a thousand cells of every column,
  // most of the wait after a long order-100 run.
  const int Padding = 2 * (Table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 4;
  for (int Column = 0; Column < Model.columnCount(); ++Column)
    Table->setColumnWidth(
        Column, std::max(Table->horizontalHeader()->sectionSizeHint(Column),
                         Table->fontMetrics().horizontalAdvance(Model.LongestText(Column)) + Padding));
  const int Omitted = Model.OmittedRow();
  if (Omitted >= 0) {
    Table->setSpan(Omitted, 0, 1, Model.columnCount());
    OmittedNote->setText(QStringLiteral("%1: a tabela mostra as primeiras e as últimas iterações.")
                             .arg(Model.OmittedText()));
  }
  OmittedNote->setVisible(Omitted >= 0);
  Table->setAccessibleDescription(OmittedNote->isVisible() ? OmittedNote->text() : QString());
  FirstButton->setEnabled(History != nullptr);
  LastButton->setEnabled(History != nullptr);
  SaveButton->setEnabled(History != nullptr);
  if (History)
    emit Loaded();
}

void TConvergenceWindow::GoToRow(int Row)
{
  const QModelIndex Index = Model.index(Row, 0);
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

QString TConvergenceWindow::SelectedText() const
{
  // Row by row, the selected cells left to right.
  std::map<int, std::map<int, QString>> Cells;
  for (const QModelIndex& Index : Table->selectionModel()->selectedIndexes())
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

bool TConvergenceWindow::SaveCsv(const QString& Path)
{
  QFile File(Path);
  if (File.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
      File.write(CsvText.data(), qint64(CsvText.size())) == qint64(CsvText.size()) &&
      File.flush())
    return true;
  ShowWriteError(this, File);
  return false;
}

void TConvergenceWindow::closeEvent(QCloseEvent* Event)
{
  // A history nobody looks at is not made: the next opening makes it.
  if (Replay != nullptr) {
    StopReplay();
    LoadedSweepCount = -1;
  }
  QWidget::closeEvent(Event);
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
  if (Watched == Table && Event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(Event) == QKeySequence::Copy) {
    QGuiApplication::clipboard()->setText(SelectedText());
    return true;
  }
  return QWidget::eventFilter(Watched, Event);
}
