// The cost of the check of an order-100 system after its run: the exact
// criteria, both spectral radii, the row order, the end of the run, its
// lines and its JSON report (the history's replay is measured apart).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Errors.h"
#include "LinearSystem.h"
#include "history/CheckReport.h"
#include "history/RunHistory.h"
#include "history/SystemCheck.h"
#include "sweeps/Iterate.h"

namespace {

enum class TCheckedSystem {
  Dominant,  // bench/order100-input.sh's: decimals off a dominant diagonal
  Scattered,  // no criterion holds; entries of every size, so that the
              // exact sums carry long significands
};

TRunStart OrderHundred(TCheckedSystem Kind)
{
  TRunStart Start;
  const int N = 100;
  Start.Order = N;
  Start.MaxIterations = 200;
  Start.Tolerance = 0;
  std::uint64_t State = 20270102;
  for (int I = 1; I <= N; ++I) {
    for (int J = 1; J <= N; ++J) {
      State = State * 6364136223846793005u + 1442695040888963407u;
      const double Random = double(State >> 11) * 0x1p-53;  // [0, 1)
      if (Kind == TCheckedSystem::Dominant)
        Start.A.push_back(I == J ? 2.0 * N : double((I * J) % 97) / 100);
      else
        Start.A.push_back((I == J ? 10.0 : 1.0) * Random * double(1 + (I + J) % 7) * 1e-3 *
                          double(1 << (J % 20)));
    }
    Start.B.push_back(I);
    Start.X.push_back(0);
  }
  return Start;
}

void BM_CheckOrder100(benchmark::State& State)
{
  // The run, as a front end makes it, then its history.
  const TRunStart Start = OrderHundred(TCheckedSystem(State.range(0)));
  const auto System = std::make_unique<TLinearSystem>();
  System->Order = Start.Order;
  System->MaxIterations = Start.MaxIterations;
  System->Tolerance = Start.Tolerance;
  for (int I = 1; I <= Start.Order; ++I) {
    for (int J = 1; J <= Start.Order; ++J)
      System->A[I][J] = Start.A[std::size_t(I - 1) * Start.Order + (J - 1)];
    System->B[I] = Start.B[std::size_t(I - 1)];
    System->X[I] = 0;
  }
  TRunOutcome Outcome;
  try {
    Iterate(*System);
    Outcome = RunOutcomeOf(*System, nullptr, true);
  } catch (const Exception& Error) {
    Outcome = RunOutcomeOf(*System, &Error, true);
  }
  const TRunHistory History = ReplayRun(Start, Outcome.SweepCount);
  for (auto _ : State) {
    const TSystemCheck Check = CheckSystem(Start, History, &Outcome);
    const std::string Json = CheckReportJson(Check, U',');
    benchmark::DoNotOptimize(Json.data());
  }
}
BENCHMARK(BM_CheckOrder100)
    ->ArgName("scattered")
    ->Arg(int(TCheckedSystem::Dominant))
    ->Arg(int(TCheckedSystem::Scattered))
    ->Unit(benchmark::kMillisecond);

}  // namespace
