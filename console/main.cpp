// jacobi-console: the run in a terminal. Each dialog's answer is one line of
// standard input, an answer file as Answers.h reads it; each transcript line
// goes to standard output at once.

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include <unistd.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "Answers.h"
#include "ConsoleSystem.h"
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

constexpr std::string_view Usage =
    "usage: jacobi-console [--decimal-separator SEP] [--trace FILE] [--check]\n"
    "                      [--report FILE] [--reorder FILE]\n"
    "                      [--method gauss-seidel|jacobi|sor] [--omega W]\n"
    "Solves A·x = b by repeated sweeps, reading one answer per line of standard input\n"
    "and writing the transcript to standard output.\n"
    "  --decimal-separator SEP  the decimal separator, one character\n"
    "                           (default: the locale's LC_NUMERIC setting)\n"
    "  --trace FILE             write the run's history to FILE as CSV: a line a\n"
    "                           sweep, its iterate, largest change and residual\n"
    "  --check                  write a check of the system to standard error:\n"
    "                           the convergence criteria, both spectral radii,\n"
    "                           how the run ended and the rate of the changes\n"
    "  --report FILE            write the check to FILE as JSON\n"
    "  --reorder FILE           write the system with its rows in an order that\n"
    "                           makes the matrix strictly diagonally dominant to\n"
    "                           FILE, as answers (none where no order does)\n"
    "  --method NAME            the method whose sweeps --trace writes: gauss-seidel\n"
    "                           (the run's own order, the default), jacobi or sor;\n"
    "                           with --check, the three methods compared as well\n"
    "  --omega W                SOR's relaxation factor, 0 < W < 2 (default: the\n"
    "                           optimum estimated from the Jacobi radius, else 1);\n"
    "                           the report's SOR takes it whatever the method\n"
    "  --help                   show this text\n"
    "  --version                show the program's version\n";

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
      return std::string(Default);
    }
    // Each line is read as the window and the page read a line of an
    // answer file: getline takes off its LF, LineAnswer its final CR (of a
    // CR LF ending, or of a last line ending in a lone CR) and the first
    // line's byte-order mark.
    const bool FirstLine = !ReadAny;
    ReadAny = true;
    return std::string(LineAnswer(Line, FirstLine));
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
  std::string_view Option;  // "--trace"
  const char* What;         // "trace": the message's word for it
  const char* Path = nullptr;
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
  if (Output.Path == nullptr || (Output.File = OpenFile(Output.Path, "wb")) != nullptr)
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
    RemoveFile(Output.Path);
}

// Takes the value of the option Name ("--trace FILE" or "--trace=FILE") at
// Arguments[K] into Value: 1 taken, 0 not this option, -1 a usage error
// (no value, or an empty one).
int ValueOption(std::string_view Name, int Count, char** Arguments, int& K, const char*& Value)
{
  const std::string_view Argument = Arguments[K];
  if (Argument == Name) {
    if (K + 1 == Count)
      return -1;
    Value = Arguments[++K];
  } else if (Argument.starts_with(Name) && Argument.substr(Name.size()).starts_with("=")) {
    Value = Arguments[K] + Name.size() + 1;
  } else {
    return 0;
  }
  return *Value == '\0' ? -1 : 1;
}

// A relaxation factor as typed: a decimal number with "." or the decimal
// separator, an exponent allowed; false for anything else (a name such as
// "nan", a hexadecimal number, trailing text) or a factor outside (0, 2).
bool ReadOmega(std::string_view Text, char32_t Separator, double& Omega)
{
  std::string Number;
  for (const char Byte : Text) {
    if (Separator < 0x80 && Byte == char(Separator))
      Number += '.';
    else if ((Byte >= '0' && Byte <= '9') || Byte == '.' || Byte == 'e' || Byte == 'E' ||
             Byte == '+' || Byte == '-')
      Number += Byte;
    else
      return false;
  }
  char* End = nullptr;
  Omega = std::strtod(Number.c_str(), &End);
  return !Number.empty() && End == Number.c_str() + Number.size() && ValidOmega(Omega);
}

int UsageError()
{
  WriteAll(STDERR_FILENO, Usage);
  return 2;
}

// What the options ask for after the run, whatever ended it.
struct TAfterRun {
  bool Check = false;
  // --method or --omega was given: the trace is that method's, and the
  // check compares the three.
  bool MethodAsked = false;
  TMethod Method = TMethod::GaussSeidel;
  const char* OmegaText = nullptr;  // --omega's text, read once the separator is known
  bool HasOmega = false;
  double Omega = 1;
  TOutputFile Trace{"--trace", "trace"};
  TOutputFile Report{"--report", "report"};
  TOutputFile Reorder{"--reorder", "reordered system"};

