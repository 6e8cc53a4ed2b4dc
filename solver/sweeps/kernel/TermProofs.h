// The term proofs of the kernel, written once for any target: Ops gives the
// vector type of Ops::Width doubles and its operations (TargetOps.h), and
// says whether its terms are fused (FusedTerms.h) or its products split
// (SplitTerms.h); the two arithmetics meet here, where a proof or a term
// picks its own (and in NewComponent and KernelSweep). Everything here has
// internal linkage, as in the kernel.
//
// A term Sum + A·X of a row sum is made in double: by one fused
// multiply-add, the correctly rounded double of the exact value, or where
// the instruction set has none (WebAssembly) by a product and a sum, each
// rounded. The rules round the product and the sum to 64 bits first and
// only then to double. The proofs below show, from error-free
// transformations computed off the chain of sums, that the exact value
// lies so far inside the stored double's rounding interval that both
// 64-bit roundings keep it there. A term, quotient or comparison that they
// cannot settle is evaluated with the extended type (SweepReference.h).
#pragma once

#include "sweeps/kernel/FusedTerms.h"
#include "sweeps/kernel/ProofSteps.h"
#include "sweeps/kernel/SplitTerms.h"

namespace SweepKernel {
namespace {

// A·X - Product, where Product is A·X rounded to double, in the arithmetic
// of Ops.
template <KernelTarget Ops>
[[gnu::always_inline]] inline typename Ops::TVector
ProductError(typename Ops::TVector A, typename Ops::TVector X, typename Ops::TVector Product)
{
  if constexpr (Ops::Fused)
    return FusedProductError<Ops>(A, X, Product);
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
template <KernelTarget Ops>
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

// Sum + A·X as the chain of Ops makes it.
template <KernelTarget Ops>
[[gnu::always_inline]] inline double ChainTerm(double A, double X, double Sum)
{
  if constexpr (Ops::Fused)
    return FusedChainTerm(A, X, Sum);
  else
    return SplitChainTerm(A, X, Sum);
}

// The same for a vector of terms, the same bits lane by lane: without a
// fused multiply-add, the very candidate of TermsProvedInFull.
template <KernelTarget Ops>
[[gnu::always_inline]] inline typename Ops::TVector
ChainTerms(typename Ops::TVector A, typename Ops::TVector X, typename Ops::TVector Sum)
{
  if constexpr (Ops::Fused)
    return FusedChainTerms<Ops>(A, X, Sum);
  else
    return TTermParts<Ops>(Sum, A, X).Candidate;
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
template <KernelTarget Ops, bool Exactly = true>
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
  const auto ZeroProduct = Ops::And(Ops::And(Ops::Or(Ops::Equal(A, Zero), Ops::Equal(X, Zero)),
                                             Ops::LessEqual(Magnitude, Largest)),
                                    Ops::Equal(Candidate, Stored));
  // Step 5.
  const TVector Grid =
      Ops::Mul(Ops::Binade(Ops::Abs(Rounded)), Ops::Broadcast(OnSixtyFourBitsScale));
  const auto ExactProduct =
      Ops::And(Ops::Equal(Parts.ProductLow, Zero),
               Ops::LessEqual(Ops::Broadcast(SmallestProved), Ops::Abs(Product)));
  const auto OnSixtyFourBits = Ops::And(
      Ops::And(InRange, ExactProduct),
      Ops::And(Ops::Equal(Ops::Sub(Ops::Add(Parts.NegatedLow, Grid), Grid), Parts.NegatedLow),
               Ops::Equal(Candidate, Stored)));
  return Ops::Or(Ops::Or(Settled, ZeroProduct), OnSixtyFourBits);
}

// Per lane: whether Stored, the chain's value of Sum + A·X, is what the
// rules make of it, by a shorter way that settles every term not next to
// a midpoint (the exact ties are left to TermsProvedInFull): with a fused
// multiply-add, FusedTermsProvedQuickly; without one, the chain makes
// Candidate of TermsProvedInFull itself (see TTermParts), and steps 1-4 of
// the full proof are the short one.
template <KernelTarget Ops>
[[gnu::always_inline]] inline typename Ops::TMask
TermsProvedQuickly(typename Ops::TVector Sum, typename Ops::TVector A, typename Ops::TVector X,
                   typename Ops::TVector Stored)
{
  if constexpr (Ops::Fused)
    return FusedTermsProvedQuickly<Ops>(Sum, A, X, Stored);
  else
    return TermsProvedInFull<Ops, false>(Sum, A, X, Stored);
}

// The lanes of Count terms whose proofs fail: the short way first, the
// full one only for a vector where the short one leaves a term unsettled.
// (Inlined where it is used: a call costs about as much as the short proof.)
template <KernelTarget Ops>
[[gnu::noinline]] unsigned TermsFailedInFull(typename Ops::TVector Sum, typename Ops::TVector A,
                                             typename Ops::TVector X, typename Ops::TVector Stored,
                                             unsigned Lanes)
{
  return ~Ops::Bits(TermsProvedInFull<Ops>(Sum, A, X, Stored)) & Lanes;
}

template <KernelTarget Ops>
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
template <KernelTarget Ops>
[[gnu::always_inline]] inline unsigned TermsFailed(typename Ops::TVector Sum,
                                                   typename Ops::TVector A, typename Ops::TVector X,
                                                   typename Ops::TVector Stored, int Count)
{
  return TermsFailedInLanes<Ops>(Sum, A, X, Stored, LaneMask<Ops>(Count));
}

}  // namespace
}  // namespace SweepKernel
