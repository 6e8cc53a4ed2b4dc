// The operations of the fused-multiply-add sweep on one double at a time,
// for the portable kernels (and the tests of the proofs): with the
// compiler's fma, and without one (products split).
#pragma once

#include "sweeps/SweepFmaKernel.h"

namespace {

struct TScalarOps : TDoubleOps {
  static constexpr bool Fused = true;

  static double Fma(double A, double B, double C) { return __builtin_fma(A, B, C); }
  static double Fms(double A, double B, double C) { return __builtin_fma(A, B, -C); }
  static double Min(double Left, double Right) { return Left < Right ? Left : Right; }
  static double ScaledBinadeBelow(double Value, double Scale)
  {
    return ScaledBinadeBelowOf(Value, Scale);
  }
};

// The same without a fused multiply-add: a term is a product and a sum,
// each rounded, and a product's error comes from splitting its operands.
struct TScalarSplitOps : TDoubleOps {};

}  // namespace
