// The fused-multiply-add sweep, written once for any vector width: Ops
// gives the vector type of Ops::Width doubles and its operations. Included
// by one source file per instruction set, each compiled for its own CPU:
// everything here has internal linkage, so that no function compiled for
// one instruction set can stand in for another's.
//
// A term Sum + A·X of a row sum is made by one fused multiply-add, the
// correctly rounded double of the exact value; the rules round the product
// and the sum to 64 bits first and only then to double. The proof below
// shows, from error-free transformations computed off the chain of sums,
// that the exact value lies so far inside its double's rounding interval
// that both 64-bit roundings keep it there. A term it cannot settle is
// evaluated with the extended type (Sweeps.h).
#pragma once

#include <cstdint>

#include "sweeps/SweepFma.h"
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

// The bounds of the term proofs (see TermsProvedInFull).
constexpr double RoundingBound = 0x1.008p-63;           // 2^-63 (1 + 2^-9)
constexpr double HalfGapScale = 0x1.ffffffffffff8p-54;  // 2^-53 (1 - 2^-50)
constexpr double SmallestProved = 0x1p-900;
constexpr double LargestProved = 0x1p1020;
constexpr double OnSixtyFourBitsScale = 0x1.8p-11;

// The bounds of the short term proof (see TermsProvedQuickly).
constexpr double GapScale = 0x1.000000001p-64;  // 2^-64 (1 + 2^-36)
constexpr double LimitScale = 0x1.ff7p-54;      // 2^-53 - 2^-63 - 2^-66
constexpr double SmallestLimit = 0x1.ff7p-954;  // LimitScale · 2^-900

// The bounds of the quotient proof (see NewComponent).
constexpr double QuotientScale = 0x1.f8p-54;  // 2^-53 (1 - 2^-6)
constexpr double SmallestQuotient = 0x1p-900;
constexpr double LargestQuotient = 0x1p900;

inline double AbsDouble(double Value)
{
  return __builtin_fabs(Value);
}

// 2^e for a finite non-zero Value of binade e.
inline double BinadeOf(double Value)
{
  const auto Bits = __builtin_bit_cast(std::uint64_t, Value) & 0x7ff0000000000000;
  return __builtin_bit_cast(double, Bits);
}

// The binade of the double below a finite positive Size (its bits less
// one): Size's binade, or half of it where Size is a power of two, whose
// gap below is half as wide. Times 2^-53, the smaller half gap around Size.
inline double BinadeBelowOf(double Size)
{
  return BinadeOf(__builtin_bit_cast(double, __builtin_bit_cast(std::uint64_t, Size) - 1));
}

// Scale times the binade below a finite non-zero Value (see
// BinadeBelowOf), exactly where that is a normal double; NaN for a zero
// Value (whose binade below is infinite: the zero addend turns inf · Scale
// into NaN).
inline double ScaledBinadeBelowOf(double Value, double Scale)
{
  const double Below = BinadeBelowOf(Value);
  return __builtin_fma(Below, Scale, Below - Below);
}

inline bool SameBits(double Left, double Right)
{
  return __builtin_bit_cast(std::uint64_t, Left) == __builtin_bit_cast(std::uint64_t, Right);
}

// The lanes of Count terms (all lanes from Ops::Width on).
template <class Ops>
unsigned LaneMask(int Count)
{
  return Count >= Ops::Width ? (1u << Ops::Width) - 1 : (1u << Count) - 1;
}

// Per lane: whether a value within |Residue| of Candidate (of size Size),
// moved by the rules' two 64-bit roundings of operands adding up to
// Magnitude, stays strictly inside Candidate's rounding interval (see
// TermsProvedInFull).
template <class Ops>
typename Ops::TMask InsideRoundingInterval(typename Ops::TVector Residue,
                                           typename Ops::TVector Magnitude,
                                           typename Ops::TVector Size)
{
  using TVector = typename Ops::TVector;
  const TVector Slack = Ops::Mul(Magnitude, Ops::Broadcast(RoundingBound));
  const TVector Distance = Ops::Add(Ops::Abs(Residue), Slack);
  const TVector HalfGap = Ops::Mul(Ops::BinadeBelow(Size), Ops::Broadcast(HalfGapScale));
  return Ops::Less(Distance, HalfGap);
}

