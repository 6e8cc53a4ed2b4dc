// The run's platform operations in a web page: the modal input dialog, the
// line append into the text area, the decimal separator of the browser's
// language, the sweeps' progress box and the error box; and the answer
// files that a run reads and saves. The page's dialogs live in page.js, its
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

namespace {

// The page's side of each operation (page.js, as Module.Page). Each text
// goes as its UTF-8 bytes and their count (Text.js), never cut at a NUL.

// The input dialog: caption, prompt and default; resolves to the text typed
// when confirmed, the default otherwise, in memory from malloc whose size
// goes to *Size.
EM_ASYNC_JS(char*, PageAskText,
            (const char* Caption, int CaptionSize, const char* Prompt, int PromptSize,
             const char* Default, int DefaultSize, int* Size),
            {
              const Text = await Module.Page.AskText(PageText(Caption, CaptionSize),
                                                     PageText(Prompt, PromptSize),
                                                     PageText(Default, DefaultSize));
              return PageNewText(Text, Size);
            });

EM_JS(void, PageAddLine, (const char* Text, int Size),
      { Module.Page.AddLine(PageText(Text, Size)); });

EM_JS(int, PageDecimalSeparator, (), { return Module.Page.DecimalSeparator(); });

EM_JS(void, PageBeginSweeps, (), { Module.Page.BeginSweeps(); });

// Lets the page repaint and take "Parar"; resolves to 1 when the user asked
// to stop the sweeps.
EM_ASYNC_JS(int, PageYield, (int SweepCount, int MaxIterations),
            { return await Module.Page.Yield(SweepCount, MaxIterations); });

EM_JS(void, PageEndSweeps, (), { Module.Page.EndSweeps(); });

// The run is over; HasHistory: it reached its sweeps, and its history is
// the one convergence.js may ask for from now on (a run that ended before
// them leaves the earlier run's).
EM_JS(void, PageRunEnded, (int HasHistory), { Module.Page.RunEnded(HasHistory); });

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
        const Cells = Rows * (Order + 4);
        const Lines = (Text, Size) => PageText(Text, Size).split('\n').slice(0, -1);
        const History = {Order, Separator};
        History.Values = HEAPF64.slice(Values >> 3, (Values >> 3) + Cells);
        History.Csv = HEAPU8.slice(Csv, Csv + CsvSize);
        History.Starts = HEAP32.slice(Starts >> 2, (Starts >> 2) + Cells + 1);
        History.Check = Lines(Check, CheckSize);
        History.Roles = Lines(Roles, RolesSize);
        History.Criteria = Lines(Criteria, CriteriaSize);
        History.Report = HEAPU8.slice(Report, Report + ReportSize);
        History.Reordered = HEAPU8.slice(Reordered, Reordered + ReorderedSize);
        Module.Page.History(History);
      });

// Lets the page repaint and take input while a history is made; resolves
// to 1 when it is to stop.
EM_ASYNC_JS(int, PageHistoryYield, (int SweepCount, int Sweeps),
            { return await Module.Page.HistoryYield(SweepCount, Sweeps); });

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
        const Cells = Rows * (Order + 4);
        const Lines = PageText(Texts, TextsSize).split('\n').slice(0, -1);
        Module.Page.Method({Name: Lines[0], Kind: Lines[1], Ending: Lines[2], Sweeps: Lines[3],
                            Rate: Lines[4], Radius: Lines[5], X: Lines.slice(6), Omega, Order,
                            Values: HEAPF64.slice(Values >> 3, (Values >> 3) + Cells),
                            Csv: HEAPU8.slice(Csv, Csv + CsvSize),
                            Starts: HEAP32.slice(Starts >> 2, (Starts >> 2) + Cells + 1)});
      });

// Hands the page the comparison's end: its lines (ComparisonLines, each
// ended by a line break), the report with its methods as "Baixar
// relatório" saves it, the optimum ω's estimate (HasOptimum 0: none), and
// the system (A row by row, b), which the plane of order 2 draws.
EM_JS(void, PageShowComparison,
      (const char* Lines, int LinesSize, const char* Report, int ReportSize, int HasOptimum,
       double Optimum, int Order, const double* A, const double* B),
      {
        Module.Page.Comparison({Lines: PageText(Lines, LinesSize).split('\n').slice(0, -1),
                                Report: HEAPU8.slice(Report, Report + ReportSize),
                                Optimum: HasOptimum !== 0 ? Optimum : null,
                                A: Array.from(HEAPF64.subarray(A >> 3, (A >> 3) + Order * Order)),
                                B: Array.from(HEAPF64.subarray(B >> 3, (B >> 3) + Order))});
      });

// Lets the page repaint and take input while the methods are compared;
// resolves to 1 when they are to stop.
EM_ASYNC_JS(int, PageMethodsYield, (int SweepCount, int Sweeps),
            { return await Module.Page.MethodsYield(SweepCount, Sweeps); });

EM_ASYNC_JS(void, PageShowErrorBox,
            (const char* Caption, int CaptionSize, const char* Text, int Size), {
              await Module.Page.ShowErrorBox(PageText(Caption, CaptionSize), PageText(Text, Size));
            });

// The answer file the page was given (answers.js): its first Limit bytes,
// in memory from malloc whose size goes to *Size. When it cannot be read,
// *Failed is set and the memory holds the reason as UTF-8 text instead.
EM_ASYNC_JS(char*, PageReadAnswerFile, (int Limit, int* Size, int* Failed), {
  let Bytes;
  try {
    Bytes = await Module.Page.ReadAnswerFile(Limit);
  } catch (Error) {
    Bytes = new TextEncoder().encode(String(Error && Error.message ? Error.message : Error));
    setValue(Failed, 1, 'i32');
  }
  const Pointer = _malloc(Math.max(Bytes.length, 1));
  HEAPU8.set(Bytes, Pointer);
  setValue(Size, Bytes.length, 'i32');
  return Pointer;
});

// Hands the page an answer file of Size bytes to download.
EM_JS(void, PageSaveAnswerFile, (const char* Bytes, int Size),
      { Module.Page.SaveAnswerFile(HEAPU8.slice(Bytes, Bytes + Size)); });

// Tells the page how many answers the last run took (none: nothing to save).
EM_JS(void, PageAnswersKept, (int Count), { Module.Page.AnswersKept(Count); });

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
    LastRun = std::move(Platform.Reached);
    LastReplayed.reset();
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
  const std::string Lines = LineBlock(ComparisonLines(Comparison, Run.Separator));
  const std::string Report =
      ReportWithMethods(CheckReportJson(Replayed.Check, Run.Separator), Comparison);
  PageShowComparison(Lines.data(), int(Lines.size()), Report.data(), int(Report.size()),
                     Comparison.HasOptimumOmega ? 1 : 0, Comparison.OptimumOmega, Run.Start.Order,
                     Run.Start.A.data(), Run.Start.B.data());
  return 1;
}
