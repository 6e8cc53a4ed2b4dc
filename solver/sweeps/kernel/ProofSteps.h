// The pieces that every proof of the kernel shares, whichever arithmetic
// made the terms: the bounds of the term proofs, the bits of a double,
// plain double arithmetic in the shape of a target, and step 4 of the term
// proof (a term's distance from its candidate against the half gap; see
// TermsProvedInFull in TermProofs.h).
#pragma once

#include <cstdint>

#include "sweeps/kernel/TargetOps.h"

namespace SweepKernel {
namespace {

// The bounds of the term proofs (see TermsProvedInFull).
constexpr double RoundingBound = 0x1.008p-63;           // 2^-63 (1 + 2^-9)
constexpr double HalfGapScale = 0x1.ffffffffffff8p-54;  // 2^-53 (1 - 2^-50)
constexpr double SmallestProved = 0x1p-900;
constexpr double LargestProved = 0x1p1020;
constexpr double OnSixtyFourBitsScale = 0x1.8p-11;

inline double AbsDouble(double Value)
{
  return __builtin_fabs(Value);
}

// 2^e for a finite non-zero Value of binade e.
inline double BinadeOf(double Value)
{
  const auto Bits = __builtin_bit_cast(std::uint64_t, Value) & 0x7ff0000000000000;
  return __builtin_bit_cast(double, Bits);
}

// The binade of the double below a finite positive Size (its bits less
// one): Size's binade, or half of it where Size is a power of two, whose
// gap below is half as wide. Times 2^-53, the smaller half gap around Size.
inline double BinadeBelowOf(double Size)
{
  return BinadeOf(__builtin_bit_cast(double, __builtin_bit_cast(std::uint64_t, Size) - 1));
}

// Scale times the binade below a finite non-zero Value (see
// BinadeBelowOf), exactly where that is a normal double; NaN for a zero
// Value (whose binade below is infinite: the zero addend turns inf · Scale
// into NaN).
// (Below · Scale rounds once, as a fused multiply-add with a zero addend
// would: the same bits with or without one.)
inline double ScaledBinadeBelowOf(double Value, double Scale)
{
  const double Below = BinadeBelowOf(Value);
  return Below * Scale + (Below - Below);
}

inline bool SameBits(double Left, double Right)
{
  return __builtin_bit_cast(std::uint64_t, Left) == __builtin_bit_cast(std::uint64_t, Right);
}
// Plain double arithmetic in the shape of a target, one double a vector,
// without a fused multiply-add: the scalar steps of the arithmetic that has
// none, and the base of the scalar targets' operations.
struct TDoubleOps {
  using TVector = double;
  using TMask = bool;
  static constexpr int Width = 1;
  static constexpr bool Fused = false;

  static double Load(const double* From) { return *From; }
  static void Store(double* To, double Value) { *To = Value; }
  static double Broadcast(double Value) { return Value; }
  static double First(double Value) { return Value; }
  template <int Lane>
  static double Get(double Value)
  {
    return Value;
  }
  template <int Lane>
  static double Put(double, double Value)
  {
    return Value;
  }
  static double Add(double Left, double Right) { return Left + Right; }
  static double Sub(double Left, double Right) { return Left - Right; }
  static double Mul(double Left, double Right) { return Left * Right; }
  static double Abs(double Value) { return AbsDouble(Value); }
  static double Binade(double Size) { return BinadeOf(Size); }
  static double BinadeBelow(double Size) { return BinadeBelowOf(Size); }
  static bool Less(double Left, double Right) { return Left < Right; }
  static bool LessEqual(double Left, double Right) { return Left <= Right; }
  static bool Equal(double Left, double Right) { return Left == Right; }
  static bool And(bool Left, bool Right) { return Left && Right; }
  static bool Or(bool Left, bool Right) { return Left || Right; }
  static unsigned Bits(bool Mask) { return Mask ? 1u : 0u; }
};

// The lanes of Count terms (all lanes from Ops::Width on).
template <class Ops>
unsigned LaneMask(int Count)
{
  return Count >= Ops::Width ? (1u << Ops::Width) - 1 : (1u << Count) - 1;
}

// Per lane: whether a value within |Residue| of Candidate (of size Size),
// moved by the rules' two 64-bit roundings of operands adding up to
// Magnitude, stays strictly inside Candidate's rounding interval (see
// TermsProvedInFull).
template <class Ops>
typename Ops::TMask InsideRoundingInterval(typename Ops::TVector Residue,
                                           typename Ops::TVector Magnitude,
                                           typename Ops::TVector Size)
{
  using TVector = typename Ops::TVector;
  const TVector Slack = Ops::Mul(Magnitude, Ops::Broadcast(RoundingBound));
  const TVector Distance = Ops::Add(Ops::Abs(Residue), Slack);
  const TVector HalfGap = Ops::Mul(Ops::BinadeBelow(Size), Ops::Broadcast(HalfGapScale));
  return Ops::Less(Distance, HalfGap);
}

// Per lane: whether a term of Magnitude |Sum| + |Product| and of size Size
// lies in the range where the steps of the term proofs are exact and finite
// (false on a non-finite sum).
template <class Ops>
[[gnu::always_inline]] inline typename Ops::TMask InProvedRange(typename Ops::TVector Magnitude,
                                                                typename Ops::TVector Size)
{
  return Ops::And(Ops::LessEqual(Magnitude, Ops::Broadcast(LargestProved)),
                  Ops::LessEqual(Ops::Broadcast(SmallestProved), Size));
}

// Step 4 on the parts of steps 1-3 (TTermParts, or SerialTerm's, the same
// values): the distance from Candidate that the rules may reach, against
// the half gap. The ranges keep every step exact and finite (and fail on a
// non-finite sum).
template <class Ops>
[[gnu::always_inline]] inline typename Ops::TMask
PartsSettled(typename Ops::TVector Sum, typename Ops::TVector Product,
             typename Ops::TVector Rounded, typename Ops::TVector NegatedTail,
             typename Ops::TVector Candidate)
{
  using TVector = typename Ops::TVector;
  const TVector Residue = Ops::Add(NegatedTail, Ops::Sub(Candidate, Rounded));
  const TVector Magnitude = Ops::Add(Ops::Abs(Sum), Ops::Abs(Product));
  const TVector Size = Ops::Abs(Candidate);
  return Ops::And(Ops::And(InProvedRange<Ops>(Magnitude, Size),
                           InsideRoundingInterval<Ops>(Residue, Magnitude, Size)),
                  Ops::LessEqual(Ops::Abs(NegatedTail), Ops::Abs(Rounded)));
}

}  // namespace
}  // namespace SweepKernel
