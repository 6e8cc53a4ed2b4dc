#include "history/Criteria.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <boost/multiprecision/cpp_int.hpp>

namespace {

using boost::multiprecision::cpp_int;

// An exact nonnegative dyadic number, Significand × 2^Exponent: every
// finite double is one, and so are their sums and products. Sassenfeld's
// βi are quotients of two of them (below), so that no division, and no
// greatest common divisor, is ever taken on the way.
struct TDyadic {
  cpp_int Significand;
  int Exponent = 0;
};

// |Value| exactly.
TDyadic Magnitude(double Value)
{
  TDyadic Result;
  if (Value == 0)
    return Result;
  int Exponent;
  const double Fraction = std::frexp(std::fabs(Value), &Exponent);
  Result.Significand = std::uint64_t(std::ldexp(Fraction, 53));
  Result.Exponent = Exponent - 53;
  return Result;
}

// Drops the significand's trailing zero bits, so that sums stay as short
// as their values allow.
void Normalize(TDyadic& Value)
{
  if (Value.Significand == 0) {
    Value.Exponent = 0;
    return;
  }
  const unsigned Zeros = boost::multiprecision::lsb(Value.Significand);
  Value.Significand >>= Zeros;
  Value.Exponent += int(Zeros);
}

TDyadic Product(const TDyadic& Left, const TDyadic& Right)
{
  TDyadic Result;
  if (Left.Significand == 0 || Right.Significand == 0)
    return Result;
  Result.Significand = Left.Significand * Right.Significand;
  Result.Exponent = Left.Exponent + Right.Exponent;
  return Result;
}

TDyadic Sum(const TDyadic& Left, const TDyadic& Right)
{
  if (Left.Significand == 0)
    return Right;
  if (Right.Significand == 0)
    return Left;
  TDyadic Result;
  Result.Exponent = std::min(Left.Exponent, Right.Exponent);
  Result.Significand = (Left.Significand << unsigned(Left.Exponent - Result.Exponent)) +
                       (Right.Significand << unsigned(Right.Exponent - Result.Exponent));
  Normalize(Result);
  return Result;
}

// Whether Left < Right, exactly.
bool Less(const TDyadic& Left, const TDyadic& Right)
{
  if (Right.Significand == 0)
    return false;
  if (Left.Significand == 0)
    return true;
  // The leading bits' places decide unless they are the same.
  const long LeftTop = long(boost::multiprecision::msb(Left.Significand)) + Left.Exponent;
  const long RightTop = long(boost::multiprecision::msb(Right.Significand)) + Right.Exponent;
  if (LeftTop != RightTop)
    return LeftTop < RightTop;
  const int Exponent = std::min(Left.Exponent, Right.Exponent);
  return (Left.Significand << unsigned(Left.Exponent - Exponent)) <
         (Right.Significand << unsigned(Right.Exponent - Exponent));
}

// Numerator / Denominator (not zero) rounded to nearest double, ties to
// even: +infinity beyond the range, denormals below it. Exact, out: the
// quotient is that double.
double Quotient(const TDyadic& Numerator, const TDyadic& Denominator, bool& Exact)
{
  Exact = true;
  if (Numerator.Significand == 0)
    return 0;
  // Step 1: an integer quotient of at least 66 bits, and whether a
  // remainder was left.
  const long NumeratorBits = long(boost::multiprecision::msb(Numerator.Significand));
  const long DenominatorBits = long(boost::multiprecision::msb(Denominator.Significand));
  const long Shift = std::max(0L, 66 + DenominatorBits - NumeratorBits);
  cpp_int Whole, Remainder;
  boost::multiprecision::divide_qr(cpp_int(Numerator.Significand << unsigned(Shift)),
                                   Denominator.Significand, Whole, Remainder);
  // The value is (Whole + a fraction) × 2^Exponent.
  const long Exponent = long(Numerator.Exponent) - Denominator.Exponent - Shift;
  const long WholeBits = long(boost::multiprecision::msb(Whole)) + 1;
  const long Top = WholeBits - 1 + Exponent;  // the place of the leading bit
  if (Top > 1023) {
    Exact = false;
    return std::numeric_limits<double>::infinity();
  }
  // Step 2: keep 53 bits, fewer among the denormals (the lowest kept bit
  // is then 2^-1074), and round the rest to nearest, ties to even.
  const long Keep = Top >= -1022 ? 53 : 53 - (-1022 - Top);
  const long Drop = WholeBits - Keep;
  cpp_int Kept = Whole >> unsigned(Drop);
  const cpp_int Rest = Whole - (Kept << unsigned(Drop));
  const cpp_int Half = cpp_int(1) << unsigned(Drop - 1);
  const bool Sticky = Remainder != 0;
  Exact = Rest == 0 && !Sticky;
  if (Rest > Half || (Rest == Half && (Sticky || (Kept & 1) != 0)))
    Kept += 1;
  // At most 2^53, at a place a double holds: ldexp is exact (or overflows
  // where the rounding carried past the largest double).
  const double Result = std::ldexp(double(Kept.convert_to<std::uint64_t>()), int(Exponent + Drop));
  if (std::isinf(Result))
    Exact = false;
  return Result;
}

// A criterion's value: Numerator / |Diagonal|, none where the diagonal is
// zero.
void AddValue(TCriterion& Criterion, const TDyadic& Numerator, const TDyadic& Diagonal)
{
  if (Diagonal.Significand == 0) {
    Criterion.Values.push_back(std::numeric_limits<double>::quiet_NaN());
    Criterion.Exact.push_back(false);
    Criterion.Holds = false;
    return;
  }
  bool Exact;
  const double Value = Quotient(Numerator, Diagonal, Exact);
  Criterion.Values.push_back(Value);
  Criterion.Exact.push_back(Exact && WrittenExactly(Value));
  if (!Less(Numerator, Diagonal))
    Criterion.Holds = false;
}

// The row or column criterion: the sums of the magnitudes off the diagonal
// of each row (ByRows) or column over the diagonal's.
TCriterion DominanceCriterion(int Order, const std::vector<double>& A, bool ByRows)
{
  TCriterion Criterion;
  Criterion.Holds = true;
  for (int I = 0; I < Order; ++I) {
    TDyadic Others;
    for (int J = 0; J < Order; ++J)
      if (J != I)
        Others = Sum(Others, Magnitude(ByRows ? A[std::size_t(I) * Order + J]
                                              : A[std::size_t(J) * Order + I]));
    AddValue(Criterion, Others, Magnitude(A[std::size_t(I) * Order + I]));
  }
  return Criterion;
}

}  // namespace

