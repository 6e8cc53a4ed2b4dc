// What a target of the kernel provides: a vector type of Width doubles, a
// mask of Width lanes, and the operations on them that the kernel, written
// once in this folder, is made of. Every operation works lane by lane, each
// lane as IEEE double arithmetic rounded to nearest with gradual underflow.
// Each target's file asserts that its operations satisfy KernelTarget and
// one of FusedKernelTarget and SplitKernelTarget, so that a new target is
// written from this list.
#pragma once

#include <concepts>

namespace SweepKernel {

// (clang-format 14 breaks every compound requirement over three lines.)
// clang-format off

// The operations of every target.
template <class Ops>
concept KernelTarget = requires(const double* From, double* To, double Value,
                                typename Ops::TVector Vector, typename Ops::TMask Mask) {
  // Width doubles a vector, and whether the terms are fused multiply-adds
  // (FusedKernelTarget) or products split (SplitKernelTarget).
  requires std::same_as<decltype(Ops::Width), const int>;
  requires Ops::Width == 1 || Ops::Width == 2 || Ops::Width == 4 || Ops::Width == 8;
  requires std::same_as<decltype(Ops::Fused), const bool>;
  // Width doubles from From and to To, at any alignment.
  { Ops::Load(From) } -> std::same_as<typename Ops::TVector>;
  Ops::Store(To, Vector);
  // Value in every lane; the first lane.
  { Ops::Broadcast(Value) } -> std::same_as<typename Ops::TVector>;
  { Ops::First(Vector) } -> std::same_as<double>;
  // Value in lane Lane, known at compile time, the other lanes kept.
  { Ops::template Put<0>(Vector, Value) } -> std::same_as<typename Ops::TVector>;
  { Ops::template Put<Ops::Width - 1>(Vector, Value) } -> std::same_as<typename Ops::TVector>;
  // Sums, differences and products, each rounded once.
  { Ops::Add(Vector, Vector) } -> std::same_as<typename Ops::TVector>;
  { Ops::Sub(Vector, Vector) } -> std::same_as<typename Ops::TVector>;
  { Ops::Mul(Vector, Vector) } -> std::same_as<typename Ops::TVector>;
  // The sign cleared.
  { Ops::Abs(Vector) } -> std::same_as<typename Ops::TVector>;
  // The exponent bits alone: 2^e for a normal lane of binade e (BinadeOf);
  // and those of the double below (the bits less one: BinadeBelowOf).
  { Ops::Binade(Vector) } -> std::same_as<typename Ops::TVector>;
  { Ops::BinadeBelow(Vector) } -> std::same_as<typename Ops::TVector>;
  // Ordered comparisons (false where either lane is a NaN), and the masks'
  // conjunction and disjunction.
  { Ops::Less(Vector, Vector) } -> std::same_as<typename Ops::TMask>;
  { Ops::LessEqual(Vector, Vector) } -> std::same_as<typename Ops::TMask>;
  { Ops::Equal(Vector, Vector) } -> std::same_as<typename Ops::TMask>;
  { Ops::And(Mask, Mask) } -> std::same_as<typename Ops::TMask>;
  { Ops::Or(Mask, Mask) } -> std::same_as<typename Ops::TMask>;
  // Lane i of a mask as bit i, the bits from Width on zero.
  { Ops::Bits(Mask) } -> std::same_as<unsigned>;
} && (Ops::Width == 1 || requires(typename Ops::TVector Vector, int Lane, double Value) {
  // Value in lane Lane, known only at run time, the other lanes kept (the
  // small orders' sweep, for two vectors of lanes at most).
  { Ops::PutAt(Vector, Lane, Value) } -> std::same_as<typename Ops::TVector>;
});

// What a target with fused multiply-adds adds: its terms are one fused
// multiply-add each, and a product's error another (FusedTerms.h).
template <class Ops>
concept FusedKernelTarget =
    KernelTarget<Ops> && Ops::Fused &&
    requires(typename Ops::TVector Vector, double Scale) {
      // A·B + C and A·B - C, each rounded once.
      { Ops::Fma(Vector, Vector, Vector) } -> std::same_as<typename Ops::TVector>;
      { Ops::Fms(Vector, Vector, Vector) } -> std::same_as<typename Ops::TVector>;
      // Scale times BinadeBelow, rounded once, NaN for a zero lane (see
      // ScaledBinadeBelowOf).
      { Ops::ScaledBinadeBelow(Vector, Scale) } -> std::same_as<typename Ops::TVector>;
    };

// What a target without them adds: its terms are a product and a sum, or
// made from the product's exact error, which comes from splitting its
// operands (SplitTerms.h), one lane at a time along the chain of a row.
template <class Ops>
concept SplitKernelTarget =
    KernelTarget<Ops> && !Ops::Fused &&
    requires(typename Ops::TVector Vector) {
      // Lane Lane, known at compile time.
      { Ops::template Get<0>(Vector) } -> std::same_as<double>;
      { Ops::template Get<Ops::Width - 1>(Vector) } -> std::same_as<double>;
    };

// clang-format on

}  // namespace SweepKernel
