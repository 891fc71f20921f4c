/*
 * Works on plain arrays of knots, homogeneous control points and one value per point, blending the
 * values with the same factors as the points. Insertion has an allocating form that sizes the new
 * arrays and hands over to the one that fills them; both apply the same argument test. Removal
 * works in place, one knot per attempt, and tests the points before it changes them. Elevation
 * first checks that the points split into whole Bézier pieces, then raises the pieces one by one
 * with binomial weights. The row tables at the end share one pair of templates.
 */
#include "geom/curves/nurbs_knots.h"

#include <cmath>
#include <cstring>

#include "core/alloc/alloc.h"

namespace {

// out may be one of the inputs, as the callers below do: the braced value is built in full before
// it is assigned.
void hblend(HPOINT* out, double a, const HPOINT* p, double b, const HPOINT* q) {
  *out = {a * p->x + b * q->x, a * p->y + b * q->y, a * p->z + b * q->z, a * p->w + b * q->w};
}

// A span holds the knot when K[k] <= u <= K[k+1] (within the tolerance where
// the search met a group of equal knots).
bool insertion_fits(const double* knots, int count, int p, double u, int k, int s, int r) {
  if (std::isnan(u) || r < 1 || s < 0 || s > p || s + r > p + 1 || p < 1) return false;
  // The blend reads points k - p to k - s and knots up to k + p, so k has to run from p to count -
  // 1.
  if (k < p || k > count - 1) return false;
  if (k - s < k - p || k - s > count - 1) return false;
  const double eps = geo_angle_tolerance;
  if (u < knots[k] - eps || u > knots[k + 1] + eps) return false;
  return !(knots[k + 1] <= knots[k]);  // a span of positive length, for the blend factors
}

}  // namespace

int nurbs_knot_insert(const double* knots, const HPOINT* points, const double* values, int count, int p, double u,
                      int k, int s, int r, double** out_knots, HPOINT** out_points, double** out_values,
                      int* out_count) {
  *out_knots = nullptr;
  *out_points = nullptr;
  *out_values = nullptr;
  if (!insertion_fits(knots, count, p, u, k, s, r)) return 0;
  const int n = count + r, m = count + p + 1 + r;
  // The knot array is the longest of the three, so testing its length covers the points and values
  // too.
  if (m > SPL_MAX_COUNT) return 0;
  *out_knots = spl_alloc_of<double>(m);
  // The three pointers were cleared first, so after a 0 any that is not null is a block the caller
  // has to free.
  if (!*out_knots) return 0;
  *out_points = spl_alloc_of<HPOINT>(n);
  if (!*out_points) return 0;
  *out_values = spl_alloc_of<double>(n);
  if (!*out_values) return 0;
  *out_count = n;
  return nurbs_knot_insert_into(knots, points, values, count, p, u, k, s, r, *out_knots, *out_points, *out_values);
}

int nurbs_knot_insert_into(const double* knots, const HPOINT* points, const double* values, int count, int p,
                           double u, int k, int s, int r, double* out_knots, HPOINT* out_points,
                           double* out_values) {
  if (!insertion_fits(knots, count, p, u, k, s, r)) return 0;
  const int last_knot = count + p;
  HPOINT* rw = spl_alloc_of<HPOINT>(p - s + 1);
  double* rv = spl_alloc_of<double>(p - s + 1);
  if (!rw || !rv) {
    if (rw) VFree(rw);
    if (rv) VFree(rv);
    return 0;
  }
  for (int i = 0; i <= k; ++i) out_knots[i] = knots[i];
  for (int i = 1; i <= r; ++i) out_knots[k + i] = u;
  // Knots after the span move up by r. The output must be separate from the input, since the blend
  // below still reads the old knots.
  for (int i = k + 1; i <= last_knot; ++i) out_knots[i + r] = knots[i];
  for (int i = 0; i <= k - p; ++i) {
    out_points[i] = points[i];
    out_values[i] = values[i];
  }
  // Points from k - s on only shift. With p = 2, k = 2, s = 0, r = 1 and four points, point 0
  // stays, points 2 and 3 go to 3 and 4, and places 1 and 2 are left for the blend.
  for (int i = k - s; i < count; ++i) {
    out_points[i + r] = points[i];
    out_values[i + r] = values[i];
  }
  for (int i = 0; i <= p - s; ++i) {
    rw[i] = points[k - p + i];
    rv[i] = values[k - p + i];
  }
  // Reaching multiplicity p + 1 takes one step less: the last copy of the
  // knot doubles the curve point the previous step left in rw[0].
  const int steps = s + r == p + 1 ? r - 1 : r;
  // Set before the loop because steps can be 0: with s = p and r = 1 the copies above have already
  // doubled point k - p, and the closing loop must then do nothing.
  int l = k - p;
  for (int j = 1; j <= steps; ++j) {
    l = k - p + j;
    for (int i = 0; i <= p - j - s; ++i) {
      // For knots 0 0 0 1 2 2 2, p = 2, u = 0.5 and k = 2 the factors are 0.5 and 0.25: the new
      // points are the middle of points 0 and 1, then 0.75 of point 1 plus 0.25 of point 2.
      const double alpha = (u - knots[l + i]) / (knots[i + k + 1] - knots[l + i]);
      hblend(&rw[i], alpha, &rw[i + 1], 1.0 - alpha, &rw[i]);
      rv[i] = alpha * rv[i + 1] + (1.0 - alpha) * rv[i];
    }
    out_points[l] = rw[0];
    out_values[l] = j == steps ? u : rv[0];
    // Each step shortens the row by one and settles its two ends, the first on the left side and
    // the last on the right.
    out_points[k + r - j - s] = rw[p - j - s];
    out_values[k + r - j - s] = rv[p - j - s];
  }
  for (int i = l + 1; i < k - s; ++i) {
    out_points[i] = rw[i - l];
    out_values[i] = rv[i - l];
  }
  VFree(rw);
  VFree(rv);
  return 1;
}

