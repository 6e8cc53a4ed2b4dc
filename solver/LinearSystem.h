// The working data of a run and the sweep iteration that solves A·x = b in
// place.
#pragma once

#include <cstdint>

// The largest order the working data holds.
inline constexpr int MaxOrder = 100;

// The numbers of one run. Indices are 1-based: element 0 of every array and
// row 0 / column 0 of A are never used.
struct TLinearSystem {
  std::int32_t Order;
  std::int32_t MaxIterations;
  std::int32_t ConvergedCount;
  std::int32_t SweepCount;
  double A[MaxOrder + 1][MaxOrder + 1];
  double B[MaxOrder + 1];
  double X[MaxOrder + 1];
  double RowSum[MaxOrder + 1];
  double Tolerance;
  double PreviousX;
};

// The one record of the program, zero at start, filled by each run.
extern TLinearSystem LinearSystem;

// Looks in on long sweeps: Iterate asks it, between two sweeps and about
// once a millisecond, whether to go on.
class TSweepMonitor {
public:
  virtual ~TSweepMonitor() = default;

  // SweepCount sweeps of at most MaxIterations are complete and X holds
  // the last of them; false stops Iterate, which raises EIterationStopped.
  virtual bool ContinueSweeps(std::int32_t SweepCount, std::int32_t MaxIterations) = 0;
};

// One pass over rows 1..Order, updating X in place (row i already sees the
// new X[1..i-1]). Counts in ConvergedCount the rows whose change was
// strictly below Tolerance. Order must not exceed MaxOrder.
// Raises EZeroDivide / EInvalidOp for a zero diagonal and EOverflow when a
// row sum or a new X[i] is beyond the double range; the failing store
// writes nothing.
void Sweep(TLinearSystem& System);

// Sweeps until every component changed by less than Tolerance in one sweep,
// or MaxIterations sweeps were made (none when MaxIterations <= 0).
// System in: Order, MaxIterations, A, B, X, Tolerance; out: X the last
// iterate, SweepCount the sweeps made by this call. Raises as Sweep does,
// and EIterationStopped ("The iteration was stopped after 1234 sweeps")
// when Monitor (if any) says stop; X then holds the last complete sweep.
void Iterate(TLinearSystem& System, TSweepMonitor* Monitor = nullptr);
