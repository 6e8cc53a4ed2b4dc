// The console's command line read into a value: each option in both its
// forms, and every way a command line ends before the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Options.h"

namespace {

using TArguments = std::vector<std::string>;

// Reads tables of argument lists with ReadCommandLine and checks the value it returns, with no
// console run started. A line that should run is flattened by Described into one string of what
// departs from the defaults, so a single comparison also catches an option set by mistake. A line
// that should end early is compared by status, output and error text. DotLocale answers with a
// point where a locale is asked for, which keeps the results independent of the machine's
// settings.
char32_t DotLocale()
{
  return U'.';
}

// What Options asks for beyond the defaults, in a fixed order: "" for none.
std::string Described(const TConsoleOptions& Options)
{
  std::ostringstream Text;
  // tellp is 0 until something is written, so the first part gets no space before it and each
  // later one gets exactly one.
  const auto Word = [&](const std::string& Part) { Text << (Text.tellp() > 0 ? " " : "") << Part; };
  const auto File = [&](const char* Name, const std::string& Path) {
    // An empty path counts as an option not given, so it adds nothing to the description.
    if (!Path.empty())
      Word(std::string(Name) + "=" + Path);
  };
  // The point counts as the default, so a line that asks for it explicitly is described like one
  // that does not.
  if (Options.Separator != U'.') {
    char Code[16];
    // At least four hex digits are written, so the comma, 0x2C, becomes U+002C. Even eight digits
    // with the prefix and the terminator take 11 of the 16 chars.
    std::snprintf(Code, sizeof Code, "U+%04X", unsigned(Options.Separator));
    Word(std::string("Separator=") + Code);
  }
  if (Options.Check)
    Word("Check");
  // The flag is tested and not the value, so a method shows whenever it was asked for, even if it
  // equals the default.
  if (Options.MethodAsked)
    Word(std::string("Method=") + MethodName(Options.Method));
  if (Options.OmegaAsked) {
    // The stream's default format writes the number and not its spelling: 2e-1 on the command line
    // comes out as 0.2.
    std::ostringstream Omega;
    Omega << Options.Omega;
    Word("Omega=" + Omega.str());
  }
  File("Trace", Options.Trace);
  File("Report", Options.Report);
  File("Reorder", Options.Reorder);
  if (Options.Explain)
    Word("Explain=" + std::to_string(Options.ExplainSweep) + ":" +
         std::to_string(Options.ExplainRow));
  File("ExplainFile", Options.ExplainFile);
  if (Options.Exact)
    Word("Exact");
  if (Options.PlainDouble)
    Word("PlainDouble");
  if (Options.HasDigits)
    Word("Digits=" + std::to_string(Options.Arithmetic.Digits));
  // Mode and rounding are compared with their defaults, without a flag as for the digits. Asking
  // for places or half-up would therefore leave no trace here, and the cases below use the other
  // values.
  if (Options.Arithmetic.Mode != TDigitsMode::Places)
    Word(std::string("Mode=") + DigitsModeName(Options.Arithmetic.Mode));
  if (Options.Arithmetic.Rounding != TDecimalRounding::HalfUp)
    Word(std::string("Rounding=") + DecimalRoundingName(Options.Arithmetic.Rounding));
  File("Latex", Options.Latex);
  File("Markdown", Options.Markdown);
  File("Tsv", Options.Tsv);
  return Text.str();
}

// A command line that must lead to a run, with the description its options must give.
struct TRunCase {
  TArguments Arguments;
  std::string Options;  // as Described writes them
};

TEST(ConsoleOptions, EachOptionInBothForms)
{
  // The bytes d9 ab are the UTF-8 form of U+066B, so that case covers a separator longer than one
  // byte. The sweep 2147483647 is the largest accepted; the refusals below include the number
  // after it. Expected words follow the order of Described, not that of the arguments: the last
  // case gives the method first, yet Check leads.
  const std::vector<TRunCase> Cases = {
      {{}, ""},
      {{"--decimal-separator", ","}, "Separator=U+002C"},
      {{"--decimal-separator=\xd9\xab"}, "Separator=U+066B"},
      {{"--check"}, "Check"},
      {{"--exact"}, "Exact"},
      {{"--plain-double"}, "PlainDouble"},
      {{"--trace", "t.csv"}, "Trace=t.csv"},
      {{"--trace=t.csv"}, "Trace=t.csv"},
      {{"--report", "r.json"}, "Report=r.json"},
      {{"--report=r.json"}, "Report=r.json"},
      {{"--reorder", "o.txt"}, "Reorder=o.txt"},
      {{"--reorder=o.txt"}, "Reorder=o.txt"},
      {{"--explain", "2:1"}, "Explain=2:1"},
      {{"--explain=2147483647:1"}, "Explain=2147483647:1"},
      {{"--explain-file", "e.txt"}, "ExplainFile=e.txt"},
      {{"--explain-file=e.txt"}, "ExplainFile=e.txt"},
      {{"--digits", "3"}, "Digits=3"},
      {{"--digits=15"}, "Digits=15"},
      {{"--digits-mode", "significant"}, "Mode=significant"},
      {{"--digits-mode=significant"}, "Mode=significant"},
      {{"--rounding", "half-even"}, "Rounding=half-even"},
      {{"--rounding=truncate"}, "Rounding=truncate"},
      {{"--method", "jacobi"}, "Method=jacobi"},
      {{"--method=gauss-seidel"}, "Method=gauss-seidel"},
      {{"--omega", "1.5"}, "Omega=1.5"},
      {{"--omega=2e-1"}, "Omega=0.2"},
      {{"--table-latex", "t.tex"}, "Latex=t.tex"},
      {{"--table-latex=t.tex"}, "Latex=t.tex"},
      {{"--table-markdown", "t.md"}, "Markdown=t.md"},
      {{"--table-markdown=t.md"}, "Markdown=t.md"},
      {{"--table-tsv", "t.tsv"}, "Tsv=t.tsv"},
      {{"--table-tsv=t.tsv"}, "Tsv=t.tsv"},
      // The factor is read with the separator, wherever that is given.
      {{"--omega", "1,25", "--decimal-separator", ","}, "Separator=U+002C Omega=1.25"},
      // The last of an option given twice is taken; a value is whatever
      // follows, an option's name too.
      {{"--trace", "a.csv", "--trace=b.csv"}, "Trace=b.csv"},
      {{"--trace", "--check"}, "Trace=--check"},
      {{"--method", "sor", "--omega", "1.1", "--check", "--report", "r.json"},
       "Check Method=sor Omega=1.1 Report=r.json"},
  };
  for (const TRunCase& Case : Cases) {
    SCOPED_TRACE(::testing::PrintToString(Case.Arguments));
    const TCommandLine Line = ReadCommandLine(Case.Arguments, DotLocale);
    // A line that does not run stops the whole test here and prints its error, since its options
    // would mean nothing; a wrong description below only fails its own case and the loop goes on.
    ASSERT_TRUE(Line.Run) << Line.Error;
    EXPECT_EQ(Described(Line.Options), Case.Options);
  }
}

TEST(ConsoleOptions, LocaleAskedOnlyWithoutASeparator)
{
  int Asked = 0;
  // Captures the counter by reference, so the calls below add up in one count. Its comma differs
  // from the default point, which makes its use visible in the description.
  const auto Locale = [&] {
    ++Asked;
    return U',';
  };
  // No separator is given, so the locale's comma is used and "1,5" reads as 1.5.
  EXPECT_EQ(Described(ReadCommandLine({"--omega", "1,5"}, Locale).Options),
            "Separator=U+002C Omega=1.5");
  EXPECT_EQ(Asked, 1);
  EXPECT_TRUE(ReadCommandLine({"--decimal-separator", "."}, Locale).Run);
  EXPECT_FALSE(ReadCommandLine({"-x"}, Locale).Run);
  // Still 1: neither the line with its own separator nor the one refused for -x asked the locale.
  EXPECT_EQ(Asked, 1);
}

// The pieces are joined as adjacent literals, so JACOBI_VERSION must be defined by the build as a
// quoted string.
const std::string Version = "jacobi-console " JACOBI_VERSION "\n";

// A command line that ends the program: its status, and its text on
// standard output or on standard error ("usage" for the usage text).
struct TEndCase {
  TArguments Arguments;
  int Status;
  std::string Output;
  std::string Error;
};

TEST(ConsoleOptions, EndsBeforeTheRun)
{
  const std::string Method =
      "Unknown method 'seidel': the methods are gauss-seidel, jacobi and sor\n";
  // Begins with the closing quote of the refused text, so each case writes only "The step '" and
  // its own value before it.
  const std::string NotAStep = "' is not SWEEP:ROW, two whole numbers from 1 (as 1:2)\n";
  // Pairs of bad arguments pin down which one is reported. With "seidel" before -x the method's
  // line wins, and with -x first the usage text does. A bad factor gives way to either, even when
  // it comes first, because a separator given later can still change how it reads. "1,5" is
  // refused here because DotLocale answers with a point.
  const std::vector<TEndCase> Cases = {
      // The first of -h, --help and --version answers.
      {{"--help"}, 0, "usage", ""},
      {{"-h"}, 0, "usage", ""},
      {{"--version"}, 0, Version, ""},
      {{"--check", "--version", "-x"}, 0, Version, ""},
      {{"--help", "--version"}, 0, "usage", ""},
      // An argument the console does not take: the usage text.
      {{"-x", "--help"}, 2, "", "usage"},
      {{"extra"}, 2, "", "usage"},
      {{"--check=yes"}, 2, "", "usage"},
      {{"--help=1"}, 2, "", "usage"},
      {{"--decimal-separator"}, 2, "", "usage"},
      {{"--decimal-separator", ",,"}, 2, "", "usage"},
      {{"--decimal-separator", ""}, 2, "", "usage"},
      {{"--decimal-separator="}, 2, "", "usage"},
      {{"--decimal-separator", "\xff"}, 2, "", "usage"},
      {{"--trace"}, 2, "", "usage"},
      {{"--trace="}, 2, "", "usage"},
      {{"--trace", ""}, 2, "", "usage"},
      {{"--table-tsv"}, 2, "", "usage"},
      {{"--explain"}, 2, "", "usage"},
      {{"--digits="}, 2, "", "usage"},
      {{"--method"}, 2, "", "usage"},
      {{"--omega="}, 2, "", "usage"},
      // A value that cannot be read: its line, at the argument that gives
      // it; the factor's once every argument is read.
      {{"--explain", "1"}, 2, "", "The step '1" + NotAStep},
      {{"--explain=0:1"}, 2, "", "The step '0:1" + NotAStep},
      {{"--explain", "2147483648:1"}, 2, "", "The step '2147483648:1" + NotAStep},
      {{"--digits", "16"}, 2, "", "The digits '16' are not a whole number from 1 to 15\n"},
      {{"--digits=3.5"}, 2, "", "The digits '3.5' are not a whole number from 1 to 15\n"},
      {{"--digits-mode", "decimal"}, 2, "",
       "Unknown digits mode 'decimal': the modes are places and significant\n"},
      {{"--rounding=half-down"}, 2, "",
       "Unknown rounding 'half-down': the roundings are half-up, half-even and truncate\n"},
      {{"--method", "seidel"}, 2, "", Method},
      {{"--method", "seidel", "-x"}, 2, "", Method},
      {{"-x", "--method", "seidel"}, 2, "", "usage"},
      {{"--omega", "2"}, 2, "",
       "The relaxation factor '2' is not a number between 0 and 2 (both excluded)\n"},
      {{"--omega", "1,5"}, 2, "",
       "The relaxation factor '1,5' is not a number between 0 and 2 (both excluded)\n"},
      {{"--omega", "x", "--method", "seidel"}, 2, "", Method},
      {{"--omega", "x", "-x"}, 2, "", "usage"},
  };
  for (const TEndCase& Case : Cases) {
    SCOPED_TRACE(::testing::PrintToString(Case.Arguments));
    const TCommandLine Line = ReadCommandLine(Case.Arguments, DotLocale);
    EXPECT_FALSE(Line.Run);
    EXPECT_EQ(Line.Status, Case.Status);
    // The word "usage" stands for a text checked by its beginning alone, so rewording the rest of
    // the usage does not touch these cases. Other texts must match in full, and an empty one
    // demands that nothing was written: a refusal must leave Output empty, and --help must leave
    // Error empty.
    const auto Expect = [](const std::string& Text, const std::string& Expected) {
      if (Expected == "usage")
        EXPECT_TRUE(Text.starts_with("usage: jacobi-console [--decimal-separator SEP]")) << Text;
      else
        EXPECT_EQ(Text, Expected);
    };
    Expect(Line.Output, Case.Output);
    Expect(Line.Error, Case.Error);
  }
}

// The usage text names every option the console takes, -h beside --help.
TEST(ConsoleOptions, UsageNamesEveryOption)
{
  const std::string Usage = ReadCommandLine({"--help"}, DotLocale).Output;
  // The spaces around each entry are part of the search: "  --explain SWEEP:ROW " cannot be
  // satisfied by the line of --explain-file, nor "  --digits T " by that of --digits-mode.
  for (const char* Option :
       {"  --decimal-separator SEP ", "  --trace FILE ", "  --check ", "  --report FILE ",
        "  --reorder FILE ", "  --method NAME ", "  --omega W ", "  --explain SWEEP:ROW ",
        "  --explain-file FILE ", "  --exact ", "  --digits T ", "  --digits-mode MODE ",
        "  --rounding MODE ", "  --plain-double ", "  --table-latex FILE ",
        "  --table-markdown FILE ", "  --table-tsv FILE ", "  -h, --help ", "  --version "}) {
    // The comparison below would report only positions, so the trace names the option that was not
    // found.
    SCOPED_TRACE(Option);
    EXPECT_NE(Usage.find(Option), std::string::npos);
  }
}

}  // namespace
