#include "numbers/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <version>

#include "numbers/BigDecimal.h"
#include "numbers/DecimalDigits.h"

namespace {

// One character in UTF-8, held without allocating.
struct TUtf8Char {
  char Bytes[4];
  unsigned char Size;

  std::string_view View() const { return {Bytes, Size}; }
};

TUtf8Char EncodeSeparator(char32_t Code)
{
  const bool Valid = Code != 0 && Code <= 0x10FFFF && !(Code >= 0xD800 && Code <= 0xDFFF);
  if (!Valid)
    return {{'.'}, 1};
  if (Code < 0x80)
    return {{char(Code)}, 1};
  if (Code < 0x800)
    return {{char(0xC0 | (Code >> 6)), char(0x80 | (Code & 0x3F))}, 2};
  if (Code < 0x10000)
    return {
        {char(0xE0 | (Code >> 12)), char(0x80 | ((Code >> 6) & 0x3F)), char(0x80 | (Code & 0x3F))},
        3};
  return {{char(0xF0 | (Code >> 18)), char(0x80 | ((Code >> 12) & 0x3F)),
           char(0x80 | ((Code >> 6) & 0x3F)), char(0x80 | (Code & 0x3F))},
          4};
}

bool IsDigit(char C)
{
  return C >= '0' && C <= '9';
}

int HexDigit(char C)
{
  if (C >= '0' && C <= '9')
    return C - '0';
  if (C >= 'A' && C <= 'F')
    return C - 'A' + 10;
  if (C >= 'a' && C <= 'f')
    return C - 'a' + 10;
  return -1;
}

// Powers of ten that the extended format holds exactly (5^27 < 2^64),
// each 5^k × 2^k, built on first use.
constexpr int MaxExactPow10 = 27;
const std::array<Extended, MaxExactPow10 + 1>& Pow10()
{
  static const auto Powers = [] {
    std::array<Extended, MaxExactPow10 + 1> Table;
    std::uint64_t Five = 1;
    for (int K = 0; K <= MaxExactPow10; ++K, Five *= 5)
      Table[std::size_t(K)] = ExtendedFromUInt64(Five) * Extended(std::ldexp(1.0, K));
    return Table;
  }();
  return Powers;
}

// The leading spaces and the one optional sign that both readers take
// first: P moves past them; whether the sign is "-".
bool SkipSpacesAndSign(std::string_view Text, std::size_t& P)
{
  while (P < Text.size() && Text[P] == ' ')
    ++P;
  if (P < Text.size() && (Text[P] == '+' || Text[P] == '-'))
    return Text[P++] == '-';
  return false;
}

}  // namespace

TDecimalDigits DecimalDigitsByPrintf(double Magnitude)
{
  // "d.ddddddddddddddddde±x", the point as the C locale writes it.
  char Buffer[64];
  std::snprintf(Buffer, sizeof Buffer, "%.17e", Magnitude);
  TDecimalDigits Result{};
  const char* P = Buffer;
  for (int K = 0; K < 18; ++P)
    if (IsDigit(*P))
      Result.Digits[K++] = *P;
  while (*P != 'e')
    ++P;
  Result.Exponent = std::atoi(P + 1) + 1;
  return Result;
}

TDecimalDigits DecimalDigits(double Magnitude)
{
#if defined(__cpp_lib_to_chars)
  char Buffer[32];
  const auto Printed = std::to_chars(Buffer, Buffer + sizeof Buffer, Magnitude,
                                     std::chars_format::scientific, 17);
  TDecimalDigits Result;
  Result.Digits[0] = Buffer[0];
  std::memcpy(Result.Digits + 1, Buffer + 2, 17);
  int Exponent = 0;
  const char* E = Buffer + 20;  // after "e"
  std::from_chars(E + 1, Printed.ptr, Exponent);
  Result.Exponent = (*E == '-' ? -Exponent : Exponent) + 1;
  return Result;
#else
  return DecimalDigitsByPrintf(Magnitude);
#endif
}

std::string SeparatorText(char32_t Separator)
{
  return std::string(EncodeSeparator(Separator).View());
}