// Each attempt finds the knot again, works out from both sides the points as they were before an
// insertion, and accepts when the sides meet. Only the points decide; the values just follow.
int nurbs_knot_remove(double* knots, HPOINT* points, double* values, std::int16_t* count, int knot_count, int p,
                      double u, int r) {
  const double eps = geo_angle_tolerance;
  int removed = 0;
  if (std::isnan(u) || p < 1) return 0;
  HPOINT* tw = spl_alloc_of<HPOINT>(p + 2);
  double* tv = spl_alloc_of<double>(p + 2);
  if (!tw || !tv) {
    if (tw) VFree(tw);
    if (tv) VFree(tv);
    return 0;
  }
  int m = knot_count;
  for (int attempt = 0; attempt < r; ++attempt) {
    const int n = *count;
    int f = -1, s = 0;
    for (int i = 0; i < m; ++i)
      if (std::fabs(knots[i] - u) < eps) {
        // f ends as the last index of the group and s as its size; points f - p to f - s are the
        // ones to work out anew.
        f = i;
        ++s;
      }
    if (f < 0) break;
    const int first = f - p, last = f - s;
    // Only an interior knot whose neighbouring points exist can go.
    if (first - 1 < 0 || last + 1 > n - 1 || s > p + 1) break;
    const int off = first - 1;
    tw[0] = points[off];
    tv[0] = values[off];
    tw[last + 1 - off] = points[last + 1];
    tv[last + 1 - off] = values[last + 1];
    int i = first, j = last, ii = 1, jj = last - off;
    bool removable = true;
    while (j - i > 0) {
      const double di = knots[i + p + 1] - knots[i], dj = knots[j + p + 1] - knots[j];
      if (di == 0 || dj == 0) {
        removable = false;
        break;
      }
      const double ai = (u - knots[i]) / di, aj = (u - knots[j]) / dj;
      if (ai == 0 || aj == 1) {
        removable = false;
        break;
      }
      // Solves the insertion blend points[i] = ai * new + (1 - ai) * previous for the new point,
      // hence the refusal of ai = 0. The right side divides by 1 - aj in the same way.
      hblend(&tw[ii], 1.0 / ai, &points[i], -(1.0 - ai) / ai, &tw[ii - 1]);
      tv[ii] = (values[i] - (1.0 - ai) * tv[ii - 1]) / ai;
      hblend(&tw[jj], 1.0 / (1.0 - aj), &points[j], -aj / (1.0 - aj), &tw[jj + 1]);
      tv[jj] = (values[j] - aj * tv[jj + 1]) / (1.0 - aj);
      ++i;
      ++ii;
      --j;
      --jj;
    }
    if (removable) {
      // With an even number of points the sides cross and their last results must agree. With an
      // odd number one old point is left in the middle, and it must equal the blend of its new
      // neighbours.
      if (j - i < 0) {
        removable = hpoint_distance(&tw[ii - 1], &tw[jj + 1]) <= geo_tolerance;
      } else {
        const double di = knots[i + p + 1] - knots[i];
        if (di == 0) {
          removable = false;
        } else {
          const double ai = (u - knots[i]) / di;
          HPOINT blend;
          hblend(&blend, ai, &tw[ii + 1], 1.0 - ai, &tw[ii - 1]);
          removable = hpoint_distance(&points[i], &blend) <= geo_tolerance;
        }
      }
    }
    if (!removable) break;
    for (i = first, j = last; j - i > 0; ++i, --j) {
      points[i] = tw[i - off];
      values[i] = tv[i - off];
      points[j] = tw[j - off];
      values[j] = tv[j - off];
    }
    // The middle point goes, rounded down: p = 3, f = 6, s = 1 gives points 3 to 5 and index 4.
    const int gone = (2 * f - s - p) / 2;
    for (int q = gone + 1; q < n; ++q) {
      points[q - 1] = points[q];
      values[q - 1] = values[q];
    }
    for (int q = f + 1; q < m; ++q) knots[q - 1] = knots[q];
    --m;
    *count = static_cast<std::int16_t>(n - 1);
    ++removed;
  }
  VFree(tw);
  VFree(tv);
  return removed;
}