// Per lane: whether Stored = fma(A, X, Sum) is what the rules make of
// Sum + A·X, round64(Sum + round64(A·X)) rounded to double (call it y).
//
// Let V = Sum + A·X exactly. Step 1 gives A·X = Product + ProductLow
// (exact where |A·X| >= 2^-969; below that ProductLow errs by at most
// 2^-1075) and Sum + Product = Rounded + Low (TwoSum, exact). Step 2 rounds
// Tail = Low + ProductLow once (error at most 2^-104 Magnitude, where
// Magnitude = |Sum| + |Product|), and step 3 splits Rounded + Tail =
// Candidate + Residue exactly (Fast2Sum, for |Tail| <= |Rounded|). So
// |V - Candidate| <= |Residue| + 2^-104 Magnitude + 2^-1075.
// The two 64-bit roundings move V by at most 2^-64 |A·X| + 2^-64 |Sum +
// round64(A·X)| <= 2^-63 (1 + 2^-52) Magnitude. Slack, rounded from
// 2^-63 (1 + 2^-9) Magnitude, exceeds both errors together (Magnitude >=
// 2^-901 makes 2^-72 Magnitude dwarf 2^-1075). The half gaps around
// Candidate (a quarter of its ulp below a power of two, half of it
// elsewhere) are at least HalfGap / (1 - 2^-50), HalfGap made from the
// binade below Size = |Candidate|; Distance < HalfGap then
// bounds the exact |Residue| + Slack strictly below them despite Distance's
// own rounding. So V and the 64-bit result both lie strictly inside
// Candidate's rounding interval: y = Candidate = round(V) = Stored, and y
// is finite, so the rules raise no overflow.
// A zero A or X makes the product an exact zero; the rules and the fma then
// both give Sum (with the same sign rules for zeros).
// Step 5 settles the exact ties of short coefficients, which step 4 cannot:
// where the product is exact (ProductLow = 0, |Product| >= 2^-900 keeping
// Fms exact) and Low is a multiple of 2^(r-63), r Rounded's binade, V =
// Rounded + Low is a multiple of 2^(r-63) below 2^(r+1): it has at most 64
// bits, so neither 64-bit rounding moves it, and the rules' result is V
// rounded once, the fma's. Adding and taking away Grid = 1.5 · 2^(r-11)
// rounds Low (at most 2^(r-53)) to that multiple, exactly (Sterbenz).
template <class Ops>
typename Ops::TMask TermsProvedInFull(typename Ops::TVector Sum, typename Ops::TVector A,
                                      typename Ops::TVector X, typename Ops::TVector Stored)
{
  using TVector = typename Ops::TVector;
  // Step 1.
  const TVector Product = Ops::Mul(A, X);
  const TVector ProductLow = Ops::Fms(A, X, Product);
  const TVector Rounded = Ops::Add(Sum, Product);
  const TVector ProductPart = Ops::Sub(Rounded, Sum);
  const TVector SumPart = Ops::Sub(Rounded, ProductPart);
  const TVector Low = Ops::Add(Ops::Sub(Sum, SumPart), Ops::Sub(Product, ProductPart));
  // Step 2.
  const TVector Tail = Ops::Add(Low, ProductLow);
  // Step 3.
  const TVector Candidate = Ops::Add(Rounded, Tail);
  const TVector Residue = Ops::Sub(Tail, Ops::Sub(Candidate, Rounded));
  // Step 4: the distance from Candidate that the rules may reach, against
  // the half gap.
  const TVector Magnitude = Ops::Add(Ops::Abs(Sum), Ops::Abs(Product));
  const TVector Size = Ops::Abs(Candidate);
  // The ranges keep every step above exact and finite (and fail on a
  // non-finite sum).
  const TVector Largest = Ops::Broadcast(LargestProved);
  const auto InRange = Ops::And(Ops::LessEqual(Magnitude, Largest),
                                Ops::LessEqual(Ops::Broadcast(SmallestProved), Size));
  const auto Settled = Ops::And(
      Ops::And(InRange, InsideRoundingInterval<Ops>(Residue, Magnitude, Size)),
      Ops::And(Ops::LessEqual(Ops::Abs(Tail), Ops::Abs(Rounded)), Ops::Equal(Candidate, Stored)));
  const TVector Zero = Ops::Broadcast(0.0);
  const auto ZeroProduct = Ops::And(Ops::Or(Ops::Equal(A, Zero), Ops::Equal(X, Zero)),
                                    Ops::LessEqual(Magnitude, Largest));
  // Step 5.
  const TVector Grid =
      Ops::Mul(Ops::Binade(Ops::Abs(Rounded)), Ops::Broadcast(OnSixtyFourBitsScale));
  const auto ExactProduct =
      Ops::And(Ops::Equal(ProductLow, Zero),
               Ops::LessEqual(Ops::Broadcast(SmallestProved), Ops::Abs(Product)));
  const auto OnSixtyFourBits =
      Ops::And(Ops::And(InRange, ExactProduct),
               Ops::And(Ops::Equal(Ops::Sub(Ops::Add(Low, Grid), Grid), Low),
                        Ops::Equal(Candidate, Stored)));
  return Ops::Or(Ops::Or(Settled, ZeroProduct), OnSixtyFourBits);
}

