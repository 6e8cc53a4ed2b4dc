// The proofs of the fused-multiply-add sweep (SweepFmaKernel.h), written
// once for any vector width: Ops gives the vector type of Ops::Width
// doubles and its operations, and says whether its terms are fused
// (Ops::Fused). Everything here has internal linkage, as in the kernel.
//
// A term Sum + A·X of a row sum is made in double: by one fused
// multiply-add, the correctly rounded double of the exact value, or where
// the instruction set has none (WebAssembly) by a product and a sum, each
// rounded. The rules round the product and the sum to 64 bits first and
// only then to double. The proofs below show, from error-free
// transformations computed off the chain of sums, that the exact value
// lies so far inside the stored double's rounding interval that both
// 64-bit roundings keep it there. Without a fused multiply-add a term is
// either plain (the product and the sum, each rounded), proved by bounding
// the product's error (PlainTermsSettled), or made as the double nearest to
// the exact value from the product's exact error, which comes from
// splitting its operands (SplitProductError), and proved from those very
// parts (PartsSettled). A term, quotient or comparison that they cannot
// settle is evaluated with the extended type (SweepReference.h).
#pragma once

#include <cstdint>

#include "sweeps/SweepFma.h"
#include "sweeps/SweepReference.h"

namespace {

// The bounds of the term proofs (see TermsProvedInFull).
constexpr double RoundingBound = 0x1.008p-63;           // 2^-63 (1 + 2^-9)
constexpr double HalfGapScale = 0x1.ffffffffffff8p-54;  // 2^-53 (1 - 2^-50)
constexpr double SmallestProved = 0x1p-900;
constexpr double LargestProved = 0x1p1020;
constexpr double OnSixtyFourBitsScale = 0x1.8p-11;

// Half an ulp of a normal product against its binade (see
// PlainTermsSettled).
constexpr double ProductErrorScale = 0x1p-53;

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
// (Below · Scale rounds once, as a fused multiply-add with a zero addend
// would: the same bits with or without one.)
inline double ScaledBinadeBelowOf(double Value, double Scale)
{
  const double Below = BinadeBelowOf(Value);
  return Below * Scale + (Below - Below);
}

inline bool SameBits(double Left, double Right)
{
  return __builtin_bit_cast(std::uint64_t, Left) == __builtin_bit_cast(std::uint64_t, Right);
}

// The arithmetic of the terms. With Ops::Fused a term of the chain is one
// fused multiply-add and the error of a product another; otherwise the
// error of a product comes from splitting its operands, and a term is made
// from it (TTermParts).

// Plain double arithmetic in the shape of Ops, one double a vector, without
// a fused multiply-add: the scalar steps of the kernels that have none, and
// the base of the portable kernels' operations.
struct TDoubleOps {
  using TVector = double;
  using TMask = bool;
  static constexpr int Width = 1;
  static constexpr bool Fused = false;

