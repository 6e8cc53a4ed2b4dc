#include "methods/MethodReplay.h"

#include <cmath>
#include <limits>
#include <memory>

#include "Errors.h"
#include "arithmetic/Arithmetic.h"
#include "arithmetic/FloatEnvironment.h"
#include "history/ResidualTerm.h"
#include "history/ShortestText.h"
#include "numbers/NumberText.h"
#include "sweeps/SweepDriver.h"
#include "sweeps/SweepReference.h"

namespace {

// Row I's sum over j != I of Row[j]·X[j], where no partial sum can leave
// the double range (SafeTerm: the cheaper way for the target).
double SafeRowSum(const double* Row, const double* X, int I, int Order)
{
  double Sum = +0.0;
  for (int J = 1; J < I; ++J)
    Sum = SafeTerm(Sum, Row[J], X[J]);
  for (int J = I + 1; J <= Order; ++J)
    Sum = SafeTerm(Sum, Row[J], X[J]);
  return Sum;
}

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

// The run's own order from its history and check, where they tell how
// its sweeps ended; false where they do not (a stop, an unknown row).
bool RunsOwnOrder(const TRunStart& Start, const TRunHistory& Run, const TSystemCheck& Check,
                  TMethodReplay& Replay)
{
  const TRunEnding& Ending = Check.Ending;
  if (Run.Sweeps.empty() || Run.SweepCount != Ending.SweepCount ||
      Run.Sweeps.back().Sweep != Run.SweepCount || Run.Order != Start.Order)
    return false;
  switch (Ending.Kind) {
  case TRunEndKind::Tolerance:
    Replay.Ending = TMethodEndKind::Tolerance;
    break;
  case TRunEndKind::Limit:
    Replay.Ending = TMethodEndKind::Limit;
    break;
  case TRunEndKind::Error:
    if (Ending.ErrorRow < 1)
      return false;
    Replay.Ending = TMethodEndKind::Error;
    Replay.Error = Ending.Error;
    Replay.ErrorSweep = Ending.ErrorSweep;
    Replay.ErrorRow = Ending.ErrorRow;
    break;
  default:
    return false;
  }
  Replay.Method = TMethod::GaussSeidel;
  Replay.Omega = 1;
  Replay.SweepCount = Run.SweepCount;
  Replay.X = Run.Sweeps.back().X;
  Replay.History = Run;
  return true;
}

TMethodResult ResultOf(TMethodReplay Replay, bool HasRadius, const TSpectralRadius& Radius)
{
  TMethodResult Result;
  Result.Rate = ChangeRate(Replay.History);
  Result.Replay = std::move(Replay);
  Result.HasRadius = HasRadius;
  Result.Radius = Radius;
  return Result;
}

// The last sweep's largest change; NaN without a sweep.
double LastChange(const TMethodReplay& Replay)
{
  const std::vector<TSweepRecord>& Sweeps = Replay.History.Sweeps;
  return !Sweeps.empty() && Sweeps.back().Sweep >= 1 ? Sweeps.back().Change
                                                     : std::numeric_limits<double>::quiet_NaN();
}

std::string JsonNumber(double Value)
{
  return std::isfinite(Value) ? ShortestText(Value) : "null";
}

// The replays' messages are the floating-point errors' (Errors.h): plain
// ASCII; quotes, backslashes and control characters are escaped all the
// same.
std::string JsonText(const std::string& Text)
{
  std::string Json = "\"";
  for (const char Byte : Text) {
    if (Byte == '"' || Byte == '\\')
      Json += '\\';
    if (static_cast<unsigned char>(Byte) < 0x20)
      Json += ' ';
    else
      Json += Byte;
  }
  return Json + '"';
}

// "Gauss–Seidel (a ordem destas iterações)", "Jacobi", "SOR com ω = 1,25".
std::string MethodTitle(const TMethodReplay& Replay, char32_t Separator)
{
  switch (Replay.Method) {
  case TMethod::Jacobi:
    return "Jacobi";
  case TMethod::Sor: {
    // "=" where the transcript's 15 digits are ω itself, "≈" otherwise.
    const std::string Shortest = ShortestText(Replay.Omega);
    const std::size_t Digits = Shortest.substr(0, Shortest.find('e')).find_first_of("123456789");
    std::size_t Significant = 0;
    for (std::size_t K = Digits; K < Shortest.size() && Shortest[K] != 'e'; ++K)
      Significant += Shortest[K] >= '0' && Shortest[K] <= '9' ? 1 : 0;
    return std::string("SOR com ω ") + (Significant <= 15 ? "= " : "≈ ") +
           HistoryNumberText(Replay.Omega, Separator);
  }
  default:
    return "Gauss–Seidel (a ordem destas iterações)";
  }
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

const char* MethodEndingName(TMethodEndKind Ending)
{
  switch (Ending) {
  case TMethodEndKind::Tolerance:
    return "tolerance";
  case TMethodEndKind::Error:
    return "error";
  default:
    return "limit";
  }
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

  // Step 1: the record as the run's sweeps found it.
  const int Order = Start.Order;
  const auto System = RecordFromStart(Start);
  const double SafeX = LargestSafeX(*System);
  TRunHistory& History = Replay.History;
  History.Order = Order;
  TKeptSweeps Kept;
  Kept.Keep(0, *System, 0);

  // Step 2: the sweeps. Before: the iterate the sweep starts from, which
  // the Jacobi method reads every row's sum from.
  const bool InPlace = Method != TMethod::Jacobi;
  const bool Relaxed = Method == TMethod::Sor && Omega != 1;
  std::vector<double> Before(std::size_t(MaxOrder) + 1);
  // The monitor is asked about once a millisecond of work: a sweep, or a
  // record's residual, which costs as much.
  TMonitorSchedule Schedule(Order);
  const auto LookIn = [&](std::int32_t Done) {
    if (Schedule.Due() && Monitor != nullptr && !Monitor->ContinueSweeps(Done, Start.MaxIterations))
      throw EIterationStopped(Done);
  };
  // A bound of max|x| over every value the sweeps have held: while it stays
  // within SafeX no row sum can leave the double range, and the sums skip
  // their overflow tests (as the reference's sweeps do).
  Extended LargestX = Extended(LargestMagnitude(System->X, 1, Order));
  for (std::int64_t K = 1; K <= Start.MaxIterations; ++K) {
    std::copy(System->X + 1, System->X + 1 + Order, Before.begin() + 1);
    const double* Read = InPlace ? System->X : Before.data();
    System->ConvergedCount = 0;
    Extended Largest = Extended(0.0);
    int Row = 0;
    try {
      for (Row = 1; Row <= Order; ++Row) {
        const double Sum = LargestX <= Extended(SafeX)
                               ? SafeRowSum(System->A[Row], Read, Row, Order)
                               : ExactRowSum(System->A[Row], Read, Row, Order);
        const double Previous = Before[std::size_t(Row)];
        const double Next = Relaxed ? RelaxedComponent(System->B[Row], Sum, System->A[Row][Row],
                                                       Previous, Omega)
                                    : ExactComponent(System->B[Row], Sum, System->A[Row][Row]);
        System->X[Row] = Next;
        if (Abs(Extended(Next)) > LargestX)
          LargestX = Abs(Extended(Next));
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
    Kept.Keep(K, *System, ToDoubleOrInfinity(Largest));
    if (System->ConvergedCount == Order) {
      Replay.Ending = TMethodEndKind::Tolerance;
      break;
    }
    LookIn(System->SweepCount);
  }

  // Step 3: the last iterate, and the kept sweeps' records.
  History.SweepCount = System->SweepCount;
  Replay.SweepCount = System->SweepCount;
  Replay.X.assign(System->X + 1, System->X + 1 + Order);
  Kept.Record(*System, SafeX, History, [&] { LookIn(Replay.SweepCount); });
  return Replay;
}

bool OptimumOmega(const TSpectralRadius& Jacobi, double& Omega)
{
  if (Jacobi.State != TRadiusState::Computed || !(Jacobi.Value >= 0 && Jacobi.Value < 1))
    return false;
  Omega = 2 / (1 + std::sqrt(1 - Jacobi.Value * Jacobi.Value));
  return true;
}

double DefaultOmega(const TSystemCheck& Check)
{
  double Omega = 1;
  if (Check.HasSystem)
    OptimumOmega(Check.Jacobi, Omega);
  return Omega;
}

TMethodComparison CompareMethods(const TRunStart& Start, const TRunHistory& Run,
                                 const TSystemCheck& Check, double Omega, TSweepMonitor* Monitor)
{
  TMethodComparison Comparison;
  if (!Check.HasSystem)
    return Comparison;
  Comparison.HasOptimumOmega = OptimumOmega(Check.Jacobi, Comparison.OptimumOmega);
  // Step 1: the run's own order, from the run's records where they tell
  // its end.
  TMethodReplay Own;
  if (!RunsOwnOrder(Start, Run, Check, Own))
    Own = ReplayMethod(TMethod::GaussSeidel, 1, Start, Monitor);
  // Step 2: Jacobi, and SOR (with ω = 1 the run's own order again).
  TMethodReplay Jacobi = ReplayMethod(TMethod::Jacobi, 1, Start, Monitor);
  TMethodReplay Sor;
  if (Omega == 1) {
    Sor = Own;
    Sor.Method = TMethod::Sor;
  } else {
    Sor = ReplayMethod(TMethod::Sor, Omega, Start, Monitor);
  }
  Comparison.Methods.push_back(ResultOf(std::move(Own), true, Check.GaussSeidel));
  Comparison.Methods.push_back(ResultOf(std::move(Jacobi), true, Check.Jacobi));
  Comparison.Methods.push_back(ResultOf(std::move(Sor), Omega == 1, Check.GaussSeidel));
  return Comparison;
}

std::string MethodEndingText(const TMethodReplay& Replay, char32_t Separator)
{
  switch (Replay.Ending) {
  case TMethodEndKind::Tolerance:
    return "tolerância atingida na iteração " + IntegerText(Replay.SweepCount);
  case TMethodEndKind::Error:
    return "erro na iteração " + IntegerText(Replay.ErrorSweep) + ", linha " +
           IntegerText(Replay.ErrorRow) + ": " + Replay.Error;
  default:
    break;
  }
  std::string Text = "limite de " + IntegerText(Replay.SweepCount) + " iterações atingido";
  const double Change = LastChange(Replay);
  return Text + (std::isnan(Change) ? "; nenhuma iteração feita"
                                    : "; última variação " + HistoryNumberText(Change, Separator));
}

std::vector<std::string> ComparisonLines(const TMethodComparison& Comparison, char32_t Separator)
{
  std::vector<std::string> Lines;
  if (Comparison.Methods.empty())
    return Lines;
  for (const TMethodResult& Result : Comparison.Methods) {
    std::string Line =
        MethodTitle(Result.Replay, Separator) + ": " + MethodEndingText(Result.Replay, Separator);
    if (Result.Rate.Count > 0)
      Line += "; razão observada " + HistoryNumberText(Result.Rate.Value, Separator);
    if (Result.HasRadius && Result.Radius.State == TRadiusState::Computed)
      Line += "; ρ ≈ " + HistoryNumberText(Result.Radius.Value, Separator);
    Lines.push_back(Line + ".");
  }
  if (Comparison.HasOptimumOmega)
    Lines.push_back("ω ótimo estimado (2 / (1 + √(1 − ρJ²)), para matrizes consistentemente "
                    "ordenadas): ω ≈ " +
                    HistoryNumberText(Comparison.OptimumOmega, Separator) + ".");
  else
    Lines.push_back("Sem estimativa do ω ótimo: ρ de Jacobi não é menor que 1 ou não foi "
                    "calculado.");
  return Lines;
}

std::string MethodsJson(const TMethodComparison& Comparison)
{
  std::string Json = "[";
  for (std::size_t K = 0; K < Comparison.Methods.size(); ++K) {
    const TMethodResult& Result = Comparison.Methods[K];
    const TMethodReplay& Replay = Result.Replay;
    Json += std::string(K == 0 ? "" : ", ") + "{\"name\": \"" + MethodName(Replay.Method) +
            "\", \"omega\": " + JsonNumber(Replay.Omega) + ", \"ending\": \"" +
            MethodEndingName(Replay.Ending) + "\", \"sweeps\": " + IntegerText(Replay.SweepCount) +
            ", \"x\": [";
    for (std::size_t I = 0; I < Replay.X.size(); ++I)
      Json += (I == 0 ? "" : ", ") + JsonNumber(Replay.X[I]);
    Json += "], \"last_change\": " + JsonNumber(LastChange(Replay)) + ", \"rate\": {\"value\": " +
            (Result.Rate.Count > 0 ? JsonNumber(Result.Rate.Value) : std::string("null")) +
            ", \"count\": " + IntegerText(Result.Rate.Count) + "}, \"spectral_radius\": " +
            (Result.HasRadius && Result.Radius.State == TRadiusState::Computed
                 ? JsonNumber(Result.Radius.Value)
                 : std::string("null")) +
            ", \"error\": ";
    if (Replay.Ending == TMethodEndKind::Error)
      Json += "{\"message\": " + JsonText(Replay.Error) + ", \"sweep\": " +
              IntegerText(Replay.ErrorSweep) + ", \"row\": " + IntegerText(Replay.ErrorRow) + "}}";
    else
      Json += "null}";
  }
  return Json + "]";
}

std::string ReportWithMethods(const std::string& Report, const TMethodComparison& Comparison)
{
  // The object ends in "}" and an LF: the members go before its brace.
  const std::size_t Brace = Report.rfind('}');
  if (Brace == std::string::npos)
    return Report;
  std::size_t End = Brace;
  while (End > 0 && (Report[End - 1] == '\n' || Report[End - 1] == ' '))
    --End;
  return Report.substr(0, End) + ",\n  \"methods\": " + MethodsJson(Comparison) +
         ",\n  \"optimum_omega\": " +
         (Comparison.HasOptimumOmega ? JsonNumber(Comparison.OptimumOmega) : std::string("null")) +
         "\n" + Report.substr(Brace);
}
