// The run's platform operations in a web page: the modal input dialog, the
// line append into the text area, the decimal separator of the browser's
// language, the sweeps' progress box and the error box; and the answer
// files that a run reads and saves. The page's dialogs live in form.js, its
// file commands in answers.js; the run awaits them through ASYNCIFY, so
// ExecuteRun runs unchanged on the page's one thread.

#include <emscripten.h>

#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Answers.h"
#include "Errors.h"
#include "LinearSystem.h"
#include "Run.h"
#include "history/CheckReport.h"
#include "history/RowOrder.h"
#include "history/RunHistory.h"
#include "history/RunOutcome.h"
#include "history/SystemCheck.h"
#include "methods/MethodReplay.h"
#include "numbers/NumberText.h"
#include "work/DecimalReplay.h"
#include "work/ExactValue.h"
#include "work/PlainReplay.h"
#include "work/ReportTables.h"
#include "work/RunTexts.h"
#include "work/StepView.h"

namespace {

// The page's side of each operation (main.js gathers them as Module.page).
// Each text goes as its UTF-8 bytes and their count (Text.js), never cut
// at a NUL.

// The input dialog: caption, prompt and default; resolves to the text typed
// when confirmed, the default otherwise, in memory from malloc whose size
// goes to *Size.
EM_ASYNC_JS(char*, PageAskText,
            (const char* Caption, int CaptionSize, const char* Prompt, int PromptSize,
             const char* Default, int DefaultSize, int* Size),
            {
              const text = await Module.page.askText(pageText(Caption, CaptionSize),
                                                     pageText(Prompt, PromptSize),
                                                     pageText(Default, DefaultSize));
              return pageNewText(text, Size);
            });

EM_JS(void, PageAddLine, (const char* Text, int Size),
      { Module.page.addLine(pageText(Text, Size)); });

EM_JS(int, PageDecimalSeparator, (), { return Module.page.decimalSeparator(); });

EM_JS(void, PageBeginSweeps, (), { Module.page.beginSweeps(); });

// Lets the page repaint and take "Parar"; resolves to 1 when the user asked
// to stop the sweeps.
EM_ASYNC_JS(int, PageYield, (int SweepCount, int MaxIterations),
            { return await Module.page.sweepsYield(SweepCount, MaxIterations); });

EM_JS(void, PageEndSweeps, (), { Module.page.endSweeps(); });

// The run is over; HasHistory: it reached its sweeps, and its history is
// the one the section (convergence/section.js) may ask for from now on (a
// run that ended before them leaves the earlier run's).
EM_JS(void, PageRunEnded, (int HasHistory), { Module.page.runEnded(HasHistory); });

// Hands the page the last history, as numbers and as the table's texts:
// Rows records of Order + 4 numbers each (the sweep, x1..xn, the change,
// the residual and the relative change; NaN for none) in Values, the CSV
// as "Baixar CSV" saves it, where its cells begin (Starts, CellStarts),
// the decimal separator of the run, which the charts' axes write numbers
// with; and its check: the lines (each ended by a line break), what each
// line tells (CheckRoles, a line each), the criteria's values as the lines
// write them (CriteriaTexts, a line each), the report as "Baixar
// relatório" saves it where there are no methods to compare (with a
// system, PageShowComparison brings it) and the reordered system's answer
// file (none: no bytes).
EM_JS(void, PageShowHistory,
      (int Order, int Rows, const double* Values, const char* Csv, int CsvSize, const int* Starts,
       const char* Check, int CheckSize, int Separator, const char* Roles, int RolesSize,
       const char* Criteria, int CriteriaSize, const char* Report, int ReportSize,
       const char* Reordered, int ReorderedSize),
      {
        const cells = Rows * (Order + 4);
        const lines = (text, size) => pageText(text, size).split('\n').slice(0, -1);
        const history = {order: Order, separator: Separator};
        history.values = HEAPF64.slice(Values >> 3, (Values >> 3) + cells);
        history.csv = HEAPU8.slice(Csv, Csv + CsvSize);
        history.starts = HEAP32.slice(Starts >> 2, (Starts >> 2) + cells + 1);
        history.check = lines(Check, CheckSize);
        history.roles = lines(Roles, RolesSize);
        history.criteria = lines(Criteria, CriteriaSize);
        history.report = HEAPU8.slice(Report, Report + ReportSize);
        history.reordered = HEAPU8.slice(Reordered, Reordered + ReorderedSize);
        Module.page.history(history);
      });

// Lets the page repaint and take input while a history is made; resolves
// to 1 when it is to stop.
EM_ASYNC_JS(int, PageHistoryYield, (int SweepCount, int Sweeps),
            { return await Module.page.historyYield(SweepCount, Sweeps); });

// Hands the page one method of the comparison: Texts, a line each: its
// name ("gauss-seidel", "jacobi", "sor"), how it ended ("tolerance",
// "limit", "error"), that in words (MethodEndingText), its complete
// sweeps, its observed rate and the radius of its iteration matrix as the
// transcript writes numbers ("" for none), then its last iterate's
// components; Omega; and its history as PageShowHistory hands the run's
// (Rows records of Order + 4 numbers, the CSV and where its cells begin).
EM_JS(void, PageShowMethod,
      (const char* Texts, int TextsSize, double Omega, int Order, int Rows, const double* Values,
       const char* Csv, int CsvSize, const int* Starts),
      {
        const cells = Rows * (Order + 4);
        const lines = pageText(Texts, TextsSize).split('\n').slice(0, -1);
        Module.page.method({name: lines[0], kind: lines[1], ending: lines[2], sweeps: lines[3],
                            rate: lines[4], radius: lines[5], x: lines.slice(6), omega: Omega, order: Order,
                            values: HEAPF64.slice(Values >> 3, (Values >> 3) + cells),
                            csv: HEAPU8.slice(Csv, Csv + CsvSize),
                            starts: HEAP32.slice(Starts >> 2, (Starts >> 2) + cells + 1)});
      });

// Hands the page the comparison's end: its lines (ComparisonLines, each
// ended by a line break), the report with its methods as "Baixar
// relatório" saves it, the optimum ω's estimate (HasOptimum 0: none), and
// the system (A row by row, b), which the plane of order 2 draws.
EM_JS(void, PageShowComparison,
      (const char* Lines, int LinesSize, const char* Report, int ReportSize, int HasOptimum,
       double Optimum, int Order, const double* A, const double* B),
      {
        Module.page.comparison({lines: pageText(Lines, LinesSize).split('\n').slice(0, -1),
                                report: HEAPU8.slice(Report, Report + ReportSize),
                                optimum: HasOptimum !== 0 ? Optimum : null,
                                a: Array.from(HEAPF64.subarray(A >> 3, (A >> 3) + Order * Order)),
                                b: Array.from(HEAPF64.subarray(B >> 3, (B >> 3) + Order))});
      });

// Lets the page repaint and take input while the methods are compared;
// resolves to 1 when they are to stop.
EM_ASYNC_JS(int, PageMethodsYield, (int SweepCount, int Sweeps),
            { return await Module.page.methodsYield(SweepCount, Sweeps); });

// Lets the page repaint and take input while a step view, the plain-double
// sweeps or a decimal replay is made; resolves to 1 when it is to stop.
EM_ASYNC_JS(int, PageWorkYield, (int SweepCount, int Sweeps),
            { return await Module.page.workYield(SweepCount, Sweeps); });

EM_ASYNC_JS(void, PageShowErrorBox,
            (const char* Caption, int CaptionSize, const char* Text, int Size), {
              await Module.page.showErrorBox(pageText(Caption, CaptionSize), pageText(Text, Size));
            });

// The answer file the page was given (answers.js): its first Limit bytes,
// in memory from malloc whose size goes to *Size. When it cannot be read,
// *Failed is set and the memory holds the reason as UTF-8 text instead.
EM_ASYNC_JS(char*, PageReadAnswerFile, (int Limit, int* Size, int* Failed), {
  let bytes;
  try {
    bytes = await Module.page.readAnswerFile(Limit);
  } catch (error) {
    bytes = new TextEncoder().encode(String(error && error.message ? error.message : error));
    setValue(Failed, 1, 'i32');
  }
  const pointer = _malloc(Math.max(bytes.length, 1));
  HEAPU8.set(bytes, pointer);
  setValue(Size, bytes.length, 'i32');
  return pointer;
});

// Hands the page an answer file of Size bytes to download.
EM_JS(void, PageSaveAnswerFile, (const char* Bytes, int Size),
      { Module.page.saveAnswerFile(HEAPU8.slice(Bytes, Bytes + Size)); });

// Tells the page how many answers the last run took (none: nothing to save).
EM_JS(void, PageAnswersKept, (int Count), { Module.page.answersKept(Count); });

// The program's file is jacobi.wasm: the title, as the window derives it
// from its executable's name (cut at the first ".", the first letter kept,
// the rest in lower case), is "Jacobi".
constexpr std::string_view ApplicationTitle = "Jacobi";

// A text's byte count as the page's side takes it (texts here are far below
// 2 GiB: a line, an answer of at most 255 characters, a message).
int TextSize(std::string_view Text)
{
  return int(Text.size());
}

// What a history and its check are made from: the system as the sweeps
// found it, the sweeps completed, the decimal separator in force when they
// began (the history's numbers are written with it), and how the run
// ended.
struct TRunRecord {
  TRunStart Start;
  std::int32_t SweepCount = 0;
  char32_t Separator = U'.';
  TRunOutcome Outcome;
  // The answers as typed or read, which the decimal replay starts from.
  std::vector<std::string> Answers;
};

// The last run that reached its sweeps; none before the first.
std::optional<TRunRecord> LastRun;

// The last run's history and check as HistoryReplay made them, which the
// methods' comparison starts from; none while it has not made them.
struct TReplayed {
  TRunHistory History;
  TSystemCheck Check;
};
std::optional<TReplayed> LastReplayed;

// The methods that MethodsReplay compared last on that history (their
// step views and tables), and the plain-double sweeps of the run, once
// made.
std::optional<TMethodComparison> LastComparison;
std::optional<TPlainComparison> LastPlain;

// How often the sweeps give the page a turn: about once a frame.
constexpr double YieldInterval = 16;

// Gives the page its turn about once a frame while the module sweeps:
// Yield() is the page's side, which says 1 when the sweeps are to stop.
class TPageTurns {
public:
  void Start() { LastYield = emscripten_get_now(); }

