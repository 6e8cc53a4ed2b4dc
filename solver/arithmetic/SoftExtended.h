// The extended format in software, for platforms whose long double is not
// x87 extended: the same values and the same roundings as the x87 unit at
// 64-bit precision, so that every platform gives the same bits.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <type_traits>

// The bits of one value read as another type of the same size, as
// std::bit_cast does where the standard library has it (WebAssembly's
// libc++ 13 lacks it).
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
           std::is_trivially_copyable_v<From>)
constexpr To BitCast(const From& Value)
{
  return __builtin_bit_cast(To, Value);
}

// A value of the x87 extended format: sign, 15-bit biased exponent and a
// 64-bit significand with an explicit leading bit. Biased exponent 0 holds
// zero and the denormals (unit 2^-16445), 32767 infinity and NaN. Every
// operation is one correctly rounded result, to nearest with ties to even;
// results beyond the range are infinite, results below it denormal or zero.
class SoftExtended {
public:
  static constexpr int ExponentBias = 16383;
  static constexpr unsigned MaxBiasedExponent = 0x7FFF;  // infinity and NaN

  constexpr SoftExtended() = default;

  // Exact: every double is an extended value.
  constexpr SoftExtended(double Value)  // implicit, as for long double
  {
    const auto Bits = BitCast<std::uint64_t>(Value);
    const unsigned Field = unsigned(Bits >> 52) & 0x7FF;
    const std::uint64_t Fraction = Bits & ((std::uint64_t(1) << 52) - 1);
    SignExponent = std::uint16_t((Bits >> 63) << 15);
    if (Field == 0x7FF) {
      // Infinity, or a NaN with its payload kept and made quiet.
      SignExponent |= MaxBiasedExponent;
      Mantissa = (std::uint64_t(1) << 63) | (Fraction << 11) |
                 (Fraction != 0 ? std::uint64_t(1) << 62 : 0);
    } else if (Field != 0) {
      SignExponent |= std::uint16_t(Field - 1023 + ExponentBias);
      Mantissa = (std::uint64_t(1) << 63) | (Fraction << 11);
    } else if (Fraction != 0) {  // a double denormal is a normal extended
      const int Shift = std::countl_zero(Fraction);
      SignExponent |= std::uint16_t(ExponentBias - 1022 - (Shift - 11));
      Mantissa = Fraction << Shift;
    }
  }

  // Integers convert exactly through the named helpers below, never by
  // way of double.
  template <std::integral T>
  SoftExtended(T) = delete;

  // Exact: every 64-bit integer is an extended value (-2^63 included).
  static SoftExtended FromUInt64(std::uint64_t Value);
  static SoftExtended FromInt64(std::int64_t Value);

  // The value with these fields, as the x87 unit lays them out; a field
  // pattern that x87 never produces (a normal exponent without the leading
  // bit) is not supported.
  static constexpr SoftExtended FromFields(bool Negative, unsigned BiasedExponent,
                                           std::uint64_t Significand)
  {
    SoftExtended Result;
    Result.SignExponent = std::uint16_t((Negative ? 0x8000u : 0u) | (BiasedExponent & 0x7FFF));
    Result.Mantissa = Significand;
    return Result;
  }

  bool Negative() const { return (SignExponent >> 15) != 0; }
  unsigned BiasedExponent() const { return SignExponent & 0x7FFFu; }
  std::uint64_t Significand() const { return Mantissa; }

  bool IsNaN() const { return BiasedExponent() == MaxBiasedExponent && (Mantissa << 1) != 0; }

  // Rounded to double, to nearest with ties to even; beyond the double
  // range it is infinite, below it a double denormal or zero.
  double ToDouble() const;

  SoftExtended operator-() const
  {
    SoftExtended Result = *this;
    Result.SignExponent ^= 0x8000;
    return Result;
  }

  SoftExtended AbsoluteValue() const
  {
    SoftExtended Result = *this;
    Result.SignExponent &= 0x7FFF;
    return Result;
  }

  friend SoftExtended operator+(SoftExtended Left, SoftExtended Right);
  friend SoftExtended operator-(SoftExtended Left, SoftExtended Right);
  friend SoftExtended operator*(SoftExtended Left, SoftExtended Right);
  friend SoftExtended operator/(SoftExtended Left, SoftExtended Right);

