// A check of the system beside the run, as the course teaches it: the row,
// column and Sassenfeld criteria with their values, the spectral radii of
// the Gauss–Seidel and Jacobi iteration matrices, the update order these
// sweeps follow, a row order that makes the matrix dominant, how the run
// ended and how fast the changes of its last sweeps shrink or grow.
// Information only: never an error and never a transcript line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/Criteria.h"
#include "history/RunHistory.h"
#include "history/RunOutcome.h"
#include "history/SpectralRadius.h"

// Whether |Row[Diagonal]| > the sum of |Row[j]| over the other j of
// Row[0..Count-1], decided exactly (a tie is not dominant).
bool StrictlyDominant(const double* Row, int Count, int Diagonal);

// Ratios of successive largest changes taken for the rate.
inline constexpr int RateSweeps = 5;

// Where a floating-point error arose in its row.
enum class TErrorStep {
  None,       // not known
  RowSum,     // the row's sum beyond the double range
  Component,  // the new component: a zero diagonal, or beyond the range
};

// How the run ended, with what the front end did not know: the failing
// row, the last change, the sweeps still needed.
struct TRunEnding {
  TRunEndKind Kind = TRunEndKind::Limit;
  std::int32_t SweepCount = 0;  // the complete sweeps
  std::int32_t MaxIterations = 0;
  double Tolerance = 0;
  // The last complete sweep's largest change (the history's; +infinity
  // beyond the range); NaN where no sweep was made.
  double LastChange = 0;
  // Where the tolerance was not met and ρ of Gauss–Seidel's matrix is
  // below 1: about how many more sweeps would bring the largest change
  // below the tolerance, the least k >= 1 with LastChange·ρ^k < Tolerance;
  // NaN otherwise.
  double SweepsToGo = 0;
  // A floating-point error (Kind Error): its message, the sweep it ended
  // (SweepCount + 1), the 1-based row (0 where not known) and the step.
  std::string Error;
  std::int32_t ErrorSweep = 0;
  std::int32_t ErrorRow = 0;
  TErrorStep ErrorStep = TErrorStep::None;
};

// How fast the largest changes of a history's last sweeps shrink or grow:
// the median of the last (up to RateSweeps) ratios change[k] /
// change[k-1] of successive sweeps whose changes are finite and not zero,
// of an even count the lower of the two in the middle; Count says how
// many ratios, 0 (no Value) when fewer than two such sweeps. A ratio is
// +infinity where it is beyond the double range. The check's rate and each
// method's observed rate beside the spectral radii.
struct TChangeRate {
  int Count = 0;
  double Value = 0;
};
TChangeRate ChangeRate(const TRunHistory& History);

struct TSystemCheck {
  // The run's order as it was answered (0 or below: no equations).
  std::int32_t Order = 0;
  // There is a system to check: 1 <= Order <= MaxOrder and the run
  // reached its sweeps. Without one every vector below is empty.
  bool HasSystem = false;
  // Row i (0-based) is strictly diagonally dominant.
  std::vector<bool> Dominant;
  // The 0-based rows whose diagonal is zero.
  std::vector<int> ZeroDiagonal;
  TCriterion Rows, Columns, Sassenfeld;
  TSpectralRadius GaussSeidel, Jacobi;
  // DominantRowOrder: empty where no order makes the matrix dominant.
  std::vector<int> RowOrder;
  TRunEnding Ending;
  // ChangeRate of the run's history: its Count and Value.
  int RateCount = 0;
  double Rate = 0;
  // The last sweep changed no component (the sweeps have settled exactly).
  bool Settled = false;

  bool AllDominant() const;
};

// The check of the run that Start began, with its History (ReplayRun's).
// Outcome, where the front end gives it, says how the run ended; without
// it the history tells: the stop test of the last sweep, the sweep limit,
// and a failing next sweep (replayed) against a stop. A run that ended
// before its sweeps takes an empty Start and History, and its Outcome.
TSystemCheck CheckSystem(const TRunStart& Start, const TRunHistory& History,
                         const TRunOutcome* Outcome = nullptr);

// The check in words, a line each, Portuguese, numbers as the transcript
// writes them with Separator ("≈" before an approximation): first "A matriz
// é estritamente diagonal dominante: as iterações convergem para qualquer
// solução inicial." or what holds instead, the dominant rows, the criteria
// with their values, both spectral radii, the update order, a row order,
// the end of the run, last the rate. Never an empty list.
std::vector<std::string> CheckLines(const TSystemCheck& Check, char32_t Separator);
