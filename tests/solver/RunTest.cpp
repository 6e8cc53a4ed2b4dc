/*
 * Drives ExecuteRun from the first dialog to the last transcript line with an in-memory front end
 * that feeds it prepared answers. RunToEnd turns the solver's exceptions into a class name and
 * message, so a test can compare the outcome, the recorded lines and the dialogs side by side.
 * Runs share the global LinearSystem, which some tests read afterwards and others use to show that
 * one run does not disturb the next. The last tests check that the caller's floating-point
 * environment survives a run and does not influence it.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <string>
#include <vector>

#include "Errors.h"
#include "LinearSystem.h"
#include "RecordingPlatform.h"
#include "Run.h"

namespace {

// The rules framing matrix rows and results. They must stay above WorkedTranscript, which copies
// R43 and R23 during its own initialisation; within one source file that runs in order of
// definition.
const std::string R43(43, '-');
const std::string R23(23, '-');

// In dialog order: the order, each row's coefficients followed by its right-hand side, the sweep
// limit, the guess and the tolerance. The system is 4x + y = 1, 2x + 3y = 2, with the exact
// solution 0.1 and 0.6.
const std::vector<std::string> WorkedAnswers = {"2", "4", "1", "1", "2", "3", "2",
                                                "25", "0", "0", "0,0001"};
// Compared byte for byte, so the spelling belongs to the expectation: "iteraçoes" here and
// "iterações" in a dialog caption are both deliberate parts of the checks. Using each new x1 at
// once for x2 divides the error by 6 per sweep. In sweep 6 x1 moves by about 0.00096 / 10, the
// first change below 0.0001; in sweep 5 it still moved by about 0.00058.
const std::vector<std::string> WorkedTranscript = {
    "A ordem da matriz é 2",
    R43,
    "a[1,1]= 4",
    "a[1,2]= 1",
    "b[1]= 1",
    R43,
    R43,
    "a[2,1]= 2",
    "a[2,2]= 3",
    "b[2]= 2",
    R43,
    "",
    "Número de iteraçoes = 25",
    "",
    "Solução inicial",
    "x[1]= 0",
    "x[2]= 0",
    "Tolerância = 0,0001",
    R23,
    "Solução",
    R23,
    "x1=0,100019290123457",
    R23,
    "Foram necessárias 6 iteraçoes com a tolerância dada",
    "x2=0,599987139917695",
    R23,
    "Foram necessárias 6 iteraçoes com a tolerância dada",
};

// Runs and returns the error's class name and message ("" when none).
struct TOutcome {
  std::string Class;
  std::string Message;
};

// An exception of a type not listed here passes through and fails the test. A normal end gives two
// empty strings, so checking for an empty Message is enough to show that the run finished.
TOutcome RunToEnd(TRecordingPlatform& Platform)
{
  try {
    ExecuteRun(Platform);
  } catch (const EConvertError& Error) {
    return {"EConvertError", Error.Message()};
  } catch (const EZeroDivide& Error) {
    return {"EZeroDivide", Error.Message()};
  } catch (const EInvalidOp& Error) {
    return {"EInvalidOp", Error.Message()};
  } catch (const EOverflow& Error) {
    return {"EOverflow", Error.Message()};
  } catch (const ERangeError& Error) {
    return {"ERangeError", Error.Message()};
  } catch (const EIterationStopped& Error) {
    return {"EIterationStopped", Error.Message()};
  }
  return {};
}

// A front end that stops the sweeps at its first look, and counts how the
// sweeps were opened and closed around it.
class TStoppingPlatform : public TRecordingPlatform {
public:
  using TRecordingPlatform::TRecordingPlatform;

  // The calls are joined into one string, so a single comparison checks their order as well as
  // their number.
  void BeginSweeps() override { Events += "begin "; }
  bool ContinueSweeps(std::int32_t, std::int32_t) override
  {
    Events += "look ";
    return false;
  }
  void EndSweeps() override { Events += "end"; }

  std::string Events;
};

TEST(ExecuteRun, WorkedTranscriptLineForLine)
{
  TRecordingPlatform Platform(WorkedAnswers);
  const TOutcome Outcome = RunToEnd(Platform);
  EXPECT_EQ(Outcome.Message, "");
  EXPECT_EQ(Platform.Lines, WorkedTranscript);

  const std::vector<std::pair<std::string, std::string>> Expected = {
      {"Ordem da Matriz = ", "Ordem"}, {"Matriz", "a[1,1]"}, {"Matriz", "a[1,2]"},
      {"Vetor b", "b[1]"},             {"Matriz", "a[2,1]"}, {"Matriz", "a[2,2]"},
      {"Vetor b", "b[2]"},             {"Número de iterações", ""},
      {"Solução inicial", "x1"},       {"Solução inicial", "x2"},
      {"Tolerância", ""}};
  // The size is asserted first because the loop indexes both lists. Eleven dialogs match the
  // eleven answers, so none was left over or replaced by a default.
  ASSERT_EQ(Platform.Dialogs.size(), Expected.size());
  for (std::size_t K = 0; K < Expected.size(); ++K) {
    EXPECT_EQ(Platform.Dialogs[K].Caption, Expected[K].first);
    EXPECT_EQ(Platform.Dialogs[K].Prompt, Expected[K].second);
  }
  EXPECT_EQ(LinearSystem.SweepCount, 6);
}

TEST(ExecuteRun, DialogAndLineCountsForEveryOrder)
{
  // A diagonal system: x = 1 after one sweep, converged after two.
  for (int N = 1; N <= MaxOrder; ++N) {
    std::vector<std::string> Answers = {std::to_string(N)};
    for (int I = 1; I <= N; ++I) {
      for (int J = 1; J <= N; ++J)
        Answers.push_back(I == J ? "2" : "0");
      Answers.push_back("2");
    }
    Answers.push_back("10");
    for (int I = 1; I <= N; ++I)
      Answers.push_back("0");
    Answers.push_back("0,5");
    TRecordingPlatform Platform(Answers);
    ASSERT_EQ(RunToEnd(Platform).Message, "") << "order " << N;
    // One dialog each for the order, the sweep limit and the tolerance, N × N for the matrix, and
    // N each for the right-hand side and the guess. For N = 2 that is 4 + 4 + 3 = 11.
    EXPECT_EQ(int(Platform.Dialogs.size()), N * N + 2 * N + 3) << "order " << N;
    // A row takes N + 3 lines with its two rules, an unknown takes one guess line and three result
    // lines, and nine lines do not depend on N. For N = 2 that gives 4 + 14 + 9 = 27, the length
    // of WorkedTranscript.
    ASSERT_EQ(int(Platform.Lines.size()), N * N + 7 * N + 9) << "order " << N;
    EXPECT_EQ(Platform.Lines.back(), "Foram necessárias 2 iteraçoes com a tolerância dada");
    EXPECT_EQ(Platform.Lines[Platform.Lines.size() - 3], "x" + std::to_string(N) + "=1");
  }
}

TEST(ExecuteRun, OrderZeroOrNegativeAsksThreeDialogs)
{
  // Without rows or unknowns, the order, the sweep limit and the tolerance are still asked, and
  // the fixed nine lines remain. A negative order is echoed as typed and otherwise behaves like
  // zero.
  for (const std::string Order : {"0", "-2"}) {
    TRecordingPlatform Platform({Order, "5", "1"});
    EXPECT_EQ(RunToEnd(Platform).Message, "");
    EXPECT_EQ(Platform.Dialogs.size(), 3u);
    EXPECT_EQ(Platform.Lines,
              (std::vector<std::string>{"A ordem da matriz é " + std::string(Order), "",
                                        "Número de iteraçoes = 5", "", "Solução inicial",
                                        "Tolerância = 1", R23, "Solução", R23}));
  }
}

TEST(ExecuteRun, NoSweepKeepsTheGuess)
{
  // With a limit of -1 no sweep runs, so the result is the guess 1,5 and not the solution 4 / 2 =
  // 2.
  TRecordingPlatform Platform({"1", "2", "4", "-1", "1,5", "0,1"});
  EXPECT_EQ(RunToEnd(Platform).Message, "");
  EXPECT_EQ(Platform.Lines[Platform.Lines.size() - 3], "x1=1,5");
  EXPECT_EQ(Platform.Lines.back(), "Foram necessárias 0 iteraçoes com a tolerância dada");
}

TEST(ExecuteRun, EchoesTheStoredValues)
{
  // The lines must show what was stored and not what was typed: "$10" comes back as 16, "1,50" as
  // 1,5, and 1e-400 as 0 because it is too small for a double.
  TRecordingPlatform Platform({" $1", "007", "1,50", "$10", "1e-400", " 1e3 "});
  EXPECT_EQ(RunToEnd(Platform).Message, "");
  ASSERT_EQ(Platform.Lines.size(), 17u);
  EXPECT_EQ(Platform.Lines[0], "A ordem da matriz é 1");
  EXPECT_EQ(Platform.Lines[2], "a[1,1]= 7");
  EXPECT_EQ(Platform.Lines[3], "b[1]= 1,5");
  EXPECT_EQ(Platform.Lines[6], "Número de iteraçoes = 16");
  EXPECT_EQ(Platform.Lines[9], "x[1]= 0");
  EXPECT_EQ(Platform.Lines[10], "Tolerância = 1000");
}

TEST(ExecuteRun, ErrorsEndTheRunAndKeepTheLines)
{
  // Lines and Dialogs are the counts at the moment the run ends. The dialog whose answer failed is
  // included, but its echo line is not.
  struct TCase {
    std::vector<std::string> Answers;
    std::string Class;
    std::string Message;
    std::size_t Lines;
    std::size_t Dialogs;
  };
  const std::string Bad = "'' is not a valid floating point value";
  // Which error appears depends on the stage that fails. 1e309 can be read as extended but does
  // not fit a double, so it overflows; 1e5000 is already refused as text. In the sweeps, 1 / 0 is
  // a division by zero, 0 / 0 an invalid operation, and 1e300 / 1e-300 overflows.
  for (const TCase& Case : std::vector<TCase>{
           {{"12 "}, "EConvertError", "''12 '' is not a valid integer value", 0, 1},
           {{"12.0"}, "EConvertError", "''12.0'' is not a valid integer value", 0, 1},
           {{}, "EConvertError", "'''' is not a valid integer value", 0, 1},
           {{"101"}, "ERangeError", "The order 101 exceeds the maximum of 100", 0, 1},
           {{"$FF"}, "ERangeError", "The order 255 exceeds the maximum of 100", 0, 1},
           {{"1", "1.5"}, "EConvertError", "'1.5' is not a valid floating point value", 2, 2},
           {{"1", "1e309"}, "EOverflow", "Floating point overflow", 2, 2},
           {{"1", "-1e309"}, "EOverflow", "Floating point overflow", 2, 2},
           {{"1", "1e5000"}, "EConvertError", "'1e5000' is not a valid floating point value", 2, 2},
           // Cancel at a[2,1]: the transcript ends with the two rules between rows.
           {{"2", "4", "1", "1"}, "EConvertError", Bad, 7, 5},
           {{"1", "1", "1", "x"}, "EConvertError", "''x'' is not a valid integer value", 6, 4},
           {{"1", "1", "1", "3", "0", "1e999"}, "EOverflow", "Floating point overflow", 10, 6},
           {{"1", "0", "1", "3", "0", "0,1"}, "EZeroDivide", "Floating point division by zero", 11, 6},
           {{"1", "0", "0", "3", "0", "0,1"}, "EInvalidOp", "Invalid floating point operation", 11, 6},
           {{"1", "1e-300", "1e300", "3", "0", "0,1"}, "EOverflow", "Floating point overflow", 11, 6},
       }) {
    SCOPED_TRACE(Case.Message);
    TRecordingPlatform Platform(Case.Answers);
    const TOutcome Outcome = RunToEnd(Platform);
    EXPECT_EQ(Outcome.Class, Case.Class);
    EXPECT_EQ(Outcome.Message, Case.Message);
    EXPECT_EQ(Platform.Lines.size(), Case.Lines);
    EXPECT_EQ(Platform.Dialogs.size(), Case.Dialogs);
  }
}

TEST(ExecuteRun, StoppedSweepsEndTheRunWithoutResults)
{
  // Tolerance 0 never passes; the front end stops the sweeps at once.
  TStoppingPlatform Platform({"1", "2", "1", "2147483647", "0", "0"});
  const TOutcome Outcome = RunToEnd(Platform);
  EXPECT_EQ(Outcome.Class, "EIterationStopped");
  // The count is read back from the shared record, so the test does not fix how many sweeps pass
  // before the first look.
  EXPECT_EQ(Outcome.Message, "The iteration was stopped after " +
                                 std::to_string(LinearSystem.SweepCount) + " sweeps");
  EXPECT_EQ(Platform.Events, "begin look end");
  // The input echo is complete up to the tolerance, and no result lines follow.
  EXPECT_EQ(Platform.Lines.size(), 11u);
  EXPECT_EQ(Platform.Lines.back(), "Tolerância = 0");

  // Sweeps that end by an error are closed as well.
  TStoppingPlatform Failing({"1", "0", "1", "3", "0", "0,1"});
  EXPECT_EQ(RunToEnd(Failing).Class, "EZeroDivide");
  // The division fails in the first sweep, before the front end is consulted, so there is no look
  // between the two calls.
  EXPECT_EQ(Failing.Events, "begin end");
}

TEST(ExecuteRun, CancelAtSecondRowEndsAfterTheRules)
{
  TRecordingPlatform Platform({"2", "4", "1", "1"});
  RunToEnd(Platform);
  // The order, a rule, two coefficients, the right-hand side, and then the closing rule of row 1
  // and the opening rule of row 2, written before a[2,1] is asked.
  ASSERT_EQ(Platform.Lines.size(), 7u);
  EXPECT_EQ(Platform.Lines[5], R43);
  EXPECT_EQ(Platform.Lines[6], R43);
}

TEST(ExecuteRun, OrderAboveMaximumIsNeverStored)
{
  // The first run leaves 2 in the shared record. Finding it unchanged after the refusal shows that
  // the order is checked before it is written, which matters because it bounds the loops over the
  // matrix.
  TRecordingPlatform First(WorkedAnswers);
  RunToEnd(First);
  TRecordingPlatform Platform({"2147483647"});
  EXPECT_EQ(RunToEnd(Platform).Class, "ERangeError");
  EXPECT_EQ(LinearSystem.Order, 2);
  EXPECT_TRUE(Platform.Lines.empty());
}

TEST(ExecuteRun, SeparatorIsAskedAtEachConversion)
{
  TRecordingPlatform Platform({"1", "1.5", "3", "10", "0", "0.5"}, U'.');
  EXPECT_EQ(RunToEnd(Platform).Message, "");
  EXPECT_EQ(Platform.Lines[2], "a[1,1]= 1.5");
  EXPECT_EQ(Platform.Lines.back(), "Foram necessárias 2 iteraçoes com a tolerância dada");

  // The separator applies in both directions: the answers are read with it and the echo is written
  // with it. The result 3 / 1.5 = 2 shows that the value was understood.
  TRecordingPlatform Arabic({"1", "1\u066B5", "3", "10", "0", "0\u066B5"}, U'\u066B');
  EXPECT_EQ(RunToEnd(Arabic).Message, "");
  EXPECT_EQ(Arabic.Lines[2], "a[1,1]= 1\u066B5");
  EXPECT_EQ(Arabic.Lines[Arabic.Lines.size() - 3], "x1=2");
}

TEST(ExecuteRun, AnswersAreQuotedExactly)
{
  // Format directives, NUL bytes and invalid UTF-8 are quoted as typed.
  for (const std::string& Answer :
       {std::string("%s%n%x"), std::string("1\0" "2", 3), std::string("\xff\xfe"),
        std::string("{}")}) {
    // The NUL answer is built from two adjacent literals because "\02" in one literal would be a
    // single octal escape. Its explicit length of 3 keeps the characters after the NUL, which the
    // message must contain as well.
    TRecordingPlatform Platform({"1", Answer});
    EXPECT_EQ(RunToEnd(Platform).Message, "'" + Answer + "' is not a valid floating point value");
  }
}

TEST(ExecuteRun, TwoRunsInARowAreIndependent)
{
  // The large off-diagonal values multiply the error by 100 per sweep, so the run overflows well
  // before its limit of 1000 sweeps. It leaves huge values in the shared record, which the next
  // runs must not pick up.
  TRecordingPlatform Failing({"2", "1", "10", "1", "10", "1", "1", "1000", "0", "0", "0"});
  EXPECT_EQ(RunToEnd(Failing).Class, "EOverflow");
  TRecordingPlatform First(WorkedAnswers);
  RunToEnd(First);
  TRecordingPlatform Second(WorkedAnswers);
  RunToEnd(Second);
  EXPECT_EQ(First.Lines, WorkedTranscript);
  EXPECT_EQ(Second.Lines, WorkedTranscript);
}

// The x87 control word and MXCSR are x86-64's environment.
#if defined(__x86_64__)
TEST(ExecuteRun, LeavesTheFloatingPointEnvironmentAsItWas)
{
  for (const std::vector<std::string>& Answers : std::vector<std::vector<std::string>>{
           WorkedAnswers,
           {"x"},
           {"1", "1e309"},
           {"1", "0", "1", "3", "0", "0,1"},
           {"1", "0", "0", "3", "0", "0,1"},
           {"2", "1", "10", "1", "10", "1", "1", "1000", "0", "0", "0"},
           {"101"},
           {"1", "1e-400", "0,1", "1", "0", "1"},
           {"1", "1e-300", "1e300", "3", "0", "0,1"},
           {"1", "1e5000"}}) {
    // Cleared first so that the saved state holds no flags. A flag found afterwards must then come
    // from the run, including those that end in an error.
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fenv_t Before;
    std::fegetenv(&Before);
    TRecordingPlatform Platform(Answers);
    RunToEnd(Platform);
    std::fenv_t After;
    std::fegetenv(&After);
    // The x87 control word, the exception flags of its status word, and
    // MXCSR (the condition codes and last-instruction pointers are not state).
    EXPECT_EQ(Before.__control_word, After.__control_word) << Answers[0];
    EXPECT_EQ(Before.__status_word & FE_ALL_EXCEPT, After.__status_word & FE_ALL_EXCEPT) << Answers[0];
    EXPECT_EQ(Before.__mxcsr, After.__mxcsr) << Answers[0];
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
    // And the program's rounding: a fresh run gives the worked transcript.
    TRecordingPlatform Worked(WorkedAnswers);
    RunToEnd(Worked);
    EXPECT_EQ(Worked.Lines, WorkedTranscript) << Answers[0];
  }
}
#endif

TEST(ExecuteRun, RoundsToNearestWhateverTheCallerLeft)
{
  // Rounding 1e-400 upward would store the smallest denormal, not 0.
  if (std::fesetround(FE_UPWARD) != 0 || std::fegetround() != FE_UPWARD) {
    // Nearest is set again before the skip because the first call may have succeeded in part, and
    // GTEST_SKIP leaves the function at once.
    std::fesetround(FE_TONEAREST);
    GTEST_SKIP() << "no rounding mode but to nearest can be set here (WebAssembly has none)";
  }
  TRecordingPlatform Platform({"1", "1", "1", "1", "1e-400", "1"});
  RunToEnd(Platform);
  // The mode is read before it is reset, or the last check would see the reset. The reset comes
  // before the assertions because a failed ASSERT returns early and would leave upward rounding to
  // later tests.
  const int Mode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  ASSERT_EQ(Platform.Lines.size(), 17u);
  EXPECT_EQ(Platform.Lines[9], "x[1]= 0");
  EXPECT_EQ(Mode, FE_UPWARD);
}

}  // namespace
