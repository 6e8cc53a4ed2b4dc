// The working data of a run: the system A·x = b, the iterate and the
// counts of the sweeps (sweeps/Iterate.h solves it in place).
#pragma once

#include <cstdint>

// The largest order the working data holds.
inline constexpr int MaxOrder = 100;

// The numbers of one run. Indices are 1-based: element 0 of every array and
// row 0 / column 0 of A are never used.
struct TLinearSystem {
  std::int32_t Order;
  std::int32_t MaxIterations;
  std::int32_t ConvergedCount;
  std::int32_t SweepCount;
  double A[MaxOrder + 1][MaxOrder + 1];
  double B[MaxOrder + 1];
  double X[MaxOrder + 1];
  double RowSum[MaxOrder + 1];
  double Tolerance;
  double PreviousX;
};

// The one record of the program, zero at start, filled by each run.
extern TLinearSystem LinearSystem;