std::size_t DecodeCharacter(std::string_view Text, char32_t& Code)
{
  if (Text.empty())
    return 0;
  const auto Lead = static_cast<unsigned char>(Text[0]);
  std::size_t Size;
  char32_t Value;
  if (Lead < 0x80) {
    Size = 1;
    Value = Lead;
  } else if (Lead >= 0xC2 && Lead <= 0xDF) {
    Size = 2;
    Value = Lead & 0x1F;
  } else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Size = 3;
    Value = Lead & 0x0F;
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Size = 4;
    Value = Lead & 0x07;
  } else {
    return 0;
  }
  if (Text.size() < Size)
    return 0;
  for (std::size_t K = 1; K < Size; ++K) {
    const auto Byte = static_cast<unsigned char>(Text[K]);
    if ((Byte & 0xC0) != 0x80)
      return 0;
    Value = (Value << 6) | (Byte & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  static constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (Value < Smallest[Size] || Value > 0x10FFFF || (Value >= 0xD800 && Value <= 0xDFFF))
    return 0;
  Code = Value;
  return Size;
}

bool SingleCharacter(std::string_view Text, char32_t& Code)
{
  char32_t Value;
  if (DecodeCharacter(Text, Value) != Text.size() || Text.empty())
    return false;
  Code = Value;
  return true;
}

std::string IntegerText(std::int32_t Value)
{
  char Buffer[16];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  return std::string(Buffer, Result.ptr);
}

std::int32_t ParseIntegerText(std::string_view Text)
{
  const std::size_t Size = Text.size();
  std::size_t P = 0;
  // Steps 1-3: leading spaces and one optional sign (an empty text fails
  // below: no digit).
  const bool Negative = SkipSpacesAndSign(Text, P);
  // Step 4: hexadecimal after "$", "x", "X", "0x" or "0X".
  bool Hexadecimal = false;
  if (P < Size && (Text[P] == '$' || Text[P] == 'x' || Text[P] == 'X')) {
    Hexadecimal = true;
    P += 1;
  } else if (P + 1 < Size && Text[P] == '0' && (Text[P + 1] == 'x' || Text[P + 1] == 'X')) {
    Hexadecimal = true;
    P += 2;
  }
  if (P == Size)
    throw EConvertError::InvalidInteger(Text);
  std::uint32_t Value = 0;
  if (Hexadecimal) {
    for (; P < Size; ++P) {
      const int Digit = HexDigit(Text[P]);
      if (Digit < 0 || Value > 0x0FFFFFFFu)
        throw EConvertError::InvalidInteger(Text);
      Value = Value * 16 + std::uint32_t(Digit);
    }
    // The 32-bit pattern is signed; "-" negates it modulo 2^32.
    return std::int32_t(Negative ? 0u - Value : Value);
  }
  // Step 5: decimal, no wrap-around.
  for (; P < Size; ++P) {
    if (!IsDigit(Text[P]) || Value > 214748364u)
      throw EConvertError::InvalidInteger(Text);
    Value = Value * 10 + std::uint32_t(Text[P] - '0');
  }
  if (Negative) {
    if (Value > 2147483648u)
      throw EConvertError::InvalidInteger(Text);
    return std::int32_t(0u - Value);
  }
  if (Value > 2147483647u)
    throw EConvertError::InvalidInteger(Text);
  return std::int32_t(Value);
}

Extended ParseRealText(std::string_view Text, char32_t Separator)
{
  const TUtf8Char Sep = EncodeSeparator(Separator);
  const std::size_t Size = Text.size();
  std::size_t P = 0;
  // Steps 1-2: leading spaces and one optional sign.
  const bool Negative = SkipSpacesAndSign(Text, P);
  // Step 3: digits, then the separator and more digits.
  const std::size_t IntegerBegin = P;
  while (P < Size && IsDigit(Text[P]))
    ++P;
  const std::size_t IntegerCount = P - IntegerBegin;
  bool HasSeparator = false;
  if (Text.substr(P).starts_with(Sep.View())) {
    HasSeparator = true;
    P += Sep.Size;
  }
  const std::size_t FractionBegin = P;
  if (HasSeparator)
    while (P < Size && IsDigit(Text[P]))
      ++P;
  const std::size_t FractionCount = P - FractionBegin;
  if (IntegerCount == 0 && !HasSeparator)
    throw EConvertError::InvalidReal(Text);
  // Step 4: the exponent; a digit after the value has reached 500 is refused.
  std::int64_t Exponent = 0;
  if (P < Size && (Text[P] == 'E' || Text[P] == 'e')) {
    ++P;
    bool NegativeExponent = false;
    if (P < Size && (Text[P] == '+' || Text[P] == '-')) {
      NegativeExponent = Text[P] == '-';
      ++P;
    }
    for (; P < Size && IsDigit(Text[P]); ++P) {
      if (Exponent >= 500)
        throw EConvertError::InvalidReal(Text);
      Exponent = Exponent * 10 + (Text[P] - '0');
    }
    if (NegativeExponent)
      Exponent = -Exponent;
  }
  // Step 5: trailing spaces, then the end.
  while (P < Size && Text[P] == ' ')
    ++P;
  if (P != Size)
    throw EConvertError::InvalidReal(Text);

  // Step 6: the value. The digits are read as one run (integer digits then
  // fraction digits); Digit(K) is the K-th of them.
  const std::size_t Count = IntegerCount + FractionCount;
  const auto Digit = [&](std::size_t K) {
    return K < IntegerCount ? Text[IntegerBegin + K] : Text[FractionBegin + K - IntegerCount];
  };
  std::size_t First = 0;
  while (First < Count && Digit(First) == '0')
    ++First;
  if (First == Count)
    return Negative ? -Extended(0.0) : Extended(0.0);
  std::size_t Last = Count - 1;
  while (Digit(Last) == '0')
    --Last;
  // The value is the digits First..Last times 10^Scale.
  const std::int64_t Scale =
      Exponent - std::int64_t(FractionCount) + std::int64_t(Count - 1 - Last);
  const std::size_t Significant = Last - First + 1;

  // Quick path: at most 19 digits times an exact power of ten is one
  // correctly rounded extended multiplication or division.
  if (Significant <= 19 && Scale >= -MaxExactPow10 && Scale <= MaxExactPow10) {
    std::uint64_t Mantissa = 0;
    for (std::size_t K = First; K <= Last; ++K)
      Mantissa = Mantissa * 10 + std::uint64_t(Digit(K) - '0');
    const Extended Magnitude = Scale >= 0
                                   ? ExtendedFromUInt64(Mantissa) * Pow10()[std::size_t(Scale)]
                                   : ExtendedFromUInt64(Mantissa) / Pow10()[std::size_t(-Scale)];
    return Negative ? -Magnitude : Magnitude;
  }

  // Otherwise the first 38 digits (and whether any follow) times a 128-bit
  // power of ten decide all but rare cases.
  {
    const std::size_t Kept = std::min<std::size_t>(Significant, 38);
    unsigned __int128 Mantissa = 0;
    for (std::size_t K = First; K < First + Kept; ++K)
      Mantissa = Mantissa * 10 + unsigned(Digit(K) - '0');
    Extended Value;
    if (QuickDecimalToExtended(Mantissa, Significant > Kept,
                               Scale + std::int64_t(Significant - Kept), Negative, Value))
      return Value;
  }

  std::string Digits;
  Digits.reserve(Significant);
  for (std::size_t K = First; K <= Last; ++K)
    Digits += Digit(K);
  Extended Value;
  if (!DecimalToExtended(Digits, Scale, Negative, Value))
    throw EConvertError::InvalidReal(Text);
  return Value;
}

std::string RealText(double Value, char32_t Separator)
{
  // The digits below exist only for finite values.
  if (!std::isfinite(Value))
    throw std::invalid_argument("RealText: not a finite value");
  // Step 1: zero of either sign.
  if (Value == 0)
    return "0";
  // Step 2: 18 significant digits, ties to even: |v| = 0.d1d2… × 10^Exponent.
  auto [Digits, Exponent] = DecimalDigits(std::fabs(Value));
  // Then half up to 15 digits, carrying to the left.
  int Count = 15;
  if (Digits[15] >= '5') {
    int K = 14;
    while (K >= 0 && Digits[K] == '9')
      Digits[K--] = '0';
    if (K >= 0) {
      ++Digits[K];
    } else {
      Digits[0] = '1';
      Count = 1;
      ++Exponent;
    }
  }
  while (Digits[Count - 1] == '0')
    --Count;

  // Steps 3-5: sign, then scientific or fixed layout.
  const TUtf8Char Sep = EncodeSeparator(Separator);
  std::string Text;
  Text.reserve(24);
  if (Value < 0)
    Text += '-';
  if (Exponent > 15 || Exponent < -3) {
    Text += Digits[0];
    if (Count > 1) {
      Text += Sep.View();
      Text.append(Digits + 1, std::size_t(Count - 1));
    }
    Text += 'E';
    Text += IntegerText(Exponent - 1);
  } else if (Exponent <= 0) {
    Text += '0';
    Text += Sep.View();
    Text.append(std::size_t(-Exponent), '0');
    Text.append(Digits, std::size_t(Count));
  } else if (Count <= Exponent) {
    Text.append(Digits, std::size_t(Count));
    Text.append(std::size_t(Exponent - Count), '0');
  } else {
    Text.append(Digits, std::size_t(Exponent));
    Text += Sep.View();
    Text.append(Digits + Exponent, std::size_t(Count - Exponent));
  }
  return Text;
}
