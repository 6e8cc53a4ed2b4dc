/*
 * Turns binary floating-point values and typed number texts into exact decimals, and measures the
 * distance between the two. A double or extended value is split into sign, integer significand and
 * power of two, which BinaryToDecimal makes into a big-integer decimal. FixedText then spells that
 * decimal out. A typed text takes its own path through TypedDecimal to the same TDecimalNumber
 * form, so TypedConversionError can subtract typed from stored without rounding. The functions
 * share no state; infinities and NaN are refused before decoding.
 */
#include "work/ExactValue.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "Errors.h"
#include "numbers/NumberText.h"
#include "work/DecimalArithmetic.h"

namespace {

// ±Significand × 2^Exponent exactly: the integer times 5^-Exponent over
// 10^-Exponent where the exponent is negative.
TDecimalNumber BinaryToDecimal(bool Negative, std::uint64_t Significand, int Exponent)
{
  TDecimal Value;
  Value.Mantissa = Significand;
  if (Exponent >= 0) {
    Value.Mantissa <<= Exponent;
  } else {
    // A factor 2^-k equals 5^k / 10^k, so the division moves into the decimal exponent: 3 × 2^-2
    // becomes 3 × 25 = 75 with exponent -2, which is 0.75.
    Value.Mantissa *= boost::multiprecision::pow(TBigInt(5), unsigned(-Exponent));
    Value.Exponent = Exponent;
  }
  // The sign is applied to the integer, which has no minus zero, so -0.0 comes out as plain zero.
  if (Negative)
    Value.Mantissa = -Value.Mantissa;
  return NumberOf(Value);
}

// Lowercase hexadecimal digits of Value, without leading zeros ("0" for 0).
std::string HexDigits(std::uint64_t Value)
{
  // 64 bits take at most 16 hexadecimal digits and the terminator, so the text fits.
  char Text[20];
  std::snprintf(Text, sizeof Text, "%llx", static_cast<unsigned long long>(Value));
  return Text;
}

std::string PowerText(int Exponent)
{
  // The plus is written out as in "p+0". A negative exponent is negated first because its minus is
  // already in the prefix.
  return std::string(Exponent < 0 ? "p-" : "p+") + std::to_string(Exponent < 0 ? -Exponent : Exponent);
}

}  // namespace

bool TDecimalNumber::SameValue(const TDecimalNumber& Other) const
{
  // Fields can differ for equal values, such as 100 × 10^0 and 1 × 10^2. The round trip brings
  // both sides to one form, after which comparing field by field is enough.
  const TDecimalNumber Left = NumberOf(DecimalOf(*this));
  const TDecimalNumber Right = NumberOf(DecimalOf(Other));
  return Left.Negative == Right.Negative && Left.Digits == Right.Digits &&
         Left.Exponent == Right.Exponent;
}

TDecimalNumber ExactDecimalOf(double Value)
{
  // The exponent field 0x7ff would otherwise be decoded below as if it were an ordinary power of
  // two.
  if (!std::isfinite(Value))
    throw std::invalid_argument("ExactDecimalOf: not a finite double");
  const auto Bits = __builtin_bit_cast(std::uint64_t, Value);
  const bool Negative = (Bits >> 63) != 0;
  const int Biased = int((Bits >> 52) & 0x7ff);
  const std::uint64_t Fraction = Bits & ((std::uint64_t(1) << 52) - 1);
  // Zero and the denormals have no implied leading bit, and their last place is fixed at 2^-1074.
  if (Biased == 0)
    return BinaryToDecimal(Negative, Fraction, -1074);
  // The implied bit is put back, and 1075 is the bias 1023 plus the 52 fraction bits. For 1.0 the
  // field is 1023, giving 2^52 × 2^-52.
  return BinaryToDecimal(Negative, Fraction | (std::uint64_t(1) << 52), Biased - 1075);
}

TDecimalNumber ExactDecimalOf(Extended Value)
{
  const TExtendedFields Fields = ExtendedFields(Value);
  if (Fields.BiasedExponent == 0x7fff)
    throw std::invalid_argument("ExactDecimalOf: not a finite extended value");
  // The extended significand already holds its leading bit, so nothing is added to it. Its last
  // place is 63 below the leading one: 1.0 is 2^63 × 2^-63. Field 0 shares the exponent of field
  // 1, 1 - 16383 - 63 = -16445.
  const int Exponent =
      Fields.BiasedExponent == 0 ? -16445 : int(Fields.BiasedExponent) - 16383 - 63;
  return BinaryToDecimal(Fields.Negative, Fields.Significand, Exponent);
}

