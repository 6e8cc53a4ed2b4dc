// The sweep two doubles a vector with WebAssembly SIMD (simd128), which
// has no fused multiply-add: a term is a product and a sum, each rounded,
// and a product's error comes from splitting its operands (see
// kernel/SplitTerms.h). This file alone is compiled with -msimd128.
#include <wasm_simd128.h>

#include "sweeps/kernel/KernelSweep.h"
#include "sweeps/kernel/TargetOps.h"

namespace SweepKernel {
namespace {

struct TSimd128Ops {
  using TVector = v128_t;
  using TMask = v128_t;
  static constexpr int Width = 2;
  static constexpr bool Fused = false;

  static TVector Load(const double* From) { return wasm_v128_load(From); }
  static void Store(double* To, TVector Value) { wasm_v128_store(To, Value); }
  static TVector Broadcast(double Value) { return wasm_f64x2_splat(Value); }
  static double First(TVector Value) { return wasm_f64x2_extract_lane(Value, 0); }
  template <int Lane>
  static double Get(TVector Value)
  {
    return wasm_f64x2_extract_lane(Value, Lane);
  }
  // Value in lane Lane, the other lane kept.
  template <int Lane>
  static TVector Put(TVector Into, double Value)
  {
    return wasm_f64x2_replace_lane(Into, Lane, Value);
  }
  // The same, Lane known only at run time.
  static TVector PutAt(TVector Into, int Lane, double Value)
  {
    return Lane == 0 ? Put<0>(Into, Value) : Put<1>(Into, Value);
  }
  static TVector Add(TVector Left, TVector Right) { return wasm_f64x2_add(Left, Right); }
  static TVector Sub(TVector Left, TVector Right) { return wasm_f64x2_sub(Left, Right); }
  static TVector Mul(TVector Left, TVector Right) { return wasm_f64x2_mul(Left, Right); }
  static TVector Abs(TVector Value) { return wasm_f64x2_abs(Value); }
  static TVector Binade(TVector Size)
  {
    return wasm_v128_and(Size, wasm_i64x2_splat(0x7ff0000000000000));
  }
  static TVector BinadeBelow(TVector Size)
  {
    return Binade(wasm_i64x2_sub(Size, wasm_i64x2_splat(1)));
  }
  static TMask Less(TVector Left, TVector Right) { return wasm_f64x2_lt(Left, Right); }
  static TMask LessEqual(TVector Left, TVector Right) { return wasm_f64x2_le(Left, Right); }
  static TMask Equal(TVector Left, TVector Right) { return wasm_f64x2_eq(Left, Right); }
  static TMask And(TMask Left, TMask Right) { return wasm_v128_and(Left, Right); }
  static TMask Or(TMask Left, TMask Right) { return wasm_v128_or(Left, Right); }
  static unsigned Bits(TMask Mask) { return unsigned(wasm_i64x2_bitmask(Mask)); }
};
static_assert(SplitKernelTarget<TSimd128Ops>);

}  // namespace

void Simd128SplitSweep(TKernelState& State, TLinearSystem& System)
{
  KernelSweep<TSimd128Ops>(State, System);
}

}  // namespace SweepKernel
