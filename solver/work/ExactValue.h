// The exact value of a number: every digit of the decimal expansion of a
// stored double or of an extended intermediate, its hexadecimal form, its
// neighbours and the width of its last place, and the error made when a
// typed text was stored. Every binary fraction has a finite decimal
// expansion, so nothing here is rounded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "arithmetic/Arithmetic.h"

// A decimal number ±Digits × 10^Exponent, exactly (Digits ASCII, no
// leading zeros; "0" for zero with Exponent 0). The views and the decimal
// replay hand numbers in this form; no big-integer type shows in the API.
struct TDecimalNumber {
  bool Negative = false;
  std::string Digits = "0";
  std::int64_t Exponent = 0;

  bool IsZero() const { return Digits == "0"; }
  // Equal values (the same digits after trailing zeros are moved into the
  // exponent; minus zero equals zero).
  bool SameValue(const TDecimalNumber& Other) const;
};

// The exact values of a finite double and of a finite extended value.
// Raises std::invalid_argument for an infinity or a NaN.
TDecimalNumber ExactDecimalOf(double Value);
TDecimalNumber ExactDecimalOf(Extended Value);

// Number in fixed notation with every digit and Separator, never an
// exponent: "0,1000000000000000055511151231257827021181583404541015625"
// for 0.1, "-2,5", "100", "0". Zero digits after the separator are only
// written where Places asks for them (Places >= 0: at least that many
// digits after the separator, zeros appended: 0.7 with 3 -> "0,700").
std::string FixedText(const TDecimalNumber& Number, char32_t Separator, int Places = -1);

// ExactDecimalOf and FixedText at once: every digit of the stored value.
// 0.1 -> "0,1000000000000000055511151231257827021181583404541015625".
std::string ExactText(double Value, char32_t Separator);
std::string ExactText(Extended Value, char32_t Separator);

// The hexadecimal form of a double as C's "%a" writes it:
// "0x1.999999999999ap-4" for 0.1, "0x0.0000000000001p-1022" for the
// smallest denormal, "0x0p+0" for zero, "-0x1p+1" for -2. Of an extended
// value, its 64-bit significand (leading bit explicit) and the power of
// two: "0xcccccccccccccccdp-67" for the extended nearest 0.1, "0x0p+0".
std::string HexText(double Value);
std::string HexText(Extended Value);

// A finite double, exactly, with its neighbours: the next double below and
// above (-infinity and +infinity past the largest), and its ulp, the gap
// from Value to the next double away from zero (of zero, the smallest
// denormal; of the largest double, 2^971, the gap the format would have
// there).
struct TExactValue {
  double Value = 0;
  std::string Exact;  // ExactText
  std::string Hex;    // HexText
  double Below = 0;
  double Above = 0;
  std::string ExactBelow;  // "" where Below is infinite
  std::string ExactAbove;  // "" where Above is infinite
  std::string ExactUlp;
};
TExactValue ExactValueOf(double Value, char32_t Separator);

// What storing a typed number did: the text's exact decimal value, the
// extended value the reader made of it, the double that was stored and
// the error stored - typed, exactly. Valid false where Typed is not a real
// text with Separator (then nothing else is set) or is beyond the double
// range.
struct TTypedError {
  bool Valid = false;
  std::string Typed;   // FixedText of the text's value: "0,1"
  std::string Read;    // ExactText of the extended value read
  double Stored = 0;   // the double stored
  std::string Exact;   // ExactText(Stored)
  std::string Error;   // Stored - typed value, exactly: "0,0000000000000000055511151231257827021181583404541015625"
};
TTypedError TypedConversionError(std::string_view Typed, char32_t Separator);

// The exact decimal value of a real text as the run reads it (leading and
// trailing spaces, sign, digits, Separator, exponent up to where reading
// stops): false where the run would refuse the text.
bool TypedDecimal(std::string_view Typed, char32_t Separator, TDecimalNumber& Number);

// Number - Other, exactly.
TDecimalNumber Difference(const TDecimalNumber& Number, const TDecimalNumber& Other);
