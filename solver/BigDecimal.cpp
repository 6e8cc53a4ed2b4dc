#include "BigDecimal.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

// Extended format limits.
constexpr int SignificandBits = 64;
constexpr int MinNormalExponent = -16382;  // of the leading bit
constexpr int MaxExponent = 16383;         // of the leading bit
constexpr int ExponentBias = 16383;

// Every midpoint between two extended values has at most about 11,520
// significant decimal digits, so digits beyond this many only matter as
// "something non-zero follows".
constexpr std::size_t MaxSignificantDigits = 12000;

// An unsigned integer of any size, 32-bit limbs, least significant first.
class TBigUInt {
public:
  bool IsZero() const { return Limbs.empty(); }

  std::int64_t BitLength() const
  {
    if (Limbs.empty())
      return 0;
    return std::int64_t(Limbs.size() - 1) * 32 + std::bit_width(Limbs.back());
  }

  // this = this × Factor + Addend
  void MultiplyAdd(std::uint32_t Factor, std::uint32_t Addend)
  {
    std::uint64_t Carry = Addend;
    for (auto& Limb : Limbs) {
      const std::uint64_t Product = std::uint64_t(Limb) * Factor + Carry;
      Limb = std::uint32_t(Product);
      Carry = Product >> 32;
    }
    if (Carry != 0)
      Limbs.push_back(std::uint32_t(Carry));
  }

  void MultiplyPow5(std::int64_t Power)
  {
    constexpr std::uint32_t Pow5_13 = 1220703125;  // 5^13, the largest in 32 bits
    for (; Power >= 13; Power -= 13)
      MultiplyAdd(Pow5_13, 0);
    std::uint32_t Rest = 1;
    for (; Power > 0; --Power)
      Rest *= 5;
    if (Rest != 1)
      MultiplyAdd(Rest, 0);
  }

  void ShiftLeft(std::int64_t Bits)
  {
    if (Limbs.empty() || Bits == 0)
      return;
    const std::size_t Whole = std::size_t(Bits / 32);
    const unsigned Part = unsigned(Bits % 32);
    if (Part != 0) {
      std::uint32_t Carry = 0;
      for (auto& Limb : Limbs) {
        const std::uint32_t Next = Limb >> (32 - Part);
        Limb = (Limb << Part) | Carry;
        Carry = Next;
      }
      if (Carry != 0)
        Limbs.push_back(Carry);
    }
    Limbs.insert(Limbs.begin(), Whole, 0);
  }

  void ShiftRightOne()
  {
    for (std::size_t I = 0; I < Limbs.size(); ++I) {
      Limbs[I] >>= 1;
      if (I + 1 < Limbs.size())
        Limbs[I] |= Limbs[I + 1] << 31;
    }
    Trim();
  }

  friend int Compare(const TBigUInt& Left, const TBigUInt& Right)
  {
    if (Left.Limbs.size() != Right.Limbs.size())
      return Left.Limbs.size() < Right.Limbs.size() ? -1 : 1;
    for (std::size_t I = Left.Limbs.size(); I-- > 0;)
      if (Left.Limbs[I] != Right.Limbs[I])
        return Left.Limbs[I] < Right.Limbs[I] ? -1 : 1;
    return 0;
  }

  // this -= Other; requires this >= Other.
  void Subtract(const TBigUInt& Other)
  {
    std::int64_t Borrow = 0;
    for (std::size_t I = 0; I < Limbs.size(); ++I) {
      std::int64_t Difference = std::int64_t(Limbs[I]) - Borrow -
                                (I < Other.Limbs.size() ? std::int64_t(Other.Limbs[I]) : 0);
      Borrow = Difference < 0;
      Limbs[I] = std::uint32_t(Difference + (Borrow << 32));
    }
    Trim();
  }

private:
  void Trim()
  {
    while (!Limbs.empty() && Limbs.back() == 0)
      Limbs.pop_back();
  }

  std::vector<std::uint32_t> Limbs;
};

TBigUInt FromDigits(std::string_view Digits)
{
  TBigUInt Value;
  std::size_t I = 0;
  // Nine digits at a time: 10^9 fits a limb.
  while (I < Digits.size()) {
    const std::size_t Count = std::min<std::size_t>(9, Digits.size() - I);
    std::uint32_t Chunk = 0, Scale = 1;
    for (std::size_t K = 0; K < Count; ++K, ++I) {
      Chunk = Chunk * 10 + std::uint32_t(Digits[I] - '0');
      Scale *= 10;
    }
    Value.MultiplyAdd(Scale, Chunk);
  }
  return Value;
}

}  // namespace

Extended MakeExtended(bool Negative, std::uint64_t Significand, int BinaryExponent)
{
  // x87 layout: 64-bit significand with explicit leading bit, then 15-bit
  // biased exponent and the sign. A denormal has biased exponent 0.
  unsigned BiasedExponent = 0;
  if (Significand >> 63)
    BiasedExponent = unsigned(BinaryExponent + 63 + ExponentBias);
  const std::uint16_t SignExponent = std::uint16_t((Negative ? 0x8000u : 0u) | BiasedExponent);
  unsigned char Bytes[sizeof(Extended)] = {};
  std::memcpy(Bytes, &Significand, 8);
  std::memcpy(Bytes + 8, &SignExponent, 2);
  Extended Result;
  std::memcpy(&Result, Bytes, sizeof Result);
  return Result;
}

