// The sweep eight doubles a vector with AVX-512F, fused; this file alone is
// compiled for those instructions.
#include <immintrin.h>

#include "sweeps/kernel/KernelSweep.h"
#include "sweeps/kernel/TargetOps.h"

namespace SweepKernel {
namespace {

struct TAvx512Ops {
  using TVector = __m512d;
  using TMask = __mmask8;
  static constexpr int Width = 8;
  static constexpr bool Fused = true;

  static TVector Load(const double* From) { return _mm512_loadu_pd(From); }
  static void Store(double* To, TVector Value) { _mm512_storeu_pd(To, Value); }
  static TVector Broadcast(double Value) { return _mm512_set1_pd(Value); }
  static double First(TVector Value) { return _mm512_cvtsd_f64(Value); }
  // Value in lane Lane, the other lanes kept (Lane known only at run time,
  // or at compile time).
  static TVector PutAt(TVector Into, int Lane, double Value)
  {
    return _mm512_mask_broadcastsd_pd(Into, __mmask8(1u << Lane), _mm_set_sd(Value));
  }
  template <int Lane>
  static TVector Put(TVector Into, double Value)
  {
    return PutAt(Into, Lane, Value);
  }
  static TVector Add(TVector Left, TVector Right) { return _mm512_add_pd(Left, Right); }
  static TVector Sub(TVector Left, TVector Right) { return _mm512_sub_pd(Left, Right); }
  static TVector Mul(TVector Left, TVector Right) { return _mm512_mul_pd(Left, Right); }
  static TVector Fma(TVector A, TVector B, TVector C) { return _mm512_fmadd_pd(A, B, C); }
  static TVector Fms(TVector A, TVector B, TVector C) { return _mm512_fmsub_pd(A, B, C); }
  static TVector Abs(TVector Value) { return _mm512_abs_pd(Value); }
  static TVector Binade(TVector Size)
  {
    return _mm512_castsi512_pd(
        _mm512_and_si512(_mm512_castpd_si512(Size), _mm512_set1_epi64(0x7ff0000000000000)));
  }
  static TVector BinadeBelow(TVector Size)
  {
    const __m512i Below = _mm512_sub_epi64(_mm512_castpd_si512(Size), _mm512_set1_epi64(1));
    return _mm512_castsi512_pd(_mm512_and_si512(Below, _mm512_set1_epi64(0x7ff0000000000000)));
  }
  // Scale times BinadeBelow(Value), from the exponent of the double below
  // |Value| (one less in its bits): NaN where Value is zero, whose bits less
  // one are a NaN's.
  static TVector ScaledBinadeBelow(TVector Value, double Scale)
  {
    const __m512i Below = _mm512_sub_epi64(_mm512_castpd_si512(Value), _mm512_set1_epi64(1));
    // The zero-masked forms: the plain ones start from an undefined vector,
    // which g++ 12 warns of.
    return _mm512_maskz_scalef_pd(0xff, _mm512_set1_pd(Scale),
                                  _mm512_maskz_getexp_pd(0xff, _mm512_castsi512_pd(Below)));
  }
  static TMask Less(TVector Left, TVector Right)
  {
    return _mm512_cmp_pd_mask(Left, Right, _CMP_LT_OQ);
  }
  static TMask LessEqual(TVector Left, TVector Right)
  {
    return _mm512_cmp_pd_mask(Left, Right, _CMP_LE_OQ);
  }
  static TMask Equal(TVector Left, TVector Right)
  {
    return _mm512_cmp_pd_mask(Left, Right, _CMP_EQ_OQ);
  }
  static TMask And(TMask Left, TMask Right) { return TMask(Left & Right); }
  static TMask Or(TMask Left, TMask Right) { return TMask(Left | Right); }
  static unsigned Bits(TMask Mask) { return Mask; }
};
static_assert(FusedKernelTarget<TAvx512Ops>);

}  // namespace

void Avx512FusedSweep(TKernelState& State, TLinearSystem& System)
{
  KernelSweep<TAvx512Ops>(State, System);
}

}  // namespace SweepKernel
