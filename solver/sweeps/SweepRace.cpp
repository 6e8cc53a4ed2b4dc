// The race of a fast kernel against the reference: the batches, the clock
// and the choice between races.
#include "sweeps/SweepRace.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

TSweepRace::TSweepRace(const TKernelRace* Settings, std::int32_t Order,
                       std::int32_t MaxIterations)
{
  if (Settings == nullptr || !LongRun(*Settings, Order, MaxIterations))
    return;
  const std::int64_t Terms = std::int64_t(Order) * Order;
  this->Settings = Settings;
  BatchSweeps = std::max<std::int64_t>(1, (Settings->BatchTerms + Terms - 1) / Terms);
  Start = Now(false);
  StartRace();
}

bool TSweepRace::LongRun(const TKernelRace& Settings, std::int32_t Order,
                         std::int32_t MaxIterations)
{
  return Order > 0 && MaxIterations > 0 &&
         std::int64_t(Order) * Order * MaxIterations >= Settings.FromTerms;
}

std::int64_t TSweepRace::Now(bool ReferenceRan)
{
  if (Settings->Timer != nullptr)
    return Settings->Timer->Now(ReferenceRan);
#if defined(_WIN32)
  // The thread's own cycles: its processor time (GetThreadTimes, and the
  // C library's thread clock made from it) steps by a scheduler tick of
  // 10 to 16 ms, longer than a batch. Only differences are compared, so
  // cycles serve as well as nanoseconds.
  ULONG64 Cycles;
  if (QueryThreadCycleTime(GetCurrentThread(), &Cycles))
    return std::int64_t(Cycles);
#elif defined(CLOCK_THREAD_CPUTIME_ID)
  // The thread's own time: a batch during which another program had the
  // processor is not taken for a slow one.
  timespec Clock;
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Clock) == 0)
    return std::int64_t(Clock.tv_sec) * 1000000000 + Clock.tv_nsec;
#endif
  const auto Time = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Time).count();
}

// Timed batches of each kernel in turn, the one under way first.
void TSweepRace::StartRace()
{
  TimedLeft = 2 * std::max(1, Settings->Rounds);
  FastBest = INT64_MAX;
  ReferenceBest = INT64_MAX;
  Left = BatchSweeps;
}

void TSweepRace::EndBatch()
{
  const std::int64_t End = Now(UseReference);
  if (TimedLeft == 0) {
    // The end of a stretch: race again.
    Start = End;
    StartRace();
    return;
  }
  std::int64_t& Best = UseReference ? ReferenceBest : FastBest;
  Best = std::min(Best, End - Start);
  Start = End;
  if (--TimedLeft > 0) {
    UseReference = !UseReference;
    Left = BatchSweeps;
    return;
  }
  // The fast kernel keeps a tie. A winner that wins again runs longer.
  const bool Winner = ReferenceBest < FastBest;
  Stretch = Stretch > 0 && Winner == ReferenceWon
                ? std::min(2 * Stretch, Settings->LongestStretch)
                : Settings->FirstStretch;
  ReferenceWon = Winner;
  UseReference = Winner;
  Left = std::max<std::int64_t>(1, Stretch) * BatchSweeps;
}
