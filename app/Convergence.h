// The window "Convergência": the last run's history beside the main window,
// not modal: the check of the system, a chart of the largest change and
// the residual of each sweep, the table of sweeps and "Salvar CSV…".
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QListWidget>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "history/RunHistory.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QTableView;
class QThread;

// A run's sweeps as a table: the sweep, x1..xn, the largest change, the
// residual and the relative change, numbers as the transcript writes them
// (the columns of the history's CSV). Where sweeps were left out, a row
// between the first and the last ones says which and how many.
class THistoryModel : public QAbstractTableModel {
public:
  using QAbstractTableModel::QAbstractTableModel;

  void SetHistory(std::shared_ptr<const TRunHistory> History, char32_t Separator);

  // The row that says which sweeps were left out; -1 where none were.
  int OmittedRow() const { return Omitted; }
  // "Iterações 1001 a 1500 omitidas (500)", "Iteração 1001 omitida (1)";
  // empty where none were left out.
  QString OmittedText() const;
  // Column's longest text (of the most characters) over the sweeps' rows.
  QString LongestText(int Column) const;

  int rowCount(const QModelIndex& Parent = {}) const override;
  int columnCount(const QModelIndex& Parent = {}) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation,
                      int Role = Qt::DisplayRole) const override;

private:
  std::shared_ptr<const TRunHistory> History;
  char32_t Separator = U'.';
  int Omitted = -1;
};

// A mark of the chart's value axis: where it is (pixels from the top of the
// widget) and its text.
struct TChartTick {
  double Y = 0;
  QString Text;
};

// The largest change and the residual against the sweep, on a logarithmic
// scale, drawn with QPainter. Every value the table shows has its place:
// a band below the scale for 0 and one above it for the values beyond the
// double range, each labelled as the table writes it; the scale's marks
// are powers of ten written as the transcript writes numbers.
class TChangeChart : public QWidget {
  Q_OBJECT

public:
  explicit TChangeChart(QWidget* Parent = nullptr);

  void SetHistory(std::shared_ptr<const TRunHistory> History, char32_t Separator);
  QSize sizeHint() const override { return {560, 240}; }

  // The frame of the plot and the value axis's marks, top to bottom, at
  // the widget's present size.
  QRectF PlotArea() const;
  std::vector<TChartTick> Ticks() const;
  // Where a value of a series is drawn (the top of the widget is 0); NaN
  // for one that has no point (sweep 0's change, a NaN).
  double ValueY(double Value) const;
  // The colours of the axes and their texts, and of each series, chosen
  // against the palette's base so that they stand out in a light or a dark
  // scheme.
  QColor AxisColour() const;
  QColor SeriesColour(int Series) const;

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  struct TScale;
  TScale Scale() const;
  static double ValueY(const TScale& Geometry, double Value);

  std::shared_ptr<const TRunHistory> History;
  char32_t Separator = U'.';
};

// The check's lines, one item each, so that a screen reader reads them one
// by one; as tall as its lines, up to a few, then it scrolls.
class TCheckList : public QListWidget {
public:
  explicit TCheckList(QWidget* Parent = nullptr);

  void SetLines(const QStringList& Lines);
  QStringList Lines() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void resizeEvent(QResizeEvent* Event) override;

private:
  // Each item's height for the lines wrapped at the list's width.
  void FitItems();
  int LinesHeight(int Count) const;
};

class TConvergenceWindow : public QWidget {
  Q_OBJECT

public:
  explicit TConvergenceWindow(QWidget* Parent = nullptr);
  ~TConvergenceWindow() override;

  // Shows that no run reached its sweeps yet.
  void ShowNoRun();
  // Makes the history of the run that Start began and that completed
  // SweepCount sweeps, away from the window's thread; Loaded follows.
  void Load(const TRunStart& Start, std::int32_t SweepCount, char32_t Separator);
  // Whether that history, with that separator, is shown or being made: a
  // Load of it would make it again.
  bool Holds(const TRunStart& Start, std::int32_t SweepCount, char32_t Separator) const;

  // Whether the history of the last Load is shown.
  bool Ready() const { return Shown != nullptr; }
  // Whether a history is being made.
  bool Replaying() const { return Replay != nullptr; }
  // The check in words, a line each.
  QString CheckText() const;
  // The history as CSV (UTF-8), as jacobi-console --trace writes it.
  const std::string& Csv() const { return CsvText; }
  // Writes Csv() to Path; false (and the error box) where it cannot.
  bool SaveCsv(const QString& Path);
  // The cells selected in the table as text: a line a row, the cells'
  // texts between tabs, as Ctrl+C copies them.
  QString SelectedText() const;

  TCheckList* Check;
  TChangeChart* Chart;
  QTableView* Table;
  // Says where sweeps were left out; hidden where none were.
  QLabel* OmittedNote;
  QPushButton* FirstButton;
  QPushButton* LastButton;
  QPushButton* SaveButton;
  // Holds everything above, so that on a small screen the window scrolls
  // rather than laying one part over another.
  QScrollArea* Scroll;

signals:
  void Loaded();

protected:
  void closeEvent(QCloseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void StopReplay();
  void Show(std::shared_ptr<const TRunHistory> History, const QStringList& CheckLines,
            std::string Csv);
  // Makes Row of the table the current one, in view, and gives the table
  // the focus.
  void GoToRow(int Row);

  THistoryModel Model;
  std::shared_ptr<const TRunHistory> Shown;
  std::string CsvText;
  char32_t Separator = U'.';
  QThread* Replay = nullptr;
  std::shared_ptr<std::atomic<bool>> StopFlag;
  // What the last Load was asked for, until it is stopped unfinished.
  TRunStart LoadedStart;
  std::int32_t LoadedSweepCount = -1;
};
