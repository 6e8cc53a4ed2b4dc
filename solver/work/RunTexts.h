// The numbers of a run as they were typed: a hand computation starts from
// 0,1, not from the double nearest it. The front ends keep the answers'
// texts beside the record that the sweeps start from (TRunStart); the
// transcript is not changed by it.
#pragma once

#include <string>
#include <vector>

struct TRunTexts {
  std::vector<std::string> A;  // row by row, Order × Order, as typed
  std::vector<std::string> B;  // b1..bn as typed
  std::vector<std::string> X;  // the initial guess x1..xn as typed
  std::string Tolerance;       // as typed
  char32_t Separator = U'.';   // the decimal separator they were read with
};

// The typed texts of a run from Answers, every answer the run took in the
// order it asked them (the order, each row's coefficients and its b, the
// sweep limit, the initial guess, the tolerance), for a run of Order that
// reached its sweeps, read with Separator. False (Texts untouched) where
// Answers are too few for that order or Order is below 1.
bool RunTextsOf(const std::vector<std::string>& Answers, int Order, char32_t Separator,
                TRunTexts& Texts);