  bool Any() const
  {
    return Check || Trace.File != nullptr || Report.File != nullptr || Reorder.File != nullptr;
  }
};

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
  TRunHistory History;
  if (Platform.ReachedSweeps)
    History = Interruptible(
        [&] { return ReplayRun(Platform.Start, LinearSystem.SweepCount, &Platform); });
  // The run's own history goes to the trace at once, unless the methods
  // are compared (the trace may be another method's).
  const bool Compared =
      After.MethodAsked || After.OmegaText != nullptr || After.Report.File != nullptr;
  bool Written = true;
  if (!Compared && Platform.ReachedSweeps)
    Written = WriteOutput(After.Trace, HistoryCsv(History, Separator));
  if (!Compared && !After.Check && After.Reorder.File == nullptr)
    return Written;  // the trace alone

  const TSystemCheck Check =
      Platform.ReachedSweeps ? CheckSystem(Platform.Start, History, &Outcome)
                             : CheckSystem(TRunStart(), TRunHistory(), &Outcome);
  // The three methods, SOR with --omega or the check's default.
  TMethodComparison Comparison;
  if (Compared && Platform.ReachedSweeps) {
    Comparison = Interruptible([&] {
      return CompareMethods(Platform.Start, History, Check,
                            After.HasOmega ? After.Omega : DefaultOmega(Check), &Platform);
    });
    // The method asked for, in the comparison's order; without a system
    // (no methods) the run's own history, as without --method.
    const std::size_t Index = After.Method == TMethod::Jacobi ? 1
                              : After.Method == TMethod::Sor  ? 2
                                                              : 0;
    const TRunHistory& Traced = !After.MethodAsked || Comparison.Methods.empty()
                                    ? History
                                    : Comparison.Methods[Index].Replay.History;
    Written = WriteOutput(After.Trace, HistoryCsv(Traced, Separator));
  }
  if (After.Check) {
    std::string Lines;
    for (const std::string& Line : CheckLines(Check, Separator))
      Lines += Line + '\n';
    if (After.MethodAsked || After.OmegaText != nullptr)
      for (const std::string& Line : ComparisonLines(Comparison, Separator))
        Lines += Line + '\n';
    WriteAll(STDERR_FILENO, Lines);
  }
  if (After.Report.File != nullptr)
    Written = WriteOutput(After.Report, ReportWithMethods(CheckReportJson(Check, Separator),
                                                          Comparison)) &&
              Written;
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
  return Written;
}

}  // namespace

int main(int Count, char** Arguments)
{
  PrepareConsole(Count, Arguments);
  std::ios::sync_with_stdio(false);

  bool HasSeparator = false;
  char32_t Separator = U'.';
  TAfterRun After;
  for (int K = 1; K < Count; ++K) {
    const std::string_view Argument = Arguments[K];
    std::string_view Value;
    if (Argument == "--help" || Argument == "-h") {
      WriteAll(STDOUT_FILENO, Usage);
      return 0;
    }
    if (Argument == "--version") {
      WriteAll(STDOUT_FILENO, "jacobi-console " JACOBI_VERSION "\n");
      return 0;
    }
    if (Argument == "--check") {
      After.Check = true;
      continue;
    }
    int Taken = 0;
    for (TOutputFile* Output : {&After.Trace, &After.Report, &After.Reorder})
      if (Taken == 0)
        Taken = ValueOption(Output->Option, Count, Arguments, K, Output->Path);
    const char* Method = nullptr;
    if (Taken == 0 && (Taken = ValueOption("--method", Count, Arguments, K, Method)) > 0) {
      if (!MethodFromName(Method, After.Method)) {
        WriteAll(STDERR_FILENO, std::string("Unknown method '") + Method +
                                    "': the methods are gauss-seidel, jacobi and sor\n");
        return 2;
      }
      After.MethodAsked = true;
    }
    if (Taken == 0)
      Taken = ValueOption("--omega", Count, Arguments, K, After.OmegaText);
    if (Taken < 0)
      return UsageError();
    if (Taken > 0)
      continue;
    if (Argument == "--decimal-separator") {
      if (K + 1 == Count)
        return UsageError();
      Value = Arguments[++K];
    } else if (Argument.starts_with("--decimal-separator=")) {
      Value = Argument.substr(std::strlen("--decimal-separator="));
    } else {
      return UsageError();
    }
    if (!SingleCharacter(Value, Separator))
      return UsageError();
    HasSeparator = true;
  }
  if (!HasSeparator)
    Separator = LocaleSeparator();
  if (After.OmegaText != nullptr) {
    if (!ReadOmega(After.OmegaText, Separator, After.Omega)) {
      WriteAll(STDERR_FILENO, std::string("The relaxation factor '") + After.OmegaText +
                                  "' is not a number between 0 and 2 (both excluded)\n");
      return 2;
    }
    After.HasOmega = true;
  }

  if (!OpenOutput(After.Trace) || !OpenOutput(After.Report) || !OpenOutput(After.Reorder)) {
    CloseOutput(After.Trace, true);
    CloseOutput(After.Report, true);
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
  CloseOutput(After.Trace, false);
  CloseOutput(After.Report, true);
  CloseOutput(After.Reorder, true);
  return Status;
}
