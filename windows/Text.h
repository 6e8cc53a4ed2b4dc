// The run's texts are UTF-8, Windows' are UTF-16.
#pragma once

#include <string>
#include <string_view>

#include <windows.h>

// Converts text by calling the system converter twice: once to measure, once to fill a string of
// that size.
inline std::wstring Utf16(std::string_view Text)
{
  if (Text.empty())
    return {};
  // With an explicit length no terminator is counted: the two bytes of "é" give 1.
  const int Size = MultiByteToWideChar(CP_UTF8, 0, Text.data(), int(Text.size()), nullptr, 0);
  std::wstring Result(std::size_t(Size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Text.data(), int(Text.size()), Result.data(), Size);
  return Result;
}

inline std::string Utf8(std::wstring_view Text)
{
  // The converter rejects a length of zero, so empty text returns early.
  if (Text.empty())
    return {};
  const int Size =
      WideCharToMultiByte(CP_UTF8, 0, Text.data(), int(Text.size()), nullptr, 0, nullptr, nullptr);
  std::string Result(std::size_t(Size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text.data(), int(Text.size()), Result.data(), Size, nullptr,
                      nullptr);
  return Result;
}