bool DecimalToExtended(std::string_view Digits, std::int64_t Exponent, bool Negative,
                       Extended& Result)
{
  // Step 1: strip leading and trailing zeros; the value is D × 10^Exponent.
  while (!Digits.empty() && Digits.front() == '0')
    Digits.remove_prefix(1);
  while (!Digits.empty() && Digits.back() == '0') {
    Digits.remove_suffix(1);
    ++Exponent;
  }
  if (Digits.empty()) {
    Result = Negative ? -Extended(0) : Extended(0);
    return true;
  }

  // Step 2: values that are plainly out of range. D × 10^Exponent lies in
  // [10^(n-1+Exponent), 10^(n+Exponent)); 10^-4951 is below half the
  // smallest denormal and 10^4933 above the largest finite value.
  const std::int64_t Count = std::int64_t(Digits.size());
  if (Count + Exponent <= -4951) {
    Result = Negative ? -Extended(0) : Extended(0);
    return true;
  }
  if (Count - 1 + Exponent >= 4933)
    return false;

  // Step 3: keep the digits that can matter; a dropped non-zero tail is
  // represented by one extra digit 1, which lies strictly between the same
  // two midpoints as the whole tail.
  std::string Kept;
  if (Digits.size() > MaxSignificantDigits) {
    Kept.assign(Digits.substr(0, MaxSignificantDigits));
    Kept += '1';
    Exponent += std::int64_t(Digits.size()) - std::int64_t(MaxSignificantDigits) - 1;
    Digits = Kept;
  }

  // Step 4: the exact value as Numerator / Denominator × 2^Exponent.
  TBigUInt Numerator = FromDigits(Digits);
  TBigUInt Denominator;
  Denominator.MultiplyAdd(1, 1);
  if (Exponent >= 0)
    Numerator.MultiplyPow5(Exponent);
  else
    Denominator.MultiplyPow5(-Exponent);
  std::int64_t BinaryExponent = Exponent;

  // Step 5: scale so that the quotient has 66 or 67 bits, then divide bit
  // by bit; the remainder only tells whether anything non-zero follows.
  const std::int64_t Scale = 66 - (Numerator.BitLength() - Denominator.BitLength());
  if (Scale > 0)
    Numerator.ShiftLeft(Scale);
  else
    Denominator.ShiftLeft(-Scale);
  BinaryExponent -= Scale;
  constexpr int QuotientBits = 68;
  Denominator.ShiftLeft(QuotientBits - 1);
  unsigned __int128 Quotient = 0;
  for (int Bit = QuotientBits - 1; Bit >= 0; --Bit) {
    if (Compare(Numerator, Denominator) >= 0) {
      Numerator.Subtract(Denominator);
      Quotient |= (unsigned __int128)1 << Bit;
    }
    Denominator.ShiftRightOne();
  }
  const bool Sticky = !Numerator.IsZero();

  // Step 6: round Quotient × 2^BinaryExponent to the precision available at
  // its exponent (64 bits for a normal number, fewer for a denormal).
  const std::uint64_t High = std::uint64_t(Quotient >> 64);
  const int Length = High != 0 ? 64 + std::bit_width(High) : std::bit_width(std::uint64_t(Quotient));
  const std::int64_t LeadingExponent = Length - 1 + BinaryExponent;
  std::int64_t Precision = SignificandBits;
  if (LeadingExponent < MinNormalExponent)
    Precision -= MinNormalExponent - LeadingExponent;
  if (Precision < 0)  // far below half the smallest denormal
    Precision = -1;   // keeps the rounding below from shifting by >= 128
  const int Dropped = int(Length - Precision);
  unsigned __int128 Kept128 = Dropped >= 128 ? 0 : Quotient >> Dropped;
  const unsigned __int128 DroppedMask = Dropped >= 128 ? ~(unsigned __int128)0
                                                       : (((unsigned __int128)1 << Dropped) - 1);
  const unsigned __int128 Rest = Quotient & DroppedMask;
  const unsigned __int128 Half = (unsigned __int128)1 << (Dropped - 1);
  if (Rest > Half || (Rest == Half && (Sticky || (Kept128 & 1))))
    ++Kept128;
  std::int64_t UnitExponent = BinaryExponent + Dropped;  // exponent of Kept128's last bit
  if (Kept128 >> SignificandBits) {  // the rounding carried into a 65th bit
    Kept128 >>= 1;
    ++UnitExponent;
  }
  if (Kept128 == 0) {
    Result = Negative ? -Extended(0) : Extended(0);
    return true;
  }
  std::uint64_t Significand = std::uint64_t(Kept128);
  // Step 7: normalise; a denormal keeps the denormal exponent.
  if (Significand >> 63) {
    if (UnitExponent + 63 > MaxExponent)
      return false;
  } else {
    const int Shift = std::countl_zero(Significand);
    const std::int64_t Lowest = MinNormalExponent - 63;  // unit of a denormal
    const std::int64_t Possible = std::min<std::int64_t>(Shift, UnitExponent - Lowest);
    Significand <<= Possible;
    UnitExponent -= Possible;
  }
  Result = MakeExtended(Negative, Significand, int(UnitExponent));
  return true;
}
