/*
 * Checks the whole system before changing it, reduces it to an upper triangle with ones on the
 * diagonal, then substitutes back from the last column; a 0 for a missing pivot may leave the
 * system partly reduced.
 */
#include "geom/kernel/lin_solve.h"

#include <cmath>
#include <utility>

#include "geom/kernel/vec.h"

int lin_solve(std::span<double* const> rows, std::span<double> rhs, int n) {
  if (n < 1 || static_cast<std::size_t>(n) > rows.size() || static_cast<std::size_t>(n) > rhs.size()) return 0;
  for (int r = 0; r < n; ++r) {
    if (!rows[r] || !std::isfinite(rhs[r])) return 0;
    for (int c = 0; c < n; ++c)
      if (!std::isfinite(rows[r][c])) return 0;
  }
  const double t = geo_angle_tolerance;
  double* const* a = rows.data();
  double* b = rhs.data();
  for (int i = 0; i < n; ++i) {
    int j = i;
    while (j < n && !(std::fabs(a[j][i]) > t)) ++j;
    if (j == n) return 0;
    if (j != i) {
      for (int c = i; c < n; ++c) std::swap(a[i][c], a[j][c]);
      std::swap(b[i], b[j]);
    }
    const double pivot = a[i][i];
    for (int c = i; c < n; ++c) a[i][c] /= pivot;
    b[i] /= pivot;
    // Rows between i and j held nothing above t in this column: they stay.
    for (int k = j + 1; k < n; ++k) {
      const double f = a[k][i];
      if (f == 0) continue;
      for (int c = i + 1; c < n; ++c) a[k][c] -= f * a[i][c];
      b[k] -= f * b[i];
    }
  }
  // b[c] is final once column c is reached, because the later columns are already subtracted.
  for (int c = n - 1; c >= 1; --c)
    for (int r = 0; r < c; ++r)
      if (std::fabs(a[r][c]) > t) b[r] -= a[r][c] * b[c];
  return 1;
}
