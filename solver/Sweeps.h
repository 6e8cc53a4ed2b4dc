// The sweep implementations behind Iterate and the one place that picks
// among them. The reference evaluates every term with the extended type;
// the fused-multiply-add kernels compute in double and prove, term by term,
// that the extended evaluation gives the same bits, taking the extended
// type only where the proof fails. Every implementation leaves the record
// (X, RowSum, PreviousX, ConvergedCount, SweepCount) and raises the errors
// exactly as the reference does.
#pragma once

#include "LinearSystem.h"

enum class TSweepKernel {
  Reference,  // the extended type throughout
  Portable,   // scalar fused multiply-adds (every aarch64 CPU)
  Avx2,       // four rows or terms per AVX2 fused multiply-add (x86-64)
  Avx512,     // eight per AVX-512 fused multiply-add (x86-64)
};

// Whether this build and this CPU can run Kernel.
bool SweepKernelAvailable(TSweepKernel Kernel);

// The kernel Iterate uses now: the widest available one when the
// floating-point environment is the default one (round to nearest, no
// flush of denormals to zero), the reference otherwise.
TSweepKernel ChooseSweepKernel();

// Iterate with Kernel, which must be available. With ProofsFail every proof
// is taken as failed (the worst case of the fast kernels): the results stay
// the same, only the time changes.
void IterateWith(TSweepKernel Kernel, TLinearSystem& System, TSweepMonitor* Monitor = nullptr,
                 bool ProofsFail = false);

// The reference: Iterate with the extended type throughout.
void IterateReference(TLinearSystem& System, TSweepMonitor* Monitor = nullptr);

// The reference's arithmetic, for the terms and rows that the kernels'
// proofs cannot settle. Each raises as the reference does at that step.

// max |Values[k]| for k = From..To (0 for none).
double LargestMagnitude(const double* Values, int From, int To);
// The largest max|X| for which Order × max|A| × max|X| stays below 2^1000,
// with a factor 2 to spare for the roundings of this bound: while the
// iterate stays within it, no row sum can come near the double range and
// the overflow tests of the row sums are skipped. Infinite (or beyond every
// double) where A is zero or tiny.
double LargestSafeX(const TLinearSystem& System);

// One sweep of the reference, with LargestX a bound of max|X| and
// LargestSafeX as above; returns the bound after the sweep.
double ExactSweep(TLinearSystem& System, double LargestX, double LargestSafeX);
// Row I's sum over j != I of Row[j]·X[j]; raises EOverflow. Without
// MayOverflow (Order × max|A| × max|X| below 2^1000) the overflow tests are
// skipped.
double ExactRowSum(const double* Row, const double* X, int I, int Order, bool MayOverflow = true);
// Sum + Row[j]·X[j] for j = From..To in order; raises EOverflow.
double ExactRowTail(const double* Row, const double* X, int From, int To, double Sum);
// Sum + A·X; false (and Result untouched) where the stored sum would
// overflow.
bool ExactTerm(double Sum, double A, double X, double& Result);
// (B - Sum) / Diagonal stored; raises EZeroDivide, EInvalidOp, EOverflow.
double ExactComponent(double B, double Sum, double Diagonal);
// |Previous - Next| < Tolerance, the difference unrounded.
bool ExactChangeBelow(double Previous, double Next, double Tolerance);
