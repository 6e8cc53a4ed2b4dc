/*
 * Judges a linear system and the run that iterated on it, then puts the judgement into Portuguese
 * sentences. CheckSystem gathers the facts in a fixed order: the matrix's criteria, radii and row
 * order first, then the run's ending, whose estimate needs the Gauss–Seidel radius, then the rate
 * of the last changes. CheckLines works from the finished TSystemCheck alone, handing each topic
 * to a helper that returns one sentence or line. The two halves share no other state. Row indices
 * in the check's vectors are 0-based and become 1-based in the text, while the ending's failing
 * row is 1-based already.
 */
#include "history/SystemCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "Errors.h"
#include "LinearSystem.h"
#include "arithmetic/FloatEnvironment.h"
#include "history/RowOrder.h"
#include "numbers/NumberText.h"
#include "sweeps/SweepReference.h"

namespace {

// An exact sum of magnitudes of finite doubles: a fixed-point number whose
// lowest bit is 2^-1074, the smallest denormal, wide enough for the largest
// double (2^1024 needs bit 2098) and a hundred of them (seven bits more).
class TExactMagnitudeSum {
public:
  // Adds |Value|; an infinite or NaN value makes the sum unbounded.
  void Add(double Value)
  {
    std::uint64_t Bits;
    std::memcpy(&Bits, &Value, sizeof Bits);
    // The mask drops the sign, which lies just above the eleven exponent bits, so a negative value
    // adds its magnitude.
    const int Exponent = int((Bits >> 52) & 0x7ff);
    std::uint64_t Significand = Bits & ((std::uint64_t(1) << 52) - 1);
    // An exponent field of all ones marks infinity or NaN, which has no place in the fixed-point
    // number; the flag stays set whatever is added later.
    if (Exponent == 0x7ff) {
      Unbounded = true;
      return;
    }
    // Step 1: Value = Significand × 2^(Shift - 1074).
    int Shift = 0;
    // A normal double has a leading 1 that its bits leave out, and it is put back here. Zero and
    // denormals have none and share the scale of exponent 1, so their Shift stays 0. Example: 1.0
    // has Exponent 1023, so Significand = 2^52 and Shift = 1022, and 2^52 × 2^(1022 - 1074) = 1.
    if (Exponent != 0) {
      Significand |= std::uint64_t(1) << 52;
      Shift = Exponent - 1;
    }
    // Step 2: add the significand at its place, carrying upwards.
    const int Word = Shift / 64, Bit = Shift % 64;
    // The 53-bit significand may straddle two words. For 1.0, Shift 1022 gives Word 15 and Bit 62:
    // Low loses every set bit and becomes 0, while High = 2^52 >> 2 = 2^50, which is bit 16·64 +
    // 50 = 1074 of the sum, the one worth 1.
    std::uint64_t Low = Significand << Bit;
    // With Bit = 0 the shift would be by 64, which is undefined for a 64-bit type, and nothing
    // spills over anyway.
    std::uint64_t High = Bit == 0 ? 0 : Significand >> (64 - Bit);
    // Goes on while something is left to add, so a carry ripples through as many full words as it
    // meets. High is tested too because Low alone can be 0 when the value lies wholly in the next
    // word.
    for (int K = Word; K < Words && (Low != 0 || High != 0); ++K) {
      const std::uint64_t Before = Digits[K];
      Digits[K] += Low;
      // Unsigned addition wraps modulo 2^64, so a result below the old digit means exactly one
      // carry.
      const std::uint64_t Carry = Digits[K] < Before ? 1 : 0;
      Low = High + Carry;  // High < 2^53: no wrap
      High = 0;
    }
  }

