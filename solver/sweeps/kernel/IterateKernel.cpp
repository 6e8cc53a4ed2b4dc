// The set-up shared by every target: the state loaded from the record, and
// the iteration that runs a target's sweeps, racing the reference.
#include <cmath>
#include <cstdint>

#include "sweeps/SweepDriver.h"
#include "sweeps/SweepRace.h"
#include "sweeps/SweepReference.h"
#include "sweeps/kernel/KernelState.h"

namespace SweepKernel {
namespace {

// The state is large (two copies of A): one per thread, kept between runs.
thread_local TKernelState State;

bool AllFinite(const double* Values, int From, int To)
{
  // A double is not finite where its exponent bits are all ones: every
  // value tested without a branch (a third faster at order 100 than a
  // branch a value).
  constexpr std::uint64_t Exponent = 0x7ff0000000000000;
  bool Finite = true;
  for (int K = From; K <= To; ++K)
    Finite &= (__builtin_bit_cast(std::uint64_t, Values[K]) & Exponent) != Exponent;
  return Finite;
}

// The proofs assume finite data (the run never stores anything else).
bool Finite(const TLinearSystem& System)
{
  const int N = System.Order;
  for (int I = 1; I <= N; ++I)
    if (!AllFinite(System.A[I], 1, N))
      return false;
  return AllFinite(System.B, 1, N) && AllFinite(System.X, 1, N) && std::isfinite(System.Tolerance);
}

// Copies A (both ways) and X, zero beyond Order as far as a vector reaches.
void Load(const TLinearSystem& System, bool ProofsFail)
{
  const int N = System.Order;
  const int Columns = N + 9 < Stride ? N + 9 : Stride;
  for (int I = 1; I <= N; ++I) {
    for (int J = 0; J < Columns; ++J) {
      const bool Inside = J >= 1 && J <= N;
      State.A[I][J] = Inside ? System.A[I][J] : 0.0;
      State.At[I][J] = Inside ? System.A[J][I] : 0.0;
    }
    State.Reciprocal[I] = System.A[I][I] != 0 ? 1 / System.A[I][I] : 0.0;
    State.Exact[I] = false;
    State.ExactUntil[I] = 0;
    State.ExactSweeps[I] = FewestExactSweeps;
  }
  for (int J = 0; J < Columns; ++J) {
    State.X[J] = J >= 1 && J <= N ? System.X[J] : 0.0;
    State.Lower[J] = 0.0;
    State.LowerBefore[J] = 0.0;
    State.Chain[J] = 0.0;
  }
  State.LargestSafeX = LargestSafeX(System);
  State.LargestX = LargestMagnitude(System.X, 1, N);
  State.Sweeps = 0;
  State.ProofsFail = ProofsFail;
}

}  // namespace

void ReferenceSweep(TKernelState& State, TLinearSystem& System)
{
  State.LargestX = ExactSweep(System, State.LargestX, State.LargestSafeX);
  for (int I = 1; I <= System.Order; ++I)
    State.X[I] = System.X[I];
}

}  // namespace SweepKernel

void IterateKernel(SweepKernel::TSweep OneSweep, TLinearSystem& System, TSweepMonitor* Monitor,
                   TSweepObserver* Observer, bool ProofsFail, const TKernelRace* Race,
                   void (*BeforeReference)())
{
  using SweepKernel::State;
  if (System.Order > MaxOrder || !SweepKernel::Finite(System)) {
    IterateReference(System, Monitor, Observer);
    return;
  }
  if (System.Order > 0)
    SweepKernel::Load(System, ProofsFail);
  TSweepRace Racing(Race, System.Order, System.MaxIterations);
  // The reference's bound of max|X| while it makes the sweeps; State's
  // copies are brought up to date when the fast kernel takes over again.
  TRowSumLimit Limit;
  bool ReferenceSwept = false;
  RunSweeps(System, Monitor, Observer, [&] {
    Racing.Sweep(
        [&] {
          if (ReferenceSwept) {
            for (int I = 1; I <= System.Order; ++I)
              State.X[I] = System.X[I];
            State.LargestX = RoundToDouble(Limit.LargestX);
            ReferenceSwept = false;
          }
          OneSweep(State, System);
        },
        [&] {
          if (!ReferenceSwept) {
            if (BeforeReference != nullptr)
              BeforeReference();
            Limit = RowSumLimit(State.LargestX, State.LargestSafeX);
            ReferenceSwept = true;
          }
          ExactSweep(System, Limit);
          // The rows' stays with the reference count these sweeps too, so
          // that the fast kernel is timed again as it runs by then, not
          // with the rows that failed their proofs before.
          ++State.Sweeps;
        });
  });
}
