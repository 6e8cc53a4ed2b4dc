// What a run's history costs beside the run: the sweeps of a long run
// (tolerance 0, every sweep made), then the replay that records its
// history, then the history's CSV. The orders and sweep counts of the
// speed benchmark's long runs.
#include <benchmark/benchmark.h>

#include "LongRun.h"
#include "history/RunHistory.h"
#include "sweeps/Iterate.h"

namespace {

// The long runs timed by process, the replay's work included.
void LongRunsTimed(benchmark::internal::Benchmark* Benchmark)
{
  LongRuns(Benchmark);
  Benchmark->MeasureProcessCPUTime();
}

// The run's own sweeps.
void BM_RunSweeps(benchmark::State& State)
{
  const TRunStart Start = LongRunStart(int(State.range(0)), int(State.range(1)));
  for (auto _ : State) {
    const auto S = RecordFromStart(Start);
    Iterate(*S);
    benchmark::DoNotOptimize(S->X);
  }
}
BENCHMARK(BM_RunSweeps)->Apply(LongRunsTimed);

// The history of the same run, as the window and the page make it.
void BM_History(benchmark::State& State)
{
  const TRunStart Start = LongRunStart(int(State.range(0)), int(State.range(1)));
  for (auto _ : State)
    benchmark::DoNotOptimize(ReplayRun(Start, int(State.range(1))));
}
BENCHMARK(BM_History)->Apply(LongRunsTimed);

// The history and its CSV, as --trace writes it.
void BM_HistoryCsv(benchmark::State& State)
{
  const TRunStart Start = LongRunStart(int(State.range(0)), int(State.range(1)));
  for (auto _ : State)
    benchmark::DoNotOptimize(HistoryCsv(ReplayRun(Start, int(State.range(1))), U','));
}
BENCHMARK(BM_HistoryCsv)->Apply(LongRunsTimed);

}  // namespace
