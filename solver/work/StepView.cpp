/*
 * Rebuilds one row of one sweep of an iterative linear solver with its intermediate values, then
 * words them as lines of Portuguese text. A step source is built first, from the run or from
 * another method's replay. ExplainStep checks the requested sweep and row against it, recovers the
 * iterate before that sweep, redoes the sweep's earlier rows and has SweepRow fill a TStepView.
 * StepLines solves nothing: it reads the view alone, and the view's status, error and last term
 * decide how far the text goes. Silent and recorded rows share the arithmetic of SweepRow, so
 * recording cannot change a result.
 */
#include "work/StepView.h"

#include <algorithm>
#include <cmath>

#include "Errors.h"
#include "arithmetic/FloatEnvironment.h"
#include "numbers/NumberText.h"
#include "work/ExactValue.h"

namespace {

// The coefficient of row I (1-based), column J, of Start's matrix.
double Coefficient(const TRunStart& Start, int I, int J)
{
  // The matrix lies row after row from index 0: with Order 3, row 2, column 3 is at 1 * 3 + 2 = 5.
  return Start.A[std::size_t(I - 1) * std::size_t(Start.Order) + std::size_t(J - 1)];
}

// One row of the method's sweep, by the run's rules: each product
// extended, each partial sum stored to double, the difference unrounded,
// the quotient (or SOR's relaxed value) stored once, the change compared
// unrounded. Before is the iterate the sweep started from (1-based), X the
// iterate being made (the in-place orders read it). View, when given,
// takes every intermediate value. Raises the floating-point errors as the
// sweeps do; X[I] is then untouched.
void SweepRow(const TStepSource& Source, const std::vector<double>& Before,
              std::vector<double>& X, int I, TStepView* View)
{
  const TRunStart& Start = Source.Start;
  const int Order = Start.Order;
  const bool InPlace = Source.Method != TMethod::Jacobi;
  const std::vector<double>& Read = InPlace ? X : Before;
  // Step 1: the row sum, a term at a time.
  double Sum = +0.0;
  for (int J = 1; J <= Order; ++J) {
    if (J == I)
      continue;
    const double A = Coefficient(Start, I, J);
    const double Xj = Read[std::size_t(J)];
    const Extended Product = Extended(A) * Extended(Xj);
    const Extended Next = Extended(Sum) + Product;
    // Written as "not below", so a sum that equals the bound counts as overflow too.
    const bool Overflow = !(Abs(Next) < DoubleOverflowBound);
    if (View != nullptr) {
      TStepTerm Term;
      Term.Column = J;
      Term.A = A;
      Term.X = Xj;
      Term.New = InPlace && J < I;
      Term.Product = Product;
      Term.Sum = Next;
      Term.Overflow = Overflow;
      if (!Overflow) {
        Term.Stored = RoundToDouble(Next);
        Term.Rounding = Extended(Term.Stored) - Next;
      }
      // Pushed before the throw below, so that an overflowing term is still the view's last one;
      // its Stored and Rounding keep their defaults.
      View->Terms.push_back(Term);
    }
    if (Overflow)
      throw EOverflow();
    // The next term adds to this rounded value, not to Next. Carrying the extended sum on would
    // give other bits than the sweeps.
    Sum = RoundToDouble(Next);
  }
  // Step 2: the difference and the quotient.
  const double B = Start.B[std::size_t(I - 1)];
  const double Diagonal = Coefficient(Start, I, I);
  const double Previous = Before[std::size_t(I)];
  const Extended Difference = Extended(B) - Extended(Sum);
  // Recorded before the division, so that a zero diagonal still leaves the row sum and the
  // difference to show.
  if (View != nullptr) {
    View->B = B;
    View->Diagonal = Diagonal;
    View->RowSum = Sum;
    View->Difference = Difference;
    View->Previous = Previous;
    View->Tolerance = Start.Tolerance;
  }
  // The numerator decides the error: b = 3 with a row sum of 1 is 2 / 0, a division by zero; b = 1
  // with the same sum is 0 / 0, an invalid operation.
  if (Diagonal == 0) {
    if (Difference != Extended(0.0))
      throw EZeroDivide();
    throw EInvalidOp();
  }
  const Extended Quotient = Difference / Extended(Diagonal);
  // Step 3: the store, of SOR's relaxed value where ω is not 1.
  const bool Relaxed = Source.Method == TMethod::Sor && Source.Omega != 1;
  // Without relaxation Value stays the quotient, so RelaxedValue holds what is about to be stored
  // in either case.
  Extended Value = Quotient;
  if (Relaxed) {
    // With ω = 1.5, a quotient of 2 and a previous value of 1, Rest is -0.5 and the value 3 - 0.5
    // = 2.5.
    const Extended Rest = Extended(1.0) - Extended(Source.Omega);
    Value = Extended(Source.Omega) * Quotient + Rest * Extended(Previous);
  }
  if (View != nullptr) {
    View->Quotient = Quotient;
    View->Relaxed = Relaxed;
    View->RelaxedValue = Value;
  }
  // If the store raises, the quotient and relaxed value are already in the view, while X[I] and
  // the view's Next are not yet written.
  const double Next = StoreDouble(Value);
  X[std::size_t(I)] = Next;
  // Step 4: the change against the tolerance.
  if (View != nullptr) {
    View->Next = Next;
    // Measured from the stored value, not from the extended one. The test below is strict: a
    // change equal to the tolerance is not counted.
    View->Change = Abs(Extended(Previous) - Extended(Next));
    View->Counted = View->Change < Extended(Start.Tolerance);
  }
}

// The iterate x1..xn after Sweeps sweeps of Source's method from From.
std::vector<double> SweptAgain(const TStepSource& Source, const std::vector<double>& From,
                               std::int32_t Sweeps)
{
  TRunStart Again = Source.Start;
  // From has x1 at index 0, as Start.X does, unlike the vectors SweepRow works on.
  Again.X = From;
  Again.MaxIterations = Sweeps;
  // No change is below a zero tolerance: every sweep is made.
  Again.Tolerance = 0;
  if (Source.Method == TMethod::GaussSeidel)
    return ReplayRun(Again, Sweeps).Sweeps.back().X;
  return ReplayMethod(Source.Method, Source.Omega, Again).X;
}

std::string Number(double Value, char32_t Separator)
{
  return RealText(Value, Separator);
}

// A factor of a product as the formula writes it: a negative one in
// parentheses.
std::string Factor(double Value, char32_t Separator)
{
  const std::string Text = Number(Value, Separator);
  // The sign is read off the text itself, so the parentheses follow what is printed: -2 becomes
  // "(-2)".
  return Text.starts_with("-") ? "(" + Text + ")" : Text;
}

std::string Index(int Value)
{
  return IntegerText(Value);
}

// "x3^(1)": component J of sweep K.
std::string Component(int J, std::int32_t K)
{
  return "x" + Index(J) + "^(" + IntegerText(K) + ")";
}

std::string Method(const TStepView& View, char32_t Separator)
{
  switch (View.Method) {
  case TMethod::Jacobi:
    return "Jacobi";
  case TMethod::Sor:
    return "SOR com ω = " + Number(View.Omega, Separator);
  default:
    return "Gauss–Seidel (a ordem destas iterações)";
  }
}

// The terms of the formula joined with " + ", the middle ones left out of
// a long row: Each(term) writes one.
template <class TEach>
std::string Terms(const TStepView& View, TEach Each)
{
  const std::size_t Count = View.Terms.size();
  const bool Compact = Count > std::size_t(CompactTerms);
  std::string Text;
  for (std::size_t K = 0; K < Count; ++K) {
    // With 8 terms, K = 0, 1, 6 and 7 are written and 2 to 5 are skipped; the gap text is added
    // once, at K = 2, and says 8 - 4 = 4. Comparing K + 2 with Count avoids an unsigned
    // subtraction.
    if (Compact && K >= 2 && K + 2 < Count) {
      if (K == 2)
        Text += " + … (" + std::to_string(Count - 4) + " termos) …";
      continue;
    }
    if (K > 0)
      Text += " + ";
    Text += Each(View.Terms[K]);
  }
  // The caller puts a minus sign in front, so a sum of several terms needs the parentheses.
  return Count > 1 ? "(" + Text + ")" : Text;
}

std::string Refusal(const TStepView& View)
{
  const std::string Range = "as iterações vão de 1 a " + IntegerText(View.LastSweep);
  // Empty unless an error stopped the last sweep before its final row.
  const std::string LastRows =
      View.LastRow < View.Order
          ? " (a iteração " + IntegerText(View.LastSweep) + " até a linha " +
                IntegerText(View.LastRow) + ")"
          : "";
  switch (View.Status) {
  case TStepStatus::NoSweeps:
    return "Não há iterações para mostrar: a execução não fez nenhuma.";
  case TStepStatus::SweepOutside:
    return "A iteração " + IntegerText(View.Sweep) + " não existe: " + Range + LastRows + ".";
  case TStepStatus::RowOutside:
    return "A linha " + IntegerText(View.Row) + " não existe na iteração " +
           IntegerText(View.Sweep) + ": as linhas vão de 1 a " +
           IntegerText(View.Sweep == View.LastSweep ? View.LastRow : View.Order) + ".";
  default:
    // For TooFar, ExplainStep has replaced LastSweep with the last sweep the budget can reach.
    return "A iteração " + IntegerText(View.Sweep) +
           " fica longe demais das iterações guardadas para ser refeita: " +
           "podem ser mostradas até a iteração " + IntegerText(View.LastSweep) + ".";
  }
}

}  // namespace

