// The run's system swept again by the other methods students compare: the
// textbook Jacobi method (every row from the previous sweep's iterate) and
// successive over-relaxation (in place, each new value relaxed by a factor
// ω), under the run's arithmetic rules, beside the run's own in-place
// sweeps. Information beside the run, never an error of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/RunHistory.h"
#include "history/SystemCheck.h"
#include "sweeps/SweepMonitor.h"

enum class TMethod {
  GaussSeidel,  // the run's own sweeps, in place
  Jacobi,       // every row from the previous sweep's iterate
  Sor,          // in place, each new value relaxed by Omega
};

// "gauss-seidel", "jacobi", "sor": the names of the console's --method.
const char* MethodName(TMethod Method);
// The method of Name, false for a name that is none of those.
bool MethodFromName(const std::string& Name, TMethod& Method);
// Whether Omega is a relaxation factor SOR takes: 0 < Omega < 2.
bool ValidOmega(double Omega);

enum class TMethodEndKind {
  Tolerance,  // every component changed by less than the tolerance in a sweep
  Limit,      // the sweep limit was reached without that
  Error,      // a floating-point error ended a sweep
};

// "tolerance", "limit", "error": the report's names of the endings.
const char* MethodEndingName(TMethodEndKind Ending);

struct TMethodReplay {
  TMethod Method = TMethod::GaussSeidel;
  double Omega = 1;
  TMethodEndKind Ending = TMethodEndKind::Limit;
  // The complete sweeps.
  std::int32_t SweepCount = 0;
  // For Error: the error's message ("Floating point overflow"), and the
  // sweep and the row (1-based) where it arose.
  std::string Error;
  std::int32_t ErrorSweep = 0;
  std::int32_t ErrorRow = 0;
  // The last complete sweep's iterate x1..xn (the initial guess when none).
  std::vector<double> X;
  // The history, kept as the run's is (sweeps 0..HistoryFirstSweeps and
  // the last HistoryLastSweeps).
  TRunHistory History;
};

// Sweeps Start by Method with the run's tolerance and sweep limit until the
// stop test passes, the limit is reached or a floating-point error ends a
// sweep, recording its history. The rules of the run's sweeps throughout:
// each product A[i][j]·x[j] extended, each partial sum stored to double,
// the difference b[i] - sum unrounded, the quotient stored to double, the
// change compared unrounded. SOR's new value is ω·q + (1 - ω)·x[i] with q
// the unrounded quotient, 1 - ω, both products and their sum extended, and
// one store; with ω = 1 it is the quotient's store alone, the run's sweep
// bit for bit. Omega is taken for SOR only (ValidOmega must hold). An order
// below 1 or above MaxOrder sweeps nothing. Monitor, when given, is asked
// between sweeps about once a millisecond; a stop raises EIterationStopped.
TMethodReplay ReplayMethod(TMethod Method, double Omega, const TRunStart& Start,
                           TSweepMonitor* Monitor = nullptr);

// One method of the comparison: its replay, and how fast its last sweeps'
// changes shrink or grow beside the spectral radius that theory gives.
struct TMethodResult {
  TMethodReplay Replay;
  // ChangeRate of Replay.History: the check's rule, for every method.
  TChangeRate Rate;
  // The spectral radius of the method's iteration matrix, from the check:
  // Gauss–Seidel's for the run's own order and for SOR with ω = 1,
  // Jacobi's for Jacobi; HasRadius false for SOR with another ω (not
  // computed).
  bool HasRadius = false;
  TSpectralRadius Radius;
};

struct TMethodComparison {
  // The run's own order, Jacobi, SOR with the Omega asked for, in that
  // order; empty where the check has no system (HasSystem false).
  std::vector<TMethodResult> Methods;
  // The optimum ω that theory gives from ρ of Jacobi's matrix: an
  // estimate (it holds for consistently ordered matrices); none where ρ_J
  // was not computed or is not below 1.
  bool HasOptimumOmega = false;
  double OptimumOmega = 0;
};

// ω = 2 / (1 + √(1 − ρ²)) in double for a computed ρ of Jacobi's matrix
// with 0 <= ρ < 1 (then 1 <= Omega < 2, a factor SOR takes); false and
// Omega untouched otherwise.
bool OptimumOmega(const TSpectralRadius& Jacobi, double& Omega);
// The ω a comparison takes when the user names none: the optimum
// estimate where there is one, 1 otherwise.
double DefaultOmega(const TSystemCheck& Check);

// The three methods on the run that Start began. Run is that run's
// history (ReplayRun's, with the check's Ending.SweepCount sweeps) and
// Check its check (CheckSystem of Start and Run): the run's own order is
// taken from them, the fast kernels' records with the run's ending, where
// the run ended by its stop test, its limit or a floating-point error in a
// known row; where it was stopped (Ctrl+C, "Parar") it is replayed to its
// own end. Jacobi and SOR are ReplayMethod's; SOR with ω = 1 is the run's
// own order again, bit for bit. Omega must hold ValidOmega. Monitor, when
// given, is asked between sweeps as ReplayMethod asks it; a stop raises
// EIterationStopped (nothing is returned then). Needs the run's floating-
// point environment no more than ReplayMethod does (it sets its own).
TMethodComparison CompareMethods(const TRunStart& Start, const TRunHistory& Run,
                                 const TSystemCheck& Check, double Omega,
                                 TSweepMonitor* Monitor = nullptr);

// How Replay ended, Portuguese, numbers as the transcript writes them with
// Separator: "tolerância atingida na iteração 6", "limite de 100
// iterações atingido; última variação 0,00275…", "erro na iteração 3,
// linha 2: Floating point overflow".
std::string MethodEndingText(const TMethodReplay& Replay, char32_t Separator);

// The comparison in words, a line a method and then the optimum ω's line,
// numbers as the transcript writes them with Separator ("≈" before an
// approximation): "Gauss–Seidel (a ordem destas iterações): tolerância
// atingida na iteração 6; razão observada 0,166…; ρ ≈ 0,166…". Empty
// where the comparison has no methods.
std::vector<std::string> ComparisonLines(const TMethodComparison& Comparison,
                                         char32_t Separator);

// The comparison as the report's member "methods": a JSON array, a method
// an object, in Comparison's order:
//   {"name": "gauss-seidel"|"jacobi"|"sor", "omega": number (1 but for
//    SOR), "ending": "tolerance"|"limit"|"error", "sweeps": the complete
//    sweeps, "x": [the last iterate], "last_change": number|null (the last
//    sweep's largest change; null without a sweep or beyond the double
//    range), "rate": {"value": number|null, "count": int},
//    "spectral_radius": number|null, "error": null|{"message", "sweep",
//    "row"}}
// Numbers are the shortest texts that read back to the same doubles
// (ShortestText), null where JSON has none. No line break inside.
std::string MethodsJson(const TMethodComparison& Comparison);

// Report, CheckReportJson's object, with the members "methods"
// (MethodsJson) and "optimum_omega" (number|null) added at its end.
std::string ReportWithMethods(const std::string& Report, const TMethodComparison& Comparison);