  template <class TYield>
  bool GoOn(TYield&& Yield)
  {
    if (emscripten_get_now() - LastYield < YieldInterval)
      return true;
    const bool Stop = Yield() != 0;
    LastYield = emscripten_get_now();
    return !Stop;
  }

private:
  double LastYield = 0;
};

class TWebPlatform : public TPlatform {
public:
  std::string AskText(std::string_view Caption, std::string_view Prompt,
                      std::string_view Default) override
  {
    int Size = 0;
    char* Text = PageAskText(Caption.data(), TextSize(Caption), Prompt.data(), TextSize(Prompt),
                             Default.data(), TextSize(Default), &Size);
    std::string Result(Text, std::size_t(Size));
    std::free(Text);
    return Result;
  }

  void AddLine(std::string_view Text) override { PageAddLine(Text.data(), TextSize(Text)); }

  char32_t LocaleDecimalSeparator() override { return char32_t(PageDecimalSeparator()); }

  void BeginSweeps() override
  {
    Reached = TRunRecord{CaptureRunStart(LinearSystem), 0, LocaleDecimalSeparator()};
    PageBeginSweeps();
    Turns.Start();
  }

  // Iterate asks about once a millisecond of native sweeps, which here is
  // far longer: the page gets its turn by the clock instead.
  bool ContinueSweeps(std::int32_t SweepCount, std::int32_t MaxIterations) override
  {
    return Turns.GoOn([&] { return PageYield(SweepCount, MaxIterations); });
  }

