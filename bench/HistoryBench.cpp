// What a run's history costs beside the run: the sweeps of a long run
// (tolerance 0, every sweep made), then the replay that records its
// history, then the history's CSV. The orders and sweep counts of the
// speed benchmark's long runs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "LinearSystem.h"
#include "history/RunHistory.h"
#include "sweeps/Iterate.h"

namespace {

// The order-N system of bench/order100-input.sh: diagonal 2N, the other
// coefficients (i·j mod 97)/10, b[i] = i, the guess 0, tolerance 0.
void LoadSystem(TLinearSystem& S, int N, int Sweeps)
{
  std::memset(&S, 0, sizeof S);
  S.Order = N;
  S.MaxIterations = Sweeps;
  for (int I = 1; I <= N; ++I) {
    for (int J = 1; J <= N; ++J)
      S.A[I][J] = I == J ? 2.0 * N : (I * J % 97) / 10.0;
    S.B[I] = I;
  }
}

void LongRuns(benchmark::internal::Benchmark* Benchmark)
{
  Benchmark->Args({10, 1000000})->Args({30, 200000})->Args({100, 20000});
  Benchmark->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

// The run's own sweeps.
void BM_RunSweeps(benchmark::State& State)
{
  const auto S = std::make_unique<TLinearSystem>();
  for (auto _ : State) {
    LoadSystem(*S, int(State.range(0)), int(State.range(1)));
    Iterate(*S);
    benchmark::DoNotOptimize(S->X);
  }
}
BENCHMARK(BM_RunSweeps)->Apply(LongRuns);

// The history of the same run, as the window and the page make it.
void BM_History(benchmark::State& State)
{
  const auto S = std::make_unique<TLinearSystem>();
  LoadSystem(*S, int(State.range(0)), int(State.range(1)));
  const TRunStart Start = CaptureRunStart(*S);
  for (auto _ : State)
    benchmark::DoNotOptimize(ReplayRun(Start, int(State.range(1))));
}
BENCHMARK(BM_History)->Apply(LongRuns);

// The history and its CSV, as --trace writes it.
void BM_HistoryCsv(benchmark::State& State)
{
  const auto S = std::make_unique<TLinearSystem>();
  LoadSystem(*S, int(State.range(0)), int(State.range(1)));
  const TRunStart Start = CaptureRunStart(*S);
  for (auto _ : State)
    benchmark::DoNotOptimize(HistoryCsv(ReplayRun(Start, int(State.range(1))), U','));
}
BENCHMARK(BM_HistoryCsv)->Apply(LongRuns);

}  // namespace
