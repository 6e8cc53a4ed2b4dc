// Exact conversion of a decimal number of any length to the extended
// format, for the texts that the quick path of ParseRealText cannot round
// exactly.
#pragma once

#include <cstdint>
#include <string_view>

#include "arithmetic/Arithmetic.h"

// Rounds Digits × 10^Exponent to the nearest extended value, ties to even,
// with the sign given by Negative. Digits holds ASCII digits only, at least
// one. Values below the extended range become denormals or a signed zero.
// Returns false, leaving Result alone, when the value rounds beyond the
// largest finite extended value. Allocates for its big integers.
bool DecimalToExtended(std::string_view Digits, std::int64_t Exponent, bool Negative,
                       Extended& Result);

// The same rounding for (Mantissa + s) × 10^Exponent, where s is 0, or
// some fraction strictly between 0 and 1 when Sticky (the digits beyond
// the 38 in Mantissa), from a table of 128-bit powers of ten built exactly
// on first use. Returns false, leaving Result alone, where that precision
// cannot decide (about one case in 2^54) or the result is a denormal, zero
// or beyond the range: the caller then uses DecimalToExtended.
bool QuickDecimalToExtended(unsigned __int128 Mantissa, bool Sticky, std::int64_t Exponent,
                            bool Negative, Extended& Result);
