// The scalar targets' operations, one double a vector (for the kernel's
// tests of the proofs too): with the compiler's fma, and with products
// split.
#pragma once

#include "sweeps/kernel/KernelSweep.h"
#include "sweeps/kernel/TargetOps.h"

namespace SweepKernel {
namespace {

struct TScalarFusedOps : TDoubleOps {
  static constexpr bool Fused = true;

  static double Fma(double A, double B, double C) { return __builtin_fma(A, B, C); }
  static double Fms(double A, double B, double C) { return __builtin_fma(A, B, -C); }
  static double ScaledBinadeBelow(double Value, double Scale)
  {
    return ScaledBinadeBelowOf(Value, Scale);
  }
};
static_assert(FusedKernelTarget<TScalarFusedOps>);

// The same without a fused multiply-add: a term is a product and a sum,
// each rounded, and a product's error comes from splitting its operands.
struct TScalarSplitOps : TDoubleOps {};
static_assert(SplitKernelTarget<TScalarSplitOps>);

}  // namespace
}  // namespace SweepKernel
