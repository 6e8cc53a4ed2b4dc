#include "work/DecimalArithmetic.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

// 10^0..10^SmallPowers - 1, made once: every rounding of the replay's
// numbers (at most a few dozen digits) takes its divisor from here.
constexpr std::int64_t SmallPowers = 80;

const std::vector<TBigInt>& SmallPowerTable()
{
  static const std::vector<TBigInt> Table = [] {
    std::vector<TBigInt> Powers(SmallPowers);
    Powers[0] = 1;
    for (std::int64_t K = 1; K < SmallPowers; ++K)
      Powers[std::size_t(K)] = Powers[std::size_t(K - 1)] * 10;
    return Powers;
  }();
  return Table;
}

int Sign(const TBigInt& Value)
{
  return Value.sign();
}

// Quotient of |Numerator| / |Denominator| rounded to an integer by
// Rounding, with the sign of the exact quotient.
TBigInt RoundedQuotient(const TBigInt& Numerator, const TBigInt& Denominator,
                        TDecimalRounding Rounding)
{
  const bool Negative = (Sign(Numerator) < 0) != (Sign(Denominator) < 0);
  TBigInt N = Numerator;
  TBigInt D = Denominator;
  if (N < 0)
    N = -N;
  if (D < 0)
    D = -D;
  TBigInt Quotient, Remainder;
  divide_qr(N, D, Quotient, Remainder);
  if (Remainder != 0 && Rounding != TDecimalRounding::Truncate) {
    const TBigInt Twice = Remainder * 2;
    if (Twice > D || (Twice == D && (Rounding == TDecimalRounding::HalfUp || bit_test(Quotient, 0))))
      ++Quotient;
  }
  return Negative ? TBigInt(-Quotient) : Quotient;
}

}  // namespace

TBigInt PowerOfTen(std::int64_t Power)
{
  if (Power < SmallPowers)
    return SmallPowerTable()[std::size_t(Power)];
  return boost::multiprecision::pow(TBigInt(10), unsigned(Power));
}

TDecimal DecimalOf(const TDecimalNumber& Number)
{
  TDecimal Value;
  // Without leading zeros: cpp_int reads a text that begins with 0 as octal.
  const std::size_t First = Number.Digits.find_first_not_of('0');
  if (First == std::string::npos)
    return Value;
  Value.Mantissa = TBigInt(Number.Digits.substr(First));
  if (Number.Negative)
    Value.Mantissa = -Value.Mantissa;
  Value.Exponent = Value.Mantissa == 0 ? 0 : Number.Exponent;
  return Value;
}

TDecimalNumber NumberOf(const TDecimal& Value)
{
  TDecimalNumber Number;
  if (Value.Mantissa == 0)
    return Number;
  Number.Negative = Value.Mantissa < 0;
  Number.Digits = Value.Mantissa.str();
  if (Number.Negative)
    Number.Digits.erase(0, 1);
  Number.Exponent = Value.Exponent;
  const std::size_t Last = Number.Digits.find_last_not_of('0');
  Number.Exponent += std::int64_t(Number.Digits.size() - 1 - Last);
  Number.Digits.erase(Last + 1);
  return Number;
}

std::int64_t DigitCount(const TBigInt& Value)
{
  if (Value == 0)
    return 1;
  TBigInt Magnitude = Value;
  if (Magnitude < 0)
    Magnitude = -Magnitude;
  // From the bit length, within one of the count; then settled exactly.
  const std::int64_t Bits = std::int64_t(msb(Magnitude)) + 1;
  std::int64_t Count = std::int64_t(double(Bits - 1) * 0.30102999566398119521) + 1;
  if (Magnitude >= PowerOfTen(Count))
    ++Count;
  else if (Count > 1 && Magnitude < PowerOfTen(Count - 1))
    --Count;
  return Count;
}

std::int64_t LeadingExponent(const TDecimal& Value)
{
  if (Value.Mantissa == 0)
    return std::numeric_limits<std::int64_t>::min();
  return Value.Exponent + DigitCount(Value.Mantissa) - 1;
}

namespace {

// Left and Right's mantissas brought to the smaller of their exponents.
void Align(const TDecimal& Left, const TDecimal& Right, TBigInt& L, TBigInt& R,
           std::int64_t& Exponent)
{
  Exponent = std::min(Left.Exponent, Right.Exponent);
  L = Left.Exponent == Exponent ? Left.Mantissa
                                : Left.Mantissa * PowerOfTen(Left.Exponent - Exponent);
  R = Right.Exponent == Exponent ? Right.Mantissa
                                 : Right.Mantissa * PowerOfTen(Right.Exponent - Exponent);
}

}  // namespace