TCriterion RowCriterion(int Order, const std::vector<double>& A)
{
  return DominanceCriterion(Order, A, true);
}

TCriterion ColumnCriterion(int Order, const std::vector<double>& A)
{
  return DominanceCriterion(Order, A, false);
}

TCriterion SassenfeldCriterion(int Order, const std::vector<double>& A)
{
  // βi = Pi / Qi with Qi = |a11|·…·|aii|: multiplied by Q(i-1)·|aii|, row
  // i's sum becomes Pi = Σ(j<i) |aij|·Pj·|a(j+1)(j+1)|·…·|a(i-1)(i-1)|
  // + Q(i-1)·Σ(j>i) |aij|, which Horner's scheme takes in i - 1 products.
  TCriterion Criterion;
  Criterion.Holds = true;
  std::vector<TDyadic> P;
  TDyadic Q;
  Q.Significand = 1;
  for (int I = 0; I < Order; ++I) {
    const double* Row = A.data() + std::size_t(I) * Order;
    const TDyadic Diagonal = Magnitude(Row[I]);
    if (Diagonal.Significand == 0) {
      // No βi, and none after it (they all need this one).
      for (int K = I; K < Order; ++K)
        AddValue(Criterion, TDyadic(), TDyadic());
      break;
    }
    // Step 1: the terms of the rows before, each with the diagonals after it.
    TDyadic Before;
    for (int J = 0; J < I; ++J)
      Before = Sum(Product(Before, Magnitude(A[std::size_t(J) * Order + J])),
                   Product(Magnitude(Row[J]), P[std::size_t(J)]));
    // Step 2: the terms after the diagonal, over the same denominator.
    TDyadic After;
    for (int J = I + 1; J < Order; ++J)
      After = Sum(After, Magnitude(Row[J]));
    P.push_back(Sum(Before, Product(Q, After)));
    // Step 3: βi = Pi / (Q(i-1)·|aii|).
    Q = Product(Q, Diagonal);
    AddValue(Criterion, P.back(), Q);
  }
  return Criterion;
}

bool WrittenExactly(double Value)
{
  if (!std::isfinite(Value))
    return false;
  if (Value == 0)
    return true;
  // Value = Odd × 2^Exponent with Odd odd.
  int Exponent;
  const double Fraction = std::frexp(std::fabs(Value), &Exponent);
  std::uint64_t Odd = std::uint64_t(std::ldexp(Fraction, 53));
  Exponent -= 53;
  while ((Odd & 1) == 0) {
    Odd >>= 1;
    ++Exponent;
  }
  // Below 1: the digits of Odd × 5^-Exponent (odd: no zeros at its end);
  // 5^22 alone has 16 digits.
  cpp_int Digits = Odd;
  if (Exponent < 0) {
    if (Exponent < -22)
      return false;
    Digits *= boost::multiprecision::pow(cpp_int(5), unsigned(-Exponent));
  } else {
    Digits <<= unsigned(Exponent);
  }
  std::string Text = Digits.str();
  Text.erase(Text.find_last_not_of('0') + 1);
  return Text.size() <= 15;
}
