// The row sums and column sums of a target without fused multiply-adds: a
// vector of terms at a time, plain where the terms are small beside the
// sums, else made from the products' exact errors, each vector proved at
// once and, where that fails, made again one term at a time.
#pragma once

#include "sweeps/kernel/KernelState.h"
#include "sweeps/kernel/RowRepairs.h"
#include "sweeps/kernel/TermProofs.h"

namespace SweepKernel {
namespace {

// Where a term is at most this share of the sum before it, its plain sum
// nearly always settles (PlainTermsSettled fails for about as large a share
// of the terms); above it, the term is made from its product's exact error.
constexpr double PlainShare = 0x1p-2;

// Whether every lane of Product is at most PlainShare of |Sum|.
template <SplitKernelTarget Ops>
[[gnu::always_inline]] inline bool PlainFits(typename Ops::TVector Product,
                                             typename Ops::TVector Sum)
{
  const unsigned Fits = Ops::Bits(
      Ops::LessEqual(Ops::Abs(Product), Ops::Mul(Ops::Abs(Sum), Ops::Broadcast(PlainShare))));
  return Fits == (1u << Ops::Width) - 1;
}

// Terms J + Lane.. of a row without a fused multiply-add, as far as Count
// lanes, each the plain sum of Sum and its product: Sum goes on through
// them, and Before and After take each term's sum before and after in its
// lane.
template <SplitKernelTarget Ops, int Lane = 0>
[[gnu::always_inline]] inline void PlainTerms(typename Ops::TVector Product, int Count, double& Sum,
                                              typename Ops::TVector& Before,
                                              typename Ops::TVector& After)
{
  if constexpr (Lane < Ops::Width) {
    if (Lane >= Count)
      return;
    Before = Ops::template Put<Lane>(Before, Sum);
    Sum = Sum + Ops::template Get<Lane>(Product);
    After = Ops::template Put<Lane>(After, Sum);
    PlainTerms<Ops, Lane + 1>(Product, Count, Sum, Before, After);
  }
}

// Terms J + Lane.. of a row as far as Count lanes, each from its product
// and the product's exact error (SerialTerm): Sum goes on through them,
// and Before, NegatedTail and After take each term's sum before, negated
// tail and sum after in its lane.
template <SplitKernelTarget Ops, int Lane = 0>
[[gnu::always_inline]] inline void
SerialTerms(typename Ops::TVector Product, typename Ops::TVector ProductLow, int Count, double& Sum,
            typename Ops::TVector& Before, typename Ops::TVector& NegatedTail,
            typename Ops::TVector& After)
{
  if constexpr (Lane < Ops::Width) {
    if (Lane >= Count)
      return;
    Before = Ops::template Put<Lane>(Before, Sum);
    double Tail;
    Sum = SerialTerm(Sum, Ops::template Get<Lane>(Product), Ops::template Get<Lane>(ProductLow),
                     Tail);
    NegatedTail = Ops::template Put<Lane>(NegatedTail, Tail);
    After = Ops::template Put<Lane>(After, Sum);
    SerialTerms<Ops, Lane + 1>(Product, ProductLow, Count, Sum, Before, NegatedTail, After);
  }
}

// Terms J.. of a row (Row, X) as far as Count lanes from Sum, each from its
// product's exact error, and whether their proof from the very parts made
// (PartsSettled) settles them all.
template <SplitKernelTarget Ops>
[[gnu::always_inline]] inline bool ExactTermsSettled(const double* Row, const double* X, int J,
                                                     int Count, typename Ops::TVector Product,
                                                     double& Sum)
{
  using TVector = typename Ops::TVector;
  const TVector ProductLow = SplitProductError<Ops>(Ops::Load(Row + J), Ops::Load(X + J), Product);
  TVector Before = Product;
  TVector NegatedTail = Product;
  TVector After = Product;
  SerialTerms<Ops>(Product, ProductLow, Count, Sum, Before, NegatedTail, After);
  const unsigned Settled =
      Ops::Bits(PartsSettled<Ops>(Before, Product, Ops::Add(Before, Product), NegatedTail, After));
  return (~Settled & LaneMask<Ops>(Count)) == 0;
}

// Terms From..To of row K one at a time, Sum going on through them, each
// proved in full or made with the extended type, for a vector whose proof
// failed. False after MostRepairsPerRow failures in the row or an
// overflow: the reference has then made the rest of the row into Sum (and
// raised EOverflow where the rules do), and the row stays with it for the
// next sweeps.
template <SplitKernelTarget Ops>
[[gnu::noinline]] bool RepairTerms(TKernelState& State, int K, int From, int To, int N, double& Sum,
                                   int& Repairs)
{
  const double* Row = State.A[K];
  for (int T = From; T <= To; ++T) {
    double Next = ChainTerm<Ops>(Row[T], State.X[T], Sum);
    if (State.ProofsFail || !TermsProvedInFull<TDoubleOps>(Sum, Row[T], State.X[T], Next)) {
      // An overflow is raised by the reference's loop at this very term.
      if (++Repairs > MostRepairsPerRow || !ExactTerm(Sum, Row[T], State.X[T], Next)) {
        StayExact(State, K);
        Sum = ExactRowTail(Row, State.X, T, N, Sum);
        return false;
      }
    }
    Sum = Next;
  }
  return true;
}

// Steps 1-2 of row K without a fused multiply-add: its sum, from Lower, on
// through the terms right of the diagonal, a vector of terms at a time.
// Where the vector's terms are small beside the sum (PlainFits), the chain
// is plain double, a product and a sum a term, so that each sum waits for
// one addition only, and the vector's proof bounds the products' errors
// instead of making them (PlainTermsSettled). Elsewhere, and where that
// proof fails, each term comes from its product's exact error, five
// additions on the chain, proved from the very parts made
// (ExactTermsSettled). A vector left unsettled is made again one term at a
// time by RepairTerms, from the sum before it; the chain goes on from
// there.
template <SplitKernelTarget Ops>
double SplitRowSum(TKernelState& State, int K, int N, double Lower)
{
  using TVector = typename Ops::TVector;
  const double* Row = State.A[K];
  const double* X = State.X;
  double Sum = Lower;
  int Repairs = State.Repairs[K];
  for (int J = K + 1; J <= N; J += Ops::Width) {
    const double SumBefore = Sum;
    const TVector Product = Ops::Mul(Ops::Load(Row + J), Ops::Load(X + J));
    const int Count = N - J + 1;
    bool Settled = false;
    if (!State.ProofsFail) {
      if (PlainFits<Ops>(Product, Ops::Broadcast(SumBefore))) {
        TVector Before = Product;
        TVector After = Product;
        PlainTerms<Ops>(Product, Count, Sum, Before, After);
        Settled = (~Ops::Bits(PlainTermsSettled<Ops>(Before, Product, After)) &
                   LaneMask<Ops>(Count)) == 0;
        if (!Settled) [[unlikely]] {
          Sum = SumBefore;
          Settled = ExactTermsSettled<Ops>(Row, X, J, Count, Product, Sum);
        }
      } else {
        Settled = ExactTermsSettled<Ops>(Row, X, J, Count, Product, Sum);
      }
    }
    if (!Settled) [[unlikely]] {
      // (Through a copy: a sum whose address the repair takes would be
      // kept in memory, its store and load on the chain.)
      double Repaired = SumBefore;
      if (!RepairTerms<Ops>(State, K, J, J + Ops::Width - 1 < N ? J + Ops::Width - 1 : N, N,
                            Repaired, Repairs))
        return Repaired;
      Sum = Repaired;
    }
  }
  EndRow(State, K, Repairs);
  return Sum;
}

// Column K's terms Sum + A·Factor for a vector of rows, each made from its
// product's exact error, into Added; returns the lanes that their proof from
// those very parts (PartsSettled) leaves.
template <SplitKernelTarget Ops>
[[gnu::always_inline]] inline unsigned
ExactColumnTerms(typename Ops::TVector Sum, typename Ops::TVector A, typename Ops::TVector Factor,
                 unsigned Lanes, typename Ops::TVector& Added)
{
  const TTermParts<Ops> Parts(Sum, A, Factor);
  Added = Parts.Candidate;
  return ~Ops::Bits(
             PartsSettled<Ops>(Sum, Parts.Product, Parts.Rounded, Parts.NegatedTail, Added)) &
         Lanes;
}

// The vector of rows from I on in column K, whose proof failed: where its
// terms were plain (Plain), each is made again from its product's exact
// error, and only the lanes that PartsSettled leaves go further; those are
// proved in full and repaired by ProveColumn, from the sums before, Sum.
template <SplitKernelTarget Ops>
[[gnu::noinline]] void RepairColumn(TKernelState& State, int K, int I, int N,
                                    typename Ops::TVector Sum, bool Plain)
{
  if (Plain) {
    typename Ops::TVector Added;
    const unsigned Failed =
        ExactColumnTerms<Ops>(Sum, Ops::Load(State.At[K] + I), Ops::Broadcast(State.X[K]),
                              LaneMask<Ops>(N - I + 1), Added);
    Ops::Store(State.Lower + I, Added);
    if (!State.ProofsFail && Failed == 0)
      return;
  }
  Ops::Store(State.LowerBefore + I, Sum);
  ProveColumn<Ops>(State, K, I, N);
}

// Column K's terms for the vector of rows from I on without a fused
// multiply-add: each the plain sum of the lower sum and its product where
// the products are small beside the sums (PlainFits), else made from the
// products' exact errors, and proved at once (see SplitAddColumn); false
// where the vector was made again (its sums then in memory only).
template <SplitKernelTarget Ops>
[[gnu::always_inline]] inline bool
AddToRowsProved(TKernelState& State, int K, int I, int N, const double* Column,
                typename Ops::TVector Factor, typename Ops::TVector& Added)
{
  using TVector = typename Ops::TVector;
  const TVector Sum = Ops::Load(State.Lower + I);
  const TVector A = Ops::Load(Column + I);
  const TVector Product = Ops::Mul(A, Factor);
  const unsigned Lanes = LaneMask<Ops>(N - I + 1);
  unsigned Failed;
  const bool Plain = PlainFits<Ops>(Product, Sum);
  if (Plain) {
    Added = Ops::Add(Sum, Product);
    Failed = ~Ops::Bits(PlainTermsSettled<Ops>(Sum, Product, Added)) & Lanes;
  } else {
    Failed = ExactColumnTerms<Ops>(Sum, A, Factor, Lanes, Added);
  }
  Ops::Store(State.Lower + I, Added);
  if (I > State.LastFastRow || (Failed == 0 && !State.ProofsFail)) [[likely]]
    return true;
  RepairColumn<Ops>(State, K, I, N, Sum, Plain);
  return false;
}

// FusedAddColumn's work without a fused multiply-add: each vector of terms
// proved at once (AddToRowsProved), which costs less than leaving the proof
// to the next row's chain, where the terms would be made again. Nothing is
// left to the next row.
template <SplitKernelTarget Ops>
double SplitAddColumn(TKernelState& State, int K, int N, double Component)
{
  using TVector = typename Ops::TVector;
  State.PendingColumn = K;
  State.PendingFrom = N + 1;
  if (K >= State.LastFastRow)
    return State.Lower[K + 1];
  const TVector Factor = Ops::Broadcast(Component);
  const double* Column = State.At[K];
  TVector First, Added;
  const bool FirstKept = AddToRowsProved<Ops>(State, K, K + 1, N, Column, Factor, First);
  for (int I = K + 1 + Ops::Width; I <= N; I += Ops::Width)
    AddToRowsProved<Ops>(State, K, I, N, Column, Factor, Added);
  // Row K+1's lower sum from its register (reloaded, it would wait for its
  // store), unless it was made again: then in memory only.
  return FirstKept ? Ops::First(First) : State.Lower[K + 1];
}

}  // namespace
}  // namespace SweepKernel
