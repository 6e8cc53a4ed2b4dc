// What the methods' comparison costs beside the run: after the long run of
// order 100 (20,000 sweeps, tolerance 0), the time until the three
// methods' histories are made (the run's history, its check, then Jacobi's
// and SOR's replays), and each replay alone. history_bench's BM_RunSweeps
// is the run's own time beside it.
#include <benchmark/benchmark.h>

#include "history/RunHistory.h"
#include "history/SystemCheck.h"
#include "methods/MethodReplay.h"

namespace {

// bench/order100-input.sh's system: diagonal 2N, the other coefficients
// (i·j mod 97)/10, b[i] = i, the guess 0, tolerance 0.
TRunStart LongRun(int N, int Sweeps)
{
  TRunStart Start;
  Start.Order = N;
  Start.MaxIterations = Sweeps;
  Start.Tolerance = 0;
  Start.X.assign(std::size_t(N), 0.0);
  for (int I = 1; I <= N; ++I) {
    Start.B.push_back(I);
    for (int J = 1; J <= N; ++J)
      Start.A.push_back(I == J ? 2.0 * N : (I * J % 97) / 10.0);
  }
  return Start;
}

void Order100(benchmark::internal::Benchmark* Benchmark)
{
  Benchmark->Args({100, 20000})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

// From the run's end to the three histories, as the console's --report
// and the views make them: SOR with the default ω (argument 0: here ρ_J >
// 1, so ω = 1, the run's own order again) or with ω = argument / 10.
// Jacobi's sweeps overflow early on this system.
void BM_MethodsCompared(benchmark::State& State)
{
  const TRunStart Start = LongRun(int(State.range(0)), int(State.range(1)));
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
  const TRunStart Start = LongRun(int(State.range(0)), int(State.range(1)));
  for (auto _ : State)
    benchmark::DoNotOptimize(ReplayMethod(Method, 1.5, Start));
}
BENCHMARK(BM_MethodReplay<TMethod::GaussSeidel>)->Apply(Order100);
BENCHMARK(BM_MethodReplay<TMethod::Jacobi>)->Apply(Order100);
BENCHMARK(BM_MethodReplay<TMethod::Sor>)->Apply(Order100);

}  // namespace
