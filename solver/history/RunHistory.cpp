#include "history/RunHistory.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "Errors.h"
#include "arithmetic/Arithmetic.h"
#include "arithmetic/FloatEnvironment.h"
#include "history/ResidualTerm.h"
#include "numbers/NumberText.h"
#include "sweeps/Iterate.h"
#include "sweeps/SweepReference.h"

namespace {

// Row I's sum over every j, the diagonal term included, as TSweepRecord's
// residual makes it; false where a partial sum is beyond the double range.
bool CheckedFullRowSum(const TLinearSystem& System, int I, double& Sum)
{
  Sum = +0.0;
  bool Finite = true;
  for (int J = 1; J <= System.Order && Finite; ++J)
    Finite = ExactTerm(Sum, System.A[I][J], System.X[J], Sum);
  return Finite;
}

// The same for rows I..I+3, which no partial sum can take beyond the double
// range: four chains side by side, each waiting less on its own stores.
[[gnu::flatten]] void FourFullRowSums(const TLinearSystem& System, int I, double (&Sums)[4])
{
  double Sum0 = +0.0, Sum1 = +0.0, Sum2 = +0.0, Sum3 = +0.0;
  for (int J = 1; J <= System.Order; ++J) {
    const double X = System.X[J];
    Sum0 = SafeTerm(Sum0, System.A[I][J], X);
    Sum1 = SafeTerm(Sum1, System.A[I + 1][J], X);
    Sum2 = SafeTerm(Sum2, System.A[I + 2][J], X);
    Sum3 = SafeTerm(Sum3, System.A[I + 3][J], X);
  }
  Sums[0] = Sum0;
  Sums[1] = Sum1;
  Sums[2] = Sum2;
  Sums[3] = Sum3;
}

// The residual of the iterate in System, as TSweepRecord says. While
// max|x| is at most LargestSafeX (see SweepReference.h) no partial sum can
// leave the double range, and the rows need no overflow tests.
double Residual(const TLinearSystem& System, double LargestSafeX)
{
  const int Order = System.Order;
  const bool Safe = LargestMagnitude(System.X, 1, Order) <= LargestSafeX;
  double Largest = 0;
  const auto Row = [&](int I, double Sum, bool Finite) {
    const double Value =
        Finite ? std::fabs(ToDoubleOrInfinity(Extended(System.B[I]) - Extended(Sum))) : HUGE_VAL;
    if (Value > Largest)
      Largest = Value;
  };
  int I = 1;
  if (Safe) {
    for (; I + 3 <= Order; I += 4) {
      double Sums[4];
      FourFullRowSums(System, I, Sums);
      for (int K = 0; K < 4; ++K)
        Row(I + K, Sums[K], true);
    }
  }
  for (; I <= Order; ++I) {
    double Sum;
    const bool Finite = CheckedFullRowSum(System, I, Sum);
    Row(I, Sum, Finite);
  }
  return Largest;
}

// The largest of |x[i]|, and the relative change of Change against it.
double RelativeChange(const TLinearSystem& System, double Change)
{
  double Largest = 0;
  for (int I = 1; I <= System.Order; ++I)
    Largest = std::fmax(Largest, std::fabs(System.X[I]));
  return Largest == 0 ? std::nan("") : Change / Largest;
}

TSweepRecord Record(const TLinearSystem& System, double Change, double LargestSafeX)
{
  TSweepRecord Sweep;
  Sweep.Sweep = System.SweepCount;
  Sweep.X.assign(System.X + 1, System.X + 1 + System.Order);
  Sweep.Change = Change;
  Sweep.RelativeChange = System.SweepCount == 0 ? std::nan("") : RelativeChange(System, Change);
  Sweep.Residual = Residual(System, LargestSafeX);
  return Sweep;
}

// Records the sweeps the history keeps as the sweeps end. Sweep k's
// change of row i is |x[i] before the sweep - x[i] after it|: the previous
// value that the stop test compares is the one the sweep before left, as
// the update is in place. The iterate before a kept sweep is copied, the
// others are not looked at.
class TRecorder final : public TSweepObserver {
public:
  TRecorder(TRunHistory& History, const TLinearSystem& System, TSweepMonitor* Monitor)
      : History(History), Monitor(Monitor),
        FirstOfLast(std::int64_t(History.SweepCount) - HistoryLastSweeps + 1),
        SafeX(LargestSafeX(System))
  {
    History.Sweeps.push_back(Record(System, 0, SafeX));
    Before.assign(System.X + 1, System.X + 1 + System.Order);
  }

  void SweepDone(const TLinearSystem& System) override
  {
    const std::int32_t K = System.SweepCount;
    if (Kept(K)) {
      Extended Largest = Extended(0.0);
      for (int I = 1; I <= System.Order; ++I) {
        const Extended Change = Abs(Extended(Before[std::size_t(I - 1)]) - Extended(System.X[I]));
        if (Change > Largest)
          Largest = Change;
      }
      History.Sweeps.push_back(Record(System, ToDoubleOrInfinity(Largest), SafeX));
      // A record's residual costs as much as a sweep of the reference:
      // the monitor is asked after about LookTerms of them.
      Terms += std::int64_t(System.Order) * System.Order;
      if (Terms >= LookTerms && K < History.SweepCount && Monitor != nullptr) {
        Terms = 0;
        if (!Monitor->ContinueSweeps(K, History.SweepCount))
          throw EIterationStopped(K);
      }
    }
    if (Kept(std::int64_t(K) + 1))
      std::copy(System.X + 1, System.X + 1 + System.Order, Before.begin());
  }

private:
  static constexpr std::int64_t LookTerms = std::int64_t(1) << 14;

