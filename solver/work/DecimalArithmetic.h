// Exact decimal numbers inside the core: a signed integer × 10^e on
// Boost.Multiprecision's cpp_int, with the roundings that the decimal
// replay's arithmetic makes. For the core's own files only (the views see
// TDecimalNumber).
#pragma once

#include <cstdint>

#include <boost/multiprecision/cpp_int.hpp>

#include "work/DecimalReplay.h"
#include "work/ExactValue.h"

using TBigInt = boost::multiprecision::cpp_int;

// Mantissa × 10^Exponent.
struct TDecimal {
  TBigInt Mantissa = 0;
  std::int64_t Exponent = 0;
};

// 10^Power, Power >= 0 (the small ones from a table).
TBigInt PowerOfTen(std::int64_t Power);

TDecimal DecimalOf(const TDecimalNumber& Number);
// Trailing zeros moved into the exponent; zero with exponent 0.
TDecimalNumber NumberOf(const TDecimal& Value);

// The decimal digits of |Value| (1 for zero).
std::int64_t DigitCount(const TBigInt& Value);
// The exponent of the leading digit: |Value| in [10^e, 10^(e+1)); for zero
// the smallest int64.
std::int64_t LeadingExponent(const TDecimal& Value);

TDecimal Add(const TDecimal& Left, const TDecimal& Right);
TDecimal Subtract(const TDecimal& Left, const TDecimal& Right);
TDecimal Multiply(const TDecimal& Left, const TDecimal& Right);
TDecimal Absolute(TDecimal Value);
// -1, 0, 1 as Left < Right, equal, greater.
int Compare(const TDecimal& Left, const TDecimal& Right);

// Value rounded to a multiple of 10^Exponent by Rounding (exact where it
// is one already).
TDecimal RoundAt(const TDecimal& Value, std::int64_t Exponent, TDecimalRounding Rounding);
// Value rounded to Arithmetic's digits.
TDecimal Round(const TDecimal& Value, const TDecimalArithmetic& Arithmetic);
// Numerator / Denominator (not zero) rounded to Arithmetic's digits, as if
// the quotient were made exactly first.
TDecimal Divide(const TDecimal& Numerator, const TDecimal& Denominator,
                const TDecimalArithmetic& Arithmetic);
