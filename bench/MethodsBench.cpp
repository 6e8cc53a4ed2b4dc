// What the methods' comparison costs beside the run: after the long run of
// order 100 (20,000 sweeps, tolerance 0), the time until the three
// methods' histories are made (the run's history, its check, then Jacobi's
// and SOR's replays), and each replay alone. history_bench's BM_RunSweeps
// is the run's own time beside it.
#include <benchmark/benchmark.h>

#include "LongRun.h"
#include "history/RunHistory.h"
#include "history/SystemCheck.h"
#include "methods/MethodReplay.h"

namespace {

void Order100(benchmark::internal::Benchmark* Benchmark)
{
  Benchmark->Args({100, 20000})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

// From the run's end to the three histories, as the console's --report
// and the views make them: SOR with the default ω (argument 0: the
// optimum's estimate from ρ_J, about 1.016 here) or with ω = argument / 10.
// Every method makes all 20,000 sweeps of this dominant system.
void BM_MethodsCompared(benchmark::State& State)
{
  const TRunStart Start = LongRunStart(int(State.range(0)), int(State.range(1)));
  for (auto _ : State) {
    const TRunHistory Run = ReplayRun(Start, Start.MaxIterations);
    const TSystemCheck Check = CheckSystem(Start, Run);
    const double Omega = State.range(2) == 0 ? DefaultOmega(Check) : State.range(2) / 10.0;
    benchmark::DoNotOptimize(CompareMethods(Start, Run, Check, Omega));
  }
}
BENCHMARK(BM_MethodsCompared)
    ->Args({100, 20000, 0})
    ->Args({100, 20000, 15})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// One method's replay alone.
template <TMethod Method>
void BM_MethodReplay(benchmark::State& State)
{
  const TRunStart Start = LongRunStart(int(State.range(0)), int(State.range(1)));
  for (auto _ : State)
    benchmark::DoNotOptimize(ReplayMethod(Method, 1.5, Start));
}
BENCHMARK(BM_MethodReplay<TMethod::GaussSeidel>)->Apply(Order100);
BENCHMARK(BM_MethodReplay<TMethod::Jacobi>)->Apply(Order100);
BENCHMARK(BM_MethodReplay<TMethod::Sor>)->Apply(Order100);

}  // namespace
