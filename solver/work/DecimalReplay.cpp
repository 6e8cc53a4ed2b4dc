#include "work/DecimalReplay.h"

#include <algorithm>
#include <deque>
#include <initializer_list>

#include "Errors.h"
#include "numbers/NumberText.h"
#include "sweeps/SweepMonitor.h"
#include "work/DecimalArithmetic.h"

namespace {

// A sweep's result in decimals, before it is written as numbers.
struct TDecimalState {
  std::vector<TDecimal> X;  // 1-based
  bool HasChange = false;
  TDecimal Change;
};

// Where a value grew too large for the replay's bound.
class ETooLarge {};

const TDecimal& Bounded(const TDecimal& Value)
{
  if (Value.Mantissa != 0 && LeadingExponent(Value) >= DecimalLargestExponent)
    throw ETooLarge();
  return Value;
}

// The starting number of a typed Text where it is a real text, else of
// Stored; rounded to the arithmetic's digits.
TDecimal Starting(const std::string* Text, double Stored, char32_t Separator,
                  const TDecimalArithmetic& Arithmetic, bool& FromText)
{
  TDecimalNumber Number;
  if (Text == nullptr || !TypedDecimal(*Text, Separator, Number)) {
    FromText = false;
    Number = ExactDecimalOf(Stored);
  }
  return Round(DecimalOf(Number), Arithmetic);
}

class TDecimalSweeps {
public:
  TDecimalSweeps(const TDecimalArithmetic& Arithmetic, int Order) : Arithmetic(Arithmetic), Order(Order) {}

  TDecimal R(const TDecimal& Value) const { return Round(Value, Arithmetic); }

  // Σ_j a[i][j]·x[j] over the columns (the diagonal too where With), each
  // product and each partial sum rounded.
  TDecimal RowSum(int I, const std::vector<TDecimal>& X, bool WithDiagonal)
  {
    TDecimal Sum;
    for (int J = 1; J <= Order; ++J) {
      if (J == I && !WithDiagonal)
        continue;
      const TDecimal Product = Bounded(R(Multiply(A[Index(I, J)], X[std::size_t(J)])));
      Sum = Bounded(R(Add(Sum, Product)));
      ++Products;
    }
    return Sum;
  }

  // max_i |b_i - Σ_j a_ij·x_j|, every operation rounded.
  TDecimal Residual(const std::vector<TDecimal>& X)
  {
    TDecimal Largest;
    for (int I = 1; I <= Order; ++I) {
      const TDecimal Value = Absolute(Bounded(R(Subtract(B[std::size_t(I)], RowSum(I, X, true)))));
      if (Compare(Value, Largest) > 0)
        Largest = Value;
    }
    return Largest;
  }

  std::size_t Index(int I, int J) const { return std::size_t(I) * std::size_t(Order + 1) + std::size_t(J); }

