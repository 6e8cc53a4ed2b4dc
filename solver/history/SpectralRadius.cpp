#include "history/SpectralRadius.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

// The same bits on every machine and in the page: Eigen's scalar paths
// (its vector ones differ by the CPU's width), and its blocking of products
// fixed rather than taken from this CPU's caches.
#define EIGEN_DONT_VECTORIZE
#include <Eigen/Core>
#include <Eigen/Eigenvalues>

namespace {

const bool FixedCacheSizes = (Eigen::setCpuCacheSizes(32 << 10, 256 << 10, 2 << 20), true);

constexpr int None = std::numeric_limits<int>::min();

// Powers of two Gamma[j] such that the entries tij·2^(Gamma[j] − Gamma[i])
// of Jacobi's matrix (tij = −aij/aii) have their largest row and column
// magnitudes alike, or 1 where a row or column has no other: Osborne's
// balancing on the entries' binary exponents (integers, the same on every
// machine), which never leave the range (the entries themselves may). The
// same similarity balances Gauss–Seidel's matrix well enough to keep it in
// range too.
std::vector<int> Balance(int Order, const std::vector<double>& A)
{
  const auto At = [&](int I, int J) { return A[std::size_t(I) * Order + J]; };
  std::vector<int> Exponent(std::size_t(Order) * Order, None);
  for (int I = 0; I < Order; ++I)
    for (int J = 0; J < Order; ++J)
      if (J != I && At(I, J) != 0)
        Exponent[std::size_t(I) * Order + J] = std::ilogb(At(I, J)) - std::ilogb(At(I, I));
  constexpr int Bound = 1 << 20;  // far beyond any useful scale
  std::vector<int> Gamma(std::size_t(Order), 0);
  for (int Pass = 0; Pass < 20; ++Pass) {
    bool Changed = false;
    for (int I = 0; I < Order; ++I) {
      int Row = None, Column = None;
      for (int J = 0; J < Order; ++J) {
        if (J == I)
          continue;
        if (const int E = Exponent[std::size_t(I) * Order + J]; E != None)
          Row = std::max(Row, E + Gamma[std::size_t(J)]);
        if (const int E = Exponent[std::size_t(J) * Order + I]; E != None)
          Column = std::max(Column, E - Gamma[std::size_t(J)]);
      }
      int Wanted;
      if (Row != None && Column != None)
        Wanted = (Row - Column) / 2;
      else if (Row != None)
        Wanted = Row;
      else if (Column != None)
        Wanted = -Column;
      else
        continue;
      Wanted = std::clamp(Wanted, -Bound, Bound);
      Changed = Changed || Wanted != Gamma[std::size_t(I)];
      Gamma[std::size_t(I)] = Wanted;
    }
    if (!Changed)
      break;
  }
  return Gamma;
}

// A scaled by powers of two, rows and columns, so that its diagonal lies in
// [1, 2) and its iteration matrices are the balanced similarities of A's.
// False where a diagonal entry is zero.
bool ScaledSystem(int Order, const std::vector<double>& A, Eigen::MatrixXd& Scaled)
{
  for (int I = 0; I < Order; ++I)
    if (A[std::size_t(I) * Order + I] == 0)
      return false;
  const std::vector<int> Gamma = Balance(Order, A);
  Scaled.resize(Order, Order);
  for (int I = 0; I < Order; ++I) {
    const int Diagonal = std::ilogb(A[std::size_t(I) * Order + I]);
    for (int J = 0; J < Order; ++J)
      Scaled(I, J) = std::ldexp(A[std::size_t(I) * Order + J],
                                Gamma[std::size_t(J)] - Gamma[std::size_t(I)] - Diagonal);
  }
  return true;
}

// The largest magnitude among T's eigenvalues.
TSpectralRadius RadiusOf(const Eigen::MatrixXd& T)
{
  TSpectralRadius Radius;
  if (!T.allFinite()) {
    Radius.State = TRadiusState::OutOfRange;
    return Radius;
  }
  const Eigen::EigenSolver<Eigen::MatrixXd> Solver(T, false);
  if (Solver.info() != Eigen::Success)
    return Radius;
  // The largest modulus, from the scaled parts (not the C library's hypot,
  // whose last bit differs between libraries).
  double Value = 0;
  for (const std::complex<double>& Eigenvalue : Solver.eigenvalues()) {
    const double Re = std::fabs(Eigenvalue.real()), Im = std::fabs(Eigenvalue.imag());
    const double Large = std::max(Re, Im), Small = std::min(Re, Im);
    if (Large > 0) {
      const double Ratio = Small / Large;
      Value = std::max(Value, Large * std::sqrt(1 + Ratio * Ratio));
    }
  }
  if (!std::isfinite(Value))
    return Radius;
  Radius.State = TRadiusState::Computed;
  Radius.Value = Value;
  return Radius;
}

}  // namespace

TSpectralRadius GaussSeidelRadius(int Order, const std::vector<double>& A)
{
  (void)FixedCacheSizes;
  Eigen::MatrixXd Scaled;
  if (!ScaledSystem(Order, A, Scaled))
    return {TRadiusState::ZeroDiagonal, 0};
  // T = −(D+L)⁻¹U by forward substitution, column by column, in a fixed
  // order: row i of (D+L)·T = −U.
  Eigen::MatrixXd T(Order, Order);
  for (int J = 0; J < Order; ++J)
    for (int I = 0; I < Order; ++I) {
      double Sum = I < J ? -Scaled(I, J) : 0.0;
      for (int K = 0; K < I; ++K)
        Sum -= Scaled(I, K) * T(K, J);
      T(I, J) = Sum / Scaled(I, I);
    }
  return RadiusOf(T);
}

TSpectralRadius JacobiRadius(int Order, const std::vector<double>& A)
{
  Eigen::MatrixXd Scaled;
  if (!ScaledSystem(Order, A, Scaled))
    return {TRadiusState::ZeroDiagonal, 0};
  Eigen::MatrixXd T(Order, Order);
  for (int I = 0; I < Order; ++I)
    for (int J = 0; J < Order; ++J)
      T(I, J) = I == J ? 0.0 : -Scaled(I, J) / Scaled(I, I);
  return RadiusOf(T);
}

TRadiusVerdict RadiusVerdict(const TSpectralRadius& Radius)
{
  if (Radius.State != TRadiusState::Computed)
    return TRadiusVerdict::None;
  if (Radius.Value < 1 - SpectralRadiusMargin)
    return TRadiusVerdict::Converges;
  if (Radius.Value > 1 + SpectralRadiusMargin)
    return TRadiusVerdict::Diverges;
  return TRadiusVerdict::Undecided;
}
