// The working copies of the fused-multiply-add sweeps and the one sweep of
// each instruction set.
#pragma once

#include <cstdint>

#include "LinearSystem.h"
#include "sweeps/Iterate.h"
#include "sweeps/SweepMonitor.h"

// Room for a whole vector past the last row and column, so that the last
// lanes of a vector read and write zeros of their own.
inline constexpr int FmaStride = MaxOrder + 1 + 11;

struct TFmaState {
  // A row by row and column by column (At[j][i] = A[i][j]), zero beyond
  // Order.
  alignas(64) double A[MaxOrder + 1][FmaStride];
  alignas(64) double At[MaxOrder + 1][FmaStride];
  // 1 / A[i][i], rounded.
  double Reciprocal[MaxOrder + 1];
  // The current iterate, zero beyond Order.
  alignas(64) double X[FmaStride];
  // Lower[i]: row i's sum over j < k, in order, once rows 1..k-1 of the
  // sweep are done (the terms left of the diagonal, ahead of time).
  alignas(64) double Lower[FmaStride];
  // The lower sums before the last column's terms were added, and the
  // rows from which those terms are still to be proved.
  alignas(64) double LowerBefore[FmaStride];
  int PendingColumn;
  int PendingFrom;
  // The last row not made by the reference in this sweep: no column work
  // is needed below it.
  int LastFastRow;
  // The partial sums of the row being made: Chain[j] after term j.
  alignas(64) double Chain[FmaStride];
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

inline constexpr std::int64_t FewestExactSweeps = 8;
inline constexpr std::int64_t MostExactSweeps = 1024;

// One sweep over rows 1..Order of System, whose A, B, X and Tolerance are
// finite; State holds copies of A and X.
using TFmaSweep = void (*)(TFmaState& State, TLinearSystem& System);

void FmaSweepPortable(TFmaState& State, TLinearSystem& System);
// The same one double at a time without fused multiply-adds.
void SplitSweepPortable(TFmaState& State, TLinearSystem& System);
#if defined(JACOBI_WASM_SIMD)
// Two doubles at a time with WebAssembly SIMD, without fused multiply-adds.
void SplitSweepSimd128(TFmaState& State, TLinearSystem& System);
#endif
#if defined(__x86_64__)
void FmaSweepAvx2(TFmaState& State, TLinearSystem& System);
void FmaSweepAvx512(TFmaState& State, TLinearSystem& System);

// Clears the upper halves of the vector registers (vzeroupper). Code built
// for SSE alone runs at a fraction of its speed while they hold data, and
// the compiler does not always clear them; clearing them after every sweep
// would make the CPU wake its wide units again each time.
void ClearUpperHalves();
#endif

// One sweep of the reference on System, and State's copy of X brought up
// to date.
void ReferenceSweep(TFmaState& State, TLinearSystem& System);

// Iterate with OneSweep (or with the reference where the data are not
// finite), racing the reference where Race asks for it (see TKernelRace);
// BeforeReference (if any) runs before the first of the reference's sweeps
// after the fast kernel's.
void IterateFma(TFmaSweep OneSweep, TLinearSystem& System, TSweepMonitor* Monitor,
                TSweepObserver* Observer, bool ProofsFail, const TKernelRace* Race = nullptr,
                void (*BeforeReference)() = nullptr);
