// The floating-point environment that the run's arithmetic and its replays
// assume, whatever the caller left.
#pragma once

#include <cfenv>
#include <cstdint>

// Runs the arithmetic in the default environment (round to nearest, no
// traps; on x86-64 also x87 extended precision, elsewhere no flush to
// zero), whatever the caller left, and restores the caller's environment
// (control words and the sticky flags that ordinary rounding sets) when
// the scope ends, however it ends.
class TFloatEnvironmentGuard {
public:
  TFloatEnvironmentGuard()
  {
    std::fegetenv(&Saved);
#if defined(__x86_64__)
    // Not every C library's environment holds both units' control: mingw-w64's
    // leaves MXCSR (flush to zero, denormals are zero, SSE rounding) out, and
    // its start-up may leave x87 at 53-bit precision. Both are set here.
    __asm__ volatile("fnstcw %0" : "=m"(SavedControlWord));
    __asm__ volatile("stmxcsr %0" : "=m"(SavedMxcsr));
#endif
    std::fesetenv(FE_DFL_ENV);
#if defined(__x86_64__)
    // x87: every exception masked, 64-bit precision, round to nearest.
    // MXCSR: every exception masked, round to nearest, no flush to zero, no
    // denormals-are-zero, no flags.
    const std::uint16_t ControlWord = 0x037f;
    const std::uint32_t Mxcsr = 0x1f80;
    __asm__ volatile("fldcw %0" : : "m"(ControlWord));
    __asm__ volatile("ldmxcsr %0" : : "m"(Mxcsr));
#endif
  }
  ~TFloatEnvironmentGuard()
  {
    std::fesetenv(&Saved);
#if defined(__x86_64__)
    __asm__ volatile("fldcw %0" : : "m"(SavedControlWord));
    __asm__ volatile("ldmxcsr %0" : : "m"(SavedMxcsr));
#endif
  }
  TFloatEnvironmentGuard(const TFloatEnvironmentGuard&) = delete;
  TFloatEnvironmentGuard& operator=(const TFloatEnvironmentGuard&) = delete;

private:
  std::fenv_t Saved;
#if defined(__x86_64__)
  std::uint16_t SavedControlWord = 0;
  std::uint32_t SavedMxcsr = 0;
#endif
};
