// The sufficient criteria of convergence that the course teaches, each
// value the exact quotient of the system's doubles rounded once to double
// and each verdict decided on the exact values: the row criterion, the
// column criterion and Sassenfeld's.
#pragma once

#include <vector>

// One criterion: a value a row (or column) and whether it holds.
struct TCriterion {
  // The values, 0-based: the exact value rounded to nearest double (ties
  // to even); +infinity beyond the double range; NaN where there is no
  // value (a zero diagonal, and for Sassenfeld every row after it).
  std::vector<double> Values;
  // Values[i] is the exact value and its text with 15 significant digits
  // writes it exactly (then it is shown with "=", otherwise with "≈").
  std::vector<bool> Exact;
  // Every value is strictly below 1, decided exactly: a maximum equal to 1
  // does not hold, and neither does a criterion with a value missing.
  bool Holds = false;
};

// A is Order × Order, row by row (0-based), finite doubles; Order >= 1.

// αi = Σ(j≠i) |aij| / |aii|.
TCriterion RowCriterion(int Order, const std::vector<double>& A);
// α'j = Σ(i≠j) |aij| / |ajj|.
TCriterion ColumnCriterion(int Order, const std::vector<double>& A);
// β1 = Σ(j>1) |a1j| / |a11|; βi = (Σ(j<i) |aij|·βj + Σ(j>i) |aij|) / |aii|,
// with the exact βj (never a rounded one) in the later rows.
TCriterion SassenfeldCriterion(int Order, const std::vector<double>& A);

// Whether RealText (15 significant digits) writes Value exactly: its
// decimal expansion has at most 15 significant digits. 0,25 -> true,
// 0.1 (the double) -> false, 1E300 -> false (the double is not 10^300).
bool WrittenExactly(double Value);
