// The loop around the sweeps that every sweep implementation shares: the
// counts, the stop rule, the negative-order shortcut and the looks in on
// the monitor.
#pragma once

#include <cstdint>

#include "Errors.h"
#include "LinearSystem.h"
#include "sweeps/SweepMonitor.h"

// When to look in on the monitor: after about TermsBetweenLooks terms
// (a millisecond or so of sweeps), counted per sweep, so that no clock is
// read and no call is made inside the sweeps of a small order.
class TMonitorSchedule {
public:
  explicit TMonitorSchedule(std::int32_t Order)
      : TermsPerSweep(Order > 0 ? std::int64_t(Order) * Order : 1)
  {
  }

  bool Due()
  {
    Left -= TermsPerSweep;
    if (Left > 0)
      return false;
    Left = TermsBetweenLooks;
    return true;
  }

private:
  static constexpr std::int64_t TermsBetweenLooks = std::int64_t(1) << 18;
  std::int64_t TermsPerSweep;
  std::int64_t Left = TermsBetweenLooks;
};

// Iterate's steps around OneSweep(), which makes one sweep of rows
// 1..Order and counts the converged rows in ConvergedCount. Observer (if
// any) sees every sweep of an order of 0 or more as it ends.
template <class TOneSweep>
void RunSweeps(TLinearSystem& System, TSweepMonitor* Monitor, TSweepObserver* Observer,
               TOneSweep&& OneSweep)
{
  // Step 1.
  System.SweepCount = 0;
  // A negative order makes every sweep empty and never meets the stop test:
  // count the sweeps without making them (up to 2^31 - 1 of them).
  if (System.Order < 0) {
    if (System.MaxIterations > 0) {
      System.ConvergedCount = 0;
      System.SweepCount = System.MaxIterations;
    }
    return;
  }
  TMonitorSchedule Schedule(System.Order);
  // Step 2: a 64-bit counter, so that MaxIterations = 2147483647 ends.
  for (std::int64_t K = 1; K <= System.MaxIterations; ++K) {
    System.ConvergedCount = 0;
    OneSweep();
    ++System.SweepCount;
    if (Observer != nullptr)
      Observer->SweepDone(System);
    if (System.ConvergedCount == System.Order)
      return;
    if (Schedule.Due() && Monitor != nullptr &&
        !Monitor->ContinueSweeps(System.SweepCount, System.MaxIterations))
      throw EIterationStopped(System.SweepCount);
  }
}