  void EndSweeps() override { PageEndSweeps(); }

  // What this run's sweeps started from; nothing while it has not reached
  // them.
  std::optional<TRunRecord> Reached;

private:
  TPageTurns Turns;
};

// Gives the page its turn while a history is made (PageHistoryYield) or
// the methods are compared (PageMethodsYield): Yield is the page's side.
template <int (*Yield)(int, int)>
class TReplayMonitor : public TSweepMonitor {
public:
  TReplayMonitor() { Turns.Start(); }

  bool ContinueSweeps(std::int32_t SweepCount, std::int32_t Sweeps) override
  {
    return Turns.GoOn([&] { return Yield(SweepCount, Sweeps); });
  }

private:
  TPageTurns Turns;
};

void ShowErrorBox(const std::string& Message)
{
  const std::string Text = ErrorBoxText(Message);
  PageShowErrorBox(ApplicationTitle.data(), TextSize(ApplicationTitle), Text.data(),
                   TextSize(Text));
}

// The answers of the page's last run, as typed or read: what "Salvar
// respostas" saves.
std::vector<std::string> LastAnswers;

// One run, answered by File, or by the input dialog where File is null; an
// error that ends it is shown in the error box.
void Execute(TAnswerFile* File)
{
  TWebPlatform Platform;
  // Whether the run has reached its sweeps (BeginSweeps), as it ends.
  const auto Reached = [&] { return Platform.Reached.has_value(); };
  TRunOutcome Outcome;
  try {
    ExecuteRun(Platform, File, LastAnswers);
    Outcome = RunOutcomeOf(LinearSystem, nullptr, Reached());
  } catch (const Exception& Error) {
    Outcome = RunOutcomeOf(LinearSystem, &Error, Reached());
    ShowErrorBox(Error.Message());
  } catch (const std::exception& Error) {
    Outcome = RunOutcomeOf(LinearSystem, nullptr, Reached());
    ShowErrorBox(Error.what());
  }
  const bool NewHistory = Reached();
  if (NewHistory) {
    Platform.Reached->SweepCount = LinearSystem.SweepCount;
    Platform.Reached->Outcome = Outcome;
    Platform.Reached->Answers = LastAnswers;
    LastRun = std::move(Platform.Reached);
    LastReplayed.reset();
    LastComparison.reset();
    LastPlain.reset();
  }
  PageAnswersKept(int(LastAnswers.size()));
  PageRunEnded(NewHistory ? 1 : 0);
}

}  // namespace

// The page calls each of these asynchronously and takes no other input
// until it returns.

// "Executar": one run.
extern "C" EMSCRIPTEN_KEEPALIVE void Button2Click()
{
  Execute(nullptr);
}

