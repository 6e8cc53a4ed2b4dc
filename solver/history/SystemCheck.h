// A check of the system beside the run: which rows are strictly diagonally
// dominant (then the sweeps converge from any initial guess), and how fast
// the changes of the last sweeps shrink or grow. Information only: never
// an error and never a transcript line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/RunHistory.h"

// Whether |Row[Diagonal]| > the sum of |Row[j]| over the other j of
// Row[0..Count-1], decided exactly (a tie is not dominant).
bool StrictlyDominant(const double* Row, int Count, int Diagonal);

// Ratios of successive largest changes taken for the rate.
inline constexpr int RateSweeps = 5;

struct TSystemCheck {
  std::int32_t Order = 0;
  // Row i (0-based) is strictly diagonally dominant.
  std::vector<bool> Dominant;
  // The median of the last (up to RateSweeps) ratios change[k] /
  // change[k-1] of successive sweeps whose changes are finite and not zero;
  // RateCount says how many, none when fewer than two such sweeps.
  int RateCount = 0;
  double Rate = 0;
  // The last sweep changed no component (the sweeps have settled exactly).
  bool Settled = false;

  bool AllDominant() const;
};

TSystemCheck CheckSystem(const TRunStart& Start, const TRunHistory& History);

// The check in words, a line each, numbers as the transcript writes them:
// "A matriz é estritamente diagonal dominante: as iterações convergem para
// qualquer solução inicial.", the dominant rows, the rate.
std::vector<std::string> CheckLines(const TSystemCheck& Check, char32_t Separator);
