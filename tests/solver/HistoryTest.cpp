// A run's history made by replaying its system, and the check of the system.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

#include "Errors.h"
#include "RecordingPlatform.h"
#include "SweepSystems.h"
#include "history/RunHistory.h"
#include "history/SystemCheck.h"
#include "sweeps/SweepReference.h"

namespace {

bool SameBits(double Left, double Right)
{
  return std::memcmp(&Left, &Right, sizeof Left) == 0;
}

// A front end that keeps what the sweeps start from, as the real ones do.
class TCapturingPlatform : public TRecordingPlatform {
public:
  using TRecordingPlatform::TRecordingPlatform;
  void BeginSweeps() override { Start = CaptureRunStart(LinearSystem); }
  TRunStart Start;
};

const std::vector<std::string> WorkedExample = {"2", "4", "1", "1", "2", "3",
                                                "2", "25", "0", "0", "0,0001"};

TEST(RunHistory, WorkedExampleByHand)
{
  TCapturingPlatform Platform(WorkedExample);
  ExecuteRun(Platform);
  const TRunHistory History = ReplayRun(Platform.Start, LinearSystem.SweepCount);
  ASSERT_EQ(History.SweepCount, 6);
  ASSERT_EQ(History.Sweeps.size(), 7u);
  EXPECT_FALSE(History.Omitted());
  // Sweep 0: the guess, residual max(|1|, |2|).
  EXPECT_EQ(History.Sweeps[0].X, (std::vector<double>{0, 0}));
  EXPECT_EQ(History.Sweeps[0].Residual, 2);
  // Sweep 1: x1 = 1/4, x2 = (2 - 2/4)/3 = 1/2; residuals 1 - 1.5 and 2 - 2.
  EXPECT_EQ(History.Sweeps[1].X, (std::vector<double>{0.25, 0.5}));
  EXPECT_EQ(History.Sweeps[1].Change, 0.5);
  EXPECT_EQ(History.Sweeps[1].Residual, 0.5);
  // Sweep 2: x1 = (1 - 1/2)/4, x2 = (2 - 1/4)/3 = 7/12 rounded; the largest
  // change is x1's, 1/8. Row 2's sum 1/4 + 3·(7/12 rounded) stores as 2.
  EXPECT_EQ(History.Sweeps[2].X[0], 0.125);
  EXPECT_EQ(History.Sweeps[2].X[1], 7.0 / 12);
  EXPECT_EQ(History.Sweeps[2].Change, 0.125);
  EXPECT_EQ(History.Sweeps[2].Residual, std::fabs(1 - (0.5 + 7.0 / 12)));
  // The last iterate is the transcript's solution, bit for bit.
  for (int I = 1; I <= 2; ++I)
    EXPECT_TRUE(SameBits(History.Sweeps.back().X[I - 1], LinearSystem.X[I]));
  EXPECT_LT(History.Sweeps.back().Change, 0.0001);

  // The relative change: 0.5 / max(0.25, 0.5), then 0.125 / (7/12 rounded).
  EXPECT_TRUE(std::isnan(History.Sweeps[0].RelativeChange));
  EXPECT_EQ(History.Sweeps[1].RelativeChange, 1);
  EXPECT_EQ(History.Sweeps[2].RelativeChange, 0.125 / (7.0 / 12));

  EXPECT_TRUE(HistoryCsv(History, U',').starts_with("sweep;x1;x2;change;residual;relative_change\n"
                                                    "0;0;0;;2;\n"
                                                    "1;0,25;0,5;0,5;0,5;1\n"
                                                    "2;0,125;0,583333333333333;0,125;"));
  EXPECT_TRUE(HistoryCsv(History, U'.').starts_with("sweep,x1,x2,change,residual,relative_change\n"
                                                    "0,0,0,,2,\n"
                                                    "1,0.25,0.5,0.5,0.5,1\n"));
  const std::vector<std::string> Check =
      CheckLines(CheckSystem(Platform.Start, History), U',');
  // The verdict first, the rate last; the lines between (the criteria,
  // the radii, the end of the run) are held in CheckTest.cpp.
  ASSERT_EQ(Check.size(), 9u);
  EXPECT_EQ(Check[0], "A matriz é estritamente diagonal dominante: as iterações convergem para "
                      "qualquer solução inicial.");
  EXPECT_TRUE(Check.back().starts_with("Razão entre maiores variações sucessivas (mediana das "
                                       "últimas 5): "))
      << Check.back();
  EXPECT_TRUE(Check.back().ends_with("; as variações diminuem.")) << Check.back();
}

// The last iterate of the replay is the run's on every kernel, racing or
// not: the replay is the reference's and every kernel keeps its record.
TEST(RunHistory, LastIterateIsEveryKernelsSolution)
{
  TSystemGenerator Generator(20261216);
  const auto Start = std::make_unique<TLinearSystem>();
  for (int Kind = 0; Kind < int(TSystemKind::Count); ++Kind) {
    for (int Case = 0; Case < 12; ++Case) {
      const int Order = Case % 6 == 0 ? 40 + Generator.Below(61) : 1 + Generator.Below(12);
      Generator.Fill(*Start, TSystemKind(Kind), Order, 1 + Generator.Below(300));
      if (Case % 3 == 0)
        Generator.ToleranceOnChange(*Start);
      const TRunStart RunStart = CaptureRunStart(*Start);
      std::vector<TSweepKernel> Kernels = {TSweepKernel::Reference};
      for (TSweepKernel Kernel :
           {TSweepKernel::ScalarFused, TSweepKernel::Avx2Fused, TSweepKernel::Avx512Fused})
        if (SweepKernelAvailable(Kernel))
          Kernels.push_back(Kernel);
      for (TSweepKernel Kernel : Kernels) {
        const TSweepOutcome Outcome = RunKernel(*Start, Kernel, Case % 2 == 1);
        const std::string What = std::string(KindName(TSystemKind(Kind))) + " case " +
                                 std::to_string(Case) + " kernel " +
                                 std::to_string(int(Kernel));
        const TRunHistory History = ReplayRun(RunStart, Outcome.System.SweepCount);
        ASSERT_EQ(History.Sweeps.back().Sweep, Outcome.System.SweepCount) << What;
        if (!Outcome.Error.empty())
          continue;  // a sweep failed after the last complete one
        for (int I = 1; I <= Order; ++I)
          ASSERT_TRUE(SameBits(History.Sweeps.back().X[I - 1], Outcome.System.X[I]))
              << What << ", x" << I;
      }
    }
  }
}

// A monitor that stops the sweeps at its first look.
class TStopAtOnce : public TCapturingPlatform {
public:
  using TCapturingPlatform::TCapturingPlatform;
  bool ContinueSweeps(std::int32_t, std::int32_t) override { return false; }
};

TEST(RunHistory, StoppedRunHasItsCompleteSweeps)
{
  // A tolerance of -1 is never met: the sweeps go on until the monitor's
  // first look (thousands of sweeps of order 2) stops them.
  TStopAtOnce Platform({"2", "1", "0,999", "1", "0,999", "1", "1", "2000000", "0", "0", "-1"});
  EXPECT_THROW(ExecuteRun(Platform), EIterationStopped);
  const std::int32_t Stopped = LinearSystem.SweepCount;
  ASSERT_GT(Stopped, HistoryFirstSweeps + HistoryLastSweeps);
  const TRunHistory History = ReplayRun(Platform.Start, Stopped);
  EXPECT_TRUE(History.Omitted());
  ASSERT_EQ(History.Sweeps.size(), std::size_t(HistoryFirstSweeps + 1 + HistoryLastSweeps));
  EXPECT_EQ(History.Sweeps[HistoryFirstSweeps].Sweep, HistoryFirstSweeps);
  EXPECT_EQ(History.Sweeps[HistoryFirstSweeps + 1].Sweep, Stopped - HistoryLastSweeps + 1);
  EXPECT_EQ(History.Sweeps.back().Sweep, Stopped);
  for (int I = 1; I <= 2; ++I)
    EXPECT_TRUE(SameBits(History.Sweeps.back().X[I - 1], LinearSystem.X[I]));
}

TEST(RunHistory, OverflowInALaterSweepAndChangesBeyondTheRange)
{
  // Order 1 from 1e308 to -1e308: the change, 2e308, is beyond the double
  // range, and shown as such; the next sweep changes nothing.
  {
    TCapturingPlatform Platform({"1", "1", "-1e308", "3", "1e308", "0"});
    ExecuteRun(Platform);
    const TRunHistory History = ReplayRun(Platform.Start, LinearSystem.SweepCount);
    ASSERT_EQ(History.Sweeps.size(), 4u);
    EXPECT_EQ(History.Sweeps[1].Change, HUGE_VAL);
    EXPECT_EQ(History.Sweeps[2].Change, 0);
    EXPECT_EQ(HistoryNumberText(History.Sweeps[1].Change, U','), ">1,79769313486232E308");
    const TSystemCheck Check = CheckSystem(Platform.Start, History);
    EXPECT_TRUE(Check.Settled);
  }
  // Each sweep multiplies the iterate by about 4: the sweeps overflow in
  // the fifth; the history holds the four complete ones, growing.
  {
    TCapturingPlatform Platform(
        {"2", "1", "2", "0", "2", "1", "0", "100", "1e250", "1e250", "0"});
    EXPECT_THROW(ExecuteRun(Platform), EOverflow);
    const std::int32_t Complete = LinearSystem.SweepCount;
    ASSERT_GE(Complete, 1);
    const TRunHistory History = ReplayRun(Platform.Start, Complete);
    ASSERT_EQ(History.Sweeps.size(), std::size_t(Complete + 1));
    const TSystemCheck Check = CheckSystem(Platform.Start, History);
    EXPECT_FALSE(Check.AllDominant());
    const std::vector<std::string> Lines = CheckLines(Check, U',');
    EXPECT_EQ(Lines[0], "A matriz não é estritamente diagonal dominante: a convergência não é "
                        "garantida.");
    EXPECT_EQ(Lines[1], "Nenhuma linha é estritamente dominante.");
    if (Complete >= 2) {
      EXPECT_GT(Check.Rate, 1);
      EXPECT_NE(Lines.back().find("as variações crescem"), std::string::npos);
    }
  }
}

TEST(SystemCheck, DominanceIsExactAndTiesAreNotDominant)
{
  const double Tiny = 0x1p-53, Largest = DBL_MAX, Denormal = 0x1p-1074;
  struct TCase {
    std::vector<double> Row;
    int Diagonal;
    bool Dominant;
  } Cases[] = {
      {{2, 1, 1}, 0, false},                  // a tie
      {{2, -1, 0.9999999999999999}, 0, true},
      {{-3, 1, -2}, 0, false},                // magnitudes
      {{1, -4}, 1, true},
      {{1 + 2 * Tiny, 1, Tiny, Tiny}, 0, false},  // in double the sum would round to 1
      {{1 + 2 * Tiny, 1, Tiny}, 0, true},
      {{Largest, Largest / 2, Largest / 2}, 0, false},  // a tie at the top of the range
      {{Denormal, 0, 0}, 0, true},
      {{0, 0}, 0, false},
      {{5}, 0, true},  // order 1: any nonzero diagonal
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(StrictlyDominant(Case.Row.data(), int(Case.Row.size()), Case.Diagonal),
              Case.Dominant)
        << Case.Row[0] << " at " << Case.Diagonal;
}

TEST(SystemCheck, SomeRowsDominant)
{
  TRunStart Start;
  Start.Order = 3;
  Start.A = {4, 1, 1, 1, 1, 1, 0, 0, 2};
  Start.B = {1, 1, 1};
  Start.X = {0, 0, 0};
  const std::vector<std::string> Lines = CheckLines(CheckSystem(Start, ReplayRun(Start, 0)), U',');
  // The verdict, the dominant rows, then the criteria, the radii, the
  // update order, the row order and the end of the run (no sweeps).
  ASSERT_EQ(Lines.size(), 10u);
  EXPECT_EQ(Lines[1], "Linhas estritamente dominantes: 1, 3.");
}

TEST(RunHistory, NoSweepsAndNoRows)
{
  TCapturingPlatform Platform({"1", "2", "4", "0", "7", "0"});
  ExecuteRun(Platform);
  const TRunHistory History = ReplayRun(Platform.Start, LinearSystem.SweepCount);
  ASSERT_EQ(History.Sweeps.size(), 1u);
  EXPECT_EQ(History.Sweeps[0].X, std::vector<double>{7});
  EXPECT_EQ(History.Sweeps[0].Residual, 10);  // |4 - 2·7|
  EXPECT_EQ(CheckSystem(Platform.Start, History).RateCount, 0);

  TCapturingPlatform Empty({"0", "5", "0"});
  ExecuteRun(Empty);
  EXPECT_TRUE(ReplayRun(Empty.Start, LinearSystem.SweepCount).Sweeps.empty());
  EXPECT_EQ(HistoryCsv(ReplayRun(Empty.Start, 5), U'.'),
            "sweep,change,residual,relative_change\n");
}

// An iterate of zeros has no relative change: its field stays empty.
TEST(RunHistory, ZeroIterateHasNoRelativeChange)
{
  TCapturingPlatform Platform({"1", "3", "0", "5", "5", "0,5"});
  ExecuteRun(Platform);
  const TRunHistory History = ReplayRun(Platform.Start, LinearSystem.SweepCount);
  ASSERT_EQ(History.Sweeps.size(), 3u);
  EXPECT_TRUE(std::isnan(History.Sweeps[1].RelativeChange));
  EXPECT_EQ(HistoryCsv(History, U','),
            "sweep;x1;change;residual;relative_change\n0;5;;15;\n1;0;5;0;\n2;0;0;0;\n");
}

// A record's residual, one term at a time with the overflow tests.
double ResidualByTerms(const TRunStart& Start, const std::vector<double>& X)
{
  double Largest = 0;
  for (int I = 0; I < Start.Order; ++I) {
    double Sum = +0.0;
    bool Finite = true;
    for (int J = 0; J < Start.Order && Finite; ++J)
      Finite = ExactTerm(Sum, Start.A[std::size_t(I * Start.Order + J)], X[std::size_t(J)], Sum);
    const Extended Difference = Extended(Start.B[std::size_t(I)]) - Extended(Sum);
    const double Row = Finite && Abs(Difference) < DoubleOverflowBound
                           ? std::fabs(RoundToDouble(Difference))
                           : HUGE_VAL;
    Largest = std::fmax(Largest, Row);
  }
  return Largest;
}

// Every kernel's history is the reference's, record for record and bit
// for bit, with its proofs or with every proof failed, long runs (the
// first and the last sweeps kept, the race on) among them.
TEST(RunHistory, EveryKernelsHistoryIsTheReferences)
{
  TSystemGenerator Generator(20270102);
  const auto Start = std::make_unique<TLinearSystem>();
  std::vector<TSweepKernel> Kernels;
  for (TSweepKernel Kernel : {TSweepKernel::ScalarFused, TSweepKernel::Avx2Fused,
                              TSweepKernel::Avx512Fused, TSweepKernel::ScalarSplit,
                              TSweepKernel::Simd128Split, TSweepKernel::Emu128Split})
    if (SweepKernelAvailable(Kernel))
      Kernels.push_back(Kernel);
  for (int Kind = 0; Kind < int(TSystemKind::Count); ++Kind) {
    for (int Case = 0; Case < 6; ++Case) {
      const int Order = Case % 3 == 0 ? 30 + Generator.Below(71) : 2 + Generator.Below(11);
      const int Sweeps = Case == 5 ? 2600 : 1 + Generator.Below(200);
      Generator.Fill(*Start, TSystemKind(Kind), Order, Sweeps);
      const TRunStart RunStart = CaptureRunStart(*Start);
      const TSweepOutcome Outcome = RunKernel(*Start, TSweepKernel::Reference, false);
      const TRunHistory Expected =
          ReplayRunWith(TSweepKernel::Reference, RunStart, Outcome.System.SweepCount);
      for (const TSweepRecord& Record : Expected.Sweeps)
        ASSERT_TRUE(SameBits(Record.Residual, ResidualByTerms(RunStart, Record.X)))
            << KindName(TSystemKind(Kind)) << " case " << Case << " sweep " << Record.Sweep;
      for (TSweepKernel Kernel : Kernels) {
        for (const bool ProofsFail : {false, true}) {
          SCOPED_TRACE(std::string(KindName(TSystemKind(Kind))) + " case " + std::to_string(Case) +
                       " kernel " + std::to_string(int(Kernel)) +
                       (ProofsFail ? " proofs failed" : ""));
          const TRunHistory History =
              ReplayRunWith(Kernel, RunStart, Outcome.System.SweepCount, nullptr, ProofsFail);
          ASSERT_EQ(History.Sweeps.size(), Expected.Sweeps.size());
          for (std::size_t K = 0; K < Expected.Sweeps.size(); ++K) {
            const TSweepRecord &Got = History.Sweeps[K], &Want = Expected.Sweeps[K];
            ASSERT_EQ(Got.Sweep, Want.Sweep);
            ASSERT_TRUE(SameBits(Got.Change, Want.Change)) << "sweep " << Got.Sweep;
            ASSERT_TRUE(SameBits(Got.Residual, Want.Residual)) << "sweep " << Got.Sweep;
            ASSERT_TRUE(SameBits(Got.RelativeChange, Want.RelativeChange)) << "sweep " << Got.Sweep;
            for (int I = 0; I < Order; ++I)
              ASSERT_TRUE(SameBits(Got.X[std::size_t(I)], Want.X[std::size_t(I)]))
                  << "sweep " << Got.Sweep << ", x" << I + 1;
          }
        }
      }
    }
  }
  // The run's own replay picks the run's kernel and gives the same.
  Generator.Fill(*Start, TSystemKind(0), 50, 3000);
  const TRunStart RunStart = CaptureRunStart(*Start);
  const std::int32_t Complete = RunKernel(*Start, TSweepKernel::Reference, false).System.SweepCount;
  const TRunHistory Mine = ReplayRun(RunStart, Complete);
  const TRunHistory Reference = ReplayRunWith(TSweepKernel::Reference, RunStart, Complete);
  ASSERT_EQ(Mine.Sweeps.size(), Reference.Sweeps.size());
  EXPECT_EQ(HistoryCsv(Mine, U','), HistoryCsv(Reference, U','));
}

}  // namespace