// A run answered by the file the page was given ("Abrir respostas…", a
// drop, "Exemplos"): no dialog is shown for the answers it gives. A file
// that cannot be read, or is not an answer file, is refused with the error
// box before any line is appended.
extern "C" EMSCRIPTEN_KEEPALIVE void RunAnswerFile()
{
  // Step 1: the file's bytes, up to one past the most an answer file holds.
  int Size = 0;
  int Failed = 0;
  char* Bytes = PageReadAnswerFile(int(MaxAnswerFileSize) + 1, &Size, &Failed);
  std::string Read(Bytes, std::size_t(Size));
  std::free(Bytes);
  if (Failed != 0) {
    ShowErrorBox(EAnswerFileError::Unreadable(Read).Message());
    return;
  }
  // Step 2: its answers, or why it cannot give them.
  std::unique_ptr<TAnswerFile> File;
  try {
    File = std::make_unique<TAnswerFile>(std::move(Read));
  } catch (const EAnswerFileError& Error) {
    ShowErrorBox(Error.Message());
    return;
  }
  // Step 3: the run.
  Execute(File.get());
}

// "Salvar respostas": the answers of the last run as an answer file, which
// the page downloads; the error box when they cannot be one.
extern "C" EMSCRIPTEN_KEEPALIVE void SaveAnswers()
{
  std::string Text;
  try {
    Text = AnswerFileText(LastAnswers);
  } catch (const EAnswerFileError& Error) {
    ShowErrorBox(Error.Message());
    return;
  }
  PageSaveAnswerFile(Text.data(), int(Text.size()));
}

// Where each cell of the CSV's records begins, a cell a number (after the
// header line, from the field separators and line ends, which no number
// text holds), and one past the last record's end: cell k is the bytes
// from Starts[k] up to Starts[k + 1] - 1, the text the table shows.
std::vector<int> CellStarts(const std::string& Csv)
{
  // The header begins with "sweep" and the field separator.
  const char Field = Csv[std::string_view("sweep").size()];
  std::size_t At = Csv.find('\n') + 1;
  std::vector<int> Starts{int(At)};
  for (; At < Csv.size(); ++At) {
    if (Csv[At] == Field || Csv[At] == '\n')
      Starts.push_back(int(At + 1));
  }
  return Starts;
}

// A history's numbers as the page takes them: a record after another, each
// the sweep, x1..xn, the change, the residual and the relative change (NaN
// for none).
std::vector<double> HistoryValues(const TRunHistory& History)
{
  const double None = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> Values;
  Values.reserve(History.Sweeps.size() * std::size_t(History.Order + 4));
  for (const TSweepRecord& Sweep : History.Sweeps) {
    Values.push_back(Sweep.Sweep);
    Values.insert(Values.end(), Sweep.X.begin(), Sweep.X.end());
    Values.insert(Values.end(),
                  {Sweep.Sweep > 0 ? Sweep.Change : None, Sweep.Residual, Sweep.RelativeChange});
  }
  return Values;
}

// What each of the check's lines tells, in CheckLines' order, for the
// page's layout: "verdict", "dominant", "zero_diagonal", "rows",
// "columns", "sassenfeld", "gauss_seidel", "jacobi", "update", "reorder",
// "order", "ending", "settled", "rate". Where the lines are not the ones
// these say (Count differs), every line is "text": the page lists them as
// they are.
std::vector<std::string> CheckRoles(const TSystemCheck& Check, std::size_t Count)
{
  std::vector<std::string> Roles;
  if (!Check.HasSystem) {
    if (Check.Ending.Kind != TRunEndKind::BeforeSweeps)
      Roles.push_back("order");
  } else {
    const bool Dominant = Check.AllDominant();
    Roles.push_back("verdict");
    if (!Dominant)
      Roles.push_back("dominant");
    if (!Check.ZeroDiagonal.empty())
      Roles.push_back("zero_diagonal");
    Roles.insert(Roles.end(), {"rows", "columns", "sassenfeld"});
    if (Check.ZeroDiagonal.empty())
      Roles.insert(Roles.end(), {"gauss_seidel", "jacobi"});
    Roles.push_back("update");
    if (!Dominant)
      Roles.push_back("reorder");
  }
  Roles.push_back("ending");
  if (Check.HasSystem && Check.Settled)
    Roles.push_back("settled");
  if (Check.HasSystem && Check.RateCount > 0)
    Roles.push_back("rate");
  if (Roles.size() != Count)
    Roles.assign(Count, "text");
  return Roles;
}

// A criterion's value as its line writes it after the symbol's "=": the
// number ("0,25"), "≈" before a rounded one, the history's text beyond the
// range (">1,79769313486232E308"), "sem valor" where there is none.
std::string CriterionText(const TCriterion& Criterion, std::size_t I, char32_t Separator)
{
  const double Value = Criterion.Values[I];
  if (std::isnan(Value))
    return "sem valor";
  const std::string Text = HistoryNumberText(Value, Separator);
  return std::isinf(Value) || Criterion.Exact[I] ? Text : "≈ " + Text;
}

// Lines, each ended by a line break: how texts go to the page.
std::string LineBlock(const std::vector<std::string>& Lines)
{
  std::string Block;
  for (const std::string& Line : Lines)
    Block += Line + '\n';
  return Block;
}

