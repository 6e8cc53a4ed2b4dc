// The window "Convergência": the last run's history beside the main window,
// not modal, on three pages: the check of the system, a chart of the
// largest change and the residual of each sweep, the table of sweeps and
// "Salvar CSV…"; the check laid out as a table of the criteria beside the
// radii and the ending, with the reordered system and the report; the
// methods compared on the same system.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QListWidget>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/RunHistory.h"
#include "history/RunOutcome.h"
#include "history/SystemCheck.h"
#include "methods/MethodReplay.h"
#include "work/RunTexts.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTableView;
class QTableWidget;
class QThread;
class TWorkWindow;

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
  // The sweep shown in Row; null for the row of the sweeps left out.
  const TSweepRecord* RecordAt(int Row) const;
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

// One line of a chart: a value of each sweep of a history, its name in the
// legend, its colours on a light and on a dark background, and its dashes,
// so that the lines differ without their colours too.
struct TChartSeries {
  QString Name;
  std::shared_ptr<const TRunHistory> History;
  double TSweepRecord::*Value = &TSweepRecord::Change;
  QColor OnLight, OnDark;
  Qt::PenStyle Style = Qt::SolidLine;
};

// The colours and dashes of the methods compared, in the comparison's
// order (the run's own, Jacobi, SOR): blue, vermilion and wine on a light
// background, sky blue, orange and pale green on a dark one, told apart
// by readers of every kind of colour blindness; solid, dashed and
// dash-dotted besides.
TChartSeries MethodSeries(int Index);

// Values of histories against the sweep, on a logarithmic scale, drawn
// with QPainter: the run's largest change and residual, or the largest
// change of each method compared. Every value the table shows has its
// place: a band below the scale for 0 and one above it for the values
// beyond the double range, each labelled as the table writes it; the
// scale's marks are powers of ten written as the transcript writes numbers.
class TChangeChart : public QWidget {
  Q_OBJECT

public:
  explicit TChangeChart(QWidget* Parent = nullptr);

  // The run's largest change and residual.
  void SetHistory(std::shared_ptr<const TRunHistory> History, char32_t Separator);
  // Any lines; the sweeps' axis runs to the longest history.
  void SetSeries(std::vector<TChartSeries> Lines, char32_t Separator);
  const std::vector<TChartSeries>& Series() const { return Lines; }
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

  std::vector<TChartSeries> Lines;
  char32_t Separator = U'.';
};

// The x1–x2 plane of an order-2 system: the two equations' lines, the
// solution where they cross, and each method's iterates as a path; the
// in-place sweeps' path turns a corner at each new x1 (a staircase), the
// Jacobi method's goes straight from iterate to iterate (a zigzag).
class TPlaneChart : public QWidget {
  Q_OBJECT

public:
  explicit TPlaneChart(QWidget* Parent = nullptr);

  // A method's path: its line (MethodSeries with its history), whether it
  // updates in place, whether it met the tolerance (the region shown holds
  // the paths that did).
  struct TPath {
    TChartSeries Line;
    bool InPlace = true;
    bool Met = false;
  };
  // Start of order 2 (of another order nothing is drawn) and the paths.
  void SetPlane(const TRunStart& Start, std::vector<TPath> Paths, char32_t Separator);
  QSize sizeHint() const override { return {560, 320}; }

  // Where the lines cross, by Cramer's rule in double; false where they do
  // not cross in one point (parallel, or one equation without a line).
  bool Solution(double& X1, double& X2) const;
  // The frame of the plot, and where a point of the plane is drawn.
  QRectF PlotArea() const;
  QPointF PointAt(double X1, double X2) const;
  // The points of a method's path in the plane (x1, x2), corners included.
  std::vector<QPointF> PathPoints(int Method) const;
  QColor AxisColour() const;
  QColor PathColour(int Method) const;

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  TRunStart Start;
  std::vector<TPath> Paths;
  char32_t Separator = U'.';
  QRectF View;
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

// What the methods page reads from its ω field: the factor, or why the text
// is none (empty where it is one). A decimal number with "." or Separator,
// an exponent allowed, spaces around it, 0 < ω < 2, rounded once to double
// as jacobi-console --omega reads it: "1,25" -> 1.25; "2" -> why;
// "abc" -> why.
struct TOmegaField {
  double Omega = 0;
  QString Why;
};
TOmegaField ReadOmegaField(const QString& Text, char32_t Separator);

// The text of a criterion's value in the table, as the check writes it:
// "0,25" where exact, "≈ 0,666666666666667" where rounded,
// ">1,79769313486232E308" beyond the range, "sem valor" where none.
QString CriterionValueText(const TCriterion& Criterion, std::size_t Row, char32_t Separator);

class TConvergenceWindow : public QWidget {
  Q_OBJECT

public:
  explicit TConvergenceWindow(QWidget* Parent = nullptr);
  ~TConvergenceWindow() override;