double binomial(int n, int k) {
  if (k < 0 || n < 0 || k > n) return 0;
  if (k > n - k) k = n - k;
  double b = 1;
  // Each step yields a whole number, so the division leaves no fraction: 5 over 2 runs 4, then 4 *
  // 5 / 2 = 10.
  for (int i = 1; i <= k; ++i) b = b * (n - k + i) / i;
  return std::round(b);
}

std::int32_t factorial(int n) {
  // 13! is 6227020800, beyond the 2147483647 a signed 32-bit number can hold.
  if (n < 0 || n > 12) return 0;
  std::int32_t f = 1;
  for (int i = 2; i <= n; ++i) f *= i;
  return f;
}

void bezier_elevate_piece(const HPOINT* points, const double* values, int p, int t, HPOINT* out_points,
                          double* out_values) {
  for (int i = 0; i <= p + t; ++i) {
    HPOINT q = {0, 0, 0, 0};
    double v = 0;
    const double den = binomial(p + t, i);
    // The bounds keep j in 0..p and i - j in 0..t. For p = 1 and t = 1 the middle point takes 1 *
    // 1 / 2 of each end. Input and output must not overlap, as points are read again for later i.
    for (int j = (i - t > 0 ? i - t : 0); j <= (p < i ? p : i); ++j) {
      const double c = binomial(p, j) * binomial(t, i - j) / den;
      hblend(&q, 1.0, &q, c, &points[j]);
      v += c * values[j];
    }
    out_points[i] = q;
    out_values[i] = v;
  }
}

int nurbs_bezier_elevate(const HPOINT* points, const double* values, int n, int p, int t, HPOINT** out_points,
                         double** out_values, int* out_count) {
  *out_points = nullptr;
  *out_values = nullptr;
  *out_count = 0;
  if (p < 1 || t < 0 || n < p + 1) return 0;
  // A piece ends at the first doubled point from its p + 1-th on, or at the
  // last point; one of another length is no Bézier piece of degree p.
  int pieces = 0;
  for (int i = 0; i < n;) {
    int j = i + p;
    while (j < n - 1 && hpoint_distance(&points[j], &points[j + 1]) >= geo_tolerance) ++j;
    // For p = 2 the first piece is points 0 to 2, so point 3 has to repeat point 2. A tail of
    // fewer than p + 1 points puts j past n - 1 and is refused too.
    if (j != i + p || j > n - 1) return 0;
    ++pieces;
    i = j + 1;
  }
  // Joints stay doubled: two pieces of degree 2 raised by 1 give 2 * 4 = 8 points.
  const std::int64_t total = std::int64_t{pieces} * (p + t + 1);
  if (total > SPL_MAX_COUNT) return 0;
  *out_points = spl_alloc_of<HPOINT>(total);
  *out_values = spl_alloc_of<double>(total);
  if (!*out_points || !*out_values) return 0;
  for (int piece = 0; piece < pieces; ++piece) {
    const int from = piece * (p + 1), to = piece * (p + t + 1);
    bezier_elevate_piece(points + from, values + from, p, t, *out_points + to, *out_values + to);
  }
  *out_count = static_cast<int>(total);
  return 1;
}

namespace {

template <typename T>
void rows_free(T** table, int rows) {
  if (!table) return;
  // rows must be the number of rows really allocated; rows_alloc passes the count made before the
  // one that failed.
  for (int i = rows - 1; i >= 0; --i) VFree(table[i]);
  VFree(table);
}

template <typename T>
T** rows_alloc(int rows, int columns) {
  T** table = nullptr;
  // A size below 1 or over the budget leaves the table null and ends in the same message as a
  // failed allocation.
  if (rows >= 1 && columns >= 1 &&
      std::int64_t{rows} * columns * std::int64_t{sizeof(T)} <= SPL_MATRIX_BUDGET_BYTES)
    table = spl_alloc_of<T*>(rows);
  for (int i = 0; table && i < rows; ++i) {
    table[i] = spl_alloc_of<T>(columns);
    if (!table[i]) {
      rows_free(table, i);
      table = nullptr;
    }
  }
  if (!table) spline_error_message(SPL_ERR_MEMORY);
  return table;
}

}  // namespace

double** mat_rows_alloc(int rows, int columns) { return rows_alloc<double>(rows, columns); }
D_POINT** mat_rows_alloc_points(int rows, int columns) { return rows_alloc<D_POINT>(rows, columns); }
void mat_rows_free(double** table, int rows) { rows_free(table, rows); }
void mat_rows_free_points(D_POINT** table, int rows) { rows_free(table, rows); }