// Per lane: whether Stored = fma(A, X, Sum) is what the rules make of
// Sum + A·X, by a shorter way that settles every term not next to a
// midpoint (the exact ties are left to TermsProvedInFull).
//
// Let V = Sum + A·X exactly, e = V - Stored, and Below = 2^b the binade
// below |Stored| (Stored's binade, or half of it where Stored is a power
// of two): the half gaps around Stored are at least 2^-53 Below, so |e| <=
// 2^-53 Below and |Stored|, |V| <= 2 Below (1 + 2^-54).
// Stored - Sum = Gap + GapLow exactly (TwoSum), so e = A·X - Gap - GapLow.
// Residue rounds that twice, first A·X - Gap (at most 2^-53 (Below +
// |Gap|)), then the difference (about |e|): together they err by at most
// 2^-104 (Below + |Gap|) + 2^-1073.
// The rules' two 64-bit roundings move V by at most 2^-64 (1 + 2^-64) |A·X|
// + 2^-64 |V|, where |A·X| <= |Gap| (1 + 2^-53) + 2^-53 Below: at most
// 2^-64 (1 + 2^-52) |Gap| + 2^-63 (1 + 2^-53) Below.
// With Below >= 2^-900, |e| and both moves stay below |Residue| + GapScale
// |Gap| + 2^-63 (1 + 2^-40) Below. Distance is the first two rounded
// once; Limit = Below · LimitScale is exact, and LimitScale leaves the
// third out of 2^-53 Below. So Distance < Limit puts the rules' 64-bit
// result strictly inside Stored's rounding interval (a rounding is
// monotonic and Limit a double): the rules give Stored, a finite double.
// An overflow anywhere ends in an infinite or NaN Residue and fails; a
// zero Stored has no binade and a NaN Limit, which fails, and Stored below
// the range a Limit below SmallestLimit. A zero product gives Gap = 0 and
// Residue = 0: Stored = Sum, settled where Sum is in range.
template <class Ops>
typename Ops::TMask TermsProvedQuickly(typename Ops::TVector Sum, typename Ops::TVector A,
                                       typename Ops::TVector X, typename Ops::TVector Stored)
{
  using TVector = typename Ops::TVector;
  const TVector Gap = Ops::Sub(Stored, Sum);
  const TVector StoredPart = Ops::Sub(Gap, Ops::Sub(Gap, Stored));
  const TVector GapLow =
      Ops::Sub(Ops::Sub(Stored, StoredPart), Ops::Add(Sum, Ops::Sub(Gap, Stored)));
  const TVector Residue = Ops::Sub(Ops::Fms(A, X, Gap), GapLow);
  const TVector Distance = Ops::Fma(Ops::Abs(Gap), Ops::Broadcast(GapScale), Ops::Abs(Residue));
  const TVector Limit = Ops::ScaledBinadeBelow(Stored, LimitScale);
  return Ops::And(Ops::LessEqual(Ops::Broadcast(SmallestLimit), Limit), Ops::Less(Distance, Limit));
}

