// The spectral radii of the two iteration matrices, A = D + L + U (the
// diagonal, the parts below and above it): Gauss–Seidel's
// T = −(D+L)⁻¹U, the one the sweeps follow (they update in place), and
// Jacobi's T = −D⁻¹(L+U), the textbook method's. Computed in double, so
// approximations: a radius within SpectralRadiusMargin of 1 gives no
// verdict.
#pragma once

#include <vector>

// No verdict where |ρ − 1| <= this: the eigenvalues of a double matrix are
// found within about its rounding errors, more for repeated ones.
inline constexpr double SpectralRadiusMargin = 1e-6;

enum class TRadiusState {
  Computed,      // Value holds ρ
  ZeroDiagonal,  // a zero on the diagonal: there is no iteration matrix
  OutOfRange,    // the matrix's entries are beyond the double range
  Failed,        // the eigenvalue iteration did not converge
};

struct TSpectralRadius {
  TRadiusState State = TRadiusState::Failed;
  double Value = 0;  // ρ where Computed
};

enum class TRadiusVerdict {
  Converges,  // ρ < 1 − margin: from every initial guess
  Diverges,   // ρ > 1 + margin: from almost every initial guess
  Undecided,  // within the margin of 1
  None,       // no radius
};

// A is Order × Order, row by row (0-based), finite doubles; Order >= 1.
// Both scale the system first, by powers of two (exactly, leaving ρ as it
// is), so that the matrices' entries stay in the double range wherever a
// diagonal similarity can keep them there.
TSpectralRadius GaussSeidelRadius(int Order, const std::vector<double>& A);
TSpectralRadius JacobiRadius(int Order, const std::vector<double>& A);

TRadiusVerdict RadiusVerdict(const TSpectralRadius& Radius);
