// The sweep iteration that solves the record's system in place, and the
// one place that picks among its implementations. The reference evaluates
// every term with the extended type; the fast kernel (sweeps/kernel/, one
// folder a target beside it) computes in double and proves, term by term,
// that the extended evaluation gives the same bits, taking the extended
// type only where the proof fails. Every
// implementation leaves the record (X, RowSum, PreviousX, ConvergedCount,
// SweepCount) and raises the errors exactly as the reference does.
#pragma once

#include <cstdint>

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
// or MaxIterations sweeps were made (none when MaxIterations <= 0), with the
// kernel ChooseSweepKernel picks, racing the reference on long runs (see
// TKernelRace); a run of order 1 is the reference's.
// System in: Order, MaxIterations, A, B, X, Tolerance; out: X the last
// iterate, SweepCount the sweeps made by this call. Raises as Sweep does,
// and EIterationStopped ("The iteration was stopped after 1234 sweeps")
// when Monitor (if any) says stop; X then holds the last complete sweep.
// Observer (if any) sees every sweep as it ends (a replay's recorder).
void Iterate(TLinearSystem& System, TSweepMonitor* Monitor = nullptr,
             TSweepObserver* Observer = nullptr);

enum class TSweepKernel {
  Reference,     // the extended type throughout
  ScalarFused,   // one fused multiply-add a term (every aarch64 CPU)
  Avx2Fused,     // four rows or terms per AVX2 fused multiply-add (x86-64)
  Avx512Fused,   // eight per AVX-512 fused multiply-add (x86-64)
  ScalarSplit,   // one product and sum a term, products split (any CPU)
  Simd128Split,  // two rows or terms per WebAssembly SIMD product and sum
  Emu128Split,   // the same two lanes emulated, for the tests (any native CPU)
};

// Whether this build and this CPU can run Kernel.
bool SweepKernelAvailable(TSweepKernel Kernel);

// The kernel Iterate uses now: the widest available one when the
// floating-point environment is the default one (round to nearest, no
// flush of denormals to zero), the reference otherwise.
TSweepKernel ChooseSweepKernel();

// The clock of the race below. A test's clock can make either side look
// faster.
class TSweepTimer {
public:
  virtual ~TSweepTimer() = default;

  // Nanoseconds of this thread's time. ReferenceRan: whether the sweeps
  // since the last call were the reference's.
  virtual std::int64_t Now(bool ReferenceRan) = 0;
};

// A long run times its fast kernel against the reference on its own system
// and keeps the faster: both give the same bits, and which is faster
// depends on the CPU, the order and the data (rows whose proofs keep
// failing). Every sweep made while timing counts as a sweep of the run.
// Batches of whole sweeps of each kernel in turn are timed, each kernel's
// fastest batch is compared, and the faster kernel runs untimed for a
// stretch of batches, after which the race is run again; the stretch
// doubles while the same kernel wins. The clock is read only between
// batches.
struct TKernelRace {
  // Runs of fewer MaxIterations × Order² terms are not timed (they end
  // within milliseconds).
  std::int64_t FromTerms = std::int64_t(1) << 24;
  // The terms of one batch (whole sweeps, at least one).
  std::int64_t BatchTerms = std::int64_t(1) << 14;
  // Batches of each kernel in a race.
  int Rounds = 2;
  // Untimed batches of the winner after the first race, and at most.
  std::int64_t FirstStretch = 128;
  std::int64_t LongestStretch = 8192;
  // nullptr: the thread's processor time (or a steady clock where there
  // is none).
  TSweepTimer* Timer = nullptr;
};

// Iterate with Kernel, which must be available. With ProofsFail every proof
// is taken as failed (the worst case of the fast kernels): the results stay
// the same, only the time changes. With Race, a fast kernel races the
// reference as above; without it, Kernel makes every sweep. Observer as
// for Iterate.
void IterateWith(TSweepKernel Kernel, TLinearSystem& System, TSweepMonitor* Monitor = nullptr,
                 bool ProofsFail = false, const TKernelRace* Race = nullptr,
                 TSweepObserver* Observer = nullptr);
