#include "history/SystemCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "LinearSystem.h"
#include "numbers/NumberText.h"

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
    const int Exponent = int((Bits >> 52) & 0x7ff);
    std::uint64_t Significand = Bits & ((std::uint64_t(1) << 52) - 1);
    if (Exponent == 0x7ff) {
      Unbounded = true;
      return;
    }
    // Step 1: Value = Significand × 2^(Shift - 1074).
    int Shift = 0;
    if (Exponent != 0) {
      Significand |= std::uint64_t(1) << 52;
      Shift = Exponent - 1;
    }
    // Step 2: add the significand at its place, carrying upwards.
    const int Word = Shift / 64, Bit = Shift % 64;
    std::uint64_t Low = Significand << Bit;
    std::uint64_t High = Bit == 0 ? 0 : Significand >> (64 - Bit);
    for (int K = Word; K < Words && (Low != 0 || High != 0); ++K) {
      const std::uint64_t Before = Digits[K];
      Digits[K] += Low;
      const std::uint64_t Carry = Digits[K] < Before ? 1 : 0;
      Low = High + Carry;  // High < 2^53: no wrap
      High = 0;
    }
  }

  // Whether this sum is greater than Other, exactly.
  bool Greater(const TExactMagnitudeSum& Other) const
  {
    if (Unbounded || Other.Unbounded)
      return Unbounded && !Other.Unbounded;
    for (int K = Words - 1; K >= 0; --K)
      if (Digits[K] != Other.Digits[K])
        return Digits[K] > Other.Digits[K];
    return false;
  }

private:
  static constexpr int Words = 34;  // 2176 bits
  std::array<std::uint64_t, Words> Digits = {};
  bool Unbounded = false;
};

std::string RowList(const TSystemCheck& Check, bool Dominant)
{
  std::string List;
  for (int I = 0; I < Check.Order; ++I)
    if (Check.Dominant[I] == Dominant)
      List += (List.empty() ? "" : ", ") + IntegerText(I + 1);
  return List;
}

}  // namespace

bool StrictlyDominant(const double* Row, int Count, int Diagonal)
{
  TExactMagnitudeSum Diagonals, Others;
  for (int J = 0; J < Count; ++J)
    (J == Diagonal ? Diagonals : Others).Add(Row[J]);
  return Diagonals.Greater(Others);
}

bool TSystemCheck::AllDominant() const
{
  return std::all_of(Dominant.begin(), Dominant.end(), [](bool Row) { return Row; });
}

TSystemCheck CheckSystem(const TRunStart& Start, const TRunHistory& History)
{
  TSystemCheck Check;
  if (Start.Order < 1 || Start.Order > MaxOrder)
    return Check;
  Check.Order = Start.Order;
  for (int I = 0; I < Start.Order; ++I)
    Check.Dominant.push_back(
        StrictlyDominant(Start.A.data() + std::size_t(I) * Start.Order, Start.Order, I));

  // The ratios of the last successive sweeps, newest first.
  const std::vector<TSweepRecord>& Sweeps = History.Sweeps;
  if (Sweeps.size() >= 2 && Sweeps.back().Sweep > 0)
    Check.Settled = Sweeps.back().Change == 0;
  std::vector<double> Ratios;
  for (std::size_t K = Sweeps.size(); K-- > 2 && int(Ratios.size()) < RateSweeps;) {
    const TSweepRecord &Newer = Sweeps[K], &Older = Sweeps[K - 1];
    if (Newer.Sweep != Older.Sweep + 1 || Older.Sweep < 1)
      break;
    if (!std::isfinite(Newer.Change) || !std::isfinite(Older.Change) || Newer.Change == 0 ||
        Older.Change == 0)
      break;
    Ratios.push_back(Newer.Change / Older.Change);
  }
  if (!Ratios.empty()) {
    // The median; of an even count, the lower of the two in the middle.
    std::sort(Ratios.begin(), Ratios.end());
    Check.RateCount = int(Ratios.size());
    Check.Rate = Ratios[(Ratios.size() - 1) / 2];
  }
  return Check;
}

std::vector<std::string> CheckLines(const TSystemCheck& Check, char32_t Separator)
{
  std::vector<std::string> Lines;
  if (Check.Order < 1)
    return Lines;
  if (Check.AllDominant()) {
    Lines.push_back("A matriz é estritamente diagonal dominante: as iterações convergem para "
                    "qualquer solução inicial.");
  } else {
    Lines.push_back("A matriz não é estritamente diagonal dominante: a convergência não é "
                    "garantida.");
    const std::string Dominant = RowList(Check, true);
    Lines.push_back(Dominant.empty() ? "Nenhuma linha é estritamente dominante."
                                     : "Linhas estritamente dominantes: " + Dominant + ".");
  }
  if (Check.Settled)
    Lines.push_back("A última iteração não mudou nenhuma componente.");
  if (Check.RateCount > 0) {
    std::string Line = "Razão entre maiores variações sucessivas";
    Line += Check.RateCount == 1 ? " na última iteração: "
                                 : " (mediana das últimas " + IntegerText(Check.RateCount) + "): ";
    Line += RealText(Check.Rate, Separator);
    Line += Check.Rate < 1   ? "; as variações diminuem."
            : Check.Rate > 1 ? "; as variações crescem: as iterações divergem."
                             : "; as variações não diminuem.";
    Lines.push_back(Line);
  }
  return Lines;
}