TStepSource RunStepSource(const TRunStart& Start, const TRunHistory& History,
                          const TSystemCheck& Check)
{
  TStepSource Source;
  Source.Start = Start;
  Source.History = History;
  Source.SweepCount = History.SweepCount;
  // An error without a row belongs to no step; ErrorSweep and ErrorRow then stay 0 and the source
  // ends at its complete sweeps.
  if (Check.Ending.Kind == TRunEndKind::Error && Check.Ending.ErrorRow >= 1) {
    Source.ErrorSweep = Check.Ending.ErrorSweep;
    Source.ErrorRow = Check.Ending.ErrorRow;
  }
  return Source;
}

TStepSource MethodStepSource(const TRunStart& Start, const TMethodReplay& Replay)
{
  TStepSource Source;
  Source.Method = Replay.Method;
  // Omega is forced to 1 for the other methods, whatever the replay carries.
  Source.Omega = Replay.Method == TMethod::Sor ? Replay.Omega : 1;
  Source.Start = Start;
  Source.History = Replay.History;
  Source.SweepCount = Replay.SweepCount;
  if (Replay.Ending == TMethodEndKind::Error && Replay.ErrorRow >= 1) {
    Source.ErrorSweep = Replay.ErrorSweep;
    Source.ErrorRow = Replay.ErrorRow;
  }
  return Source;
}

