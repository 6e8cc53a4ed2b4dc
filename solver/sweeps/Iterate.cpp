#include "sweeps/Iterate.h"

#include <cstdint>

#include "arithmetic/Arithmetic.h"
#include "arithmetic/FloatEnvironment.h"
#include "sweeps/SweepReference.h"
#include "sweeps/kernel/KernelState.h"

namespace {

// The proofs of the fast kernels assume IEEE doubles rounded to nearest
// with gradual underflow and no traps, and an extended type that rounds to
// nearest with its full 64-bit significand.
bool DefaultFloatEnvironment()
{
#if defined(__x86_64__)
  // MXCSR: every exception masked, round to nearest, no flush to zero
  // (bit 15), no denormals-are-zero (bit 6).
  std::uint32_t Mxcsr;
  __asm__ volatile("stmxcsr %0" : "=m"(Mxcsr));
  bool Default = (Mxcsr & 0xffc0) == 0x1f80;
#if defined(JACOBI_HARDWARE_EXTENDED)
  // The hardware extended type's rounding lives in the x87 control word:
  // round to nearest, 64-bit precision.
  std::uint16_t ControlWord;
  __asm__ volatile("fnstcw %0" : "=m"(ControlWord));
  Default = Default && (ControlWord & 0x0f00) == 0x0300;
#endif
  return Default;
#elif defined(__wasm__)
  // WebAssembly has one environment: round to nearest, gradual underflow,
  // no traps.
  return true;
#elif defined(__aarch64__)
  // FPCR: round to nearest (RMode, bits 22-23), no flush to zero (FZ, bit
  // 24), no traps (bits 8-12 and 15), no alternate handling (bits 0-1).
  std::uint64_t Fpcr;
  __asm__ volatile("mrs %0, fpcr" : "=r"(Fpcr));
  const std::uint64_t Modes = (3u << 22) | (1u << 24) | (0x1fu << 8) | (1u << 15) | 3u;
  return (Fpcr & Modes) == 0;
#else
  return false;
#endif
}

// Whether fma() is the fused multiply-add that the scalar fused kernel's
// proofs assume: rounded once. A C library may compute it in two roundings
// or with a long double product (mingw-w64's does); then the products'
// errors that it gives differ from the exact ones, which Dekker's product
// gives in plain double arithmetic.
bool FmaRoundsOnce()
{
  // Dekker's product is exact only when rounding to nearest.
  const TFloatEnvironmentGuard Environment;
  // volatile: the compiler must not fold the calls into exact constants.
  static volatile double Factors[][2] = {
      {0x1.0000000000001p0, 0x1.0000000000001p0},  // 1 + 2^-51 + 2^-104
      {0x1.3c2f5a6b7d8e9p0, 0x1.f0e1d2c3b4a59p3},
      {-0x1.a666666666666p1, 0x1.ecccccccccccdp2},
      {0x1.fffffffffffffp-1, 0x1.0000000000003p0},
  };
  for (const auto& Pair : Factors) {
    const double A = Pair[0], B = Pair[1];
    const double Product = A * B;
    // Veltkamp's split of each factor into 26 and 27 bits, then the
    // product's exact error from the four partial products.
    const auto Split = [](double Value, double& High, double& Low) {
      const double Scaled = 0x1.0000002p27 * Value;
      High = Scaled - (Scaled - Value);
      Low = Value - High;
    };
    double AHigh, ALow, BHigh, BLow;
    Split(A, AHigh, ALow);
    Split(B, BHigh, BLow);
    const double Error =
        ((AHigh * BHigh - Product) + AHigh * BLow + ALow * BHigh) + ALow * BLow;
    if (__builtin_fma(A, B, -Product) != Error)
      return false;
  }
  return true;
}

#if defined(__x86_64__)
// Clears the vector registers' upper halves once the vector sweeps end,
// however they end.
class TUpperHalvesGuard {
public:
  TUpperHalvesGuard() = default;
  TUpperHalvesGuard(const TUpperHalvesGuard&) = delete;
  TUpperHalvesGuard& operator=(const TUpperHalvesGuard&) = delete;
  ~TUpperHalvesGuard() { SweepKernel::ClearUpperHalves(); }
};
#endif

}  // namespace

