// The window "Passo a passo", opened from a cell of a history's table in
// "Convergência": that sweep's row step by step, the exact value of each of
// its numbers, the plain-double sweeps beside the run's and the decimal
// replay of a hand computation. Beside them, the history's tables for
// reports and the chart as SVG.
#pragma once

#include <QPaintDevice>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "arithmetic/Arithmetic.h"
#include "history/RunHistory.h"
#include "work/DecimalReplay.h"
#include "work/PlainReplay.h"
#include "work/ReportTables.h"
#include "work/RunTexts.h"
#include "work/StepView.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QThread;

// Text, UTF-8, as a QString.
QString FromUtf8(const std::string& Text);

// Stops a replay when the window asks it to (Stop set).
class TStopMonitor : public TSweepMonitor {
public:
  explicit TStopMonitor(const std::atomic<bool>& Stop) : Stop(Stop) {}
  bool ContinueSweeps(std::int32_t, std::int32_t) override { return !Stop.load(); }

private:
  const std::atomic<bool>& Stop;
};

// Asks Thread's sweeps to stop (Stop set), waits for it and deletes it;
// nothing where Thread is null.
void StopThread(QThread*& Thread, std::atomic<bool>& Stop);

// The history's table for reports, in the kinds "Copiar tabela" offers
// (the console's --table-latex, --table-markdown and --table-tsv): LaTeX,
// Markdown, spreadsheet text (numbers that read back to the doubles).
enum class TTableKind { Latex, Markdown, Spreadsheet };
std::string ReportTableText(const TRunHistory& History, TTableKind Kind, char32_t Separator);

// Widget drawn as an SVG document of its size: its lines, shapes and texts
// as its paintEvent draws them (text as <text>, so that it stays text).
QByteArray WidgetSvg(QWidget& Widget);

// What the decimal replay's fields hold: the arithmetic, or why they hold
// none (empty where they do). Digits a whole number from 1 to 15, spaces
// around it allowed: "3" -> 3; "0", "16", "3,5", "" -> why.
struct TDigitsField {
  int Digits = 0;
  QString Why;
};
TDigitsField ReadDigitsField(const QString& Text);

// One number of the step view whose exact value can be asked for: a
// stored double (with the text it was typed as, where it was typed) or an
// extended intermediate.
struct TStepNumber {
  QString Name;
  std::variant<double, Extended> Value;
  std::string Typed;  // empty where it was not typed
};

// The numbers of View, in the order the step view names them.
std::vector<TStepNumber> StepNumbers(const TStepView& View, const TRunTexts* Texts);
// The exact value of Number in lines: every digit, hexadecimal, and for a
// double its neighbours, its ulp and, where typed, the conversion's error.
QStringList ExactLines(const TStepNumber& Number, char32_t Separator);

class TWorkWindow : public QWidget {
  Q_OBJECT

public:
  explicit TWorkWindow(QWidget* Parent = nullptr);
  ~TWorkWindow() override;

  // The run the view works from: its start, its answers as typed (none:
  // the decimal replay starts from the doubles), its history. Stops the
  // replays under way; the plain-double sweeps start once the window
  // shows.
  void SetRun(const TRunStart& Start, const std::optional<TRunTexts>& Texts,
              std::shared_ptr<const TRunHistory> History, char32_t Separator);
  // Shows Source's Sweep, Row step by step, with the exact value of the
  // row's new component chosen; Cell, where given, is the number of the
  // table's cell that asked for it, listed first and chosen instead.
  void ShowStep(const TStepSource& Source, int Sweep, int Row,
                const std::optional<TStepNumber>& Cell = std::nullopt);
  // Stops the replays under way (a new run, the window closed).
  void StopReplays();

  // The step view's text, a line each (StepLines).
  QString StepText() const;
  // Makes the decimal replay of the fields' arithmetic, away from the
  // window's thread (DecimalLoaded follows); where the digits are no
  // number of 1 to 15, says why beside them and runs nothing (false).
  bool ReplayWithFields();
  bool DecimalReady() const { return Decimal != nullptr; }
  bool DecimalRunning() const { return DecimalThread != nullptr; }
  const TDecimalReplay* DecimalResult() const { return Decimal.get(); }
  // The decimal replay's history as jacobi-console --digits writes --trace.
  std::string DecimalCsv() const;
  bool PlainReady() const { return Plain != nullptr; }
  bool PlainRunning() const { return PlainThread != nullptr; }

  QLabel* Heading;
  QPlainTextEdit* Steps;
  QListWidget* Numbers;
  QPlainTextEdit* Exact;
  QLabel* PlainLine;
  QLineEdit* DigitsEdit;
  QComboBox* ModeChoice;
  QComboBox* RoundingChoice;
  QPushButton* ReplayButton;
  // Why the digits are none; hidden where they are.
  QLabel* DigitsError;
  QLabel* DecimalLine;
  // The run's history and the decimal replay's, side by side.
  QTableWidget* ExactTable;
  QTableWidget* DecimalTable;

signals:
  void DecimalLoaded();
  void PlainLoaded();

protected:
  void closeEvent(QCloseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

private:
  // Runs Work away from the window's thread with a flag of its own; Done
  // on the window's thread with its result where no newer work or close
  // came after it.
  template <class TResult>
  void RunAway(QThread*& Thread, std::shared_ptr<std::atomic<bool>>& Stop,
               std::function<TResult(TSweepMonitor&)> Work,
               std::function<void(std::shared_ptr<const TResult>)> Done);
  void StartPlain();
  void ShowExact(int Index);
  TDigitsField CheckDigitsField();

  TRunStart Start;
  std::optional<TRunTexts> Texts;
  std::shared_ptr<const TRunHistory> History;
  char32_t Separator = U'.';
  std::vector<std::string> StepTexts;
  std::vector<TStepNumber> StepValues;
  std::shared_ptr<const TDecimalReplay> Decimal;
  std::shared_ptr<const TPlainComparison> Plain;
  QThread* DecimalThread = nullptr;
  std::shared_ptr<std::atomic<bool>> DecimalStop;
  QThread* PlainThread = nullptr;
  std::shared_ptr<std::atomic<bool>> PlainStop;
};
