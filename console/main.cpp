// jacobi-console: the run in a terminal. Each dialog's answer is one line of
// standard input, an answer file as Answers.h reads it; each transcript line
// goes to standard output at once.

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "Answers.h"
#include "ConsoleSystem.h"
#include "Errors.h"
#include "LinearSystem.h"
#include "Options.h"
#include "Run.h"
#include "history/CheckReport.h"
#include "history/RowOrder.h"
#include "history/RunHistory.h"
#include "history/RunOutcome.h"
#include "history/SystemCheck.h"
#include "methods/MethodReplay.h"
#include "numbers/NumberText.h"
#include "work/DecimalReplay.h"
#include "work/PlainReplay.h"
#include "work/ReportTables.h"
#include "work/RunTexts.h"
#include "work/StepView.h"

namespace {

// Raised when the transcript cannot be written (a closed pipe, a full disk).
class EWriteError : public Exception {
public:
  using Exception::Exception;
};

// Writes all of Text to the file descriptor, retrying after signals.
bool WriteAll(int Descriptor, std::string_view Text)
{
  while (!Text.empty()) {
    const ssize_t Written = ::write(Descriptor, Text.data(), Text.size());
    if (Written < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    Text.remove_prefix(std::size_t(Written));
  }
  return true;
}

#if defined(__EMSCRIPTEN__)
// Under node the C library takes every standard stream for a terminal;
// node itself knows.
EM_JS(int, NodeInputIsTerminal, (), { return require('tty').isatty(0) ? 1 : 0; });
#endif

// Whether the answers are typed at a terminal (then each question is shown).
bool InputIsTerminal()
{
#if defined(__EMSCRIPTEN__)
  return NodeInputIsTerminal() != 0;
#else
  return ::isatty(STDIN_FILENO) == 1;
#endif
}

class TConsolePlatform : public TPlatform {
public:
  explicit TConsolePlatform(char32_t Separator)
      : Separator(Separator), Interactive(InputIsTerminal())
  {
  }

  std::string AskText(std::string_view Caption, std::string_view Prompt,
                      std::string_view Default) override
  {
    if (Interactive) {
      std::string Question(Caption);
      Question += '\n';
      Question += Prompt;
      Question += "> ";
      WriteAll(STDERR_FILENO, Question);
    }
    // At the end of input every dialog is declined, as Cancel does.
    std::string Line;
    if (AtEnd || !std::getline(std::cin, Line)) {
      AtEnd = true;
      Answers.emplace_back(Default);
      return std::string(Default);
    }
    // Each line is read as the window and the page read a line of an
    // answer file: getline takes off its LF, LineAnswer its final CR (of a
    // CR LF ending, or of a last line ending in a lone CR) and the first
    // line's byte-order mark.
    const bool FirstLine = !ReadAny;
    ReadAny = true;
    Answers.emplace_back(LineAnswer(Line, FirstLine));
    return Answers.back();
  }

  void AddLine(std::string_view Text) override
  {
    std::string Line(Text);
    Line += '\n';
    if (!WriteAll(STDOUT_FILENO, Line))
      throw EWriteError(std::string("Cannot write the transcript: ") + ErrorText(errno));
  }

  char32_t LocaleDecimalSeparator() override { return Separator; }

  // Ctrl+C stops the sweeps (the run then ends with its error) and the
  // replay of a history; at any other time it ends the program as usual.
  void BeginSweeps() override
  {
    // What a history replays: the record as the sweeps find it.
    Start = CaptureRunStart(LinearSystem);
    ReachedSweeps = true;
    CatchInterrupt();
  }

  bool ContinueSweeps(std::int32_t, std::int32_t) override { return !Interrupted(); }

  void EndSweeps() override { ReleaseInterrupt(); }

  TRunStart Start;
  bool ReachedSweeps = false;
  // Every answer as typed, in order: the decimal replay starts from them.
  std::vector<std::string> Answers;

private:
  char32_t Separator;
  bool Interactive;
  bool AtEnd = false;
  bool ReadAny = false;
};

// The C library's decimal point for the user's locale; "." when it is not
// one character.
char32_t LocaleSeparator()
{
  char32_t Code = U'.';
  if (std::setlocale(LC_NUMERIC, "") != nullptr) {
    const std::lconv* Conventions = std::localeconv();
    char32_t Read;
    if (Conventions != nullptr && Conventions->decimal_point != nullptr &&
        SingleCharacter(Conventions->decimal_point, Read))
      Code = Read;
  }
  // Nothing else in the program may follow the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  return Code;
}

// A file named on the command line. It is made before the first question,
// so that a path that cannot be written is told before any answer is typed.
struct TOutputFile {
  const char* What;  // "trace": the message's word for it
  std::string Path;  // "" where the option was not given
  std::FILE* File = nullptr;
  bool Written = false;
};

// The line that tells why Output cannot be written, from errno.
void OutputError(const TOutputFile& Output)
{
  WriteAll(STDERR_FILENO, std::string("Cannot write the ") + Output.What + " " + Output.Path +
                              ": " + ErrorText(errno) + "\n");
}

// Makes Output's file where it was asked for; false (told) where it cannot.
bool OpenOutput(TOutputFile& Output)
{
  if (Output.Path.empty() || (Output.File = OpenFile(Output.Path.c_str(), "wb")) != nullptr)
    return true;
  OutputError(Output);
  return false;
}

// Writes Text into Output's file, where there is one; false (told) where
// it cannot be written.
bool WriteOutput(TOutputFile& Output, std::string_view Text)
{
  if (Output.File == nullptr)
    return true;
  Output.Written = true;
  if (std::fwrite(Text.data(), 1, Text.size(), Output.File) == Text.size() &&
      std::fflush(Output.File) == 0)
    return true;
  OutputError(Output);
  return false;
}

// Closes Output's file; one made for nothing is removed (no empty file
// stands for a report or an answer file).
void CloseOutput(TOutputFile& Output, bool RemoveUnwritten)
{
  if (Output.File == nullptr)
    return;
  std::fclose(Output.File);
  if (RemoveUnwritten && !Output.Written)
    RemoveFile(Output.Path.c_str());
}

// What the options ask for after the run, whatever ended it, and the
// files they name.
struct TAfterRun {
  explicit TAfterRun(const TConsoleOptions& Options) : Options(Options) {}

  const TConsoleOptions& Options;
  TOutputFile Trace{"trace", Options.Trace};
  TOutputFile Report{"report", Options.Report};
  TOutputFile Reorder{"reordered system", Options.Reorder};
  TOutputFile ExplainFile{"step view", Options.ExplainFile};
  TOutputFile Latex{"LaTeX table", Options.Latex};
  TOutputFile Markdown{"Markdown table", Options.Markdown};
  TOutputFile Tsv{"spreadsheet table", Options.Tsv};

  bool Any() const
  {
    return Options.Check || Trace.File != nullptr || Report.File != nullptr ||
           Reorder.File != nullptr || Options.Explain || Latex.File != nullptr ||
           Markdown.File != nullptr || Tsv.File != nullptr;
  }
  // Every file an option names, in the order they are made.
  std::vector<TOutputFile*> Outputs()
  {
    return {&Trace, &Report, &Reorder, &ExplainFile, &Latex, &Markdown, &Tsv};
  }
};

// The history the trace and the tables show: the decimal replay's where
// --digits asks for it, else Traced's, exactly with --exact. False when a
// file cannot be written (told).
bool WriteHistory(TAfterRun& After, const TRunHistory& Traced, const TDecimalReplay* Decimal,
                  char32_t Separator)
{
  const std::string Csv = Decimal != nullptr    ? DecimalHistoryCsv(*Decimal, Separator)
                          : After.Options.Exact ? ExactHistoryCsv(Traced, Separator)
                                                : HistoryCsv(Traced, Separator);
  bool Written = WriteOutput(After.Trace, Csv);
  if (After.Latex.File != nullptr || After.Markdown.File != nullptr) {
    const TReportTable Table =
        Decimal != nullptr ? DecimalTable(*Decimal, Separator) : HistoryTable(Traced, Separator);
    Written = WriteOutput(After.Latex, LatexTable(Table)) && Written;
    Written = WriteOutput(After.Markdown, MarkdownTable(Table)) && Written;
  }
  // The spreadsheet's numbers read back to the history's doubles.
  if (After.Tsv.File != nullptr)
    Written = WriteOutput(After.Tsv,
                          TsvTable(Decimal != nullptr ? DecimalTable(*Decimal, Separator)
                                                      : HistoryTableShortest(Traced, Separator))) &&
              Written;
  return Written;
}

// Report with the member Name: Json added at the end of its object, on a
// line of its own as the report's other members.
std::string WithMember(std::string Report, const std::string& Name, const std::string& Json)
{
  std::size_t Close = Report.rfind('}');
  if (Close == std::string::npos)
    return Report;
  if (Close > 0 && Report[Close - 1] == '\n')
    --Close;
  Report.insert(Close, ",\n  \"" + Name + "\": " + Json);
  return Report;
}

// The step view that --explain asks for, into its file or onto standard
// output; where the sweeps do not reach that step, a line on standard
// error that says which exist. False where it cannot be shown or written.
bool WriteExplained(TAfterRun& After, const TStepSource& Source, char32_t Separator)
{
  const TStepView View = ExplainStep(Source, After.Options.ExplainSweep, After.Options.ExplainRow);
  if (View.Status != TStepStatus::Shown) {
    std::string Line = "Cannot explain sweep " + IntegerText(After.Options.ExplainSweep) +
                       ", row " + IntegerText(After.Options.ExplainRow) + ": ";
    const std::string Last = IntegerText(View.LastSweep);
    switch (View.Status) {
    case TStepStatus::NoSweeps:
      Line += "the run made no sweep";
      break;
    case TStepStatus::SweepOutside:
      Line += View.LastSweep == 1 ? "the run has sweep 1 only" : "the sweeps run from 1 to " + Last;
      if (View.LastRow < View.Order)
        Line += ", sweep " + Last + " to row " + IntegerText(View.LastRow);
      break;
    case TStepStatus::RowOutside:
      Line += "the rows of sweep " + IntegerText(After.Options.ExplainSweep) + " run from 1 to " +
              IntegerText(After.Options.ExplainSweep == View.LastSweep ? View.LastRow : View.Order);
      break;
    default:
      Line += "it lies too far past the sweeps kept; sweeps up to " + Last + " can be explained";
    }
    WriteAll(STDERR_FILENO, Line + "\n");
    return false;
  }
  std::string Text;
  for (const std::string& Line : StepLines(View, Separator))
    Text += Line + '\n';
  if (After.ExplainFile.File != nullptr)
    return WriteOutput(After.ExplainFile, Text);
  if (WriteAll(STDOUT_FILENO, Text))
    return true;
  WriteAll(STDERR_FILENO, std::string("Cannot write the step view: ") + ErrorText(errno) + "\n");
  return false;
}

// After the run: its history, made again from the same system where it
// reached its sweeps, into the trace as CSV; the check of the system on
// standard error and as JSON into the report; the reordered system into
// its answer file. False when a file cannot be written (told); raises
// EIterationStopped when Ctrl+C stops the replay (nothing is written then).
// Replay() with Ctrl+C stopping it (EIterationStopped) rather than the
// program.
template <class TReplay>
auto Interruptible(TReplay Replay)
{
  CatchInterrupt();
  try {
    auto Made = Replay();
    ReleaseInterrupt();
    return Made;
  } catch (...) {
    ReleaseInterrupt();
    throw;
  }
}

bool WriteAfterRun(TConsolePlatform& Platform, TAfterRun& After, const TRunOutcome& Outcome,
                   char32_t Separator)
{
  if (!After.Any())
    return true;
  const bool Reached = Platform.ReachedSweeps;
  TRunHistory History;
  if (Reached)
    History = Interruptible(
        [&] { return ReplayRun(Platform.Start, LinearSystem.SweepCount, &Platform); });
  // The decimal replay, from the answers as typed.
  TDecimalReplay Decimal;
  const bool HasDecimal = After.Options.HasDigits && Reached;
  if (HasDecimal) {
    TRunTexts Texts;
    const bool Typed = RunTextsOf(Platform.Answers, Platform.Start.Order, Separator, Texts);
    Decimal = Interruptible([&] {
      return ReplayDecimal(Platform.Start, Typed ? &Texts : nullptr, After.Options.Arithmetic,
                           &History, &Platform);
    });
  }
  const TDecimalReplay* Replayed = HasDecimal ? &Decimal : nullptr;
  // The run's own history goes to the trace at once, unless the methods
  // are compared (the trace may be another method's).
  const bool Compared =
      After.Options.MethodAsked || After.Options.OmegaAsked || After.Report.File != nullptr;
  bool Written = true;
  if (!Compared && Reached)
    Written = WriteHistory(After, History, Replayed, Separator);
  if (!Compared && !After.Options.Check && After.Reorder.File == nullptr && !After.Options.Explain)
    return Written;  // the trace and the tables alone

  const TSystemCheck Check = Reached ? CheckSystem(Platform.Start, History, &Outcome)
                                     : CheckSystem(TRunStart(), TRunHistory(), &Outcome);
  // The three methods, SOR with --omega or the check's default.
  TMethodComparison Comparison;
  const std::size_t Index = After.Options.Method == TMethod::Jacobi ? 1
                            : After.Options.Method == TMethod::Sor  ? 2
                                                                    : 0;
  if (Compared && Reached) {
    Comparison = Interruptible([&] {
      return CompareMethods(Platform.Start, History, Check,
                            After.Options.OmegaAsked ? After.Options.Omega : DefaultOmega(Check),
                            &Platform);
    });
    // The method asked for, in the comparison's order; without a system
    // (no methods) the run's own history, as without --method.
    const TRunHistory& Traced = !After.Options.MethodAsked || Comparison.Methods.empty()
                                    ? History
                                    : Comparison.Methods[Index].Replay.History;
    Written = WriteHistory(After, Traced, Replayed, Separator);
  }
  // The plain-double sweeps beside the rules'.
  TPlainComparison Plain;
  const bool HasPlain = After.Options.PlainDouble && Reached;
  if (HasPlain)
    Plain = Interruptible([&] { return ComparePlainDouble(Platform.Start, &Platform); });
  if (After.Options.Check) {
    std::string Lines;
    for (const std::string& Line : CheckLines(Check, Separator))
      Lines += Line + '\n';
    if (After.Options.MethodAsked || After.Options.OmegaAsked)
      for (const std::string& Line : ComparisonLines(Comparison, Separator))
        Lines += Line + '\n';
    if (HasPlain)
      Lines += PlainComparisonLine(Plain, Separator) + '\n';
    if (HasDecimal)
      Lines += DecimalReplayLine(Decimal, Separator) + '\n';
    WriteAll(STDERR_FILENO, Lines);
  }
  if (After.Report.File != nullptr) {
    std::string Report = ReportWithMethods(CheckReportJson(Check, Separator), Comparison);
    if (HasPlain)
      Report = WithMember(Report, "plain_double", PlainComparisonJson(Plain));
    if (HasDecimal)
      Report = WithMember(Report, "decimal", DecimalReplayJson(Decimal));
    Written = WriteOutput(After.Report, Report) && Written;
  }
  if (After.Reorder.File != nullptr) {
    if (Check.HasSystem && !Check.RowOrder.empty())
      Written = WriteOutput(After.Reorder, AnswerFileText(ReorderedAnswers(
                                               Platform.Start, Check.RowOrder, Separator))) &&
                Written;
    else
      WriteAll(STDERR_FILENO, std::string(Check.HasSystem ? "No row order makes the matrix "
                                                            "strictly diagonally dominant: "
                                                          : "There is no system to reorder: ") +
                                  After.Reorder.Path + " was not written\n");
  }
  // The step view last, after the transcript and everything else: of the
  // method asked for, else of the run's own sweeps.
  if (After.Options.Explain) {
    const TStepSource Source =
        After.Options.MethodAsked && !Comparison.Methods.empty()
            ? MethodStepSource(Platform.Start, Comparison.Methods[Index].Replay)
            : RunStepSource(Reached ? Platform.Start : TRunStart(), History, Check);
    Written = WriteExplained(After, Source, Separator) && Written;
  }
  return Written;
}

}  // namespace

int main(int Count, char** Arguments)
{
  PrepareConsole(Count, Arguments);
  std::ios::sync_with_stdio(false);

  const TCommandLine Line =
      ReadCommandLine(std::vector<std::string>(Arguments + 1, Arguments + Count), LocaleSeparator);
  if (!Line.Run) {
    WriteAll(STDOUT_FILENO, Line.Output);
    WriteAll(STDERR_FILENO, Line.Error);
    return Line.Status;
  }
  const char32_t Separator = Line.Options.Separator;
  TAfterRun After(Line.Options);

  // Every file is made before the first question; where one cannot be,
  // those made already are removed.
  for (TOutputFile* Output : After.Outputs())
    if (!OpenOutput(*Output)) {
      for (TOutputFile* Made : After.Outputs())
        CloseOutput(*Made, true);
      return 2;
    }

  TConsolePlatform Platform(Separator);
  int Status = 0;
  TRunOutcome Outcome;
  try {
    ExecuteRun(Platform);
    Outcome = RunOutcomeOf(LinearSystem, nullptr, Platform.ReachedSweeps);
  } catch (const EIterationStopped& Error) {
    // Stopped by Ctrl+C: the status of a program ended by SIGINT.
    WriteAll(STDERR_FILENO, ErrorBoxText(Error.Message()) + "\n");
    Status = 130;
    Outcome = RunOutcomeOf(LinearSystem, &Error, Platform.ReachedSweeps);
  } catch (const Exception& Error) {
    WriteAll(STDERR_FILENO, ErrorBoxText(Error.Message()) + "\n");
    Status = 1;
    Outcome = RunOutcomeOf(LinearSystem, &Error, Platform.ReachedSweeps);
  }
  try {
    if (!WriteAfterRun(Platform, After, Outcome, Separator))
      Status = Status == 0 ? 1 : Status;
  } catch (const EIterationStopped&) {
    Status = 130;  // Ctrl+C during the replay: as during the sweeps
  }
  // The trace and the tables stay even empty (a run without sweeps has no
  // history); a report, an answer file or a step view never does.
  for (TOutputFile* Output : After.Outputs())
    CloseOutput(*Output, Output == &After.Report || Output == &After.Reorder ||
                             Output == &After.ExplainFile);
  return Status;
}
