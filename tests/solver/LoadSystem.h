// Fills a record for a test: zero like the program's at start, then the
// order, matrix, right-hand side, guess, sweep limit and tolerance.
#pragma once

#include <cstring>
#include <vector>

#include "LinearSystem.h"

inline void LoadSystem(TLinearSystem& S, const std::vector<std::vector<double>>& Matrix,
                       const std::vector<double>& Right, const std::vector<double>& Guess,
                       std::int32_t MaxIterations, double Tolerance)
{
  std::memset(&S, 0, sizeof S);
  S.Order = std::int32_t(Matrix.size());
  for (std::size_t I = 0; I < Matrix.size(); ++I) {
    for (std::size_t J = 0; J < Matrix.size(); ++J)
      S.A[I + 1][J + 1] = Matrix[I][J];
    S.B[I + 1] = Right[I];
    S.X[I + 1] = Guess[I];
  }
  S.MaxIterations = MaxIterations;
  S.Tolerance = Tolerance;
}
