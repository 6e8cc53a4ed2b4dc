// ParseIntegerText and ParseRealText on arbitrary bytes and separators,
// against independent models: the grammar checked piece by piece here, the
// value from the C library's correctly rounded strtoul / strtold_l read in
// the C locale on a canonical form of the text.
#include <cmath>
#include <cstring>
#include <locale.h>
#include <optional>

#include "Errors.h"
#include "FuzzInput.h"
#include "numbers/NumberText.h"

namespace {


bool Hexadecimal(char C) { return Decimal(C) || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F'); }

// Cuts the longest prefix whose characters pass Test off Text and returns it: with Decimal, "12,5"
// gives "12" and leaves ",5". The result may be empty.
std::string_view TakeWhile(std::string_view& Text, bool (*Test)(char))
{
  std::size_t K = 0;
  while (K < Text.size() && Test(Text[K]))
    ++K;
  const std::string_view Taken = Text.substr(0, K);
  Text.remove_prefix(K);
  return Taken;
}

// A text of zeros alone becomes empty, which the callers have to read as 0.
std::string_view WithoutLeadingZeros(std::string_view Digits)
{
  while (!Digits.empty() && Digits.front() == '0')
    Digits.remove_prefix(1);
  return Digits;
}

// Gives nothing when the text must be refused. Only leading spaces are skipped; a trailing one is
// left over after the digits and refuses the text.
std::optional<std::int32_t> ModelInteger(std::string_view Text)
{
  while (!Text.empty() && Text.front() == ' ')
    Text.remove_prefix(1);
  bool Negative = false;
  if (!Text.empty() && (Text.front() == '+' || Text.front() == '-')) {
    Negative = Text.front() == '-';
    Text.remove_prefix(1);
  }
  bool Hex = false;
  // The two-character prefix is tested first; a "0" without an x after it falls through and counts
  // as a decimal digit.
  if (Text.starts_with("0x") || Text.starts_with("0X")) {
    Hex = true;
    Text.remove_prefix(2);
  } else if (!Text.empty() && (Text.front() == '$' || Text.front() == 'x' || Text.front() == 'X')) {
    Hex = true;
    Text.remove_prefix(1);
  }
  const std::string_view Digits = TakeWhile(Text, Hex ? Hexadecimal : Decimal);
  if (Digits.empty() || !Text.empty())
    return std::nullopt;
  const std::string Significant(WithoutLeadingZeros(Digits));
  if (Hex) {
    // Eight digits fill 32 bits. Leading zeros are already gone, so "$00000000FF" still passes as
    // 255.
    if (Significant.size() > 8)
      return std::nullopt;
    const auto Value = std::uint32_t(std::strtoul(Significant.c_str(), nullptr, 16));
    // Hexadecimal wraps instead of being refused: "$FFFFFFFF" is -1 and "-$FFFFFFFF" is 1.
    // Negating as unsigned avoids signed overflow.
    return std::int32_t(Negative ? 0u - Value : Value);
  }
  // Ten digits always fit a long long, so the range check below sees the exact value.
  if (Significant.size() > 10)
    return std::nullopt;
  long long Value = std::strtoll(Significant.c_str(), nullptr, 10);
  // The sign goes in before the range check, so that "-2147483648" passes while "2147483648" does
  // not.
  if (Negative)
    Value = -Value;
  if (Value < INT32_MIN || Value > INT32_MAX)
    return std::nullopt;
  return std::int32_t(Value);
}

// Valid: the value; invalid or beyond the extended range: nothing.
std::optional<long double> ModelReal(std::string_view Text, const std::string& Separator)
{
  while (!Text.empty() && Text.front() == ' ')
    Text.remove_prefix(1);
  while (!Text.empty() && Text.back() == ' ')
    Text.remove_suffix(1);
  std::string Canonical;
  if (!Text.empty() && (Text.front() == '+' || Text.front() == '-')) {
    Canonical += Text.front();
    Text.remove_prefix(1);
  }
  const std::string_view Integer = TakeWhile(Text, Decimal);
  std::string_view Fraction;
  bool HasSeparator = false;
  // Matched and removed as a whole string, since a separator can take several bytes.
  if (Text.starts_with(Separator)) {
    HasSeparator = true;
    Text.remove_prefix(Separator.size());
    Fraction = TakeWhile(Text, Decimal);
  }
  // Digits may be missing on either side of a separator, or on both: "," alone reads as 0. Without
  // a separator at least one digit is needed, so "e5" is refused.
  if (Integer.empty() && !HasSeparator)
    return std::nullopt;
  std::string Exponent = "0";
  if (!Text.empty() && (Text.front() == 'e' || Text.front() == 'E')) {
    Text.remove_prefix(1);
    std::string Sign;
    if (!Text.empty() && (Text.front() == '+' || Text.front() == '-')) {
      Sign = Text.front();
      Text.remove_prefix(1);
    }
    const std::string_view Digits = WithoutLeadingZeros(TakeWhile(Text, Decimal));
    // Reading stops at 500: four significant digits pass only below 5000
    // read as "the first three below 500"; five never do.
    if (Digits.size() >= 5 || (Digits.size() == 4 && std::stoi(std::string(Digits.substr(0, 3))) >= 500))
      return std::nullopt;
    // An exponent letter with no digits after it counts as exponent 0, so "1e" and "1e-" are
    // valid.
    Exponent = Sign + (Digits.empty() ? "0" : std::string(Digits));
  }
  if (!Text.empty())
    return std::nullopt;
  // With "," as separator, "-,5e3" becomes "-0.5e3".
  Canonical += Integer.empty() ? "0" : std::string(Integer);
  Canonical += ".";
  Canonical += Fraction;
  Canonical += "e" + Exponent;
  static const locale_t CLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  const long double Value = strtold_l(Canonical.c_str(), nullptr, CLocale);
  // Overflow refuses the text; a value too small to represent comes back as zero or a denormal and
  // stays valid.
  if (std::isinf(Value))
    return std::nullopt;
  return Value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  // Moves Data and Size past the bytes it uses, so it has to run before Text is formed from what
  // remains.
  const char32_t Separator = PickSeparator(Data, Size);
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);

  const std::optional<std::int32_t> Integer = ModelInteger(Text);
  try {
    // Both outcomes are checked: an accepted text must have the model's value, a refused one must
    // have none. Require aborts rather than throws, so the handler below cannot swallow a failed
    // check.
    const std::int32_t Value = ParseIntegerText(Text);
    Require(Integer.has_value() && *Integer == Value, "integer accepted against the model", Text);
  } catch (const EConvertError& Error) {
    Require(!Integer.has_value(), "integer refused against the model", Text);
    Require(Error.Message() == "''" + std::string(Text) + "'' is not a valid integer value",
            "integer message", Text);
  }

  const std::optional<long double> Real = ModelReal(Text, SeparatorText(Separator));
  try {
    const Extended Value = ParseRealText(Text, Separator);
    // Fields are compared because == would let a zero of the wrong sign pass.
    Require(Real.has_value() && X87Fields(*Real) == ExtendedFields(Value),
            "real accepted against the model", Text);
  } catch (const EConvertError& Error) {
    Require(!Real.has_value(), "real refused against the model", Text);
    // This message has one apostrophe on each side of the text, the integer message two.
    Require(Error.Message() == "'" + std::string(Text) + "' is not a valid floating point value",
            "real message", Text);
  }
  return 0;
}