  // Shows that no run reached its sweeps yet.
  void ShowNoRun();
  // Makes the history of the run that Start began and that completed
  // SweepCount sweeps, away from the window's thread; Loaded follows, and
  // then the methods are compared, MethodsLoaded following. Outcome, where
  // the main window gives it, is how that run ended (RunOutcomeOf), so
  // that the check says what jacobi-console --check says of it.
  // Texts, where given, are the run's answers as typed (RunTextsOf), which
  // the decimal replay starts from.
  void Load(const TRunStart& Start, std::int32_t SweepCount, char32_t Separator,
            const TRunOutcome* Outcome = nullptr, const TRunTexts* Texts = nullptr);
  // Whether that history, with that separator, outcome and texts, is
  // shown or being made: a Load of it would make it again.
  bool Holds(const TRunStart& Start, std::int32_t SweepCount, char32_t Separator,
             const TRunOutcome* Outcome = nullptr, const TRunTexts* Texts = nullptr) const;

  // Whether the history of the last Load is shown.
  bool Ready() const { return Shown != nullptr; }
  // Whether a history is being made.
  bool Replaying() const { return Replay != nullptr; }
  // Whether the methods are being compared, and whether their comparison
  // for the last Load (with the ω asked for last) is shown.
  bool Comparing() const { return MethodsThread != nullptr; }
  bool MethodsReady() const { return Compared != nullptr; }
  const TMethodComparison* Comparison() const { return Compared.get(); }
  // The check in words, a line each.
  QString CheckText() const;
  // The history as CSV (UTF-8), as jacobi-console --trace writes it.
  const std::string& Csv() const { return CsvText; }
  // Writes Csv() to Path; false (and the error box) where it cannot.
  bool SaveCsv(const QString& Path);
  // The cells selected in the table as text: a line a row, the cells'
  // texts between tabs, as Ctrl+C copies them.
  QString SelectedText() const;

  // The check as JSON with the methods compared, as jacobi-console
  // --report writes it for the same run and ω; empty until the methods
  // are compared.
  std::string ReportText() const;
  // Writes ReportText() to Path; false (and the error box) where it cannot.
  bool SaveReport(const QString& Path);
  // The system with its rows in the order that makes the matrix strictly
  // diagonally dominant, as an answer file (jacobi-console --reorder's);
  // empty where no order does or the rows are in it already.
  const std::string& ReorderedText() const { return ReorderedAnswers; }
  // Writes ReorderedText() to Path; false (and the error box) where it
  // cannot.
  bool SaveReordered(const QString& Path);
  // Compares the methods again with the ω of the field; where the field
  // holds no factor, says why beside it and compares nothing (false).
  bool CompareWithFieldOmega();
  // The history of the method chosen for the methods' table, as CSV
  // (jacobi-console --trace --method's); empty until compared.
  std::string MethodCsv() const;
  bool SaveMethodCsv(const QString& Path);

  // The run's history as the table kind chosen beside "Copiar tabela"
  // (ReportTableText), and that text copied to the clipboard.
  std::string TableText() const;
  void CopyTable();
  // The run's chart as SVG (a Path ending in ".svg") or PNG (any other);
  // false (and the error box) where it cannot be written.
  bool SaveChart(const QString& Path);
  // Opens "Passo a passo" on the sweep and row of Index, a cell of the
  // run's table (Methods false) or of the methods' table: a column xi its
  // row i, any other column row 1. Nothing for the row of the sweeps left
  // out.
  void OpenStep(const QModelIndex& Index, bool OfMethod = false);
  // The step view's window, made at the first OpenStep.
  TWorkWindow* Work = nullptr;

