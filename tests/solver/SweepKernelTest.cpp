// The fast kernel's sweeps on every target against the reference: whole
// records and errors on generated systems, the proofs term by term next to
// midpoints, and the edges one case at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "LoadSystem.h"
#include "SweepSystems.h"
#include "sweeps/scalar/ScalarOps.h"

namespace {

using namespace SweepKernel;

std::vector<TSweepKernel> FastKernels()
{
  std::vector<TSweepKernel> Kernels;
  for (TSweepKernel Kernel :
       {TSweepKernel::ScalarFused, TSweepKernel::ScalarSplit, TSweepKernel::Simd128Split,
        TSweepKernel::Emu128Split, TSweepKernel::Avx2Fused, TSweepKernel::Avx512Fused})
    if (SweepKernelAvailable(Kernel))
      Kernels.push_back(Kernel);
  return Kernels;
}

const char* KernelName(TSweepKernel Kernel)
{
  switch (Kernel) {
  case TSweepKernel::ScalarFused:
    return "scalar, fused";
  case TSweepKernel::ScalarSplit:
    return "scalar, products split";
  case TSweepKernel::Simd128Split:
    return "WebAssembly SIMD, products split";
  case TSweepKernel::Emu128Split:
    return "two lanes emulated, products split";
  case TSweepKernel::Avx2Fused:
    return "AVX2, fused";
  case TSweepKernel::Avx512Fused:
    return "AVX-512, fused";
  default:
    return "reference";
  }
}

// Runs Start with every fast kernel, proofs working and forced to fail,
// and expects the reference's record and error.
void ExpectSameAsReference(const TLinearSystem& Start, const std::string& What)
{
  const TSweepOutcome Reference = RunKernel(Start, TSweepKernel::Reference, false);
  for (TSweepKernel Kernel : FastKernels())
    for (bool ProofsFail : {false, true}) {
      const std::string Diff = Difference(RunKernel(Start, Kernel, ProofsFail), Reference);
      ASSERT_EQ(Diff, "") << What << ", " << KernelName(Kernel)
                          << (ProofsFail ? ", proofs failing" : "");
    }
}

// --- Generated systems

TEST(SweepKernels, ChooseAFastKernelInTheDefaultEnvironment)
{
#if defined(__x86_64__)
  if (SweepKernelAvailable(TSweepKernel::Avx2Fused)) {
    EXPECT_NE(ChooseSweepKernel(), TSweepKernel::Reference);
  }
#endif
  EXPECT_TRUE(SweepKernelAvailable(ChooseSweepKernel()));
}

// The exact error of the rounded product A·B, from the factors' integer
// significands (53 bits each, their product within 106).
double ExactProductError(double A, double B, double Product)
{
  int ExponentA, ExponentB, ExponentP;
  const auto SignificandA = std::int64_t(std::ldexp(std::frexp(A, &ExponentA), 53));
  const auto SignificandB = std::int64_t(std::ldexp(std::frexp(B, &ExponentB), 53));
  const auto SignificandP = std::int64_t(std::ldexp(std::frexp(Product, &ExponentP), 53));
  // Product = SignificandP·2^(ExponentP-53) lies at or above the exact
  // product's last place, 2^(ExponentA+ExponentB-106).
  const int Shift = ExponentP + 53 - ExponentA - ExponentB;
  const __int128 Difference = __int128(SignificandA) * SignificandB -
                              (__int128(SignificandP) << Shift);
  return std::ldexp(double(Difference), ExponentA + ExponentB - 106);
}

TEST(SweepKernels, ScalarFusedOnlyWhereFmaRoundsOnce)
{
  // fma(A, B, -A·B) is the product's exact error where fma rounds once;
  // a library that rounds twice, or makes the product in long double,
  // misses on many of these.
  TSystemGenerator Generator(36);
  bool RoundsOnce = true;
  for (int Case = 0; Case < 10000 && RoundsOnce; ++Case) {
    const double A = Generator.Signed(Generator.Scaled(Generator.Below(20) - 10));
    const double B = Generator.Signed(Generator.Scaled(Generator.Below(20) - 10));
    const double Product = A * B;
    RoundsOnce = std::fma(A, B, -Product) == ExactProductError(A, B, Product);
  }
  EXPECT_EQ(SweepKernelAvailable(TSweepKernel::ScalarFused), RoundsOnce);
  if (!RoundsOnce) {
    EXPECT_NE(ChooseSweepKernel(), TSweepKernel::ScalarFused);
  }
}

TEST(SweepKernels, GeneratedSystemsMatchTheReference)
{
  TSystemGenerator Generator(20261215);
  static TLinearSystem Start;
  for (int Kind = 0; Kind < int(TSystemKind::Count); ++Kind) {
    for (int Case = 0; Case < 60; ++Case) {
      const bool Large = Case % 20 == 0;
      const int Order = Large ? 40 + Generator.Below(61) : 1 + Generator.Below(12);
      const int Limit = Large           ? 1 + Generator.Below(40)
                        : Case % 5 == 0 ? 1 + Generator.Below(3000)
                                        : 1 + Generator.Below(60);
      Generator.Fill(Start, TSystemKind(Kind), Order, Limit);
      if (Case % 3 == 0)
        Generator.ToleranceOnChange(Start);
      ExpectSameAsReference(Start, std::string(KindName(TSystemKind(Kind))) + " case " +
                                       std::to_string(Case));
    }
  }
}

// A random system of Order whose large diagonal keeps it converging slowly:
// with tolerance 0 every one of MaxIterations sweeps runs.
void FillSlowlyConverging(TLinearSystem& S, std::uint64_t Seed, int Order, int MaxIterations)
{
  TSystemGenerator Generator(Seed);
  Generator.Fill(S, TSystemKind::RandomExponents, Order, MaxIterations);
  S.Tolerance = 0;
  for (int I = 1; I <= Order; ++I)
    S.A[I][I] = 1e10;
}

// A monitor that stops at its third look.
class TThirdLook : public TSweepMonitor {
public:
  bool ContinueSweeps(std::int32_t, std::int32_t) override { return ++Looks < 3; }
  int Looks = 0;
};

TEST(SweepKernels, StopAfterTheSameSweepAsTheReference)
{
  static TLinearSystem Start;
  FillSlowlyConverging(Start, 7, 100, 1000);
  TThirdLook ReferenceMonitor;
  const TSweepOutcome Reference =
      RunKernel(Start, TSweepKernel::Reference, false, &ReferenceMonitor);
  ASSERT_EQ(Reference.Error, typeid(EIterationStopped).name());
  for (TSweepKernel Kernel : FastKernels()) {
    TThirdLook Monitor;
    EXPECT_EQ(Difference(RunKernel(Start, Kernel, false, &Monitor), Reference), "")
        << KernelName(Kernel);
    // And taking turns with the reference every sweep or two.
    TScriptedTimer Timer(TScriptedTimer::TFaster::Either, 3);
    const TKernelRace Race = EagerRace(Timer, 1, 2, 2);
    TThirdLook RaceMonitor;
    EXPECT_EQ(Difference(RunKernel(Start, Kernel, false, &RaceMonitor, &Race), Reference), "")
        << KernelName(Kernel) << ", racing";
  }
}

// --- Races against the reference

TEST(SweepRace, SwitchingKernelsKeepsTheReferencesRecord)
{
  // Batches of one sweep and short stretches: the kernels take turns every
  // few sweeps, whichever the clock favours, from every state the fast
  // kernels carry between sweeps (rows held with the reference among them).
  TSystemGenerator Generator(20261216);
  static TLinearSystem Start;
  for (int Kind = 0; Kind < int(TSystemKind::Count); ++Kind) {
    for (int Case = 0; Case < 12; ++Case) {
      const int Order = Case % 4 == 0 ? 30 + Generator.Below(71) : 1 + Generator.Below(12);
      Generator.Fill(Start, TSystemKind(Kind), Order, 1 + Generator.Below(Order > 12 ? 40 : 400));
      if (Case % 3 == 0)
        Generator.ToleranceOnChange(Start);
      const TSweepOutcome Reference = RunKernel(Start, TSweepKernel::Reference, false);
      for (TSweepKernel Kernel : FastKernels())
        for (auto Faster : {TScriptedTimer::TFaster::Fast, TScriptedTimer::TFaster::Reference,
                            TScriptedTimer::TFaster::Either})
          for (bool ProofsFail : {false, true}) {
            TScriptedTimer Timer(Faster, Generator.Below(1000));
            const TKernelRace Race = EagerRace(Timer, 1 + Generator.Below(Order * Order),
                                               1 + Generator.Below(2), 1 + Generator.Below(3));
            const TSweepOutcome Raced = RunKernel(Start, Kernel, ProofsFail, nullptr, &Race);
            ASSERT_EQ(Difference(Raced, Reference), "")
                << KindName(TSystemKind(Kind)) << " case " << Case << ", " << KernelName(Kernel)
                << ", clock " << int(Faster) << (ProofsFail ? ", proofs failing" : "");
          }
    }
  }
}

TEST(SweepRace, TheFasterSideMakesMostSweeps)
{
  // 400 sweeps of order 10 in batches of one sweep: both sides are timed,
  // and the side the clock favours runs the stretches between the races.
  static TLinearSystem Start;
  FillSlowlyConverging(Start, 11, 10, 400);
  const TSweepOutcome Reference = RunKernel(Start, TSweepKernel::Reference, false);
  ASSERT_EQ(Reference.Error, "");
  ASSERT_EQ(Reference.System.SweepCount, 400);
  for (TSweepKernel Kernel : FastKernels())
    for (auto Faster : {TScriptedTimer::TFaster::Fast, TScriptedTimer::TFaster::Reference}) {
      TScriptedTimer Timer(Faster, 1);
      const TKernelRace Race = EagerRace(Timer, 1, 2, 4);
      EXPECT_EQ(Difference(RunKernel(Start, Kernel, false, nullptr, &Race), Reference), "");
      const bool ReferenceFaster = Faster == TScriptedTimer::TFaster::Reference;
      // Stretches of 4, 8, 16, 16, ... batches between races of two batches
      // each: the loser runs two batches of each race, about one sweep in
      // ten, the winner those and the stretches.
      const int Winner = ReferenceFaster ? Timer.ReferenceBatches : Timer.FastBatches;
      const int Loser = ReferenceFaster ? Timer.FastBatches : Timer.ReferenceBatches;
      EXPECT_GT(Loser, 10) << KernelName(Kernel);
      EXPECT_GT(Winner, Loser) << KernelName(Kernel);
    }
}

TEST(SweepRace, ShortRunsAreNotTimed)
{
  // Below FromTerms the clock is never read, and every sweep is the fast
  // kernel's.
  TSystemGenerator Generator(12);
  static TLinearSystem Start;
  Generator.Fill(Start, TSystemKind::SmallIntegers, 10, 99);
  for (TSweepKernel Kernel : FastKernels()) {
    TScriptedTimer Timer(TScriptedTimer::TFaster::Reference, 1);
    TKernelRace Race;
    Race.FromTerms = 10 * 10 * 100;
    Race.BatchTerms = 1;
    Race.Timer = &Timer;
    RunKernel(Start, Kernel, false, nullptr, &Race);
    EXPECT_EQ(Timer.FastBatches + Timer.ReferenceBatches, 0) << KernelName(Kernel);
  }
}

// --- The proofs, term by term, of both arithmetics: fused multiply-adds,
// and products split (where the chain makes Sum + A·X a product and a sum)

template <class Ops>
class SweepProofs : public ::testing::Test {
protected:
  // The fused arithmetic's proofs hold only where fma rounds once, the
  // only place the kernel built on them runs.
  void SetUp() override
  {
    if (Ops::Fused && !SweepKernelAvailable(TSweepKernel::ScalarFused))
      GTEST_SKIP() << "fma() does not round once here";
  }
};

using TArithmetics = ::testing::Types<TScalarFusedOps, TScalarSplitOps>;

class TArithmeticNames {
public:
  template <class Ops>
  static std::string GetName(int)
  {
    return Ops::Fused ? "Fused" : "Split";
  }
};

TYPED_TEST_SUITE(SweepProofs, TArithmetics, TArithmeticNames);

// The chain's value of Sum + A·X in the arithmetic of Ops.
template <class Ops>
double Stored(double Sum, double A, double X)
{
  return ChainTerm<Ops>(A, X, Sum);
}

// The rules' value of Sum + A·X, or NaN where it overflows.
double RuleTerm(double Sum, double A, double X)
{
  double Result;
  return ExactTerm(Sum, A, X, Result) ? Result : std::nan("");
}

TYPED_TEST(SweepProofs, ASettledTermIsTheRulesValue)
{
  // Products of an odd number of half ulps of Sum, off by a few units in
  // their own last place: Sum + A·X falls next to a midpoint between two
  // doubles, where one rounding and two differ. A power-of-two A keeps the
  // product exact; any other A adds the product's own rounding.
  TSystemGenerator Generator(3);
  int Settled = 0, Differing = 0, Cases = 0;
  for (int Case = 0; Case < 400000; ++Case) {
    const int Exponent = Generator.Below(200) - 100;
    const double Sum = Generator.Signed(Generator.Chance(10) ? std::ldexp(1.0, Exponent)
                                                             : Generator.Scaled(Exponent));
    const double Odd = 2 * Generator.Below(Generator.Chance(50) ? 4 : 256) + 1;
    const double Near = Odd * (1 + (Generator.Below(33) - 16) * 0x1p-52);
    const double Product = Generator.Signed(std::ldexp(Near, Exponent - 53 - Generator.Below(2)));
    const int Shift = Generator.Below(21) - 10;
    const double A =
        Generator.Signed(Generator.Chance(50) ? std::ldexp(1.0, Shift) : Generator.Scaled(Shift));
    const double X = Product / A;
    const double Chained = Stored<TypeParam>(Sum, A, X);
    const double Rule = RuleTerm(Sum, A, X);
    const bool Proved = TermsProvedInFull<TypeParam>(Sum, A, X, Chained);
    const bool Quickly = TermsProvedQuickly<TypeParam>(Sum, A, X, Chained);
    ++Cases;
    Differing += Chained != Rule;
    Settled += Proved;
    if (Proved || Quickly) {
      ASSERT_EQ(Chained, Rule) << std::hexfloat << Sum << " + " << A << " * " << X
                             << (Proved ? "" : " (the short proof)");
    }
  }
  // The generator reaches the terms where the rounding rules disagree, and
  // the proof still settles most of the others.
  EXPECT_GT(Differing, Cases / 100);
  EXPECT_GT(Settled, Cases / 4);
}

TYPED_TEST(SweepProofs, TheShortProofHoldsAtTheEndsOfTheRange)
{
  // Sums among the subnormals and the smallest normals, where the short
  // proof's roundings are no longer relative, and in the top binades,
  // where the rules overflow next to the largest double: terms next to a
  // midpoint, and terms of any size beside them.
  TSystemGenerator Generator(21);
  int Settled = 0;
  for (int Case = 0; Case < 400000; ++Case) {
    const int Exponent =
        Generator.Chance(50) ? -1074 + Generator.Below(250) : 1023 - Generator.Below(60);
    const double Sum = Generator.Signed(Generator.Chance(10) ? std::ldexp(1.0, Exponent)
                                                             : Generator.Scaled(Exponent));
    const int Shift = Generator.Below(21) - 10;
    const double A = Generator.Signed(Generator.Scaled(Shift));
    double Product;
    if (Generator.Chance(50)) {
      const double Odd = 2 * Generator.Below(256) + 1;
      const double Near = Odd * (1 + (Generator.Below(33) - 16) * 0x1p-52);
      Product = std::ldexp(Near, Exponent - 53 - Generator.Below(2));
    } else {
      Product = Generator.Scaled(Exponent + Generator.Below(20) - 10);
    }
    const double X = Generator.Signed(Product) / A;
    if (!std::isfinite(X))
      continue;
    const double Chained = Stored<TypeParam>(Sum, A, X);
    if (TermsProvedQuickly<TypeParam>(Sum, A, X, Chained)) {
      ++Settled;
      ASSERT_TRUE(SameBits(Chained, RuleTerm(Sum, A, X)))
          << std::hexfloat << Sum << " + " << A << " * " << X;
    }
  }
  EXPECT_GT(Settled, 400000 / 4);
}

// Without a fused multiply-add the chain's terms are plain where the term
// is small beside the sum, and made from the product's exact error
// elsewhere: each proof must only ever accept the rules' value. Sums next
// to a midpoint of their own grid (an odd number of half ulps of Sum in
// the product, of any size up to Sum's, off by a few of its own last
// places), where the product's rounding alone can take the plain sum to
// the other side; A any double, so that the product rounds.
TEST(SplitProofs, APlainOrExactTermThatSettlesIsTheRulesValue)
{
  TSystemGenerator Generator(5);
  int Plain = 0, Exact = 0, Differing = 0;
  const int Cases = 400000;
  for (int Case = 0; Case < Cases; ++Case) {
    const int Exponent = Generator.Chance(5) ? -1074 + Generator.Below(200)
                         : Generator.Chance(5) ? 1023 - Generator.Below(60)
                                               : Generator.Below(200) - 100;
    const double Sum = Generator.Signed(Generator.Chance(10) ? std::ldexp(1.0, Exponent)
                                                             : Generator.Scaled(Exponent));
    const int Bits = 1 + Generator.Below(50);
    const double Odd = 2 * std::floor(Generator.Unit() * std::ldexp(1.0, Bits - 1)) + 1;
    const double Near = Odd * (1 + (Generator.Below(33) - 16) * 0x1p-52);
    const double Wanted = Generator.Signed(std::ldexp(Near, Exponent - 53 - Generator.Below(2)));
    const double A = Generator.Signed(Generator.Scaled(Generator.Below(21) - 10));
    const double X = Wanted / A;
    if (!std::isfinite(X) || X == 0)
      continue;
    const double Rule = RuleTerm(Sum, A, X);
    const double Product = A * X;
    const double PlainSum = Sum + Product;
    Differing += !SameBits(PlainSum, Rule);
    if (PlainTermsSettled<TDoubleOps>(Sum, Product, PlainSum)) {
      ++Plain;
      ASSERT_TRUE(SameBits(PlainSum, Rule)) << std::hexfloat << Sum << " + " << A << " * " << X;
    }
    double NegatedTail;
    const double Candidate =
        SerialTerm(Sum, Product, SplitProductError<TDoubleOps>(A, X, Product), NegatedTail);
    if (PartsSettled<TDoubleOps>(Sum, Product, Sum + Product, NegatedTail, Candidate)) {
      ++Exact;
      ASSERT_TRUE(SameBits(Candidate, Rule))
          << std::hexfloat << Sum << " + " << A << " * " << X << " (from the exact error)";
    }
  }
  // The cases reach plain sums that are not the rules' value, and each
  // proof settles most of the rest.
  EXPECT_GT(Differing, Cases / 50);
  EXPECT_GT(Plain, Cases / 4);
  EXPECT_GT(Exact, Cases / 2);
}

TYPED_TEST(SweepProofs, OrdinaryTermsAreSettled)
{
  // Sums that grow by far more than a factor 2 in one term among them: the
  // short proof settles those too.
  TSystemGenerator Generator(4);
  int Settled = 0, Quick = 0;
  const int Cases = 200000;
  for (int Case = 0; Case < Cases; ++Case) {
    const double Sum = Generator.Signed(Generator.Scaled(Generator.Below(20) - 10));
    const double A = Generator.Signed(Generator.Scaled(Generator.Below(20) - 10));
    const double X = Generator.Signed(Generator.Scaled(Generator.Below(20) - 10));
    const double Chained = Stored<TypeParam>(Sum, A, X);
    const bool Quickly = TermsProvedQuickly<TypeParam>(Sum, A, X, Chained);
    Quick += Quickly;
    if (TermsProvedInFull<TypeParam>(Sum, A, X, Chained) || Quickly) {
      ++Settled;
      ASSERT_EQ(Chained, RuleTerm(Sum, A, X));
    }
  }
  EXPECT_GT(Settled, Cases - Cases / 100);
  EXPECT_GT(Quick, Cases - Cases / 100);
}

TYPED_TEST(SweepProofs, PartlyCancellingTerms)
{
  // Products that take away between a quarter and seven eighths of Sum:
  // Sum - Stored then needs bits below Sum's last place.
  TSystemGenerator Generator(8);
  for (int Case = 0; Case < 300000; ++Case) {
    const double Sum = Generator.Signed(Generator.Scaled(Generator.Below(40) - 20));
    const double A = Generator.Signed(Generator.Scaled(Generator.Below(20) - 10));
    const double X = -Sum * (0.25 + 0.625 * Generator.Unit()) / A;
    const double Chained = Stored<TypeParam>(Sum, A, X);
    if (TermsProvedInFull<TypeParam>(Sum, A, X, Chained) ||
        TermsProvedQuickly<TypeParam>(Sum, A, X, Chained)) {
      ASSERT_EQ(Chained, RuleTerm(Sum, A, X)) << std::hexfloat << Sum << " + " << A << " * " << X;
    }
  }
}

TYPED_TEST(SweepProofs, TermEdges)
{
  struct TCase {
    const char* Name;
    double Sum, A, X;
    bool Settled;
  };
  const double Max = 0x1.fffffffffffffp1023;
  for (const TCase& Case : std::vector<TCase>{
           {"a zero product keeps the sum", 0.0, 0.0, -5.0, true},
           {"a minus-zero product keeps the sum", 3.0, -0.0, 5.0, true},
           {"an exact tie: 1 + 2^-53", 1.0, 0x1p-27, 0x1p-26, true},
           {"an exact product and a sum of 64 bits", 1.0, 1.0, 0x1p-53 + 0x1p-63, true},
           {"a tie below a power of two: 2 - 2^-53", 1.0, 1.0, 0x1.fffffffffffffp-1, true},
           // 1 + 2^-53 + 2^-64 rounds to the tie 1 + 2^-53 in 64 bits.
           {"an exact product and a sum of 65 bits", 1.0, 1.0, 0x1p-53 + 0x1p-64, false},
           {"a tie after the product's rounding", 1.0, 1 + 0x1p-27, 0x1p-53, false},
           {"an exact small integer term", 7.0, 3.0, -2.0, true},
           {"a subnormal sum", 0x1p-1074, 0x1p-1000, 0x1p-70, false},
           {"next to the largest double", Max, 1.0, 0x1p970, false},
           {"beyond the largest double", Max, 2.0, 0x1p970, false},
           {"an exact cancellation", 3.0, -1.5, 2.0, false},
       }) {
    SCOPED_TRACE(Case.Name);
    const double Chained = Stored<TypeParam>(Case.Sum, Case.A, Case.X);
    const bool Proved = TermsProvedInFull<TypeParam>(Case.Sum, Case.A, Case.X, Chained) ||
                        TermsProvedQuickly<TypeParam>(Case.Sum, Case.A, Case.X, Chained);
    EXPECT_EQ(Proved, Case.Settled);
    if (Proved) {
      EXPECT_EQ(Chained, RuleTerm(Case.Sum, Case.A, Case.X));
    }
  }
}

// The rules' value of (B - Sum) / Diagonal, or NaN where it raises.
double RuleComponent(double B, double Sum, double Diagonal)
{
  try {
    return ExactComponent(B, Sum, Diagonal);
  } catch (const Exception&) {
    return std::nan("");
  }
}

template <class Ops>
double FastComponent(double B, double Sum, double Diagonal)
{
  try {
    return NewComponent<Ops>(B, Sum, Diagonal, Diagonal != 0 ? 1 / Diagonal : 0.0, false);
  } catch (const Exception&) {
    return std::nan("");
  }
}

TYPED_TEST(SweepProofs, QuotientsNextToMidpoints)
{
  // Differences of Diagonal times a midpoint between two doubles, and
  // right-hand sides far from the row sum, so that the difference itself
  // needs more than 53 bits.
  TSystemGenerator Generator(5);
  for (int Case = 0; Case < 300000; ++Case) {
    const double Diagonal = Generator.Signed(Generator.Scaled(Generator.Below(60) - 30));
    const double Quotient = Generator.Signed(Generator.Scaled(Generator.Below(60) - 30));
    const double Midpoint = Quotient + std::ldexp(std::fabs(Quotient), -53) *
                                           (1 + std::ldexp(Generator.Below(16), -60));
    const double Target = Midpoint * Diagonal;
    double B, Sum;
    if (Generator.Chance(50)) {
      B = Target;
      Sum = Generator.Chance(50) ? 0.0 : std::ldexp(std::fabs(Target), -60 - Generator.Below(10));
    } else {
      Sum = Generator.Signed(Generator.Scaled(Generator.Below(8) - 4)) * std::fabs(Target);
      B = Target + Sum;
    }
    const double Fast = FastComponent<TypeParam>(B, Sum, Diagonal);
    const double Rule = RuleComponent(B, Sum, Diagonal);
    ASSERT_TRUE(std::memcmp(&Fast, &Rule, sizeof Fast) == 0 ||
                (std::isnan(Fast) && std::isnan(Rule)))
        << std::hexfloat << "(" << B << " - " << Sum << ") / " << Diagonal;
  }
}

TYPED_TEST(SweepProofs, QuotientsAtTies)
{
  // Differences of an odd diagonal of a few bits times M = m · 2^e, m odd
  // of 54 bits: M lies midway between two doubles. With D of at most 64
  // bits the tie is found from either double; with more, the rules round D
  // first; one unit away from D there is no tie at all.
  TSystemGenerator Generator(6);
  int Ties = 0;
  for (int Case = 0; Case < 200000; ++Case) {
    const int Pick = Generator.Below(10);
    const std::uint64_t Q =
        Pick == 0   ? std::uint64_t(1) << 52
        : Pick == 1 ? (std::uint64_t(1) << 53) - 1
                    : (std::uint64_t(1) << 52) | std::uint64_t(std::ldexp(Generator.Unit(), 52));
    const std::uint64_t Odd = 2 * Q + 1;
    const std::uint64_t Factor = 2 * std::uint64_t(Generator.Below(1 << Generator.Below(12))) + 1;
    const int Exponent = Generator.Below(40) - 20 - 53;
    const int FactorExponent = Generator.Below(40) - 20;
    const bool Away = Generator.Chance(30);
    unsigned __int128 Value = static_cast<unsigned __int128>(Odd) * Factor;
    Value = Away ? (Generator.Chance(50) ? Value + 1 : Value - 1) : Value;
    const bool Negative = Generator.Chance(50);
    const double Diagonal = Generator.Signed(std::ldexp(double(Factor), FactorExponent));
    // D = B - Sum exactly: B is D rounded, -Sum the rest.
    const double Rounded = double(Value);
    const double Rest =
        double(static_cast<__int128>(Value - static_cast<unsigned __int128>(Rounded)));
    const double B = std::ldexp(Negative ? -Rounded : Rounded, Exponent + FactorExponent);
    const double Sum = -std::ldexp(Negative ? -Rest : Rest, Exponent + FactorExponent);
    const double Fast = FastComponent<TypeParam>(B, Sum, Diagonal);
    const double Rule = RuleComponent(B, Sum, Diagonal);
    ASSERT_EQ(std::memcmp(&Fast, &Rule, sizeof Fast), 0)
        << std::hexfloat << "(" << B << " - " << Sum << ") / " << Diagonal;
    // (Where D rounds up to a power of two, its last bit lies 12 places
    // below B's: such a D is left to the extended type.)
    const bool Tie = !Away && Value >> 64 == 0 && Rounded < 0x1p64;
    Ties += Tie;
    // From the double below M and from the one above, the remainder
    // pointing to M.
    const bool QuotientNegative = Negative != (Diagonal < 0);
    for (const std::uint64_t Neighbour : {Odd - 1, Odd + 1}) {
      const double Magnitude = std::ldexp(double(Neighbour), Exponent);
      const double Quotient = QuotientNegative ? -Magnitude : Magnitude;
      const double Towards = (Neighbour < Odd) != QuotientNegative ? 1.0 : -1.0;
      const double Remainder = Diagonal < 0 ? -Towards : Towards;
      double Result = std::nan("");
      ASSERT_EQ(QuotientAtTie(B, -Sum, Diagonal, Quotient, Remainder, Result), Tie)
          << std::hexfloat << "(" << B << " - " << Sum << ") / " << Diagonal << " from "
          << Quotient;
      if (Tie) {
        ASSERT_EQ(std::memcmp(&Result, &Rule, sizeof Result), 0)
            << std::hexfloat << Result << " instead of " << Rule;
      }
    }
  }
  EXPECT_GT(Ties, 50000);
}

TYPED_TEST(SweepProofs, ComponentEdges)
{
  struct TCase {
    const char* Name;
    double B, Sum, Diagonal;
  };
  const double Max = 0x1.fffffffffffffp1023;
  for (const TCase& Case : std::vector<TCase>{
           {"a zero difference over a positive diagonal", 3.0, 3.0, 2.0},
           {"a zero difference over a negative diagonal", 3.0, 3.0, -2.0},
           {"minus zero less zero", -0.0, 0.0, 2.0},
           {"minus zero over a negative diagonal", -0.0, 0.0, -2.0},
           {"an exact quotient", 1.0, -5.0, 3.0},
           {"a quotient beyond the largest double", Max, -Max, 1.0},
           {"a quotient at the largest double", Max, 0.0, 1.0},
           {"a subnormal quotient", 0x1p-1000, 0.0, 0x1p70},
           {"a zero diagonal", 1.0, 0.0, 0.0},
           {"zero over zero", 1.0, 1.0, -0.0},
       }) {
    SCOPED_TRACE(Case.Name);
    const double Fast = FastComponent<TypeParam>(Case.B, Case.Sum, Case.Diagonal);
    const double Rule = RuleComponent(Case.B, Case.Sum, Case.Diagonal);
    EXPECT_TRUE(std::memcmp(&Fast, &Rule, sizeof Fast) == 0 ||
                (std::isnan(Fast) && std::isnan(Rule)))
        << std::hexfloat << Fast << " instead of " << Rule;
  }
}

TYPED_TEST(SweepProofs, ChangesAgainstTheirOwnTolerance)
{
  // Tolerances equal to the rounded change and its neighbours, for changes
  // that need up to 64 bits and more.
  TSystemGenerator Generator(6);
  for (int Case = 0; Case < 200000; ++Case) {
    const double Previous = Generator.Signed(Generator.Scaled(Generator.Below(10)));
    const double Next = Generator.Signed(Generator.Scaled(Generator.Below(80) - 70));
    const double Change = std::fabs(Previous - Next);
    for (double Tolerance : {Change, std::nextafter(Change, 0.0), std::nextafter(Change, 1e300)})
      ASSERT_EQ(ChangeBelow(Previous, Next, Tolerance, false),
                ExactChangeBelow(Previous, Next, Tolerance))
          << std::hexfloat << Previous << " - " << Next << " against " << Tolerance;
  }
  // A zero change (a component that stayed put) and the smallest non-zero
  // ones, against tolerance zero of either sign and the smallest ones.
  const double Tiny = std::numeric_limits<double>::denorm_min();
  for (double Previous : {0.0, -0.0, Tiny, -Tiny, 0x1p-1022, 1.0, -3.5, 0x1.fffffffffffffp1023}) {
    for (double Next :
         {Previous, -Previous, std::nextafter(Previous, 1e300), std::nextafter(Previous, -1e300)}) {
      for (double Tolerance : {0.0, -0.0, Tiny, 2 * Tiny})
        EXPECT_EQ(ChangeBelow(Previous, Next, Tolerance, false),
                  ExactChangeBelow(Previous, Next, Tolerance))
            << std::hexfloat << Previous << " - " << Next << " against " << Tolerance;
    }
  }
}

// --- Edges, whole runs

class SweepEdges : public ::testing::Test {
protected:
  void Load(const std::vector<std::vector<double>>& Matrix, const std::vector<double>& Right,
            const std::vector<double>& Guess, std::int32_t MaxIterations, double Tolerance)
  {
    LoadSystem(S, Matrix, Right, Guess, MaxIterations, Tolerance);
  }

