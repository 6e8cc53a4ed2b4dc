// The reference sweeps, which evaluate every term with the extended type,
// and the pieces of their arithmetic that the fast kernels fall back on.
#pragma once

#include "LinearSystem.h"
#include "arithmetic/Arithmetic.h"
#include "sweeps/SweepMonitor.h"

// The reference: Iterate with the extended type throughout.
void IterateReference(TLinearSystem& System, TSweepMonitor* Monitor = nullptr,
                      TSweepObserver* Observer = nullptr);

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

// What a sweep needs to know to skip the row sums' overflow tests.
struct TRowSumLimit {
  // max|X| may not exceed this for the tests to be skipped.
  Extended LargestSafeX;
  // An upper bound of max|X| over the current iterate.
  Extended LargestX;
};

// The limit of System's iterate, or from a bound LargestX of max|X| and
// LargestSafeX as above.
TRowSumLimit RowSumLimit(const TLinearSystem& System);
TRowSumLimit RowSumLimit(double LargestX, double LargestSafeX);
// One sweep of the reference; Limit is brought up to date.
void ExactSweep(TLinearSystem& System, TRowSumLimit& Limit);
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
