#include "LinearSystem.h"

#include "Arithmetic.h"
#include "Errors.h"

TLinearSystem LinearSystem{};

namespace {

// While Order × max|A| × max|X| stays below this, no partial row sum can
// come near the double range (the roundings of at most 100 terms add far
// less than a factor 2), so those sums need no overflow test.
const Extended SafeRowSumBound = Extended(0x1p1000);

// What a sweep needs to know to skip the row sums' overflow tests.
struct TRowSumLimit {
  // max|X| may not exceed this for the tests to be skipped.
  Extended LargestSafeX;
  // An upper bound of max|X| over the current iterate.
  Extended LargestX;
};

// Step 2 of a row: the sum over j != i of A[i][j]·X[j]. The product stays
// extended, the sum is rounded to double at each store. The two loops skip
// exactly the diagonal and nothing else (a zero coefficient still counts).
template <bool Checked>
double RowSum(const double* Row, const double* X, int I, int Order)
{
  double Sum = +0.0;
  for (int J = 1; J < I; ++J) {
    const Extended Value = Extended(Sum) + Extended(Row[J]) * Extended(X[J]);
    Sum = Checked ? StoreDouble(Value) : RoundToDouble(Value);
  }
  for (int J = I + 1; J <= Order; ++J) {
    const Extended Value = Extended(Sum) + Extended(Row[J]) * Extended(X[J]);
    Sum = Checked ? StoreDouble(Value) : RoundToDouble(Value);
  }
  return Sum;
}

Extended LargestMagnitude(const double* Values, int From, int To)
{
  Extended Largest = Extended(0.0);
  for (int K = From; K <= To; ++K)
    if (Abs(Extended(Values[K])) > Largest)
      Largest = Abs(Extended(Values[K]));
  return Largest;
}

TRowSumLimit RowSumLimit(const TLinearSystem& System)
{
  Extended LargestA = Extended(0.0);
  for (int I = 1; I <= System.Order; ++I) {
    const Extended Row = LargestMagnitude(System.A[I], 1, System.Order);
    if (Row > LargestA)
      LargestA = Row;
  }
  TRowSumLimit Limit;
  // Halved, so that the rounding of this quotient cannot matter.
  Limit.LargestSafeX = LargestA == Extended(0.0) ? SafeRowSumBound
                                                 : SafeRowSumBound / Extended(2.0) /
                                                       (LargestA * Extended(double(System.Order)));
  Limit.LargestX = LargestMagnitude(System.X, 1, System.Order);
  return Limit;
}

// When to look in on the monitor: after about TermsBetweenLooks terms
// (a millisecond or so of sweeps), counted per sweep, so that no clock is
// read and no call is made inside the sweeps of a small order.
class TMonitorSchedule {
public:
  explicit TMonitorSchedule(std::int32_t Order)
      : TermsPerSweep(Order > 0 ? std::int64_t(Order) * Order : 1)
  {
  }

  bool Due()
  {
    Left -= TermsPerSweep;
    if (Left > 0)
      return false;
    Left = TermsBetweenLooks;
    return true;
  }

private:
  static constexpr std::int64_t TermsBetweenLooks = std::int64_t(1) << 18;
  std::int64_t TermsPerSweep;
  std::int64_t Left = TermsBetweenLooks;
};

void SweepRows(TLinearSystem& System, TRowSumLimit& Limit)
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
    // Step 4: the new component; the difference stays extended.
    const Extended Difference = Extended(System.B[I]) - Extended(Sum);
    const double Diagonal = Row[I];
    if (Diagonal == 0) [[unlikely]] {
      if (Difference != Extended(0.0))
        throw EZeroDivide();
      throw EInvalidOp();
    }
    const double Next = StoreDouble(Difference / Extended(Diagonal));
    System.X[I] = Next;
    if (Abs(Extended(Next)) > Limit.LargestX)
      Limit.LargestX = Abs(Extended(Next));
    // Step 5: the change is compared unrounded.
    const Extended Change = Extended(Previous) - Extended(Next);
    if (Abs(Change) < Extended(System.Tolerance))
      ++System.ConvergedCount;
  }
}

}  // namespace

void Sweep(TLinearSystem& System)
{
  TRowSumLimit Limit = RowSumLimit(System);
  SweepRows(System, Limit);
}

void Iterate(TLinearSystem& System, TSweepMonitor* Monitor)
{
  // Step 1.
  System.SweepCount = 0;
  // A negative order makes every sweep empty and never meets the stop test:
  // count the sweeps without making them (up to 2^31 - 1 of them).
  if (System.Order < 0) {
    if (System.MaxIterations > 0) {
      System.ConvergedCount = 0;
      System.SweepCount = System.MaxIterations;
    }
    return;
  }
  TRowSumLimit Limit = RowSumLimit(System);
  TMonitorSchedule Schedule(System.Order);
  // Step 2: a 64-bit counter, so that MaxIterations = 2147483647 ends.
  for (std::int64_t K = 1; K <= System.MaxIterations; ++K) {
    System.ConvergedCount = 0;
    SweepRows(System, Limit);
    ++System.SweepCount;
    if (System.ConvergedCount == System.Order)
      return;
    if (Schedule.Due() && Monitor != nullptr &&
        !Monitor->ContinueSweeps(System.SweepCount, System.MaxIterations))
      throw EIterationStopped(System.SweepCount);
  }
}
