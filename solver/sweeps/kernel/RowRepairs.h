// The repairs of the kernel's failed term proofs, whichever arithmetic made
// the terms: the column proofs left pending behind a row, and a row's stay
// with the reference after too many failures.
#pragma once

#include "sweeps/SweepReference.h"
#include "sweeps/kernel/KernelState.h"
#include "sweeps/kernel/TermProofs.h"

namespace SweepKernel {
namespace {

// Failed proofs in one row after which the rest of the row is made with the
// extended type (and the row stays there for State.ExactSweeps sweeps).
constexpr int MostRepairsPerRow = 3;

// Proves column K's terms for the Ops::Width rows from I on (see
// FusedAddColumn). A failed proof is repaired with the extended type at once;
// an overflow is held back: the row is made by the reference in its turn,
// which raises it then, after the rows before it.
template <KernelTarget Ops>
[[gnu::always_inline]] inline unsigned ProveColumn(TKernelState& State, int K, int I, int N)
{
  const unsigned Failed =
      State.ProofsFail
          ? LaneMask<Ops>(N - I + 1)
          : TermsFailed<Ops>(Ops::Load(State.LowerBefore + I), Ops::Load(State.At[K] + I),
                             Ops::Broadcast(State.X[K]), Ops::Load(State.Lower + I), N - I + 1);
  for (unsigned Left = Failed; Left != 0; Left &= Left - 1) {
    const int Row = I + __builtin_ctz(Left);
    ++State.Repairs[Row];
    if (!State.Exact[Row] &&
        !ExactTerm(State.LowerBefore[Row], State.At[K][Row], State.X[K], State.Lower[Row]))
      State.Exact[Row] = true;
  }
  return Failed;
}

// Row K failed too many proofs: the reference makes it for the next sweeps,
// twice as many as the last time.
inline void StayExact(TKernelState& State, int K)
{
  State.ExactUntil[K] = State.Sweeps + State.ExactSweeps[K];
  if (State.ExactSweeps[K] < MostExactSweeps)
    State.ExactSweeps[K] *= 2;
}

// The end of row K, made here with Repairs failed proofs in all: too many
// send it to the reference for the next sweeps; otherwise its next stay
// there will be the shortest again.
inline void EndRow(TKernelState& State, int K, int Repairs)
{
  if (Repairs > MostRepairsPerRow)
    StayExact(State, K);
  else
    State.ExactSweeps[K] = FewestExactSweeps;
}

// The proofs of the last column that are still to be made (the test
// inline: rows made by the reference mostly find none).
template <KernelTarget Ops>
[[gnu::noinline]] void ProveRestOfColumn(TKernelState& State, int N)
{
  for (; State.PendingFrom <= State.LastFastRow; State.PendingFrom += Ops::Width)
    ProveColumn<Ops>(State, State.PendingColumn, State.PendingFrom, N);
}

template <KernelTarget Ops>
[[gnu::always_inline]] inline void ProvePendingColumn(TKernelState& State, int N)
{
  if (State.PendingFrom <= State.LastFastRow)
    ProveRestOfColumn<Ops>(State, N);
}

}  // namespace
}  // namespace SweepKernel
