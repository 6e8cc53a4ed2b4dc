// The sweep one double at a time with fused multiply-adds: an instruction
// on aarch64, the C library's exact fma elsewhere (where it rounds once:
// SweepKernelAvailable).
#include "sweeps/kernel/KernelSweep.h"
#include "sweeps/scalar/ScalarOps.h"

void SweepKernel::ScalarFusedSweep(TKernelState& State, TLinearSystem& System)
{
  KernelSweep<TScalarFusedOps>(State, System);
}
