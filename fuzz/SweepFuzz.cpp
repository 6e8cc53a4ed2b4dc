// The fast kernel's sweeps against the reference on fuzzed systems: a
// generated system of a picked kind, order, sweep limit and tolerance, with
// some of its numbers replaced by raw bit patterns from the input. Every
// fast kernel, with its proofs working and forced to fail, must leave the
// reference's record and raise the reference's error, and so must each
// fast kernel taking turns with the reference.
#include <cstring>

#include "FuzzInput.h"
#include "SweepSystems.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  if (Size < 8)
    return 0;
  const int Kind = Data[0] % int(TSystemKind::Count);
  const int Order = 1 + Data[1] % (Data[2] < 32 ? MaxOrder : 12);
  const int Limit = 1 + (Data[3] | Data[4] << 8) % (Order > 20 ? 20 : 600);
  std::uint64_t Seed;
  std::memcpy(&Seed, Data, 8);
  Data += 8;
  Size -= 8;

  static TLinearSystem Start;
  TSystemGenerator Generator(Seed);
  Generator.Fill(Start, TSystemKind(Kind), Order, Limit);
  if (Size > 0 && Data[0] < 64)
    Generator.ToleranceOnChange(Start);
  // Each further 9 bytes: where (A, B, X or the tolerance) and a double.
  for (; Size >= 9; Data += 9, Size -= 9) {
    double Value;
    std::memcpy(&Value, Data + 1, 8);
    if (!std::isfinite(Value))
      continue;
    const int Where = Data[0] % (Order + 3);
    const int Index = 1 + Data[0] / 3 % Order;
    if (Where < Order)
      Start.A[Where + 1][Index] = Value;
    else if (Where == Order)
      Start.B[Index] = Value;
    else if (Where == Order + 1)
      Start.X[Index] = Value;
    else
      Start.Tolerance = Value;
  }

  const TSweepOutcome Reference = RunKernel(Start, TSweepKernel::Reference, false);
  for (TSweepKernel Kernel : {TSweepKernel::ScalarFused, TSweepKernel::ScalarSplit,
                              TSweepKernel::Avx2Fused, TSweepKernel::Avx512Fused}) {
    if (!SweepKernelAvailable(Kernel))
      continue;
    for (bool ProofsFail : {false, true}) {
      const std::string Diff = Difference(RunKernel(Start, Kernel, ProofsFail), Reference);
      Require(Diff.empty(), "a fast kernel differs from the reference", Diff);
    }
    // Racing the reference on a clock that favours either side at random:
    // the kernels take turns every sweep or few.
    TScriptedTimer Timer(TScriptedTimer::TFaster::Either, Seed);
    const TKernelRace Race = EagerRace(Timer, 1 + Seed % (Order * Order), 1 + Seed % 2,
                                       1 + Seed / 2 % 3);
    const std::string Diff = Difference(RunKernel(Start, Kernel, false, nullptr, &Race), Reference);
    Require(Diff.empty(), "a fast kernel racing the reference differs from it", Diff);
  }
  return 0;
}
