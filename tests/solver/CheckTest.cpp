// The check of the system as the course teaches it: the criteria with
// their exact verdicts, both spectral radii, the end of the run and a row
// order that works.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "Answers.h"
#include "Errors.h"
#include "RecordingPlatform.h"
#include "history/CheckReport.h"
#include "history/Criteria.h"
#include "history/RowOrder.h"
#include "history/ShortestText.h"
#include "history/SpectralRadius.h"
#include "history/SystemCheck.h"
#include "numbers/NumberText.h"

namespace {

constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();

// A front end that keeps what the sweeps start from, as the real ones do.
class TCapturingPlatform : public TRecordingPlatform {
public:
  using TRecordingPlatform::TRecordingPlatform;
  void BeginSweeps() override
  {
    Start = CaptureRunStart(LinearSystem);
    ReachedSweeps = true;
  }
  TRunStart Start;
  bool ReachedSweeps = false;
};

// The run of Answers and its check, the outcome given as a front end gives
// it (or, without GiveOutcome, left to the history).
struct TCheckedRun {
  TRunStart Start;
  TRunOutcome Outcome;
  TSystemCheck Check;
  std::vector<std::string> Lines;
};

TCheckedRun CheckRun(const std::vector<std::string>& Answers, bool GiveOutcome = true)
{
  TCapturingPlatform Platform(Answers);
  TCheckedRun Run;
  try {
    ExecuteRun(Platform);
    Run.Outcome = RunOutcomeOf(LinearSystem, nullptr, Platform.ReachedSweeps);
  } catch (const Exception& Error) {
    Run.Outcome = RunOutcomeOf(LinearSystem, &Error, Platform.ReachedSweeps);
  }
  Run.Start = Platform.Start;
  const TRunHistory History = ReplayRun(Platform.Start, LinearSystem.SweepCount);
  Run.Check = CheckSystem(Platform.Start, History, GiveOutcome ? &Run.Outcome : nullptr);
  Run.Lines = CheckLines(Run.Check, U',');
  return Run;
}

void ExpectValues(const TCriterion& Criterion, const std::vector<double>& Values,
                  const std::vector<bool>& Exact, bool Holds)
{
  ASSERT_EQ(Criterion.Values.size(), Values.size());
  for (std::size_t I = 0; I < Values.size(); ++I) {
    SCOPED_TRACE(I);
    if (std::isnan(Values[I]))
      EXPECT_TRUE(std::isnan(Criterion.Values[I]));
    else
      EXPECT_EQ(Criterion.Values[I], Values[I]);
  }
  EXPECT_EQ(Criterion.Exact, Exact);
  EXPECT_EQ(Criterion.Holds, Holds);
}

const std::string UpdateOrder =
    "Estas iterações atualizam cada xi no lugar: a linha i já usa x1…x(i−1) da mesma iteração "
    "(a ordem de Gauss–Seidel). O método de Jacobi dos livros usa só os valores da iteração "
    "anterior, e dá outras iterações e outra contagem.";

TEST(SystemCheck, WorkedExampleAsTheCourseTeachesIt)
{
  const TCheckedRun Run = CheckRun({"2", "4", "1", "1", "2", "3", "2", "25", "0", "0", "0,0001"});
  const TSystemCheck& Check = Run.Check;
  // α = 1/4, 2/3; α' = 2/4, 1/3; β = 1/4, 2·(1/4)/3 = 1/6.
  ExpectValues(Check.Rows, {0.25, 2.0 / 3}, {true, false}, true);
  ExpectValues(Check.Columns, {0.5, 1.0 / 3}, {true, false}, true);
  ExpectValues(Check.Sassenfeld, {0.25, 1.0 / 6}, {true, false}, true);
  // T(GS) = [[0, -1/4], [0, 1/6]]; T(J) = [[0, -1/4], [-2/3, 0]], ρ² = 1/6.
  ASSERT_EQ(Check.GaussSeidel.State, TRadiusState::Computed);
  EXPECT_NEAR(Check.GaussSeidel.Value, 1.0 / 6, 1e-15);
  EXPECT_NEAR(Check.Jacobi.Value, std::sqrt(1.0 / 6), 1e-15);
  EXPECT_EQ(Check.RowOrder, (std::vector<int>{0, 1}));
  EXPECT_EQ(Check.Ending.Kind, TRunEndKind::Tolerance);
  EXPECT_EQ(Check.Ending.SweepCount, 6);
  EXPECT_EQ(Run.Lines,
            (std::vector<std::string>{
                "A matriz é estritamente diagonal dominante: as iterações convergem para "
                "qualquer solução inicial.",
                "Critério das linhas (αi = Σ(j≠i) |aij| / |aii|): α1 = 0,25; α2 ≈ "
                "0,666666666666667. Vale: todos os valores são menores que 1.",
                "Critério das colunas (α'j = Σ(i≠j) |aij| / |ajj|): α'1 = 0,5; α'2 ≈ "
                "0,333333333333333. Vale: todos os valores são menores que 1.",
                "Critério de Sassenfeld (βi = (Σ(j<i) |aij|·βj + Σ(j>i) |aij|) / |aii|): β1 = "
                "0,25; β2 ≈ 0,166666666666667. Vale: todos os valores são menores que 1.",
                "Raio espectral de Gauss–Seidel, T = −(D+L)⁻¹U (a matriz destas iterações): ρ ≈ "
                "0,166666666666667 < 1: as iterações convergem para qualquer solução inicial.",
                "Raio espectral de Jacobi, T = −D⁻¹(L+U): ρ ≈ 0,408248290463863 < 1: o método "
                "de Jacobi convergiria para qualquer solução inicial.",
                UpdateOrder,
                "A tolerância foi atingida na iteração 6: cada componente mudou menos que 0,0001.",
                "Razão entre maiores variações sucessivas (mediana das últimas 5): "
                "0,166666666666667; as variações diminuem.",
            }));
}

// The exercises where a check of dominance alone misleads.
TEST(SystemCheck, CourseExercises)
{
  struct TCase {
    const char* Name;
    std::vector<std::string> Answers;
    std::string First;  // the verdict line
    TRadiusVerdict GaussSeidel;
    TRunEndKind Kind;
    std::int32_t Sweeps;
    double SweepsToGo;
    std::vector<int> RowOrder;
    std::string Last;  // the rate line
  } Cases[] = {
      {"Sassenfeld holds, rows tie",
       {"2", "1", "0,5", "1,5", "2", "2", "4", "100", "0", "0", "1E-12"},
       "A matriz não é estritamente diagonal dominante, mas vale o critério de Sassenfeld: as "
       "iterações convergem para qualquer solução inicial.",
       TRadiusVerdict::Converges, TRunEndKind::Tolerance, 40, NoValue, {},
       "Razão entre maiores variações sucessivas (mediana das últimas 5): 0,5; as variações "
       "diminuem."},
      {"one ratio of 10 with ρ = 0,1",
       {"2", "1", "10", "0", "0,01", "1", "1", "2", "0", "0", "1E-12"},
       "A matriz não é estritamente diagonal dominante, mas ρ < 1: as iterações convergem para "
       "qualquer solução inicial.",
       TRadiusVerdict::Converges, TRunEndKind::Limit, 2, 14, {},
       "Razão entre maiores variações sucessivas na última iteração: 10; as variações crescem, "
       "mas ρ < 1: o crescimento é passageiro, e as iterações convergem."},
      {"the same with 50 sweeps",
       {"2", "1", "10", "0", "0,01", "1", "1", "50", "0", "0", "1E-12"},
       "A matriz não é estritamente diagonal dominante, mas ρ < 1: as iterações convergem para "
       "qualquer solução inicial.",
       TRadiusVerdict::Converges, TRunEndKind::Tolerance, 16, NoValue, {},
       "Razão entre maiores variações sucessivas (mediana das últimas 5): 0,1; as variações "
       "diminuem."},
      {"slow, cut to 100 sweeps",
       {"2", "100", "99", "199", "99", "100", "199", "100", "0", "0", "1e-12"},
       "A matriz é estritamente diagonal dominante: as iterações convergem para qualquer "
       "solução inicial.",
       TRadiusVerdict::Converges, TRunEndKind::Limit, 100, 1082, {0, 1},
       "Razão entre maiores variações sucessivas (mediana das últimas 5): 0,980100000000018; as "
       "variações diminuem."},
      {"diverging, dominant once swapped",
       {"2", "1", "2", "3", "3", "1", "4", "100", "0", "0", "1e-6"},
       "A matriz não é estritamente diagonal dominante: a convergência não é garantida.",
       TRadiusVerdict::Diverges, TRunEndKind::Limit, 100, NoValue, {1, 0},
       "Razão entre maiores variações sucessivas (mediana das últimas 5): 6; as variações "
       "crescem: as iterações divergem."},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TCheckedRun Run = CheckRun(Case.Answers);
    EXPECT_EQ(Run.Lines.front(), Case.First);
    EXPECT_EQ(Run.Lines.back(), Case.Last);
    EXPECT_EQ(RadiusVerdict(Run.Check.GaussSeidel), Case.GaussSeidel);
    EXPECT_EQ(Run.Check.Ending.Kind, Case.Kind);
    EXPECT_EQ(Run.Check.Ending.SweepCount, Case.Sweeps);
    if (std::isnan(Case.SweepsToGo))
      EXPECT_TRUE(std::isnan(Run.Check.Ending.SweepsToGo));
    else
      EXPECT_EQ(Run.Check.Ending.SweepsToGo, Case.SweepsToGo);
    EXPECT_EQ(Run.Check.RowOrder, Case.RowOrder);
    // The history alone tells the same end.
    EXPECT_EQ(CheckRun(Case.Answers, false).Lines, Run.Lines);
  }
  // The end of the run cut to 100 sweeps, and the row order of the
  // diverging one, in words.
  const TCheckedRun Slow =
      CheckRun({"2", "100", "99", "199", "99", "100", "199", "100", "0", "0", "1e-12"});
  EXPECT_EQ(Slow.Lines[Slow.Lines.size() - 2],
            "O limite de 100 iterações foi atingido sem atingir a tolerância: a maior variação "
            "da última iteração foi 0,00274780818044085, contra a tolerância 1E-12. Com ρ ≈ "
            "0,9801, estimam-se mais ≈ 1082 iterações.");
  const TCheckedRun Diverging = CheckRun({"2", "1", "2", "3", "3", "1", "4", "100", "0", "0", "1e-6"});
  EXPECT_EQ(Diverging.Lines[Diverging.Lines.size() - 3],
            "Trocando as linhas 1 e 2, a matriz fica estritamente diagonal dominante.");
}

// A row order exists only where every row has its own dominant column.
TEST(SystemCheck, RowOrders)
{
  struct TCase {
    std::vector<double> A;
    std::vector<int> Order;
  } Cases[] = {
      {{0, 0, 5, 3, 1, 0, 1, 4, 1}, {1, 2, 0}},  // a cycle of three
      {{1, 2, 3, 1}, {1, 0}},
      {{1, 1, 1, 1}, {}},          // ties
      {{3, 1, 4, 1}, {}},          // both rows want column 1
      {{0}, {}},
      {{-2}, {0}},
  };
  for (const TCase& Case : Cases) {
    const int Order = int(std::lround(std::sqrt(double(Case.A.size()))));
    EXPECT_EQ(DominantRowOrder(Order, Case.A), Case.Order) << Case.A[0];
  }
  TRunStart Start;
  Start.Order = 3;
  Start.A = Cases[0].A;
  Start.B = {1, 2, 3};
  Start.X = {0, 0, 0};
  const std::vector<std::string> Lines = CheckLines(CheckSystem(Start, ReplayRun(Start, 0)), U',');
  EXPECT_NE(std::find(Lines.begin(), Lines.end(),
                      "Com as linhas na ordem 2, 3, 1, a matriz fica estritamente diagonal "
                      "dominante."),
            Lines.end());
}

// The answers of a reordered system read back to the very doubles, each
// row moved with its right-hand side.
TEST(SystemCheck, ReorderedAnswersReadBack)
{
  const double Awkward[] = {0.1, 1.0 / 3, 0x1p-1074, 0x1.fffffffffffffp1023, -0.0, 2.5e-300};
  for (const char32_t Separator : {U',', U'.', U'\u066B'}) {
    TRunStart Start;
    Start.Order = 2;
    Start.MaxIterations = 0;  // a zero diagonal: the record is filled, no sweep made
    Start.Tolerance = Awkward[0];
    Start.A = {Awkward[1], Awkward[3], Awkward[4], Awkward[2]};
    Start.B = {Awkward[5], -Awkward[1]};
    Start.X = {Awkward[4], Awkward[0]};
    const std::vector<std::string> Answers = ReorderedAnswers(Start, {1, 0}, Separator);
    TRecordingPlatform Platform({}, Separator);
    TAnswerFile File(AnswerFileText(Answers));
    std::vector<std::string> Taken;
    ExecuteRun(Platform, &File, Taken);
    const auto Same = [](double Left, double Right) {
      return std::memcmp(&Left, &Right, sizeof Left) == 0;
    };
    EXPECT_EQ(LinearSystem.MaxIterations, 0);
    EXPECT_TRUE(Same(LinearSystem.A[1][1], Awkward[4]) && Same(LinearSystem.A[1][2], Awkward[2]));
    EXPECT_TRUE(Same(LinearSystem.A[2][1], Awkward[1]) && Same(LinearSystem.A[2][2], Awkward[3]));
    EXPECT_TRUE(Same(LinearSystem.B[1], -Awkward[1]) && Same(LinearSystem.B[2], Awkward[5]));
    EXPECT_TRUE(Same(LinearSystem.Tolerance, Awkward[0]));
    // The shortest texts: row 2 first.
    EXPECT_EQ(Answers[1], "-0");
    EXPECT_EQ(Answers[2], "5e-324");
    EXPECT_EQ(Answers[4], "0" + SeparatorText(Separator) + "3333333333333333");
  }
}

// A maximum exactly 1 does not hold, whatever double arithmetic would make
// of the sums; one just below 1 holds though its value is written 1.
TEST(SystemCheck, TiesAtOneAreDecidedExactly)
{
  enum TWhich { Rows, Columns, Sassenfeld };
  struct TCase {
    const char* Name;
    std::vector<double> A;
    TWhich Which;
    bool Holds;
    double Largest;
  } Cases[] = {
      {"row tie", {2, 1, 1, 0, 4, 1, 0, 1, 4}, Rows, false, 1},
      // 0.5 + (0.5 - 2^-54) is 1 in double, below 1 exactly.
      {"row just below", {1, 0.5, 0.5 - 0x1p-54, 0, 4, 1, 0, 1, 4}, Rows, true, 1},
      // 0.2 + 0.9 is 1.1 in double, below it exactly.
      {"row of decimals", {1.1, 0.2, 0.9, 0, 4, 1, 0, 1, 4}, Rows, true, 1},
      {"column tie", {2, 0, 0, 1, 4, 1, 1, 1, 4}, Columns, false, 1},
      {"column of decimals", {1.1, 0, 0, 0.2, 4, 1, 0.9, 1, 4}, Columns, true, 1},
      // β2 = 0.8·(0.3/0.8)/0.3 = 1 exactly.
      {"Sassenfeld tie", {0.8, 0.3, 0.8, 0.3}, Sassenfeld, false, 1},
      {"Sassenfeld tie of halves", {2, 1, 0.5, 0.25}, Sassenfeld, false, 1},
      // β2 = 1.2·(0.5/0.8)/0.75 is 1 in double arithmetic, below 1 exactly
      // (and rounded to the double below 1).
      {"Sassenfeld just below", {0.8, 0.5, 1.2, 0.75}, Sassenfeld, true, 0x1.fffffffffffffp-1},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const int Order = int(std::lround(std::sqrt(double(Case.A.size()))));
    const TCriterion Criterion = Case.Which == Rows      ? RowCriterion(Order, Case.A)
                                 : Case.Which == Columns ? ColumnCriterion(Order, Case.A)
                                                         : SassenfeldCriterion(Order, Case.A);
    EXPECT_EQ(Criterion.Holds, Case.Holds);
    EXPECT_EQ(*std::max_element(Criterion.Values.begin(), Criterion.Values.end()), Case.Largest);
  }
  // A value rounded to 1 is written "≈ 1" (and so is β1: 0.8 is not 4/5).
  TRunStart Start;
  Start.Order = 2;
  Start.A = {0.8, 0.5, 1.2, 0.75};
  Start.B = {1, 1};
  Start.X = {0, 0};
  EXPECT_EQ(CheckLines(CheckSystem(Start, ReplayRun(Start, 0)), U',')[4],
            "Critério de Sassenfeld (βi = (Σ(j<i) |aij|·βj + Σ(j>i) |aij|) / |aii|): β1 ≈ 0,625; "
            "β2 ≈ 1. Vale: todos os valores são menores que 1.");
}

TEST(SystemCheck, WrittenExactly)
{
  EXPECT_TRUE(WrittenExactly(0.25));
  EXPECT_FALSE(WrittenExactly(0.1));
  EXPECT_FALSE(WrittenExactly(1e300));
  EXPECT_TRUE(WrittenExactly(0));
  EXPECT_TRUE(WrittenExactly(0x1p-20));   // 9,5367431640625E-7: 14 digits
  EXPECT_FALSE(WrittenExactly(0x1p-30));  // 22 digits
  EXPECT_TRUE(WrittenExactly(123456789012345));
  EXPECT_FALSE(WrittenExactly(1234567890123456));
  EXPECT_TRUE(WrittenExactly(1e15));
}

TEST(SystemCheck, ZeroDiagonal)
{
  // Row 1 divides by zero in the first sweep; swapped, the rows dominate.
  // In place neither row is dominant.
  const TCheckedRun Run = CheckRun({"2", "0", "2", "1", "3", "1", "1", "10", "0", "0", "0,1"});
  EXPECT_EQ(Run.Check.ZeroDiagonal, std::vector<int>{0});
  ExpectValues(Run.Check.Rows, {NoValue, 3}, {false, true}, false);
  ExpectValues(Run.Check.Sassenfeld, {NoValue, NoValue}, {false, false}, false);
  EXPECT_EQ(Run.Check.GaussSeidel.State, TRadiusState::ZeroDiagonal);
  EXPECT_EQ(Run.Check.Jacobi.State, TRadiusState::ZeroDiagonal);
  EXPECT_EQ(Run.Check.RowOrder, (std::vector<int>{1, 0}));
  EXPECT_EQ(Run.Check.Ending.Kind, TRunEndKind::Error);
  EXPECT_EQ(Run.Check.Ending.ErrorSweep, 1);
  EXPECT_EQ(Run.Check.Ending.ErrorRow, 1);
  EXPECT_EQ(Run.Lines,
            (std::vector<std::string>{
                "A matriz não é estritamente diagonal dominante: a convergência não é garantida.",
                "Nenhuma linha é estritamente dominante.",
                "A diagonal tem zero em a[1,1]: não há matriz de iteração.",
                "Critério das linhas (αi = Σ(j≠i) |aij| / |aii|): α1 sem valor; α2 = 3. Não "
                "vale: falta um valor (zero na diagonal).",
                "Critério das colunas (α'j = Σ(i≠j) |aij| / |ajj|): α'1 sem valor; α'2 = 2. Não "
                "vale: falta um valor (zero na diagonal).",
                "Critério de Sassenfeld (βi = (Σ(j<i) |aij|·βj + Σ(j>i) |aij|) / |aii|): β1 sem "
                "valor; β2 sem valor. Não vale: falta um valor (zero na diagonal).",
                UpdateOrder,
                "Trocando as linhas 1 e 2, a matriz fica estritamente diagonal dominante.",
                "A iteração 1 terminou com um erro de ponto flutuante na linha 1 (Floating point "
                "division by zero): a[1,1] = 0.",
            }));
  EXPECT_EQ(CheckRun({"2", "0", "2", "1", "3", "1", "1", "10", "0", "0", "0,1"}, false).Lines,
            Run.Lines);
}

TEST(SystemCheck, OrderOne)
{
  const TCheckedRun Run = CheckRun({"1", "5", "10", "10", "0", "0,5"});
  ExpectValues(Run.Check.Rows, {0}, {true}, true);
  ExpectValues(Run.Check.Columns, {0}, {true}, true);
  ExpectValues(Run.Check.Sassenfeld, {0}, {true}, true);
  EXPECT_EQ(Run.Check.GaussSeidel.Value, 0);
  EXPECT_EQ(Run.Check.Jacobi.Value, 0);
  EXPECT_EQ(Run.Check.Ending.Kind, TRunEndKind::Tolerance);
  EXPECT_EQ(Run.Check.Ending.SweepCount, 2);
  EXPECT_EQ(Run.Lines[Run.Lines.size() - 2],
            "A tolerância foi atingida na iteração 2: cada componente mudou menos que 0,5.");
  EXPECT_EQ(Run.Lines.back(), "A última iteração não mudou nenhuma componente.");
}

// The ratio of two successive changes beyond the double range is written
// as the history writes such a value, and the radius of a badly scaled
// matrix is still found (its entries alone would overflow).
TEST(SystemCheck, RatioBeyondTheRange)
{
  const TCheckedRun Run =
      CheckRun({"2", "1E-300", "1E308", "0", "0", "1", "1E-300", "2", "0", "0", "0"});
  EXPECT_EQ(Run.Check.Rate, HUGE_VAL);
  EXPECT_EQ(Run.Lines.back(),
            "Razão entre maiores variações sucessivas na última iteração: >1,79769313486232E308; "
            "as variações crescem, mas ρ < 1: o crescimento é passageiro, e as iterações "
            "convergem.");
  EXPECT_EQ(Run.Check.GaussSeidel.State, TRadiusState::Computed);
  EXPECT_EQ(Run.Check.GaussSeidel.Value, 0);
  EXPECT_EQ(Run.Check.Ending.Kind, TRunEndKind::Limit);
  EXPECT_EQ(Run.Lines[Run.Lines.size() - 2],
            "O limite de 2 iterações foi atingido sem atingir a tolerância: a maior variação da "
            "última iteração foi 1E308, contra a tolerância 0. Uma tolerância de 0 ou menos "
            "nunca é atingida: o teste de parada é estrito.");
}

// An overflow ends the sweeps: the row and the step are found by sweeping
// once more, and only then is the growth called divergence. x2 grows
// fourfold a sweep from 1e300; in the fourteenth, row 2's sum 2·x1
// overflows.
TEST(SystemCheck, OverflowNamesItsRow)
{
  const TCheckedRun Run = CheckRun({"2", "1", "2", "0", "2", "1", "0", "100", "0", "1e300", "0"});
  EXPECT_EQ(Run.Check.Ending.Kind, TRunEndKind::Error);
  EXPECT_EQ(Run.Check.Ending.ErrorSweep, 14);
  EXPECT_EQ(Run.Check.Ending.ErrorRow, 2);
  EXPECT_EQ(Run.Check.Ending.ErrorStep, TErrorStep::RowSum);
  EXPECT_EQ(Run.Lines[Run.Lines.size() - 2],
            "A iteração 14 terminou com um erro de ponto flutuante na linha 2 (Floating point "
            "overflow): a soma da linha excede o intervalo do double; os valores crescem sem "
            "limite: as iterações divergem.");
  EXPECT_EQ(CheckRun({"2", "1", "2", "0", "2", "1", "0", "100", "0", "1e300", "0"}, false).Lines,
            Run.Lines);
}

// A stop is the front end's word: the history alone takes a run that ends
// early without an error for a stopped one too.
TEST(SystemCheck, StoppedRun)
{
  class TStopAtOnce : public TCapturingPlatform {
  public:
    using TCapturingPlatform::TCapturingPlatform;
    bool ContinueSweeps(std::int32_t, std::int32_t) override { return false; }
  } Platform({"2", "4", "1", "1", "2", "3", "2", "2000000", "0", "0", "-1"});
  try {
    ExecuteRun(Platform);
    FAIL();
  } catch (const EIterationStopped& Error) {
    const TRunOutcome Outcome = RunOutcomeOf(LinearSystem, &Error, true);
    EXPECT_EQ(Outcome.Kind, TRunEndKind::Stopped);
    const TRunHistory History = ReplayRun(Platform.Start, Outcome.SweepCount);
    const std::vector<std::string> Lines =
        CheckLines(CheckSystem(Platform.Start, History, &Outcome), U',');
    // The sweeps settled exactly: the last line says so, the one before
    // it how the run ended.
    EXPECT_EQ(Lines.back(), "A última iteração não mudou nenhuma componente.");
    EXPECT_EQ(Lines[Lines.size() - 2],
              "As iterações foram paradas após " + IntegerText(Outcome.SweepCount) +
                  " iterações completas, sem atingir a tolerância: a maior variação da última "
                  "iteração foi 0, contra a tolerância -1. Uma tolerância de 0 ou menos nunca é "
                  "atingida: o teste de parada é estrito.");
    EXPECT_EQ(CheckLines(CheckSystem(Platform.Start, History), U','), Lines);
  }
}

TEST(SystemCheck, RunsWithoutASystem)
{
  EXPECT_EQ(CheckRun({"0", "5", "0"}).Lines,
            (std::vector<std::string>{
                "A ordem 0 não dá nenhuma equação: não há critérios nem matriz de iteração.",
                "Sem equações, o teste de parada passou na iteração 1."}));
  EXPECT_EQ(CheckRun({"-2", "3", "0"}, false).Lines,
            (std::vector<std::string>{
                "A ordem -2 não dá nenhuma equação: não há critérios nem matriz de iteração.",
                "Sem equações, o teste de parada nunca passa: foram feitas as 3 iterações do "
                "limite."}));
  const TCheckedRun Refused = CheckRun({"2", "x"});
  EXPECT_EQ(Refused.Outcome.Kind, TRunEndKind::BeforeSweeps);
  EXPECT_EQ(Refused.Lines, std::vector<std::string>{"A execução terminou antes das iterações: "
                                                    "não há sistema para verificar."});
  EXPECT_EQ(CheckRun({"1", "2", "4", "0", "7", "0"}).Lines.back(),
            "O limite de 0 iterações não deixou fazer nenhuma: a tolerância não foi testada.");
}

// The report's numbers: the shortest texts that read back, laid out as
// std::to_chars lays them out, the same from printf where the library has
// no std::to_chars for doubles (emscripten's).
TEST(SystemCheck, ShortestTexts)
{
  const struct {
    double Value;
    const char* Text;
  } Cases[] = {
      {0.25, "0.25"},
      {100, "100"},
      {1e-6, "1e-06"},
      {1e20, "1e+20"},
      {123456, "123456"},
      {0.0001, "1e-04"},
      {0.001, "0.001"},  // a tie: fixed
      {0x1p60, "1152921504606846976"},  // exact: 1.152921504606847e+18 is longer
      {2.0 / 3, "0.6666666666666666"},
      {-0.0, "-0"},
      {0x1p-1074, "5e-324"},
      {DBL_MAX, "1.7976931348623157e+308"},
      {-1.5e-300, "-1.5e-300"},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(ShortestText(Case.Value), Case.Text);
    EXPECT_EQ(ShortestTextByPrintf(Case.Value), Case.Text);
  }
  // Doubles of every exponent and many digit counts.
  std::uint64_t State = 20270102;
  for (int K = 0; K < 20000; ++K) {
    State = State * 6364136223846793005u + 1442695040888963407u;
    double Value;
    const std::uint64_t Bits = State >> (K % 2 == 0 ? 1 : 12);  // below 2^63: finite or not
    std::memcpy(&Value, &Bits, sizeof Value);
    if (!std::isfinite(Value))
      continue;
    ASSERT_EQ(ShortestTextByPrintf(Value), ShortestText(Value)) << Bits;
  }
  EXPECT_EQ(ScientificText(1.25, 5), "1.2500e+00");
}

// Radii the theory gives: the tridiagonal (−1, 4, −1), ρ(J) = cos(π/4)/2
// and ρ(GS) = ρ(J)²; a cyclic matrix whose Jacobi eigenvalues are −1/2
// times the cube roots of 1 (two of them complex); and ρ exactly 1, within
// the margin: no verdict.
TEST(SystemCheck, SpectralRadii)
{
  const std::vector<double> Tridiagonal = {4, -1, 0, -1, 4, -1, 0, -1, 4};
  EXPECT_NEAR(JacobiRadius(3, Tridiagonal).Value, std::sqrt(2.0) / 4, 1e-15);
  EXPECT_NEAR(GaussSeidelRadius(3, Tridiagonal).Value, 0.125, 1e-15);
  const std::vector<double> Cyclic = {1, 0, 0.5, 0.5, 1, 0, 0, 0.5, 1};
  EXPECT_NEAR(JacobiRadius(3, Cyclic).Value, 0.5, 1e-15);
  EXPECT_EQ(RadiusVerdict(JacobiRadius(3, Cyclic)), TRadiusVerdict::Converges);

  const std::vector<double> Ones = {1, 1, 1, 1};
  EXPECT_EQ(RadiusVerdict(GaussSeidelRadius(2, Ones)), TRadiusVerdict::Undecided);
  EXPECT_EQ(RadiusVerdict(JacobiRadius(2, Ones)), TRadiusVerdict::Undecided);
  const TCheckedRun Run = CheckRun({"2", "1", "1", "2", "1", "1", "2", "10", "0", "0", "0,001"});
  EXPECT_EQ(Run.Lines[5], "Raio espectral de Gauss–Seidel, T = −(D+L)⁻¹U (a matriz destas "
                          "iterações): ρ ≈ 1: a menos de 1E-6 de 1, o cálculo em double não "
                          "decide.");
  EXPECT_EQ(RadiusVerdict(GaussSeidelRadius(2, {1, 1, 0, 1})), TRadiusVerdict::Converges);  // ρ = 0
  EXPECT_EQ(GaussSeidelRadius(2, {1, 1, 0, 0}).State, TRadiusState::ZeroDiagonal);
}

}  // namespace
