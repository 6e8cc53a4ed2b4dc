// The reference sweeps: every term, difference and quotient evaluated with
// the extended type and rounded to double where it is stored.
#include <cmath>

#include "Errors.h"
#include "arithmetic/Arithmetic.h"
#include "sweeps/SweepDriver.h"
#include "sweeps/SweepReference.h"

namespace {

// One term of a row sum: the product stays extended, the sum is rounded to
// double when it is stored. (The operations inlined into it: the software
// type's values then stay in registers, where each call would pass them
// through memory.)
template <bool Checked>
[[gnu::flatten]] double AddTerm(double Sum, double A, double X)
{
  const Extended Value = Extended(Sum) + Extended(A) * Extended(X);
  return Checked ? StoreDouble(Value) : RoundToDouble(Value);
}

// Step 2 of a row: the sum over j != i of A[i][j]·X[j]. The two loops skip
// exactly the diagonal and nothing else (a zero coefficient still counts).
template <bool Checked>
double RowSum(const double* Row, const double* X, int I, int Order)
{
  double Sum = +0.0;
  for (int J = 1; J < I; ++J)
    Sum = AddTerm<Checked>(Sum, Row[J], X[J]);
  for (int J = I + 1; J <= Order; ++J)
    Sum = AddTerm<Checked>(Sum, Row[J], X[J]);
  return Sum;
}

// Step 4 of a row: the difference stays extended, the quotient is stored.
double NewComponent(double B, double Sum, double Diagonal)
{
  const Extended Difference = Extended(B) - Extended(Sum);
  if (Diagonal == 0) [[unlikely]] {
    if (Difference != Extended(0.0))
      throw EZeroDivide();
    throw EInvalidOp();
  }
  return StoreDouble(Difference / Extended(Diagonal));
}

// Step 5 of a row: the change is compared unrounded.
bool ChangeBelow(double Previous, double Next, double Tolerance)
{
  const Extended Change = Extended(Previous) - Extended(Next);
  return Abs(Change) < Extended(Tolerance);
}

// The larger of Largest and Value, Largest where Value is a NaN (as fmax,
// whose library call took longer than the comparison).
inline double Larger(double Largest, double Value)
{
  return Value > Largest ? Value : Largest;
}

}  // namespace

TRowSumLimit RowSumLimit(double LargestX, double LargestSafeX)
{
  TRowSumLimit Limit;
  Limit.LargestSafeX = Extended(LargestSafeX);
  Limit.LargestX = Extended(LargestX);
  return Limit;
}

void ExactSweep(TLinearSystem& System, TRowSumLimit& Limit)
{
  const int Order = System.Order;
  for (int I = 1; I <= Order; ++I) {
    const double* Row = System.A[I];
    // Steps 1-2: the row sum, tested for overflow only where it could occur.
    const double Sum = Limit.LargestX <= Limit.LargestSafeX ? RowSum<false>(Row, System.X, I, Order)
                                                            : RowSum<true>(Row, System.X, I, Order);
    System.RowSum[I] = Sum;
    // Step 3: remember the old component.
    const double Previous = System.X[I];
    System.PreviousX = Previous;
    // Step 4: the new component.
    const double Next = NewComponent(System.B[I], Sum, Row[I]);
    System.X[I] = Next;
    if (Abs(Extended(Next)) > Limit.LargestX)
      Limit.LargestX = Abs(Extended(Next));
    // Step 5.
    if (ChangeBelow(Previous, Next, System.Tolerance))
      ++System.ConvergedCount;
  }
}

TRowSumLimit RowSumLimit(const TLinearSystem& System)
{
  return RowSumLimit(LargestMagnitude(System.X, 1, System.Order), LargestSafeX(System));
}

void Sweep(TLinearSystem& System)
{
  TRowSumLimit Limit = RowSumLimit(System);
  ExactSweep(System, Limit);
}

void IterateReference(TLinearSystem& System, TSweepMonitor* Monitor, TSweepObserver* Observer)
{
  TRowSumLimit Limit;
  if (System.Order >= 0)
    Limit = RowSumLimit(System);
  RunSweeps(System, Monitor, Observer, [&] { ExactSweep(System, Limit); });
}

double LargestSafeX(const TLinearSystem& System)
{
  // Order × max|A| is within 2^-52 of itself and so is the quotient: far
  // less than the factor 2 below 2^1000 (no partial row sum of at most 100
  // terms comes near 2^1024 below that bound).
  double LargestA = 0;
  for (int I = 1; I <= System.Order; ++I)
    LargestA = Larger(LargestA, LargestMagnitude(System.A[I], 1, System.Order));
  return LargestA == 0 ? 0x1p999 : 0x1p999 / (LargestA * System.Order);
}

double LargestMagnitude(const double* Values, int From, int To)
{
  // Four running maxima, so that the comparisons do not wait for one
  // another: the largest is the same in any order.
  double Largest[4] = {0, 0, 0, 0};
  int K = From;
  for (; K + 3 <= To; K += 4)
    for (int Lane = 0; Lane < 4; ++Lane)
      Largest[Lane] = Larger(Largest[Lane], std::fabs(Values[K + Lane]));
  for (; K <= To; ++K)
    Largest[0] = Larger(Largest[0], std::fabs(Values[K]));
  return Larger(Larger(Largest[0], Largest[1]), Larger(Largest[2], Largest[3]));
}

double ExactSweep(TLinearSystem& System, double LargestX, double LargestSafeX)
{
  TRowSumLimit Limit = RowSumLimit(LargestX, LargestSafeX);
  ExactSweep(System, Limit);
  return RoundToDouble(Limit.LargestX);
}

double ExactRowSum(const double* Row, const double* X, int I, int Order, bool MayOverflow)
{
  return MayOverflow ? RowSum<true>(Row, X, I, Order) : RowSum<false>(Row, X, I, Order);
}

double ExactRowTail(const double* Row, const double* X, int From, int To, double Sum)
{
  for (int J = From; J <= To; ++J)
    Sum = AddTerm<true>(Sum, Row[J], X[J]);
  return Sum;
}

[[gnu::flatten]] bool ExactTerm(double Sum, double A, double X, double& Result)
{
  const Extended Value = Extended(Sum) + Extended(A) * Extended(X);
  if (!(Abs(Value) < DoubleOverflowBound))
    return false;
  Result = RoundToDouble(Value);
  return true;
}

double ExactComponent(double B, double Sum, double Diagonal)
{
  return NewComponent(B, Sum, Diagonal);
}

bool ExactChangeBelow(double Previous, double Next, double Tolerance)
{
  return ChangeBelow(Previous, Next, Tolerance);
}
