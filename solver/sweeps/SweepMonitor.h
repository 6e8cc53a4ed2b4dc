// What the sweeps report to while they run, so that a front end can show
// long sweeps and stop them.
#pragma once

#include <cstdint>

// Looks in on long sweeps: Iterate asks it, between two sweeps and about
// once a millisecond, whether to go on.
class TSweepMonitor {
public:
  virtual ~TSweepMonitor() = default;

  // SweepCount sweeps of at most MaxIterations are complete and X holds
  // the last of them; false stops Iterate, which raises EIterationStopped.
  virtual bool ContinueSweeps(std::int32_t SweepCount, std::int32_t MaxIterations) = 0;
};
