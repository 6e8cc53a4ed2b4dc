// The proofs of a row's last steps, written once for both arithmetics: the
// new component (B - Sum) / Diagonal, from the candidate each arithmetic
// makes (FusedQuotient, SplitQuotient), and its change against the
// tolerance.
#pragma once

#include <cstdint>

#include "sweeps/SweepReference.h"
#include "sweeps/kernel/FusedTerms.h"
#include "sweeps/kernel/ProofSteps.h"
#include "sweeps/kernel/SplitTerms.h"

namespace SweepKernel {
namespace {

// The bounds of the quotient proof (see NewComponent).
constexpr double QuotientScale = 0x1.f8p-54;  // 2^-53 (1 - 2^-6)
constexpr double SmallestQuotient = 0x1p-900;
constexpr double LargestQuotient = 0x1p900;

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

// The test of NewComponent below, for a candidate and its remainder, and
// the range that it needs of every operand.
[[gnu::always_inline]] inline bool QuotientInRange(double Value)
{
  return SmallestQuotient <= AbsDouble(Value) && AbsDouble(Value) <= LargestQuotient;
}

[[gnu::always_inline]] inline bool QuotientSettled(double Candidate, double CandidateRemainder,
                                                   double Diagonal)
{
  const double Bound = AbsDouble(Diagonal) * BinadeBelowOf(AbsDouble(Candidate)) * QuotientScale;
  return QuotientInRange(Candidate) && AbsDouble(CandidateRemainder) < Bound;
}

// Whether the neighbour of Quotient on the remainder's side passes the
// same test (see NewComponent), into Neighbour.
[[gnu::always_inline]] inline bool NeighbourSettled(double Quotient, double Remainder,
                                                    double Diagonal, double& Neighbour)
{
  const bool Up = (Remainder > 0) == (Diagonal > 0);
  const auto Bits = __builtin_bit_cast(std::uint64_t, Quotient);
  Neighbour = __builtin_bit_cast(double, (Quotient > 0) == Up ? Bits + 1 : Bits - 1);
  return QuotientSettled(Neighbour, Remainder - (Neighbour - Quotient) * Diagonal, Diagonal);
}

// NewComponent's rarer ways, out of the row's line: a zero difference, the
// second of an exact tie next to the candidate and the candidate's
// neighbour (NewComponent tries the first: with fused multiply-adds the
// tie, without them the neighbour) where the operands are in the tests'
// range (Testable, which NewComponent found), and the extended type.
template <bool Fused>
[[gnu::noinline]] double OtherComponent(double B, double Sum, double Diagonal, double Difference,
                                        double DifferenceLow, double Quotient, double Remainder,
                                        bool Testable, bool ProofsFail)
{
  if (!ProofsFail && Difference == 0 && Diagonal != 0)
    return Difference / Diagonal;
  if (Testable) {
    double Other;
    if (Fused ? NeighbourSettled(Quotient, Remainder, Diagonal, Other)
              : QuotientAtTie(Difference, DifferenceLow, Diagonal, Quotient, Remainder, Other))
      return Other;
  }
  return ExactComponent(B, Sum, Diagonal);
}

// Step 4: (B - Sum) / Diagonal as the rules make it: the difference
// rounded to 64 bits, the quotient to 64 bits and then to double.
//
// Difference + DifferenceLow = B - Sum = D exactly (Fast2Sum from the
// larger of B and -Sum: two additions after the difference, where TwoSum
// takes four on the way to the next row). Quotient, from FusedQuotient or
// SplitQuotient, is a candidate, and the test below alone decides. When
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
// Where Quotient fails its test (split products can leave it up to about
// four of its smaller half gaps from D / Diagonal: see SplitQuotient), its
// neighbour on the side that Remainder points to takes the same one: the
// two differ by a power of two, whose product with Diagonal is exact
// (about 2^-52 |Difference| >= 2^-952, a normal double), so
// NeighbourRemainder, the one subtraction rounded, is D - Neighbour ·
// Diagonal to within 2^-53 of it plus the errors of Remainder, less than
// 2^-49 of the neighbour's half gap times |Diagonal| all told (Remainder is
// about four of Quotient's half gaps times |Diagonal| at most, and the
// neighbour's half gap at least half of Quotient's). Its test then puts D
// / Diagonal within (1 - 2^-6 + 2^-49) of the neighbour's smaller half
// gap, still at least 2^-61 · 2^e inside its rounding interval, 2^e the
// neighbour's binade (checked in range like Quotient's): the argument
// above, for the neighbour. A tie can only lie at the midpoint next to
// Quotient, within one and a half ulps of it.
// The first candidate's test is inlined into the row, whose chain waits for
// it (a call on the way to the next row cost the small orders a tenth of
// their speed); the rest is OtherComponent's.
template <KernelTarget Ops>
[[gnu::always_inline]] inline double NewComponent(double B, double Sum, double Diagonal,
                                                  double Reciprocal, bool ProofsFail)
{
  const double Difference = B - Sum;
  const bool BLarger = AbsDouble(B) >= AbsDouble(Sum);
  const double Larger = BLarger ? B : -Sum;
  const double Smaller = BLarger ? -Sum : B;
  const double DifferenceLow = Smaller - (Difference - Larger);
  double Quotient, Remainder;
  if constexpr (Ops::Fused)
    FusedQuotient(Difference, DifferenceLow, Diagonal, Reciprocal, Quotient, Remainder);
  else
    SplitQuotient(Difference, DifferenceLow, Diagonal, Quotient, Remainder);
  const bool InRange = !ProofsFail && QuotientInRange(Difference) && QuotientInRange(Diagonal);
  if (InRange && QuotientSettled(Quotient, Remainder, Diagonal)) [[likely]]
    return Quotient;
  // A fused candidate is the double nearest D / Diagonal unless that lies
  // next to a midpoint: where it fails, a tie is the likely reason (a run
  // that stays at its fixed point can meet one every row), and the
  // neighbour is not. A split one can be a few half gaps off instead.
  const bool Testable = InRange && QuotientInRange(Quotient);
  if (Testable) {
    double First;
    if (Ops::Fused ? QuotientAtTie(Difference, DifferenceLow, Diagonal, Quotient, Remainder, First)
                   : NeighbourSettled(Quotient, Remainder, Diagonal, First))
      return First;
  }
  return OtherComponent<Ops::Fused>(B, Sum, Diagonal, Difference, DifferenceLow, Quotient,
                                    Remainder, Testable, ProofsFail);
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
}  // namespace SweepKernel