  static double Load(const double* From) { return *From; }
  static void Store(double* To, double Value) { *To = Value; }
  static double Broadcast(double Value) { return Value; }
  static double First(double Value) { return Value; }
  template <int Lane>
  static double Get(double Value)
  {
    return Value;
  }
  template <int Lane>
  static double Put(double, double Value)
  {
    return Value;
  }
  static double Add(double Left, double Right) { return Left + Right; }
  static double Sub(double Left, double Right) { return Left - Right; }
  static double Mul(double Left, double Right) { return Left * Right; }
  static double Abs(double Value) { return AbsDouble(Value); }
  static double Binade(double Size) { return BinadeOf(Size); }
  static double BinadeBelow(double Size) { return BinadeBelowOf(Size); }
  static bool Less(double Left, double Right) { return Left < Right; }
  static bool LessEqual(double Left, double Right) { return Left <= Right; }
  static bool Equal(double Left, double Right) { return Left == Right; }
  static bool And(bool Left, bool Right) { return Left && Right; }
  static bool Or(bool Left, bool Right) { return Left || Right; }
  static unsigned Bits(bool Mask) { return Mask ? 1u : 0u; }
};

// 2^27 + 1: the factor that splits a double into two halves of at most 26
// bits each.
constexpr double SplitFactor = 0x1.0000002p27;

// A·X - Product, where Product is A·X rounded to double, without a fused
// multiply-add (Veltkamp's splitting and Dekker's product). Step 1 splits
// each operand V into High + Low exactly, each half of at most 26 bits;
// that holds for every finite V below 2^996 (Boldo, 2006, subnormals
// included), where the factor's product does not overflow; beyond, that
// product is infinite and High a NaN. Step 2 adds the four partial
// products to the difference, in order. Where every partial product is
// exact, Dekker's proof makes each sum exact too: the result is A·X -
// Product exactly (so wherever |Product| >= 2^-900: the smallest partial
// product then has its last bit at 2^-1005 or above). Where one is not, it
// was rounded among the subnormals, by at most 2^-1075, and every value
// here then lies below 2^-969, where a sum of doubles is exact: the result
// errs by at most 2^-1073. An infinite or NaN Product or partial product
// gives an infinite or NaN result.
template <class Ops>
[[gnu::always_inline]] inline typename Ops::TVector SplitProductError(typename Ops::TVector A,
                                                                   typename Ops::TVector X,
                                                                   typename Ops::TVector Product)
{
  using TVector = typename Ops::TVector;
  // Step 1.
  const TVector Factor = Ops::Broadcast(SplitFactor);
  const TVector ScaledA = Ops::Mul(A, Factor);
  const TVector AHigh = Ops::Sub(ScaledA, Ops::Sub(ScaledA, A));
  const TVector ALow = Ops::Sub(A, AHigh);
  const TVector ScaledX = Ops::Mul(X, Factor);
  const TVector XHigh = Ops::Sub(ScaledX, Ops::Sub(ScaledX, X));
  const TVector XLow = Ops::Sub(X, XHigh);
  // Step 2.
  const TVector High = Ops::Sub(Ops::Mul(AHigh, XHigh), Product);
  const TVector Middle = Ops::Add(Ops::Add(High, Ops::Mul(AHigh, XLow)), Ops::Mul(ALow, XHigh));
  return Ops::Add(Middle, Ops::Mul(ALow, XLow));
}

// A·X - Product: by a fused multiply-add (exact where |A·X| >= 2^-969,
// within 2^-1075 below), or split as above.
template <class Ops>
[[gnu::always_inline]] inline typename Ops::TVector
ProductError(typename Ops::TVector A, typename Ops::TVector X, typename Ops::TVector Product)
{
  if constexpr (Ops::Fused)
    return Ops::Fms(A, X, Product);
  else
    return SplitProductError<Ops>(A, X, Product);
}

// Steps 1-3 of TermsProvedInFull, which also make a term without a fused
// multiply-add: Sum + Product = Rounded - NegatedLow (TwoSum, exact), A·X
// = Product + ProductLow (ProductError), NegatedTail = NegatedLow -
// ProductLow rounded once, and Candidate = Rounded - NegatedTail, the
// double nearest to Sum + A·X wherever the proof settles the term. (Each
// low part negated, so that a zero tail is +0 and Candidate keeps the sign
// of a zero Rounded: -0 + -0 is -0, as the rules make it.)
template <class Ops>
struct TTermParts {
  using TVector = typename Ops::TVector;
  TVector Product, ProductLow, Rounded, NegatedLow, NegatedTail, Candidate;

