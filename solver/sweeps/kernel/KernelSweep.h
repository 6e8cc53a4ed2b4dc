// The fused-multiply-add sweep, written once for any vector width: Ops
// gives the vector type of Ops::Width doubles and its operations. Included
// by one source file per instruction set, each compiled for its own CPU:
// everything here has internal linkage, so that no function compiled for
// one instruction set can stand in for another's.
//
// The row sums are made in double, by fused multiply-adds where the
// instruction set has them (by a product and a sum where it has none), and
// each term is proved to be the rules' value (SweepFmaProofs.h); a term
// that the proofs cannot settle is evaluated with the extended type
// (SweepReference.h).
#pragma once

#include <cstdint>

#include "sweeps/SweepFma.h"
#include "sweeps/SweepFmaProofs.h"
#include "sweeps/SweepReference.h"

namespace {

// Failed proofs in one row after which the rest of the row is made with the
// extended type (and the row stays there for State.ExactSweeps sweeps).
constexpr int MostRepairsPerRow = 3;

// How far the chain of a row has gone past a vector of its sums before
// that vector is proved in the chain: far enough for the vector's stores
// to be done, so that its loads do not wait for them (at 24 terms, order
// 100 takes a twentieth less time than with every proof after the chain;
// at 4 terms, a sixth more).
constexpr int OwnProofLag = 24;

// Chain[j] = Chain[j - 1] + Row[j]·X[j] (ChainTerm) for j = From..To: the
// one serial dependency of a row.
template <class Ops>
void MakeChain(double* Chain, const double* Row, const double* X, int From, int To)
{
  double Sum = Chain[From - 1];
  for (int J = From; J <= To; ++J) {
    Sum = ChainTerm<Ops>(Row[J], X[J], Sum);
    Chain[J] = Sum;
  }
}

// Proves column K's terms for the Ops::Width rows from I on (see
// AddColumn). A failed proof is repaired with the extended type at once;
// an overflow is held back: the row is made by the reference in its turn,
// which raises it then, after the rows before it.
template <class Ops>
[[gnu::always_inline]] inline unsigned ProveColumn(TFmaState& State, int K, int I, int N)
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
inline void StayExact(TFmaState& State, int K)
{
  State.ExactUntil[K] = State.Sweeps + State.ExactSweeps[K];
  if (State.ExactSweeps[K] < MostExactSweeps)
    State.ExactSweeps[K] *= 2;
}

// The end of row K, made here with Repairs failed proofs in all: too many
// send it to the reference for the next sweeps; otherwise its next stay
// there will be the shortest again.
inline void EndRow(TFmaState& State, int K, int Repairs)
{
  if (Repairs > MostRepairsPerRow)
    StayExact(State, K);
  else
    State.ExactSweeps[K] = FewestExactSweeps;
}

// The proofs of the last column that are still to be made (the test
// inline: rows made by the reference mostly find none).
template <class Ops>
[[gnu::noinline]] void ProveRestOfColumn(TFmaState& State, int N)
{
  for (; State.PendingFrom <= State.LastFastRow; State.PendingFrom += Ops::Width)
    ProveColumn<Ops>(State, State.PendingColumn, State.PendingFrom, N);
}

template <class Ops>
[[gnu::always_inline]] inline void ProvePendingColumn(TFmaState& State, int N)
{
  if (State.PendingFrom <= State.LastFastRow)
    ProveRestOfColumn<Ops>(State, N);
}

// The proofs of row K's terms from J on, the chain made as far as N, and
// their repairs: a term whose proof fails is evaluated with the extended
// type; where that gives other bits, the chain is made again from there
// on. After MostRepairsPerRow failures the rest of the row is made with the
// extended type, and so is the whole row for the next sweeps. Raises
// EOverflow as the reference does.
template <class Ops>
[[gnu::noinline]] double RepairRow(TFmaState& State, int K, int N, int J)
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
[[gnu::noinline]] inline bool SameAsExact(TFmaState& State, int K, int From, unsigned Failed)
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
template <class Ops, int Lane = 0>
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
template <class Ops>
double RowSum(TFmaState& State, int K, int N, double Lower)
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

// Where a term is at most this share of the sum before it, its plain sum
// nearly always settles (PlainTermsSettled fails for about as large a share
// of the terms); above it, the term is made from its product's exact error.
constexpr double PlainShare = 0x1p-2;

// Whether every lane of Product is at most PlainShare of |Sum|.
template <class Ops>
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
template <class Ops, int Lane = 0>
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
template <class Ops, int Lane = 0>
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
template <class Ops>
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
  const unsigned Settled = Ops::Bits(
      PartsSettled<Ops>(Before, Product, Ops::Add(Before, Product), NegatedTail, After));
  return (~Settled & LaneMask<Ops>(Count)) == 0;
}

