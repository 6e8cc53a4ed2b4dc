#include "Run.h"

#include "LinearSystem.h"
#include "arithmetic/Arithmetic.h"
#include "arithmetic/FloatEnvironment.h"
#include "numbers/NumberText.h"

namespace {

// Asks for a real and stores it into a double.
double AskReal(TPlatform& Platform, std::string_view Caption, std::string_view Prompt)
{
  const std::string Answer = Platform.AskText(Caption, Prompt, "");
  return StoreDouble(ParseRealText(Answer, Platform.LocaleDecimalSeparator()));
}

std::int32_t AskInteger(TPlatform& Platform, std::string_view Caption, std::string_view Prompt)
{
  return ParseIntegerText(Platform.AskText(Caption, Prompt, ""));
}

// BeginSweeps / EndSweeps around the sweeps, however they end.
class TSweepsScope {
public:
  explicit TSweepsScope(TPlatform& Platform) : Platform(Platform) { Platform.BeginSweeps(); }
  ~TSweepsScope() { Platform.EndSweeps(); }
  TSweepsScope(const TSweepsScope&) = delete;
  TSweepsScope& operator=(const TSweepsScope&) = delete;

private:
  TPlatform& Platform;
};

std::string Real(TPlatform& Platform, double Value)
{
  return RealText(Value, Platform.LocaleDecimalSeparator());
}

}  // namespace

void ExecuteRun(TPlatform& Platform)
{
  TFloatEnvironmentGuard Guard;
  TLinearSystem& S = LinearSystem;

  // Step 1: the order; one the working data cannot hold is refused before
  // anything is stored or echoed.
  const std::int32_t Order = AskInteger(Platform, "Ordem da Matriz = ", "Ordem");
  if (Order > MaxOrder)
    throw ERangeError("The order " + IntegerText(Order) + " exceeds the maximum of 100");
  S.Order = Order;
  Platform.AddLine("A ordem da matriz é " + IntegerText(Order));

  // Step 2: each row's coefficients and right-hand side.
  for (int I = 1; I <= Order; ++I) {
    Platform.AddLine(Rule43);
    for (int J = 1; J <= Order; ++J) {
      const std::string Name = "a[" + IntegerText(I) + "," + IntegerText(J) + "]";
      S.A[I][J] = AskReal(Platform, "Matriz", Name);
      Platform.AddLine(Name + "= " + Real(Platform, S.A[I][J]));
    }
    const std::string Name = "b[" + IntegerText(I) + "]";
    S.B[I] = AskReal(Platform, "Vetor b", Name);
    Platform.AddLine(Name + "= " + Real(Platform, S.B[I]));
    Platform.AddLine(Rule43);
  }

  // Steps 3-4: the sweep limit.
  Platform.AddLine("");
  S.MaxIterations = AskInteger(Platform, "Número de iterações", "");
  Platform.AddLine("Número de iteraçoes = " + IntegerText(S.MaxIterations));

  // Steps 5-7: the initial guess.
  Platform.AddLine("");
  Platform.AddLine("Solução inicial");
  for (int I = 1; I <= Order; ++I) {
    const std::string Prompt = std::string("x") + IntegerText(I);
    S.X[I] = AskReal(Platform, "Solução inicial", Prompt);
    Platform.AddLine("x[" + IntegerText(I) + "]= " + Real(Platform, S.X[I]));
  }

  // Step 8: the tolerance.
  S.Tolerance = AskReal(Platform, "Tolerância", "");
  Platform.AddLine("Tolerância = " + Real(Platform, S.Tolerance));

  // Step 9: the sweeps, which the platform may watch and stop.
  {
    TSweepsScope Scope(Platform);
    Iterate(S, &Platform);
  }

  // Steps 10-11: the result, with the count repeated after every component.
  Platform.AddLine(Rule23);
  Platform.AddLine("Solução");
  Platform.AddLine(Rule23);
  const std::string Count =
      "Foram necessárias " + IntegerText(S.SweepCount) + " iteraçoes com a tolerância dada";
  for (int I = 1; I <= Order; ++I) {
    Platform.AddLine(std::string("x") + IntegerText(I) + "=" + Real(Platform, S.X[I]));
    Platform.AddLine(Rule23);
    Platform.AddLine(Count);
  }
}