std::string FixedText(const TDecimalNumber& Number, char32_t Separator, int Places)
{
  std::string Whole;
  std::string Fraction;
  const std::string& Digits = Number.Digits;
  if (Number.Exponent >= 0) {
    // Zero is kept apart so that an exponent cannot pad it to "000".
    Whole = Digits == "0" ? Digits : Digits + std::string(std::size_t(Number.Exponent), '0');
  } else {
    // Point is how many digits stand before the separator. "125" with exponent -2 gives 1, so "1"
    // and "25"; with exponent -5 it gives -2, so "0" and "00125".
    const std::int64_t Point = std::int64_t(Digits.size()) + Number.Exponent;
    if (Point > 0) {
      Whole = Digits.substr(0, std::size_t(Point));
      Fraction = Digits.substr(std::size_t(Point));
    } else {
      Whole = "0";
      Fraction = std::string(std::size_t(-Point), '0') + Digits;
    }
  }
  // Places only pads and never cuts digits. The sign test must come first, since -1 cast to
  // std::size_t would be a huge length.
  if (Places >= 0 && Fraction.size() < std::size_t(Places))
    Fraction.append(std::size_t(Places) - Fraction.size(), '0');
  std::string Text = Number.Negative && !Number.IsZero() ? "-" : "";
  Text += Whole;
  if (!Fraction.empty())
    Text += SeparatorText(Separator) + Fraction;
  return Text;
}

std::string ExactText(double Value, char32_t Separator)
{
  return FixedText(ExactDecimalOf(Value), Separator);
}

std::string ExactText(Extended Value, char32_t Separator)
{
  return FixedText(ExactDecimalOf(Value), Separator);
}

std::string HexText(double Value)
{
  const auto Bits = __builtin_bit_cast(std::uint64_t, Value);
  std::string Text = (Bits >> 63) != 0 ? "-0x" : "0x";
  const int Biased = int((Bits >> 52) & 0x7ff);
  std::uint64_t Fraction = Bits & ((std::uint64_t(1) << 52) - 1);
  // Zero has the denormals' exponent field and would otherwise end in "p-1022".
  if (Biased == 0 && Fraction == 0)
    return Text + "0p+0";
  Text += Biased == 0 ? "0" : "1";
  if (Fraction != 0) {
    // 13 hexadecimal digits, trailing zeros dropped.
    char Digits[16];
    // The 52 fraction bits are exactly 13 digits. Leading zeros must stay because they hold places
    // after the point.
    std::snprintf(Digits, sizeof Digits, "%013llx", static_cast<unsigned long long>(Fraction));
    std::string Shown(Digits);
    Shown.erase(Shown.find_last_not_of('0') + 1);
    Text += "." + Shown;
  }
  // Denormals use -1022, the exponent of the smallest normal double, because their leading digit
  // is 0 instead of 1.
  return Text + PowerText(Biased == 0 ? -1022 : Biased - 1023);
}

std::string HexText(Extended Value)
{
  const TExtendedFields Fields = ExtendedFields(Value);
  std::string Text = Fields.Negative ? "-0x" : "0x";
  if (Fields.Significand == 0)
    return Text + "0p+0";
  const int Exponent =
      Fields.BiasedExponent == 0 ? -16445 : int(Fields.BiasedExponent) - 16383 - 63;
  // The significand is written as an integer without a point, so the power belongs to its last
  // bit: 1 is "0x8000000000000000p-63".
  return Text + HexDigits(Fields.Significand) + PowerText(Exponent);
}

TExactValue ExactValueOf(double Value, char32_t Separator)
{
  TExactValue Exact;
  Exact.Value = Value;
  // This raises for an infinity or a NaN, so the steps below work on a finite Value.
  Exact.Exact = ExactText(Value, Separator);
  Exact.Hex = HexText(Value);
  constexpr double Infinity = std::numeric_limits<double>::infinity();
  Exact.Below = std::nextafter(Value, -Infinity);
  Exact.Above = std::nextafter(Value, Infinity);
  // A neighbour is infinite only at the largest double of either sign. ExactText would raise on
  // it, so its text stays empty.
  if (std::isfinite(Exact.Below))
    Exact.ExactBelow = ExactText(Exact.Below, Separator);
  if (std::isfinite(Exact.Above))
    Exact.ExactAbove = ExactText(Exact.Above, Separator);
  // The gap away from zero; past the largest double, the binade's gap.
  const double Magnitude = std::fabs(Value);
  // Subtracting adjacent doubles is exact: 1 gives 2^-52 and 0 gives 2^-1074. At the largest
  // double the next one is infinite, and the difference would make ExactText raise.
  const double Ulp = Magnitude == std::numeric_limits<double>::max()
                         ? 0x1p971
                         : std::nextafter(Magnitude, Infinity) - Magnitude;
  Exact.ExactUlp = ExactText(Ulp, Separator);
  return Exact;
}