// The last run's history for the "Convergência" section, made again from
// its system and handed to the page (PageShowHistory) with the check of
// the system, its numbers written with the run's decimal separator as
// jacobi-console writes them, its report as jacobi-console --report writes
// it (where there is no system to compare) and, where a row order makes the matrix dominant, the reordered
// system's answer file as jacobi-console --reorder writes it. Returns 1
// when it was handed, 0 when no run has reached its sweeps or the page
// stopped it. The page calls it asynchronously, never during a run.
extern "C" EMSCRIPTEN_KEEPALIVE int HistoryReplay()
{
  if (!LastRun)
    return 0;
  const TRunRecord& Run = *LastRun;
  TReplayMonitor<PageHistoryYield> Monitor;
  TRunHistory History;
  try {
    History = ReplayRun(Run.Start, Run.SweepCount, &Monitor);
  } catch (const EIterationStopped&) {
    return 0;
  }
  // Step 1: the numbers, record by record, and their texts, the CSV's.
  const std::vector<double> Values = HistoryValues(History);
  const std::string Csv = HistoryCsv(History, Run.Separator);
  const std::vector<int> Starts = CellStarts(Csv);
  // Step 2: the check, its lines laid out, its report and the reordered
  // system; then all of it to the page.
  const TSystemCheck Check = CheckSystem(Run.Start, History, &Run.Outcome);
  const std::vector<std::string> Lines = CheckLines(Check, Run.Separator);
  const std::string CheckText = LineBlock(Lines);
  const std::string Roles = LineBlock(CheckRoles(Check, Lines.size()));
  std::vector<std::string> Texts;
  for (const TCriterion* Criterion : {&Check.Rows, &Check.Columns, &Check.Sassenfeld})
    for (std::size_t I = 0; I < Criterion->Values.size(); ++I)
      Texts.push_back(CriterionText(*Criterion, I, Run.Separator));
  const std::string Criteria = LineBlock(Texts);
  // Without a system there are no methods to compare: the report is
  // whole now (its "methods" empty); with one, MethodsReplay makes it.
  const std::string Report = ReportWithMethods(CheckReportJson(Check, Run.Separator), {});
  const std::string Reordered =
      Check.HasSystem && !Check.RowOrder.empty()
          ? AnswerFileText(ReorderedAnswers(Run.Start, Check.RowOrder, Run.Separator))
          : std::string();
  LastReplayed = TReplayed{History, Check};
  LastComparison.reset();
  PageShowHistory(History.Order, int(History.Sweeps.size()), Values.data(), Csv.data(),
                  int(Csv.size()), Starts.data(), CheckText.data(), int(CheckText.size()),
                  int(Run.Separator), Roles.data(), int(Roles.size()), Criteria.data(),
                  int(Criteria.size()), Report.data(), int(Report.size()), Reordered.data(),
                  int(Reordered.size()));
  return 1;
}

// The three methods side by side on the last run's system (CompareMethods,
// SOR with Omega, which the page has checked: 0 < Omega < 2; NaN: the
// check's default, the optimum's estimate or 1), from the
// history and check that HistoryReplay made last: each method handed to
// the page (PageShowMethod), then the comparison's lines, the report with
// its methods and the system (PageShowComparison). Returns 1 when they
// were handed, 0 when there is no such history, no system to compare or
// the page stopped the replays. The page calls it asynchronously, never
// during a run or a history's replay.
extern "C" EMSCRIPTEN_KEEPALIVE int MethodsReplay(double Omega)
{
  if (!LastRun || !LastReplayed || !LastReplayed->Check.HasSystem)
    return 0;
  const TRunRecord& Run = *LastRun;
  const TReplayed& Replayed = *LastReplayed;
  if (std::isnan(Omega))
    Omega = DefaultOmega(Replayed.Check);
  if (!ValidOmega(Omega))
    return 0;
  TReplayMonitor<PageMethodsYield> Monitor;
  TMethodComparison Comparison;
  try {
    Comparison = CompareMethods(Run.Start, Replayed.History, Replayed.Check, Omega, &Monitor);
  } catch (const EIterationStopped&) {
    return 0;
  }
  for (const TMethodResult& Result : Comparison.Methods) {
    const TMethodReplay& Replay = Result.Replay;
    // Each method's texts and CSV take a tenth of a second at order 100:
    // the page has its turn between them.
    if (!Monitor.ContinueSweeps(Replay.SweepCount, Replay.SweepCount))
      return 0;
    std::vector<std::string> Texts{
        MethodName(Replay.Method), MethodEndingName(Replay.Ending),
        MethodEndingText(Replay, Run.Separator),
        IntegerText(Replay.SweepCount),
        Result.Rate.Count > 0 ? HistoryNumberText(Result.Rate.Value, Run.Separator) : "",
        Result.HasRadius && Result.Radius.State == TRadiusState::Computed
            ? HistoryNumberText(Result.Radius.Value, Run.Separator)
            : ""};
    for (const double X : Replay.X)
      Texts.push_back(HistoryNumberText(X, Run.Separator));
    const std::string Block = LineBlock(Texts);
    const std::vector<double> Values = HistoryValues(Replay.History);
    const std::string Csv = HistoryCsv(Replay.History, Run.Separator);
    const std::vector<int> Starts = CellStarts(Csv);
    PageShowMethod(Block.data(), int(Block.size()), Replay.Omega, Replay.History.Order,
                   int(Replay.History.Sweeps.size()), Values.data(), Csv.data(), int(Csv.size()),
                   Starts.data());
  }
  LastComparison = Comparison;
  const std::string Lines = LineBlock(ComparisonLines(Comparison, Run.Separator));
  const std::string Report =
      ReportWithMethods(CheckReportJson(Replayed.Check, Run.Separator), Comparison);
  PageShowComparison(Lines.data(), int(Lines.size()), Report.data(), int(Report.size()),
                     Comparison.HasOptimumOmega ? 1 : 0, Comparison.OptimumOmega, Run.Start.Order,
                     Run.Start.A.data(), Run.Start.B.data());
  return 1;
}

