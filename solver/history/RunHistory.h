// A run's history: every sweep's iterate, its largest change, its relative
// change and its residual, made after the run by sweeping the same system
// again with the run's own kernels, so that the run itself records nothing
// and keeps its speed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LinearSystem.h"
#include "arithmetic/Arithmetic.h"
#include "sweeps/Iterate.h"
#include "sweeps/SweepMonitor.h"

// The system as the sweeps found it: what a replay starts from.
struct TRunStart {
  std::int32_t Order = 0;
  std::int32_t MaxIterations = 0;
  double Tolerance = 0;
  std::vector<double> A;  // row by row, Order × Order
  std::vector<double> B;  // b1..bn
  std::vector<double> X;  // the initial guess x1..xn
};

// Copies what the sweeps are about to start from. Called with the record
// filled, just before Iterate (a front end does it when the sweeps begin).
TRunStart CaptureRunStart(const TLinearSystem& System);

// The record as the run's sweeps found it, filled from Start: Order,
// MaxIterations, Tolerance, A, B and X (80 KB: on the heap). What every
// replay starts from. Start's order must lie in 1..MaxOrder.
std::unique_ptr<TLinearSystem> RecordFromStart(const TRunStart& Start);

// One sweep of the history; sweep 0 is the initial guess.
struct TSweepRecord {
  std::int32_t Sweep = 0;
  std::vector<double> X;  // x1..xn after the sweep
  // max over the rows of |previous - new|, the difference evaluated
  // unrounded as the stop test evaluates it, then rounded to double;
  // +infinity beyond the double range. Sweep 0 has none (0).
  double Change = 0;
  // Change / max over the rows of |x[i]|, the quotient of the two doubles
  // rounded once to double (+infinity beyond the double range); NaN (no
  // value) for sweep 0 and where every x[i] is zero.
  double RelativeChange = 0;
  // max over the rows of |b[i] - sum over every j of a[i][j]·x[j]|: each
  // product rounded to the extended format, each partial sum stored to
  // double, the difference rounded to double; +infinity where a partial
  // sum or the difference is beyond the double range.
  double Residual = 0;
};

// Every sweep up to this one is kept, and the last ones always; those in
// between are left out, so that a long run of order 100 holds about 1.6 MB.
inline constexpr std::int32_t HistoryFirstSweeps = 1000;
inline constexpr std::int32_t HistoryLastSweeps = 1000;

struct TRunHistory {
  std::int32_t Order = 0;
  // The complete sweeps of the run: the last record's sweep.
  std::int32_t SweepCount = 0;
  // In sweep order: 0..HistoryFirstSweeps, then the last
  // HistoryLastSweeps sweeps (all of them when there are no more).
  std::vector<TSweepRecord> Sweeps;

  // Whether sweeps were left out between the first and the last ones.
  bool Omitted() const;
};

// Sweeps Start again as Iterate does, SweepCount times (the complete
// sweeps of the run that Start began), recording the sweeps the history
// keeps: every sweep's bits are the run's, so its last iterate is the
// run's. An order below 1 has no history (no sweeps recorded). Monitor,
// when given, is asked between sweeps as Iterate asks it, and between the
// records' residuals as often; a stop raises EIterationStopped. Raises no
// floating-point error for sweeps the run completed.
TRunHistory ReplayRun(const TRunStart& Start, std::int32_t SweepCount,
                      TSweepMonitor* Monitor = nullptr);

// ReplayRun with Kernel, which must be available (and every proof taken as
// failed with ProofsFail), for the tests that hold each kernel's history
// to the reference's.
TRunHistory ReplayRunWith(TSweepKernel Kernel, const TRunStart& Start, std::int32_t SweepCount,
                          TSweepMonitor* Monitor = nullptr, bool ProofsFail = false);

// An extended value rounded to double, +infinity beyond the double range:
// how a history holds a change that a sweep's store would have raised.
double ToDoubleOrInfinity(Extended Value);

// The sweeps a history keeps, gathered while a replay whose length is not
// known beforehand makes them, and made records (with their residuals)
// once it has ended: the first HistoryFirstSweeps in order, the later ones
// in a ring of the last HistoryLastSweeps. (ReplayRun knows its length and
// records as it goes.)
class TKeptSweeps {
public:
  // Keeps System's iterate after sweep Sweep, whose largest change was
  // Change (0 for sweep 0).
  void Keep(std::int64_t Sweep, const TLinearSystem& System, double Change);

  // The records, in sweep order, into History (RecordOf with LargestSafeX);
  // System's X and SweepCount are overwritten. AfterEach() follows each
  // record (a replay's look in on its monitor, which may raise).
  template <class TAfterEach>
  void Record(TLinearSystem& System, double LargestSafeX, TRunHistory& History,
              TAfterEach&& AfterEach) const;

private:
  struct TKept {
    std::int32_t Sweep;
    std::vector<double> X;
    double Change;
  };
  std::vector<TKept> First;
  std::vector<TKept> Ring;
  std::size_t Oldest = 0;
};

// The record of System's iterate after System.SweepCount sweeps, the last
// of which had the largest change Change (0 for sweep 0): the iterate, the
// change, the relative change and the residual. LargestSafeX is
// SweepReference.h's for System (the residual's rows skip their overflow
// tests below it). For replays that keep their own sweeps.
TSweepRecord RecordOf(const TLinearSystem& System, double Change, double LargestSafeX);

// The text of a history number: RealText, for a value beyond the double
// range ">" followed by the largest double (">1,79769313486232E308"), and
// for no value (NaN) the empty text.
std::string HistoryNumberText(double Value, char32_t Separator);

// The history as CSV, a line a sweep (LF endings), after a header line
// "sweep;x1;...;xn;change;residual;relative_change": the sweep, the
// iterate, the largest change (empty for sweep 0), the residual and the
// relative change (empty where it has no value), numbers as the transcript
// writes them. The field separator is ";" where the decimal separator is
// ",", and "," otherwise.
std::string HistoryCsv(const TRunHistory& History, char32_t Separator);

template <class TAfterEach>
void TKeptSweeps::Record(TLinearSystem& System, double LargestSafeX, TRunHistory& History,
                         TAfterEach&& AfterEach) const
{
  const auto Add = [&](const TKept& Kept) {
    std::copy(Kept.X.begin(), Kept.X.end(), System.X + 1);
    System.SweepCount = Kept.Sweep;
    History.Sweeps.push_back(RecordOf(System, Kept.Change, LargestSafeX));
    AfterEach();
  };
  for (const TKept& Kept : First)
    Add(Kept);
  for (std::size_t K = 0; K < Ring.size(); ++K)
    Add(Ring[(Oldest + K) % Ring.size()]);
}