  SoftExtended& operator+=(SoftExtended Right) { return *this = *this + Right; }
  SoftExtended& operator-=(SoftExtended Right) { return *this = *this - Right; }
  SoftExtended& operator*=(SoftExtended Right) { return *this = *this * Right; }
  SoftExtended& operator/=(SoftExtended Right) { return *this = *this / Right; }

  // IEEE comparisons: a NaN is unordered (only != holds), -0 == +0.
  friend bool operator==(SoftExtended Left, SoftExtended Right)
  {
    return Compare(Left, Right) == TOrder::Equal;
  }
  friend bool operator<(SoftExtended Left, SoftExtended Right)
  {
    return Compare(Left, Right) == TOrder::Less;
  }
  friend bool operator>(SoftExtended Left, SoftExtended Right) { return Right < Left; }
  friend bool operator<=(SoftExtended Left, SoftExtended Right)
  {
    const TOrder Order = Compare(Left, Right);
    return Order == TOrder::Less || Order == TOrder::Equal;
  }
  friend bool operator>=(SoftExtended Left, SoftExtended Right) { return Right <= Left; }

private:
  enum class TOrder { Less, Equal, Greater, Unordered };
  static TOrder Compare(SoftExtended Left, SoftExtended Right);

  std::uint64_t Mantissa = 0;      // the significand, leading bit explicit
  std::uint16_t SignExponent = 0;  // sign in bit 15, biased exponent below
};