namespace {

// A text as a JSON string, quoted.
std::string JsonText(std::string_view Text)
{
  std::string Quoted = "\"";
  for (const char Each : Text) {
    const unsigned char Code = static_cast<unsigned char>(Each);
    if (Each == '"' || Each == '\\') {
      Quoted += '\\';
      Quoted += Each;
    } else if (Code < 0x20) {
      static const char Hex[] = "0123456789abcdef";
      Quoted += "\\u00";
      Quoted += Hex[Code >> 4];
      Quoted += Hex[Code & 15];
    } else {
      Quoted += Each;
    }
  }
  return Quoted + '"';
}

std::string JsonTexts(const std::vector<std::string>& Texts)
{
  std::string List = "[";
  for (std::size_t I = 0; I < Texts.size(); ++I)
    List += (I > 0 ? "," : "") + JsonText(Texts[I]);
  return List + ']';
}

// What the page's views take from the module: a JSON text that stays until
// the next view is made ("" for none: stopped, or nothing to show).
std::string ViewText;

const char* Handed(std::string Text)
{
  ViewText = std::move(Text);
  return ViewText.c_str();
}

// The history of the table's Source: 0 the run's, 1..3 the methods'
// compared last (their order); null where there is none.
const TRunHistory* SourceHistory(int Source)
{
  if (!LastReplayed)
    return nullptr;
  if (Source == 0)
    return &LastReplayed->History;
  if (!LastComparison || Source < 0 || std::size_t(Source) > LastComparison->Methods.size())
    return nullptr;
  return &LastComparison->Methods[std::size_t(Source - 1)].Replay.History;
}

// The exact value of a number of a view, as a JSON object: Name, every
// digit, the hexadecimal form, the neighbours and ulp of a double; Typed,
// where the number is one the user typed, with the error of storing it.
std::string ExactJson(const std::string& Name, double Value, const std::string* Typed,
                      char32_t Separator)
{
  if (!std::isfinite(Value))
    return "{\"name\":" + JsonText(Name) + ",\"exact\":" +
           JsonText(HistoryNumberText(Value, Separator)) + "}";
  const TExactValue Exact = ExactValueOf(Value, Separator);
  std::string Json = "{\"name\":" + JsonText(Name) + ",\"exact\":" + JsonText(Exact.Exact) +
                     ",\"hex\":" + JsonText(Exact.Hex) + ",\"below\":" +
                     JsonText(Exact.ExactBelow) + ",\"above\":" + JsonText(Exact.ExactAbove) +
                     ",\"ulp\":" + JsonText(Exact.ExactUlp);
  if (Typed != nullptr) {
    const TTypedError Error = TypedConversionError(*Typed, Separator);
    if (Error.Valid)
      Json += ",\"typed\":" + JsonText(*Typed) + ",\"typedExact\":" + JsonText(Error.Typed) +
              ",\"error\":" + JsonText(Error.Error);
  }
  return Json + '}';
}

// An extended intermediate's exact value and its hexadecimal form.
std::string ExtendedJson(const std::string& Name, Extended Value, char32_t Separator)
{
  return "{\"name\":" + JsonText(Name) + ",\"exact\":" + JsonText(ExactText(Value, Separator)) +
         ",\"hex\":" + JsonText(HexText(Value)) + ",\"extended\":true}";
}

// The numbers of a step view, in its order, each with its exact value; the
// ones the user typed (the coefficients, b, the initial guess in sweep 1
// and the tolerance) with their typed texts.
std::vector<std::string> StepNumbers(const TStepView& View, const TRunTexts* Texts,
                                     char32_t Separator)
{
  const std::string I = IntegerText(View.Row);
  const auto Typed = [&](const std::vector<std::string>& From, std::size_t Index) {
    return Texts != nullptr && Index < From.size() ? &From[Index] : nullptr;
  };
  const std::size_t Order = std::size_t(View.Order);
  const std::size_t Row = std::size_t(View.Row - 1);
  std::vector<std::string> Numbers;
  for (const TStepTerm& Term : View.Terms) {
    const std::string J = IntegerText(Term.Column);
    const std::size_t Column = std::size_t(Term.Column - 1);
    Numbers.push_back(ExactJson("a[" + I + "," + J + "]", Term.A,
                                Texts ? Typed(Texts->A, Row * Order + Column) : nullptr, Separator));
    const bool Guess = !Term.New && View.Sweep == 1;
    Numbers.push_back(ExactJson("x" + J + (Term.New ? " (nova)" : " (antiga)"), Term.X,
                                Guess && Texts ? Typed(Texts->X, Column) : nullptr, Separator));
    Numbers.push_back(ExtendedJson("produto a[" + I + "," + J + "]·x" + J, Term.Product, Separator));
    Numbers.push_back(ExtendedJson("soma parcial estendida até j = " + J, Term.Sum, Separator));
    Numbers.push_back(ExactJson("soma parcial armazenada até j = " + J, Term.Stored, nullptr, Separator));
  }
  Numbers.push_back(ExactJson("b[" + I + "]", View.B, Texts ? Typed(Texts->B, Row) : nullptr, Separator));
  Numbers.push_back(ExactJson("RowSum[" + I + "]", View.RowSum, nullptr, Separator));
  Numbers.push_back(ExtendedJson("diferença b[" + I + "] - RowSum[" + I + "]", View.Difference, Separator));
  Numbers.push_back(ExactJson("a[" + I + "," + I + "]", View.Diagonal,
                              Texts ? Typed(Texts->A, Row * Order + Row) : nullptr, Separator));
  Numbers.push_back(ExtendedJson("quociente estendido", View.Quotient, Separator));
  if (View.Relaxed)
    Numbers.push_back(ExtendedJson("valor relaxado estendido", View.RelaxedValue, Separator));
  Numbers.push_back(ExactJson("x" + I + " anterior", View.Previous,
                              View.Sweep == 1 && Texts ? Typed(Texts->X, Row) : nullptr, Separator));
  if (View.Error.empty()) {
    Numbers.push_back(ExactJson("x" + I + " armazenado", View.Next, nullptr, Separator));
    Numbers.push_back(ExtendedJson("variação", View.Change, Separator));
  }
  Numbers.push_back(ExactJson("tolerância", View.Tolerance,
                              Texts ? &Texts->Tolerance : nullptr, Separator));
  return Numbers;
}

// The plain-double sweeps of the last run, made once (null: stopped).
const TPlainComparison* PlainSweeps(TSweepMonitor& Monitor)
{
  if (!LastPlain) {
    try {
      LastPlain = ComparePlainDouble(LastRun->Start, &Monitor);
    } catch (const EIterationStopped&) {
      return nullptr;
    }
  }
  return &*LastPlain;
}

// The plain-double comparison as a JSON object: its line, where the two
// first part, both sweep counts, and what the plain sweeps stored at
// (Sweep, Row) where they kept that sweep.
std::string PlainJson(const TPlainComparison& Plain, std::int32_t Sweep, std::int32_t Row,
                      char32_t Separator)
{
  std::string Json = "{\"line\":" + JsonText(PlainComparisonLine(Plain, Separator)) +
                     ",\"sweep\":" + IntegerText(Plain.FirstSweep) +
                     ",\"row\":" + IntegerText(Plain.FirstRow) +
                     ",\"sweeps\":" + IntegerText(Plain.Plain.SweepCount) +
                     ",\"rules\":" + IntegerText(Plain.Rules.SweepCount);
  for (const TSweepRecord& Record : Plain.Plain.History.Sweeps)
    if (Record.Sweep == Sweep && Row >= 1 && std::size_t(Row) <= Record.X.size()) {
      const double Value = Record.X[std::size_t(Row - 1)];
      Json += ",\"value\":" + JsonText(HistoryNumberText(Value, Separator)) +
              ",\"exact\":" + (std::isfinite(Value) ? JsonText(ExactText(Value, Separator)) : "\"\"");
    }
  return Json + '}';
}

}  // namespace

