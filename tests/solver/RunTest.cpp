/*
 * Drives ExecuteRun from its first question to its last line through a recording platform, which
 * hands out scripted answers and keeps the dialogs asked and the lines printed. RunToEnd turns the
 * run's errors into text, so a test can compare an error as it compares a transcript. The runs
 * share the global LinearSystem, and several tests read it after a run or start one run after
 * another to see what is carried over. The last tests change the processor's rounding modes,
 * expect the transcript of the default modes, and put the modes back before the next test.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <string>
#include <vector>

#include "Errors.h"
#include "LinearSystem.h"
#include "RecordingPlatform.h"
#include "Run.h"
#include "WorkedExample.h"

namespace {

using WorkedExample::R23;
using WorkedExample::R43;
const std::vector<std::string>& WorkedAnswers = WorkedExample::Answers;
const std::vector<std::string>& WorkedTranscript = WorkedExample::Transcript;

// Runs and returns the error's class name and message ("" when none).
struct TOutcome {
  std::string Class;
  std::string Message;
};

// The platform belongs to the caller, so its lines and dialogs can still be examined after an
// error. An exception of another type is not caught here and leaves the calling test.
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

  // The first two events end in a space and the last does not, so a stopped run reads "begin look
  // end".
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

  // Order 2 asks 1 + 4 + 2 + 1 + 2 + 1 = 11 questions: the order, four coefficients, two
  // right-hand sides, the sweep limit, two guesses and the tolerance. Each row's b follows that
  // row's coefficients.
  const std::vector<std::pair<std::string, std::string>> Expected = {
      {"Ordem da Matriz = ", "Ordem"}, {"Matriz", "a[1,1]"}, {"Matriz", "a[1,2]"},
      {"Vetor b", "b[1]"},             {"Matriz", "a[2,1]"}, {"Matriz", "a[2,2]"},
      {"Vetor b", "b[2]"},             {"Número de iterações", ""},
      {"Solução inicial", "x1"},       {"Solução inicial", "x2"},
      {"Tolerância", ""}};
  // The loop below indexes both lists, so a wrong count has to end the test here.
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
    // The answers follow the order of the dialogs: 1 for the order, N * N + N for the rows, 1 for
    // the sweep limit, N for the guesses and 1 for the tolerance, which gives N * N + 2 * N + 3.
    std::vector<std::string> Answers = {std::to_string(N)};
    for (int I = 1; I <= N; ++I) {
      for (int J = 1; J <= N; ++J)
        Answers.push_back(I == J ? "2" : "0");
      Answers.push_back("2");
    }
    Answers.push_back("10");
    for (int I = 1; I <= N; ++I)
      Answers.push_back("0");
    // The first sweep moves every unknown from 0 to 1, a change above 0,5; the second changes
    // nothing and passes.
    Answers.push_back("0,5");
    TRecordingPlatform Platform(Answers);
    ASSERT_EQ(RunToEnd(Platform).Message, "") << "order " << N;
    EXPECT_EQ(int(Platform.Dialogs.size()), N * N + 2 * N + 3) << "order " << N;
    // At order 1 this is 1 + 7 + 9 = 17 lines. It is an ASSERT because the lines below are reached
    // by counting back from the end.
    ASSERT_EQ(int(Platform.Lines.size()), N * N + 7 * N + 9) << "order " << N;
    EXPECT_EQ(Platform.Lines.back(), "Foram necessárias 2 iteraçoes com a tolerância dada");
    EXPECT_EQ(Platform.Lines[Platform.Lines.size() - 3], "x" + std::to_string(N) + "=1");
  }
}

// With no rows and no unknowns the matrix, vector and guess questions drop out, so "5" goes to the
// sweep limit and "1" to the tolerance. The results end after the heading, without the line that
// counts the sweeps.
TEST(ExecuteRun, OrderZeroOrNegativeAsksThreeDialogs)
{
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
  // The limit of -1 allows no sweep, so the guess 1,5 is printed as the solution although 4 / 2
  // would be 2.
  TRecordingPlatform Platform({"1", "2", "4", "-1", "1,5", "0,1"});
  EXPECT_EQ(RunToEnd(Platform).Message, "");
  EXPECT_EQ(Platform.Lines[Platform.Lines.size() - 3], "x1=1,5");
  EXPECT_EQ(Platform.Lines.back(), "Foram necessárias 0 iteraçoes com a tolerância dada");
}

TEST(ExecuteRun, EchoesTheStoredValues)
{
  // Every answer is written differently from its value: "$" marks a hexadecimal integer, so "$10"
  // is 16; "1e-400" lies below the least double and is stored as 0; blanks around a floating-point
  // answer are accepted.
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
  // Lines and Dialogs tell how far the run got: a refused answer has had its dialog but adds no
  // line.
  struct TCase {
    std::vector<std::string> Answers;
    std::string Class;
    std::string Message;
    std::size_t Lines;
    std::size_t Dialogs;
  };
  // The message for a floating-point question met after the script has run out of answers. Integer
  // questions double the quotes around the answer, floating-point ones do not.
  const std::string Bad = "'' is not a valid floating point value";
  // 1e309 fits the extended type but no double, so storing it overflows; 1e5000 is beyond the
  // extended type too and is refused as text. The cases with 11 lines fail during the sweeps,
  // after the tolerance was printed: 1 / 0 divides by zero, 0 / 0 is invalid, and 1e300 / 1e-300 =
  // 1e600 overflows a double.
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
  // The count is taken from the global system after the run, so the test does not fix how many
  // sweeps come before the first look.
  EXPECT_EQ(Outcome.Message, "The iteration was stopped after " +
                                 std::to_string(LinearSystem.SweepCount) + " sweeps");
  EXPECT_EQ(Platform.Events, "begin look end");
  // The eleven lines of an order 1 run up to the tolerance: a stopped run prints no solution
  // heading.
  EXPECT_EQ(Platform.Lines.size(), 11u);
  EXPECT_EQ(Platform.Lines.back(), "Tolerância = 0");

  // Sweeps that end by an error are closed as well.
  TStoppingPlatform Failing({"1", "0", "1", "3", "0", "0,1"});
  // The division 1 / 0 fails before the front end is asked for the first time, hence no "look",
  // yet EndSweeps must still be called.
  EXPECT_EQ(RunToEnd(Failing).Class, "EZeroDivide");
  EXPECT_EQ(Failing.Events, "begin end");
}

TEST(ExecuteRun, CancelAtSecondRowEndsAfterTheRules)
{
  // The answers end after the first row, so the question for a[2,1] fails. The two rules that
  // close row 1 were already printed.
  TRecordingPlatform Platform({"2", "4", "1", "1"});
  RunToEnd(Platform);
  ASSERT_EQ(Platform.Lines.size(), 7u);
  EXPECT_EQ(Platform.Lines[5], R43);
  EXPECT_EQ(Platform.Lines[6], R43);
}

TEST(ExecuteRun, OrderAboveMaximumIsNeverStored)
{
  // The first run leaves order 2 in the shared system. The refused order must be checked before it
  // is stored, or the 2 would be gone.
  TRecordingPlatform First(WorkedAnswers);
  RunToEnd(First);
  TRecordingPlatform Platform({"2147483647"});
  EXPECT_EQ(RunToEnd(Platform).Class, "ERangeError");
  EXPECT_EQ(LinearSystem.Order, 2);
  EXPECT_TRUE(Platform.Lines.empty());
}

TEST(ExecuteRun, SeparatorIsAskedAtEachConversion)
{
  // The second argument is the decimal separator; the runs without it take a comma. Here 3 / 1.5 =
  // 2 is reached in one sweep and confirmed by the second.
  TRecordingPlatform Platform({"1", "1.5", "3", "10", "0", "0.5"}, U'.');
  EXPECT_EQ(RunToEnd(Platform).Message, "");
  EXPECT_EQ(Platform.Lines[2], "a[1,1]= 1.5");
  EXPECT_EQ(Platform.Lines.back(), "Foram necessárias 2 iteraçoes com a tolerância dada");

  // U+066B takes two bytes in UTF-8, so the separator has to be matched and printed as a code
  // point, not as a single char.
  TRecordingPlatform Arabic({"1", "1\u066B5", "3", "10", "0", "0\u066B5"}, U'\u066B');
  EXPECT_EQ(RunToEnd(Arabic).Message, "");
  EXPECT_EQ(Arabic.Lines[2], "a[1,1]= 1\u066B5");
  EXPECT_EQ(Arabic.Lines[Arabic.Lines.size() - 3], "x1=2");
}

// The length 3 keeps the NUL inside the string, and the literal is split because "\02" would be
// read as one octal escape.
TEST(ExecuteRun, AnswersAreQuotedExactly)
{
  // Format directives, NUL bytes and invalid UTF-8 are quoted as typed.
  for (const std::string& Answer :
       {std::string("%s%n%x"), std::string("1\0" "2", 3), std::string("\xff\xfe"),
        std::string("{}")}) {
    TRecordingPlatform Platform({"1", Answer});
    EXPECT_EQ(RunToEnd(Platform).Message, "'" + Answer + "' is not a valid floating point value");
  }
}

TEST(ExecuteRun, TwoRunsInARowAreIndependent)
{
  // The off-diagonal 10 outweighs the diagonal 1, so the iterates grow from sweep to sweep until
  // one no longer fits a double, well before the limit of 1000. The worked runs that follow must
  // show nothing of it.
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
    // The flags start clear, so one that the run raises and leaves behind shows up in the
    // comparisons below.
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fenv_t Before;
    std::fegetenv(&Before);
    // MXCSR read from the register: not every C library's environment
    // holds it (mingw-w64's does not).
    std::uint32_t MxcsrBefore;
    __asm__ volatile("stmxcsr %0" : "=m"(MxcsrBefore));
    TRecordingPlatform Platform(Answers);
    RunToEnd(Platform);
    std::fenv_t After;
    std::fegetenv(&After);
    std::uint32_t MxcsrAfter;
    __asm__ volatile("stmxcsr %0" : "=m"(MxcsrAfter));
    // The x87 control word, the exception flags of its status word, and
    // MXCSR (the condition codes and last-instruction pointers are not state).
    EXPECT_EQ(Before.__control_word, After.__control_word) << Answers[0];
    EXPECT_EQ(Before.__status_word & FE_ALL_EXCEPT, After.__status_word & FE_ALL_EXCEPT) << Answers[0];
    EXPECT_EQ(MxcsrBefore, MxcsrAfter) << Answers[0];
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
    // And the program's rounding: a fresh run gives the worked transcript.
    TRecordingPlatform Worked(WorkedAnswers);
    RunToEnd(Worked);
    EXPECT_EQ(Worked.Lines, WorkedTranscript) << Answers[0];
  }
}
#endif

// A caller's modes that the run must not follow: flush to zero,
// denormals are zero, x87's 53-bit precision, and rounding upward or
// toward zero, one at a time and all together, set where the machine has
// them; restored when the scope ends.
struct THostileModes {
  const char* Name;
  bool FlushToZero;
  bool DenormalsAreZero;
  bool Precision53;
  int Rounding;  // FE_TONEAREST, FE_UPWARD or FE_TOWARDZERO
};

// Saves the registers in Set and writes them back in the destructor, so the modes last as long as
// the object. Call Set once per object: a second call would save the changed modes as those to
// restore.
class THostileEnvironment {
public:
  // False where none of Modes can be set here.
  bool Set(const THostileModes& Modes)
  {
    bool Any = false;
#if defined(__x86_64__)
    std::uint16_t ControlWord;
    std::uint32_t Mxcsr;
    __asm__ volatile("fnstcw %0" : "=m"(ControlWord));
    __asm__ volatile("stmxcsr %0" : "=m"(Mxcsr));
    SavedControlWord = ControlWord;
    SavedMxcsr = Mxcsr;
    // Both registers use the same two-bit code, 2 for upward and 3 for toward zero, at different
    // positions: bit 13 in MXCSR and bit 10 in the control word. The FE_ constants are not that
    // code, so they are translated.
    const std::uint32_t Rounding = Modes.Rounding == FE_UPWARD       ? 2
                                   : Modes.Rounding == FE_TOWARDZERO ? 3
                                                                     : 0;
    // The mask 0xe040 clears flush to zero (bit 15), the rounding field (bits 13 and 14) and
    // denormals are zero (bit 6). Upward alone turns the default 0x1f80 into 0x5f80.
    Mxcsr = (Mxcsr & ~0xe040u) | (Modes.FlushToZero ? 0x8000u : 0) |
            (Modes.DenormalsAreZero ? 0x40u : 0) | Rounding << 13;
    // The mask 0x0f00 clears the precision and rounding fields. With 53-bit precision and upward
    // rounding the default 0x037f becomes 0x0a7f.
    ControlWord = std::uint16_t((ControlWord & ~0x0f00u) | (Modes.Precision53 ? 0x0200u : 0x0300u) |
                                Rounding << 10);
    __asm__ volatile("fldcw %0" : : "m"(ControlWord));
    __asm__ volatile("ldmxcsr %0" : : "m"(Mxcsr));
    Restore = true;
    Any = true;
#elif defined(__aarch64__)
    std::uint64_t Fpcr;
    __asm__ volatile("mrs %0, fpcr" : "=r"(Fpcr));
    SavedFpcr = Fpcr;
    // This register's code differs from x86's: 1 is upward. The field lies at bits 22 and 23, with
    // flush to zero just above it at bit 24.
    const std::uint64_t Rounding = Modes.Rounding == FE_UPWARD       ? 1
                                   : Modes.Rounding == FE_TOWARDZERO ? 3
                                                                     : 0;
    Fpcr = (Fpcr & ~(std::uint64_t(7) << 22)) | (Modes.FlushToZero ? 1u << 24 : 0) | Rounding << 22;
    __asm__ volatile("msr fpcr, %0" : : "r"(Fpcr));
    Restore = true;
    // The other two modes have no setting here, so a request for one of them alone returns false
    // and the caller skips it.
    Any = Modes.FlushToZero || Modes.Rounding != FE_TONEAREST;
#else
    // fegetround is asked as well, so a library that reports success without changing the mode
    // does not count as set.
    if (Modes.Rounding != FE_TONEAREST && std::fesetround(Modes.Rounding) == 0 &&
        std::fegetround() == Modes.Rounding) {
      RestoreRounding = true;
      Any = true;
    }
#endif
    return Any;
  }

  // Whether the modes Set made are still those in force.
  bool StillSet() const
  {
#if defined(__x86_64__)
    std::uint16_t ControlWord;
    std::uint32_t Mxcsr;
    __asm__ volatile("fnstcw %0" : "=m"(ControlWord));
    __asm__ volatile("stmxcsr %0" : "=m"(Mxcsr));
    return Mxcsr != 0x1f80 || ControlWord != 0x037f;
#else
    return true;
#endif
  }

  ~THostileEnvironment()
  {
#if defined(__x86_64__)
    if (Restore) {
      __asm__ volatile("fldcw %0" : : "m"(SavedControlWord));
      __asm__ volatile("ldmxcsr %0" : : "m"(SavedMxcsr));
    }
#elif defined(__aarch64__)
    if (Restore)
      __asm__ volatile("msr fpcr, %0" : : "r"(SavedFpcr));
#else
    if (RestoreRounding)
      std::fesetround(FE_TONEAREST);
#endif
  }

private:
  bool Restore = false;
  bool RestoreRounding = false;
  std::uint16_t SavedControlWord = 0;
  std::uint32_t SavedMxcsr = 0;
  std::uint64_t SavedFpcr = 0;
};

TEST(ExecuteRun, KeepsItsRoundingWhateverModesTheCallerSet)
{
  // Runs whose transcripts the modes change: the worked example, denormal
  // answers and iterates, products and quotients that round differently,
  // a sum that only overflows when rounded upward.
  const std::vector<std::vector<std::string>> Cases = {
      WorkedAnswers,
      {"1", "3", "1e-310", "3", "0", "0"},
      {"2", "1", "0,5", "3e-308", "0,5", "1", "1e-308", "40", "0", "0", "0"},
      {"2", "3", "1", "1e-300", "1", "3", "2e-300", "60", "1e-10", "0", "0"},
      {"2", "7", "2", "1", "1", "9", "3", "30", "0,1", "0,3", "0"},
      {"1", "1", "1,7976931348623157e308", "1", "0", "0"},
      {"1", "1,0000000000000002", "4,9406564584124654e-324", "2", "0", "0"},
      // Rounded twice at 53-bit precision, a sum of this one's sweeps
      // ends on another double.
      {"4", "3914,417", "457,559", "431,141", "939,198", "0,778", "800,716", "3968,802",
       "314,93", "692,518", "0,876", "865,894", "829,85", "3829,40", "273,170", "0,60",
       "878,670", "99,593", "421,671", "3957,412", "0,533", "50", "0", "0", "0", "0", "0"},
  };
  // The expected transcripts are made first, while the default modes are still in force.
  std::vector<std::vector<std::string>> Expected;
  for (const std::vector<std::string>& Answers : Cases) {
    TRecordingPlatform Platform(Answers);
    const TOutcome Outcome = RunToEnd(Platform);
    // The outcome is added as a last line, so a run that fails in one mode and succeeds in another
    // differs even where the printed lines agree.
    Platform.Lines.push_back(Outcome.Class + ": " + Outcome.Message);
    Expected.push_back(Platform.Lines);
  }
  const THostileModes Hostile[] = {
      {"flush to zero", true, false, false, FE_TONEAREST},
      {"denormals are zero", false, true, false, FE_TONEAREST},
      {"53-bit x87 precision", false, false, true, FE_TONEAREST},
      {"upward", false, false, false, FE_UPWARD},
      {"toward zero", false, false, false, FE_TOWARDZERO},
      {"all at once", true, true, true, FE_UPWARD},
  };
  bool AnySet = false;
  for (const THostileModes& Modes : Hostile) {
    for (std::size_t K = 0; K < Cases.size(); ++K) {
      // A new object for each case: its destructor restores the modes at the end of every pass,
      // also after the continue.
      THostileEnvironment Environment;
      if (!Environment.Set(Modes))
        continue;
      AnySet = true;
      TRecordingPlatform Platform(Cases[K]);
      const TOutcome Outcome = RunToEnd(Platform);
      Platform.Lines.push_back(Outcome.Class + ": " + Outcome.Message);
      EXPECT_TRUE(Environment.StillSet()) << Modes.Name;
      EXPECT_EQ(Platform.Lines, Expected[K]) << Modes.Name << ", case " << K;
    }
  }
  if (!AnySet)
    GTEST_SKIP() << "no mode but the default can be set here (WebAssembly has none)";
}

TEST(ExecuteRun, RoundsToNearestWhateverTheCallerLeft)
{
  // Rounding 1e-400 upward would store the smallest denormal, not 0.
  if (std::fesetround(FE_UPWARD) != 0 || std::fegetround() != FE_UPWARD) {
    std::fesetround(FE_TONEAREST);
    GTEST_SKIP() << "no rounding mode but to nearest can be set here (WebAssembly has none)";
  }
  TRecordingPlatform Platform({"1", "1", "1", "1", "1e-400", "1"});
  RunToEnd(Platform);
  const int Mode = std::fegetround();
  // Restored before the first assertion, since a failing ASSERT returns at once and would leave
  // later tests rounding upward.
  std::fesetround(FE_TONEAREST);
  ASSERT_EQ(Platform.Lines.size(), 17u);
  EXPECT_EQ(Platform.Lines[9], "x[1]= 0");
  EXPECT_EQ(Mode, FE_UPWARD);
}

}  // namespace
