#include "work/PlainReplay.h"

#include <cmath>
#include <memory>

#include "Errors.h"
#include "arithmetic/FloatEnvironment.h"
#include "numbers/NumberText.h"
#include "sweeps/SweepDriver.h"
#include "sweeps/SweepReference.h"

namespace {

// A stored double that plain arithmetic made: beyond the range it is an
// infinity, which the run's rules report as an overflow.
double Finite(double Value)
{
  if (std::isinf(Value))
    throw EOverflow();
  return Value;
}

// Row I in plain double: each product and each sum rounded to double as
// it is made, the difference and the quotient too (the build keeps every
// operation apart: no fused multiply-add). Returns the new component.
double PlainRow(const TLinearSystem& System, int I)
{
  double Sum = +0.0;
  for (int J = 1; J <= System.Order; ++J)
    if (J != I) {
      const double Product = System.A[I][J] * System.X[J];
      Sum = Finite(Sum + Product);
    }
  const double Difference = Finite(System.B[I] - Sum);
  if (System.A[I][I] == 0) {
    if (Difference != 0)
      throw EZeroDivide();
    throw EInvalidOp();
  }
  return Finite(Difference / System.A[I][I]);
}

// The rules' sweeps beside the plain ones, row by row, until the two part.
struct TLockstep {
  std::unique_ptr<TLinearSystem> Rules;  // none: no comparison
  std::int32_t FirstSweep = 0;
  std::int32_t FirstRow = 0;

  bool Active() const { return Rules != nullptr && FirstSweep == 0; }
  // Row of the rules' sweep; false where it raised.
  bool SweepRow(int Row)
  {
    try {
      const double Sum = ExactRowSum(Rules->A[Row], Rules->X, Row, Rules->Order);
      Rules->X[Row] = ExactComponent(Rules->B[Row], Sum, Rules->A[Row][Row]);
      return true;
    } catch (const Exception&) {
      return false;
    }
  }
  void Part(std::int64_t Sweep, int Row)
  {
    FirstSweep = std::int32_t(Sweep);
    FirstRow = Row;
  }
};

// One plain sweep of System in place: ConvergedCount counts its rows below
// the tolerance, Largest takes its largest change, Lockstep's rules are
// swept beside it. Raises a row's error with Row at that row.
void PlainSweep(TLinearSystem& System, std::int64_t Sweep, TLockstep& Lockstep, int& Row,
                double& Largest)
{
  for (Row = 1; Row <= System.Order; ++Row) {
    // The two part where the stored bits differ or one of them raises.
    const bool Beside = Lockstep.Active();
    const bool RulesMade = Beside && Lockstep.SweepRow(Row);
    const double Previous = System.X[Row];
    double Next;
    try {
      Next = PlainRow(System, Row);
    } catch (const Exception&) {
      if (RulesMade)
        Lockstep.Part(Sweep, Row);
      throw;
    }
    if (Beside && (!RulesMade || __builtin_bit_cast(std::uint64_t, Lockstep.Rules->X[Row]) !=
                                     __builtin_bit_cast(std::uint64_t, Next)))
      Lockstep.Part(Sweep, Row);
    System.X[Row] = Next;
    // Step 5 in plain double: the difference rounded, then compared.
    const double Change = std::fabs(Previous - Next);
    Largest = Change > Largest ? Change : Largest;
    if (Change < System.Tolerance)
      ++System.ConvergedCount;
  }
}

// The plain sweeps of Start, Lockstep's rules beside them.
TMethodReplay PlainSweeps(const TRunStart& Start, TSweepMonitor* Monitor, TLockstep& Lockstep)
{
  TMethodReplay Replay;
  Replay.Method = TMethod::GaussSeidel;
  Replay.X = Start.X;
  if (Start.Order < 1 || Start.Order > MaxOrder)
    return Replay;
  TFloatEnvironmentGuard Guard;
  const int Order = Start.Order;
  const auto System = RecordFromStart(Start);
  const double SafeX = LargestSafeX(*System);
  TKeptSweeps Kept;
  Kept.Keep(0, *System, 0);
  TMonitorSchedule Schedule(Order);
  for (std::int64_t K = 1; K <= Start.MaxIterations; ++K) {
    System->ConvergedCount = 0;
    double Largest = 0;
    int Row = 0;
    const std::vector<double> Before(System->X + 1, System->X + 1 + Order);
    try {
      PlainSweep(*System, K, Lockstep, Row, Largest);
    } catch (const EIterationStopped&) {
      throw;
    } catch (const Exception& Error) {
      // The row's error ends the sweeps; the sweep is not complete.
      Replay.Ending = TMethodEndKind::Error;
      Replay.Error = Error.Message();
      Replay.ErrorSweep = std::int32_t(K);
      Replay.ErrorRow = Row;
      std::copy(Before.begin(), Before.end(), System->X + 1);
      break;
    }
    System->SweepCount = std::int32_t(K);
    Kept.Keep(K, *System, Largest);
    if (System->ConvergedCount == Order) {
      Replay.Ending = TMethodEndKind::Tolerance;
      break;
    }
    if (Schedule.Due() && Monitor != nullptr &&
        !Monitor->ContinueSweeps(System->SweepCount, Start.MaxIterations))
      throw EIterationStopped(System->SweepCount);
  }
  Replay.SweepCount = System->SweepCount;
  Replay.X.assign(System->X + 1, System->X + 1 + Order);
  Replay.History.Order = Order;
  Replay.History.SweepCount = System->SweepCount;
  Kept.Record(*System, SafeX, Replay.History, [] {});
  return Replay;
}

}  // namespace