// Terms From..To of row K one at a time, Sum going on through them, each
// proved in full or made with the extended type, for a vector whose proof
// failed. False after MostRepairsPerRow failures in the row or an
// overflow: the reference has then made the rest of the row into Sum (and
// raised EOverflow where the rules do), and the row stays with it for the
// next sweeps.
template <class Ops>
[[gnu::noinline]] bool RepairTerms(TFmaState& State, int K, int From, int To, int N, double& Sum,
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
template <class Ops>
double SplitRowSum(TFmaState& State, int K, int N, double Lower)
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

// Adds column K's terms A[i][K]·X[K] (X[K] = Component) to the lower sums
// of rows K+1..N, a vector of rows at a time (these chains do not wait for
// one another), keeping the sums before. The terms of the first vector,
// row K+1's among them, are proved at once; the others are left to the
// next row's chain. Returns row K+1's lower sum, from the register where
// it was made: reloaded, it would wait for its store.
template <class Ops>
double AddColumn(TFmaState& State, int K, int N, double Component)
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


// Column K's terms Sum + A·Factor for a vector of rows, each made from its
// product's exact error, into Added; returns the lanes that their proof from
// those very parts (PartsSettled) leaves.
template <class Ops>
[[gnu::always_inline]] inline unsigned
ExactColumnTerms(typename Ops::TVector Sum, typename Ops::TVector A, typename Ops::TVector Factor,
                 unsigned Lanes, typename Ops::TVector& Added)
{
  const TTermParts<Ops> Parts(Sum, A, Factor);
  Added = Parts.Candidate;
  return ~Ops::Bits(PartsSettled<Ops>(Sum, Parts.Product, Parts.Rounded, Parts.NegatedTail,
                                      Added)) &
         Lanes;
}

// The vector of rows from I on in column K, whose proof failed: where its
// terms were plain (Plain), each is made again from its product's exact
// error, and only the lanes that PartsSettled leaves go further; those are
// proved in full and repaired by ProveColumn, from the sums before, Sum.
template <class Ops>
[[gnu::noinline]] void RepairColumn(TFmaState& State, int K, int I, int N,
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
template <class Ops>
[[gnu::always_inline]] inline bool AddToRowsProved(TFmaState& State, int K, int I, int N,
                                                   const double* Column,
                                                   typename Ops::TVector Factor,
                                                   typename Ops::TVector& Added)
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

// AddColumn without a fused multiply-add: each vector of terms proved at
// once (AddToRowsProved), which costs less than leaving the proof to the
// next row's chain, where the terms would be made again. Nothing is left
// to the next row.
template <class Ops>
double SplitAddColumn(TFmaState& State, int K, int N, double Component)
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

// Steps 3-5 of row K, whose sum is Sum: the sum stored, the old component
// remembered, the new one stored and its change counted. Returns the new
// component.
template <class Ops>
[[gnu::always_inline]] inline double FinishRow(TFmaState& State, TLinearSystem& System, int K,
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
template <class Ops, int Vectors, int Lane = 0>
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
template <class Ops, int Vectors, int Lane = 0>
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
// sum, and stays with the reference for the next sweeps as in FmaSweep,
// which counts the sweep and makes it by the reference when every row
// stays there.
template <class Ops, int Vectors>
void SmallOrderSweep(TFmaState& State, TLinearSystem& System)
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
template <class Ops>
void FmaSweep(TFmaState& State, TLinearSystem& System)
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
      Sum = RowSum<Ops>(State, K, N, Lower);
    } else {
      Sum = SplitRowSum<Ops>(State, K, N, Lower);
    }
    const double Next = FinishRow<Ops>(State, System, K, Sum);
    // The rows below take their term of column K now.
    if constexpr (Ops::Fused)
      Lower = AddColumn<Ops>(State, K, N, Next);
    else
      Lower = SplitAddColumn<Ops>(State, K, N, Next);
  }
}

}  // namespace
