// The sweep iteration that solves the record's system in place, and the
// one place that picks among its implementations. The reference evaluates
// every term with the extended type; the fused-multiply-add kernels compute
// in double and prove, term by term, that the extended evaluation gives the
// same bits, taking the extended type only where the proof fails. Every
// implementation leaves the record (X, RowSum, PreviousX, ConvergedCount,
// SweepCount) and raises the errors exactly as the reference does.
#pragma once

#include "LinearSystem.h"
#include "sweeps/SweepMonitor.h"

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

enum class TSweepKernel {
  Reference,  // the extended type throughout
  Portable,   // scalar fused multiply-adds (every aarch64 CPU)
  Avx2,       // four rows or terms per AVX2 fused multiply-add (x86-64)
  Avx512,     // eight per AVX-512 fused multiply-add (x86-64)
};

// Whether this build and this CPU can run Kernel.
bool SweepKernelAvailable(TSweepKernel Kernel);

// The kernel Iterate uses now: the widest available one when the
// floating-point environment is the default one (round to nearest, no
// flush of denormals to zero), the reference otherwise.
TSweepKernel ChooseSweepKernel();

// Iterate with Kernel, which must be available. With ProofsFail every proof
// is taken as failed (the worst case of the fast kernels): the results stay
// the same, only the time changes.
void IterateWith(TSweepKernel Kernel, TLinearSystem& System, TSweepMonitor* Monitor = nullptr,
                 bool ProofsFail = false);
