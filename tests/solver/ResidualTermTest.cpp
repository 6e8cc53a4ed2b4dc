// A residual's term in double against the extended type's, bit for bit:
// random terms, cancelling ones, and terms next to the midpoints between
// doubles, where the two 64-bit roundings decide.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "arithmetic/Arithmetic.h"
#include "history/ResidualTerm.h"

namespace {

double RulesTerm(double Sum, double A, double X)
{
  return RoundToDouble(Extended(Sum) + Extended(A) * Extended(X));
}

void ExpectRulesBits(double Sum, double A, double X)
{
  const double Got = ProvedTerm(Sum, A, X), Want = RulesTerm(Sum, A, X);
  ASSERT_EQ(std::memcmp(&Got, &Want, sizeof Got), 0)
      << std::hexfloat << Sum << " + " << A << " * " << X << ": " << Got << " instead of " << Want;
}

TEST(ProvedTerm, KnownTerms)
{
  const double Tiny = 0x1p-1074;
  const struct {
    double Sum, A, X;
  } Cases[] = {
      {0.0, 0.0, 5.0},    {-0.0, -0.0, 5.0}, {-0.0, 0.0, 5.0}, {1.0, -0.0, 3.0},
      {0.0, 4.0, 0.25},   {1.0, 2.0, 0.125}, {0.5, 1.0 / 3, 3.0},
      // Next to a midpoint of doubles by less than the 64-bit rounding.
      {1.0, 0x1p-53 + 0x1p-66, 1.0}, {1.0, 0x1p-53 - 0x1p-66, 1.0},
      {1.0, 0x1.0000000000001p-53, 1.0 - 0x1p-53}, {0x1.0000000000001p0, -0x1p-53, 1.0},
      // A power of two, whose gap below is half as wide.
      {1.0, -0x1p-54 - 0x1p-70, 1.0}, {1.0, -0x1p-54 + 0x1p-70, 1.0},
      // Exact cancellation, and the ends of the proved range.
      {-6.0, 2.0, 3.0}, {0.1, -0.1, 1.0}, {1.0, Tiny, 1.0}, {1e300, 1e-300, 1e300},
      {0x1p-899, 0x1p-450, 0x1p-451}, {0x1p999, 0x1p450, 0x1p449},
  };
  for (const auto& Case : Cases)
    ExpectRulesBits(Case.Sum, Case.A, Case.X);
}

TEST(ProvedTerm, GeneratedTerms)
{
  std::mt19937_64 Random(20270102);
  const auto Unit = [&] { return std::ldexp(double(Random() >> 11), -53); };
  const auto Signed = [&](double Value) { return Random() % 2 ? -Value : Value; };
  for (int K = 0; K < 400000; ++K) {
    const double A = Signed(std::ldexp(1 + Unit(), int(Random() % 120) - 60));
    const double X = Signed(std::ldexp(1 + Unit(), int(Random() % 120) - 60));
    const double Product = A * X;
    double Sum;
    switch (K % 4) {
    case 0:  // any sum
      Sum = Signed(std::ldexp(1 + Unit(), int(Random() % 200) - 100));
      break;
    case 1:  // nearly cancelling
      Sum = -Product * (1 + Signed(std::ldexp(Unit(), -int(Random() % 60))));
      break;
    case 2: {  // the product next to half a gap of the sum
      Sum = Signed(std::ldexp(1 + Unit(), int(Random() % 40) - 20));
      const double HalfGap = std::ldexp(1.0, std::ilogb(Sum) - 53);
      const double Near = Signed(HalfGap) * (1 + Signed(std::ldexp(Unit(), -50 - int(Random() % 20))));
      ExpectRulesBits(Sum, Near, 1.0);
      ExpectRulesBits(Sum, Near * 4, 0.25);
      break;
    }
    default:  // a sum that is a power of two
      Sum = Signed(std::ldexp(1.0, int(Random() % 40) - 20));
      ExpectRulesBits(Sum, -Sum * std::ldexp(1 + std::ldexp(Signed(Unit()), -12), -54), 1.0);
      break;
    }
    ExpectRulesBits(Sum, A, X);
  }
}

}  // namespace
