#include "numbers/BigDecimal.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <vector>

namespace {

// Extended format limits.
constexpr int SignificandBits = 64;
constexpr int MinNormalExponent = -16382;  // of the leading bit
constexpr int MaxExponent = 16383;         // of the leading bit

// Every midpoint between two extended values has at most about 11,520
// significant decimal digits, so digits beyond this many only matter as
// "something non-zero follows".
constexpr std::size_t MaxSignificantDigits = 12000;

// An unsigned integer of any size, 32-bit limbs, least significant first.
struct TBigUInt {
  std::int64_t BitLength() const
  {
    if (Limbs.empty())
      return 0;
    return std::int64_t(Limbs.size() - 1) * 32 + std::bit_width(Limbs.back());
  }

  // this = this × Factor + Addend, a factor of up to 64 bits.
  void MultiplyAdd(std::uint64_t Factor, std::uint32_t Addend)
  {
    unsigned __int128 Carry = Addend;
    for (auto& Limb : Limbs) {
      const unsigned __int128 Product = (unsigned __int128)Limb * Factor + Carry;
      Limb = std::uint32_t(Product);
      Carry = Product >> 32;
    }
    for (; Carry != 0; Carry >>= 32)
      Limbs.push_back(std::uint32_t(Carry));
  }

  void MultiplyPow5(std::int64_t Power)
  {
    constexpr std::uint64_t Pow5_27 = 7450580596923828125u;  // 5^27, the largest in 64 bits
    for (; Power >= 27; Power -= 27)
      MultiplyAdd(Pow5_27, 0);
    std::uint64_t Rest = 1;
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

  // The top Count (at most 128) bits as an integer, truncated, its lowest
  // bit worth 2^Exponent (on return; the value is at least 1). Returns
  // whether any lower bit is set.
  bool TopBits(int Count, unsigned __int128& Top, std::int64_t& Exponent) const
  {
    const std::int64_t Length = BitLength();
    const std::int64_t Shift = Length - Count;
    Exponent = Shift;
    Top = 0;
    if (Shift <= 0) {  // at most Count bits: all of them
      for (std::size_t K = Limbs.size(); K-- > 0;)
        Top = (Top << 32) | Limbs[K];
      Top <<= -Shift;
      return false;
    }
    // The limbs above limb First hold Count - 32 + Offset bits (below 128);
    // the top 32 - Offset bits of limb First complete them.
    const std::size_t First = std::size_t(Shift / 32);
    const int Offset = int(Shift % 32);
    for (std::size_t K = Limbs.size(); K-- > First + 1;)
      Top = (Top << 32) | Limbs[K];
    Top = (Top << (32 - Offset)) | (Limbs[First] >> Offset);
    if ((Limbs[First] & ((1u << Offset) - 1)) != 0)
      return true;
    for (std::size_t K = 0; K < First; ++K)
      if (Limbs[K] != 0)
        return true;
    return false;
  }

  void Trim()
  {
    while (!Limbs.empty() && Limbs.back() == 0)
      Limbs.pop_back();
  }

  std::vector<std::uint32_t> Limbs;
};

// Quotient := Numerator / Denominator (the quotient must fit 96 bits);
// returns whether the remainder is non-zero. Knuth's long division with
// 32-bit digits, so the cost is a few passes over the divisor.
bool Divide(TBigUInt Numerator, TBigUInt Denominator, unsigned __int128& Quotient)
{
  std::vector<std::uint32_t>& U = Numerator.Limbs;
  std::vector<std::uint32_t>& V = Denominator.Limbs;
  const std::size_t N = V.size();
  Quotient = 0;
  if (U.size() < N) {
    return !U.empty();
  }
  const std::size_t M = U.size() - N;
  if (N == 1) {
    std::uint64_t Remainder = 0;
    for (std::size_t K = U.size(); K-- > 0;) {
      const std::uint64_t Current = (Remainder << 32) | U[K];
      Quotient |= (unsigned __int128)(Current / V[0]) << (32 * K);
      Remainder = Current % V[0];
    }
    return Remainder != 0;
  }
  // Normalise: the divisor's top digit gets its top bit set.
  const int Shift = std::countl_zero(V.back());
  Denominator.ShiftLeft(Shift);
  Numerator.ShiftLeft(Shift);
  U.resize(M + N + 1, 0);
  constexpr std::uint64_t Base = std::uint64_t(1) << 32;
  for (std::size_t J = M + 1; J-- > 0;) {
    const std::uint64_t Top = (std::uint64_t(U[J + N]) << 32) | U[J + N - 1];
    std::uint64_t Estimate = Top / V[N - 1];
    std::uint64_t Rest = Top % V[N - 1];
    while (Estimate >= Base || Estimate * V[N - 2] > ((Rest << 32) | U[J + N - 2])) {
      --Estimate;
      Rest += V[N - 1];
      if (Rest >= Base)
        break;
    }
    // Subtract Estimate × V from U[J..J+N].
    std::int64_t Borrow = 0;
    std::uint64_t Carry = 0;
    for (std::size_t K = 0; K < N; ++K) {
      const std::uint64_t Product = Estimate * V[K] + Carry;
      Carry = Product >> 32;
      const std::int64_t Difference =
          std::int64_t(U[J + K]) - Borrow - std::int64_t(Product & 0xFFFFFFFF);
      U[J + K] = std::uint32_t(Difference);
      Borrow = Difference < 0;
    }
    const std::int64_t Difference = std::int64_t(U[J + N]) - Borrow - std::int64_t(Carry);
    U[J + N] = std::uint32_t(Difference);
    if (Difference < 0) {  // the estimate was one too large: add back
      --Estimate;
      std::uint64_t Sum = 0;
      for (std::size_t K = 0; K < N; ++K) {
        Sum += std::uint64_t(U[J + K]) + V[K];
        U[J + K] = std::uint32_t(Sum);
        Sum >>= 32;
      }
      U[J + N] += std::uint32_t(Sum);
    }
    if (J < 3)
      Quotient |= (unsigned __int128)Estimate << (32 * J);
  }
  for (std::size_t K = 0; K < N; ++K)
    if (U[K] != 0)
      return true;
  return false;
}

TBigUInt FromDigits(std::string_view Digits, std::size_t Room)
{
  TBigUInt Value;
  Value.Limbs.reserve(Room);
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
    Result = Negative ? -Extended(0.0) : Extended(0.0);
    return true;
  }

