// RealText on arbitrary doubles: reading the text back gives the value
// rounded to 15 significant digits (18 digits ties to even by the C
// library's exact printf, then half up); no grouping, no trailing
// separator, at most 23 characters.
#include <cmath>
#include <cstring>
#include <locale.h>

#include "FuzzInput.h"
#include "numbers/NumberText.h"

namespace {

long double ReadC(const std::string& Text)
{
  static const locale_t CLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  return strtold_l(Text.c_str(), nullptr, CLocale);
}

// The value rounded to 15 significant digits, as a C-locale text.
std::string Expected(double Value)
{
  static const locale_t CLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  const locale_t Previous = uselocale(CLocale);
  char Buffer[64];
  std::snprintf(Buffer, sizeof Buffer, "%.17e", std::fabs(Value));  // d.ddd…de±x
  uselocale(Previous);
  std::string Digits = std::string(1, Buffer[0]) + std::string(Buffer + 2, 17);
  int Exponent = std::atoi(Buffer + 20);
  std::string Kept = Digits.substr(0, 15);
  if (Digits[15] >= '5') {
    int K = 14;
    while (K >= 0 && Kept[std::size_t(K)] == '9')
      Kept[std::size_t(K--)] = '0';
    if (K < 0) {
      Kept = "1" + Kept;
      ++Exponent;
    } else {
      ++Kept[std::size_t(K)];
    }
  }
  return "0." + Kept + "e" + std::to_string(Exponent + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  const char32_t Separator = PickSeparator(Data, Size);
  if (Size < sizeof(double))
    return 0;
  double Value;
  std::memcpy(&Value, Data, sizeof Value);
  if (!std::isfinite(Value))
    return 0;
  const std::string Sep = SeparatorText(Separator);
  const std::string Text = RealText(Value, Separator);

  // One separator at most, never last; with it as ".", the rest is digits,
  // a leading "-", and "E" with an optional "-".
  std::string Plain = Text;
  const std::size_t At = Plain.find(Sep);
  if (At != std::string::npos) {
    Require(Plain.find(Sep, At + 1) == std::string::npos, "one separator", Text);
    Require(At + Sep.size() < Plain.size() && Decimal(Plain[At + Sep.size()]),
            "digits after the separator", Text);
    Plain.replace(At, Sep.size(), ".");
  }
  Require(Plain.size() <= 23, "at most 23 characters", Text);
  for (std::size_t K = 0; K < Plain.size(); ++K) {
    const char C = Plain[K];
    const bool Fine =
        Decimal(C) || C == '.' || C == 'E' || (C == '-' && (K == 0 || Plain[K - 1] == 'E'));
    Require(Fine, "only digits, separator, sign and exponent", Text);
  }
  Require((Value < 0) == (Plain[0] == '-'), "the sign", Text);
  if (Value == 0) {
    Require(Text == "0", "zero", Text);
    return 0;
  }
  Require(std::fabs(ReadC(Plain)) == ReadC(Expected(Value)), "the value to 15 digits", Text);
  return 0;
}