  // Whether this sum is greater than Other, exactly.
  bool Greater(const TExactMagnitudeSum& Other) const
  {
    // An unbounded sum exceeds any bounded one, but two unbounded sums cannot be ranked, and then
    // neither is greater.
    if (Unbounded || Other.Unbounded)
      return Unbounded && !Other.Unbounded;
    // Words are compared from the most significant down; the first that differs decides, whatever
    // the lower ones hold.
    for (int K = Words - 1; K >= 0; --K)
      if (Digits[K] != Other.Digits[K])
        return Digits[K] > Other.Digits[K];
    // Equal in every word: a tie, which is what keeps the dominance test strict.
    return false;
  }

private:
  // The largest Shift is 2045, so a significand reaches words 31 and 32 at most; word 33 is room
  // for carries.
  static constexpr int Words = 34;  // 2176 bits
  std::array<std::uint64_t, Words> Digits = {};
  bool Unbounded = false;
};

// A number of the check as the transcript writes it; beyond the double
// range as the history writes it (">1,79769313486232E308"), none in words.
std::string Number(double Value, char32_t Separator)
{
  return std::isnan(Value) ? std::string("sem valor") : HistoryNumberText(Value, Separator);
}

// "= 0,25" where the text is the value itself, "≈ 0,666666666666667"
// where it is rounded, ">1,79769313486232E308" beyond the range.
std::string Valued(double Value, bool Exact, char32_t Separator)
{
  // Each branch begins with its own space, because the caller appends the result directly to the
  // symbol and index, as in "α1 = 0,25".
  if (std::isnan(Value))
    return " sem valor";
  if (std::isinf(Value))
    return " " + Number(Value, Separator);  // ">1,79769313486232E308"
  return (Exact ? " = " : " ≈ ") + Number(Value, Separator);
}

std::string RowList(const TSystemCheck& Check, bool Dominant)
{
  // Lists the rows whose dominance equals the flag, counted from 1. Check.Dominant must hold Order
  // entries, so this is for a check that has a system.
  std::string List;
  for (int I = 0; I < Check.Order; ++I)
    if (Check.Dominant[I] == Dominant)
      List += (List.empty() ? "" : ", ") + IntegerText(I + 1);
  return List;
}

// Whether the last sweep of History (sweep SweepCount >= 1, with the one
// before it) passed the run's stop test, decided as the sweeps decide it.
bool StopTestPassed(const TRunStart& Start, const TRunHistory& History)
{
  const std::vector<TSweepRecord>& Sweeps = History.Sweeps;
  // The test compares two successive iterates. A history with just the initial guess, or one whose
  // last two records are not neighbours, cannot answer it, and counts as not passed.
  if (Sweeps.size() < 2 || Sweeps.back().Sweep != Sweeps[Sweeps.size() - 2].Sweep + 1)
    return false;
  const TSweepRecord &Before = Sweeps[Sweeps.size() - 2], &Last = Sweeps.back();
  // Every component has to pass; one that moved too far is enough to fail the sweep.
  for (int I = 0; I < Start.Order; ++I)
    if (!ExactChangeBelow(Before.X[std::size_t(I)], Last.X[std::size_t(I)], Start.Tolerance))
      return false;
  return true;
}

// Sweeps once more from X, the last complete iterate, with the reference's
// arithmetic, row by row: whether a floating-point error ends that sweep,
// and then where (Ending's error members).
bool NextSweepFails(const TRunStart& Start, const std::vector<double>& X, TRunEnding& Ending)
{
  const int Order = Start.Order;
  TFloatEnvironmentGuard Guard;  // the run's sweeps' environment
  const auto System = RecordFromStart(Start);
  // X is 0-based and the record's arrays are 1-based, hence the offset. This replaces the initial
  // guess with the last iterate, so that the sweep below is the one that would have come next.
  std::copy(X.begin(), X.end(), System->X + 1);
  for (int I = 1; I <= Order; ++I) {
    // Set before the row is computed, so that whichever step throws, the row is already named.
    Ending.ErrorRow = I;
    double Sum;
    try {
      Sum = ExactRowSum(System->A[I], System->X, I, Order);
    } catch (const Exception& Error) {
      Ending.Error = Error.Message();
      Ending.ErrorStep = TErrorStep::RowSum;
      return true;
    }
    try {
      // Stored in place: the rows below must read this new value, as in the run, or the replay
      // could fail in another row or not at all.
      System->X[I] = ExactComponent(System->B[I], Sum, System->A[I][I]);
    } catch (const Exception& Error) {
      Ending.Error = Error.Message();
      Ending.ErrorStep = TErrorStep::Component;
      return true;
    }
  }
  // The sweep went through, so the row noted on the way is cleared; 0 means no failing row is
  // known.
  Ending.ErrorRow = 0;
  return false;
}

// How the run ended: Outcome's word where given, the history's otherwise,
// with the failing row, the last change and the sweeps still needed.
TRunEnding RunEnding(const TRunStart& Start, const TRunHistory& History,
                     const TRunOutcome* Outcome, const TSpectralRadius& GaussSeidel)
{
  TRunEnding Ending;
  Ending.MaxIterations = Start.MaxIterations;
  Ending.Tolerance = Start.Tolerance;
  // NaN stands for "not known" in both members; the text functions test for it and leave out the
  // phrase concerned.
  Ending.LastChange = std::numeric_limits<double>::quiet_NaN();
  Ending.SweepsToGo = std::numeric_limits<double>::quiet_NaN();
  Ending.SweepCount = Outcome != nullptr ? Outcome->SweepCount : History.SweepCount;
  // A run that ended before its sweeps has no iterates to examine, so just the outcome's word and
  // message are kept.
  if (Outcome != nullptr && Outcome->Kind == TRunEndKind::BeforeSweeps) {
    Ending.Kind = TRunEndKind::BeforeSweeps;
    Ending.Error = Outcome->Error;
    return Ending;
  }
  // Whether there are iterates to judge by. The stop test and the replay below rely on it, since
  // they index rows and the last record.
  const bool Rows = Start.Order >= 1 && Start.Order <= MaxOrder && !History.Sweeps.empty();
  // The last record must be that of the last counted sweep. Record 0 is the initial guess and has
  // no change to report, and an older record's change would be passed off as the final one.
  if (Rows && History.Sweeps.back().Sweep >= 1 && History.Sweeps.back().Sweep == Ending.SweepCount)
    Ending.LastChange = History.Sweeps.back().Change;

  // Step 1: the kind.
  if (Outcome != nullptr) {
    Ending.Kind = Outcome->Kind;
  } else if (!Rows) {
    // No rows: order 0 passes the stop test in its first sweep, a negative
    // order never does.
    const std::int32_t Allowed = std::max(Start.MaxIterations, std::int32_t(0));
    // With MaxIterations 10, order 0 gives 1 sweep and Tolerance, a negative order 10 sweeps and
    // Limit. With MaxIterations 0, both give 0 sweeps and Limit.
    Ending.SweepCount = Start.Order == 0 ? std::min(Allowed, std::int32_t(1)) : Allowed;
    Ending.Kind = Start.Order == 0 && Ending.SweepCount >= 1 ? TRunEndKind::Tolerance
                                                             : TRunEndKind::Limit;
  } else if (Ending.SweepCount >= 1 && StopTestPassed(Start, History)) {
    // Asked before the limit: a run that meets the tolerance in its last allowed sweep has reached
    // it and is not reported as cut off.
    Ending.Kind = TRunEndKind::Tolerance;
  } else if (Ending.SweepCount >= Start.MaxIterations) {
    Ending.Kind = TRunEndKind::Limit;
  } else {
    // Provisional: the history alone cannot tell a stop from an error, so the replay below may
    // still turn this into Error.
    Ending.Kind = TRunEndKind::Stopped;
  }
  // Step 2: where an error arose, by sweeping once more from the last
  // complete iterate (a run the front end calls stopped stays stopped).
  if (Rows && (Ending.Kind == TRunEndKind::Error || Outcome == nullptr) &&
      Ending.Kind != TRunEndKind::Tolerance && Ending.Kind != TRunEndKind::Limit) {
    // The replay writes its row, step and message into a copy, and Ending takes them over only if
    // the sweep does fail.
    TRunEnding Failure = Ending;
    if (NextSweepFails(Start, History.Sweeps.back().X, Failure)) {
      Ending = Failure;
      Ending.Kind = TRunEndKind::Error;
      Ending.ErrorSweep = Ending.SweepCount + 1;
    } else if (Ending.Kind == TRunEndKind::Error) {
      // The front end reported an error that the replay does not reproduce: the sweep can still be
      // named, but the row stays 0 and the step unknown.
      Ending.ErrorSweep = Ending.SweepCount + 1;
    }
  }
  // Where both exist, the message the front end saw takes precedence over the replay's; row and
  // step remain the replay's.
  if (Ending.Kind == TRunEndKind::Error && Outcome != nullptr && !Outcome->Error.empty())
    Ending.Error = Outcome->Error;

  // Step 3: the sweeps still needed, where the changes shrink by about ρ a
  // sweep (in logarithms, so that no quotient leaves the range).
  const bool Unmet = Ending.Kind == TRunEndKind::Limit || Ending.Kind == TRunEndKind::Stopped;
  // The estimate needs ρ clearly below 1 and two positive, finite numbers to take logarithms of;
  // otherwise SweepsToGo stays NaN.
  if (Unmet && RadiusVerdict(GaussSeidel) == TRadiusVerdict::Converges && Ending.Tolerance > 0 &&
      std::isfinite(Ending.LastChange) && Ending.LastChange > 0) {
    // Solves LastChange·ρ^k = Tolerance for k; floor + 1 then gives the next whole number, as the
    // test is strict. With change 0.1, tolerance 0.001 and ρ = 0.5, k ≈ 6.64 gives 7: 0.1·0.5^7 ≈
    // 0.00078, while six sweeps leave 0.00156. A change already below the tolerance gives a
    // negative k, raised to 1. The upper bound keeps the result within the 32-bit integer that the
    // text casts it to.
    const double Sweeps =
        (std::log(Ending.Tolerance) - std::log(Ending.LastChange)) / std::log(GaussSeidel.Value);
    // ρ = 0 gives Sweeps = 0: one sweep more.
    if (std::isfinite(Sweeps) && Sweeps < 2147483647)
      Ending.SweepsToGo = std::max(1.0, std::floor(Sweeps) + 1);
  }
  return Ending;
}

std::string CriterionLine(const std::string& Name, const std::string& Formula,
                          const std::string& Symbol, const TCriterion& Criterion,
                          char32_t Separator)
{
  std::string Line = "Critério " + Name + " (" + Formula + "): ";
  for (std::size_t I = 0; I < Criterion.Values.size(); ++I)
    Line += (I == 0 ? "" : "; ") + Symbol + IntegerText(std::int32_t(I + 1)) +
            Valued(Criterion.Values[I], Criterion.Exact[I], Separator);
  // A NaN value also makes a criterion fail, but for another reason than a value of 1 or more, so
  // the sentence tells the two apart.
  bool Missing = false;
  for (const double Value : Criterion.Values)
    Missing = Missing || std::isnan(Value);
  Line += Criterion.Holds ? ". Vale: todos os valores são menores que 1."
          : Missing       ? ". Não vale: falta um valor (zero na diagonal)."
                          : ". Não vale: há um valor maior ou igual a 1.";
  return Line;
}

std::string RadiusLine(const std::string& Name, const TSpectralRadius& Radius,
                       const std::string& Converges, const std::string& Diverges,
                       char32_t Separator)
{
  std::string Line = Name + ": ";
  switch (Radius.State) {
  case TRadiusState::ZeroDiagonal:
    return Line + "não há matriz de iteração (a diagonal tem um zero).";
  case TRadiusState::OutOfRange:
    return Line + "os elementos da matriz de iteração excedem o intervalo do double; ρ não foi "
                  "calculado.";
  case TRadiusState::Failed:
    return Line + "o cálculo dos autovalores não convergiu; ρ não foi calculado.";
  case TRadiusState::Computed:
    break;
  }
  // Reached for a computed radius alone; the other states have returned their reason above.
  Line += "ρ ≈ " + Number(Radius.Value, Separator);
  // The default branch covers a radius too near 1: 1.0000005 is within the margin of 0.000001, so
  // the line gives the number without claiming either result.
  switch (RadiusVerdict(Radius)) {
  case TRadiusVerdict::Converges:
    return Line + " < 1: " + Converges;
  case TRadiusVerdict::Diverges:
    return Line + " > 1: " + Diverges;
  default:
    return Line + ": a menos de " + RealText(SpectralRadiusMargin, Separator) +
           " de 1, o cálculo em double não decide.";
  }
}

std::string ReorderLine(const TSystemCheck& Check)
{
  if (Check.RowOrder.empty())
    return "Nenhuma ordem das linhas torna a matriz estritamente diagonal dominante.";
  // RowOrder[K] is the original row placed at position K, so the rows that differ from K are those
  // that move.
  std::vector<int> Moved;
  for (int K = 0; K < Check.Order; ++K)
    if (Check.RowOrder[std::size_t(K)] != K)
      Moved.push_back(K);
  // A permutation that moves exactly two rows must swap them, so it reads as an exchange: {1, 0,
  // 2} gives "1 e 2". With {1, 2, 0} three rows move, and the whole order "2, 3, 1" is written
  // instead.
  if (Moved.size() == 2)
    return "Trocando as linhas " + IntegerText(Moved[0] + 1) + " e " + IntegerText(Moved[1] + 1) +
           ", a matriz fica estritamente diagonal dominante.";
  std::string List;
  for (const int Row : Check.RowOrder)
    List += (List.empty() ? "" : ", ") + IntegerText(Row + 1);
  return "Com as linhas na ordem " + List + ", a matriz fica estritamente diagonal dominante.";
}

// The largest change against the tolerance, and the estimate of the
// sweeps still needed.
std::string UnmetText(const TSystemCheck& Check, char32_t Separator)
{
  const TRunEnding& Ending = Check.Ending;
  // Continues a sentence that EndingLine has left without a full stop: either the colon phrase
  // follows or the stop comes at once.
  std::string Text;
  if (!std::isnan(Ending.LastChange))
    Text += ": a maior variação da última iteração foi " + Number(Ending.LastChange, Separator) +
            ", contra a tolerância " + Number(Ending.Tolerance, Separator);
  Text += '.';
  if (Ending.Tolerance <= 0)
    Text += " Uma tolerância de 0 ou menos nunca é atingida: o teste de parada é estrito.";
  if (!std::isnan(Ending.SweepsToGo))
    Text += " Com ρ ≈ " + Number(Check.GaussSeidel.Value, Separator) +
            ", estimam-se mais ≈ " + IntegerText(std::int32_t(Ending.SweepsToGo)) + " iterações.";
  return Text;
}

std::string EndingLine(const TSystemCheck& Check, char32_t Separator)
{
  const TRunEnding& Ending = Check.Ending;
  const std::string Count = IntegerText(Ending.SweepCount);
  // Every kind but Error returns from the switch; the error sentence is built piece by piece after
  // it.
  switch (Ending.Kind) {
  case TRunEndKind::BeforeSweeps:
    return "A execução terminou antes das iterações: não há sistema para verificar.";
  case TRunEndKind::Tolerance:
    if (Check.Order < 1)
      return "Sem equações, o teste de parada passou na iteração " + Count + ".";
    return "A tolerância foi atingida na iteração " + Count +
           ": cada componente mudou menos que " + Number(Ending.Tolerance, Separator) + ".";
  case TRunEndKind::Limit:
    // No sweep was made, so the limit itself is quoted instead of the count, and there is no
    // change to compare with the tolerance.
    if (Ending.SweepCount == 0)
      return "O limite de " + IntegerText(Ending.MaxIterations) +
             " iterações não deixou fazer nenhuma: a tolerância não foi testada.";
    if (Check.Order < 1)
      return "Sem equações, o teste de parada nunca passa: foram feitas as " + Count +
             " iterações do limite.";
    return "O limite de " + Count + " iterações foi atingido sem atingir a tolerância" +
           UnmetText(Check, Separator);
  case TRunEndKind::Stopped:
    return "As iterações foram paradas após " + Count +
           " iterações completas, sem atingir a tolerância" + UnmetText(Check, Separator);
  case TRunEndKind::Error:
    break;
  }
  std::string Line = "A iteração " + IntegerText(Ending.ErrorSweep) +
                     " terminou com um erro de ponto flutuante";
  const std::string Row = IntegerText(Ending.ErrorRow);
  if (Ending.ErrorRow > 0)
    Line += " na linha " + Row;
  Line += " (" + Ending.Error + ")";
  // Without a row the cause cannot be placed, so the sentence ends with the message.
  if (Ending.ErrorRow == 0)
    return Line + ".";
  if (Ending.ErrorStep == TErrorStep::RowSum)
    return Line + ": a soma da linha excede o intervalo do double; os valores crescem sem "
                  "limite: as iterações divergem.";
  const std::string Diagonal = "a[" + Row + "," + Row + "] = 0";
  // The ending carries the error as text, so its kind is recognised by comparing messages. In the
  // component step, a zero diagonal under a nonzero numerator is a division by zero, and 0/0 an
  // invalid operation; what remains is a result too large to store.
  if (Ending.Error == EZeroDivide().Message())
    return Line + ": " + Diagonal + ".";
  if (Ending.Error == EInvalidOp().Message())
    return Line + ": " + Diagonal + " e b[" + Row + "] menos a soma da linha também é 0.";
  return Line + ": o novo x" + Row + " excede o intervalo do double; os valores crescem sem "
                "limite: as iterações divergem.";
}

std::string RateLine(const TSystemCheck& Check, char32_t Separator)
{
  std::string Line = "Razão entre maiores variações sucessivas";
  // Expects RateCount >= 1. A single ratio is no median, so it gets its own wording.
  Line += Check.RateCount == 1 ? " na última iteração: "
                               : " (mediana das últimas " + IntegerText(Check.RateCount) + "): ";
  Line += Number(Check.Rate, Separator);
  if (Check.Rate < 1)
    return Line + "; as variações diminuem.";
  if (Check.Rate == 1)
    return Line + "; as variações não diminuem.";
  // Growth over a few sweeps is divergence only where ρ or an overflow
  // says so.
  const TRadiusVerdict Verdict = RadiusVerdict(Check.GaussSeidel);
  // An overflow proves unbounded growth even where the radius gives no verdict; it is recognised
  // by its message, as in EndingLine.
  const bool Overflow =
      Check.Ending.Kind == TRunEndKind::Error && Check.Ending.Error == EOverflow().Message();
  if (Verdict == TRadiusVerdict::Diverges || Overflow)
    return Line + "; as variações crescem: as iterações divergem.";
  // The radius governs the long run, not each sweep: changes can grow for a while although ρ < 1.
  if (Verdict == TRadiusVerdict::Converges)
    return Line + "; as variações crescem, mas ρ < 1: o crescimento é passageiro, e as "
                  "iterações convergem.";
  return Line + "; as variações crescem.";
}

}  // namespace

