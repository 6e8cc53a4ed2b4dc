// Generated systems for comparing the sweep kernels with the reference:
// every kind of data whose arithmetic the fast kernels must settle or hand
// over to the extended type, and a comparison of whole records.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <typeinfo>

#include "Errors.h"
#include "LinearSystem.h"
#include "sweeps/Iterate.h"
#include "sweeps/SweepReference.h"

enum class TSystemKind {
  RandomExponents,  // significands and exponents at random, mostly dominant
  NearCancelling,   // rows whose terms nearly cancel in their sums
  SmallIntegers,    // exact products and sums, many exact ties
  ShortDecimals,    // 0.1-steps: inexact, with ties after cancellation
  MidpointTerms,    // terms landing next to midpoints between doubles
  ZeroDiagonal,     // a zero (or minus zero) diagonal: EZeroDivide
  ZeroOverZero,     // a zero diagonal whose difference is zero: EInvalidOp
  DoubleLimit,      // values next to the largest double: EOverflow or not
  Denormal,         // sums and quotients below the normal range
  Diverging,        // grows until it overflows
  Count
};

inline const char* KindName(TSystemKind Kind)
{
  static const char* const Names[] = {
      "random exponents", "near-cancelling", "small integers", "short decimals", "midpoint terms",
      "zero diagonal",    "zero over zero",  "double limit",   "denormal",       "diverging"};
  return Names[int(Kind)];
}

class TSystemGenerator {
public:
  explicit TSystemGenerator(std::uint64_t Seed) : Random(Seed) {}

  int Below(int Limit) { return int(Random() % std::uint64_t(Limit)); }
  bool Chance(int Percent) { return Below(100) < Percent; }
  double Unit() { return std::ldexp(double(Random() >> 11), -53); }
  double Signed(double Value) { return Chance(50) ? -Value : Value; }
  // A random 53-bit significand times 2^Exponent.
  double Scaled(int Exponent) { return std::ldexp(1 + Unit(), Exponent); }

  // Fills S with a system of Kind; the tolerance may be replaced later.
  void Fill(TLinearSystem& S, TSystemKind Kind, int Order, int MaxIterations)
  {
    std::memset(&S, 0, sizeof S);
    S.Order = Order;
    S.MaxIterations = MaxIterations;
    S.Tolerance = Chance(30) ? 0.0 : std::ldexp(1.0, -Below(60));
    for (int I = 1; I <= Order; ++I) {
      double RowMagnitude = 0;
      for (int J = 1; J <= Order; ++J) {
        S.A[I][J] = Coefficient(Kind);
        RowMagnitude += std::fabs(S.A[I][J]);
      }
      // Dominant diagonals keep most runs going for many sweeps.
      if (Kind != TSystemKind::Diverging && Kind != TSystemKind::DoubleLimit && Chance(80) &&
          std::isfinite(RowMagnitude * 2))
        S.A[I][I] =
            Signed(RowMagnitude * (1 + Unit()) + (Kind == TSystemKind::Denormal ? 0x1p-1070 : 0));
      S.B[I] = Coefficient(Kind);
      S.X[I] = Chance(50) ? 0.0 : Coefficient(Kind);
    }
    Specialise(S, Kind);
  }

  // A tolerance equal to a change that the reference makes in some sweep,
  // or a neighbour of it.
  void ToleranceOnChange(TLinearSystem& S)
  {
    if (S.Order < 1 || S.MaxIterations < 1)
      return;
    TLinearSystem Probe = S;
    Probe.Tolerance = 0;
    Probe.MaxIterations = 1 + Below(S.MaxIterations);
    try {
      IterateReference(Probe);
    } catch (const Exception&) {
      return;
    }
    const double Change = std::fabs(Probe.PreviousX - Probe.X[Probe.Order]);
    const int Step = Below(5);
    S.Tolerance = Step == 0   ? std::nextafter(Change, 0.0)
                  : Step == 1 ? std::nextafter(Change, 1e300)
                              : Change;
  }

private:
  double Coefficient(TSystemKind Kind)
  {
    switch (Kind) {
    case TSystemKind::RandomExponents:
    case TSystemKind::ZeroDiagonal:
    case TSystemKind::ZeroOverZero:
      return Chance(10) ? 0.0 : Signed(Scaled(Below(40) - 20));
    case TSystemKind::NearCancelling:
      // Equal magnitudes of both signs, perturbed in their last bits.
      return Signed(std::ldexp(1.0 + Below(4) * 0x1p-52, Below(3)));
    case TSystemKind::SmallIntegers:
      return double(Below(19) - 9);
    case TSystemKind::ShortDecimals:
      return double(Below(41) - 20) / 10;
    case TSystemKind::MidpointTerms:
      // 1 + k 2^-52 next to half-integers and powers of two.
      return Signed(std::ldexp(1.0 + Below(8) * 0x1p-52 + (Chance(50) ? 0.5 : 0.0), Below(7) - 3));
    case TSystemKind::DoubleLimit:
      return Chance(20) ? Signed(0x1.fffffffffffffp1023 / double(1 + Below(4)))
                        : Signed(Scaled(Below(8)));
    case TSystemKind::Denormal:
      return Chance(50) ? Signed(Scaled(-1074 + Below(60))) : Signed(Scaled(Below(10) - 5));
    case TSystemKind::Diverging:
      return Signed(Scaled(Below(6)));
    default:
      return 0;
    }
  }

