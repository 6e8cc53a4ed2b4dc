// The decimal replay: its roundings one case a line, the course exercise
// at 3 decimal places in each rounding against a table worked out apart
// from this code (an independent model in Python's decimal module, the
// first sweep checked by hand), its endings and its bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "methods/MethodReplay.h"
#include "work/DecimalReplay.h"

namespace {

TDecimalNumber Decimal(const std::string& Text)
{
  TDecimalNumber Number;
  EXPECT_TRUE(TypedDecimal(Text, U',', Number)) << Text;
  return Number;
}

struct TRoundingCase {
  const char* Value;
  int Digits;
  TDigitsMode Mode;
  TDecimalRounding Rounding;
  const char* Expected;  // DecimalText with ","
};

TEST(DecimalReplay, Roundings)
{
  using enum TDigitsMode;
  using enum TDecimalRounding;
  const TRoundingCase Cases[] = {
      // The header's examples.
      {"0,0625", 3, Places, HalfUp, "0,063"},
      {"0,0625", 3, Places, HalfEven, "0,062"},
      {"0,0625", 3, Places, Truncate, "0,062"},
      {"-0,0625", 3, Places, HalfUp, "-0,063"},
      {"-0,0625", 3, Places, Truncate, "-0,062"},
      {"0,0635", 3, Places, HalfEven, "0,064"},
      {"0,9996", 3, Places, HalfUp, "1,000"},
      {"-0,0004", 3, Places, HalfUp, "0,000"},
      {"7", 3, Places, HalfUp, "7,000"},
      {"123456", 3, Significant, HalfUp, "123000"},
      {"0,00012355", 3, Significant, HalfEven, "0,000124"},
      {"0,00012345", 3, Significant, HalfEven, "0,000123"},
      {"0,00012345", 3, Significant, HalfUp, "0,000123"},
      {"9,996", 3, Significant, HalfUp, "10,0"},
      {"0,25", 1, Significant, HalfUp, "0,3"},
      {"0,25", 1, Significant, HalfEven, "0,2"},
      {"2", 4, Significant, HalfUp, "2,000"},
      {"0,123456789012345678", 15, Places, Truncate, "0,123456789012345"},
  };
  for (const TRoundingCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Value) + " " + std::to_string(Case.Digits));
    const TDecimalArithmetic Arithmetic{Case.Digits, Case.Mode, Case.Rounding};
    EXPECT_EQ(DecimalText(RoundDecimal(Decimal(Case.Value), Arithmetic), Arithmetic, U','),
              Case.Expected);
  }
}

// The course exercise: A = [[10; 2; 1]; [1; 5; 1]; [2; 3; 10]], b = (7; -8; 6),
// from (0,7; -1,6; 0,6), tolerance 0,001, as typed with ",".
TRunStart Exercise()
{
  TRunStart Start;
  Start.Order = 3;
  Start.MaxIterations = 20;
  Start.Tolerance = 0.001;
  Start.A = {10, 2, 1, 1, 5, 1, 2, 3, 10};
  Start.B = {7, -8, 6};
  Start.X = {0.7, -1.6, 0.6};
  return Start;
}

TRunTexts ExerciseTexts()
{
  TRunTexts Texts;
  Texts.A = {"10", "2", "1", "1", "5", "1", "2", "3", "10"};
  Texts.B = {"7", "-8", "6"};
  Texts.X = {"0,7", "-1,6", "0,6"};
  Texts.Tolerance = "0,001";
  Texts.Separator = U',';
  return Texts;
}