bool StrictlyDominant(const double* Row, int Count, int Diagonal)
{
  // Two exact sums avoid rounding a near tie the wrong way. For the row {1 + 2^-52, 1, 2^-53,
  // 2^-53} with diagonal 0, adding the others in double, left to right, gives 1 and the row would
  // seem dominant; exactly they make 1 + 2^-52, a tie. A lone element is dominant when it is not
  // zero.
  TExactMagnitudeSum Diagonals, Others;
  for (int J = 0; J < Count; ++J)
    (J == Diagonal ? Diagonals : Others).Add(Row[J]);
  return Diagonals.Greater(Others);
}

TChangeRate ChangeRate(const TRunHistory& History)
{
  // The ratios of the last successive sweeps, newest first.
  const std::vector<TSweepRecord>& Sweeps = History.Sweeps;
  std::vector<double> Ratios;
  // K is compared before it is decremented, so the body sees size - 1 down to 2. With records 0 to
  // 3 it takes the ratios 3/2 and 2/1 and stops before the initial guess, which has no change to
  // divide by.
  for (std::size_t K = Sweeps.size(); K-- > 2 && int(Ratios.size()) < RateSweeps;) {
    const TSweepRecord &Newer = Sweeps[K], &Older = Sweeps[K - 1];
    // A gap between kept records would make the ratio span several sweeps, so the series ends
    // there; going on past it would mix in older behaviour.
    if (Newer.Sweep != Older.Sweep + 1 || Older.Sweep < 1)
      break;
    // Zero would give a ratio of 0 or a division by zero, and infinity one without meaning. It
    // stops instead of skipping, so the ratios come from an unbroken run of the newest sweeps.
    if (!std::isfinite(Newer.Change) || !std::isfinite(Older.Change) || Newer.Change == 0 ||
        Older.Change == 0)
      break;
    Ratios.push_back(Newer.Change / Older.Change);
  }
  TChangeRate Rate;
  if (!Ratios.empty()) {
    std::sort(Ratios.begin(), Ratios.end());
    Rate.Count = int(Ratios.size());
    // The median keeps one odd sweep from setting the rate. Of {0.4, 0.5, 0.6, 0.9} index (4 - 1)
    // / 2 = 1 takes 0.5, a ratio that occurred, not an average.
    Rate.Value = Ratios[(Ratios.size() - 1) / 2];
  }
  return Rate;
}