TMethodReplay ReplayPlainDouble(const TRunStart& Start, TSweepMonitor* Monitor)
{
  TLockstep None;
  return PlainSweeps(Start, Monitor, None);
}

TPlainComparison ComparePlainDouble(const TRunStart& Start, TSweepMonitor* Monitor)
{
  TPlainComparison Comparison;
  Comparison.Rules = ReplayMethod(TMethod::GaussSeidel, 1, Start, Monitor);
  if (Start.Order < 1 || Start.Order > MaxOrder)
    return Comparison;
  TLockstep Lockstep;
  Lockstep.Rules = RecordFromStart(Start);
  Comparison.Plain = PlainSweeps(Start, Monitor, Lockstep);
  Comparison.FirstSweep = Lockstep.FirstSweep;
  Comparison.FirstRow = Lockstep.FirstRow;
  // A parting found past the rules' own last sweep is none: the rules made
  // no such sweep.
  const TMethodReplay& Own = Comparison.Rules;
  const std::int32_t OwnLast = Own.Ending == TMethodEndKind::Error ? Own.ErrorSweep : Own.SweepCount;
  if (Comparison.FirstSweep > OwnLast) {
    Comparison.FirstSweep = 0;
    Comparison.FirstRow = 0;
  }
  return Comparison;
}

std::string PlainComparisonLine(const TPlainComparison& Comparison, char32_t Separator)
{
  std::string Line = "Em double simples (sem intermediários estendidos): " +
                     MethodEndingText(Comparison.Plain, Separator) + " (as regras: " +
                     MethodEndingText(Comparison.Rules, Separator) + ")";
  if (Comparison.Parted())
    Line += "; as iterações diferem primeiro na iteração " + IntegerText(Comparison.FirstSweep) +
            ", linha " + IntegerText(Comparison.FirstRow);
  else
    Line += "; as iterações não diferem";
  return Line;
}

std::string PlainComparisonJson(const TPlainComparison& Comparison)
{
  std::string Json = "{\"sweeps\": " + std::to_string(Comparison.Plain.SweepCount) +
                     ", \"ending\": \"" + MethodEndingName(Comparison.Plain.Ending) +
                     "\", \"rules_sweeps\": " + std::to_string(Comparison.Rules.SweepCount) +
                     ", \"first_difference\": ";
  if (Comparison.Parted())
    Json += "{\"sweep\": " + std::to_string(Comparison.FirstSweep) +
            ", \"row\": " + std::to_string(Comparison.FirstRow) + "}";
  else
    Json += "null";
  return Json + "}";
}
