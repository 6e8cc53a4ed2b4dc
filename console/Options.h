// jacobi-console's command line, read into a value before the first
// question: what the run is asked to write beside the transcript, or the
// text and status the program ends with instead.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "methods/MethodReplay.h"
#include "work/DecimalReplay.h"

// What the options ask of a run. A file's path is "" where its option was
// not given (an empty path is refused).
struct TConsoleOptions {
  char32_t Separator = U'.';  // --decimal-separator, else the locale's
  bool Check = false;         // --check
  // --method was given: the trace is that method's, and the check
  // compares the three.
  bool MethodAsked = false;
  TMethod Method = TMethod::GaussSeidel;
  bool OmegaAsked = false;  // --omega was given (the methods are compared)
  double Omega = 1;         // --omega's factor, read with Separator
  std::string Trace;        // --trace
  std::string Report;       // --report
  std::string Reorder;      // --reorder
  // --explain SWEEP:ROW, and where the view goes (standard output without
  // --explain-file).
  bool Explain = false;
  std::int32_t ExplainSweep = 0;
  std::int32_t ExplainRow = 0;
  std::string ExplainFile;
  bool Exact = false;        // --exact: the trace's numbers exactly
  bool PlainDouble = false;  // --plain-double
  // --digits T: the trace is the decimal replay's, in this arithmetic
  // (--digits-mode and --rounding choose the rest).
  bool HasDigits = false;
  TDecimalArithmetic Arithmetic;
  std::string Latex;     // --table-latex
  std::string Markdown;  // --table-markdown
  std::string Tsv;       // --table-tsv
};

// How a command line ends: a run with Options, or the program's end with
// Status, Output written on standard output (--help's and --version's
// texts) and Error on standard error (the usage text, or the one line that
// says why an option's value is refused).
struct TCommandLine {
  bool Run = false;
  TConsoleOptions Options;
  int Status = 0;
  std::string Output;
  std::string Error;
};

// Reads Arguments (the program's name left out) in order, each option as
// "--name VALUE" or "--name=VALUE". The first of -h, --help and --version
// ends with status 0; an unknown argument, a missing or empty value or a
// separator that is not one character ends with status 2 and the usage
// text; a step, digits, mode, rounding, method or factor that cannot be
// read ends with status 2 and its line, at the argument that gives it
// (the factor's once every argument is read, as it needs the separator).
// LocaleSeparator is asked once, only when every argument is taken and
// none gives the separator. Opens no file: a path is checked only when the
// run makes its file.
TCommandLine ReadCommandLine(const std::vector<std::string>& Arguments,
                             const std::function<char32_t()>& LocaleSeparator);
