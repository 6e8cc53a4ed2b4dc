#include "history/RunHistory.h"

#include <cfloat>
#include <cmath>
#include <memory>

#include "Errors.h"
#include "arithmetic/Arithmetic.h"
#include "numbers/NumberText.h"
#include "sweeps/SweepReference.h"

namespace {

// Value rounded to double, +infinity beyond the double range: a history
// shows such a value, where a sweep would raise.
double ToDoubleOrInfinity(Extended Value)
{
  return Abs(Value) < DoubleOverflowBound ? RoundToDouble(Value) : HUGE_VAL;
}

// The residual of the iterate in System, as TSweepRecord says.
double Residual(const TLinearSystem& System)
{
  double Largest = 0;
  for (int I = 1; I <= System.Order; ++I) {
    double Sum = +0.0;
    bool Finite = true;
    for (int J = 1; J <= System.Order && Finite; ++J)
      Finite = ExactTerm(Sum, System.A[I][J], System.X[J], Sum);
    const double Row =
        Finite ? std::fabs(ToDoubleOrInfinity(Extended(System.B[I]) - Extended(Sum))) : HUGE_VAL;
    if (Row > Largest)
      Largest = Row;
  }
  return Largest;
}

TSweepRecord Record(const TLinearSystem& System, double Change)
{
  TSweepRecord Sweep;
  Sweep.Sweep = System.SweepCount;
  Sweep.X.assign(System.X + 1, System.X + 1 + System.Order);
  Sweep.Change = Change;
  Sweep.Residual = Residual(System);
  return Sweep;
}

// One sweep of the reference, as ExactSweep makes it (the same row sums,
// quotients and order, the overflow tests skipped where Limit shows none
// can fail), returning the largest change.
double RecordingSweep(TLinearSystem& System, TRowSumLimit& Limit)
{
  Extended Largest = Extended(0.0);
  for (int I = 1; I <= System.Order; ++I) {
    // Steps 1-2: the row sum.
    const double Sum = ExactRowSum(System.A[I], System.X, I, System.Order,
                                   !(Limit.LargestX <= Limit.LargestSafeX));
    System.RowSum[I] = Sum;
    // Step 3.
    const double Previous = System.X[I];
    System.PreviousX = Previous;
    // Step 4.
    const double Next = ExactComponent(System.B[I], Sum, System.A[I][I]);
    System.X[I] = Next;
    if (Abs(Extended(Next)) > Limit.LargestX)
      Limit.LargestX = Abs(Extended(Next));
    // Step 5's change, unrounded.
    const Extended Change = Abs(Extended(Previous) - Extended(Next));
    if (Change > Largest)
      Largest = Change;
    if (ExactChangeBelow(Previous, Next, System.Tolerance))
      ++System.ConvergedCount;
  }
  return ToDoubleOrInfinity(Largest);
}

}  // namespace

TRunStart CaptureRunStart(const TLinearSystem& System)
{
  TRunStart Start;
  Start.Order = System.Order;
  Start.MaxIterations = System.MaxIterations;
  Start.Tolerance = System.Tolerance;
  for (int I = 1; I <= System.Order && System.Order <= MaxOrder; ++I) {
    Start.A.insert(Start.A.end(), System.A[I] + 1, System.A[I] + 1 + System.Order);
    Start.B.push_back(System.B[I]);
    Start.X.push_back(System.X[I]);
  }
  return Start;
}

bool TRunHistory::Omitted() const
{
  return !Sweeps.empty() && std::int64_t(Sweeps.size()) < std::int64_t(SweepCount) + 1;
}

TRunHistory ReplayRun(const TRunStart& Start, std::int32_t SweepCount, TSweepMonitor* Monitor)
{
  TRunHistory History;
  if (Start.Order < 1 || Start.Order > MaxOrder)
    return History;
  History.Order = Start.Order;
  History.SweepCount = SweepCount > 0 ? SweepCount : 0;

  // Step 1: the record as the run's sweeps found it (80 KB: on the heap).
  const auto System = std::make_unique<TLinearSystem>();
  const int Order = Start.Order;
  System->Order = Order;
  System->MaxIterations = History.SweepCount;
  System->Tolerance = Start.Tolerance;
  for (int I = 1; I <= Order; ++I) {
    for (int J = 1; J <= Order; ++J)
      System->A[I][J] = Start.A[std::size_t(I - 1) * Order + (J - 1)];
    System->B[I] = Start.B[I - 1];
    System->X[I] = Start.X[I - 1];
  }

  // Step 2: sweep 0, then each sweep of the run. Only the sweeps kept need
  // their residual, the dearest part.
  System->SweepCount = 0;
  History.Sweeps.push_back(Record(*System, 0));
  const std::int64_t FirstOfLast = std::int64_t(History.SweepCount) - HistoryLastSweeps + 1;
  TRowSumLimit Limit = RowSumLimit(*System);
  // The monitor is asked after about LookTerms terms (a residual's too), a
  // sixteenth of what Iterate sweeps between two looks: the replay stops
  // and gives the page its turn as often, though each sweep costs more.
  constexpr std::int64_t LookTerms = std::int64_t(1) << 14;
  std::int64_t Terms = 0;
  for (std::int32_t K = 1; K <= History.SweepCount; ++K) {
    System->ConvergedCount = 0;
    const double Change = RecordingSweep(*System, Limit);
    ++System->SweepCount;
    Terms += std::int64_t(Order) * Order;
    if (K <= HistoryFirstSweeps || K >= FirstOfLast) {
      History.Sweeps.push_back(Record(*System, Change));
      Terms += std::int64_t(Order) * Order;
    }
    if (Terms >= LookTerms && K < History.SweepCount && Monitor != nullptr) {
      Terms = 0;
      if (!Monitor->ContinueSweeps(K, History.SweepCount))
        throw EIterationStopped(K);
    }
  }
  return History;
}

std::string HistoryNumberText(double Value, char32_t Separator)
{
  if (std::isinf(Value))
    return (Value < 0 ? "<" : ">") + RealText(Value < 0 ? -DBL_MAX : DBL_MAX, Separator);
  return RealText(Value, Separator);
}

std::string HistoryCsv(const TRunHistory& History, char32_t Separator)
{
  const char Field = Separator == U',' ? ';' : ',';
  std::string Csv = "sweep";
  for (int I = 1; I <= History.Order; ++I)
    Csv += Field + ("x" + IntegerText(I));
  Csv += Field;
  Csv += "change";
  Csv += Field;
  Csv += "residual\n";
  for (const TSweepRecord& Sweep : History.Sweeps) {
    Csv += IntegerText(Sweep.Sweep);
    for (const double X : Sweep.X)
      Csv += Field + HistoryNumberText(X, Separator);
    Csv += Field;
    if (Sweep.Sweep > 0)
      Csv += HistoryNumberText(Sweep.Change, Separator);
    Csv += Field + HistoryNumberText(Sweep.Residual, Separator);
    Csv += '\n';
  }
  return Csv;
}