TStepView ExplainStep(const TStepSource& Source, std::int32_t Sweep, std::int32_t Row)
{
  TStepView View;
  View.Method = Source.Method;
  View.Omega = Source.Omega;
  View.Sweep = Sweep;
  View.Row = Row;
  const int Order = Source.Start.Order;
  View.Order = Order;
  // Step 1: what exists.
  const bool EndedByError = Source.ErrorSweep > 0 && Source.ErrorRow > 0;
  // With 4 complete sweeps and an error in sweep 5 at row 2, sweep 5 can be asked for up to row 2,
  // and row 2 shows the error.
  View.LastSweep = EndedByError ? Source.ErrorSweep : Source.SweepCount;
  View.LastRow = EndedByError ? Source.ErrorRow : Order;
  // The order is checked before it is converted to an unsigned size, and the size check keeps
  // Coefficient's indexes inside A.
  if (Order < 1 || Order > MaxOrder || View.LastSweep < 1 ||
      Source.Start.A.size() != std::size_t(Order) * std::size_t(Order)) {
    View.Status = TStepStatus::NoSweeps;
    View.LastSweep = 0;
    return View;
  }
  if (Sweep < 1 || Sweep > View.LastSweep) {
    View.Status = TStepStatus::SweepOutside;
    return View;
  }
  if (Row < 1 || Row > Order || (Sweep == View.LastSweep && Row > View.LastRow)) {
    View.Status = TStepStatus::RowOutside;
    return View;
  }
  // Declared ahead of the replay and the row arithmetic, and in scope for both; the refusals above
  // compute nothing in floating point.
  TFloatEnvironmentGuard Guard;
  // Step 2: the iterate before the sweep, from the last kept sweep before
  // it, swept again where that is not the one before.
  std::vector<double> Kept = Source.Start.X;
  std::int32_t KeptSweep = 0;
  // Picks the latest record before Sweep, in whatever order they are kept. For sweep 8 with sweeps
  // 0 to 3 and 10 to 12 kept, it takes sweep 3, and the gap is 7 - 3 = 4.
  for (const TSweepRecord& Record : Source.History.Sweeps)
    if (Record.Sweep <= Sweep - 1 && Record.Sweep >= KeptSweep) {
      Kept = Record.X;
      KeptSweep = Record.Sweep;
    }
  const std::int32_t Gap = Sweep - 1 - KeptSweep;
  if (Gap > 0) {
    // Off-diagonal products in one sweep, widened to 64 bits before multiplying. Order 1 has none;
    // the minimum of 1 keeps the division below from dividing by zero.
    const std::int64_t Terms = std::max<std::int64_t>(1, std::int64_t(Order) * (Order - 1));
    if (std::int64_t(Gap) * Terms > StepReplayBudget) {
      View.Status = TStepStatus::TooFar;
      // The extra 1 is the shown sweep itself, since only the iterate before it is replayed. At
      // order 100 a sweep has 9,900 products, so 20,202 sweeps fit and the limit is KeptSweep +
      // 20,203. That is below Sweep, hence a complete sweep with all its rows.
      View.LastSweep = std::int32_t(KeptSweep + StepReplayBudget / Terms + 1);
      View.LastRow = Order;
      return View;
    }
    Kept = SweptAgain(Source, Kept, Gap);
  }
  // Step 3: the rows of the sweep before Row, then Row term by term.
  std::vector<double> Before(std::size_t(Order) + 1);
  std::copy(Kept.begin(), Kept.end(), Before.begin() + 1);
  // A separate copy: Before must keep the old values for Jacobi's reads and for each row's
  // Previous.
  std::vector<double> X = Before;
  View.Status = TStepStatus::Shown;
  try {
    for (int I = 1; I < Row; ++I)
      SweepRow(Source, Before, X, I, nullptr);
    SweepRow(Source, Before, X, Row, &View);
  } catch (const Exception& Error) {
    // What SweepRow recorded before raising stays in the view, and the status stays Shown.
    View.Error = Error.Message();
  }
  return View;
}