  const TDecimalArithmetic Arithmetic;
  const int Order;
  std::vector<TDecimal> A;  // (Order + 1)², 1-based
  std::vector<TDecimal> B;  // 1-based
  std::int64_t Products = 0;
};

TDecimalRecord RecordOf(TDecimalSweeps& Sweeps, std::int32_t Sweep, const TDecimalState& State)
{
  TDecimalRecord Record;
  Record.Sweep = Sweep;
  TDecimal LargestX;
  for (int I = 1; I <= Sweeps.Order; ++I) {
    Record.X.push_back(NumberOf(State.X[std::size_t(I)]));
    const TDecimal Magnitude = Absolute(State.X[std::size_t(I)]);
    if (Compare(Magnitude, LargestX) > 0)
      LargestX = Magnitude;
  }
  Record.HasChange = State.HasChange;
  if (State.HasChange) {
    Record.Change = NumberOf(State.Change);
    if (LargestX.Mantissa != 0) {
      Record.HasRelativeChange = true;
      Record.RelativeChange = NumberOf(Divide(State.Change, LargestX, Sweeps.Arithmetic));
    }
  }
  Record.Residual = NumberOf(Sweeps.Residual(State.X));
  return Record;
}

// The first component of Record that differs from the run's Run (the same
// sweep), each of the run's doubles rounded to Arithmetic's digits to
// nearest; 0 where none does.
int DifferingRow(const TDecimalRecord& Record, const TSweepRecord& Run,
                 const TDecimalArithmetic& Arithmetic)
{
  TDecimalArithmetic Nearest = Arithmetic;
  Nearest.Rounding = TDecimalRounding::HalfUp;
  for (std::size_t I = 0; I < Record.X.size() && I < Run.X.size(); ++I) {
    const TDecimalNumber Shown = RoundDecimal(ExactDecimalOf(Run.X[I]), Nearest);
    if (!Shown.SameValue(Record.X[I]))
      return int(I) + 1;
  }
  return 0;
}

std::string RoundingWords(TDecimalRounding Rounding)
{
  switch (Rounding) {
  case TDecimalRounding::HalfEven:
    return "arredondamento para o par";
  case TDecimalRounding::Truncate:
    return "corte";
  default:
    return "arredondamento padrão";
  }
}

// The one of Values whose NameOf is Name, into Value; false for none.
template <class TValue>
bool ValueOfName(const std::string& Name, std::initializer_list<TValue> Values,
                 const char* (*NameOf)(TValue), TValue& Value)
{
  for (const TValue Each : Values)
    if (Name == NameOf(Each)) {
      Value = Each;
      return true;
    }
  return false;
}

}  // namespace

const char* DigitsModeName(TDigitsMode Mode)
{
  return Mode == TDigitsMode::Significant ? "significant" : "places";
}

const char* DecimalRoundingName(TDecimalRounding Rounding)
{
  return Rounding == TDecimalRounding::HalfEven   ? "half-even"
         : Rounding == TDecimalRounding::Truncate ? "truncate"
                                                  : "half-up";
}

bool DigitsModeFromName(const std::string& Name, TDigitsMode& Mode)
{
  return ValueOfName(Name, {TDigitsMode::Places, TDigitsMode::Significant}, DigitsModeName, Mode);
}

bool DecimalRoundingFromName(const std::string& Name, TDecimalRounding& Rounding)
{
  return ValueOfName(Name,
                     {TDecimalRounding::HalfUp, TDecimalRounding::HalfEven,
                      TDecimalRounding::Truncate},
                     DecimalRoundingName, Rounding);
}

const char* DecimalEndingName(TDecimalEndKind Ending)
{
  switch (Ending) {
  case TDecimalEndKind::Tolerance:
    return "tolerance";
  case TDecimalEndKind::ZeroDivisor:
    return "zero_divisor";
  case TDecimalEndKind::TooLarge:
    return "too_large";
  case TDecimalEndKind::Budget:
    return "budget";
  default:
    return "limit";
  }
}

TDecimalNumber RoundDecimal(const TDecimalNumber& Number, const TDecimalArithmetic& Arithmetic)
{
  return NumberOf(Round(DecimalOf(Number), Arithmetic));
}

