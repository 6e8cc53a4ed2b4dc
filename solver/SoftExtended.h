// The extended format in software, for platforms whose long double is not
// x87 extended: the same values and the same roundings as the x87 unit at
// 64-bit precision, so that every platform gives the same bits.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>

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
  constexpr SoftExtended(double Value)  // NOLINT: converts like long double does
  {
    const auto Bits = std::bit_cast<std::uint64_t>(Value);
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

  static SoftExtended FromUInt64(std::uint64_t Value);
  static SoftExtended FromInt64(std::int64_t Value);

  // The value with these fields, as the x87 unit lays them out.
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