// The step view of Source's (as SourceHistory) sweep Sweep, row Row, and
// the exact value of the table's cell that asked for it (Cell: its value,
// HasCell 0: none), with the plain-double comparison of the run's own
// sweeps, as JSON: {"lines": StepLines (none for sweep 0), "shown": bool,
// "numbers": the view's numbers exactly, "cell": the cell's, "plain"}.
// "" when there is no such history or the page stopped it. The page calls
// it asynchronously, never during another call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ExplainCell(int Source, int Sweep, int Row, double Cell,
                                                         int HasCell)
{
  const TRunHistory* History = SourceHistory(Source);
  if (!LastRun || History == nullptr)
    return Handed("");
  const TRunRecord& Run = *LastRun;
  const char32_t Separator = Run.Separator;
  TRunTexts Texts;
  const bool Typed = RunTextsOf(Run.Answers, Run.Start.Order, Separator, Texts);
  std::string Json = "{";
  std::vector<std::string> Numbers;
  bool Shown = false;
  std::vector<std::string> Lines;
  if (Sweep > 0) {
    const TStepSource Step =
        Source == 0 ? RunStepSource(Run.Start, *History, LastReplayed->Check)
                    : MethodStepSource(Run.Start, LastComparison->Methods[std::size_t(Source - 1)].Replay);
    const TStepView View = ExplainStep(Step, Sweep, Row);
    Lines = StepLines(View, Separator);
    Shown = View.Status == TStepStatus::Shown;
    if (Shown)
      Numbers = StepNumbers(View, Typed ? &Texts : nullptr, Separator);
  }
  Json += "\"lines\":" + JsonTexts(Lines) + ",\"shown\":" + (Shown ? "true" : "false");
  Json += ",\"numbers\":[";
  for (std::size_t I = 0; I < Numbers.size(); ++I)
    Json += (I > 0 ? "," : "") + Numbers[I];
  Json += ']';
  if (HasCell != 0) {
    // A cell of sweep 0 that is a component holds the initial guess typed.
    const bool Guess = Sweep == 0 && Row >= 1 && Typed && std::size_t(Row) <= Texts.X.size();
    Json += ",\"cell\":" + ExactJson("célula", Cell, Guess ? &Texts.X[std::size_t(Row - 1)] : nullptr,
                                     Separator);
  }
  if (Source == 0) {
    TReplayMonitor<PageWorkYield> Monitor;
    const TPlainComparison* Plain = PlainSweeps(Monitor);
    if (Plain == nullptr)
      return Handed("");
    Json += ",\"plain\":" + PlainJson(*Plain, Sweep, Row, Separator);
  }
  return Handed(Json + '}');
}