TDecimalReplay ReplayDecimal(const TRunStart& Start, const TRunTexts* Texts,
                             const TDecimalArithmetic& Arithmetic, const TRunHistory* Run,
                             TSweepMonitor* Monitor)
{
  TDecimalReplay Replay;
  Replay.Arithmetic = Arithmetic;
  const int Order = Start.Order;
  if (Order < 1 || Order > MaxOrder || Start.A.size() != std::size_t(Order) * std::size_t(Order))
    return Replay;
  const auto N = std::size_t(Order);
  if (Texts != nullptr &&
      (Texts->A.size() != N * N || Texts->B.size() != N || Texts->X.size() != N))
    Texts = nullptr;
  bool FromTexts = Texts != nullptr;
  const char32_t Separator = Texts != nullptr ? Texts->Separator : U'.';

  // Step 1: the numbers as typed, each rounded to the arithmetic's digits.
  TDecimalSweeps Sweeps(Arithmetic, Order);
  Sweeps.A.resize((N + 1) * (N + 1));
  Sweeps.B.resize(N + 1);
  TDecimalState State;
  State.X.resize(N + 1);
  for (int I = 1; I <= Order; ++I) {
    for (int J = 1; J <= Order; ++J) {
      const std::size_t K = std::size_t(I - 1) * N + std::size_t(J - 1);
      Sweeps.A[Sweeps.Index(I, J)] = Starting(Texts != nullptr ? &Texts->A[K] : nullptr, Start.A[K],
                                              Separator, Arithmetic, FromTexts);
    }
    Sweeps.B[std::size_t(I)] = Starting(Texts != nullptr ? &Texts->B[std::size_t(I - 1)] : nullptr,
                                        Start.B[std::size_t(I - 1)], Separator, Arithmetic, FromTexts);
    State.X[std::size_t(I)] = Starting(Texts != nullptr ? &Texts->X[std::size_t(I - 1)] : nullptr,
                                       Start.X[std::size_t(I - 1)], Separator, Arithmetic, FromTexts);
  }
  TDecimalNumber Tolerance;
  if (Texts == nullptr || !TypedDecimal(Texts->Tolerance, Separator, Tolerance))
    Tolerance = ExactDecimalOf(Start.Tolerance);
  const TDecimal Threshold = DecimalOf(Tolerance);
  Replay.FromTexts = FromTexts;
  Replay.Tolerance = Tolerance;
  for (int I = 1; I <= Order; ++I) {
    for (int J = 1; J <= Order; ++J)
      Replay.A.push_back(NumberOf(Sweeps.A[Sweeps.Index(I, J)]));
    Replay.B.push_back(NumberOf(Sweeps.B[std::size_t(I)]));
  }

  // Step 2: the sweeps, in place, every operation rounded.
  std::deque<TDecimalRecord> Later;
  const auto Keep = [&](TDecimalRecord Record) {
    if (Record.Sweep <= HistoryFirstSweeps) {
      Replay.Sweeps.push_back(std::move(Record));
    } else {
      if (Later.size() == std::size_t(HistoryLastSweeps))
        Later.pop_front();
      Later.push_back(std::move(Record));
    }
  };
  try {
    Keep(RecordOf(Sweeps, 0, State));
  } catch (const ETooLarge&) {
    Replay.Ending = TDecimalEndKind::TooLarge;
    return Replay;
  }
  const std::int32_t Limit = std::min(Start.MaxIterations, DecimalSweepLimit);
  Replay.Ending = TDecimalEndKind::Limit;
  std::int32_t K = 1;
  for (; K <= Limit; ++K) {
    if (Sweeps.Products > DecimalOperationBudget) {
      Replay.Ending = TDecimalEndKind::Budget;
      break;
    }
    int Converged = 0;
    TDecimal Largest;
    int Row = 1;
    const std::vector<TDecimal> Before = State.X;
    try {
      for (Row = 1; Row <= Order; ++Row) {
        const TDecimal Sum = Sweeps.RowSum(Row, State.X, false);
        const TDecimal Difference = Bounded(Sweeps.R(Subtract(Sweeps.B[std::size_t(Row)], Sum)));
        const TDecimal& Diagonal = Sweeps.A[Sweeps.Index(Row, Row)];
        if (Diagonal.Mantissa == 0) {
          Replay.Ending = TDecimalEndKind::ZeroDivisor;
          break;
        }
        const TDecimal Previous = State.X[std::size_t(Row)];
        State.X[std::size_t(Row)] = Bounded(Divide(Difference, Diagonal, Arithmetic));
        const TDecimal Change =
            Absolute(Bounded(Sweeps.R(Subtract(Previous, State.X[std::size_t(Row)]))));
        if (Compare(Change, Largest) > 0)
          Largest = Change;
        if (Compare(Change, Threshold) < 0)
          ++Converged;
      }
    } catch (const ETooLarge&) {
      Replay.Ending = TDecimalEndKind::TooLarge;
    }
    if (Replay.Ending == TDecimalEndKind::ZeroDivisor || Replay.Ending == TDecimalEndKind::TooLarge) {
      Replay.EndSweep = K;
      Replay.EndRow = Row;
      State.X = Before;
      break;
    }
    State.HasChange = true;
    State.Change = Largest;
    try {
      Keep(RecordOf(Sweeps, K, State));
    } catch (const ETooLarge&) {
      // Only the residual can grow past the bound here: the sweep stands,
      // and ends the replay.
      Replay.Ending = TDecimalEndKind::TooLarge;
      Replay.SweepCount = K;
      Replay.EndSweep = K;
      Replay.EndRow = 0;
      break;
    }
    Replay.SweepCount = K;
    if (Converged == Order) {
      Replay.Ending = TDecimalEndKind::Tolerance;
      break;
    }
    if (Monitor != nullptr && !Monitor->ContinueSweeps(K, Start.MaxIterations))
      throw EIterationStopped(K);
  }
  if (K > Limit && Limit < Start.MaxIterations)
    Replay.Ending = TDecimalEndKind::Budget;
  for (TDecimalRecord& Record : Later)
    Replay.Sweeps.push_back(std::move(Record));

  // Step 3: the first sweep that differs from the run's in these digits.
  if (Run != nullptr) {
    std::size_t R = 0;
    for (const TDecimalRecord& Record : Replay.Sweeps) {
      while (R < Run->Sweeps.size() && Run->Sweeps[R].Sweep < Record.Sweep)
        ++R;
      if (R == Run->Sweeps.size())
        break;
      if (Run->Sweeps[R].Sweep != Record.Sweep)
        continue;
      if (const int Row = DifferingRow(Record, Run->Sweeps[R], Arithmetic); Row != 0) {
        Replay.Differs = true;
        Replay.FirstDifference = Record.Sweep;
        Replay.FirstDifferenceRow = Row;
        break;
      }
    }
  }
  return Replay;
}