TEST(DecimalReplay, CourseExerciseAtThreePlaces)
{
  // Sweep 1 by hand: x1 = (7 - (2·(-1,6) + 1·0,6)) / 10 = 0,96; x2 = (-8 -
  // (0,96 + 0,6)) / 5 = -1,912; x3 = (6 - (1,92 - 5,736)) / 10 = 0,9816,
  // which rounds to 0,982 and is cut to 0,981.
  const struct {
    TDecimalRounding Rounding;
    std::string Csv;
    bool Differs;
    std::int32_t FirstDifference, FirstDifferenceRow;
  } Cases[] = {
      {TDecimalRounding::HalfUp,
         "0;0,700;-1,600;0,600;;3,400;\n"
         "1;0,960;-1,912;0,982;0,382;0,382;0,200\n"
         "2;0,984;-1,993;1,001;0,081;0,145;0,041\n"
         "3;0,999;-2,000;1,000;0,015;0,010;0,008\n"
         "4;1,000;-2,000;1,000;0,001;0,000;0,001\n"
         "5;1,000;-2,000;1,000;0,000;0,000;0,000\n",
       false, 0, 0},
      {TDecimalRounding::HalfEven,
         "0;0,700;-1,600;0,600;;3,400;\n"
         "1;0,960;-1,912;0,982;0,382;0,382;0,200\n"
         "2;0,984;-1,993;1,001;0,081;0,145;0,041\n"
         "3;0,998;-2,000;1,000;0,014;0,020;0,007\n"
         "4;1,000;-2,000;1,000;0,002;0,000;0,001\n"
         "5;1,000;-2,000;1,000;0,000;0,000;0,000\n",
       true, 3, 1},
      {TDecimalRounding::Truncate,
         "0;0,700;-1,600;0,600;;3,400;\n"
         "1;0,960;-1,912;0,981;0,381;0,381;0,199\n"
         "2;0,984;-1,993;1,001;0,081;0,145;0,040\n"
         "3;0,998;-1,999;1,000;0,014;0,018;0,007\n"
         "4;0,999;-1,999;0,999;0,001;0,009;0,000\n"
         "5;0,999;-1,999;0,999;0,000;0,009;0,000\n",
       true, 1, 3},
  };
  const TRunStart Start = Exercise();
  const TRunTexts Texts = ExerciseTexts();
  const TMethodReplay Run = ReplayMethod(TMethod::GaussSeidel, 1, Start);
  for (const auto& Case : Cases) {
    SCOPED_TRACE(DecimalRoundingName(Case.Rounding));
    const TDecimalArithmetic Arithmetic{3, TDigitsMode::Places, Case.Rounding};
    const TDecimalReplay Replay = ReplayDecimal(Start, &Texts, Arithmetic, &Run.History);
    EXPECT_TRUE(Replay.FromTexts);
    EXPECT_EQ(Replay.Ending, TDecimalEndKind::Tolerance);
    EXPECT_EQ(Replay.SweepCount, 5);
    EXPECT_EQ(DecimalHistoryCsv(Replay, U','),
              "sweep;x1;x2;x3;change;residual;relative_change\n" + Case.Csv);
    // Against the run's values rounded to nearest: half to even parts at
    // x1 of sweep 3 (0,998 beside 0,999), the cut at x3 of sweep 1 (0,981
    // beside 0,982).
    EXPECT_EQ(Replay.Differs, Case.Differs);
    EXPECT_EQ(Replay.FirstDifference, Case.FirstDifference);
    EXPECT_EQ(Replay.FirstDifferenceRow, Case.FirstDifferenceRow);
  }
}

TEST(DecimalReplay, StartsFromTheTextsNotTheDoubles)
{
  // 0,3 typed is 0,3 exactly; the double nearest it, 0,29999999999999998…,
  // cut to 15 significant digits is 0,299999999999999.
  TRunStart Start;
  Start.Order = 1;
  Start.MaxIterations = 1;
  Start.Tolerance = 1e-30;
  Start.A = {1};
  Start.B = {0.3};
  Start.X = {0};
  TRunTexts Texts;
  Texts.A = {"1"};
  Texts.B = {"0,3"};
  Texts.X = {"0"};
  Texts.Tolerance = "1e-30";
  Texts.Separator = U',';
  const TDecimalArithmetic Arithmetic{15, TDigitsMode::Significant, TDecimalRounding::Truncate};
  const TDecimalReplay Typed = ReplayDecimal(Start, &Texts, Arithmetic);
  const TDecimalReplay Stored = ReplayDecimal(Start, nullptr, Arithmetic);
  EXPECT_TRUE(Typed.FromTexts);
  EXPECT_FALSE(Stored.FromTexts);
  EXPECT_EQ(DecimalText(Typed.Sweeps[1].X[0], Arithmetic, U','), "0,300000000000000");
  EXPECT_EQ(DecimalText(Stored.Sweeps[1].X[0], Arithmetic, U','), "0,299999999999999");
}

