// The kernel's sweep, written once for any target: Ops gives the vector
// type of Ops::Width doubles and its operations (TargetOps.h). Included by
// one source file per target, each compiled for its own CPU: everything
// here has internal linkage, so that no function compiled for one
// instruction set can stand in for another's.
//
// The row sums are made in double, by fused multiply-adds where the target
// has them (FusedRows.h), by products and sums where it has none
// (SplitRows.h), and each term is proved to be the rules' value
// (TermProofs.h, ComponentProofs.h); a term that the proofs cannot settle
// is evaluated with the extended type (SweepReference.h).
#pragma once

#include "sweeps/kernel/ComponentProofs.h"
#include "sweeps/kernel/FusedRows.h"
#include "sweeps/kernel/KernelState.h"
#include "sweeps/kernel/RowRepairs.h"
#include "sweeps/kernel/SplitRows.h"
#include "sweeps/kernel/TermProofs.h"

namespace SweepKernel {
namespace {

// Steps 3-5 of row K, whose sum is Sum: the sum stored, the old component
// remembered, the new one stored and its change counted. Returns the new
// component.
template <KernelTarget Ops>
[[gnu::always_inline]] inline double FinishRow(TKernelState& State, TLinearSystem& System, int K,
                                               double Sum)
{
  System.RowSum[K] = Sum;
  // Step 3.
  const double Previous = System.X[K];
  System.PreviousX = Previous;
  // Step 4.
  const double Next =
      NewComponent<Ops>(System.B[K], Sum, State.A[K][K], State.Reciprocal[K], State.ProofsFail);
  System.X[K] = Next;
  State.X[K] = Next;
  State.LargestX = AbsDouble(Next) > State.LargestX ? AbsDouble(Next) : State.LargestX;
  // Step 5.
  if (ChangeBelow(Previous, Next, System.Tolerance, State.ProofsFail))
    ++System.ConvergedCount;
  return Next;
}

// Terms 1..N of row K but the diagonal, lane j - 1 for term j (the lanes
// from Ops::Width on in the second pair): Sum goes on through them, and
// Before and After take the sums before and after each term in its lane.
// Last is component K - 1, just made: taken from its register, as a load
// would wait for its store.
template <KernelTarget Ops, int Vectors, int Lane = 0>
[[gnu::always_inline]] inline void
SmallOrderChain(const double* Row, const double* X, int K, int N, double Last, double& Sum,
                typename Ops::TVector& Before, typename Ops::TVector& After,
                typename Ops::TVector& SecondBefore, typename Ops::TVector& SecondAfter)
{
  if constexpr (Lane < Vectors * Ops::Width) {
    if (Lane + 1 > N)
      return;
    if (Lane + 1 != K) {
      constexpr int Place = Lane % Ops::Width;
      auto& LaneBefore = Lane < Ops::Width ? Before : SecondBefore;
      auto& LaneAfter = Lane < Ops::Width ? After : SecondAfter;
      LaneBefore = Ops::template Put<Place>(LaneBefore, Sum);
      Sum = ChainTerm<Ops>(Row[Lane + 1], Lane + 2 == K ? Last : X[Lane + 1], Sum);
      LaneAfter = Ops::template Put<Place>(LaneAfter, Sum);
    }
    SmallOrderChain<Ops, Vectors, Lane + 1>(Row, X, K, N, Last, Sum, Before, After, SecondBefore,
                                            SecondAfter);
  }
}

// Components 1..N of X into the lanes of Xs and SecondXs one at a time: a
// vector load would wait for the stores of the last sweep, and every row's
// proof with it.
template <KernelTarget Ops, int Vectors, int Lane = 0>
[[gnu::always_inline]] inline void GatherIterate(const double* X, int N, typename Ops::TVector& Xs,
                                                 typename Ops::TVector& SecondXs)
{
  if constexpr (Lane < Vectors * Ops::Width) {
    if (Lane + 1 > N)
      return;
    auto& LaneXs = Lane < Ops::Width ? Xs : SecondXs;
    LaneXs = Ops::template Put<Lane % Ops::Width>(LaneXs, X[Lane + 1]);
    GatherIterate<Ops, Vectors, Lane + 1>(X, N, Xs, SecondXs);
  }
}

// One sweep of an order of at most Vectors (one or two) vectors. Each row
// is a few terms: its sums, the iterate and its proofs stay in registers,
// with no column sums ahead of time (their loads, stores and proofs cost
// more than they save here) and no vector loaded from sums just stored one
// at a time, which would wait until the stores are done and hold up every
// row behind it. A row whose proof fails is made by the reference's row
// sum, and stays with the reference for the next sweeps as in KernelSweep,
// which counts the sweep and makes it by the reference when every row
// stays there.
template <KernelTarget Ops, int Vectors>
void SmallOrderSweep(TKernelState& State, TLinearSystem& System)
{
  using TVector = typename Ops::TVector;
  constexpr int Width = Ops::Width;
  const int N = System.Order;
  // The iterate as the rows use it: the new components before the row, the
  // old ones after it.
  TVector Xs = Ops::Broadcast(0.0);
  TVector SecondXs = Xs;
  GatherIterate<Ops, Vectors>(State.X, N, Xs, SecondXs);
  double Last = 0;
  for (int K = 1; K <= N; ++K) {
    // Steps 1-2: the row sum.
    const bool MayOverflow = !(State.LargestX <= State.LargestSafeX);
    double Sum = +0.0;
    if (State.ExactUntil[K] > State.Sweeps) {
      Sum = ExactRowSum(System.A[K], System.X, K, N, MayOverflow);
    } else {
      const double* Row = State.A[K];
      TVector Before = Ops::Broadcast(0.0);
      TVector After = Before;
      TVector SecondBefore = Before;
      TVector SecondAfter = Before;
      SmallOrderChain<Ops, Vectors>(Row, State.X, K, N, Last, Sum, Before, After, SecondBefore,
                                    SecondAfter);
      const unsigned Diagonal = 1u << (K - 1);
      const bool Failed =
          State.ProofsFail ||
          TermsFailedInLanes<Ops>(Before, Ops::Load(Row + 1), Xs, After,
                                  LaneMask<Ops>(N) & ~Diagonal) != 0 ||
          (Vectors > 1 && N > Width &&
           TermsFailedInLanes<Ops>(SecondBefore, Ops::Load(Row + 1 + Width), SecondXs, SecondAfter,
                                   LaneMask<Ops>(N - Width) & ~(Diagonal >> Width)) != 0);
      if (Failed) [[unlikely]] {
        StayExact(State, K);
        Sum = ExactRowSum(System.A[K], System.X, K, N, MayOverflow);
      } else {
        State.ExactSweeps[K] = FewestExactSweeps;
      }
    }
    const double Next = FinishRow<Ops>(State, System, K, Sum);
    Last = Next;
    if (K <= Width)
      Xs = Ops::PutAt(Xs, K - 1, Next);
    else
      SecondXs = Ops::PutAt(SecondXs, K - 1 - Width, Next);
  }
}

// One sweep of rows 1..Order.
template <KernelTarget Ops>
void KernelSweep(TKernelState& State, TLinearSystem& System)
{
  const int N = System.Order;
  ++State.Sweeps;
  // A sweep of rows that all failed their proofs lately is the reference's
  // own, without the bookkeeping of the rows made here.
  bool AllExact = true;
  for (int K = 1; K <= N; ++K)
    AllExact = AllExact && State.ExactUntil[K] > State.Sweeps;
  if (AllExact) {
    ReferenceSweep(State, System);
    return;
  }
  // (One lane a vector leaves every order to the column sums below.)
  if constexpr (Ops::Width > 1) {
    if (N <= Ops::Width) {
      SmallOrderSweep<Ops, 1>(State, System);
      return;
    }
    if (N <= 2 * Ops::Width) {
      SmallOrderSweep<Ops, 2>(State, System);
      return;
    }
  }
  State.LastFastRow = 0;
  for (int I = 1; I <= N; ++I) {
    State.Lower[I] = +0.0;
    State.Repairs[I] = 0;
    State.Exact[I] = State.ExactUntil[I] > State.Sweeps;
    if (!State.Exact[I])
      State.LastFastRow = I;
  }
  State.PendingFrom = N + 1;
  double Lower = +0.0;
  for (int K = 1; K <= N; ++K) {
    // Steps 1-2: the row sum.
    double Sum;
    if (State.Exact[K]) {
      ProvePendingColumn<Ops>(State, N);
      Sum = ExactRowSum(System.A[K], System.X, K, N, !(State.LargestX <= State.LargestSafeX));
    } else if constexpr (Ops::Fused) {
      Sum = FusedRowSum<Ops>(State, K, N, Lower);
    } else {
      Sum = SplitRowSum<Ops>(State, K, N, Lower);
    }
    const double Next = FinishRow<Ops>(State, System, K, Sum);
    // The rows below take their term of column K now.
    if constexpr (Ops::Fused)
      Lower = FusedAddColumn<Ops>(State, K, N, Next);
    else
      Lower = SplitAddColumn<Ops>(State, K, N, Next);
  }
}

}  // namespace
}  // namespace SweepKernel
