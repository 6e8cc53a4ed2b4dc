// The race of a fast kernel against the reference within one long run (see
// TKernelRace): which of the two makes each sweep, and when to read the
// clock.
#pragma once

#include <cstdint>

#include "sweeps/Iterate.h"

class TSweepRace {
public:
  // The race of a run of Order and MaxIterations with Settings; none (the
  // fast kernel makes every sweep) without Settings or for a short run.
  TSweepRace(const TKernelRace* Settings, std::int32_t Order, std::int32_t MaxIterations);

  // Whether a run of Order and MaxIterations is long enough to race.
  static bool LongRun(const TKernelRace& Settings, std::int32_t Order, std::int32_t MaxIterations);

  // One sweep, by the kernel whose turn it is: FastSweep() or
  // ReferenceSweep(). Between batches, the clock and the next turn.
  template <class TFast, class TReference>
  void Sweep(TFast&& FastSweep, TReference&& ReferenceSweep)
  {
    if (UseReference)
      ReferenceSweep();
    else
      FastSweep();
    if (--Left == 0) [[unlikely]]
      EndBatch();
  }

private:
  std::int64_t Now(bool ReferenceRan);
  void StartRace();
  void EndBatch();

  const TKernelRace* Settings = nullptr;
  // Whether the reference makes the sweeps now.
  bool UseReference = false;
  // Sweeps left until the next EndBatch (never reached without a race).
  std::int64_t Left = INT64_MAX;
  std::int64_t BatchSweeps = 1;
  // Timed batches left in the race under way, none in a stretch.
  int TimedLeft = 0;
  // The clock at the start of the batch under way.
  std::int64_t Start = 0;
  // Each kernel's fastest batch in the race under way.
  std::int64_t FastBest = 0;
  std::int64_t ReferenceBest = 0;
  // The last race's winner and the length of its stretch, in batches.
  bool ReferenceWon = false;
  std::int64_t Stretch = 0;
};
