// The fast kernel: its state between sweeps, the one sweep of each of its
// targets, and the iteration around them.
//
// Every function of the kernel, written once (this folder) and in each
// target's folder (scalar/, avx2/, avx512/, simd128/, emu128/), lives in
// namespace SweepKernel, and no other function's name holds the
// namespace's: the page's build leaves every function whose name holds
// "SweepKernel::" out of ASYNCIFY's bookkeeping (web/CMakeLists.txt), so
// that a function renamed or added keeps its speed. A sweep never waits for
// the page; IterateKernel does, in the monitor between sweeps, and stays
// outside, as does the state it hands to a sweep (TKernelState, plain data,
// which IterateKernel's name holds).
#pragma once

#include <cstdint>

#include "LinearSystem.h"
#include "sweeps/Iterate.h"
#include "sweeps/SweepMonitor.h"

namespace SweepKernel {

// Room for a whole vector past the last row and column, so that the last
// lanes of a vector read and write zeros of their own.
inline constexpr int Stride = MaxOrder + 1 + 11;

}  // namespace SweepKernel

// The kernel's copies of the record and its bookkeeping between sweeps.
struct TKernelState {
  // A row by row and column by column (At[j][i] = A[i][j]), zero beyond
  // Order.
  alignas(64) double A[MaxOrder + 1][SweepKernel::Stride];
  alignas(64) double At[MaxOrder + 1][SweepKernel::Stride];
  // 1 / A[i][i], rounded.
  double Reciprocal[MaxOrder + 1];
  // The current iterate, zero beyond Order.
  alignas(64) double X[SweepKernel::Stride];
  // Lower[i]: row i's sum over j < k, in order, once rows 1..k-1 of the
  // sweep are done (the terms left of the diagonal, ahead of time).
  alignas(64) double Lower[SweepKernel::Stride];
  // The lower sums before the last column's terms were added, and the
  // rows from which those terms are still to be proved.
  alignas(64) double LowerBefore[SweepKernel::Stride];
  int PendingColumn;
  int PendingFrom;
  // The last row not made by the reference in this sweep: no column work
  // is needed below it.
  int LastFastRow;
  // The partial sums of the row being made: Chain[j] after term j.
  alignas(64) double Chain[SweepKernel::Stride];
  // Rows made by the reference in this sweep: rows that failed too many
  // proofs lately, and rows whose lower sum overflowed (the reference
  // raises that in its turn).
  bool Exact[MaxOrder + 1];
  // The failed proofs of each row's terms in this sweep.
  int Repairs[MaxOrder + 1];
  // The sweep up to which a row that failed too many proofs stays with
  // the reference, and for how many sweeps it will stay the next time
  // (doubled each time the row fails again, so that a row that always
  // fails costs little more than the reference).
  std::int64_t ExactUntil[MaxOrder + 1];
  std::int64_t ExactSweeps[MaxOrder + 1];
  std::int64_t Sweeps;
  // While LargestX (a bound of max|X|) stays below LargestSafeX, Order ×
  // max|A| × max|X| stays below 2^1000 and the reference's row sums need
  // no overflow tests.
  double LargestX;
  double LargestSafeX;
  // Every proof taken as failed: the worst case, for tests and benchmarks.
  bool ProofsFail;
};

namespace SweepKernel {

inline constexpr std::int64_t FewestExactSweeps = 8;
inline constexpr std::int64_t MostExactSweeps = 1024;

// One sweep over rows 1..Order of System, whose A, B, X and Tolerance are
// finite; State holds copies of A and X.
using TSweep = void (*)(TKernelState& State, TLinearSystem& System);

// One double at a time, with fused multiply-adds (the compiler's builtin:
// an instruction on aarch64, the C library's exact fma elsewhere).
void ScalarFusedSweep(TKernelState& State, TLinearSystem& System);
// One double at a time, products split (any CPU).
void ScalarSplitSweep(TKernelState& State, TLinearSystem& System);
#if !defined(__wasm__)
// Two doubles a vector, products split, each vector two doubles in memory:
// the WebAssembly SIMD sweep's lanes run on any CPU, for the native tests.
void Emu128SplitSweep(TKernelState& State, TLinearSystem& System);
#endif
#if defined(JACOBI_WASM_SIMD)
// Two doubles a vector with WebAssembly SIMD, products split.
void Simd128SplitSweep(TKernelState& State, TLinearSystem& System);
#endif
#if defined(__x86_64__)
// Four doubles a vector with AVX2 and FMA, eight with AVX-512F; fused.
void Avx2FusedSweep(TKernelState& State, TLinearSystem& System);
void Avx512FusedSweep(TKernelState& State, TLinearSystem& System);

// Clears the upper halves of the vector registers (vzeroupper). Code built
// for SSE alone runs at a fraction of its speed while they hold data, and
// the compiler does not always clear them; clearing them after every sweep
// would make the CPU wake its wide units again each time.
void ClearUpperHalves();
#endif

// One sweep of the reference on System, and State's copy of X brought up
// to date.
void ReferenceSweep(TKernelState& State, TLinearSystem& System);

}  // namespace SweepKernel

// Iterate with OneSweep (or with the reference where the data are not
// finite), racing the reference where Race asks for it (see TKernelRace);
// BeforeReference (if any) runs before the first of the reference's sweeps
// after the fast kernel's.
void IterateKernel(SweepKernel::TSweep OneSweep, TLinearSystem& System, TSweepMonitor* Monitor,
                   TSweepObserver* Observer, bool ProofsFail, const TKernelRace* Race = nullptr,
                   void (*BeforeReference)() = nullptr);