std::string DecimalText(const TDecimalNumber& Number, const TDecimalArithmetic& Arithmetic,
                        char32_t Separator)
{
  if (Arithmetic.Mode == TDigitsMode::Places)
    return FixedText(Number, Separator, Arithmetic.Digits);
  // Significant: the zeros that make up t significant digits.
  if (Number.IsZero())
    return FixedText(Number, Separator);
  const std::int64_t Leading = Number.Exponent + std::int64_t(Number.Digits.size()) - 1;
  const std::int64_t Last = Leading - Arithmetic.Digits + 1;
  return FixedText(Number, Separator, Last < 0 ? int(-Last) : -1);
}

std::string DecimalHistoryCsv(const TDecimalReplay& Replay, char32_t Separator)
{
  const std::string Field = Separator == U',' ? ";" : ",";
  const std::size_t Order = Replay.B.size();
  std::string Csv = "sweep";
  for (std::size_t I = 1; I <= Order; ++I)
    Csv += Field + "x" + std::to_string(I);
  Csv += Field + "change" + Field + "residual" + Field + "relative_change\n";
  const auto Text = [&](const TDecimalNumber& Number) {
    return DecimalText(Number, Replay.Arithmetic, Separator);
  };
  for (const TDecimalRecord& Record : Replay.Sweeps) {
    Csv += std::to_string(Record.Sweep);
    for (const TDecimalNumber& X : Record.X)
      Csv += Field + Text(X);
    Csv += Field + (Record.HasChange ? Text(Record.Change) : "");
    Csv += Field + Text(Record.Residual);
    Csv += Field + (Record.HasRelativeChange ? Text(Record.RelativeChange) : "") + "\n";
  }
  return Csv;
}