bool SweepKernelAvailable(TSweepKernel Kernel)
{
  switch (Kernel) {
  case TSweepKernel::Reference:
  case TSweepKernel::ScalarSplit:
    return true;
  case TSweepKernel::ScalarFused: {
    static const bool Fused = FmaRoundsOnce();
    return Fused;
  }
#if !defined(__wasm__)
  case TSweepKernel::Emu128Split:
    return true;
#endif
#if defined(JACOBI_WASM_SIMD)
  case TSweepKernel::Simd128Split:
    return true;
#endif
#if defined(__x86_64__)
  case TSweepKernel::Avx2Fused:
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  case TSweepKernel::Avx512Fused:
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("fma");
#endif
  default:
    return false;
  }
}

TSweepKernel ChooseSweepKernel()
{
  if (!DefaultFloatEnvironment())
    return TSweepKernel::Reference;
#if defined(__x86_64__)
  // Without FMA the scalar fused kernel would call a software fma: slower
  // than the reference.
  if (SweepKernelAvailable(TSweepKernel::Avx512Fused))
    return TSweepKernel::Avx512Fused;
  if (SweepKernelAvailable(TSweepKernel::Avx2Fused))
    return TSweepKernel::Avx2Fused;
  return TSweepKernel::Reference;
#elif defined(__aarch64__)
  return SweepKernelAvailable(TSweepKernel::ScalarFused) ? TSweepKernel::ScalarFused
                                                         : TSweepKernel::Reference;
#elif defined(__wasm__)
  // No fused multiply-add: the C library's would cost more than the
  // reference. Products are split instead.
#if defined(JACOBI_WASM_SIMD)
  return TSweepKernel::Simd128Split;
#else
  return TSweepKernel::ScalarSplit;
#endif
#else
  return TSweepKernel::Reference;
#endif
}

void IterateWith(TSweepKernel Kernel, TLinearSystem& System, TSweepMonitor* Monitor,
                 bool ProofsFail, const TKernelRace* Race, TSweepObserver* Observer)
{
  using namespace SweepKernel;
  switch (Kernel) {
  case TSweepKernel::ScalarFused:
    IterateKernel(ScalarFusedSweep, System, Monitor, Observer, ProofsFail, Race);
    return;
  case TSweepKernel::ScalarSplit:
    IterateKernel(ScalarSplitSweep, System, Monitor, Observer, ProofsFail, Race);
    return;
#if !defined(__wasm__)
  case TSweepKernel::Emu128Split:
    IterateKernel(Emu128SplitSweep, System, Monitor, Observer, ProofsFail, Race);
    return;
#endif
#if defined(JACOBI_WASM_SIMD)
  case TSweepKernel::Simd128Split:
    IterateKernel(Simd128SplitSweep, System, Monitor, Observer, ProofsFail, Race);
    return;
#endif
#if defined(__x86_64__)
  case TSweepKernel::Avx2Fused: {
    const TUpperHalvesGuard Guard;
    IterateKernel(Avx2FusedSweep, System, Monitor, Observer, ProofsFail, Race, ClearUpperHalves);
    return;
  }
  case TSweepKernel::Avx512Fused: {
    const TUpperHalvesGuard Guard;
    IterateKernel(Avx512FusedSweep, System, Monitor, Observer, ProofsFail, Race, ClearUpperHalves);
    return;
  }
#endif
  default:
    IterateReference(System, Monitor, Observer);
    return;
  }
}

void Iterate(TLinearSystem& System, TSweepMonitor* Monitor, TSweepObserver* Observer)
{
  static const TKernelRace Race;
  TSweepKernel Kernel = ChooseSweepKernel();
  // A sweep of order 1 has no terms, only its quotient, which costs the
  // reference less than the fast kernels' set-up of a sweep (and a race's
  // turns cost more than the reference's sweeps themselves).
  if (System.Order == 1)
    Kernel = TSweepKernel::Reference;
  IterateWith(Kernel, System, Monitor, false, &Race, Observer);
}