  // Step 2: values that are plainly out of range. D × 10^Exponent lies in
  // [10^(n-1+Exponent), 10^(n+Exponent)); 10^-4951 is below half the
  // smallest denormal and 10^4933 above the largest finite value.
  const std::int64_t Count = std::int64_t(Digits.size());
  if (Count + Exponent <= -4951) {
    Result = Negative ? -Extended(0.0) : Extended(0.0);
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

  // Step 4: the exact value is D × 5^Exponent × 2^Exponent. Reduce it to
  // Quotient × 2^BinaryExponent, Quotient of 66 or 67 bits, plus whether
  // anything non-zero was cut off below (Sticky).
  // Room for either operand after any scaling below, so that nothing grows
  // again: about 3.33 bits a digit and 2.33 bits a power of five.
  const std::size_t Room = Digits.size() * 7 / 64 + std::size_t(std::abs(Exponent) * 7 / 96) + 8;
  TBigUInt Numerator = FromDigits(Digits, Room);
  std::int64_t BinaryExponent = Exponent;
  unsigned __int128 Quotient = 0;
  bool Sticky;
  if (Exponent >= 0) {
    // An integer: its top bits.
    Numerator.MultiplyPow5(Exponent);
    std::int64_t Shift;
    Sticky = Numerator.TopBits(67, Quotient, Shift);
    BinaryExponent += Shift;
  } else {
    // A fraction D / 5^-Exponent, scaled so that the quotient has 66 or 67
    // bits; the remainder only tells whether anything non-zero follows.
    TBigUInt Denominator;
    Denominator.Limbs.reserve(Room);
    Denominator.MultiplyAdd(1, 1);
    Denominator.MultiplyPow5(-Exponent);
    const std::int64_t Scale = 66 - (Numerator.BitLength() - Denominator.BitLength());
    if (Scale > 0)
      Numerator.ShiftLeft(Scale);
    else
      Denominator.ShiftLeft(-Scale);
    BinaryExponent -= Scale;
    Sticky = Divide(std::move(Numerator), std::move(Denominator), Quotient);
  }

  // Step 6: round Quotient × 2^BinaryExponent to the precision available at
  // its exponent (64 bits for a normal number, fewer for a denormal).
  const std::uint64_t High = std::uint64_t(Quotient >> 64);
  const int Length =
      High != 0 ? 64 + std::bit_width(High) : std::bit_width(std::uint64_t(Quotient));
  const std::int64_t LeadingExponent = Length - 1 + BinaryExponent;
  std::int64_t Precision = SignificandBits;
  if (LeadingExponent < MinNormalExponent)
    Precision -= MinNormalExponent - LeadingExponent;
  if (Precision < 0)  // far below half the smallest denormal
    Precision = -1;   // keeps the rounding below from shifting by >= 128
  const int Dropped = int(Length - Precision);
  unsigned __int128 Kept128 = Dropped >= 128 ? 0 : Quotient >> Dropped;
  const unsigned __int128 DroppedMask =
      Dropped >= 128 ? ~(unsigned __int128)0 : (((unsigned __int128)1 << Dropped) - 1);
  const unsigned __int128 Rest = Quotient & DroppedMask;
  const unsigned __int128 Half = (unsigned __int128)1 << (Dropped - 1);
  if (Rest > Half || (Rest == Half && (Sticky || (Kept128 & 1))))
    ++Kept128;
  std::int64_t UnitExponent = BinaryExponent + Dropped;  // exponent of Kept128's last bit
  if (Kept128 >> SignificandBits) {                      // the rounding carried into a 65th bit
    Kept128 >>= 1;
    ++UnitExponent;
  }
  if (Kept128 == 0) {
    Result = Negative ? -Extended(0.0) : Extended(0.0);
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

namespace {

// The powers of ten a quick conversion can meet: w × 10^q with w below
// 10^19 is zero below 10^-4951 and beyond the range from 10^4933 on.
constexpr int SmallestPower = -4970;
constexpr int LargestPower = 4933;

// 10^q as a 128-bit significand with its top bit set, truncated:
// 10^q = (Significand + f) × 2^BinaryExponent with 0 <= f < 1.
struct TPowerOfTen {
  unsigned __int128 Significand;
  int BinaryExponent;
};

// Built once, on first use, exactly: 10^q by repeated multiplication, and
// 10^-q as floor(2^Scale / 10^q) by repeated exact division by ten.
const std::vector<TPowerOfTen>& PowersOfTen()
{
  static const std::vector<TPowerOfTen> Table = [] {
    std::vector<TPowerOfTen> Powers(std::size_t(LargestPower - SmallestPower + 1));
    TBigUInt Value;
    Value.MultiplyAdd(1, 1);
    for (int Q = 0; Q <= LargestPower; ++Q) {
      unsigned __int128 Top;
      std::int64_t Shift;
      Value.TopBits(128, Top, Shift);
      Powers[std::size_t(Q - SmallestPower)] = {Top, int(Shift)};
      Value.MultiplyAdd(10, 0);
    }
    // 2^Scale / 10^4970 still has well over 128 bits.
    constexpr std::int64_t Scale = 16800;
    TBigUInt Reciprocal;
    Reciprocal.MultiplyAdd(1, 1);
    Reciprocal.ShiftLeft(Scale);
    for (int Q = 1; Q <= -SmallestPower; ++Q) {
      std::uint64_t Remainder = 0;
      for (std::size_t K = Reciprocal.Limbs.size(); K-- > 0;) {
        const std::uint64_t Current = (Remainder << 32) | Reciprocal.Limbs[K];
        Reciprocal.Limbs[K] = std::uint32_t(Current / 10);
        Remainder = Current % 10;
      }
      Reciprocal.Trim();
      unsigned __int128 Top;
      std::int64_t Shift;
      Reciprocal.TopBits(128, Top, Shift);
      Powers[std::size_t(-Q - SmallestPower)] = {Top, int(Shift - Scale)};
    }
    return Powers;
  }();
  return Table;
}

}  // namespace

bool QuickDecimalToExtended(unsigned __int128 Mantissa, bool Sticky, std::int64_t Exponent,
                            bool Negative, Extended& Result)
{
  if (Mantissa == 0 || Exponent < SmallestPower || Exponent > LargestPower)
    return false;
  const TPowerOfTen& Power = PowersOfTen()[std::size_t(Exponent - SmallestPower)];
  // Step 1: W × M as 256 bits P, W the mantissa with its top bit set. The
  // exact value lies in [P, P + Width) × 2^(BinaryExponent - Normalise),
  // Width < 2^128 + 2^Normalise × (M + 1) <= 2^136 (a sticky mantissa has
  // 38 digits, so Normalise <= 6).
  const std::uint64_t MantissaHigh = std::uint64_t(Mantissa >> 64);
  const int Normalise = MantissaHigh != 0 ? std::countl_zero(MantissaHigh)
                                          : 64 + std::countl_zero(std::uint64_t(Mantissa));
  if (Sticky && Normalise > 6)
    return false;
  const unsigned __int128 W = Mantissa << Normalise;
  const std::uint64_t Wh = std::uint64_t(W >> 64), Wl = std::uint64_t(W);
  const std::uint64_t Mh = std::uint64_t(Power.Significand >> 64);
  const std::uint64_t Ml = std::uint64_t(Power.Significand);
  const unsigned __int128 LL = (unsigned __int128)Wl * Ml, LH = (unsigned __int128)Wl * Mh;
  const unsigned __int128 HL = (unsigned __int128)Wh * Ml, HH = (unsigned __int128)Wh * Mh;
  const unsigned __int128 T1 =
      (LL >> 64) + std::uint64_t(LH) + (unsigned __int128)std::uint64_t(HL);
  const unsigned __int128 T2 = (T1 >> 64) + (LH >> 64) + (HL >> 64) + std::uint64_t(HH);
  const std::uint64_t P3 = std::uint64_t(HH >> 64) + std::uint64_t(T2 >> 64);
  const std::uint64_t P2 = std::uint64_t(T2);
  // Step 2: the 64-bit significand; of the bits below it (191 or 192), the
  // part above bit 128 is enough to decide, with a margin for the width.
  const bool Top255 = (P3 >> 63) != 0;
  const int RestBits = Top255 ? 192 : 191;
  std::uint64_t Significand = Top255 ? P3 : (P3 << 1) | (P2 >> 63);
  const std::uint64_t RestHigh = Top255 ? P2 : P2 & ~(std::uint64_t(1) << 63);
  const std::uint64_t HalfHigh = std::uint64_t(1) << (RestBits - 129);
  const std::uint64_t FullHigh = Top255 ? ~std::uint64_t(0) : (std::uint64_t(1) << 63) - 1;
  constexpr std::uint64_t Margin = 257;  // 2^136 in units of 2^128, and one
  // Step 3: round to nearest only where the whole interval rounds alike;
  // otherwise (a chance of about 2^-54) leave it to the exact path.
  bool Up;
  if (RestHigh <= HalfHigh - Margin)  // written so that nothing wraps around
    Up = false;
  else if (RestHigh > HalfHigh && RestHigh <= FullHigh - Margin)
    Up = true;
  else
    return false;
  std::int64_t UnitExponent = std::int64_t(RestBits) + Power.BinaryExponent - Normalise;
  if (Up && ++Significand == 0) {
    Significand = std::uint64_t(1) << 63;
    ++UnitExponent;
  }
  // Step 4: normal results only; denormals and overflow take the exact path.
  const std::int64_t Leading = UnitExponent + 63;
  if (Leading < -16382 || Leading > 16383)
    return false;
  Result = MakeExtended(Negative, Significand, int(UnitExponent));
  return true;
}
