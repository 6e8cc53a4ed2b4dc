// The term arithmetic of a target with fused multiply-adds: a term of the
// chain is one fused multiply-add, rounded once, the error of a product
// another, and a quotient is corrected by its remainder. Its own proof, a
// short one, settles every term not next to a midpoint; TermProofs.h holds
// the full one, which both arithmetics share.
#pragma once

#include "sweeps/kernel/ProofSteps.h"

namespace SweepKernel {
namespace {

// The bounds of the short term proof (see FusedTermsProvedQuickly).
constexpr double GapScale = 0x1.000000001p-64;  // 2^-64 (1 + 2^-36)
constexpr double LimitScale = 0x1.ff7p-54;      // 2^-53 - 2^-63 - 2^-66
constexpr double SmallestLimit = 0x1.ff7p-954;  // LimitScale · 2^-900

// A·X - Product, where Product is A·X rounded to double: exact where |A·X|
// >= 2^-969, within 2^-1075 below.
template <FusedKernelTarget Ops>
[[gnu::always_inline]] inline typename Ops::TVector
FusedProductError(typename Ops::TVector A, typename Ops::TVector X, typename Ops::TVector Product)
{
  return Ops::Fms(A, X, Product);
}

// Sum + A·X as the chain makes it, in one double and in a vector of terms.
[[gnu::always_inline]] inline double FusedChainTerm(double A, double X, double Sum)
{
  return __builtin_fma(A, X, Sum);
}

template <FusedKernelTarget Ops>
[[gnu::always_inline]] inline typename Ops::TVector
FusedChainTerms(typename Ops::TVector A, typename Ops::TVector X, typename Ops::TVector Sum)
{
  return Ops::Fma(A, X, Sum);
}

// Per lane: whether Stored = fma(A, X, Sum), the chain's value of Sum +
// A·X, is what the rules make of it, by a shorter way than
// TermsProvedInFull that settles every term not next to a midpoint (the
// exact ties are left to the full proof).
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
template <FusedKernelTarget Ops>
typename Ops::TMask FusedTermsProvedQuickly(typename Ops::TVector Sum, typename Ops::TVector A,
                                            typename Ops::TVector X, typename Ops::TVector Stored)
{
  using TVector = typename Ops::TVector;
  const TVector Limit = Ops::ScaledBinadeBelow(Stored, LimitScale);
  const auto LimitInRange = Ops::LessEqual(Ops::Broadcast(SmallestLimit), Limit);
  const TVector Gap = Ops::Sub(Stored, Sum);
  const TVector StoredPart = Ops::Sub(Gap, Ops::Sub(Gap, Stored));
  const TVector GapLow =
      Ops::Sub(Ops::Sub(Stored, StoredPart), Ops::Add(Sum, Ops::Sub(Gap, Stored)));
  const TVector Residue = Ops::Sub(Ops::Fms(A, X, Gap), GapLow);
  const TVector Distance = Ops::Fma(Ops::Abs(Gap), Ops::Broadcast(GapScale), Ops::Abs(Residue));
  return Ops::And(LimitInRange, Ops::Less(Distance, Limit));
}

// The candidate of NewComponent for D = Difference + DifferenceLow over
// Diagonal, and its remainder: from the reciprocal of the diagonal and one
// correction by its remainder, which makes Quotient the double nearest D /
// Diagonal unless that lies next to a midpoint, and Remainder D - Quotient
// · Diagonal with one rounding after the fused multiply-add's.
[[gnu::always_inline]] inline void FusedQuotient(double Difference, double DifferenceLow,
                                                 double Diagonal, double Reciprocal,
                                                 double& Quotient, double& Remainder)
{
  const double First = Difference * Reciprocal;
  const double FirstRemainder = __builtin_fma(-First, Diagonal, Difference) + DifferenceLow;
  Quotient = __builtin_fma(FirstRemainder, Reciprocal, First);
  Remainder = __builtin_fma(-Quotient, Diagonal, Difference) + DifferenceLow;
}

}  // namespace
}  // namespace SweepKernel
