// jacobi-console: the run in a terminal. Each dialog's answer is one line of
// standard input, an answer file as Answers.h reads it; each transcript line
// goes to standard output at once.

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include <signal.h>
#include <unistd.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "Answers.h"
#include "Errors.h"
#include "LinearSystem.h"
#include "Run.h"
#include "history/RunHistory.h"
#include "history/SystemCheck.h"
#include "numbers/NumberText.h"

namespace {

constexpr std::string_view Usage =
    "usage: jacobi-console [--decimal-separator SEP] [--trace FILE] [--check]\n"
    "Solves A·x = b by repeated sweeps, reading one answer per line of standard input\n"
    "and writing the transcript to standard output.\n"
    "  --decimal-separator SEP  the decimal separator, one character\n"
    "                           (default: the locale's LC_NUMERIC setting)\n"
    "  --trace FILE             write the run's history to FILE as CSV: a line a\n"
    "                           sweep, its iterate, largest change and residual\n"
    "  --check                  write a check of the system to standard error:\n"
    "                           diagonal dominance and the rate of the changes\n"
    "  --help                   show this text\n"
    "  --version                show the program's version\n";

// Raised when the transcript cannot be written (a closed pipe, a full disk).
class EWriteError : public Exception {
public:
  using Exception::Exception;
};

// Set by Ctrl+C while the run sweeps.
volatile std::sig_atomic_t Interrupted = 0;

extern "C" void OnInterrupt(int)
{
  Interrupted = 1;
}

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
      throw EWriteError(std::string("Cannot write the transcript: ") + std::strerror(errno));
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

  bool ContinueSweeps(std::int32_t, std::int32_t) override { return Interrupted == 0; }

  void EndSweeps() override { ReleaseInterrupt(); }

  // Ctrl+C stops what is between these two (the sweeps, a history's
  // replay) instead of ending the program.
  void CatchInterrupt()
  {
    Interrupted = 0;
    struct sigaction Action = {};
    Action.sa_handler = OnInterrupt;
    sigemptyset(&Action.sa_mask);
    ::sigaction(SIGINT, &Action, &Previous);
  }

  void ReleaseInterrupt() { ::sigaction(SIGINT, &Previous, nullptr); }

  TRunStart Start;
  bool ReachedSweeps = false;

private:
  struct sigaction Previous = {};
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

// The line that tells why the trace file at Path cannot be written, from
// errno.
void TraceError(const char* Path)
{
  WriteAll(STDERR_FILENO,
           std::string("Cannot write the trace ") + Path + ": " + std::strerror(errno) + "\n");
}

int UsageError()
{
  WriteAll(STDERR_FILENO, Usage);
  return 2;
}

// After a run that reached its sweeps (whatever ended it): its history,
// made again from the same system, into Trace as CSV, and the check of the
// system on standard error. False when Trace cannot be written; raises
// EIterationStopped when Ctrl+C stops the replay (nothing is written then).
bool WriteHistory(TConsolePlatform& Platform, std::FILE* Trace, bool Check, char32_t Separator)
{
  if (!Platform.ReachedSweeps)
    return true;
  Platform.CatchInterrupt();
  TRunHistory History;
  try {
    History = ReplayRun(Platform.Start, LinearSystem.SweepCount, &Platform);
  } catch (...) {
    Platform.ReleaseInterrupt();
    throw;
  }
  Platform.ReleaseInterrupt();
  if (Check) {
    std::string Lines;
    for (const std::string& Line : CheckLines(CheckSystem(Platform.Start, History), Separator))
      Lines += Line + '\n';
    WriteAll(STDERR_FILENO, Lines);
  }
  if (Trace == nullptr)
    return true;
  const std::string Csv = HistoryCsv(History, Separator);
  return std::fwrite(Csv.data(), 1, Csv.size(), Trace) == Csv.size() && std::fflush(Trace) == 0;
}

}  // namespace

int main(int Count, char** Arguments)
{
  // A closed standard output must end the run with an error, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);

  bool HasSeparator = false;
  char32_t Separator = U'.';
  const char* TracePath = nullptr;
  bool Check = false;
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
      Check = true;
      continue;
    }
    if (Argument == "--trace" || Argument.starts_with("--trace=")) {
      if (Argument == "--trace" && K + 1 == Count)
        return UsageError();
      TracePath = Argument == "--trace" ? Arguments[++K] : Arguments[K] + std::strlen("--trace=");
      if (*TracePath == '\0')
        return UsageError();
      continue;
    }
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

  // The trace file is made before the first question, so that a path that
  // cannot be written is told before any answer is typed.
  std::FILE* Trace = nullptr;
  if (TracePath != nullptr && (Trace = std::fopen(TracePath, "wb")) == nullptr) {
    TraceError(TracePath);
    return 2;
  }

  TConsolePlatform Platform(Separator);
  int Status = 0;
  try {
    ExecuteRun(Platform);
  } catch (const EIterationStopped& Error) {
    // Stopped by Ctrl+C: the status of a program ended by SIGINT.
    WriteAll(STDERR_FILENO, ErrorBoxText(Error.Message()) + "\n");
    Status = 130;
  } catch (const Exception& Error) {
    WriteAll(STDERR_FILENO, ErrorBoxText(Error.Message()) + "\n");
    Status = 1;
  }
  try {
    if ((Trace != nullptr || Check) && !WriteHistory(Platform, Trace, Check, Separator)) {
      TraceError(TracePath);
      Status = Status == 0 ? 1 : Status;
    }
  } catch (const EIterationStopped&) {
    Status = 130;  // Ctrl+C during the replay: as during the sweeps
  }
  if (Trace != nullptr)
    std::fclose(Trace);
  return Status;
}
