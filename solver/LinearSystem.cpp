#include "LinearSystem.h"

#include "Arithmetic.h"

TLinearSystem LinearSystem{};

void Sweep(TLinearSystem& System)
{
  const int Order = System.Order;
  for (int I = 1; I <= Order; ++I) {
    const double* Row = System.A[I];
    // Step 1: the row sum starts at +0.
    double Sum = +0.0;
    // Step 2: add every off-diagonal term. The product stays extended, the
    // sum is rounded to double at each store. The two loops skip exactly
    // the diagonal and nothing else (a zero coefficient still counts).
    for (int J = 1; J < I; ++J)
      Sum = StoreDouble(Extended(Sum) + Extended(Row[J]) * Extended(System.X[J]));
    for (int J = I + 1; J <= Order; ++J)
      Sum = StoreDouble(Extended(Sum) + Extended(Row[J]) * Extended(System.X[J]));
    System.RowSum[I] = Sum;
    // Step 3: remember the old component.
    const double Previous = System.X[I];
    System.PreviousX = Previous;
    // Step 4: the new component; the difference stays extended.
    const Extended Difference = Extended(System.B[I]) - Extended(Sum);
    const double Diagonal = Row[I];
    if (Diagonal == 0) [[unlikely]] {
      if (Difference != 0)
        throw EZeroDivide();
      throw EInvalidOp();
    }
    const double Next = StoreDouble(Difference / Extended(Diagonal));
    System.X[I] = Next;
    // Step 5: the change is compared unrounded.
    const Extended Change = Extended(Previous) - Extended(Next);
    if ((Change < 0 ? -Change : Change) < Extended(System.Tolerance))
      ++System.ConvergedCount;
  }
}

void Iterate(TLinearSystem& System)
{
  // Step 1.
  System.SweepCount = 0;
  // Step 2: a 64-bit counter, so that MaxIterations = 2147483647 ends.
  for (std::int64_t K = 1; K <= System.MaxIterations; ++K) {
    System.ConvergedCount = 0;
    Sweep(System);
    ++System.SweepCount;
    if (System.ConvergedCount == System.Order)
      return;
  }
}
