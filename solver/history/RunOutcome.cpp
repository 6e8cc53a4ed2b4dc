#include "history/RunOutcome.h"

TRunOutcome RunOutcomeOf(const TLinearSystem& System, const Exception* Error, bool ReachedSweeps)
{
  TRunOutcome Outcome;
  if (!ReachedSweeps) {
    Outcome.Kind = TRunEndKind::BeforeSweeps;
    if (Error != nullptr)
      Outcome.Error = Error->Message();
    return Outcome;
  }
  Outcome.SweepCount = System.SweepCount;
  // Only the sweeps' own errors end them; any other (a transcript that
  // cannot be written) came after them.
  if (dynamic_cast<const EIterationStopped*>(Error) != nullptr) {
    Outcome.Kind = TRunEndKind::Stopped;
  } else if (dynamic_cast<const EZeroDivide*>(Error) != nullptr ||
             dynamic_cast<const EInvalidOp*>(Error) != nullptr ||
             dynamic_cast<const EOverflow*>(Error) != nullptr) {
    Outcome.Kind = TRunEndKind::Error;
    Outcome.Error = Error->Message();
  } else {
    // The last sweep's count of components below the tolerance: all of
    // them (none of none for order 0) is the stop test passed.
    Outcome.Kind = System.SweepCount >= 1 && System.ConvergedCount == System.Order
                       ? TRunEndKind::Tolerance
                       : TRunEndKind::Limit;
  }
  return Outcome;
}