// The lanes of Count terms whose proofs fail: the short way first, the
// full one only for a vector where the short one leaves a term unsettled.
// (Inlined where it is used: a call costs about as much as the short proof.)
template <class Ops>
[[gnu::noinline]] unsigned TermsFailedInFull(typename Ops::TVector Sum, typename Ops::TVector A,
                                             typename Ops::TVector X, typename Ops::TVector Stored,
                                             unsigned Lanes)
{
  return ~Ops::Bits(TermsProvedInFull<Ops>(Sum, A, X, Stored)) & Lanes;
}

template <class Ops>
[[gnu::always_inline]] inline unsigned
TermsFailedInLanes(typename Ops::TVector Sum, typename Ops::TVector A, typename Ops::TVector X,
                   typename Ops::TVector Stored, unsigned Lanes)
{
  const unsigned Failed = ~Ops::Bits(TermsProvedQuickly<Ops>(Sum, A, X, Stored)) & Lanes;
  if (Failed == 0) [[likely]]
    return 0;
  return TermsFailedInFull<Ops>(Sum, A, X, Stored, Lanes);
}

// The same for the first Count lanes.
template <class Ops>
[[gnu::always_inline]] inline unsigned TermsFailed(typename Ops::TVector Sum,
                                                   typename Ops::TVector A, typename Ops::TVector X,
                                                   typename Ops::TVector Stored, int Count)
{
  return TermsFailedInLanes<Ops>(Sum, A, X, Stored, LaneMask<Ops>(Count));
}

