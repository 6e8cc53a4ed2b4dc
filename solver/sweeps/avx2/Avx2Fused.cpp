// The sweep four doubles a vector with AVX2, fused (FMA); this file alone
// is compiled for those instructions.
#include <immintrin.h>

#include "sweeps/kernel/KernelSweep.h"
#include "sweeps/kernel/TargetOps.h"

namespace SweepKernel {
namespace {

// The lane operations that KernelSweep is instantiated with here. A mask is itself a vector, each
// lane all ones or all zeros, and And, Or and Bits rely on that.
struct TAvx2Ops {
  using TVector = __m256d;
  using TMask = __m256d;
  static constexpr int Width = 4;
  static constexpr bool Fused = true;

  static TVector Load(const double* From) { return _mm256_loadu_pd(From); }
  static void Store(double* To, TVector Value) { _mm256_storeu_pd(To, Value); }
  static TVector Broadcast(double Value) { return _mm256_set1_pd(Value); }
  static double First(TVector Value) { return _mm256_cvtsd_f64(Value); }
  // Value in lane Lane, the other lanes kept.
  template <int Lane>
  static TVector Put(TVector Into, double Value)
  {
    // The blend mask is an immediate, hence the template parameter: Lane 2 gives 1 << 2 = 4, which
    // takes only lane 2 from Value.
    return _mm256_blend_pd(Into, _mm256_set1_pd(Value), 1 << Lane);
  }
  // Value in lane Lane, known only at run time, the other lanes kept.
  static TVector PutAt(TVector Into, int Lane, double Value)
  {
    // Comparing the lane numbers with Lane sets one lane to all ones; a Lane outside 0..3 matches
    // none and returns Into unchanged.
    const __m256i Lanes = _mm256_setr_epi64x(0, 1, 2, 3);
    const __m256i Here = _mm256_cmpeq_epi64(Lanes, _mm256_set1_epi64x(Lane));
    return _mm256_blendv_pd(Into, _mm256_set1_pd(Value), _mm256_castsi256_pd(Here));
  }
  static TVector Add(TVector Left, TVector Right) { return _mm256_add_pd(Left, Right); }
  static TVector Sub(TVector Left, TVector Right) { return _mm256_sub_pd(Left, Right); }
  static TVector Mul(TVector Left, TVector Right) { return _mm256_mul_pd(Left, Right); }
  static TVector Fma(TVector A, TVector B, TVector C) { return _mm256_fmadd_pd(A, B, C); }
  static TVector Fms(TVector A, TVector B, TVector C) { return _mm256_fmsub_pd(A, B, C); }
  // -0.0 has only the sign bit set, so andnot clears the sign and keeps the rest.
  static TVector Abs(TVector Value) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), Value); }
  static TVector Binade(TVector Size)
  {
    // Keeping only the exponent bits gives the power of two at or below the size: 6.5 becomes 4.
    // Zeros and subnormals give 0.
    return _mm256_and_pd(Size, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7ff0000000000000)));
  }
  static TVector BinadeBelow(TVector Size)
  {
    // One less in the bits is the next smaller double, so 4 gives 2 while 6.5 still gives 4. Zero
    // wraps to all ones, and the mask leaves infinity.
    const __m256i Below = _mm256_sub_epi64(_mm256_castpd_si256(Size), _mm256_set1_epi64x(1));
    return _mm256_castsi256_pd(_mm256_and_si256(Below, _mm256_set1_epi64x(0x7ff0000000000000)));
  }
  // Scale times BinadeBelow(Value), NaN where Value is zero (see
  // ScaledBinadeBelowOf).
  static TVector ScaledBinadeBelow(TVector Value, double Scale)
  {
    const TVector Below = BinadeBelow(Value);
    // Below - Below adds 0 where Below is finite, but infinity minus infinity is NaN, which marks
    // a zero Value.
    return _mm256_fmadd_pd(Below, _mm256_set1_pd(Scale), _mm256_sub_pd(Below, Below));
  }
  // Ordered comparison: a NaN in either operand makes the lane false.
  static TMask Less(TVector Left, TVector Right) { return _mm256_cmp_pd(Left, Right, _CMP_LT_OQ); }
  static TMask LessEqual(TVector Left, TVector Right)
  {
    return _mm256_cmp_pd(Left, Right, _CMP_LE_OQ);
  }
  static TMask Equal(TVector Left, TVector Right) { return _mm256_cmp_pd(Left, Right, _CMP_EQ_OQ); }
  static TMask And(TMask Left, TMask Right) { return _mm256_and_pd(Left, Right); }
  static TMask Or(TMask Left, TMask Right) { return _mm256_or_pd(Left, Right); }
  // Lane k's sign becomes bit k: lanes 0 and 2 true give 5.
  static unsigned Bits(TMask Mask) { return unsigned(_mm256_movemask_pd(Mask)); }
};
static_assert(FusedKernelTarget<TAvx2Ops>);

}  // namespace

void Avx2FusedSweep(TKernelState& State, TLinearSystem& System)
{
  KernelSweep<TAvx2Ops>(State, System);
}

// Zeroes the upper 128 bits of the vector registers, which spares SSE code that runs afterwards
// the transition penalty.
void ClearUpperHalves()
{
  _mm256_zeroupper();
}

}  // namespace SweepKernel