std::string DecimalReplayLine(const TDecimalReplay& Replay, char32_t Separator)
{
  const TDecimalArithmetic& Arithmetic = Replay.Arithmetic;
  std::string Line =
      IntegerText(Arithmetic.Digits) +
      (Arithmetic.Mode == TDigitsMode::Places
           ? (Arithmetic.Digits == 1 ? " casa decimal" : " casas decimais")
           : (Arithmetic.Digits == 1 ? " algarismo significativo" : " algarismos significativos")) +
      ", " + RoundingWords(Arithmetic.Rounding) + ": ";
  switch (Replay.Ending) {
  case TDecimalEndKind::Tolerance:
    Line += "tolerância atingida na iteração " + IntegerText(Replay.SweepCount);
    break;
  case TDecimalEndKind::ZeroDivisor:
    Line += "divisor zero na iteração " + IntegerText(Replay.EndSweep) + ", linha " +
            IntegerText(Replay.EndRow) + " (a[" + IntegerText(Replay.EndRow) + "," +
            IntegerText(Replay.EndRow) + "] é 0 com estes algarismos)";
    break;
  case TDecimalEndKind::TooLarge:
    Line += "um valor chegou a 10^" + std::to_string(DecimalLargestExponent) +
            " na iteração " + IntegerText(Replay.EndSweep) + "; a repetição parou ali";
    break;
  case TDecimalEndKind::Budget:
    Line += "parada após " + IntegerText(Replay.SweepCount) +
            " iterações, o limite desta repetição";
    break;
  default:
    Line += "limite de " + IntegerText(Replay.SweepCount) + " iterações atingido";
  }
  if (Replay.Differs)
    Line += "; difere das iterações do programa a partir da iteração " +
            IntegerText(Replay.FirstDifference) + " (x" + IntegerText(Replay.FirstDifferenceRow) + ")";
  else
    Line += "; não difere das iterações do programa nestes algarismos";
  if (!Replay.FromTexts)
    Line += "; a partir dos valores armazenados";
  (void)Separator;
  return Line;
}

std::string DecimalReplayJson(const TDecimalReplay& Replay)
{
  const TDecimalArithmetic& Arithmetic = Replay.Arithmetic;
  std::string Json = "{\"digits\": " + std::to_string(Arithmetic.Digits) + ", \"mode\": \"" +
                     DigitsModeName(Arithmetic.Mode) + "\", \"rounding\": \"" +
                     DecimalRoundingName(Arithmetic.Rounding) + "\", \"from\": \"" +
                     (Replay.FromTexts ? "texts" : "doubles") + "\", \"ending\": \"" +
                     DecimalEndingName(Replay.Ending) +
                     "\", \"sweeps\": " + std::to_string(Replay.SweepCount) + ", \"end\": ";
  if (Replay.EndSweep != 0)
    Json += "{\"sweep\": " + std::to_string(Replay.EndSweep) +
            ", \"row\": " + std::to_string(Replay.EndRow) + "}";
  else
    Json += "null";
  Json += ", \"x\": [";
  // The last complete sweep's iterate.
  if (!Replay.Sweeps.empty()) {
    const std::vector<TDecimalNumber>& X = Replay.Sweeps.back().X;
    for (std::size_t I = 0; I < X.size(); ++I)
      Json += (I == 0 ? "\"" : ", \"") + DecimalText(X[I], Arithmetic, U'.') + "\"";
  }
  Json += "], \"first_difference\": ";
  if (Replay.Differs)
    Json += "{\"sweep\": " + std::to_string(Replay.FirstDifference) +
            ", \"row\": " + std::to_string(Replay.FirstDifferenceRow) + "}";
  else
    Json += "null";
  return Json + "}";
}
