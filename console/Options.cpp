/*
 * Turns the program's arguments into either the options of a run or an early end with a status and
 * text. ReadCommandLine makes one pass, offering each argument first to the switches and then to
 * the options that take a value, and ValueOption moves the shared index K past a value given as a
 * separate argument. Small readers check the typed values, and a bad one returns at once through
 * Refused or UsageError. The relaxation factor is the exception: its text is kept until the pass
 * is over, because the separator it is written with may come later or from the locale.
 */
#include "Options.h"

#include <cstdlib>
#include <string_view>

#include "numbers/NumberText.h"

namespace {

// Serves both --help, on standard output with status 0, and usage errors, on standard error with
// status 2. The limits and defaults in it are plain text, so a change to the readers below or to
// TConsoleOptions has to be made here too.
constexpr std::string_view Usage =
    "usage: jacobi-console [--decimal-separator SEP] [--trace FILE] [--check]\n"
    "                      [--report FILE] [--reorder FILE]\n"
    "                      [--method gauss-seidel|jacobi|sor] [--omega W]\n"
    "                      [--explain SWEEP:ROW] [--explain-file FILE] [--exact]\n"
    "                      [--digits T] [--digits-mode places|significant]\n"
    "                      [--rounding half-up|half-even|truncate] [--plain-double]\n"
    "                      [--table-latex FILE] [--table-markdown FILE] [--table-tsv FILE]\n"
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
    "  --explain SWEEP:ROW      after the transcript, that row of that sweep step by\n"
    "                           step: the formula, each product and partial sum with\n"
    "                           its rounding, the quotient's store, the change\n"
    "  --explain-file FILE      write the step view to FILE instead\n"
    "  --exact                  --trace writes every number's exact decimal value\n"
    "  --digits T               --trace writes the sweeps in decimal arithmetic with T\n"
    "                           digits (1 to 15), from the answers as typed\n"
    "  --digits-mode MODE       places (the default) or significant\n"
    "  --rounding MODE          half-up (the default), half-even or truncate\n"
    "  --plain-double           with --check and --report, the sweeps in plain double\n"
    "                           (no extended intermediates) beside the run's\n"
    "  --table-latex FILE       write the history's table as a LaTeX tabular\n"
    "  --table-markdown FILE    write it as a Markdown table\n"
    "  --table-tsv FILE         write it as tab-separated text for a spreadsheet\n"
    "  -h, --help               show this text\n"
    "  --version                show the program's version\n";

// The options that name a file, in the order the run makes them.
struct TFileOption {
  std::string_view Name;
  // A pointer to a member, so one loop can store each path in its own field through
  // Options.*File.Path. A new file option without other rules needs only its field and a row here
  // to be read.
  std::string TConsoleOptions::*Path;
};
constexpr TFileOption FileOptions[] = {
    {"--trace", &TConsoleOptions::Trace},       {"--report", &TConsoleOptions::Report},
    {"--reorder", &TConsoleOptions::Reorder},   {"--explain-file", &TConsoleOptions::ExplainFile},
    {"--table-latex", &TConsoleOptions::Latex}, {"--table-markdown", &TConsoleOptions::Markdown},
    {"--table-tsv", &TConsoleOptions::Tsv},
};

// Whether the value of the option Name ("--trace FILE" or "--trace=FILE")
// is at Arguments[K]: 1 taken into Value (K past it), 0 not this option,
// -1 a usage error (no value, or an empty one).
int ValueOption(std::string_view Name, const std::vector<std::string>& Arguments, std::size_t& K,
                std::string& Value)
{
  const std::string_view Argument = Arguments[K];
  if (Argument == Name) {
    if (K + 1 == Arguments.size())
      return -1;
    // The next argument is taken whatever it looks like: "--trace --check" names a file called
    // "--check" and does not turn the check on.
    Value = Arguments[++K];
  } else if (Argument.starts_with(Name) && Argument.substr(Name.size()).starts_with("=")) {
    // Skips the name and its "=", so "--trace=a=b" gives "a=b". Requiring the "=" right after the
    // name keeps "--digits" from claiming "--digits-mode=places".
    Value = Argument.substr(Name.size() + 1);
  } else {
    return 0;
  }
  return Value.empty() ? -1 : 1;
}

// SWEEP:ROW as typed: two whole numbers from 1 to 2147483647; false for
// anything else.
bool ReadStep(std::string_view Text, std::int32_t& Sweep, std::int32_t& Row)
{
  // Splits at the first colon. A second one stays in the row's text and fails the digit test, so
  // "1:2:3" is refused.
  const std::size_t Colon = Text.find(':');
  if (Colon == std::string_view::npos)
    return false;
  const auto Whole = [](std::string_view Digits, std::int32_t& Value) {
    // Ten digits are enough for 2147483647, and the largest ten-digit number fits a long long, so
    // stoll cannot throw here. Signs and spaces are refused as well, since only digits pass.
    if (Digits.empty() || Digits.size() > 10 ||
        Digits.find_first_not_of("0123456789") != std::string_view::npos)
      return false;
    const long long Read = std::stoll(std::string(Digits));
    // Checked before the narrowing to 32 bits: 2147483648 has ten digits and gets this far, but
    // would not fit.
    if (Read < 1 || Read > 2147483647)
      return false;
    Value = std::int32_t(Read);
    return true;
  };
  return Whole(Text.substr(0, Colon), Sweep) && Whole(Text.substr(Colon + 1), Row);
}

// --digits' T: a whole number from 1 to 15.
bool ReadDigits(std::string_view Text, int& Digits)
{
  // At most two digits reach stoi, so it cannot throw; "07" reads as 7, while "007" is refused for
  // its length.
  if (Text.empty() || Text.size() > 2 ||
      Text.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  Digits = std::stoi(std::string(Text));
  return Digits >= MinDecimalDigits && Digits <= MaxDecimalDigits;
}

// A relaxation factor as typed: a decimal number with "." or the decimal
// separator, an exponent allowed; false for anything else (a name such as
// "nan", a hexadecimal number, trailing text) or a factor outside (0, 2).
bool ReadOmega(std::string_view Text, char32_t Separator, double& Omega)
{
  std::string Number;
  for (const char Byte : Text) {
    // Compares single bytes, so only an ASCII separator can be turned into the point. With a
    // separator from 0x80 up, the factor has to be written with "."; its bytes are refused below.
    if (Separator < 0x80 && Byte == char(Separator))
      Number += '.';
    else if ((Byte >= '0' && Byte <= '9') || Byte == '.' || Byte == 'e' || Byte == 'E' ||
             Byte == '+' || Byte == '-')
      Number += Byte;
    else
      return false;
  }
  char* End = nullptr;
  // With the separator ',', "1,5" arrives here as "1.5". strtod follows LC_NUMERIC, so this relies
  // on the "C" numeric locale, which main's LocaleSeparator sets again before it returns.
  Omega = std::strtod(Number.c_str(), &End);
  // strtod stops at the first character it cannot use, so End must be at the end of the text: "1e"
  // or "1.2.3" is read only in part and refused.
  return !Number.empty() && End == Number.c_str() + Number.size() && ValidOmega(Omega);
}

// Leaves Run false, which is how main knows to write the two texts and return Status instead of
// starting a run.
TCommandLine Ended(int Status, std::string_view Output, std::string_view Error)
{
  TCommandLine Ending;
  Ending.Status = Status;
  Ending.Output = Output;
  Ending.Error = Error;
  return Ending;
}

TCommandLine UsageError()
{
  return Ended(2, "", Usage);
}

TCommandLine Refused(std::string Line)
{
  return Ended(2, "", Line + "\n");
}

}  // namespace

// A repeated option overwrites the earlier value, so the last one counts, but each value other
// than the factor's must be valid when it is met. Arguments after the one that ends the reading
// are not looked at: "--help --bogus" shows the help, "--bogus --help" the usage error.
TCommandLine ReadCommandLine(const std::vector<std::string>& Arguments,
                             const std::function<char32_t()>& LocaleSeparator)
{
  TConsoleOptions Options;
  bool HasSeparator = false;
  std::string OmegaText;
  for (std::size_t K = 0; K < Arguments.size(); ++K) {
    const std::string_view Argument = Arguments[K];
    // Step 1: the options that end the program at once, and the switches.
    if (Argument == "--help" || Argument == "-h")
      return Ended(0, Usage, "");
    if (Argument == "--version")
      return Ended(0, "jacobi-console " JACOBI_VERSION "\n", "");
    // The conditional yields the chosen field itself, not a copy, so the assignment sets that
    // switch.
    if (Argument == "--check" || Argument == "--exact" || Argument == "--plain-double") {
      (Argument == "--check"   ? Options.Check
       : Argument == "--exact" ? Options.Exact
                               : Options.PlainDouble) = true;
      continue;
    }
    // Step 2: the options with a value, each value read where it is given.
    int Taken = 0;
    // Taken guards every later test too. Once an option has matched, K may stand on its value, and
    // without the guard the value in "--trace --report" would be tested as an option in its turn.
    for (const TFileOption& File : FileOptions)
      if (Taken == 0)
        Taken = ValueOption(File.Name, Arguments, K, Options.*File.Path);
    std::string Value;
    // Taken is assigned inside the condition, so -1 for a missing value skips this block and all
    // the later options and reaches the usage error at the end of the round.
    if (Taken == 0 && (Taken = ValueOption("--explain", Arguments, K, Value)) > 0) {
      if (!ReadStep(Value, Options.ExplainSweep, Options.ExplainRow))
        return Refused("The step '" + Value +
                       "' is not SWEEP:ROW, two whole numbers from 1 (as 1:2)");
      Options.Explain = true;
    }
    if (Taken == 0 && (Taken = ValueOption("--digits", Arguments, K, Value)) > 0) {
      if (!ReadDigits(Value, Options.Arithmetic.Digits))
        return Refused("The digits '" + Value + "' are not a whole number from 1 to 15");
      Options.HasDigits = true;
    }
    if (Taken == 0 && (Taken = ValueOption("--digits-mode", Arguments, K, Value)) > 0 &&
        !DigitsModeFromName(Value, Options.Arithmetic.Mode))
      return Refused("Unknown digits mode '" + Value + "': the modes are places and significant");
    if (Taken == 0 && (Taken = ValueOption("--rounding", Arguments, K, Value)) > 0 &&
        !DecimalRoundingFromName(Value, Options.Arithmetic.Rounding))
      return Refused("Unknown rounding '" + Value +
                     "': the roundings are half-up, half-even and truncate");
    if (Taken == 0 && (Taken = ValueOption("--method", Arguments, K, Value)) > 0) {
      if (!MethodFromName(Value, Options.Method))
        return Refused("Unknown method '" + Value +
                       "': the methods are gauss-seidel, jacobi and sor");
      Options.MethodAsked = true;
    }
    // Only the text is stored; in "--omega 1,5 --decimal-separator ," the comma has no meaning
    // yet.
    if (Taken == 0 && (Taken = ValueOption("--omega", Arguments, K, OmegaText)) > 0)
      Options.OmegaAsked = true;
    if (Taken == 0 && (Taken = ValueOption("--decimal-separator", Arguments, K, Value)) > 0) {
      if (!SingleCharacter(Value, Options.Separator))
        return UsageError();
      HasSeparator = true;
    }
    // 0 means that no option claimed the argument, -1 that one did but had no value.
    if (Taken <= 0)
      return UsageError();
  }
  // Step 3: what needs every argument read: the separator, then the
  // factor written with it.
  if (!HasSeparator)
    Options.Separator = LocaleSeparator();
  // Tested only when --omega was given; otherwise OmegaText is empty, which ReadOmega would
  // refuse, and Omega keeps its default.
  if (Options.OmegaAsked && !ReadOmega(OmegaText, Options.Separator, Options.Omega))
    return Refused("The relaxation factor '" + OmegaText +
                   "' is not a number between 0 and 2 (both excluded)");
  TCommandLine Run;
  Run.Run = true;
  Run.Options = std::move(Options);
  return Run;
}
