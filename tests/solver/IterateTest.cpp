#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Errors.h"
#include "ExpectThrow.h"
#include "LoadSystem.h"
#include "sweeps/Iterate.h"

namespace {

// A record of its own for each case, zero like the program's at start.
class IterateTest : public ::testing::Test {
protected:
  void Load(const std::vector<std::vector<double>>& Matrix, const std::vector<double>& Right,
            const std::vector<double>& Guess, std::int32_t MaxIterations, double Tolerance)
  {
    LoadSystem(S, Matrix, Right, Guess, MaxIterations, Tolerance);
  }

  TLinearSystem S;
};

TEST_F(IterateTest, WorkedExampleTakesSixSweeps)
{
  Load({{4, 1}, {2, 3}}, {1, 2}, {0, 0}, 25, 0.0001);
  Iterate(S);
  EXPECT_EQ(S.SweepCount, 6);
  EXPECT_EQ(S.X[1], 0.10001929012345679);
  EXPECT_EQ(S.X[2], 0.59998713991769548);
}

TEST_F(IterateTest, UpdatesInPlaceRowByRow)
{
  // Row 2 sees the new X[1] = 0.25: (2 - 2·0.25)/3 = 0.5, not 2/3.
  Load({{4, 1}, {2, 3}}, {1, 2}, {0, 0}, 1, 0.0001);
  Iterate(S);
  EXPECT_EQ(S.X[1], 0.25);
  EXPECT_EQ(S.X[2], 0.5);
  EXPECT_EQ(S.SweepCount, 1);
  EXPECT_EQ(S.RowSum[2], 0.5);
  EXPECT_EQ(S.PreviousX, 0.0);
}

TEST_F(IterateTest, StopRuleAndCount)
{
  struct TCase {
    const char* Name;
    std::int32_t Order;
    std::int32_t MaxIterations;
    double Tolerance;
    std::int32_t Sweeps;
  };
  // Order 1 with A = 2, B = 4: X becomes 2 at once.
  for (const TCase& Case : std::vector<TCase>{
           {"no sweep when the limit is zero", 1, 0, 1.0, 0},
           {"no sweep when the limit is negative", 1, -5, 1.0, 0},
           {"order zero stops after one sweep", 0, 10, -1.0, 1},
           {"negative order never stops early", -3, 10, 1.0, 10},
           {"negative order, largest limit", -1, 2147483647, 1.0, 2147483647},
           {"negative order, negative limit", -1, -4, 1.0, 0},
           {"tolerance zero never passes", 1, 7, 0.0, 7},
           {"negative tolerance never passes", 1, 7, -1.0, 7},
           {"far guess needs two sweeps", 1, 10, 0.5, 2},
       }) {
    SCOPED_TRACE(Case.Name);
    Load({{2}}, {4}, {0}, Case.MaxIterations, Case.Tolerance);
    S.Order = Case.Order;
    Iterate(S);
    EXPECT_EQ(S.SweepCount, Case.Sweeps);
    if (Case.MaxIterations <= 0) {
      EXPECT_EQ(S.X[1], 0.0);
    }
  }
}

TEST_F(IterateTest, GuessWithinToleranceStopsAfterOneSweep)
{
  Load({{2}}, {4}, {2.25}, 10, 0.5);
  Iterate(S);
  EXPECT_EQ(S.SweepCount, 1);
  // A guess that one sweep computes again exactly, with any tolerance > 0.
  Load({{2, 1}, {1, 3}}, {3, 4}, {1, 1}, 10, 1e-300);
  Iterate(S);
  EXPECT_EQ(S.SweepCount, 1);
}

TEST_F(IterateTest, HugeSweepLimitEndsWhenConverged)
{
  Load({{2}}, {4}, {0}, 2147483647, 0.5);
  Iterate(S);
  EXPECT_EQ(S.SweepCount, 2);
}

TEST_F(IterateTest, RowSumKeepsProductsExtendedAndRoundsEachStore)
{
  // Row 1: 1·1 is stored as 1, then 1 + (1 + 2^-27)·2^-53 = 1 + 2^-53 + 2^-80
  // rounds to 1 + 2^-53 in the extended format and then, a tie, to 1.
  // Rounding the product to double first (or fusing) would give 1 + 2^-52.
  Load({{1, 1, 1 + 0x1p-27}, {0, 1, 0}, {0, 0, 1}}, {1, 1, 0x1p-53}, {0, 1, 0x1p-53}, 1, 0);
  Iterate(S);
  EXPECT_EQ(S.RowSum[1], 1.0);
  EXPECT_EQ(S.X[1], 0.0);
}

TEST_F(IterateTest, ChangeIsComparedUnrounded)
{
  // The change 1 - 2^-62 is below 1 only without rounding to double.
  Load({{1}}, {0x1p-62}, {1}, 10, 1.0);
  Iterate(S);
  EXPECT_EQ(S.SweepCount, 1);
}

TEST_F(IterateTest, ZeroDiagonalRaisesAndKeepsX)
{
  Load({{4, 1}, {2, 0}}, {1, 2}, {0, 7}, 5, 0.1);
  EXPECT_THROW_MSG(Iterate(S), EZeroDivide, "Floating point division by zero");
  EXPECT_EQ(S.X[1], -1.5);  // (1 - 7)/4
  EXPECT_EQ(S.X[2], 7.0);

  // 0/0: B[2] equals the row sum 2·(-1.5).
  Load({{4, 1}, {2, 0}}, {1, -3}, {0, 7}, 5, 0.1);
  EXPECT_THROW_MSG(Iterate(S), EInvalidOp, "Invalid floating point operation");
  EXPECT_EQ(S.X[2], 7.0);
}

TEST_F(IterateTest, OverflowRaisesAndStoresNothing)
{
  // The new X[1] = 1e300 / 1e-300 is beyond the double range.
  Load({{1e-300}}, {1e300}, {3}, 5, 0.1);
  EXPECT_THROW_MSG(Iterate(S), EOverflow, "Floating point overflow");
  EXPECT_EQ(S.X[1], 3.0);

  // A row sum 1e308·1e308 beyond the double range.
  Load({{1, 1e308}, {0, 1}}, {0, 0}, {0, 1e308}, 5, 0.1);
  EXPECT_THROW(Iterate(S), EOverflow);
  EXPECT_EQ(S.X[1], 0.0);

  // A diverging iteration overflows after some sweeps.
  Load({{1, 10}, {10, 1}}, {1, 1}, {0, 0}, 100000, 0);
  EXPECT_THROW(Iterate(S), EOverflow);
  EXPECT_GT(S.SweepCount, 100);
}

TEST_F(IterateTest, SameInputsSameCount)
{
  Load({{4, 1}, {2, 3}}, {1, 2}, {0, 0}, 25, 0.0001);
  Iterate(S);
  const std::int32_t First = S.SweepCount;
  Load({{4, 1}, {2, 3}}, {1, 2}, {0, 0}, 25, 0.0001);
  Iterate(S);
  EXPECT_EQ(S.SweepCount, First);
}

}  // namespace