TDecimal Add(const TDecimal& Left, const TDecimal& Right)
{
  if (Left.Mantissa == 0)
    return Right;
  if (Right.Mantissa == 0)
    return Left;
  TBigInt L, R;
  TDecimal Sum;
  Align(Left, Right, L, R, Sum.Exponent);
  Sum.Mantissa = L + R;
  if (Sum.Mantissa == 0)
    Sum.Exponent = 0;
  return Sum;
}

TDecimal Subtract(const TDecimal& Left, const TDecimal& Right)
{
  TDecimal Negated = Right;
  Negated.Mantissa = -Negated.Mantissa;
  return Add(Left, Negated);
}

TDecimal Multiply(const TDecimal& Left, const TDecimal& Right)
{
  TDecimal Product;
  Product.Mantissa = Left.Mantissa * Right.Mantissa;
  Product.Exponent = Product.Mantissa == 0 ? 0 : Left.Exponent + Right.Exponent;
  return Product;
}

TDecimal Absolute(TDecimal Value)
{
  if (Value.Mantissa < 0)
    Value.Mantissa = -Value.Mantissa;
  return Value;
}

int Compare(const TDecimal& Left, const TDecimal& Right)
{
  TBigInt L, R;
  std::int64_t Exponent;
  Align(Left, Right, L, R, Exponent);
  return L < R ? -1 : L > R ? 1 : 0;
}

TDecimal RoundAt(const TDecimal& Value, std::int64_t Exponent, TDecimalRounding Rounding)
{
  if (Value.Mantissa == 0 || Value.Exponent >= Exponent)
    return Value;
  TDecimal Rounded;
  const std::int64_t Shift = Exponent - Value.Exponent;
  // A shift past every digit: the quotient is 0 and the remainder the
  // whole value, below half the divisor.
  if (Shift > DigitCount(Value.Mantissa) + 1) {
    Rounded.Mantissa = 0;
  } else {
    Rounded.Mantissa = RoundedQuotient(Value.Mantissa, PowerOfTen(Shift), Rounding);
  }
  Rounded.Exponent = Rounded.Mantissa == 0 ? 0 : Exponent;
  return Rounded;
}

TDecimal Round(const TDecimal& Value, const TDecimalArithmetic& Arithmetic)
{
  if (Arithmetic.Mode == TDigitsMode::Places)
    return RoundAt(Value, -Arithmetic.Digits, Arithmetic.Rounding);
  if (Value.Mantissa == 0)
    return Value;
  return RoundAt(Value, LeadingExponent(Value) - Arithmetic.Digits + 1, Arithmetic.Rounding);
}

TDecimal Divide(const TDecimal& Numerator, const TDecimal& Denominator,
                const TDecimalArithmetic& Arithmetic)
{
  TDecimal Quotient;
  if (Numerator.Mantissa == 0)
    return Quotient;
  // Step 1: the exponent of the quotient's last digit. With t places it
  // is -t; with t significant digits it follows the quotient's leading
  // digit, which is one of two: the larger is tried first.
  std::int64_t Last = -Arithmetic.Digits;
  const std::int64_t Shift = Numerator.Exponent - Denominator.Exponent;
  if (Arithmetic.Mode == TDigitsMode::Significant) {
    const std::int64_t Leading =
        DigitCount(Numerator.Mantissa) - DigitCount(Denominator.Mantissa) + Shift;
    Last = Leading - Arithmetic.Digits + 1;
    // |N / D| < 10^Leading: the leading digit is at Leading or Leading - 1.
    TDecimal Low;
    Low.Mantissa = 1;
    Low.Exponent = Leading;
    const TDecimal Magnitude = Absolute(Numerator);
    if (Compare(Magnitude, Multiply(Absolute(Denominator), Low)) < 0)
      --Last;
  }
  // Step 2: N·10^(Shift - Last) / D rounded to an integer, × 10^Last.
  const std::int64_t Scale = Shift - Last;
  TBigInt Top = Numerator.Mantissa;
  TBigInt Bottom = Denominator.Mantissa;
  if (Scale >= 0)
    Top *= PowerOfTen(Scale);
  else
    Bottom *= PowerOfTen(-Scale);
  Quotient.Mantissa = RoundedQuotient(Top, Bottom, Arithmetic.Rounding);
  Quotient.Exponent = Quotient.Mantissa == 0 ? 0 : Last;
  return Quotient;
}
