// How a run ended, as its front end saw it: the one fact about a run that
// its history cannot always tell (Ctrl+C or "Parar" against a sweep that
// would have failed), kept in a small value that every front end fills in
// a line where it catches the run's end.
#pragma once

#include <cstdint>
#include <string>

#include "Errors.h"
#include "LinearSystem.h"

enum class TRunEndKind {
  Tolerance,     // the stop test passed: every component changed by less
                 // than the tolerance in the last sweep
  Limit,         // MaxIterations sweeps were made without that
  Stopped,       // the user stopped the sweeps
  Error,         // a floating-point error ended a sweep
  BeforeSweeps,  // the run ended before its sweeps (an answer refused)
};

struct TRunOutcome {
  TRunEndKind Kind = TRunEndKind::Limit;
  // The complete sweeps.
  std::int32_t SweepCount = 0;
  // The error's message ("Floating point overflow") for Error and
  // BeforeSweeps, as the error box shows it without its full stop.
  std::string Error;
};

// The outcome of the run that ExecuteRun just made in System, from the
// record and the error that ended it (nullptr: ExecuteRun returned).
// ReachedSweeps: the platform's BeginSweeps was called (an error before
// that ended the run before its sweeps). The stop test is read from the
// record's ConvergedCount, as the sweeps left it.
TRunOutcome RunOutcomeOf(const TLinearSystem& System, const Exception* Error, bool ReachedSweeps);