// Chain[j] = fma(Row[j], X[j], Chain[j - 1]) for j = From..To: the one
// serial dependency of a row.
inline void MakeChain(double* Chain, const double* Row, const double* X, int From, int To)
{
  double Sum = Chain[From - 1];
  for (int J = From; J <= To; ++J) {
    Sum = __builtin_fma(Row[J], X[J], Sum);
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
        MakeChain(Chain, Row, X, T + 1, N);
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
    Sum = __builtin_fma(Row[J + Lane], X[J + Lane], Sum);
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
        Sum = __builtin_fma(Row[J], X[J], Sum);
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
          MakeChain(Chain, Row, X, Term + Step, N);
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
    Sum = __builtin_fma(Row[Term], X[Term], Sum);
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
    const TVector Added = Ops::Fma(Ops::Load(Column + I), Factor, Sum);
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

// A finite non-zero double as Significand · 2^Exponent, the significand an
// integer.
struct TScaled {
  std::uint64_t Significand;
  int Exponent;
};

inline TScaled Scaled(double Value)
{
  const auto Bits = __builtin_bit_cast(std::uint64_t, Value);
  const int Biased = int(Bits >> 52 & 0x7ff);
  const std::uint64_t Fraction = Bits & 0xfffffffffffff;
  if (Biased == 0)
    return {Fraction, -1074};
  return {Fraction | std::uint64_t(1) << 52, Biased - 1075};
}

// The same value with an odd significand.
inline TScaled Odd(TScaled Value)
{
  const int Zeros = __builtin_ctzll(Value.Significand);
  return {Value.Significand >> Zeros, Value.Exponent + Zeros};
}

// Where the proof of NewComponent fails on an exact tie: whether D =
// Difference + DifferenceLow over Diagonal is exactly the midpoint M next
// to Quotient on the side the remainder points to, with D of at most 64
// bits. The rules then round D to itself, D / Diagonal to M (54 bits) and M
// to the even one of its two doubles, which goes to Result. The test is
// exact, in integers: M's odd significand times Diagonal's against D's.
// Every operand is in the range that NewComponent checked.
[[gnu::noinline]] inline bool QuotientAtTie(double Difference, double DifferenceLow,
                                            double Diagonal, double Quotient, double Remainder,
                                            double& Result)
{
  // D's odd significand. |DifferenceLow| is at most half Difference's last
  // place: D reaches from above 2^51 of Difference's last places down to
  // DifferenceLow's last bit, so with that bit Shift places below, D has
  // Shift + 52 bits or more; up to Shift = 11 it fits in 64 bits here.
  TScaled D = Scaled(AbsDouble(Difference));
  if (DifferenceLow != 0) {
    const TScaled Low = Odd(Scaled(AbsDouble(DifferenceLow)));
    const int Shift = D.Exponent - Low.Exponent;
    if (Shift > 11)
      return false;
    const std::uint64_t High = D.Significand << Shift;
    const bool SameSign = __builtin_signbit(Difference) == __builtin_signbit(DifferenceLow);
    D = {SameSign ? High + Low.Significand : High - Low.Significand, Low.Exponent};
  }
  D = Odd(D);
  // The midpoint's odd significand: 2q + 1 above Quotient = q · 2^e, 2q - 1
  // below it, or 4q - 1 below a power of two, where the gap below is half.
  const bool Negative = __builtin_signbit(Quotient);
  if (Negative != (__builtin_signbit(Difference) != __builtin_signbit(Diagonal)))
    return false;
  const TScaled Q = Scaled(AbsDouble(Quotient));
  const bool Up = Negative == (__builtin_signbit(Remainder) != __builtin_signbit(Diagonal));
  TScaled Midpoint;
  if (Up)
    Midpoint = {2 * Q.Significand + 1, Q.Exponent - 1};
  else if (Q.Significand == std::uint64_t(1) << 52)
    Midpoint = {4 * Q.Significand - 1, Q.Exponent - 2};
  else
    Midpoint = {2 * Q.Significand - 1, Q.Exponent - 1};
  const TScaled G = Odd(Scaled(AbsDouble(Diagonal)));
  // Odd times odd: the product's significand is odd too, and unique.
  if (Midpoint.Exponent + G.Exponent != D.Exponent ||
      static_cast<unsigned __int128>(Midpoint.Significand) * G.Significand != D.Significand)
    return false;
  // Of (m - 1) / 2 and (m + 1) / 2 in units of 2^(e+1), the even one.
  const std::uint64_t Half = Midpoint.Significand / 2;
  const std::uint64_t Even = Half % 2 == 0 ? Half : Half + 1;
  const auto Unit = __builtin_bit_cast(double, std::uint64_t(Midpoint.Exponent + 1 + 1023) << 52);
  const double Magnitude = double(Even) * Unit;
  Result = Negative ? -Magnitude : Magnitude;
  return true;
}

// Step 4: (B - Sum) / Diagonal as the rules make it: the difference
// rounded to 64 bits, the quotient to 64 bits and then to double.
//
// Difference + DifferenceLow = B - Sum = D exactly (Fast2Sum from the
// larger of B and -Sum: two additions after the difference, where TwoSum
// takes four on the way to the next row). Quotient comes
// from the reciprocal of the diagonal and one correction by its remainder,
// which makes it the double nearest D / Diagonal unless that lies next to
// a midpoint; it is a candidate, and the test below alone decides. When
// |Difference - Quotient · Diagonal| stays within a few ulps of Quotient
// times |Diagonal|, Remainder is D - Quotient · Diagonal to within 2^-51
// of that; so |Remainder| < Bound puts D / Diagonal within (1 - 2^-6 +
// 2^-50) of the smaller half gap around Quotient, at least 2^-61 · 2^e
// inside its rounding interval (2^e Quotient's binade), while the rules'
// two 64-bit roundings move D / Diagonal by at most 2^-63 (1 + 2^-63) ·
// 2^(e+1): the rules' value rounds to Quotient, a finite double. A zero
// difference gives the signed zero of Difference / Diagonal under both.
// Anything else (a zero diagonal above all) goes to the extended type,
// which raises the errors.
inline double NewComponent(double B, double Sum, double Diagonal, double Reciprocal,
                           bool ProofsFail)
{
  const double Difference = B - Sum;
  if (!ProofsFail) {
    if (Difference == 0 && Diagonal != 0)
      return Difference / Diagonal;
    const bool BLarger = AbsDouble(B) >= AbsDouble(Sum);
    const double Larger = BLarger ? B : -Sum;
    const double Smaller = BLarger ? -Sum : B;
    const double DifferenceLow = Smaller - (Difference - Larger);
    const double First = Difference * Reciprocal;
    const double FirstRemainder = __builtin_fma(-First, Diagonal, Difference) + DifferenceLow;
    const double Quotient = __builtin_fma(FirstRemainder, Reciprocal, First);
    const double Remainder = __builtin_fma(-Quotient, Diagonal, Difference) + DifferenceLow;
    const double Size = AbsDouble(Quotient);
    const double Bound = AbsDouble(Diagonal) * BinadeBelowOf(Size) * QuotientScale;
    const bool InRange =
        SmallestQuotient <= Size && Size <= LargestQuotient &&
        SmallestQuotient <= AbsDouble(Difference) && AbsDouble(Difference) <= LargestQuotient &&
        SmallestQuotient <= AbsDouble(Diagonal) && AbsDouble(Diagonal) <= LargestQuotient;
    if (InRange) [[likely]] {
      if (AbsDouble(Remainder) < Bound) [[likely]]
        return Quotient;
      double Tie;
      if (QuotientAtTie(Difference, DifferenceLow, Diagonal, Quotient, Remainder, Tie))
        return Tie;
    }
  }
  return ExactComponent(B, Sum, Diagonal);
}

// Step 5: |Previous - Next| < Tolerance with the difference unrounded.
// Change is the rounded |Previous - Next|. When Change < Tolerance, the
// exact change is at most the midpoint below Tolerance, and so is its
// 64-bit rounding (the midpoint has 54 bits): below. When Change >
// Tolerance, it is at least the midpoint above, and so is its rounding:
// not below. A zero Change is exact: a non-zero difference of doubles is
// at least the smallest subnormal and, with gradual underflow, never
// rounds to zero; so a converged component with tolerance 0 is settled
// too. Only a non-zero Change = Tolerance needs the extended type.
inline bool ChangeBelow(double Previous, double Next, double Tolerance, bool ProofsFail)
{
  const double Change = AbsDouble(Previous - Next);
  if (!ProofsFail && (Change != Tolerance || Change == 0)) [[likely]]
    return Change < Tolerance;
  return ExactChangeBelow(Previous, Next, Tolerance);
}

// Steps 3-5 of row K, whose sum is Sum: the sum stored, the old component
// remembered, the new one stored and its change counted. Returns the new
// component.
[[gnu::always_inline]] inline double FinishRow(TFmaState& State, TLinearSystem& System, int K,
                                               double Sum)
{
  System.RowSum[K] = Sum;
  // Step 3.
  const double Previous = System.X[K];
  System.PreviousX = Previous;
  // Step 4.
  const double Next =
      NewComponent(System.B[K], Sum, State.A[K][K], State.Reciprocal[K], State.ProofsFail);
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
      Sum = __builtin_fma(Row[Lane + 1], Lane + 2 == K ? Last : X[Lane + 1], Sum);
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
    const double Next = FinishRow(State, System, K, Sum);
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
    } else {
      Sum = RowSum<Ops>(State, K, N, Lower);
    }
    const double Next = FinishRow(State, System, K, Sum);
    // The rows below take their term of column K now.
    Lower = AddColumn<Ops>(State, K, N, Next);
  }
}

}  // namespace
