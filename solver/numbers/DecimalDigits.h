// The first step of RealText: a double's leading decimal digits, correctly
// rounded, from whichever exact conversion the standard library offers.
#pragma once

// Magnitude ≈ 0.d1d2…d18 × 10^Exponent, the 18 digits rounded to nearest
// with ties to even; d1 is not 0.
struct TDecimalDigits {
  char Digits[18];
  int Exponent;
};

// Of a finite positive double, through std::to_chars where the standard
// library converts floating point with it, otherwise through printf.
TDecimalDigits DecimalDigits(double Magnitude);

// The same through the C library's printf ("%.17e"), which glibc and musl
// round correctly in the default rounding mode; whatever the C locale's
// decimal point. Only the digits are read, so any separator is skipped.
TDecimalDigits DecimalDigitsByPrintf(double Magnitude);
