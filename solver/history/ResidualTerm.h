// One term of a row sum in double, proved to have the rules' bits, for
// targets whose extended type is the software one: the replays' sums.
#pragma once

#include <cstdint>

#include "arithmetic/Arithmetic.h"

// The extended type's term, out of line: the proof below settles nearly
// every term, and this call would swell every chain it is inlined into.
[[gnu::noinline]] inline double ExtendedTerm(double Sum, double A, double X) noexcept
{
  return RoundToDouble(Extended(Sum) + Extended(A) * Extended(X));
}

// Sum + A·X as the rules make it: the product rounded to the extended
// format, the sum too, then the sum rounded to double. Made in double
// where error-free transformations prove the double nearest the exact
// value to be the rules' value; with the extended type otherwise. Only for
// terms that cannot leave the double range (no overflow test). Raises
// nothing, allocates nothing.
[[gnu::always_inline]] inline double ProvedTerm(double Sum, double A, double X) noexcept
{
  // Step 1: a zero product leaves the sum as it is, but for the sign of a
  // zero sum, which double addition gives as the extended type does.
  if (A == 0 || X == 0)
    return Sum + A * X;
  const double AbsA = __builtin_fabs(A), AbsX = __builtin_fabs(X), AbsSum = __builtin_fabs(Sum);
  const double P = A * X;
  const double AbsP = __builtin_fabs(P);
  // Far from both ends of the range, the transformations below are exact.
  if (AbsA >= 0x1p-900 && AbsA <= 0x1p900 && AbsX >= 0x1p-900 && AbsX <= 0x1p900 &&
      AbsP >= 0x1p-900 && AbsP <= 0x1p900 && AbsSum <= 0x1p1000) {
    // Step 2: A·X = P + E exactly (Dekker's product from Veltkamp's split).
    constexpr double Splitter = 0x1p27 + 1;
    const double CA = Splitter * A, AHigh = CA - (CA - A), ALow = A - AHigh;
    const double CX = Splitter * X, XHigh = CX - (CX - X), XLow = X - XHigh;
    const double E = ((AHigh * XHigh - P) + AHigh * XLow + ALow * XHigh) + ALow * XLow;
    // Step 3: Sum + P = S + T exactly (Knuth's two-sum).
    const double S = Sum + P;
    const double Virtual = S - Sum;
    const double T = (Sum - (S - Virtual)) + (P - Virtual);
    const double AbsS = __builtin_fabs(S);
    if (AbsS >= 0x1p-900) {
      // Step 4: the exact value is S + T + E. The two 64-bit roundings move
      // it by at most 2^-64 (|A·X| + |the sum|) < 2^-63 (|P| + |S|) here;
      // where that and |T + E| stay below the smaller half gap around S
      // (2^-53 of its binade, of the binade below for a power of two),
      // the 64-bit sum lies strictly inside S's rounding interval and
      // rounds to S. (The bound's own roundings are far smaller than what
      // the factor 2 of 2^-63 leaves over.)
      const double Bound = (__builtin_fabs(T) + __builtin_fabs(E)) + (AbsP + AbsS) * 0x1p-63;
      const std::uint64_t Bits = __builtin_bit_cast(std::uint64_t, AbsS);
      const double BinadeBelow =
          __builtin_bit_cast(double, (Bits - 1) & 0x7ff0000000000000);
      if (Bound < BinadeBelow * 0x1p-53)
        return S;
    }
  }
  // Step 5: the proof cannot settle it: the extended type.
  return ExtendedTerm(Sum, A, X);
}

// A term that cannot leave the double range, the cheaper way for the
// target: with the hardware extended type, in it; with the software one,
// ProvedTerm, several times cheaper.
[[gnu::always_inline]] inline double SafeTerm(double Sum, double A, double X) noexcept
{
#if defined(JACOBI_HARDWARE_EXTENDED)
  return RoundToDouble(Extended(Sum) + Extended(A) * Extended(X));
#else
  return ProvedTerm(Sum, A, X);
#endif
}
