// What the sweeps report to while they run, so that a front end can show
// long sweeps and stop them.
#pragma once

#include <cstdint>

struct TLinearSystem;

// Looks in on long sweeps: Iterate asks it, between two sweeps and about
// once a millisecond, whether to go on.
class TSweepMonitor {
public:
  virtual ~TSweepMonitor() = default;

  // SweepCount sweeps of at most MaxIterations are complete and X holds
  // the last of them; false stops Iterate, which raises EIterationStopped.
  virtual bool ContinueSweeps(std::int32_t SweepCount, std::int32_t MaxIterations) = 0;
};

// Sees every sweep as it ends, for a replay that records the sweeps: the
// run's own sweeps have none, and pay one test a sweep for it.
class TSweepObserver {
public:
  virtual ~TSweepObserver() = default;

  // System.SweepCount sweeps are complete and System.X holds the last of
  // them. May raise, which ends the sweeps (EIterationStopped to stop them).
  virtual void SweepDone(const TLinearSystem& System) = 0;
};
