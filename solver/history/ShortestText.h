// Decimal texts of doubles that read back to the same double, for the
// check's JSON report and its answer files: std::to_chars where the C++
// library has it for doubles, and where it does not (emscripten's) the C
// library's correctly rounded printf and strtod, laid out the same way.
#pragma once

#include <string>

// The shortest text that reads back to Value (finite) by rounding to
// nearest, with "." and "e": the digits closest to Value among the
// shortest, fixed ("0.25", "100") or scientific ("1e-06", "1e+20"),
// whichever is shorter, fixed on a tie; "-0" for minus zero. As
// std::to_chars(First, Last, Value).
std::string ShortestText(double Value);

// The same from printf's "%.*e" and strtod, tried with 1 to 17 digits:
// what ShortestText takes without std::to_chars, and a test holds against
// it. Needs the C locale's decimal point (emscripten has no other).
std::string ShortestTextByPrintf(double Value);

// Value (finite) in scientific form with Digits significant digits
// (Digits >= 1), rounded to nearest: "1.2500e+00" for 1.25 and 5.
std::string ScientificText(double Value, int Digits);
