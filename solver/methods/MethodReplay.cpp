#include "methods/MethodReplay.h"

#include <cmath>
#include <deque>
#include <memory>

#include "Errors.h"
#include "arithmetic/Arithmetic.h"
#include "arithmetic/FloatEnvironment.h"
#include "sweeps/SweepDriver.h"
#include "sweeps/SweepReference.h"

namespace {

// A sweep past the first kept ones, held until the end shows whether it is
// one of the last: its iterate and change, its residual made only then.
struct TLaterSweep {
  std::int32_t Sweep;
  std::vector<double> X;
  double Change;
};

// SOR's new value of a row: ω·q + (1 - ω)·Previous, q the unrounded
// quotient; raises as the run's quotient does (a zero diagonal) and
// EOverflow at the store.
double RelaxedComponent(double B, double Sum, double Diagonal, double Previous, double Omega)
{
  const Extended Difference = Extended(B) - Extended(Sum);
  if (Diagonal == 0) {
    if (Difference != Extended(0.0))
      throw EZeroDivide();
    throw EInvalidOp();
  }
  const Extended Quotient = Difference / Extended(Diagonal);
  const Extended Rest = Extended(1.0) - Extended(Omega);
  return StoreDouble(Extended(Omega) * Quotient + Rest * Extended(Previous));
}

}  // namespace

const char* MethodName(TMethod Method)
{
  switch (Method) {
  case TMethod::Jacobi:
    return "jacobi";
  case TMethod::Sor:
    return "sor";
  default:
    return "gauss-seidel";
  }
}

bool MethodFromName(const std::string& Name, TMethod& Method)
{
  for (const TMethod Each : {TMethod::GaussSeidel, TMethod::Jacobi, TMethod::Sor})
    if (Name == MethodName(Each)) {
      Method = Each;
      return true;
    }
  return false;
}

bool ValidOmega(double Omega)
{
  return Omega > 0 && Omega < 2;
}

TMethodReplay ReplayMethod(TMethod Method, double Omega, const TRunStart& Start,
                           TSweepMonitor* Monitor)
{
  TMethodReplay Replay;
  Replay.Method = Method;
  Replay.Omega = Method == TMethod::Sor ? Omega : 1;
  Replay.X = Start.X;
  if (Start.Order < 1 || Start.Order > MaxOrder)
    return Replay;
  TFloatEnvironmentGuard Guard;

  // Step 1: the record as the run's sweeps found it (80 KB: on the heap).
  const int Order = Start.Order;
  const auto System = std::make_unique<TLinearSystem>();
  System->Order = Order;
  System->MaxIterations = Start.MaxIterations;
  System->Tolerance = Start.Tolerance;
  for (int I = 1; I <= Order; ++I) {
    for (int J = 1; J <= Order; ++J)
      System->A[I][J] = Start.A[std::size_t(I - 1) * Order + (J - 1)];
    System->B[I] = Start.B[I - 1];
    System->X[I] = Start.X[I - 1];
  }
  const double SafeX = LargestSafeX(*System);
  TRunHistory& History = Replay.History;
  History.Order = Order;
  History.Sweeps.push_back(RecordOf(*System, 0, SafeX));

  // Step 2: the sweeps. Before: the iterate the sweep starts from, which
  // the Jacobi method reads every row's sum from.
  const bool InPlace = Method != TMethod::Jacobi;
  const bool Relaxed = Method == TMethod::Sor && Omega != 1;
  std::vector<double> Before(std::size_t(MaxOrder) + 1);
  std::deque<TLaterSweep> Later;
  TMonitorSchedule Schedule(Order);
  for (std::int64_t K = 1; K <= Start.MaxIterations; ++K) {
    std::copy(System->X + 1, System->X + 1 + Order, Before.begin() + 1);
    const double* Read = InPlace ? System->X : Before.data();
    System->ConvergedCount = 0;
    Extended Largest = Extended(0.0);
    int Row = 0;
    try {
      for (Row = 1; Row <= Order; ++Row) {
        const double Sum = ExactRowSum(System->A[Row], Read, Row, Order);
        const double Previous = Before[std::size_t(Row)];
        const double Next = Relaxed ? RelaxedComponent(System->B[Row], Sum, System->A[Row][Row],
                                                       Previous, Omega)
                                    : ExactComponent(System->B[Row], Sum, System->A[Row][Row]);
        System->X[Row] = Next;
        const Extended Change = Abs(Extended(Previous) - Extended(Next));
        if (Change > Largest)
          Largest = Change;
        if (ExactChangeBelow(Previous, Next, System->Tolerance))
          ++System->ConvergedCount;
      }
    } catch (const Exception& Error) {
      if (dynamic_cast<const EIterationStopped*>(&Error) != nullptr)
        throw;
      Replay.Ending = TMethodEndKind::Error;
      Replay.Error = Error.Message();
      Replay.ErrorSweep = std::int32_t(K);
      Replay.ErrorRow = Row;
      std::copy(Before.begin() + 1, Before.begin() + 1 + Order, System->X + 1);
      break;
    }
    System->SweepCount = std::int32_t(K);
    const double Change = Abs(Largest) < DoubleOverflowBound ? RoundToDouble(Largest) : HUGE_VAL;
    if (K <= HistoryFirstSweeps) {
      History.Sweeps.push_back(RecordOf(*System, Change, SafeX));
    } else {
      if (Later.size() == std::size_t(HistoryLastSweeps))
        Later.pop_front();
      Later.push_back({std::int32_t(K), std::vector<double>(System->X + 1, System->X + 1 + Order),
                       Change});
    }
    if (System->ConvergedCount == Order) {
      Replay.Ending = TMethodEndKind::Tolerance;
      break;
    }
    if (Schedule.Due() && Monitor != nullptr &&
        !Monitor->ContinueSweeps(System->SweepCount, Start.MaxIterations))
      throw EIterationStopped(System->SweepCount);
  }

  // Step 3: the last sweeps' records, and the last iterate.
  History.SweepCount = System->SweepCount;
  Replay.SweepCount = System->SweepCount;
  Replay.X.assign(System->X + 1, System->X + 1 + Order);
  for (const TLaterSweep& Sweep : Later) {
    std::copy(Sweep.X.begin(), Sweep.X.end(), System->X + 1);
    System->SweepCount = Sweep.Sweep;
    History.Sweeps.push_back(RecordOf(*System, Sweep.Change, SafeX));
  }
  return Replay;
}