bool TSystemCheck::AllDominant() const
{
  // True for an empty vector too, so HasSystem has to be tested before this answer means anything.
  return std::all_of(Dominant.begin(), Dominant.end(), [](bool Row) { return Row; });
}

TSystemCheck CheckSystem(const TRunStart& Start, const TRunHistory& History,
                         const TRunOutcome* Outcome)
{
  TSystemCheck Check;
  Check.Order = Start.Order;
  const bool BeforeSweeps = Outcome != nullptr && Outcome->Kind == TRunEndKind::BeforeSweeps;
  // The size test guards the row-by-row indexing below: every criterion reads Order × Order
  // entries of A.
  Check.HasSystem = !BeforeSweeps && Start.Order >= 1 && Start.Order <= MaxOrder &&
                    Start.A.size() == std::size_t(Start.Order) * Start.Order;
  if (BeforeSweeps)
    Check.Order = 0;
  // Step 1: the system's criteria, radii and row order.
  if (Check.HasSystem) {
    const int Order = Start.Order;
    for (int I = 0; I < Order; ++I) {
      Check.Dominant.push_back(StrictlyDominant(Start.A.data() + std::size_t(I) * Order, Order, I));
      if (Start.A[std::size_t(I) * Order + I] == 0)
        Check.ZeroDiagonal.push_back(I);
    }
    Check.Rows = RowCriterion(Order, Start.A);
    Check.Columns = ColumnCriterion(Order, Start.A);
    Check.Sassenfeld = SassenfeldCriterion(Order, Start.A);
    // Must come before the ending is worked out, which takes this radius for the estimate of
    // sweeps still needed.
    Check.GaussSeidel = GaussSeidelRadius(Order, Start.A);
    Check.Jacobi = JacobiRadius(Order, Start.A);
    Check.RowOrder = DominantRowOrder(Order, Start.A);
  }
  // Step 2: how the run ended.
  Check.Ending = RunEnding(Start, Check.HasSystem ? History : TRunHistory(), Outcome,
                           Check.GaussSeidel);
  // The ending is known even without equations; the rest needs iterates.
  if (!Check.HasSystem)
    return Check;

  // Step 3: how fast the last sweeps' changes shrink or grow.
  const std::vector<TSweepRecord>& Sweeps = History.Sweeps;
  // Needs a real sweep: the initial guess's record says nothing about whether the iterates have
  // settled.
  if (Sweeps.size() >= 2 && Sweeps.back().Sweep > 0)
    Check.Settled = Sweeps.back().Change == 0;
  const TChangeRate Rate = ChangeRate(History);
  Check.RateCount = Rate.Count;
  Check.Rate = Rate.Value;
  return Check;
}