TEST(DecimalReplay, Endings)
{
  TRunStart Start = Exercise();
  TRunTexts Texts = ExerciseTexts();
  // A diagonal that 3 places make zero: the sweep's row 2 ends it.
  Texts.A[4] = "0,0004";
  Start.A[4] = 0.0004;
  const TDecimalReplay Zero =
      ReplayDecimal(Start, &Texts, {3, TDigitsMode::Places, TDecimalRounding::HalfUp});
  EXPECT_EQ(Zero.Ending, TDecimalEndKind::ZeroDivisor);
  EXPECT_EQ(Zero.SweepCount, 0);
  EXPECT_EQ(Zero.EndSweep, 1);
  EXPECT_EQ(Zero.EndRow, 2);
  EXPECT_EQ(DecimalReplayJson(Zero),
            "{\"digits\": 3, \"mode\": \"places\", \"rounding\": \"half-up\", \"from\": "
            "\"texts\", \"ending\": \"zero_divisor\", \"sweeps\": 0, \"end\": {\"sweep\": 1, "
            "\"row\": 2}, \"x\": [\"0.700\", \"-1.600\", \"0.600\"], \"first_difference\": null}");
  // The same in 4 significant digits is not zero, and diverges past the
  // replay's bound.
  Start.MaxIterations = 1000;
  const TDecimalReplay Large =
      ReplayDecimal(Start, &Texts, {4, TDigitsMode::Significant, TDecimalRounding::HalfUp});
  EXPECT_EQ(Large.Ending, TDecimalEndKind::TooLarge);
  EXPECT_GT(Large.EndSweep, 1);
  EXPECT_EQ(Large.SweepCount + 1, Large.EndSweep);
  // A limit past the replay's own cap ends as its budget.
  Texts.A[4] = "5";
  Start.A[4] = 5;
  Start.MaxIterations = DecimalSweepLimit + 1;
  Start.Tolerance = 0;
  Texts.Tolerance = "0";
  const TDecimalReplay Capped =
      ReplayDecimal(Start, &Texts, {3, TDigitsMode::Places, TDecimalRounding::HalfUp});
  EXPECT_EQ(Capped.Ending, TDecimalEndKind::Budget);
  EXPECT_LE(Capped.SweepCount, DecimalSweepLimit);
  EXPECT_EQ(Capped.Sweeps.size(), std::size_t(HistoryFirstSweeps + 1 + HistoryLastSweeps));
}

TEST(DecimalReplay, TheToleranceIsTakenAsTyped)
{
  // The worked example at 3 places: 0,0001 rounded to them would be 0, which
  // no change is below; as typed, the first sweep without a change (every
  // change 0,000) meets it.
  const std::vector<std::string> Answers = {"2",  "4", "1", "1", "2", "3",
                                            "2",  "25", "0", "0", "0,0001"};
  TRunTexts Texts;
  ASSERT_TRUE(RunTextsOf(Answers, 2, U',', Texts));
  EXPECT_EQ(Texts.A, (std::vector<std::string>{"4", "1", "2", "3"}));
  EXPECT_EQ(Texts.B, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Texts.X, (std::vector<std::string>{"0", "0"}));
  EXPECT_EQ(Texts.Tolerance, "0,0001");
  EXPECT_FALSE(RunTextsOf({"2", "4"}, 2, U',', Texts));
  const TRunStart Worked{2, 25, 0.0001, {4, 1, 2, 3}, {1, 2}, {0, 0}};
  const TDecimalReplay Replay =
      ReplayDecimal(Worked, &Texts, {3, TDigitsMode::Places, TDecimalRounding::HalfUp});
  EXPECT_EQ(FixedText(Replay.Tolerance, U','), "0,0001");
  EXPECT_EQ(Replay.Ending, TDecimalEndKind::Tolerance);
  EXPECT_EQ(Replay.SweepCount, 6);
  EXPECT_EQ(DecimalText(Replay.Sweeps.back().Change, Replay.Arithmetic, U','), "0,000");
}

TEST(DecimalReplay, Names)
{
  TDigitsMode Mode;
  TDecimalRounding Rounding;
  EXPECT_TRUE(DigitsModeFromName("significant", Mode));
  EXPECT_EQ(Mode, TDigitsMode::Significant);
  EXPECT_FALSE(DigitsModeFromName("sig", Mode));
  EXPECT_TRUE(DecimalRoundingFromName("truncate", Rounding));
  EXPECT_EQ(Rounding, TDecimalRounding::Truncate);
  EXPECT_FALSE(DecimalRoundingFromName("half-down", Rounding));
}

}  // namespace
