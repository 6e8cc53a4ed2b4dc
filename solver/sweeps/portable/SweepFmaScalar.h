// The operations of the fused-multiply-add sweep on one double at a time,
// for the portable kernels (and the tests of the proofs): with the
// compiler's fma, and without one (products split).
#pragma once

#include "sweeps/SweepFmaKernel.h"

namespace {

struct TScalarOps {
  using TVector = double;
  using TMask = bool;
  static constexpr int Width = 1;
  static constexpr bool Fused = true;

  static double Load(const double* From) { return *From; }
  static void Store(double* To, double Value) { *To = Value; }
  static double Broadcast(double Value) { return Value; }
  static double First(double Value) { return Value; }
  template <int Lane>
  static double Put(double, double Value)
  {
    return Value;
  }
  static double Add(double Left, double Right) { return Left + Right; }
  static double Sub(double Left, double Right) { return Left - Right; }
  static double Mul(double Left, double Right) { return Left * Right; }
  static double Fma(double A, double B, double C) { return __builtin_fma(A, B, C); }
  static double Fms(double A, double B, double C) { return __builtin_fma(A, B, -C); }
  static double Abs(double Value) { return AbsDouble(Value); }
  static double Binade(double Size) { return BinadeOf(Size); }
  static double Min(double Left, double Right) { return Left < Right ? Left : Right; }
  static double BinadeBelow(double Size) { return BinadeBelowOf(Size); }
  static double ScaledBinadeBelow(double Value, double Scale)
  {
    return ScaledBinadeBelowOf(Value, Scale);
  }
  static bool Less(double Left, double Right) { return Left < Right; }
  static bool LessEqual(double Left, double Right) { return Left <= Right; }
  static bool Equal(double Left, double Right) { return Left == Right; }
  static bool And(bool Left, bool Right) { return Left && Right; }
  static bool Or(bool Left, bool Right) { return Left || Right; }
  static unsigned Bits(bool Mask) { return Mask ? 1u : 0u; }
};

// The same without a fused multiply-add: a term is a product and a sum,
// each rounded, and a product's error comes from splitting its operands.
struct TScalarSplitOps : TScalarOps {
  static constexpr bool Fused = false;
};

}  // namespace