std::vector<std::string> CheckLines(const TSystemCheck& Check, char32_t Separator)
{
  std::vector<std::string> Lines;
  // Comes first because the steps below read vectors that are empty without a system, and
  // AllDominant would then say yes.
  if (!Check.HasSystem) {
    if (Check.Ending.Kind != TRunEndKind::BeforeSweeps)
      Lines.push_back("A ordem " + IntegerText(Check.Order) +
                      " não dá nenhuma equação: não há critérios nem matriz de iteração.");
    Lines.push_back(EndingLine(Check, Separator));
    return Lines;
  }
  // Step 1: the verdict of the sufficient criteria, and which rows are
  // dominant.
  const bool Converges = RadiusVerdict(Check.GaussSeidel) == TRadiusVerdict::Converges;
  if (Check.AllDominant()) {
    Lines.push_back("A matriz é estritamente diagonal dominante: as iterações convergem para "
                    "qualquer solução inicial.");
  } else {
    // Row dominance is sufficient, not necessary, so the other grounds are tried. Where several
    // hold, the sentence names one: Sassenfeld before the columns, and ρ last, since it is an
    // approximation.
    if (Check.Sassenfeld.Holds || Check.Columns.Holds || Converges)
      Lines.push_back(std::string("A matriz não é estritamente diagonal dominante, mas ") +
                      (Check.Sassenfeld.Holds ? "vale o critério de Sassenfeld"
                       : Check.Columns.Holds  ? "vale o critério das colunas"
                                              : "ρ < 1") +
                      ": as iterações convergem para qualquer solução inicial.");
    else
      Lines.push_back("A matriz não é estritamente diagonal dominante: a convergência não é "
                      "garantida.");
    const std::string Dominant = RowList(Check, true);
    Lines.push_back(Dominant.empty() ? "Nenhuma linha é estritamente dominante."
                                     : "Linhas estritamente dominantes: " + Dominant + ".");
  }
  // A zero on the diagonal replaces both radius lines further down, as either iteration matrix
  // divides by the diagonal.
  if (!Check.ZeroDiagonal.empty()) {
    std::string List;
    for (const int I : Check.ZeroDiagonal)
      List += (List.empty() ? "" : ", ") + ("a[" + IntegerText(I + 1) + "," + IntegerText(I + 1) +
                                            "]");
    Lines.push_back("A diagonal tem zero em " + List + ": não há matriz de iteração.");
  }
  // Step 2: the criteria with their values.
  Lines.push_back(CriterionLine("das linhas", "αi = Σ(j≠i) |aij| / |aii|", "α", Check.Rows,
                                Separator));
  Lines.push_back(CriterionLine("das colunas", "α'j = Σ(i≠j) |aij| / |ajj|", "α'", Check.Columns,
                                Separator));
  Lines.push_back(CriterionLine("de Sassenfeld",
                                "βi = (Σ(j<i) |aij|·βj + Σ(j>i) |aij|) / |aii|", "β",
                                Check.Sassenfeld, Separator));
  // Step 3: both spectral radii, and the order of the updates.
  if (Check.ZeroDiagonal.empty()) {
    Lines.push_back(RadiusLine("Raio espectral de Gauss–Seidel, T = −(D+L)⁻¹U (a matriz destas "
                               "iterações)",
                               Check.GaussSeidel,
                               "as iterações convergem para qualquer solução inicial.",
                               "as iterações divergem para quase toda solução inicial.",
                               Separator));
    Lines.push_back(RadiusLine("Raio espectral de Jacobi, T = −D⁻¹(L+U)", Check.Jacobi,
                               "o método de Jacobi convergiria para qualquer solução inicial.",
                               "o método de Jacobi divergiria para quase toda solução inicial.",
                               Separator));
  }
  Lines.push_back("Estas iterações atualizam cada xi no lugar: a linha i já usa x1…x(i−1) da "
                  "mesma iteração (a ordem de Gauss–Seidel). O método de Jacobi dos livros usa "
                  "só os valores da iteração anterior, e dá outras iterações e outra contagem.");
  // Step 4: a row order that works, the end of the run, the rate.
  if (!Check.AllDominant())
    Lines.push_back(ReorderLine(Check));
  Lines.push_back(EndingLine(Check, Separator));
  // This line and the rate exclude each other: a last change of 0 ends ChangeRate's series before
  // its first ratio, so RateCount is 0.
  if (Check.Settled)
    Lines.push_back("A última iteração não mudou nenhuma componente.");
  if (Check.RateCount > 0)
    Lines.push_back(RateLine(Check, Separator));
  return Lines;
}
