// The run's arithmetic: intermediates carry a 64-bit significand and are
// rounded to double only where a value is stored.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "Errors.h"
#include "arithmetic/SoftExtended.h"

static_assert(std::numeric_limits<double>::is_iec559);

// The intermediate format: x87 extended (64-bit significand with explicit
// leading bit, 15-bit exponent, x87's denormals). The hardware's long
// double where it is exactly that (x86-64 with GCC or Clang), the software
// type everywhere else or when JACOBI_SOFT_EXTENDED asks for it; both give
// the same bits.
#if !defined(JACOBI_SOFT_EXTENDED) && defined(__x86_64__) && defined(__GNUC__) &&                  \
    __LDBL_MANT_DIG__ == 64 && __LDBL_MAX_EXP__ == 16384
#define JACOBI_HARDWARE_EXTENDED 1

using Extended = long double;

// |Value|, exact.
inline Extended Abs(Extended Value)
{
  return Value < 0 ? -Value : Value;
}

// Rounds Value to double, to nearest with ties to even, without the
// overflow test: only for values known to lie within the double range.
inline double RoundToDouble(Extended Value)
{
  return static_cast<double>(Value);
}

// Exact conversions from 64-bit integers.
inline Extended ExtendedFromInt64(std::int64_t Value)
{
  return static_cast<Extended>(Value);
}

inline Extended ExtendedFromUInt64(std::uint64_t Value)
{
  return static_cast<Extended>(Value);
}

// (-1)^Negative × Significand × 2^BinaryExponent, which must be exactly
// representable: Significand has its top bit set (a normal number), or is
// a denormal's with BinaryExponent -16445, or is zero.
inline Extended MakeExtended(bool Negative, std::uint64_t Significand, int BinaryExponent)
{
  const Extended Magnitude = std::ldexp(static_cast<Extended>(Significand), BinaryExponent);
  return Negative ? -Magnitude : Magnitude;
}

#else

using Extended = SoftExtended;

inline Extended Abs(Extended Value)
{
  return Value.AbsoluteValue();
}

inline double RoundToDouble(Extended Value)
{
  return Value.ToDouble();
}

inline Extended ExtendedFromInt64(std::int64_t Value)
{
  return SoftExtended::FromInt64(Value);
}

inline Extended ExtendedFromUInt64(std::uint64_t Value)
{
  return SoftExtended::FromUInt64(Value);
}

inline Extended MakeExtended(bool Negative, std::uint64_t Significand, int BinaryExponent)
{
  const bool Normal = (Significand >> 63) != 0;
  return SoftExtended::FromFields(
      Negative, Normal ? unsigned(BinaryExponent + 63 + SoftExtended::ExponentBias) : 0u,
      Significand);
}

#endif

// The fields of an extended value as x87 lays them out: the sign, the
// biased exponent (0 for zero and the denormals, 32767 for infinity and
// NaN) and the significand with its explicit leading bit.
struct TExtendedFields {
  bool Negative;
  unsigned BiasedExponent;
  std::uint64_t Significand;

  bool operator==(const TExtendedFields&) const = default;
};

#if defined(__x86_64__)
// Where long double is x87 extended: its fields from its memory layout and
// back, so that the software type and the decimal reader can be held
// against the x87 unit and the C library.
inline TExtendedFields X87Fields(long double Value)
{
  std::uint64_t Significand;
  std::uint16_t SignExponent;
  std::memcpy(&Significand, &Value, 8);
  std::memcpy(&SignExponent, reinterpret_cast<const char*>(&Value) + 8, 2);
  return {(SignExponent >> 15) != 0, SignExponent & 0x7FFFu, Significand};
}

inline long double X87Value(const TExtendedFields& Fields)
{
  const auto SignExponent = std::uint16_t((Fields.Negative ? 0x8000u : 0u) | Fields.BiasedExponent);
  long double Value = 0;
  std::memcpy(&Value, &Fields.Significand, 8);
  std::memcpy(reinterpret_cast<char*>(&Value) + 8, &SignExponent, 2);
  return Value;
}
#endif

inline TExtendedFields ExtendedFields(Extended Value)
{
#if defined(JACOBI_HARDWARE_EXTENDED)
  return X87Fields(Value);
#else
  return {Value.Negative(), Value.BiasedExponent(), Value.Significand()};
#endif
}

// Smallest magnitude that rounds (to nearest, ties to even) beyond the
// largest double: 2^1024 - 2^970, half a unit in the last place above it.
inline const Extended DoubleOverflowBound = Extended(0x1.fffffffffffffp1023) + Extended(0x1p970);

// Stores Value into a double, rounding to nearest with ties to even.
// Raises EOverflow when the result would not be finite; then nothing is
// stored and no floating-point flag is raised by the test itself.
// Values below the double range become denormals or zero silently.
inline double StoreDouble(Extended Value)
{
  if (!(Abs(Value) < DoubleOverflowBound)) [[unlikely]]
    throw EOverflow();
  return RoundToDouble(Value);
}