// The parts of the operations, inline: the sweeps spend their time here.
namespace SoftExtendedDetail {

using UInt128 = unsigned __int128;

inline constexpr std::uint64_t TopBit = std::uint64_t(1) << 63;
inline constexpr int Bias = SoftExtended::ExponentBias;
inline constexpr unsigned MaxField = SoftExtended::MaxBiasedExponent;

// What x87 delivers for an invalid operation: the negative quiet NaN
// ("real indefinite").
inline constexpr SoftExtended DefaultNaN =
    SoftExtended::FromFields(true, MaxField, 0xC000000000000000u);

// A NaN operand comes out quiet (of two, the one with the larger
// significand, as x87 chooses).
SoftExtended QuietNaN(SoftExtended Left, SoftExtended Right);

inline SoftExtended Infinity(bool Negative)
{
  return SoftExtended::FromFields(Negative, MaxField, TopBit);
}

inline SoftExtended Zero(bool Negative)
{
  return SoftExtended::FromFields(Negative, 0, 0);
}

// A finite non-zero operand as Significand × 2^(Exponent - Bias - 63) with
// the leading bit set: a denormal is normalised, its exponent then below 1.
struct TUnpacked {
  std::uint64_t Significand;
  int Exponent;
};

inline TUnpacked Unpack(SoftExtended Value)
{
  const std::uint64_t Significand = Value.Significand();
  const int Exponent = int(Value.BiasedExponent());
  if (Exponent != 0)
    return {Significand, Exponent};
  const int Shift = std::countl_zero(Significand);
  return {Significand << Shift, 1 - Shift};
}

inline bool IsZero(SoftExtended Value)
{
  return Value.BiasedExponent() == 0 && Value.Significand() == 0;
}

inline bool IsSpecial(SoftExtended Value)
{
  return Value.BiasedExponent() == MaxField;
}

// Rounds Significand × 2^(Exponent - Bias - 63) plus Extra × 2^(Exponent -
// Bias - 127) to the format: Significand has its leading bit set; Extra's
// top bit is the half unit and its lowest bit also stands for anything
// non-zero further below. Exponents at or below 0 give a denormal (rounded
// once, at its own precision) or zero; beyond the range, infinity.
inline SoftExtended RoundPack(bool Negative, int Exponent, std::uint64_t Significand,
                              std::uint64_t Extra)
{
  if (Exponent <= 0) [[unlikely]] {
    const int Shift = 1 - Exponent;
    const bool Below = Extra != 0;
    if (Shift < 64) {
      Extra = (Significand << (64 - Shift)) | std::uint64_t(Below);
      Significand >>= Shift;
    } else if (Shift == 64) {
      Extra = Significand | std::uint64_t(Below);
      Significand = 0;
    } else if (Shift < 128) {
      Extra = (Significand >> (Shift - 64)) |
              std::uint64_t(Below || (Significand << (128 - Shift)) != 0);
      Significand = 0;
    } else {
      Extra = 1;  // Significand is not zero
      Significand = 0;
    }
    Exponent = 0;
    if (Extra > TopBit || (Extra == TopBit && (Significand & 1) != 0)) {
      ++Significand;
      if (Significand == TopBit)  // rounded up to the smallest normal
        Exponent = 1;
    }
    return SoftExtended::FromFields(Negative, unsigned(Exponent), Significand);
  }
  if (Extra > TopBit || (Extra == TopBit && (Significand & 1) != 0)) {
    if (++Significand == 0) {
      Significand = TopBit;
      ++Exponent;
    }
  }
  if (Exponent >= int(MaxField))
    return Infinity(Negative);
  return SoftExtended::FromFields(Negative, unsigned(Exponent), Significand);
}

// A 128-bit magnitude as two 64-bit words. WebAssembly has no 128-bit
// multiply, divide or shift: the compiler's library calls for them cost
// several times the few 64-bit operations below.
struct TWide {
  std::uint64_t High = 0;
  std::uint64_t Low = 0;
};

// A·B from four products of 32-bit halves (each exact in 64 bits).
inline TWide MultiplyWideByHalves(std::uint64_t A, std::uint64_t B)
{
  constexpr std::uint64_t Half = 0xffffffff;
  const std::uint64_t Low = (A & Half) * (B & Half);
  const std::uint64_t Cross1 = (A & Half) * (B >> 32);
  const std::uint64_t Cross2 = (A >> 32) * (B & Half);
  // Below 3 · 2^32: no carry is lost.
  const std::uint64_t Middle = (Low >> 32) + (Cross1 & Half) + (Cross2 & Half);
  return {(A >> 32) * (B >> 32) + (Cross1 >> 32) + (Cross2 >> 32) + (Middle >> 32),
          (Middle << 32) | (Low & Half)};
}

// A·B: the CPU's 64×64-bit product where it has one.
inline TWide MultiplyWide(std::uint64_t A, std::uint64_t B)
{
#if defined(__SIZEOF_INT128__) && !defined(__wasm__)
  const UInt128 Product = UInt128(A) * B;
  return {std::uint64_t(Product >> 64), std::uint64_t(Product)};
#else
  return MultiplyWideByHalves(A, B);
#endif
}

// Numerator / Divisor and its remainder, for a Divisor with its top bit
// set and Numerator.High < Divisor (the quotient has 64 bits): two digits
// of 32 bits, each estimated by a 64-bit division by the divisor's upper
// half and corrected at most twice (Knuth's algorithm D, as Hacker's
// Delight writes it for 64-bit words, divlu).
inline std::uint64_t DivideWide(TWide Numerator, std::uint64_t Divisor, std::uint64_t& Remainder)
{
  constexpr std::uint64_t Base = std::uint64_t(1) << 32;
  const std::uint64_t DivisorHigh = Divisor >> 32;
  const std::uint64_t DivisorLow = Divisor & (Base - 1);
  const std::uint64_t NumeratorHigh = Numerator.Low >> 32;
  const std::uint64_t NumeratorLow = Numerator.Low & (Base - 1);
  // Each estimate exceeds its digit by at most 2; the products compared
  // stay within 64 bits (Rest < Base wherever the second is evaluated).
  std::uint64_t High = Numerator.High / DivisorHigh;
  std::uint64_t Rest = Numerator.High - High * DivisorHigh;
  while (High >= Base || High * DivisorLow > Base * Rest + NumeratorHigh) {
    --High;
    Rest += DivisorHigh;
    if (Rest >= Base)
      break;
  }
  // The remainder after the first digit, below Divisor (so the words'
  // wrap-around leaves it exact).
  const std::uint64_t Partial = Numerator.High * Base + NumeratorHigh - High * Divisor;
  std::uint64_t Low = Partial / DivisorHigh;
  Rest = Partial - Low * DivisorHigh;
  while (Low >= Base || Low * DivisorLow > Base * Rest + NumeratorLow) {
    --Low;
    Rest += DivisorHigh;
    if (Rest >= Base)
      break;
  }
  Remainder = Partial * Base + NumeratorLow - Low * Divisor;
  return High * Base + Low;
}

// Normalises a 128-bit magnitude Wide × 2^(Exponent - Bias - 127) (not
// zero) and rounds it.
inline SoftExtended RoundPackWide(bool Negative, int Exponent, TWide Wide)
{
  int Shift;
  if (Wide.High != 0) {
    Shift = std::countl_zero(Wide.High);
    if (Shift != 0) {
      Wide.High = Wide.High << Shift | Wide.Low >> (64 - Shift);
      Wide.Low <<= Shift;
    }
  } else {
    const int LowShift = std::countl_zero(Wide.Low);
    Shift = 64 + LowShift;
    Wide.High = Wide.Low << LowShift;
    Wide.Low = 0;
  }
  return RoundPack(Negative, Exponent - Shift, Wide.High, Wide.Low);
}

// The sum of two finite values of which Large has the larger magnitude.
inline SoftExtended AddMagnitudes(bool Negative, TUnpacked Large, TUnpacked Small, bool Subtract)
{
  const int Difference = Large.Exponent - Small.Exponent;
  // Small aligned to Large as 128 bits, anything shifted further out kept
  // as a sticky lowest bit.
  const std::uint64_t Significand = Small.Significand;
  TWide Aligned;
  if (Difference == 0) {
    Aligned = {Significand, 0};
  } else if (Difference < 64) {
    Aligned = {Significand >> Difference, Significand << (64 - Difference)};
  } else if (Difference == 64) {
    Aligned = {0, Significand};
  } else if (Difference < 128) {
    Aligned = {0, Significand >> (Difference - 64)};
    if ((Significand << (128 - Difference)) != 0)
      Aligned.Low |= 1;
  } else {
    Aligned = {0, 1};
  }
  // Large as the upper word of 128 bits.
  const std::uint64_t Top = Large.Significand;
  if (!Subtract) {
    const std::uint64_t High = Top + Aligned.High;
    if (High < Top) {  // a carry out of the 128 bits: one more leading bit
      return RoundPack(Negative, Large.Exponent + 1, High >> 1 | TopBit,
                       Aligned.Low >> 1 | High << 63 | (Aligned.Low & 1));
    }
    return RoundPack(Negative, Large.Exponent, High, Aligned.Low);
  }
  const TWide Rest = {Top - Aligned.High - std::uint64_t(Aligned.Low != 0), 0 - Aligned.Low};
  if (Rest.High == 0 && Rest.Low == 0)  // exact cancellation gives +0 when rounding to nearest
    return Zero(false);
  return RoundPackWide(Negative, Large.Exponent, Rest);
}

inline SoftExtended Add(SoftExtended Left, SoftExtended Right, bool NegateRight)
{
  const bool RightNegative = Right.Negative() != NegateRight;
  if (IsSpecial(Left) || IsSpecial(Right)) [[unlikely]] {
    if (Left.IsNaN() || Right.IsNaN())
      return QuietNaN(Left, Right);
    if (IsSpecial(Left) && IsSpecial(Right) && Left.Negative() != RightNegative)
      return DefaultNaN;  // infinity minus infinity
    return IsSpecial(Left) ? Left : Infinity(RightNegative);
  }
  if (IsZero(Right)) {
    if (IsZero(Left))  // -0 only for -0 + -0
      return Zero(Left.Negative() && RightNegative);
    return Left;
  }
  if (IsZero(Left))
    return SoftExtended::FromFields(RightNegative, Right.BiasedExponent(), Right.Significand());
  const TUnpacked L = Unpack(Left), R = Unpack(Right);
  const bool Subtract = Left.Negative() != RightNegative;
  const bool LeftLarger =
      L.Exponent > R.Exponent || (L.Exponent == R.Exponent && L.Significand >= R.Significand);
  return LeftLarger ? AddMagnitudes(Left.Negative(), L, R, Subtract)
                    : AddMagnitudes(RightNegative, R, L, Subtract);
}

}  // namespace SoftExtendedDetail

