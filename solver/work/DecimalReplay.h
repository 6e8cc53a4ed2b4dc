// The sweeps as a hand computation makes them: decimal arithmetic with t
// digits, t significant digits or t decimal places, every operation's
// result (each product, each partial sum, the difference, the quotient)
// rounded so, starting from the numbers as typed, each rounded to those
// digits first. The arithmetic is exact decimal (integer × 10^e on
// Boost.Multiprecision's cpp_int) rounded only where the exercise rounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/RunHistory.h"
#include "work/ExactValue.h"
#include "work/RunTexts.h"

enum class TDigitsMode {
  Places,       // t digits after the decimal separator
  Significant,  // t significant digits
};

enum class TDecimalRounding {
  HalfUp,    // half away from zero ("arredondamento padrão")
  HalfEven,  // half to the even digit
  Truncate,  // toward zero ("corte")
};

struct TDecimalArithmetic {
  int Digits = 4;  // 1..15
  TDigitsMode Mode = TDigitsMode::Places;
  TDecimalRounding Rounding = TDecimalRounding::HalfUp;
};

inline constexpr int MinDecimalDigits = 1;
inline constexpr int MaxDecimalDigits = 15;

// "places", "significant"; "half-up", "half-even", "truncate": the
// console's names. The readers return false for any other name.
const char* DigitsModeName(TDigitsMode Mode);
bool DigitsModeFromName(const std::string& Name, TDigitsMode& Mode);
const char* DecimalRoundingName(TDecimalRounding Rounding);
bool DecimalRoundingFromName(const std::string& Name, TDecimalRounding& Rounding);

// Number rounded to Arithmetic's digits by its rounding; exact where it
// has no more digits. Half up: 0,0625 at 3 places -> 0,063; half even ->
// 0,062; truncate -> 0,062; -0,0625 half up -> -0,063.
TDecimalNumber RoundDecimal(const TDecimalNumber& Number, const TDecimalArithmetic& Arithmetic);

// The bounds that keep a decimal replay short whatever it is given: at
// most DecimalSweepLimit sweeps (the run's sweep limit is capped at it),
// at most DecimalOperationBudget products in all (order 100: 500 sweeps),
// and no value of magnitude 10^DecimalLargestExponent or more (a diverging
// iteration ends there, as the run's ends at the double range).
inline constexpr std::int32_t DecimalSweepLimit = 100'000;
inline constexpr std::int64_t DecimalOperationBudget = 5'000'000;
inline constexpr std::int64_t DecimalLargestExponent = 1000;

enum class TDecimalEndKind {
  Tolerance,    // every component's change below the tolerance in a sweep
  Limit,        // the run's sweep limit reached
  ZeroDivisor,  // a diagonal coefficient is zero in this arithmetic
  TooLarge,     // a value reached 10^DecimalLargestExponent
  Budget,       // DecimalSweepLimit or DecimalOperationBudget reached
};

// "tolerance", "limit", "zero_divisor", "too_large", "budget".
const char* DecimalEndingName(TDecimalEndKind Ending);

struct TDecimalRecord {
  std::int32_t Sweep = 0;
  std::vector<TDecimalNumber> X;  // x1..xn after the sweep
  // The largest |previous - new| of the sweep (none for sweep 0), the
  // residual max |b_i - Σ a_ij·x_j| and the relative change, change /
  // max |x_i| (none for sweep 0 and where every x_i is zero), each made in
  // the arithmetic, every operation rounded.
  bool HasChange = false;
  TDecimalNumber Change;
  TDecimalNumber Residual;
  bool HasRelativeChange = false;
  TDecimalNumber RelativeChange;
};

struct TDecimalReplay {
  TDecimalArithmetic Arithmetic;
  TDecimalEndKind Ending = TDecimalEndKind::Limit;
  std::int32_t SweepCount = 0;  // the complete sweeps
  // Where the sweeps ended inside a sweep (ZeroDivisor, TooLarge): that
  // sweep (SweepCount + 1) and its row.
  std::int32_t EndSweep = 0;
  std::int32_t EndRow = 0;
  // Whether the starting numbers are the typed texts (true) or, without
  // them, the stored doubles' exact values.
  bool FromTexts = false;
  // The numbers the sweeps start from, already rounded.
  std::vector<TDecimalNumber> A, B;
  TDecimalNumber Tolerance;  // as typed, not rounded: the threshold only
  // Every sweep's record, 0 (the rounded initial guess) first; as the
  // run's history, sweeps past HistoryFirstSweeps are kept only for the
  // last HistoryLastSweeps.
  std::vector<TDecimalRecord> Sweeps;
  // The first sweep (0 the initial guess) whose iterate differs, in the
  // arithmetic's digits, from the run's, each of the run's doubles rounded
  // to those digits to nearest (half away from zero), as a display shows
  // it; FirstDifferenceRow its first such component. Differs false where
  // none does among the sweeps both keep.
  bool Differs = false;
  std::int32_t FirstDifference = 0;
  std::int32_t FirstDifferenceRow = 0;
};

// The decimal replay of the run that Start began, from Texts where given
// (the answers as typed; RunTextsOf) and else from Start's doubles, with
// the run's sweep limit (capped at DecimalSweepLimit) and its stop test:
// |previous - new|, made in the arithmetic, below the tolerance as typed
// (the tolerance is a threshold, not an operand, and is not rounded). The
// in-place order of the run's sweeps. Run, when given, is the run's
// history, held against for FirstDifference. Monitor, when given, is asked
// between sweeps; a stop raises EIterationStopped. Arithmetic.Digits must
// be 1..15. A text that is no real text (never the case for a run that
// reached its sweeps) is taken from Start's double.
TDecimalReplay ReplayDecimal(const TRunStart& Start, const TRunTexts* Texts,
                             const TDecimalArithmetic& Arithmetic,
                             const TRunHistory* Run = nullptr, TSweepMonitor* Monitor = nullptr);

// A number of the decimal replay as its digits show it, fixed, exactly:
// with Places, exactly Digits digits after Separator ("0,700"); with
// Significant, every digit of the value with its zeros to Digits
// significant digits ("2,000" for 2 with 4, "0,000123", "123000").
std::string DecimalText(const TDecimalNumber& Number, const TDecimalArithmetic& Arithmetic,
                        char32_t Separator);

// The replay's history as CSV, the layout of HistoryCsv ("sweep;x1;...;
// xn;change;residual;relative_change", ";" between fields where Separator
// is ",", else ","), every number DecimalText.
std::string DecimalHistoryCsv(const TDecimalReplay& Replay, char32_t Separator);

// How it ended, Portuguese: "3 casas decimais, corte: tolerância atingida
// na iteração 5; difere das iterações do programa a partir da iteração 1
// (x3)".
std::string DecimalReplayLine(const TDecimalReplay& Replay, char32_t Separator);

// The report's member "decimal": {"digits": t, "mode": "places"|
// "significant", "rounding": "half-up"|"half-even"|"truncate", "from":
// "texts"|"doubles", "ending": DecimalEndingName, "sweeps": int,
// "end": {"sweep", "row"}|null, "x": ["0.700", ...] (the last iterate as
// DecimalText with "."), "first_difference": {"sweep", "row"}|null}.
std::string DecimalReplayJson(const TDecimalReplay& Replay);
