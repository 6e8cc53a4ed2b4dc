// The WebAssembly SIMD target's sweep emulated on any CPU: two doubles a
// vector, products split, each operation the simd128 instruction's lane by
// lane in plain C++. It is never chosen for a run; the native tests run it
// beside the other kernels, so that a fault in the second lane of the
// split arithmetic (a lane left out of a proof, a mask one lane short)
// shows without WebAssembly.
#include <cstdint>

#include "sweeps/kernel/KernelSweep.h"
#include "sweeps/kernel/TargetOps.h"

namespace SweepKernel {
namespace {

struct TEmu128Ops {
  struct TVector {
    double Lane[2];
  };
  // A lane of all ones or all zeros in simd128, a truth value here.
  struct TMask {
    bool Lane[2];
  };
  static constexpr int Width = 2;
  static constexpr bool Fused = false;

  static TVector Load(const double* From) { return {{From[0], From[1]}}; }
  static void Store(double* To, TVector Value)
  {
    To[0] = Value.Lane[0];
    To[1] = Value.Lane[1];
  }
  static TVector Broadcast(double Value) { return {{Value, Value}}; }
  static double First(TVector Value) { return Value.Lane[0]; }
  template <int Lane>
  static double Get(TVector Value)
  {
    return Value.Lane[Lane];
  }
  template <int Lane>
  static TVector Put(TVector Into, double Value)
  {
    Into.Lane[Lane] = Value;
    return Into;
  }
  static TVector PutAt(TVector Into, int Lane, double Value)
  {
    Into.Lane[Lane] = Value;
    return Into;
  }
  static TVector Add(TVector Left, TVector Right)
  {
    return {{Left.Lane[0] + Right.Lane[0], Left.Lane[1] + Right.Lane[1]}};
  }
  static TVector Sub(TVector Left, TVector Right)
  {
    return {{Left.Lane[0] - Right.Lane[0], Left.Lane[1] - Right.Lane[1]}};
  }
  static TVector Mul(TVector Left, TVector Right)
  {
    return {{Left.Lane[0] * Right.Lane[0], Left.Lane[1] * Right.Lane[1]}};
  }
  static TVector Abs(TVector Value)
  {
    return {{AbsDouble(Value.Lane[0]), AbsDouble(Value.Lane[1])}};
  }
  // The exponent bits of each lane, of its bits less one for BinadeBelow
  // (i64x2.sub, which wraps: a zero's gives an infinity, as BinadeBelowOf).
  static TVector Binade(TVector Size) { return {{BinadeOf(Size.Lane[0]), BinadeOf(Size.Lane[1])}}; }
  static TVector BinadeBelow(TVector Size)
  {
    return {{BinadeBelowOf(Size.Lane[0]), BinadeBelowOf(Size.Lane[1])}};
  }
  static TMask Less(TVector Left, TVector Right)
  {
    return {{Left.Lane[0] < Right.Lane[0], Left.Lane[1] < Right.Lane[1]}};
  }
  static TMask LessEqual(TVector Left, TVector Right)
  {
    return {{Left.Lane[0] <= Right.Lane[0], Left.Lane[1] <= Right.Lane[1]}};
  }
  static TMask Equal(TVector Left, TVector Right)
  {
    return {{Left.Lane[0] == Right.Lane[0], Left.Lane[1] == Right.Lane[1]}};
  }
  static TMask And(TMask Left, TMask Right)
  {
    return {{Left.Lane[0] && Right.Lane[0], Left.Lane[1] && Right.Lane[1]}};
  }
  static TMask Or(TMask Left, TMask Right)
  {
    return {{Left.Lane[0] || Right.Lane[0], Left.Lane[1] || Right.Lane[1]}};
  }
  static unsigned Bits(TMask Mask) { return unsigned(Mask.Lane[0]) | unsigned(Mask.Lane[1]) << 1; }
};
static_assert(SplitKernelTarget<TEmu128Ops>);

}  // namespace

void Emu128SplitSweep(TKernelState& State, TLinearSystem& System)
{
  KernelSweep<TEmu128Ops>(State, System);
}

}  // namespace SweepKernel