inline double SoftExtended::ToDouble() const
{
  using namespace SoftExtendedDetail;
  const bool Sign = Negative();
  const std::uint64_t SignBit = std::uint64_t(Sign) << 63;
  if (IsSpecial(*this)) {
    if (IsNaN())
      return BitCast<double>(SignBit | (std::uint64_t(0x7FF) << 52) |
                                   (std::uint64_t(1) << 51) | ((Mantissa << 1) >> 12));
    return BitCast<double>(SignBit | (std::uint64_t(0x7FF) << 52));
  }
  // Zero and the extended denormals lie far below half the least double.
  if (BiasedExponent() == 0)
    return BitCast<double>(SignBit);
  const int Leading = int(BiasedExponent()) - Bias;  // exponent of the leading bit
  if (Leading > 1023)
    return BitCast<double>(SignBit | (std::uint64_t(0x7FF) << 52));
  // Bits kept: 53 for a normal double, fewer down to the unit 2^-1074.
  const int Dropped = Leading >= -1022 ? 11 : 11 + (-1022 - Leading);
  if (Dropped > 64)  // below half the least double
    return BitCast<double>(SignBit);
  std::uint64_t Kept = Dropped == 64 ? 0 : Mantissa >> Dropped;
  const std::uint64_t Rest =
      Dropped == 64 ? Mantissa : Mantissa & ((std::uint64_t(1) << Dropped) - 1);
  const std::uint64_t Half = std::uint64_t(1) << (Dropped - 1);
  if (Rest > Half || (Rest == Half && (Kept & 1) != 0))
    ++Kept;
  if (Leading < -1022)  // a denormal; rounding up to 2^-1022 sets the exponent field itself
    return BitCast<double>(SignBit | Kept);
  // Kept has 53 bits, or 54 when the rounding carried (then exactly 2^53).
  const int Exponent = Leading + int(Kept >> 53);
  if (Exponent > 1023)
    return BitCast<double>(SignBit | (std::uint64_t(0x7FF) << 52));
  const std::uint64_t Fraction = (Kept >> (Kept >> 53)) & ((std::uint64_t(1) << 52) - 1);
  return BitCast<double>(SignBit | (std::uint64_t(Exponent + 1023) << 52) | Fraction);
}

