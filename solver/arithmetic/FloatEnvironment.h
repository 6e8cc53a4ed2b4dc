// The floating-point environment that the run's arithmetic and its replays
// assume, whatever the caller left.
#pragma once

#include <cfenv>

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
    std::fesetenv(FE_DFL_ENV);
  }
  ~TFloatEnvironmentGuard() { std::fesetenv(&Saved); }
  TFloatEnvironmentGuard(const TFloatEnvironmentGuard&) = delete;
  TFloatEnvironmentGuard& operator=(const TFloatEnvironmentGuard&) = delete;

private:
  std::fenv_t Saved;
};
