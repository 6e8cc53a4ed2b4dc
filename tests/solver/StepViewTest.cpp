// A row of a sweep step by step: the worked example's values by hand, a
// partial sum whose store rounds, every step's stored value against the
// sweeps' own for each method, the sweeps left out of a long history, and
// the ranges a view refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "methods/MethodReplay.h"
#include "work/ExactValue.h"
#include "work/StepView.h"

namespace {

// Replays whole solver runs, asks for one row of one sweep, and checks both the numbers of the
// returned view and the Portuguese lines rendered from it. A test builds a start, replays it with
// a method, turns start and replay into a step source, and explains a sweep and row from that
// source. Expected values come from hand arithmetic, from the replay's own history, or from a
// shorter run. Matrices are listed row by row, so 4, 1, 2, 3 means a[1,2] = 1 and a[2,1] = 2.
const TRunStart Worked{2, 25, 0.0001, {4, 1, 2, 3}, {1, 2}, {0, 0}};

// Replays the whole run on each call, then explains one step of it. Sweep and Row count from 1.
TStepView Explain(TMethod Method, double Omega, const TRunStart& Start, int Sweep, int Row)
{
  return ExplainStep(MethodStepSource(Start, ReplayMethod(Method, Omega, Start)), Sweep, Row);
}

TEST(StepView, WorkedExampleSweepOneRowTwoByHand)
{
  // Row 1 of sweep 1 made x1 = (1 - 1·0) / 4 = 0,25; row 2 takes it new:
  // (2 - 2·0,25) / 3 = 1,5 / 3 = 0,5, every step exact.
  const TStepView View = Explain(TMethod::GaussSeidel, 1, Worked, 1, 2);
  ASSERT_EQ(View.Status, TStepStatus::Shown);
  // Fatal on mismatch, because Terms[0] is read next. Row 2 of a 2x2 system has one term, as the
  // diagonal is not part of the row sum.
  ASSERT_EQ(View.Terms.size(), 1u);
  const TStepTerm& Term = View.Terms[0];
  EXPECT_EQ(Term.Column, 1);
  EXPECT_EQ(Term.A, 2);
  EXPECT_EQ(Term.X, 0.25);
  EXPECT_TRUE(Term.New);
  EXPECT_EQ(Term.Product, Extended(0.5));
  EXPECT_EQ(Term.Stored, 0.5);
  EXPECT_EQ(Term.Rounding, Extended(0.0));
  EXPECT_EQ(View.Difference, Extended(1.5));
  EXPECT_EQ(View.Quotient, Extended(0.5));
  EXPECT_EQ(View.Next, 0.5);
  EXPECT_EQ(View.Previous, 0);
  EXPECT_EQ(View.Change, Extended(0.5));
  // The change 0,5 is not below the tolerance 0,0001, so this row does not count towards stopping.
  EXPECT_FALSE(View.Counted);
  const std::vector<std::string> Expected = {
      "Iteração 1, linha 2: Gauss–Seidel (a ordem destas iterações)",
      "x2^(1) = (b[2] - a[2,1]·x1^(1)) / a[2,2]",
      "x2^(1) = (2 - 2·0,25) / 3",
      "  termo j = 1: a[2,1]·x1 = 2·0,25, x1 nova (desta iteração); produto estendido 0,5; "
      "soma parcial estendida 0,5, armazenada 0,5 (exata)",
      "RowSum[2] = 0,5",
      "diferença b[2] - RowSum[2] = 1,5 (estendida, não arredondada)",
      "quociente diferença / a[2,2] = 0,5 (estendido)",
      "armazenado x2^(1) = 0,5 (exato), escrito 0,5",
      "variação |x2^(0) - x2^(1)| = 0,5 >= tolerância "
      "0,000100000000000000004792173602385929598312941379845142364501953125: não contada no "
      "teste de parada",
  };
  EXPECT_EQ(StepLines(View, U','), Expected);
}

TEST(StepView, PartialSumWhoseStoreRounds)
{
  // Row 1: 1·0,1 + 1·0,2. The extended sum of the two doubles is exact,
  // 0,3000000000000000166…, and its store rounds it up by 2^-55.
  const TRunStart Start{3, 5, 0.75, {1, 1, 1, 0, 1, 0, 0, 0, 1}, {1, 0.1, 0.2}, {0, 0.1, 0.2}};
  const TStepView View = Explain(TMethod::GaussSeidel, 1, Start, 1, 1);
  ASSERT_EQ(View.Terms.size(), 2u);
  EXPECT_EQ(View.Terms[0].Rounding, Extended(0.0));
  const TStepTerm& Second = View.Terms[1];
  // Row 1 comes first in the sweep, so even Gauss–Seidel still reads x3 from the starting guess.
  EXPECT_FALSE(Second.New);
  EXPECT_EQ(ExactText(Second.Sum, U','), "0,3000000000000000166533453693773481063544750213623046875");
  EXPECT_EQ(Second.Stored, 0.30000000000000004);
  // Rounding is stored minus extended value, hence positive when the store rounds up.
  EXPECT_EQ(Second.Rounding, Extended(0x1p-55));
  EXPECT_EQ(View.Next, 0.7);
  EXPECT_TRUE(View.Counted);  // |0 - 0,7| < 0,75
}

TEST(StepView, EveryStepStoresTheSweepsOwnValue)
{
  const TRunStart Start{3, 8, 1e-30, {10, 2, 1, 1, 5, 1, 2, 3, 10}, {7, -8, 6}, {0.7, -1.6, 0.6}};
  for (const auto& [Method, Omega] :
       std::vector<std::pair<TMethod, double>>{{TMethod::GaussSeidel, 1}, {TMethod::Jacobi, 1},
                                               {TMethod::Sor, 1.25}}) {
    const TMethodReplay Replay = ReplayMethod(Method, Omega, Start);
    const TStepSource Source = MethodStepSource(Start, Replay);
    // The loops index the history up to sweep 8, so a run that met its tolerance earlier must end
    // the test here.
    ASSERT_EQ(Replay.SweepCount, 8);
    for (int K = 1; K <= 8; ++K)
      for (int I = 1; I <= 3; ++I) {
        SCOPED_TRACE(std::string(MethodName(Method)) + " " + std::to_string(K) + ":" +
                     std::to_string(I));
        const TStepView View = ExplainStep(Source, K, I);
        ASSERT_EQ(View.Status, TStepStatus::Shown);
        // Comparing bit patterns also tells -0 from +0, which a comparison of doubles would accept
        // as equal.
        EXPECT_EQ(__builtin_bit_cast(std::uint64_t, View.Next),
                  __builtin_bit_cast(std::uint64_t, Replay.History.Sweeps[std::size_t(K)].X[std::size_t(I - 1)]));
        EXPECT_EQ(View.Relaxed, Method == TMethod::Sor);
        // In row 2, Gauss–Seidel and SOR read x1 new and x3 old; Jacobi reads both old.
        for (const TStepTerm& Term : View.Terms)
          EXPECT_EQ(Term.New, Method != TMethod::Jacobi && Term.Column < I);
      }
  }
}

TEST(StepView, SweepsLeftOutOfTheHistoryAreSweptAgain)
{
  // 2,500 sweeps that never meet a zero tolerance: sweeps 1001..1500 are
  // not kept.
  const TRunStart Start{2, 2500, 0, {4, 1, 2, 3}, {1, 2}, {0.3, -7}};
  const TMethodReplay Replay = ReplayMethod(TMethod::Jacobi, 1, Start);
  // Without a gap in the history, sweep 1200 would simply be looked up and the test would prove
  // nothing about sweeping again.
  ASSERT_TRUE(Replay.History.Omitted());
  TRunStart Shorter = Start;
  // Capping the run at 1200 makes its final X the result of sweep 1200, inside the gap. X[1] is
  // row 2, since X counts from 0.
  Shorter.MaxIterations = 1200;
  const double Expected = ReplayMethod(TMethod::Jacobi, 1, Shorter).X[1];
  const TStepView View = ExplainStep(MethodStepSource(Start, Replay), 1200, 2);
  ASSERT_EQ(View.Status, TStepStatus::Shown);
  EXPECT_EQ(View.Next, Expected);
}

TEST(StepView, RangesThatExist)
{
  // This run stops after sweep 6: x1 changes by about 0,00058 in sweep 5, but in sweep 6 x1 and x2
  // change by about 0,000096 and 0,000064, both below 0,0001.
  const TStepSource Source = MethodStepSource(Worked, ReplayMethod(TMethod::GaussSeidel, 1, Worked));
  struct TCase {
    int Sweep, Row;
    TStepStatus Status;
    std::string Line;
  } Cases[] = {
      {7, 1, TStepStatus::SweepOutside, "A iteração 7 não existe: as iterações vão de 1 a 6."},
      {0, 1, TStepStatus::SweepOutside, "A iteração 0 não existe: as iterações vão de 1 a 6."},
      {6, 3, TStepStatus::RowOutside, "A linha 3 não existe na iteração 6: as linhas vão de 1 a 2."},
  };
  for (const TCase& Case : Cases) {
    const TStepView View = ExplainStep(Source, Case.Sweep, Case.Row);
    EXPECT_EQ(View.Status, Case.Status);
    // A refused view renders as its message alone, with no title or formula.
    EXPECT_EQ(StepLines(View, U','), std::vector<std::string>{Case.Line});
  }
  // A zero diagonal in row 2: sweep 1 has rows 1 and 2, and row 2 its error.
  const TRunStart Zero{2, 25, 0.0001, {4, 1, 2, 0}, {1, 2}, {0, 0}};
  const TStepSource Ended = MethodStepSource(Zero, ReplayMethod(TMethod::GaussSeidel, 1, Zero));
  const TStepView Error = ExplainStep(Ended, 1, 2);
  // A row that fails is still shown; the failure is carried in Error, not in Status.
  ASSERT_EQ(Error.Status, TStepStatus::Shown);
  EXPECT_EQ(Error.Error, "Floating point division by zero");
  EXPECT_EQ(StepLines(Error, U',').back(), "Erro nesta linha: Floating point division by zero (a[2,2] = 0)");
  // The division error ended the run within sweep 1, so there is no sweep 2 to explain.
  EXPECT_EQ(ExplainStep(Ended, 2, 1).Status, TStepStatus::SweepOutside);
  // An empty replay has its own status, distinct from a sweep number out of range.
  EXPECT_EQ(ExplainStep(MethodStepSource(TRunStart(), TMethodReplay()), 1, 1).Status,
            TStepStatus::NoSweeps);
}

TEST(StepView, LongRowsCompactWithEveryTerm)
{
  const int Order = 10;
  std::vector<double> A(Order * Order, 1);
  // The diagonal lies at every eleventh element, and 20 outweighs the nine ones beside it.
  for (int I = 0; I < Order; ++I)
    A[std::size_t(I * Order + I)] = 20;
  const TRunStart Start{Order, 3, 0.0001, A, std::vector<double>(Order, 1),
                        std::vector<double>(Order, 0.1)};
  const std::vector<std::string> Lines =
      StepLines(Explain(TMethod::GaussSeidel, 1, Start, 2, 5), U',');
  // Four of the nine terms are written out, two from each end, leaving five for the ellipsis.
  // Columns before 5 carry this sweep's superscript, later ones the previous sweep's.
  EXPECT_EQ(Lines[1], "x5^(2) = (b[5] - (a[5,1]·x1^(2) + a[5,2]·x2^(2) + … (5 termos) … + "
                      "a[5,9]·x9^(1) + a[5,10]·x10^(1))) / a[5,5]");
  // The title, two formula lines, nine terms, the summary, five lines more.
  ASSERT_EQ(Lines.size(), 3u + 9u + 1u + 5u);
  // The ninth term is column 10, not 9, because the row skips its own column 5.
  EXPECT_TRUE(Lines[3 + 8].starts_with("  termo j = 10: "));
  EXPECT_TRUE(Lines[12].starts_with("  resumo: 9 termos, "));
}

}  // namespace
