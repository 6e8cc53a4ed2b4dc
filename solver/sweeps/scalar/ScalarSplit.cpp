// The sweep one double at a time with products split, for any CPU.
#include "sweeps/kernel/KernelSweep.h"
#include "sweeps/scalar/ScalarOps.h"

void SweepKernel::ScalarSplitSweep(TKernelState& State, TLinearSystem& System)
{
  KernelSweep<TScalarSplitOps>(State, System);
}