  bool Kept(std::int64_t Sweep) const
  {
    return Sweep <= History.SweepCount && (Sweep <= HistoryFirstSweeps || Sweep >= FirstOfLast);
  }

  TRunHistory& History;
  TSweepMonitor* Monitor;
  const std::int64_t FirstOfLast;
  // The residuals' bound of max|x| (SweepReference.h).
  const double SafeX;
  std::vector<double> Before;
  std::int64_t Terms = 0;
};

// The replay's record, and the sweeps: Sweeps(System, Observer) makes
// System.MaxIterations sweeps with Observer looking on.
template <class TSweeps>
TRunHistory Replay(const TRunStart& Start, std::int32_t SweepCount, TSweepMonitor* Monitor,
                   TSweeps&& Sweeps)
{
  TRunHistory History;
  if (Start.Order < 1 || Start.Order > MaxOrder)
    return History;
  History.Order = Start.Order;
  History.SweepCount = SweepCount > 0 ? SweepCount : 0;
  // The run's sweeps' environment, so that the bits are the run's.
  TFloatEnvironmentGuard Guard;

  // Step 1: the record as the run's sweeps found it. The stop test passes
  // no row (a tolerance of 0), so that exactly the run's complete sweeps
  // are made; it changes no iterate.
  const auto System = RecordFromStart(Start);
  System->MaxIterations = History.SweepCount;
  System->Tolerance = 0;

  // Step 2: sweep 0, then the run's sweeps, the kept ones recorded.
  System->SweepCount = 0;
  TRecorder Recorder(History, *System, Monitor);
  Sweeps(*System, &Recorder);
  return History;
}

}  // namespace

double ToDoubleOrInfinity(Extended Value)
{
  return Abs(Value) < DoubleOverflowBound ? RoundToDouble(Value) : HUGE_VAL;
}

std::unique_ptr<TLinearSystem> RecordFromStart(const TRunStart& Start)
{
  auto System = std::make_unique<TLinearSystem>();
  const int Order = Start.Order;
  System->Order = Order;
  System->MaxIterations = Start.MaxIterations;
  System->Tolerance = Start.Tolerance;
  for (int I = 1; I <= Order; ++I) {
    for (int J = 1; J <= Order; ++J)
      System->A[I][J] = Start.A[std::size_t(I - 1) * Order + (J - 1)];
    System->B[I] = Start.B[std::size_t(I - 1)];
    System->X[I] = Start.X[std::size_t(I - 1)];
  }
  return System;
}

void TKeptSweeps::Keep(std::int64_t Sweep, const TLinearSystem& System, double Change)
{
  const double *From = System.X + 1, *To = System.X + 1 + System.Order;
  if (Sweep <= HistoryFirstSweeps) {
    First.push_back({std::int32_t(Sweep), {From, To}, Change});
  } else if (Ring.size() < std::size_t(HistoryLastSweeps)) {
    Ring.push_back({std::int32_t(Sweep), {From, To}, Change});
  } else {
    // The oldest of the last sweeps gives its room to the newest.
    TKept& Room = Ring[Oldest++ % Ring.size()];
    Room.Sweep = std::int32_t(Sweep);
    Room.X.assign(From, To);
    Room.Change = Change;
  }
}

TSweepRecord RecordOf(const TLinearSystem& System, double Change, double LargestSafeX)
{
  return Record(System, Change, LargestSafeX);
}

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
  return Replay(Start, SweepCount, Monitor, [&](TLinearSystem& System, TSweepObserver* Observer) {
    Iterate(System, Monitor, Observer);
  });
}

TRunHistory ReplayRunWith(TSweepKernel Kernel, const TRunStart& Start, std::int32_t SweepCount,
                          TSweepMonitor* Monitor, bool ProofsFail)
{
  return Replay(Start, SweepCount, Monitor, [&](TLinearSystem& System, TSweepObserver* Observer) {
    IterateWith(Kernel, System, Monitor, ProofsFail, nullptr, Observer);
  });
}

std::string HistoryNumberText(double Value, char32_t Separator)
{
  if (std::isnan(Value))
    return "";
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
  Csv += "residual";
  Csv += Field;
  Csv += "relative_change\n";
  for (const TSweepRecord& Sweep : History.Sweeps) {
    Csv += IntegerText(Sweep.Sweep);
    for (const double X : Sweep.X)
      Csv += Field + HistoryNumberText(X, Separator);
    Csv += Field;
    if (Sweep.Sweep > 0)
      Csv += HistoryNumberText(Sweep.Change, Separator);
    Csv += Field + HistoryNumberText(Sweep.Residual, Separator);
    Csv += Field + HistoryNumberText(Sweep.RelativeChange, Separator);
    Csv += '\n';
  }
  return Csv;
}
