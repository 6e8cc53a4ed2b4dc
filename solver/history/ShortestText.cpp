#include "history/ShortestText.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// libstdc++ says that its std::to_chars takes doubles; libc++ up to
// emscripten's does not have them.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define JACOBI_DOUBLE_TO_CHARS 1
#endif

namespace {

// Digits (no point), Exponent and the sign of "-d.ddde±xx" laid out as
// std::to_chars lays out its shortest form. An integer longer than its
// digits is written in full in fixed form, as Whole gives it: of the texts
// of that length the exact one is the closest.
std::string Layout(bool Negative, const std::string& Digits, int Exponent,
                   const std::string& Whole)
{
  const int Count = int(Digits.size());
  std::string Scientific = Digits.substr(0, 1);
  if (Count > 1)
    Scientific += "." + Digits.substr(1);
  const int Magnitude = Exponent < 0 ? -Exponent : Exponent;
  Scientific += std::string(Exponent < 0 ? "e-" : "e+") + (Magnitude < 10 ? "0" : "") +
                std::to_string(Magnitude);
  std::string Fixed;
  if (Exponent < 0)
    Fixed = "0." + std::string(std::size_t(-Exponent - 1), '0') + Digits;
  else if (Count <= Exponent + 1)
    Fixed = Whole;
  else
    Fixed = Digits.substr(0, std::size_t(Exponent + 1)) + "." + Digits.substr(std::size_t(Exponent + 1));
  return (Negative ? "-" : "") + (Fixed.size() <= Scientific.size() ? Fixed : Scientific);
}

}  // namespace

std::string ShortestTextByPrintf(double Value)
{
  // Step 1: the fewest digits that read back.
  char Buffer[64];
  for (int Digits = 1; Digits <= 17; ++Digits) {
    std::snprintf(Buffer, sizeof Buffer, "%.*e", Digits - 1, Value);
    if (std::strtod(Buffer, nullptr) == Value)
      break;
  }
  // Step 2: "-d.ddde±xx" taken apart, the zeros at the digits' end dropped.
  std::string_view Text = Buffer;
  const bool Negative = Text.front() == '-';
  if (Negative)
    Text.remove_prefix(1);
  const std::size_t E = Text.find('e');
  std::string Digits;
  for (const char C : Text.substr(0, E))
    if (C != '.')
      Digits += C;
  while (Digits.size() > 1 && Digits.back() == '0')
    Digits.pop_back();
  const int Exponent = std::atoi(Buffer + (Negative ? 1 : 0) + E + 1);
  // The exact integer, where it is one (at most 309 digits).
  char Whole[400] = "";
  if (int(Digits.size()) <= Exponent + 1)
    std::snprintf(Whole, sizeof Whole, "%.0f", Negative ? -Value : Value);
  return Layout(Negative, Digits, Exponent, Whole);
}

std::string ShortestText(double Value)
{
#if JACOBI_DOUBLE_TO_CHARS
  char Buffer[32];
  return std::string(Buffer, std::to_chars(Buffer, Buffer + sizeof Buffer, Value).ptr);
#else
  return ShortestTextByPrintf(Value);
#endif
}

std::string ScientificText(double Value, int Digits)
{
  std::string Buffer(std::size_t(Digits) + 32, '\0');
#if JACOBI_DOUBLE_TO_CHARS
  Buffer.resize(std::size_t(std::to_chars(Buffer.data(), Buffer.data() + Buffer.size(), Value,
                                          std::chars_format::scientific, Digits - 1)
                                .ptr -
                            Buffer.data()));
#else
  Buffer.resize(std::size_t(std::snprintf(Buffer.data(), Buffer.size(), "%.*e", Digits - 1, Value)));
#endif
  return Buffer;
}
