// The term arithmetic of a target without fused multiply-adds (WebAssembly
// has none; the scalar split target runs it on any CPU): a product's exact
// error comes from splitting its operands, a term is either plain (the
// product and the sum, each rounded) and proved by bounding the product's
// error (PlainTermsSettled), or made as the double nearest to the exact
// value from that error (SerialTerm, TTermParts) and proved from those very
// parts (PartsSettled); a quotient is corrected by its split remainder.
#pragma once

#include "sweeps/kernel/ProofSteps.h"

namespace SweepKernel {
namespace {

// Half an ulp of a normal product against its binade (see
// PlainTermsSettled).
constexpr double ProductErrorScale = 0x1p-53;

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
template <KernelTarget Ops>
[[gnu::always_inline]] inline typename Ops::TVector
SplitProductError(typename Ops::TVector A, typename Ops::TVector X, typename Ops::TVector Product)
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

// Steps 1-3 of a term without a fused multiply-add in one double, from
// Product and ProductLow (A·X = Product + ProductLow, see SplitProductError):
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

// Sum + A·X as the chain makes it in one double.
[[gnu::always_inline]] inline double SplitChainTerm(double A, double X, double Sum)
{
  const double Product = A * X;
  double NegatedTail;
  return SerialTerm(Sum, Product, SplitProductError<TDoubleOps>(A, X, Product), NegatedTail);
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
template <KernelTarget Ops>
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
  return Ops::And(
      Ops::And(InProvedRange<Ops>(Magnitude, Size), Ops::LessEqual(ProductSize, SumSize)),
      Ops::Less(Distance, HalfGap));
}

// The candidate of NewComponent for D = Difference + DifferenceLow over
// Diagonal, and its remainder, without a fused multiply-add: Quotient is
// Difference / Diagonal, rounded once, and Product + ProductLow = Quotient
// · Diagonal exactly (SplitProductError: Quotient and Diagonal lie in the
// range that NewComponent checks, and so does their product, near
// Difference). Where Product lies within a factor 2 of Difference,
// Difference - Product is exact (Sterbenz) and so is ProductLow, so the
// next subtraction rounds Difference - Quotient · Diagonal once: the fused
// multiply-add's bits, and NewComponent's test holds as it does there.
// Where Product does not, that remainder is at least half of |Difference|
// or of |Product|, and each of the three roundings moves it by at most
// 2^-52 of that, so |Remainder| stays above 2^-53 |Product| >= Bound: the
// test fails, rightly. Quotient so rounds Difference / Diagonal without
// DifferenceLow, which can take D / Diagonal past the midpoint, up to about
// four of Quotient's smaller half gaps from it: NewComponent then tries the
// neighbour.
[[gnu::always_inline]] inline void SplitQuotient(double Difference, double DifferenceLow,
                                                 double Diagonal, double& Quotient,
                                                 double& Remainder)
{
  Quotient = Difference / Diagonal;
  const double Product = Quotient * Diagonal;
  const double ProductLow = SplitProductError<TDoubleOps>(Quotient, Diagonal, Product);
  Remainder = ((Difference - Product) - ProductLow) + DifferenceLow;
}

}  // namespace
}  // namespace SweepKernel
