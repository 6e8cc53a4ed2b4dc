// Shared by the fuzz targets: a decimal separator picked from the input,
// and a check that ends the process loudly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

inline bool Decimal(char C) { return C >= '0' && C <= '9'; }

// Stops the fuzzer with a message naming what failed.
inline void Require(bool Condition, const char* What, std::string_view Detail = {})
{
  if (Condition)
    return;
  std::fprintf(stderr, "fuzz check failed: %s [%.*s]\n", What, int(Detail.size()), Detail.data());
  std::abort();
}

// The separators people have: ",", ".", the Arabic separator, the middle
// dot, the apostrophe; or, from a spare byte pair, any character that is
// not a digit, a sign, a space, a letter E or a control character.
inline char32_t PickSeparator(const std::uint8_t*& Data, std::size_t& Size)
{
  static constexpr char32_t Common[] = {U',', U'.', U'\u066B', U'\u00B7', U'\''};
  if (Size < 3)
    return U',';
  const std::uint8_t Choice = Data[0];
  const char32_t Wide = char32_t(Data[1]) << 8 | Data[2];
  Data += 3;
  Size -= 3;
  if (Choice < 200)
    return Common[Choice % 5];
  const bool Usable = Wide > 0x20 && !(Wide >= '0' && Wide <= '9') && Wide != '+' && Wide != '-' &&
                      Wide != 'e' && Wide != 'E' && !(Wide >= 0x7F && Wide < 0xA0) &&
                      !(Wide >= 0xD800 && Wide <= 0xDFFF);
  return Usable ? Wide : U',';
}
