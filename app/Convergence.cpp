#include "Convergence.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <cfenv>
#include <cmath>

#include "Errors.h"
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

// The chart's two series and their colours, as its legend names them.
struct TSeries {
  const char* Name;
  QColor Colour;
  double TSweepRecord::*Value;
};
const TSeries Series[] = {
    {"Maior variação", QColor(0, 90, 181), &TSweepRecord::Change},
    {"Resíduo", QColor(220, 50, 32), &TSweepRecord::Residual},
};

// Whether Sweep has a point in One on a logarithmic scale: sweep 0 has no
// change, and zero or a value beyond the double range has no place.
bool Plotted(const TSweepRecord& Sweep, const TSeries& One)
{
  const double Value = Sweep.*One.Value;
  return (Sweep.Sweep > 0 || One.Value == &TSweepRecord::Residual) && Value > 0 &&
         std::isfinite(Value);
}

}  // namespace

void THistoryModel::SetHistory(std::shared_ptr<const TRunHistory> NewHistory,
                               char32_t NewSeparator)
{
  beginResetModel();
  History = std::move(NewHistory);
  Separator = NewSeparator;
  endResetModel();
}

int THistoryModel::rowCount(const QModelIndex& Parent) const
{
  return Parent.isValid() || !History ? 0 : int(History->Sweeps.size());
}

int THistoryModel::columnCount(const QModelIndex& Parent) const
{
  return Parent.isValid() || !History ? 0 : History->Order + 3;
}

QVariant THistoryModel::data(const QModelIndex& Index, int Role) const
{
  if (!History || !Index.isValid())
    return {};
  if (Role == Qt::TextAlignmentRole)
    return int(Qt::AlignRight | Qt::AlignVCenter);
  if (Role != Qt::DisplayRole && Role != Qt::AccessibleTextRole)
    return {};
  const TSweepRecord& Sweep = History->Sweeps[std::size_t(Index.row())];
  const int Column = Index.column();
  if (Column == 0)
    return FromUtf8(IntegerText(Sweep.Sweep));
  if (Column <= History->Order)
    return FromUtf8(HistoryNumberText(Sweep.X[std::size_t(Column - 1)], Separator));
  if (Column == History->Order + 1)
    return Sweep.Sweep == 0 ? QString() : FromUtf8(HistoryNumberText(Sweep.Change, Separator));
  return FromUtf8(HistoryNumberText(Sweep.Residual, Separator));
}

QVariant THistoryModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
  if (Role != Qt::DisplayRole || Orientation != Qt::Horizontal || !History)
    return {};
  if (Section == 0)
    return QStringLiteral("Iteração");
  if (Section <= History->Order)
    return QStringLiteral("x%1").arg(Section);
  return Section == History->Order + 1 ? QStringLiteral("Maior variação")
                                       : QStringLiteral("Resíduo");
}

TChangeChart::TChangeChart(QWidget* Parent) : QWidget(Parent)
{
  setMinimumSize(320, 180);
  setAccessibleName(QStringLiteral("Gráfico da maior variação e do resíduo por iteração"));
  setAccessibleDescription(QStringLiteral("Os mesmos valores estão na tabela abaixo."));
}

void TChangeChart::SetHistory(std::shared_ptr<const TRunHistory> NewHistory)
{
  History = std::move(NewHistory);
  update();
}