  QTabWidget* Pages;
  // The run's page.
  TCheckList* Check;
  TChangeChart* Chart;
  QTableView* Table;
  // Says where sweeps were left out; hidden where none were.
  QLabel* OmittedNote;
  QPushButton* FirstButton;
  QPushButton* LastButton;
  QPushButton* SaveButton;
  // The tables for reports and the chart's pictures.
  QComboBox* TableKindChoice;
  QPushButton* CopyTableButton;
  QPushButton* SaveChartButton;
  // Holds everything above, so that on a small screen the window scrolls
  // rather than laying one part over another.
  QScrollArea* Scroll;

  // The check's page: α, α' and β a row (the verdicts in the last row),
  // the check's other lines beside them, the reordered system's commands,
  // the report.
  QTableWidget* Criteria;
  TCheckList* CheckBeside;
  QPushButton* RunReorderedButton;
  QPushButton* SaveReorderedButton;
  QPushButton* ReportButton;

  // The methods' page.
  QLineEdit* OmegaEdit;
  // Why the field holds no factor; hidden where it holds one.
  QLabel* OmegaError;
  // The optimum estimate, labelled so, and the command that puts it in the
  // field.
  QLabel* OptimumNote;
  QPushButton* OptimumButton;
  QPushButton* CompareButton;
  QLabel* MethodsNote;
  // A method a row: how it ended, its observed rate and the spectral
  // radius of its matrix.
  QTableWidget* Methods;
  // Each method's last iterate, a method a column, xi a row.
  QTableWidget* LastIterates;
  TCheckList* MethodLines;
  TChangeChart* MethodsChart;
  // Order 2 only.
  TPlaneChart* Plane;
  QComboBox* MethodChoice;
  QTableView* MethodTable;
  QPushButton* SaveMethodButton;

signals:
  void Loaded();
  void MethodsLoaded();
  // "Executar com as linhas reordenadas": the main window runs Answers,
  // an answer file's bytes, as it runs a file opened.
  void RunRequested(const QByteArray& Answers);

protected:
  void closeEvent(QCloseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void StopReplay();
  void StopMethods();
  void Show(std::shared_ptr<const TRunHistory> History, std::shared_ptr<const TSystemCheck> Made,
            const QStringList& CheckLines, std::string Csv);
  void ShowCriteria(const QStringList& CheckLines);
  // Starts the comparison with Omega, away from the window's thread.
  void StartMethods(double Omega);
  void ShowMethods(std::shared_ptr<const TMethodComparison> Made);
  void ShowChosenMethod();
  // Says beside the ω field why its text is no factor, and offers
  // "Comparar" where it is one; the factor's reading.
  TOmegaField CheckOmegaField();
  // Makes Row of the table the current one, in view, and gives the table
  // the focus.
  void GoToRow(int Row);
  bool WriteFile(const QString& Path, const std::string& Text);

  THistoryModel Model;
  THistoryModel MethodModel;
  std::shared_ptr<const TRunHistory> Shown;
  std::shared_ptr<const TSystemCheck> Checked;
  std::shared_ptr<const TMethodComparison> Compared;
  std::string CsvText;
  std::string ReorderedAnswers;
  char32_t Separator = U'.';
  QThread* Replay = nullptr;
  std::shared_ptr<std::atomic<bool>> StopFlag;
  QThread* MethodsThread = nullptr;
  std::shared_ptr<std::atomic<bool>> MethodsStop;
  // The ω of the comparison under way or shown.
  double MethodsOmega = 1;
  // What the last Load was asked for, until it is stopped unfinished.
  TRunStart LoadedStart;
  std::int32_t LoadedSweepCount = -1;
  bool HasOutcome = false;
  TRunOutcome LoadedOutcome;
  std::optional<TRunTexts> LoadedTexts;
};
