// The run's system swept again by the other methods students compare: the
// textbook Jacobi method (every row from the previous sweep's iterate) and
// successive over-relaxation (in place, each new value relaxed by a factor
// ω), under the run's arithmetic rules, beside the run's own in-place
// sweeps. Information beside the run, never an error of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/RunHistory.h"
#include "sweeps/SweepMonitor.h"

enum class TMethod {
  GaussSeidel,  // the run's own sweeps, in place
  Jacobi,       // every row from the previous sweep's iterate
  Sor,          // in place, each new value relaxed by Omega
};

// "gauss-seidel", "jacobi", "sor": the names of the console's --method.
const char* MethodName(TMethod Method);
// The method of Name, false for a name that is none of those.
bool MethodFromName(const std::string& Name, TMethod& Method);
// Whether Omega is a relaxation factor SOR takes: 0 < Omega < 2.
bool ValidOmega(double Omega);

enum class TMethodEndKind {
  Tolerance,  // every component changed by less than the tolerance in a sweep
  Limit,      // the sweep limit was reached without that
  Error,      // a floating-point error ended a sweep
};

struct TMethodReplay {
  TMethod Method = TMethod::GaussSeidel;
  double Omega = 1;
  TMethodEndKind Ending = TMethodEndKind::Limit;
  // The complete sweeps.
  std::int32_t SweepCount = 0;
  // For Error: the error's message ("Floating point overflow"), and the
  // sweep and the row (1-based) where it arose.
  std::string Error;
  std::int32_t ErrorSweep = 0;
  std::int32_t ErrorRow = 0;
  // The last complete sweep's iterate x1..xn (the initial guess when none).
  std::vector<double> X;
  // The history, kept as the run's is (sweeps 0..HistoryFirstSweeps and
  // the last HistoryLastSweeps).
  TRunHistory History;
};

// Sweeps Start by Method with the run's tolerance and sweep limit until the
// stop test passes, the limit is reached or a floating-point error ends a
// sweep, recording its history. The rules of the run's sweeps throughout:
// each product A[i][j]·x[j] extended, each partial sum stored to double,
// the difference b[i] - sum unrounded, the quotient stored to double, the
// change compared unrounded. SOR's new value is ω·q + (1 - ω)·x[i] with q
// the unrounded quotient, 1 - ω, both products and their sum extended, and
// one store; with ω = 1 it is the quotient's store alone, the run's sweep
// bit for bit. Omega is taken for SOR only (ValidOmega must hold). An order
// below 1 or above MaxOrder sweeps nothing. Monitor, when given, is asked
// between sweeps about once a millisecond; a stop raises EIterationStopped.
TMethodReplay ReplayMethod(TMethod Method, double Omega, const TRunStart& Start,
                           TSweepMonitor* Monitor = nullptr);