  [[gnu::always_inline]] TTermParts(TVector Sum, TVector A, TVector X)
  {
    // Step 1.
    Product = Ops::Mul(A, X);
    ProductLow = ProductError<Ops>(A, X, Product);
    Rounded = Ops::Add(Sum, Product);
    const TVector ProductPart = Ops::Sub(Rounded, Sum);
    const TVector SumPart = Ops::Sub(Rounded, ProductPart);
    NegatedLow = Ops::Add(Ops::Sub(SumPart, Sum), Ops::Sub(ProductPart, Product));
    // Step 2.
    NegatedTail = Ops::Sub(NegatedLow, ProductLow);
    // Step 3.
    Candidate = Ops::Sub(Rounded, NegatedTail);
  }
};

// Steps 1-3 of a term without a fused multiply-add in one double, from
// Product and ProductLow (A·X = Product + ProductLow, see ProductError):
// TTermParts' Candidate, and its NegatedTail, the same bits wherever Sum +
// Product does not overflow (where it does, Candidate is a NaN under both,
// NegatedTail maybe infinite here and a NaN there, and every proof fails). This is the
// chain of a row, where every addition waits for the one before, so where
// |Sum| >= |Product| the low part comes from Fast2Sum, two additions after
// Rounded where TwoSum takes four: Dekker's condition makes ProductPart =
// Rounded - Sum exact, and ProductPart - Product is then the negated low
// part exactly. TwoSum gives that very value too (its SumPart is then Sum
// itself, and SumPart - Sum = +0), with the same sign where it is zero:
// ProductPart is never -0 (Rounded - Sum is -0 only for Rounded = -0 and
// Sum = +0, and Sum + Product = -0 needs Sum = -0), so neither is the low
// part.
[[gnu::always_inline]] inline double SerialTerm(double Sum, double Product, double ProductLow,
                                                double& NegatedTail)
{
  const double Rounded = Sum + Product;
  double NegatedLow;
  if (AbsDouble(Sum) >= AbsDouble(Product)) [[likely]] {
    NegatedLow = (Rounded - Sum) - Product;
  } else {
    const double ProductPart = Rounded - Sum;
    const double SumPart = Rounded - ProductPart;
    NegatedLow = (SumPart - Sum) + (ProductPart - Product);
  }
  NegatedTail = NegatedLow - ProductLow;
  return Rounded - NegatedTail;
}

// Sum + A·X as the chain of Ops makes it.
template <class Ops>
[[gnu::always_inline]] inline double ChainTerm(double A, double X, double Sum)
{
  if constexpr (Ops::Fused) {
    return __builtin_fma(A, X, Sum);
  } else {
    const double Product = A * X;
    double NegatedTail;
    return SerialTerm(Sum, Product, SplitProductError<TDoubleOps>(A, X, Product), NegatedTail);
  }
}

// The same for a vector of terms, the same bits lane by lane.
template <class Ops>
[[gnu::always_inline]] inline typename Ops::TVector
ChainTerms(typename Ops::TVector A, typename Ops::TVector X, typename Ops::TVector Sum)
{
  if constexpr (Ops::Fused)
    return Ops::Fma(A, X, Sum);
  else
    return TTermParts<Ops>(Sum, A, X).Candidate;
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

// Per lane: whether a term of Magnitude |Sum| + |Product| and of size Size
// lies in the range where the steps of the term proofs are exact and finite
// (false on a non-finite sum).
template <class Ops>
[[gnu::always_inline]] inline typename Ops::TMask InProvedRange(typename Ops::TVector Magnitude,
                                                                typename Ops::TVector Size)
{
  return Ops::And(Ops::LessEqual(Magnitude, Ops::Broadcast(LargestProved)),
                  Ops::LessEqual(Ops::Broadcast(SmallestProved), Size));
}

// Step 4 on the parts of steps 1-3 (TTermParts, or SerialTerm's, the same
// values): the distance from Candidate that the rules may reach, against
// the half gap. The ranges keep every step exact and finite (and fail on a
// non-finite sum).
template <class Ops>
[[gnu::always_inline]] inline typename Ops::TMask
PartsSettled(typename Ops::TVector Sum, typename Ops::TVector Product,
             typename Ops::TVector Rounded, typename Ops::TVector NegatedTail,
             typename Ops::TVector Candidate)
{
  using TVector = typename Ops::TVector;
  const TVector Residue = Ops::Add(NegatedTail, Ops::Sub(Candidate, Rounded));
  const TVector Magnitude = Ops::Add(Ops::Abs(Sum), Ops::Abs(Product));
  const TVector Size = Ops::Abs(Candidate);
  return Ops::And(Ops::And(InProvedRange<Ops>(Magnitude, Size),
                           InsideRoundingInterval<Ops>(Residue, Magnitude, Size)),
                  Ops::LessEqual(Ops::Abs(NegatedTail), Ops::Abs(Rounded)));
}

// Per lane: whether Rounded = Sum + Product, rounded, is what the rules
// make of Sum + A·X, where Product is A·X rounded and its error is not
// known: the plain term of a chain without a fused multiply-add, for a
// product no larger than the sum.
//
// Let V = Sum + A·X exactly and E = A·X - Product: |E| is at most half an
// ulp of Product, 2^-53 Binade(Product), for a normal product, and at most
// 2^-1075 below. Where |Product| <= |Sum|, Fast2Sum makes NegatedLow
// exactly, Sum + Product = Rounded - NegatedLow (Dekker), so |V - Rounded|
// <= |NegatedLow| + |E|. The rules' two 64-bit roundings move V by at most
// 2^-63 (1 + 2^-52) Magnitude (see TermsProvedInFull), and Magnitude >=
// |Rounded| (1 - 2^-53) >= 2^-901, so 2^-72 Magnitude, what RoundingBound
// leaves beyond that, exceeds 2^-1075 as well. Bound and Distance round a
// few times, each by at most 2^-53 of what they round, which HalfGapScale's
// factor 1 - 2^-50 outweighs, as in TermsProvedInFull: Distance < HalfGap
// puts |NegatedLow| + |E| plus the rules' moves strictly below the half
// gaps around Rounded. So V and the rules' 64-bit result lie strictly
// inside Rounded's rounding interval: the rules give Rounded, a finite
// double. An overflow anywhere gives an infinite or NaN Magnitude or
// Distance, which fails; so does a Rounded below the range. A zero A or X
// makes an exact zero product: Rounded is Sum, settled where Sum is in
// range (a product that underflows to zero is one below the normal range,
// as above).
template <class Ops>
typename Ops::TMask PlainTermsSettled(typename Ops::TVector Sum, typename Ops::TVector Product,
                                      typename Ops::TVector Rounded)
{
  using TVector = typename Ops::TVector;
  const TVector NegatedLow = Ops::Sub(Ops::Sub(Rounded, Sum), Product);
  const TVector ProductSize = Ops::Abs(Product);
  const TVector SumSize = Ops::Abs(Sum);
  const TVector Magnitude = Ops::Add(SumSize, ProductSize);
  const TVector Size = Ops::Abs(Rounded);
  const TVector Bound = Ops::Add(Ops::Mul(Ops::Binade(Product), Ops::Broadcast(ProductErrorScale)),
                                 Ops::Mul(Magnitude, Ops::Broadcast(RoundingBound)));
  const TVector Distance = Ops::Add(Ops::Abs(NegatedLow), Bound);
  const TVector HalfGap = Ops::Mul(Ops::BinadeBelow(Size), Ops::Broadcast(HalfGapScale));
  return Ops::And(Ops::And(InProvedRange<Ops>(Magnitude, Size),
                           Ops::LessEqual(ProductSize, SumSize)),
                  Ops::Less(Distance, HalfGap));
}

// Per lane: whether Stored, the chain's value of Sum + A·X (whatever way it
// was made), is what the rules make of it, round64(Sum + round64(A·X))
// rounded to double (call it y).
//
// Let V = Sum + A·X exactly (and below, Low and Tail the negations of
// TTermParts' NegatedLow and NegatedTail). Step 1 gives A·X = Product +
// ProductLow (exact where |A·X| >= 2^-969 with a fused multiply-add, or
// where |Product| >= 2^-900 split; otherwise ProductLow errs by at most
// 2^-1075, or 2^-1073 split: see ProductError) and Sum + Product = Rounded
// + Low (TwoSum, exact). Step 2 rounds Tail = Low + ProductLow once (error
// at most 2^-104 Magnitude, where Magnitude = |Sum| + |Product|), and step
// 3 splits Rounded + Tail = Candidate + Residue exactly (Fast2Sum, for
// |Tail| <= |Rounded|; Residue is negated too). So |V - Candidate| <=
// |Residue| + 2^-104 Magnitude + 2^-1073.
// The two 64-bit roundings move V by at most 2^-64 |A·X| + 2^-64 |Sum +
// round64(A·X)| <= 2^-63 (1 + 2^-52) Magnitude. Slack, rounded from
// 2^-63 (1 + 2^-9) Magnitude, exceeds both errors together (Magnitude >=
// 2^-901 makes 2^-72 Magnitude dwarf 2^-1073). The half gaps around
// Candidate (a quarter of its ulp below a power of two, half of it
// elsewhere) are at least HalfGap / (1 - 2^-50), HalfGap made from the
// binade below Size = |Candidate|; Distance < HalfGap then
// bounds the exact |Residue| + Slack strictly below them despite Distance's
// own rounding. So V and the 64-bit result both lie strictly inside
// Candidate's rounding interval: y = Candidate = round(V) = Stored, and y
// is finite, so the rules raise no overflow. (An overflow in ProductLow
// gives a NaN or infinite Candidate, which no Stored equals in range.)
// A zero A or X makes the product an exact zero; the rules then give Sum,
// and so does the chain where it made Candidate, Sum + 0 (with the same
// sign rules for zeros): a split product of zero and an operand beyond
// 2^996 is a NaN instead.
// Step 5 settles the exact ties of short coefficients, which step 4 cannot:
// where the product is exact (ProductLow = 0, |Product| >= 2^-900 keeping
// ProductLow exact) and Low is a multiple of 2^(r-63), r Rounded's binade,
// V = Rounded + Low is a multiple of 2^(r-63) below 2^(r+1): it has at most
// 64 bits, so neither 64-bit rounding moves it, and the rules' result is V
// rounded once, Candidate. Adding and taking away Grid = 1.5 · 2^(r-11)
// rounds Low (at most 2^(r-53)) to that multiple, exactly (Sterbenz), and
// so it does -Low.
// Without Exactly, only steps 1-4.
template <class Ops, bool Exactly = true>
typename Ops::TMask TermsProvedInFull(typename Ops::TVector Sum, typename Ops::TVector A,
                                      typename Ops::TVector X, typename Ops::TVector Stored)
{
  using TVector = typename Ops::TVector;
  // Steps 1-3.
  const TTermParts<Ops> Parts(Sum, A, X);
  const TVector Product = Parts.Product;
  const TVector Rounded = Parts.Rounded;
  const TVector Candidate = Parts.Candidate;
  // Step 4.
  const auto Settled =
      Ops::And(PartsSettled<Ops>(Sum, Product, Rounded, Parts.NegatedTail, Candidate),
               Ops::Equal(Candidate, Stored));
  if constexpr (!Exactly)
    return Settled;
  const TVector Magnitude = Ops::Add(Ops::Abs(Sum), Ops::Abs(Product));
  const TVector Largest = Ops::Broadcast(LargestProved);
  const auto InRange = InProvedRange<Ops>(Magnitude, Ops::Abs(Candidate));
  const TVector Zero = Ops::Broadcast(0.0);
  const auto ZeroProduct =
      Ops::And(Ops::And(Ops::Or(Ops::Equal(A, Zero), Ops::Equal(X, Zero)),
                        Ops::LessEqual(Magnitude, Largest)),
               Ops::Equal(Candidate, Stored));
  // Step 5.
  const TVector Grid =
      Ops::Mul(Ops::Binade(Ops::Abs(Rounded)), Ops::Broadcast(OnSixtyFourBitsScale));
  const auto ExactProduct =
      Ops::And(Ops::Equal(Parts.ProductLow, Zero),
               Ops::LessEqual(Ops::Broadcast(SmallestProved), Ops::Abs(Product)));
  const auto OnSixtyFourBits =
      Ops::And(Ops::And(InRange, ExactProduct),
               Ops::And(Ops::Equal(Ops::Sub(Ops::Add(Parts.NegatedLow, Grid), Grid),
                                   Parts.NegatedLow),
                        Ops::Equal(Candidate, Stored)));
  return Ops::Or(Ops::Or(Settled, ZeroProduct), OnSixtyFourBits);
}

// Per lane: whether Stored, the chain's value of Sum + A·X, is what the
// rules make of it, by a shorter way that settles every term not next to
// a midpoint (the exact ties are left to TermsProvedInFull).
//
// With a fused multiply-add, Stored = fma(A, X, Sum):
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
//
// Without one, the chain makes Candidate of TermsProvedInFull itself (see
// TTermParts), and steps 1-4 of the full proof are the short one.
template <class Ops>
typename Ops::TMask TermsProvedQuickly(typename Ops::TVector Sum, typename Ops::TVector A,
                                       typename Ops::TVector X, typename Ops::TVector Stored)
{
  using TVector = typename Ops::TVector;
  if constexpr (Ops::Fused) {
    const TVector Limit = Ops::ScaledBinadeBelow(Stored, LimitScale);
    const auto LimitInRange = Ops::LessEqual(Ops::Broadcast(SmallestLimit), Limit);
    const TVector Gap = Ops::Sub(Stored, Sum);
    const TVector StoredPart = Ops::Sub(Gap, Ops::Sub(Gap, Stored));
    const TVector GapLow =
        Ops::Sub(Ops::Sub(Stored, StoredPart), Ops::Add(Sum, Ops::Sub(Gap, Stored)));
    const TVector Residue = Ops::Sub(Ops::Fms(A, X, Gap), GapLow);
    const TVector Distance =
        Ops::Fma(Ops::Abs(Gap), Ops::Broadcast(GapScale), Ops::Abs(Residue));
    return Ops::And(LimitInRange, Ops::Less(Distance, Limit));
  } else {
    return TermsProvedInFull<Ops, false>(Sum, A, X, Stored);
  }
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
// Without a fused multiply-add, Quotient is Difference / Diagonal, rounded
// once, and Product + ProductLow = Quotient · Diagonal exactly
// (SplitProductError: Quotient and Diagonal lie in the range checked
// below, and so does their product, near Difference). Where Product lies
// within a factor 2 of Difference, Difference - Product is exact
// (Sterbenz) and so is ProductLow, so the next subtraction rounds
// Difference - Quotient · Diagonal once: the fused multiply-add's bits, and
// the test below holds as it does there. Where Product does not, that
// remainder is at least half of |Difference| or of |Product|, and each of
// the three roundings moves it by at most 2^-52 of that, so |Remainder|
// stays above 2^-53 |Product| >= Bound: the test fails, rightly.
// Quotient so rounds Difference / Diagonal without DifferenceLow, which can
// take D / Diagonal past the midpoint, up to about four of Quotient's
// smaller half gaps from it. Where Quotient fails its test, its neighbour
// on the side that Remainder points to takes the same one: the two differ
// by a power of two, whose product with Diagonal is exact (about 2^-52
// |Difference| >= 2^-952, a normal double), so NeighbourRemainder, the one
// subtraction rounded, is D - Neighbour · Diagonal to within 2^-53 of it
// plus the errors of Remainder, less than 2^-49 of the neighbour's half gap
// times |Diagonal| all told (Remainder is about four of Quotient's half
// gaps times |Diagonal| at most, and the neighbour's half gap at least half
// of Quotient's). Its test then puts D / Diagonal within (1 - 2^-6 + 2^-49)
// of the neighbour's smaller half gap, still at least 2^-61 · 2^e inside
// its rounding interval, 2^e the neighbour's binade (checked in range like
// Quotient's): the argument above, for the neighbour. A tie can only lie at
// the midpoint next to Quotient, within one and a half ulps of it.
template <class Ops>
double NewComponent(double B, double Sum, double Diagonal, double Reciprocal, bool ProofsFail)
{
  const double Difference = B - Sum;
  if (!ProofsFail) {
    if (Difference == 0 && Diagonal != 0)
      return Difference / Diagonal;
    const bool BLarger = AbsDouble(B) >= AbsDouble(Sum);
    const double Larger = BLarger ? B : -Sum;
    const double Smaller = BLarger ? -Sum : B;
    const double DifferenceLow = Smaller - (Difference - Larger);
    double Quotient, Remainder;
    if constexpr (Ops::Fused) {
      const double First = Difference * Reciprocal;
      const double FirstRemainder = __builtin_fma(-First, Diagonal, Difference) + DifferenceLow;
      Quotient = __builtin_fma(FirstRemainder, Reciprocal, First);
      Remainder = __builtin_fma(-Quotient, Diagonal, Difference) + DifferenceLow;
    } else {
      Quotient = Difference / Diagonal;
      const double Product = Quotient * Diagonal;
      const double ProductLow = SplitProductError<TDoubleOps>(Quotient, Diagonal, Product);
      Remainder = ((Difference - Product) - ProductLow) + DifferenceLow;
    }
    const auto InRange = [](double Value) {
      return SmallestQuotient <= AbsDouble(Value) && AbsDouble(Value) <= LargestQuotient;
    };
    // The test below, for a candidate and its remainder.
    const auto Settled = [&](double Candidate, double CandidateRemainder) {
      const double Bound =
          AbsDouble(Diagonal) * BinadeBelowOf(AbsDouble(Candidate)) * QuotientScale;
      return InRange(Candidate) && AbsDouble(CandidateRemainder) < Bound;
    };
    if (InRange(Quotient) && InRange(Difference) && InRange(Diagonal)) [[likely]] {
      if (Settled(Quotient, Remainder)) [[likely]]
        return Quotient;
      // The neighbour of Quotient on the remainder's side, by the same test.
      const bool Up = (Remainder > 0) == (Diagonal > 0);
      const auto Bits = __builtin_bit_cast(std::uint64_t, Quotient);
      const double Neighbour =
          __builtin_bit_cast(double, (Quotient > 0) == Up ? Bits + 1 : Bits - 1);
      if (Settled(Neighbour, Remainder - (Neighbour - Quotient) * Diagonal))
        return Neighbour;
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

}  // namespace