// A monitor that stops the sweeps at its Stop-th look and remembers what it
// was told.
class TStoppingMonitor : public TSweepMonitor {
public:
  explicit TStoppingMonitor(int Stop) : Stop(Stop) {}

  bool ContinueSweeps(std::int32_t SweepCount, std::int32_t MaxIterations) override
  {
    Counts.push_back(SweepCount);
    Limit = MaxIterations;
    return int(Counts.size()) < Stop;
  }

  int Stop;
  std::vector<std::int32_t> Counts;
  std::int32_t Limit = 0;
};

TEST_F(IterateTest, MonitorStopsBetweenSweepsAndKeepsTheLastSweep)
{
  // Order 100 of diagonal 2 and tolerance 0: every sweep halves nothing
  // (X = B/2 at once), so the monitor alone ends the sweeps.
  std::vector<std::vector<double>> Matrix(100, std::vector<double>(100, 0.0));
  for (int I = 0; I < 100; ++I)
    Matrix[I][I] = 2;
  Load(Matrix, std::vector<double>(100, 1.0), std::vector<double>(100, 0.0), 2147483647, 0);
  TStoppingMonitor Monitor(3);
  EXPECT_THROW_MSG(Iterate(S, &Monitor), EIterationStopped,
                   "The iteration was stopped after " + std::to_string(S.SweepCount) + " sweeps");
  ASSERT_EQ(Monitor.Counts.size(), 3u);
  EXPECT_EQ(S.SweepCount, Monitor.Counts.back());
  EXPECT_EQ(Monitor.Limit, 2147483647);
  // Looks come at an even pace of whole sweeps, well apart.
  EXPECT_GT(Monitor.Counts[0], 1);
  EXPECT_EQ(Monitor.Counts[1] - Monitor.Counts[0], Monitor.Counts[2] - Monitor.Counts[1]);
  EXPECT_EQ(S.X[100], 0.5);

  // A run that ends by itself never hears of the monitor's wish.
  Load({{4, 1}, {2, 3}}, {1, 2}, {0, 0}, 25, 0.0001);
  TStoppingMonitor Never(1);
  Iterate(S, &Never);
  EXPECT_EQ(S.SweepCount, 6);
  EXPECT_TRUE(Never.Counts.empty());
}
