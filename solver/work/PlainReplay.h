// The system swept in plain double arithmetic, beside the run's rules:
// each product, each partial sum, the difference and the quotient rounded
// to double as it is made, no extended intermediate. Shows where the
// extended intermediates change the iterates and the sweep count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/RunHistory.h"
#include "methods/MethodReplay.h"

struct TPlainComparison {
  // The plain-double sweeps: their ending, complete sweeps and error as
  // ReplayMethod gives them (their history kept as the run's is).
  TMethodReplay Plain;
  // The run's rules on the same system (the in-place order): the sweeps
  // the plain ones are held against.
  TMethodReplay Rules;
  // The first (sweep, row) whose stored component differs in its bits
  // between the two; 0 and 0 where none does (up to where the shorter of
  // the two ended).
  std::int32_t FirstSweep = 0;
  std::int32_t FirstRow = 0;
  bool Parted() const { return FirstSweep != 0; }
};

// Sweeps Start in the in-place order both ways, with the run's tolerance
// and sweep limit (the stop test |previous - new| < tolerance in each
// arithmetic: plain, the difference rounded to double). Monitor, when
// given, is asked between sweeps; a stop raises EIterationStopped. Sets
// its own floating-point environment.
TPlainComparison ComparePlainDouble(const TRunStart& Start, TSweepMonitor* Monitor = nullptr);

// The plain-double sweeps alone.
TMethodReplay ReplayPlainDouble(const TRunStart& Start, TSweepMonitor* Monitor = nullptr);

// The comparison in words, Portuguese, numbers with Separator: "Em double
// simples (sem intermediários estendidos): tolerância atingida na iteração
// 2 (as regras: tolerância atingida na iteração 2); as iterações não
// diferem", or "…; as iterações diferem primeiro na iteração 2, linha 1".
std::string PlainComparisonLine(const TPlainComparison& Comparison, char32_t Separator);

// The report's member "plain_double": {"sweeps": int, "ending":
// "tolerance"|"limit"|"error", "rules_sweeps": int, "first_difference":
// {"sweep": int, "row": int}|null}. No line break inside.
std::string PlainComparisonJson(const TPlainComparison& Comparison);
