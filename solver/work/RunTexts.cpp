#include "work/RunTexts.h"

#include <cstddef>
#include <utility>

bool RunTextsOf(const std::vector<std::string>& Answers, int Order, char32_t Separator,
                TRunTexts& Texts)
{
  if (Order < 1)
    return false;
  const auto N = std::size_t(Order);
  // The order, each row's coefficients and b, the sweep limit, the
  // initial guess, the tolerance.
  if (Answers.size() < 1 + N * (N + 1) + 1 + N + 1)
    return false;
  TRunTexts Made;
  std::size_t Next = 1;
  for (std::size_t I = 0; I < N; ++I) {
    for (std::size_t J = 0; J < N; ++J)
      Made.A.push_back(Answers[Next++]);
    Made.B.push_back(Answers[Next++]);
  }
  ++Next;  // the sweep limit
  for (std::size_t I = 0; I < N; ++I)
    Made.X.push_back(Answers[Next++]);
  Made.Tolerance = Answers[Next];
  Made.Separator = Separator;
  Texts = std::move(Made);
  return true;
}