inline SoftExtended operator+(SoftExtended Left, SoftExtended Right)
{
  using namespace SoftExtendedDetail;
  return Add(Left, Right, false);
}

inline SoftExtended operator-(SoftExtended Left, SoftExtended Right)
{
  using namespace SoftExtendedDetail;
  return Add(Left, Right, true);
}

inline SoftExtended operator*(SoftExtended Left, SoftExtended Right)
{
  using namespace SoftExtendedDetail;
  const bool Negative = Left.Negative() != Right.Negative();
  if (IsSpecial(Left) || IsSpecial(Right)) [[unlikely]] {
    if (Left.IsNaN() || Right.IsNaN())
      return QuietNaN(Left, Right);
    if (IsZero(Left) || IsZero(Right))  // infinity times zero
      return DefaultNaN;
    return Infinity(Negative);
  }
  if (IsZero(Left) || IsZero(Right))
    return Zero(Negative);
  const TUnpacked L = Unpack(Left), R = Unpack(Right);
  // The product has 127 or 128 bits.
  return RoundPackWide(Negative, L.Exponent + R.Exponent - Bias + 1,
                       MultiplyWide(L.Significand, R.Significand));
}

inline SoftExtended::TOrder SoftExtended::Compare(SoftExtended Left, SoftExtended Right)
{
  using namespace SoftExtendedDetail;
  if (Left.IsNaN() || Right.IsNaN())
    return TOrder::Unordered;
  const bool LeftZero = IsZero(Left), RightZero = IsZero(Right);
  if (LeftZero && RightZero)
    return TOrder::Equal;
  if (Left.Negative() != Right.Negative() || LeftZero || RightZero) {
    // Different signs, or one zero: the sign of the non-zero one decides.
    const bool LeftBelow = LeftZero ? !Right.Negative() : Left.Negative();
    return LeftBelow ? TOrder::Less : TOrder::Greater;
  }
  // Same sign: the fields order the magnitudes.
  const UInt128 L = (UInt128(Left.BiasedExponent()) << 64) | Left.Significand();
  const UInt128 R = (UInt128(Right.BiasedExponent()) << 64) | Right.Significand();
  if (L == R)
    return TOrder::Equal;
  return (L < R) != Left.Negative() ? TOrder::Less : TOrder::Greater;
}