bool TypedDecimal(std::string_view Typed, char32_t Separator, TDecimalNumber& Number)
{
  // The separator is compared as a whole text, since it may take more than one byte.
  const std::string Point = SeparatorText(Separator);
  std::size_t K = 0;
  // Step 1: leading spaces and the sign.
  while (K < Typed.size() && Typed[K] == ' ')
    ++K;
  bool Negative = false;
  if (K < Typed.size() && (Typed[K] == '+' || Typed[K] == '-'))
    Negative = Typed[K++] == '-';
  // Step 2: the digits, with the separator between the whole part and the
  // fraction.
  std::string Digits;
  std::size_t FractionDigits = 0;
  const auto IsDigit = [&](std::size_t At) { return At < Typed.size() && Typed[At] >= '0' && Typed[At] <= '9'; };
  bool Any = false;
  for (; IsDigit(K); ++K, Any = true)
    Digits += Typed[K];
  if (Typed.substr(K, Point.size()) == Point) {
    K += Point.size();
    // The separator alone counts as a number, so "," reads as zero and "5," as 5.
    Any = true;
    for (; IsDigit(K); ++K, ++FractionDigits)
      Digits += Typed[K];
  }
  if (!Any)
    return false;
  // Step 3: the exponent, read until it reaches 500.
  std::int64_t Exponent = 0;
  if (K < Typed.size() && (Typed[K] == 'e' || Typed[K] == 'E')) {
    ++K;
    bool NegativeExponent = false;
    if (K < Typed.size() && (Typed[K] == '+' || Typed[K] == '-'))
      NegativeExponent = Typed[K++] == '-';
    for (; IsDigit(K); ++K) {
      // The test runs before a further digit is taken, which keeps Exponent at 4999 or less:
      // "1e500" passes, "1e5000" is refused. An "e" without digits leaves the exponent 0.
      if (Exponent >= 500)
        return false;
      Exponent = Exponent * 10 + (Typed[K] - '0');
    }
    if (NegativeExponent)
      Exponent = -Exponent;
  }
  // Step 4: trailing spaces, then the end.
  while (K < Typed.size() && Typed[K] == ' ')
    ++K;
  if (K != Typed.size())
    return false;
  TDecimalNumber Read;
  Read.Negative = Negative;
  Read.Digits = Digits.empty() ? "0" : Digits;
  // Each fraction digit lowers the exponent by one: "1,25e3" gives digits 125 and exponent 3 - 2 =
  // 1, which is 1250.
  Read.Exponent = Exponent - std::int64_t(FractionDigits);
  // Number is written only here, so a refused text leaves the caller's value as it was.
  Number = NumberOf(DecimalOf(Read));
  return true;
}

TTypedError TypedConversionError(std::string_view Typed, char32_t Separator)
{
  TTypedError Result;
  TDecimalNumber Value;
  if (!TypedDecimal(Typed, Separator, Value))
    return Result;
  try {
    const Extended Read = ParseRealText(Typed, Separator);
    // The text reaches the double through the extended value, as two separate steps, and Result
    // keeps both.
    Result.Stored = StoreDouble(Read);
    Result.Read = ExactText(Read, Separator);
  } catch (const Exception&) {
    // Valid is still false here, as it is set only once reading and storing have succeeded.
    return Result;
  }
  Result.Valid = true;
  Result.Typed = FixedText(Value, Separator);
  const TDecimalNumber Stored = ExactDecimalOf(Result.Stored);
  Result.Exact = FixedText(Stored, Separator);
  // The subtraction is done on decimals, as a subtraction of doubles could round. A positive error
  // means the stored double lies above the typed value.
  Result.Error = FixedText(Difference(Stored, Value), Separator);
  return Result;
}

TDecimalNumber Difference(const TDecimalNumber& Number, const TDecimalNumber& Other)
{
  return NumberOf(Subtract(DecimalOf(Number), DecimalOf(Other)));
}
