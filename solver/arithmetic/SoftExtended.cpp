#include "arithmetic/SoftExtended.h"

using namespace SoftExtendedDetail;

SoftExtended SoftExtendedDetail::QuietNaN(SoftExtended Left, SoftExtended Right)
{
  SoftExtended Chosen = Left;
  // At least one operand must be a NaN; the shift leaves the leading bit out of the comparison,
  // and a tie keeps Left, sign included.
  if (!Left.IsNaN() || (Right.IsNaN() && (Right.Significand() << 1) > (Left.Significand() << 1)))
    Chosen = Right;
  return SoftExtended::FromFields(Chosen.Negative(), MaxField,
                                  Chosen.Significand() | (TopBit >> 1));
}

SoftExtended SoftExtended::FromUInt64(std::uint64_t Value)
{
  if (Value == 0)
    return Zero(false);
  const int Shift = std::countl_zero(Value);
  // For 1, Shift is 63, giving exponent Bias and significand TopBit.
  return FromFields(false, unsigned(Bias + 63 - Shift), Value << Shift);
}

SoftExtended SoftExtended::FromInt64(std::int64_t Value)
{
  // Negating as unsigned keeps -2^63 from overflowing.
  const std::uint64_t Magnitude = Value < 0 ? 0 - std::uint64_t(Value) : std::uint64_t(Value);
  const SoftExtended Result = FromUInt64(Magnitude);
  return Value < 0 ? -Result : Result;
}

SoftExtended operator/(SoftExtended Left, SoftExtended Right)
{
  const bool Negative = Left.Negative() != Right.Negative();
  if (IsSpecial(Left) || IsSpecial(Right)) {
    if (Left.IsNaN() || Right.IsNaN())
      return QuietNaN(Left, Right);
    if (IsSpecial(Left) && IsSpecial(Right))  // infinity over infinity
      return DefaultNaN;
    return IsSpecial(Left) ? Infinity(Negative) : Zero(Negative);
  }
  if (IsZero(Right))  // zero over zero is invalid, anything else infinite
    return IsZero(Left) ? DefaultNaN : Infinity(Negative);
  if (IsZero(Left))
    return Zero(Negative);
  const TUnpacked L = Unpack(Left), R = Unpack(Right);
  // A 64-bit quotient with its leading bit set, and from the remainder
  // the half-unit bit and whether anything follows.
  const bool Smaller = L.Significand < R.Significand;
  const TWide Numerator = Smaller ? TWide{L.Significand, 0}
                                  : TWide{L.Significand >> 1, L.Significand << 63};
  std::uint64_t Remainder;
  const std::uint64_t Quotient = DivideWide(Numerator, R.Significand, Remainder);
  // Twice the remainder against the divisor, without the carry out of 64
  // bits.
  std::uint64_t Extra = 0;
  if (Remainder > R.Significand - Remainder)
    Extra = TopBit | 1;
  else if (Remainder == R.Significand - Remainder)
    Extra = TopBit;
  else if (Remainder != 0)
    Extra = 1;
  return RoundPack(Negative, L.Exponent - R.Exponent + Bias - int(Smaller), Quotient, Extra);
}
