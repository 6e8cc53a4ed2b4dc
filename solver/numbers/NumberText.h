// How the run reads numbers from answers and writes them into the
// transcript. Texts are UTF-8; the decimal separator is one Unicode
// character handed in by the caller, never taken from the C locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "arithmetic/Arithmetic.h"

// The decimal separator as UTF-8 text: "," for U+002C, "\u066B" for U+066B.
// A value that is not a Unicode scalar value (or is NUL) gives ".".
std::string SeparatorText(char32_t Separator);

// Decodes the UTF-8 encoded Unicode character that Text begins with into
// Code: its length in bytes, 1 to 4; 0 (Code untouched) when Text is empty
// or does not begin with one (a stray continuation byte, an overlong form,
// a surrogate, a value past U+10FFFF, a sequence cut short).
// "\u066B5" -> 2; "\xC0\x80" -> 0; "\xED\xA0\x80" -> 0.
std::size_t DecodeCharacter(std::string_view Text, char32_t& Code);

// Decodes Text as exactly one UTF-8 encoded Unicode character: "," and
// "\u066B" succeed; "", ",," and invalid UTF-8 fail.
bool SingleCharacter(std::string_view Text, char32_t& Code);

// Decimal digits with "-" when negative; no "+", no leading zeros, no
// grouping. -2147483648 -> "-2147483648".
std::string IntegerText(std::int32_t Value);

// Reads a 32-bit signed integer: leading spaces, one optional sign, then
// decimal digits, or hexadecimal after "$", "x", "X", "0x" or "0X" (at most
// eight significant hex digits, read as a signed pattern; "-" negates modulo
// 2^32). " 12" -> 12, "$1F" -> 31, "$FFFFFFFF" -> -1, "-$80000000" ->
// -2147483648. Raises EConvertError ("''12 '' is not a valid integer value")
// on anything else: trailing spaces, separators, out of range, non-ASCII.
std::int32_t ParseIntegerText(std::string_view Text);

// Reads a real: leading spaces, optional sign, digits with an optional
// Separator and more digits (at least one digit or the separator), an
// optional exponent ("E"/"e", optional sign, digits; reading stops once it
// reaches 500), trailing spaces. The exact decimal value rounded to the
// extended format, to nearest, ties to even; "-0" gives minus zero; values
// below the range become denormals or zero. With "," as separator:
// "1,5" -> 1.5, "," -> 0, "5," -> 5, ",5" -> 0.5, "5e" -> 5, "1e3" -> 1000.
// Raises EConvertError ("'1.5' is not a valid floating point value") on
// anything else, and for values beyond the extended range.
Extended ParseRealText(std::string_view Text, char32_t Separator);

// Writes a double with 15 significant digits: round to 18 digits (ties to
// even), then half up to 15, drop trailing zeros; scientific ("1,5E20",
// "1E-5") when the decimal exponent is above 15 or below -3, fixed
// otherwise ("0,0001", "100"). Zero of either sign is "0". Returns at most
// 21 ASCII characters plus the separator. Value must be finite: an infinity
// or a NaN has no such text and raises std::invalid_argument (a stored
// value never is one; a caller that can meet one writes it its own way).
std::string RealText(double Value, char32_t Separator);
