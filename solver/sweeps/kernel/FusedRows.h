// The row sums and column sums of a target with fused multiply-adds: a
// row's chain of fused multiply-adds, with the proofs of its own terms and
// of the last column's interleaved in the chain's latency, and the column's
// terms added ahead of time to the rows below, proved by the next row's
// chain.
#pragma once

#include "sweeps/kernel/KernelState.h"
#include "sweeps/kernel/RowRepairs.h"
#include "sweeps/kernel/TermProofs.h"

namespace SweepKernel {
namespace {

// How far the chain of a row has gone past a vector of its sums before
// that vector is proved in the chain: far enough for the vector's stores
// to be done, so that its loads do not wait for them (at 24 terms, order
// 100 takes a twentieth less time than with every proof after the chain;
// at 4 terms, a sixth more).
constexpr int OwnProofLag = 24;

// Chain[j] = Chain[j - 1] + Row[j]·X[j] (ChainTerm) for j = From..To: the
// one serial dependency of a row.
template <FusedKernelTarget Ops>
void MakeChain(double* Chain, const double* Row, const double* X, int From, int To)
{
  double Sum = Chain[From - 1];
  for (int J = From; J <= To; ++J) {
    Sum = ChainTerm<Ops>(Row[J], X[J], Sum);
    Chain[J] = Sum;
  }
}

// The proofs of row K's terms from J on, the chain made as far as N, and
// their repairs: a term whose proof fails is evaluated with the extended
// type; where that gives other bits, the chain is made again from there
// on. After MostRepairsPerRow failures the rest of the row is made with the
// extended type, and so is the whole row for the next sweeps. Raises
// EOverflow as the reference does.
template <FusedKernelTarget Ops>
[[gnu::noinline]] double RepairRow(TKernelState& State, int K, int N, int J)
{
  double* Chain = State.Chain;
  const double* Row = State.A[K];
  const double* X = State.X;
  int Repairs = State.Repairs[K];
  while (J <= N) {
    unsigned Failed = State.ProofsFail
                          ? LaneMask<Ops>(N - J + 1)
                          : TermsFailed<Ops>(Ops::Load(Chain + J - 1), Ops::Load(Row + J),
                                             Ops::Load(X + J), Ops::Load(Chain + J), N - J + 1);
    int Next = J + Ops::Width;
    while (Failed != 0) {
      const int T = J + __builtin_ctz(Failed);
      double Exact;
      // An overflow is raised by the reference's loop at this very term.
      if (++Repairs > MostRepairsPerRow || !ExactTerm(Chain[T - 1], Row[T], X[T], Exact)) {
        StayExact(State, K);
        return ExactRowTail(Row, X, T, N, Chain[T - 1]);
      }
      if (!SameBits(Exact, Chain[T])) {
        Chain[T] = Exact;
        MakeChain<Ops>(Chain, Row, X, T + 1, N);
        Next = T + 1;
        break;
      }
      Failed &= Failed - 1;
    }
    J = Next;
  }
  EndRow(State, K, Repairs);
  return Chain[N];
}

// Whether the terms From + lane of row K's chain, for the lanes of Failed,
// whose proofs failed, are the extended type's all the same (most are: the
// proofs leave out only terms next to a midpoint), within the repairs that
// the row may take. If so they count as its repairs, and the chain goes on.
[[gnu::noinline]] inline bool SameAsExact(TKernelState& State, int K, int From, unsigned Failed)
{
  int Repairs = State.Repairs[K];
  for (; Failed != 0; Failed &= Failed - 1) {
    const int T = From + __builtin_ctz(Failed);
    double Exact;
    if (++Repairs > MostRepairsPerRow ||
        !ExactTerm(State.Chain[T - 1], State.A[K][T], State.X[T], Exact) ||
        !SameBits(Exact, State.Chain[T]))
      return false;
  }
  State.Repairs[K] = Repairs;
  return true;
}

// Terms J + Lane.. of row K's chain, as far as N and one vector: Sum goes
// on through them, and Before and After take the sums before and after
// each term in its lane. Built in registers: a vector load of sums just
// stored one at a time would wait until the stores are done.
template <FusedKernelTarget Ops, int Lane = 0>
[[gnu::always_inline]] inline void
MakeChainVector(const double* Row, const double* X, double* Chain, int J, int N, double& Sum,
                typename Ops::TVector& Before, typename Ops::TVector& After)
{
  if constexpr (Lane < Ops::Width) {
    if (J + Lane > N)
      return;
    Before = Ops::template Put<Lane>(Before, Sum);
    Sum = ChainTerm<Ops>(Row[J + Lane], X[J + Lane], Sum);
    Chain[J + Lane] = Sum;
    After = Ops::template Put<Lane>(After, Sum);
    MakeChainVector<Ops, Lane + 1>(Row, X, Chain, J, N, Sum, Before, After);
  }
}

// Steps 1-2 of row K: its sum, from Lower, the sum of the terms left of
// the diagonal (Lower[K], handed over in a register), on through the terms
// right of it, and the proofs of those terms: a vector of them in the
// chain once the chain is OwnProofLag terms past it, the rest after the
// chain. The chain's last two vectors of sums are also built in registers,
// as their loads would wait for the stores just made; the vectors before
// them are loaded, long stored by then (a register for every sum would
// cost more issue slots than the waits it saves). The proofs of the last
// column's terms for the rows below are interleaved with the chain of
// fused multiply-adds too, whose latency they fill (one vector of them
// every four terms). A vector whose proof fails goes to RepairRow, once
// the chain is made to its end, but for a vector of the row's own in the
// chain whose failed terms the extended type makes the same.
template <FusedKernelTarget Ops>
double FusedRowSum(TKernelState& State, int K, int N, double Lower)
{
  using TVector = typename Ops::TVector;
  double* Chain = State.Chain;
  const double* Row = State.A[K];
  const double* X = State.X;
  double Sum = Lower;
  Chain[K] = Sum;
  const int Vectors = (N - K + Ops::Width - 1) / Ops::Width;
  const int Recent = K + 1 + (Vectors > 2 ? Vectors - 2 : 0) * Ops::Width;
  int Term = K + 1;
  // The row's own terms are proved up to Proved.
  int Proved = K + 1;
  const bool ProveOwn = !State.ProofsFail;
  // Turns of Step terms of the chain, each with Step / 4 vectors of the
  // column's proofs and one of the row's own: eight terms a turn while
  // there are (the turns' own work costs less), then four. False where an
  // own proof fails, with the chain made to its end.
  const auto Turns = [&]<int Step>() {
    for (; Term + Step - 1 < Recent; Term += Step) {
      for (int J = Term; J < Term + Step; ++J) {
        Sum = ChainTerm<Ops>(Row[J], X[J], Sum);
        Chain[J] = Sum;
      }
      for (int Vector = 0; Vector < Step / 4; ++Vector)
        if (State.PendingFrom <= State.LastFastRow) {
          ProveColumn<Ops>(State, State.PendingColumn, State.PendingFrom, N);
          State.PendingFrom += Ops::Width;
        }
      if (ProveOwn && Proved + Ops::Width + OwnProofLag <= Term + Step) {
        const unsigned Failed =
            TermsFailed<Ops>(Ops::Load(Chain + Proved - 1), Ops::Load(Row + Proved),
                             Ops::Load(X + Proved), Ops::Load(Chain + Proved), Ops::Width);
        if (Failed != 0 && !SameAsExact(State, K, Proved, Failed)) [[unlikely]] {
          MakeChain<Ops>(Chain, Row, X, Term + Step, N);
          return false;
        }
        Proved += Ops::Width;
      }
    }
    return true;
  };
  if (!Turns.template operator()<8>() || !Turns.template operator()<4>()) [[unlikely]] {
    ProvePendingColumn<Ops>(State, N);
    return RepairRow<Ops>(State, K, N, Proved);
  }
  for (; Term < Recent; ++Term) {
    Sum = ChainTerm<Ops>(Row[Term], X[Term], Sum);
    Chain[Term] = Sum;
  }
  // Two named pairs of vectors: as arrays the compiler kept them in memory
  // (a twentieth slower at order 10).
  TVector Before = Ops::Broadcast(Sum);
  TVector After = Before;
  MakeChainVector<Ops>(Row, X, Chain, Recent, N, Sum, Before, After);
  TVector LastBefore = Ops::Broadcast(Sum);
  TVector LastAfter = LastBefore;
  MakeChainVector<Ops>(Row, X, Chain, Recent + Ops::Width, N, Sum, LastBefore, LastAfter);
  ProvePendingColumn<Ops>(State, N);
  if (State.ProofsFail) [[unlikely]]
    return RepairRow<Ops>(State, K, N, K + 1);
  // Whole vectors, all of them before Recent.
  for (int J = Proved; J < Recent; J += Ops::Width)
    if (TermsFailed<Ops>(Ops::Load(Chain + J - 1), Ops::Load(Row + J), Ops::Load(X + J),
                         Ops::Load(Chain + J), Ops::Width) != 0) [[unlikely]]
      return RepairRow<Ops>(State, K, N, J);
  if (Recent <= N && TermsFailed<Ops>(Before, Ops::Load(Row + Recent), Ops::Load(X + Recent), After,
                                      N - Recent + 1) != 0) [[unlikely]]
    return RepairRow<Ops>(State, K, N, Recent);
  const int Last = Recent + Ops::Width;
  if (Last <= N && TermsFailed<Ops>(LastBefore, Ops::Load(Row + Last), Ops::Load(X + Last),
                                    LastAfter, N - Last + 1) != 0) [[unlikely]]
    return RepairRow<Ops>(State, K, N, Last);
  EndRow(State, K, State.Repairs[K]);
  return Sum;
}

// Adds column K's terms A[i][K]·X[K] (X[K] = Component) to the lower sums
// of rows K+1..N, a vector of rows at a time (these chains do not wait for
// one another), keeping the sums before. The terms of the first vector,
// row K+1's among them, are proved at once; the others are left to the
// next row's chain. Returns row K+1's lower sum, from the register where
// it was made: reloaded, it would wait for its store.
template <FusedKernelTarget Ops>
double FusedAddColumn(TKernelState& State, int K, int N, double Component)
{
  using TVector = typename Ops::TVector;
  State.PendingColumn = K;
  State.PendingFrom = K + 1 + Ops::Width;
  if (K >= State.LastFastRow)
    return State.Lower[K + 1];
  const TVector Factor = Ops::Broadcast(Component);
  const double* Column = State.At[K];
  const auto AddToRows = [&](int I) {
    const TVector Sum = Ops::Load(State.Lower + I);
    Ops::Store(State.LowerBefore + I, Sum);
    const TVector Added = ChainTerms<Ops>(Ops::Load(Column + I), Factor, Sum);
    Ops::Store(State.Lower + I, Added);
    return Added;
  };
  const TVector First = AddToRows(K + 1);
  for (int I = K + 1 + Ops::Width; I <= N; I += Ops::Width)
    AddToRows(I);
  // A repaired term of row K+1 is in memory only.
  if (ProveColumn<Ops>(State, K, K + 1, N) & 1) [[unlikely]]
    return State.Lower[K + 1];
  return Ops::First(First);
}

}  // namespace
}  // namespace SweepKernel