std::vector<std::string> StepLines(const TStepView& View, char32_t Separator)
{
  if (View.Status != TStepStatus::Shown)
    return {Refusal(View)};
  const auto Exact = [&](Extended Value) { return ExactText(Value, Separator); };
  const auto ExactDouble = [&](double Value) { return ExactText(Value, Separator); };
  const std::int32_t K = View.Sweep;
  const int I = View.Row;
  // Hides the helper of the same name within this function; Component still calls the helper.
  const std::string Index = IntegerText(I);
  std::vector<std::string> Lines;
  Lines.push_back("Iteração " + IntegerText(K) + ", linha " + Index + ": " +
                  Method(View, Separator));

  // Step 1: the formula, then with the numbers substituted.
  const auto Symbol = [&](const TStepTerm& Term) {
    // In sweep 3, row 2 of an in-place method, column 1 reads x1^(3) and column 3 reads x3^(2);
    // under Jacobi both are from sweep 2.
    return "a[" + Index + "," + IntegerText(Term.Column) + "]·" +
           Component(Term.Column, Term.New ? K : K - 1);
  };
  const auto Substituted = [&](const TStepTerm& Term) {
    return Factor(Term.A, Separator) + "·" + Factor(Term.X, Separator);
  };
  // A system of order 1 has no terms, and the formula is then just b over the diagonal.
  const std::string Sum = View.Terms.empty() ? "" : " - " + Terms(View, Symbol);
  const std::string SumNumbers = View.Terms.empty() ? "" : " - " + Terms(View, Substituted);
  const std::string Diagonal = "a[" + Index + "," + Index + "]";
  std::string Formula = "(b[" + Index + "]" + Sum + ") / " + Diagonal;
  std::string Numbers =
      "(" + Number(View.B, Separator) + SumNumbers + ") / " + Factor(View.Diagonal, Separator);
  // Tested on Method and Omega, because Relaxed is still false when the row failed before its
  // quotient.
  if (View.Method == TMethod::Sor && View.Omega != 1) {
    const std::string Omega = Factor(View.Omega, Separator);
    Formula = "ω·" + Formula + " + (1 - ω)·" + Component(I, K - 1);
    Numbers = Omega + "·" + Numbers + " + (1 - " + Omega + ")·" + Factor(View.Previous, Separator);
  }
  Lines.push_back(Component(I, K) + " = " + Formula);
  Lines.push_back(Component(I, K) + " = " + Numbers);

  // Step 2: a line a term, in the order summed.
  int Rounded = 0;
  for (const TStepTerm& Term : View.Terms) {
    const std::string J = IntegerText(Term.Column);
    std::string Line = "  termo j = " + J + ": a[" + Index + "," + J + "]·x" + J + " = " +
                       Substituted(Term) + ", x" + J +
                       (Term.New ? " nova (desta iteração)" : " antiga (da iteração anterior)") +
                       "; produto estendido " + Exact(Term.Product) + "; soma parcial estendida " +
                       Exact(Term.Sum);
    if (Term.Overflow) {
      Line += ", além do alcance do double ao armazenar";
    } else {
      Line += ", armazenada " + ExactDouble(Term.Stored);
      if (Term.Rounding == Extended(0.0)) {
        Line += " (exata)";
      } else {
        // Counted for the summary line, which is written only for rows of more than CompactTerms
        // terms.
        ++Rounded;
        Line += " (arredondamento " + Exact(Term.Rounding) + ")";
      }
    }
    Lines.push_back(Line);
  }
  if (View.Terms.size() > std::size_t(CompactTerms))
    Lines.push_back("  resumo: " + std::to_string(View.Terms.size()) + " termos, " +
                    std::to_string(Rounded) + " somas parciais arredondadas ao armazenar");

  // Step 3: the row sum, the difference, the quotient and its store.
  if (!View.Terms.empty() && View.Terms.back().Overflow) {
    // Overflow is handled before the zero diagonal: the row stopped before Diagonal was recorded,
    // and its default of 0 would pass for a zero pivot below.
    Lines.push_back("Erro nesta linha: " + View.Error);
    return Lines;
  }
  Lines.push_back("RowSum[" + Index + "] = " + ExactDouble(View.RowSum));
  Lines.push_back("diferença b[" + Index + "] - RowSum[" + Index + "] = " + Exact(View.Difference) +
                  " (estendida, não arredondada)");
  if (View.Diagonal == 0) {
    Lines.push_back("Erro nesta linha: " + View.Error + " (" + Diagonal + " = 0)");
    return Lines;
  }
  Lines.push_back("quociente diferença / " + Diagonal + " = " + Exact(View.Quotient) +
                  " (estendido)");
  if (View.Relaxed)
    Lines.push_back("relaxado ω·quociente + (1 - ω)·" + Component(I, K - 1) + " = " +
                    Exact(View.RelaxedValue) + " (estendido)");
  // Overflow and a zero diagonal have returned by now, so an error left here came from storing the
  // value.
  if (!View.Error.empty()) {
    Lines.push_back("Erro nesta linha ao armazenar: " + View.Error);
    return Lines;
  }
  // One subtraction serves relaxed and plain rows, as RelaxedValue equals the quotient when
  // nothing was relaxed.
  const Extended StoreRounding = Extended(View.Next) - View.RelaxedValue;
  Lines.push_back("armazenado " + Component(I, K) + " = " + ExactDouble(View.Next) +
                  (StoreRounding == Extended(0.0) ? " (exato)"
                                                   : " (arredondamento " + Exact(StoreRounding) + ")") +
                  ", escrito " + Number(View.Next, Separator));

  // Step 4: the change against the tolerance.
  Lines.push_back("variação |" + Component(I, K - 1) + " - " + Component(I, K) + "| = " +
                  Exact(View.Change) + (View.Counted ? " < " : " >= ") + "tolerância " +
                  ExactDouble(View.Tolerance) +
                  (View.Counted ? ": contada no teste de parada"
                                : ": não contada no teste de parada"));
  return Lines;
}