  // Every kernel leaves Expected in X[Component], and the reference's record.
  void Expect(int Component, double Expected, const std::string& Error = "")
  {
    ExpectSameAsReference(S, "the edge case");
    for (TSweepKernel Kernel : FastKernels()) {
      const TSweepOutcome Outcome = RunKernel(S, Kernel, false);
      EXPECT_EQ(Outcome.Error, Error) << KernelName(Kernel);
      const double Got = Outcome.System.X[Component];
      EXPECT_EQ(std::memcmp(&Got, &Expected, sizeof Got), 0)
          << KernelName(Kernel) << ": " << std::hexfloat << Got << " instead of " << Expected;
    }
  }

  TLinearSystem S;
};

TEST_F(SweepEdges, SignedZeroQuotients)
{
  // X[1] = (-0 - (+0)) / 2 = -0, and over -2, +0.
  Load({{2}}, {-0.0}, {5}, 1, 0);
  Expect(1, -0.0);
  Load({{-2}}, {-0.0}, {5}, 1, 0);
  Expect(1, 0.0);
  // B[2] equal to the row sum 3·1: +0 over a negative diagonal is -0.
  Load({{1, 0}, {3, -4}}, {1, 3}, {0, 9}, 1, 0);
  Expect(2, -0.0);
}

TEST_F(SweepEdges, ExactTiesRoundAsTheRulesDo)
{
  // 1 + 2^-53 exactly: a tie, to even 1 (the fma agrees).
  Load({{1, 1, 0x1p-27}, {0, 1, 0}, {0, 0, 1}}, {1, 1, 0x1p-26}, {0, 1, 0x1p-26}, 1, 0);
  Expect(1, 0.0);
  // 1 + (1 + 2^-27)·2^-53 rounds to the tie 1 + 2^-53 in 64 bits and then
  // to 1; the fma alone would give 1 + 2^-52.
  Load({{1, 1, 1 + 0x1p-27}, {0, 1, 0}, {0, 0, 1}}, {1, 1, 0x1p-53}, {0, 1, 0x1p-53}, 1, 0);
  Expect(1, 0.0);
  // Small integers: 3·0.5 + 1 + 0.5 ties in every sum and divides exactly.
  Load({{2, 3, 1}, {1, 4, 1}, {1, 1, 4}}, {10, 12, 18}, {0, 0.5, 0.5}, 1, 0);
  Expect(1, 4.0);
}

TEST_F(SweepEdges, SubnormalSums)
{
  // Row sums of a few 2^-1074 and a quotient below the normal range.
  Load({{1, 3, 1}, {0x1p-1074, 1, 0}, {0, 0, 0x1p60}}, {0x1p-1070, 0, 0x1p-1000}, {0, 0x1p-1074, 0},
       3, 0);
  Expect(3, 0x1p-1060);
  // 1.5 · 2^-1075 rounds up to 2^-1074; 2^-1075 is a tie, to even 0.
  Load({{0x1p75}}, {0x1.8p-1000}, {0}, 1, 0);
  Expect(1, 0x1p-1074);
  Load({{0x1p75}}, {0x1p-1000}, {0}, 1, 0);
  Expect(1, 0.0);
}

TEST_F(SweepEdges, LargestDouble)
{
  const double Max = 0x1.fffffffffffffp1023;
  // Max + 2^970 (half its ulp) is a tie that rounds to even, 2^1024,
  // beyond the range: EOverflow, and X[1] keeps its value.
  Load({{1, 1, 1}, {0, 1, 0}, {0, 0, 1}}, {Max, Max, 0x1p970}, {7, Max, 0x1p970}, 1, 0);
  Expect(1, 7.0, typeid(EOverflow).name());
  // Max + 2^970 - 2^917 lies below the tie, where one rounding stays at
  // Max; but its 64-bit rounding is the tie: EOverflow as well.
  Load({{1, 1, 1}, {0, 1, 0}, {0, 0, 1}}, {Max, Max, 0x1p970 - 0x1p917},
       {7, Max, 0x1p970 - 0x1p917}, 1, 0);
  Expect(1, 7.0, typeid(EOverflow).name());
  // Max + 2^970 - 2^961 has 64 bits and rounds to Max: X[1] = Max - Max.
  Load({{1, 1, 1}, {0, 1, 0}, {0, 0, 1}}, {Max, Max, 0x1p970 - 0x1p961},
       {7, Max, 0x1p970 - 0x1p961}, 1, 0);
  Expect(1, 0.0);
}

TEST_F(SweepEdges, ToleranceEqualToTheChange)
{
  // The change 0.5 is not below a tolerance of 0.5 (the second sweep's 0
  // is); a change of 1 - 2^-62 is below 1 only unrounded.
  Load({{2}}, {1}, {1}, 5, 0.5);
  Expect(1, 0.5);
  Load({{1}}, {0x1p-62}, {1}, 10, 1.0);
  ExpectSameAsReference(S, "a change of 1 - 2^-62");
  IterateWith(ChooseSweepKernel(), S);
  EXPECT_EQ(S.SweepCount, 1);
}

TEST_F(SweepEdges, NonFiniteValues)
{
  // Never stored by a run, but each kernel gives the reference's record
  // whatever value, wherever it is (the first and the last of A among
  // them).
  const double Infinity = std::numeric_limits<double>::infinity();
  TSystemGenerator Generator(31);
  for (int Order : {3, 20})
    for (double Value : {Infinity, -Infinity, std::numeric_limits<double>::quiet_NaN()})
      for (int Where = 0; Where < 5; ++Where) {
        Generator.Fill(S, TSystemKind::RandomExponents, Order, 4);
        double* Places[] = {&S.A[1][1], &S.A[Order][Order], &S.B[Order], &S.X[2], &S.Tolerance};
        *Places[Where] = Value;
        ExpectSameAsReference(S, "order " + std::to_string(Order) + ", place " +
                                     std::to_string(Where) + ", " + std::to_string(Value));
      }
}

}  // namespace
