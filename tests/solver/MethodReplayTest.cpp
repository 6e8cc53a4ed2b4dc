// The other methods' replays: Jacobi's and SOR's sweeps under the run's
// rules, worked out by hand, held to the run's own sweeps where ω = 1, and
// each ending as its own sweeps end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "SweepSystems.h"
#include "history/RunHistory.h"
#include "methods/MethodReplay.h"

namespace {

bool SameBits(double Left, double Right)
{
  return std::memcmp(&Left, &Right, sizeof Left) == 0;
}

TRunStart System(int Order, std::vector<double> A, std::vector<double> B, std::vector<double> X,
                 std::int32_t MaxIterations, double Tolerance)
{
  TRunStart Start;
  Start.Order = Order;
  Start.MaxIterations = MaxIterations;
  Start.Tolerance = Tolerance;
  Start.A = std::move(A);
  Start.B = std::move(B);
  Start.X = std::move(X);
  return Start;
}

const TRunStart Worked = System(2, {4, 1, 2, 3}, {1, 2}, {0, 0}, 25, 0.0001);

TEST(MethodReplay, WorkedExampleByHand)
{
  // Jacobi: (1/4, 2/3), then ((1 - 2/3)/4, (2 - 2/4)/3) = (1/12, 1/2).
  const TMethodReplay Jacobi = ReplayMethod(TMethod::Jacobi, 1, Worked);
  EXPECT_EQ(Jacobi.History.Sweeps[1].X, (std::vector<double>{0.25, 2.0 / 3}));
  EXPECT_EQ(Jacobi.History.Sweeps[2].X, (std::vector<double>{(1 - 2.0 / 3) / 4, 0.5}));
  EXPECT_EQ(HistoryNumberText(Jacobi.History.Sweeps[2].X[0], U','), "0,0833333333333333");
  EXPECT_EQ(Jacobi.Ending, TMethodEndKind::Tolerance);
  EXPECT_EQ(Jacobi.SweepCount, 11);
  // The run's own order: 6 sweeps, the transcript's solution.
  const TMethodReplay Run = ReplayMethod(TMethod::GaussSeidel, 1, Worked);
  EXPECT_EQ(Run.SweepCount, 6);
  EXPECT_EQ(HistoryNumberText(Run.X[0], U','), "0,100019290123457");
  EXPECT_EQ(HistoryNumberText(Run.X[1], U','), "0,599987139917695");
}

// With ω = 1, SOR is the run's sweep, record for record and bit for bit,
// whatever the system (long runs' last sweeps among them), and so is the
// run's own replay; both end where the run ends.
TEST(MethodReplay, UnitRelaxationIsTheRunsSweep)
{
  TSystemGenerator Generator(20270103);
  const auto Start = std::make_unique<TLinearSystem>();
  for (int Kind = 0; Kind < int(TSystemKind::Count); ++Kind) {
    for (int Case = 0; Case < 5; ++Case) {
      const int Order = Case == 0 ? 40 + Generator.Below(61) : 1 + Generator.Below(12);
      Generator.Fill(*Start, TSystemKind(Kind), Order, Case == 4 ? 2600 : 1 + Generator.Below(300));
      if (Case % 2 == 1)
        Generator.ToleranceOnChange(*Start);
      const TRunStart RunStart = CaptureRunStart(*Start);
      const TSweepOutcome Run = RunKernel(*Start, TSweepKernel::Reference, false);
      const TRunHistory Expected = ReplayRunWith(TSweepKernel::Reference, RunStart, Run.System.SweepCount);
      for (const TMethod Method : {TMethod::GaussSeidel, TMethod::Sor}) {
        SCOPED_TRACE(std::string(KindName(TSystemKind(Kind))) + " case " + std::to_string(Case) +
                     " " + MethodName(Method));
        const TMethodReplay Replay = ReplayMethod(Method, 1, RunStart);
        ASSERT_EQ(Replay.SweepCount, Run.System.SweepCount);
        EXPECT_EQ(Replay.Ending == TMethodEndKind::Error, !Run.Error.empty());
        ASSERT_EQ(Replay.History.Sweeps.size(), Expected.Sweeps.size());
        for (std::size_t K = 0; K < Expected.Sweeps.size(); ++K) {
          const TSweepRecord &Got = Replay.History.Sweeps[K], &Want = Expected.Sweeps[K];
          ASSERT_EQ(Got.Sweep, Want.Sweep);
          ASSERT_TRUE(SameBits(Got.Change, Want.Change)) << "sweep " << Got.Sweep;
          ASSERT_TRUE(SameBits(Got.Residual, Want.Residual)) << "sweep " << Got.Sweep;
          for (int I = 0; I < Order; ++I)
            ASSERT_TRUE(SameBits(Got.X[std::size_t(I)], Want.X[std::size_t(I)]))
                << "sweep " << Got.Sweep << ", x" << I + 1;
        }
        // The last complete sweep's iterate (an error leaves the failing
        // sweep's first rows in the run's record).
        for (int I = 1; I <= Order; ++I)
          ASSERT_TRUE(SameBits(Replay.X[std::size_t(I - 1)], Run.Error.empty()
                                                                  ? Run.System.X[I]
                                                                  : Expected.Sweeps.back().X[std::size_t(I - 1)]))
              << "x" << I;
      }
    }
  }
}

// Systems where one of the two converges and the other diverges, each
// way round (b = A·(1, 1, 1)).
TEST(MethodReplay, OnlyOneOfTheTwoConverges)
{
  const struct {
    std::vector<double> A, B;
    bool JacobiConverges;
  } Cases[] = {
      {{1, 2, -2, 1, 1, 1, 2, 2, 1}, {1, 3, 5}, true},    // Jacobi's matrix is nilpotent
      {{2, -1, 1, 2, 2, 2, -1, -1, 2}, {2, 6, 0}, false},  // ρ 1/2 in place, √5/2 for Jacobi
  };
  for (const auto& Case : Cases) {
    const TRunStart Start = System(3, Case.A, Case.B, {0, 0, 0}, 200, 1e-12);
    const TMethodReplay Jacobi = ReplayMethod(TMethod::Jacobi, 1, Start);
    const TMethodReplay InPlace = ReplayMethod(TMethod::GaussSeidel, 1, Start);
    const TMethodReplay& Converging = Case.JacobiConverges ? Jacobi : InPlace;
    const TMethodReplay& Diverging = Case.JacobiConverges ? InPlace : Jacobi;
    EXPECT_EQ(Converging.Ending, TMethodEndKind::Tolerance);
    for (const double X : Converging.X)
      EXPECT_NEAR(X, 1, 1e-9);
    EXPECT_EQ(Diverging.Ending, TMethodEndKind::Limit);
    EXPECT_GT(Diverging.History.Sweeps.back().Change, 1e6);
  }
}

// A zero diagonal in row 2: the run's order finds 1 - 1·x1 = 0 there (0/0),
// Jacobi's 1 - 1·0 (a division by zero); each ends its own replay with its
// own error, its last iterate the last complete sweep's.
TEST(MethodReplay, EachMethodEndsWithItsOwnError)
{
  const TRunStart Start = System(2, {1, 0, 1, 0}, {1, 1}, {0, 0}, 10, 0.5);
  const TMethodReplay InPlace = ReplayMethod(TMethod::GaussSeidel, 1, Start);
  const TMethodReplay Jacobi = ReplayMethod(TMethod::Jacobi, 1, Start);
  const TMethodReplay Sor = ReplayMethod(TMethod::Sor, 1.5, Start);
  for (const TMethodReplay* Replay : {&InPlace, &Jacobi, &Sor}) {
    EXPECT_EQ(Replay->Ending, TMethodEndKind::Error);
    EXPECT_EQ(Replay->ErrorSweep, 1);
    EXPECT_EQ(Replay->ErrorRow, 2);
    EXPECT_EQ(Replay->SweepCount, 0);
    EXPECT_EQ(Replay->X, (std::vector<double>{0, 0}));
    EXPECT_EQ(Replay->History.Sweeps.size(), 1u);
  }
  EXPECT_EQ(InPlace.Error, "Invalid floating point operation");
  EXPECT_EQ(Jacobi.Error, "Floating point division by zero");
  // SOR's row 1 is relaxed: 1.5·1 + (1 - 1.5)·0 = 1.5, and 1 - 1.5 ≠ 0.
  EXPECT_EQ(Sor.Error, "Floating point division by zero");
}

TEST(MethodReplay, RelaxationByHand)
{
  // ω = 1/2 on the worked example: x1 = 1/2·1/4 = 1/8, then
  // x2 = 1/2·(2 - 2/8)/3 = 7/24, each rounded once.
  const TMethodReplay Sor = ReplayMethod(TMethod::Sor, 0.5, Worked);
  EXPECT_EQ(Sor.History.Sweeps[1].X, (std::vector<double>{0.125, 7.0 / 24}));
  EXPECT_EQ(Sor.Ending, TMethodEndKind::Tolerance);
  // An overflowing relaxation ends with the run's error.
  const TRunStart Huge = System(1, {1}, {1e308}, {-1e308}, 5, 0);
  const TMethodReplay Over = ReplayMethod(TMethod::Sor, 1.9, Huge);
  EXPECT_EQ(Over.Ending, TMethodEndKind::Error);
  EXPECT_EQ(Over.Error, "Floating point overflow");
}

TEST(MethodReplay, NamesAndFactors)
{
  TMethod Method;
  for (const TMethod Each : {TMethod::GaussSeidel, TMethod::Jacobi, TMethod::Sor}) {
    ASSERT_TRUE(MethodFromName(MethodName(Each), Method));
    EXPECT_EQ(Method, Each);
  }
  EXPECT_FALSE(MethodFromName("seidel", Method));
  EXPECT_FALSE(MethodFromName("", Method));
  const struct {
    double Omega;
    bool Valid;
  } Factors[] = {{1, true}, {0.5, true}, {1.9999, true}, {0, false}, {2, false},
                 {-1, false}, {NAN, false}, {INFINITY, false}};
  for (const auto& Factor : Factors)
    EXPECT_EQ(ValidOmega(Factor.Omega), Factor.Valid) << Factor.Omega;
}

}  // namespace
