// The other methods' replays: Jacobi's and SOR's sweeps under the run's
// rules, worked out by hand, held to the run's own sweeps where ω = 1, and
// each ending as its own sweeps end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "SweepSystems.h"
#include "history/RunHistory.h"
#include "history/RunOutcome.h"
#include "history/SystemCheck.h"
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

// The comparison of the three on a run: the run's own order from its
// records where the check tells its end, every method as ReplayMethod
// replays it, the check's rate rule and radii beside them.
struct TCompared {
  TRunHistory Run;
  TSystemCheck Check;
  TMethodComparison Comparison;
};

TCompared Compare(const TRunStart& Start, double Omega, const TRunOutcome* Outcome = nullptr)
{
  TCompared Compared;
  const std::int32_t Sweeps = Outcome != nullptr ? Outcome->SweepCount
                                                 : ReplayMethod(TMethod::GaussSeidel, 1, Start).SweepCount;
  Compared.Run = ReplayRun(Start, Sweeps);
  Compared.Check = CheckSystem(Start, Compared.Run, Outcome);
  Compared.Comparison = CompareMethods(Start, Compared.Run, Compared.Check, Omega);
  return Compared;
}

void ExpectSameReplay(const TMethodReplay& Got, const TMethodReplay& Want)
{
  EXPECT_EQ(Got.Method, Want.Method);
  EXPECT_EQ(Got.Ending, Want.Ending);
  EXPECT_EQ(Got.SweepCount, Want.SweepCount);
  EXPECT_EQ(Got.Error, Want.Error);
  EXPECT_EQ(Got.ErrorSweep, Want.ErrorSweep);
  EXPECT_EQ(Got.ErrorRow, Want.ErrorRow);
  ASSERT_EQ(Got.X.size(), Want.X.size());
  for (std::size_t I = 0; I < Want.X.size(); ++I)
    EXPECT_TRUE(SameBits(Got.X[I], Want.X[I])) << "x" << I + 1;
  ASSERT_EQ(Got.History.Sweeps.size(), Want.History.Sweeps.size());
  for (std::size_t K = 0; K < Want.History.Sweeps.size(); ++K)
    EXPECT_TRUE(SameBits(Got.History.Sweeps[K].Change, Want.History.Sweeps[K].Change));
}

TEST(MethodComparison, WorkedExample)
{
  const TCompared Compared = Compare(Worked, 1.25);
  const std::vector<TMethodResult>& Methods = Compared.Comparison.Methods;
  ASSERT_EQ(Methods.size(), 3u);
  ExpectSameReplay(Methods[0].Replay, ReplayMethod(TMethod::GaussSeidel, 1, Worked));
  ExpectSameReplay(Methods[1].Replay, ReplayMethod(TMethod::Jacobi, 1, Worked));
  ExpectSameReplay(Methods[2].Replay, ReplayMethod(TMethod::Sor, 1.25, Worked));
  EXPECT_EQ(Methods[0].Replay.SweepCount, 6);
  EXPECT_EQ(Methods[1].Replay.SweepCount, 11);
  // The run's rate is the check's; each radius the check's.
  EXPECT_EQ(Methods[0].Rate.Count, Compared.Check.RateCount);
  EXPECT_EQ(Methods[0].Rate.Value, Compared.Check.Rate);
  EXPECT_EQ(Methods[0].Radius.Value, Compared.Check.GaussSeidel.Value);
  EXPECT_EQ(Methods[1].Radius.Value, Compared.Check.Jacobi.Value);
  EXPECT_FALSE(Methods[2].HasRadius);
  // ρ_J = √(1/6): ω = 2 / (1 + √(5/6)), about 1,046.
  ASSERT_TRUE(Compared.Comparison.HasOptimumOmega);
  EXPECT_NEAR(Compared.Comparison.OptimumOmega, 2 / (1 + std::sqrt(5.0 / 6)), 1e-12);
  EXPECT_EQ(DefaultOmega(Compared.Check), Compared.Comparison.OptimumOmega);
  const std::vector<std::string> Lines = ComparisonLines(Compared.Comparison, U',');
  ASSERT_EQ(Lines.size(), 4u);
  EXPECT_EQ(Lines[0].rfind("Gauss–Seidel (a ordem destas iterações): tolerância atingida na "
                           "iteração 6; razão observada ", 0), 0u) << Lines[0];
  EXPECT_EQ(Lines[1].rfind("Jacobi: tolerância atingida na iteração 11;", 0), 0u) << Lines[1];
  EXPECT_EQ(Lines[2].rfind("SOR com ω = 1,25: ", 0), 0u) << Lines[2];
}

// Each way the run's own order can end, from the records and the check,
// as its own replay ends it: the limit, an error in a known row, a stop
// (replayed to its own end); SOR with ω = 1 is the same.
TEST(MethodComparison, TheRunsOwnOrderAsItsReplay)
{
  TRunOutcome Stopped;
  Stopped.Kind = TRunEndKind::Stopped;
  Stopped.SweepCount = 2;
  const struct {
    const char* Name;
    TRunStart Start;
    const TRunOutcome* Outcome;
  } Cases[] = {
      {"limit", System(2, {4, 1, 2, 3}, {1, 2}, {0, 0}, 3, 0.0001), nullptr},
      {"zero diagonal", System(2, {1, 0, 1, 0}, {1, 1}, {0, 0}, 10, 0.5), nullptr},
      {"overflow", System(2, {1, 1e300, 1e300, 1}, {1, 1}, {0, 0}, 10, 0), nullptr},
      {"stopped", Worked, &Stopped},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TCompared Compared = Compare(Case.Start, 1, Case.Outcome);
    ASSERT_EQ(Compared.Comparison.Methods.size(), 3u);
    const TMethodReplay Own = ReplayMethod(TMethod::GaussSeidel, 1, Case.Start);
    ExpectSameReplay(Compared.Comparison.Methods[0].Replay, Own);
    TMethodReplay Sor = Own;
    Sor.Method = TMethod::Sor;
    ExpectSameReplay(Compared.Comparison.Methods[2].Replay, Sor);
  }
}

TEST(MethodComparison, OptimumOnlyBelowOne)
{
  double Omega = 7;
  const struct {
    TRadiusState State;
    double Value;
    bool Has;
  } Cases[] = {{TRadiusState::Computed, 0, true},   {TRadiusState::Computed, 0.5, true},
               {TRadiusState::Computed, 1, false},  {TRadiusState::Computed, 2, false},
               {TRadiusState::ZeroDiagonal, 0, false}};
  for (const auto& Case : Cases) {
    TSpectralRadius Radius;
    Radius.State = Case.State;
    Radius.Value = Case.Value;
    EXPECT_EQ(OptimumOmega(Radius, Omega), Case.Has) << Case.Value;
    if (Case.Has) {
      EXPECT_TRUE(ValidOmega(Omega));
    }
  }
  EXPECT_EQ(Omega, 2 / (1 + std::sqrt(0.75)));
  // No system: no methods, no lines.
  const TSystemCheck None = CheckSystem(TRunStart(), TRunHistory());
  EXPECT_TRUE(CompareMethods(TRunStart(), TRunHistory(), None, 1).Methods.empty());
  EXPECT_EQ(DefaultOmega(None), 1);
}

}  // namespace
