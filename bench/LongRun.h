// The long runs that the speed benchmarks share: the system of
// bench/order100-input.sh made for order N (tests/web/Cases.mjs makes the
// same answers for the page's benchmarks), with tolerance 0, so that every
// sweep of the limit is made.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "arithmetic/Arithmetic.h"
#include "history/RunHistory.h"
#include "numbers/NumberText.h"

// Diagonal 2N, the other coefficients the answers "0,k" for k = i·j mod 97,
// read and stored as a run reads and stores them; b[i] = i; the guess 0.
inline TRunStart LongRunStart(int N, int Sweeps)
{
  TRunStart Start;
  Start.Order = N;
  Start.MaxIterations = Sweeps;
  Start.Tolerance = 0;
  Start.X.assign(std::size_t(N), 0.0);
  for (int I = 1; I <= N; ++I) {
    for (int J = 1; J <= N; ++J)
      Start.A.push_back(I == J ? 2.0 * N
                               : StoreDouble(ParseRealText("0," + std::to_string(I * J % 97), U',')));
    Start.B.push_back(I);
  }
  return Start;
}

// The orders and sweep limits of the long runs: 10 (1,000,000 sweeps), 30
// (200,000) and 100 (20,000), in milliseconds of real time.
inline void LongRuns(benchmark::internal::Benchmark* Benchmark)
{
  Benchmark->Args({10, 1000000})->Args({30, 200000})->Args({100, 20000});
  Benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}
