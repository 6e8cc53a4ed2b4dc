// The run's arithmetic: intermediates carry a 64-bit significand and are
// rounded to double only where a value is stored.
#pragma once

#include <limits>

#include "Errors.h"

// The intermediate format: x87 extended (64-bit significand, 15-bit
// exponent) on x86-64, where long double is exactly that.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "the run needs long double with a 64-bit significand (x86-64)");
static_assert(std::numeric_limits<double>::is_iec559);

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
