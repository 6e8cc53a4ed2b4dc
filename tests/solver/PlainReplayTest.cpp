// The plain-double sweeps beside the run's rules: the shipped example
// whose sweep count the extended intermediates change, a system that
// never parts, and an error met by both at the same row.
#include <gtest/gtest.h>

#include "work/PlainReplay.h"

namespace {

TEST(PlainReplay, ExtendedIntermediatesChangeTheSweepCount)
{
  // web/examples/plain-double.txt: 5x + 3y = 8, 3x + 5y = 6 from (0; 0),
  // tolerance 1e-15. The last changes are a few units in the last place
  // of 1,375 and 0,375: the rules meet the tolerance in sweep 35, plain
  // double one sweep sooner; their iterates part in row 1 of sweep 2.
  const TRunStart Start{2, 100, 1e-15, {5, 3, 3, 5}, {8, 6}, {0, 0}};
  const TPlainComparison Comparison = ComparePlainDouble(Start);
  EXPECT_EQ(Comparison.Rules.Ending, TMethodEndKind::Tolerance);
  EXPECT_EQ(Comparison.Rules.SweepCount, 35);
  EXPECT_EQ(Comparison.Plain.Ending, TMethodEndKind::Tolerance);
  EXPECT_EQ(Comparison.Plain.SweepCount, 34);
  EXPECT_EQ(Comparison.FirstSweep, 2);
  EXPECT_EQ(Comparison.FirstRow, 1);
  EXPECT_EQ(PlainComparisonJson(Comparison),
            "{\"sweeps\": 34, \"ending\": \"tolerance\", \"rules_sweeps\": 35, "
            "\"first_difference\": {\"sweep\": 2, \"row\": 1}}");
  EXPECT_EQ(ReplayPlainDouble(Start).SweepCount, 34);
  EXPECT_EQ(Comparison.Plain.History.Sweeps.back().X, Comparison.Plain.X);
}

TEST(PlainReplay, ExactArithmeticNeverParts)
{
  // Every value exact: x = (1; 1) in sweep 1, no change in sweep 2.
  const TRunStart Start{2, 10, 0.5, {2, 0, 0, 4}, {2, 4}, {0, 0}};
  const TPlainComparison Comparison = ComparePlainDouble(Start);
  EXPECT_FALSE(Comparison.Parted());
  EXPECT_EQ(Comparison.Plain.SweepCount, 2);
  EXPECT_EQ(Comparison.Rules.SweepCount, 2);
  EXPECT_EQ(PlainComparisonLine(Comparison, U','),
            "Em double simples (sem intermediários estendidos): tolerância atingida na iteração 2 "
            "(as regras: tolerância atingida na iteração 2); as iterações não diferem");
}

TEST(PlainReplay, BothMeetTheSameError)
{
  const TRunStart Start{2, 10, 0.5, {4, 1, 2, 0}, {1, 2}, {0, 0}};
  const TPlainComparison Comparison = ComparePlainDouble(Start);
  EXPECT_FALSE(Comparison.Parted());
  EXPECT_EQ(Comparison.Plain.Ending, TMethodEndKind::Error);
  EXPECT_EQ(Comparison.Plain.Error, "Floating point division by zero");
  EXPECT_EQ(Comparison.Plain.ErrorSweep, 1);
  EXPECT_EQ(Comparison.Plain.ErrorRow, 2);
  EXPECT_EQ(Comparison.Plain.SweepCount, 0);
  EXPECT_EQ(Comparison.Plain.X, Start.X);
}

}  // namespace