void TChangeChart::paintEvent(QPaintEvent*)
{
  QPainter Painter(this);
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.fillRect(rect(), palette().base());
  if (!History || History->Sweeps.empty())
    return;

  // Step 1: the ranges, powers of ten that hold every finite positive value.
  double Low = HUGE_VAL, High = -HUGE_VAL;
  for (const TSweepRecord& Sweep : History->Sweeps)
    for (const TSeries& One : Series) {
      if (Plotted(Sweep, One)) {
        Low = std::min(Low, std::floor(std::log10(Sweep.*One.Value)));
        High = std::max(High, std::ceil(std::log10(Sweep.*One.Value)));
      }
    }
  if (Low > High)
    Low = High = 0;
  if (Low == High)
    High = Low + 1;
  const double LastSweep = std::max(1, History->SweepCount);

  // Step 2: the frame and the axes' marks.
  const QFontMetrics Metrics = fontMetrics();
  const QRect Plot = rect().adjusted(Metrics.horizontalAdvance(QStringLiteral("1E-300")) + 12,
                                     Metrics.height() + 12, -12, -2 * Metrics.height() - 8);
  Painter.setPen(palette().color(QPalette::Text));
  Painter.drawRect(Plot);
  const auto X = [&](double Sweep) { return Plot.left() + Plot.width() * Sweep / LastSweep; };
  const auto Y = [&](double Power) {
    return Plot.bottom() - Plot.height() * (Power - Low) / (High - Low);
  };
  const int Step = int(std::ceil((High - Low) / 8));
  for (double Power = Low; Power <= High; Power += Step) {
    const QString Label = Power == 0 ? QStringLiteral("1") : QStringLiteral("1E%1").arg(Power);
    Painter.drawText(QRectF(0, Y(Power) - Metrics.height() / 2.0, Plot.left() - 6, Metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, Label);
  }
  Painter.drawText(QRectF(Plot.left(), Plot.bottom() + 4, Plot.width(), Metrics.height()),
                   Qt::AlignLeft, QStringLiteral("0"));
  Painter.drawText(QRectF(Plot.left(), Plot.bottom() + 4, Plot.width(), Metrics.height()),
                   Qt::AlignRight, QString::number(History->SweepCount));
  Painter.drawText(QRectF(Plot.left(), Plot.bottom() + 4, Plot.width(), Metrics.height()),
                   Qt::AlignHCenter, QStringLiteral("Iteração"));

  // Step 3: each series, broken where a value is zero or beyond the range
  // and where sweeps were left out.
  int LegendX = Plot.left();
  for (const TSeries& One : Series) {
    Painter.setPen(QPen(One.Colour, 2));
    QPainterPath Path;
    bool Open = false;
    std::int32_t Previous = -2;
    for (const TSweepRecord& Sweep : History->Sweeps) {
      if (!Plotted(Sweep, One)) {
        Open = false;
      } else {
        const QPointF Point(X(Sweep.Sweep), Y(std::log10(Sweep.*One.Value)));
        if (Open && Sweep.Sweep == Previous + 1)
          Path.lineTo(Point);
        else
          Path.moveTo(Point), Path.addEllipse(Point, 1.5, 1.5), Path.moveTo(Point);
        Open = true;
      }
      Previous = Sweep.Sweep;
    }
    Painter.drawPath(Path);
    const QString Name = QString::fromUtf8(One.Name);
    Painter.drawLine(LegendX, Metrics.height() / 2 + 4, LegendX + 20, Metrics.height() / 2 + 4);
    Painter.setPen(palette().color(QPalette::Text));
    Painter.drawText(LegendX + 24, Metrics.ascent() + 4, Name);
    LegendX += 24 + Metrics.horizontalAdvance(Name) + 24;
  }
}

TConvergenceWindow::TConvergenceWindow(QWidget* Parent) : QWidget(Parent, Qt::Window)
{
  setObjectName("Convergence");
  setWindowTitle(QStringLiteral("Convergência"));
  resize(720, 620);

  Check = new QLabel(this);
  Check->setWordWrap(true);
  Check->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  Check->setFocusPolicy(Qt::StrongFocus);
  Check->setAccessibleName(QStringLiteral("Verificação do sistema"));
  Chart = new TChangeChart(this);
  Table = new QTableView(this);
  Table->setModel(&Model);
  Table->verticalHeader()->hide();
  Table->setWordWrap(false);
  Table->setAccessibleName(QStringLiteral("Tabela das iterações"));
  SaveButton = new QPushButton(QStringLiteral("Salvar CSV…"), this);
  SaveButton->setEnabled(false);
  connect(SaveButton, &QPushButton::clicked, this, [this] {
    const QString Path = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar CSV"),
                                                      QStringLiteral("iteracoes.csv"),
                                                      QStringLiteral("CSV (*.csv)"));
    if (!Path.isEmpty())
      SaveCsv(Path);
  });

  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Check);
  Layout->addWidget(Chart, 2);
  Layout->addWidget(Table, 3);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(SaveButton);
  Layout->addLayout(Buttons);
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
  Show(nullptr, QStringLiteral("Nenhuma execução chegou às iterações."), "");
}

void TConvergenceWindow::Load(const TRunStart& Start, std::int32_t SweepCount,
                              char32_t NewSeparator)
{
  StopReplay();
  Shown = nullptr;
  Separator = NewSeparator;
  SaveButton->setEnabled(false);
  Check->setText(QStringLiteral("Calculando as iterações…"));
  StopFlag = std::make_shared<std::atomic<bool>>(false);
  // The replay repeats the run's sweeps: a thread of its own keeps the
  // windows answering while it works.
  Replay = QThread::create([this, Start, SweepCount, Separator = Separator, Stop = StopFlag] {
    std::fesetenv(FE_DFL_ENV);
    TStopMonitor Monitor(*Stop);
    try {
      auto History = std::make_shared<const TRunHistory>(ReplayRun(Start, SweepCount, &Monitor));
      QString Lines;
      for (const std::string& Line : CheckLines(CheckSystem(Start, *History), Separator))
        Lines += FromUtf8(Line) + u'\n';
      std::string Csv = HistoryCsv(*History, Separator);
      QMetaObject::invokeMethod(
          this, [this, History, Lines, Csv = std::move(Csv)]() mutable {
            Show(History, Lines.trimmed(), std::move(Csv));
          },
          Qt::QueuedConnection);
    } catch (const EIterationStopped&) {
      // A newer run or a closed window stopped it: nothing to show.
    }
  });
  Replay->start();
}

void TConvergenceWindow::Show(std::shared_ptr<const TRunHistory> History,
                              const QString& CheckLines, std::string Csv)
{
  Shown = History;
  CsvText = std::move(Csv);
  Check->setText(CheckLines);
  Chart->SetHistory(History);
  Model.SetHistory(History, Separator);
  Table->resizeColumnsToContents();
  SaveButton->setEnabled(History != nullptr);
  if (History)
    emit Loaded();
}

QString TConvergenceWindow::CheckText() const
{
  return Check->text();
}

bool TConvergenceWindow::SaveCsv(const QString& Path)
{
  QFile File(Path);
  if (File.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
      File.write(CsvText.data(), qint64(CsvText.size())) == qint64(CsvText.size()) &&
      File.flush())
    return true;
  QMessageBox::critical(this, QStringLiteral("Salvar CSV"),
                        QStringLiteral("Não foi possível gravar %1: %2")
                            .arg(QDir::toNativeSeparators(Path), File.errorString()));
  return false;
}
