// One row of one sweep step by step: the substituted formula with the
// numbers as the transcript writes them, then the evaluation as the run's
// rules make it, each product extended, each partial sum with the rounding
// its store made, the difference, the quotient before and after its store
// and the change against the tolerance. For the run's own sweeps and for
// the other methods (methods/MethodReplay.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "arithmetic/Arithmetic.h"
#include "history/RunHistory.h"
#include "history/SystemCheck.h"
#include "methods/MethodReplay.h"

// The sweeps a step view can show: those of one method on one system.
struct TStepSource {
  TMethod Method = TMethod::GaussSeidel;
  double Omega = 1;  // SOR's factor; 1 for the others
  TRunStart Start;
  // The method's history (kept sweeps 0..HistoryFirstSweeps and the last
  // HistoryLastSweeps): the iterates the steps start from.
  TRunHistory History;
  // The complete sweeps; where an error ended the sweeps, the sweep it
  // ended (SweepCount + 1) and its row, whose steps up to that row exist.
  std::int32_t SweepCount = 0;
  std::int32_t ErrorSweep = 0;
  std::int32_t ErrorRow = 0;
};

// The run's own sweeps: Start, the run's History and its Check (for how
// the run ended: an error's sweep and row).
TStepSource RunStepSource(const TRunStart& Start, const TRunHistory& History,
                          const TSystemCheck& Check);
// Another method's sweeps from its replay (ReplayMethod's, or one of
// CompareMethods' results).
TStepSource MethodStepSource(const TRunStart& Start, const TMethodReplay& Replay);

// A sweep that is not kept in the history is reached by sweeping again
// from the last kept one before it; at most this many products are swept
// so (a few tenths of a second), beyond that the view says it cannot be
// shown (TStepStatus::TooFar). A history that keeps every sweep never needs
// it: only runs of more than 2,000 sweeps leave sweeps out.
inline constexpr std::int64_t StepReplayBudget = 200'000'000;

enum class TStepStatus {
  Shown,          // the view is made
  NoSweeps,       // the source has no sweeps (order below 1, none made)
  SweepOutside,   // Sweep is not one the sweeps reached
  RowOutside,     // Row is not 1..Order, or beyond an error's row
  TooFar,         // the iterate before Sweep is beyond StepReplayBudget
};

// One term a[i][j]·x_j of the row's sum (j ≠ i), in the order summed.
struct TStepTerm {
  std::int32_t Column = 0;
  double A = 0;
  double X = 0;
  bool New = false;       // x_j of this sweep (true) or of the previous one
  Extended Product{};     // A·X in the extended format
  Extended Sum{};         // the sum before + Product, extended, before its store
  double Stored = 0;      // Sum stored to double: the row sum after this term
  Extended Rounding{};    // Stored - Sum, exactly (0 where the store was exact)
  bool Overflow = false;  // the store raised EOverflow (the last term then)
};

struct TStepView {
  TStepStatus Status = TStepStatus::NoSweeps;
  TMethod Method = TMethod::GaussSeidel;
  double Omega = 1;
  std::int32_t Sweep = 0;
  std::int32_t Row = 0;
  std::int32_t Order = 0;
  // What exists, for a refusal: sweeps 1..LastSweep, and in LastSweep rows
  // 1..LastRow (LastRow = Order unless an error ended that sweep); the last
  // sweep reachable within StepReplayBudget for TooFar.
  std::int32_t LastSweep = 0;
  std::int32_t LastRow = 0;

  std::vector<TStepTerm> Terms;
  double B = 0;
  double Diagonal = 0;
  double RowSum = 0;        // the row sum as stored (the last term's Stored)
  Extended Difference{};    // B - RowSum, unrounded
  Extended Quotient{};      // Difference / Diagonal, unrounded
  // SOR with ω ≠ 1: ω·q + (1 - ω)·previous, extended, before its store.
  bool Relaxed = false;
  Extended RelaxedValue{};
  double Previous = 0;      // x_i before this row
  double Next = 0;          // x_i stored by this row
  Extended Change{};        // |Previous - Next|, unrounded
  double Tolerance = 0;
  bool Counted = false;     // Change < Tolerance: counted by the stop test
  // Where this row raised a floating-point error: its message ("Floating
  // point division by zero"); Next, Change and Counted are then not set.
  std::string Error;
};

// The step of Source's sweep Sweep (1-based), row Row (1-based): the
// iterate before the sweep from the history where it is kept, else swept
// again from the last kept one (bounded by StepReplayBudget), then the
// sweep's rows before Row by the method's rules (their bits are the
// sweeps' own), then Row term by term. Never raises a floating-point
// error: a row's error is the view's Error. Sets its own floating-point
// environment.
TStepView ExplainStep(const TStepSource& Source, std::int32_t Sweep, std::int32_t Row);

// The view as lines of text, Portuguese, numbers as the transcript writes
// them with Separator in the formula, then every intermediate value
// exactly (ExactText): the formula, a line a term, then the row's sum, the
// difference, the quotient, its store and the change against the
// tolerance. A row of more than CompactTerms terms gets a compact formula
// (its first and last terms and how many stand between) and every term's
// line still. A refusal is one line that says which sweeps and rows exist.
// Plain text (UTF-8), for a screen reader and the clipboard.
inline constexpr int CompactTerms = 6;
std::vector<std::string> StepLines(const TStepView& View, char32_t Separator);