// The decimal replay of the last run from its answers as typed, with
// Digits (1..15) digits, Mode 0 places or 1 significant, Rounding 0 half
// up, 1 half even, 2 truncation, as JSON: {"line": DecimalReplayLine,
// "differs", "first", "firstRow", "rows": [[k, x1..xn, d, dr, gap], …]}
// (DecimalTable's texts). "" for digits, a mode or a rounding outside those,
// no run, or when the page stopped it. Asynchronous, as ExplainCell.
extern "C" EMSCRIPTEN_KEEPALIVE const char* DecimalReplay(int Digits, int Mode, int Rounding)
{
  if (!LastRun || !LastReplayed || Digits < MinDecimalDigits || Digits > MaxDecimalDigits ||
      Mode < 0 || Mode > 1 || Rounding < 0 || Rounding > 2)
    return Handed("");
  const TRunRecord& Run = *LastRun;
  TDecimalArithmetic Arithmetic;
  Arithmetic.Digits = Digits;
  Arithmetic.Mode = Mode == 0 ? TDigitsMode::Places : TDigitsMode::Significant;
  Arithmetic.Rounding = Rounding == 0   ? TDecimalRounding::HalfUp
                        : Rounding == 1 ? TDecimalRounding::HalfEven
                                        : TDecimalRounding::Truncate;
  TRunTexts Texts;
  const bool Typed = RunTextsOf(Run.Answers, Run.Start.Order, Run.Separator, Texts);
  TReplayMonitor<PageWorkYield> Monitor;
  TDecimalReplay Replay;
  try {
    Replay = ReplayDecimal(Run.Start, Typed ? &Texts : nullptr, Arithmetic, &LastReplayed->History,
                           &Monitor);
  } catch (const EIterationStopped&) {
    return Handed("");
  }
  const TReportTable Table = DecimalTable(Replay, Run.Separator);
  std::string Json = "{\"line\":" + JsonText(DecimalReplayLine(Replay, Run.Separator)) +
                     ",\"differs\":" + (Replay.Differs ? "true" : "false") +
                     ",\"first\":" + IntegerText(Replay.FirstDifference) +
                     ",\"firstRow\":" + IntegerText(Replay.FirstDifferenceRow) + ",\"rows\":[";
  for (std::size_t I = 0; I < Table.Rows.size(); ++I) {
    const TReportTable::TRow& Row = Table.Rows[I];
    std::vector<std::string> Cells{Row.Sweep};
    Cells.insert(Cells.end(), Row.X.begin(), Row.X.end());
    Cells.insert(Cells.end(), {Row.Change, Row.RelativeChange, Row.GapBefore ? "gap" : ""});
    Json += (I > 0 ? "," : "") + JsonTexts(Cells);
  }
  return Handed(Json + "]}");
}

// The history of Source (as SourceHistory) as a table for reports: Format
// 0 LaTeX, 1 Markdown, 2 spreadsheet text (its numbers read back to the
// history's doubles), as jacobi-console --table-latex, --table-markdown
// and --table-tsv write it; "" where there is no such history.
extern "C" EMSCRIPTEN_KEEPALIVE const char* CopyTable(int Source, int Format)
{
  const TRunHistory* History = SourceHistory(Source);
  if (!LastRun || History == nullptr || Format < 0 || Format > 2)
    return Handed("");
  const char32_t Separator = LastRun->Separator;
  if (Format == 2)
    return Handed(TsvTable(HistoryTableShortest(*History, Separator)));
  const TReportTable Table = HistoryTable(*History, Separator);
  return Handed(Format == 0 ? LatexTable(Table) : MarkdownTable(Table));
}