  void Specialise(TLinearSystem& S, TSystemKind Kind)
  {
    const int N = S.Order;
    if (N < 1)
      return;
    const int Row = 1 + Below(N);
    switch (Kind) {
    case TSystemKind::ZeroDiagonal:
      S.A[Row][Row] = Chance(50) ? 0.0 : -0.0;
      break;
    case TSystemKind::ZeroOverZero:
      // Row 1 with a zero diagonal and B[1] equal to its first row sum.
      S.A[1][1] = Chance(50) ? 0.0 : -0.0;
      S.B[1] = 0;
      for (int J = 2; J <= N; ++J)
        S.A[1][J] = 0;
      if (Chance(50))
        S.B[1] = -0.0;
      break;
    case TSystemKind::NearCancelling:
      // X of equal magnitudes, so that the terms cancel nearly.
      for (int J = 1; J <= N; ++J)
        S.X[J] = Signed(1.0 + Below(3) * 0x1p-52);
      break;
    case TSystemKind::DoubleLimit:
      for (int J = 1; J <= N; ++J)
        if (Chance(30))
          S.X[J] = Signed(0x1.fffffffffffffp1023 / double(1 + Below(3)));
      break;
    default:
      break;
    }
  }

  std::mt19937_64 Random;
};

// A clock on which one side's sweeps take longer, or on which each batch
// takes a pseudo-random time; it counts the batches of each side.
class TScriptedTimer : public TSweepTimer {
public:
  enum class TFaster { Fast, Reference, Either };

  TScriptedTimer(TFaster Faster, std::uint64_t Seed) : Faster(Faster), Random(Seed) {}

  std::int64_t Now(bool ReferenceRan) override
  {
    ++(ReferenceRan ? ReferenceBatches : FastBatches);
    const bool Slow = Faster == TFaster::Either ? Random() % 2 == 0
                                                : ReferenceRan == (Faster == TFaster::Fast);
    Time += Slow ? 100 : 10;
    return Time;
  }

  TFaster Faster;
  std::mt19937_64 Random;
  std::int64_t Time = 0;
  int FastBatches = 0;
  int ReferenceBatches = 0;
};

// A race that makes the kernels take turns every few sweeps, on Timer's
// clock.
inline TKernelRace EagerRace(TSweepTimer& Timer, std::int64_t BatchTerms, int Rounds,
                             std::int64_t FirstStretch)
{
  TKernelRace Race;
  Race.FromTerms = 0;
  Race.BatchTerms = BatchTerms;
  Race.Rounds = Rounds;
  Race.FirstStretch = FirstStretch;
  Race.LongestStretch = 4 * FirstStretch;
  Race.Timer = &Timer;
  return Race;
}

// The outcome of one run: the record afterwards and the error it raised.
struct TSweepOutcome {
  TLinearSystem System;
  std::string Error;
};

inline TSweepOutcome RunKernel(const TLinearSystem& Start, TSweepKernel Kernel, bool ProofsFail,
                               TSweepMonitor* Monitor = nullptr,
                               const TKernelRace* Race = nullptr)
{
  TSweepOutcome Outcome{Start, ""};
  try {
    if (Kernel == TSweepKernel::Reference)
      IterateReference(Outcome.System, Monitor);
    else
      IterateWith(Kernel, Outcome.System, Monitor, ProofsFail, Race);
  } catch (const Exception& Error) {
    Outcome.Error = typeid(Error).name();
  }
  return Outcome;
}

// "" when both outcomes are the same bits and the same error, else the
// first difference.
inline std::string Difference(const TSweepOutcome& Fast, const TSweepOutcome& Reference)
{
  if (Fast.Error != Reference.Error)
    return "error " + Fast.Error + " instead of " + Reference.Error;
  const TLinearSystem& F = Fast.System;
  const TLinearSystem& R = Reference.System;
  if (F.SweepCount != R.SweepCount)
    return "SweepCount " + std::to_string(F.SweepCount) + " instead of " +
           std::to_string(R.SweepCount);
  if (F.ConvergedCount != R.ConvergedCount)
    return "ConvergedCount " + std::to_string(F.ConvergedCount) + " instead of " +
           std::to_string(R.ConvergedCount);
  const auto Same = [](double Left, double Right) {
    return std::memcmp(&Left, &Right, sizeof Left) == 0;
  };
  for (int I = 0; I <= MaxOrder; ++I) {
    if (!Same(F.X[I], R.X[I]))
      return "X[" + std::to_string(I) + "]";
    if (!Same(F.RowSum[I], R.RowSum[I]))
      return "RowSum[" + std::to_string(I) + "]";
  }
  if (!Same(F.PreviousX, R.PreviousX))
    return "PreviousX";
  if (std::memcmp(&F, &R, sizeof F) != 0)
    return "another field of the record";
  return "";
}
