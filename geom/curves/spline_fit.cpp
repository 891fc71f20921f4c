// Parameters, knot vectors and the interpolation of fit points.
#include <cmath>
#include <cstring>

#include "geom/curves/nurbs_knots.h"
#include "geom/curves/spline.h"

namespace {

// The first span K[j] <= t < K[j+1] (or ending at t = 1.0) of count knots; -1 when none.
int span_holding(const double* k, int count, double t) {
  // An empty span between repeated knots fails the half-open test, so a t on a repeated knot lands
  // in the span after its last copy. The special case for t = 1.0 picks the last span with any
  // length: knots 0, 0, 0.5, 1, 1 give 2.
  for (int j = 0; j + 1 < count; ++j)
    if ((k[j] <= t && t < k[j + 1]) || (k[j] < k[j + 1] && t == k[j + 1] && t == 1.0)) return j;
  return -1;
}

// One knot halfway through the span holding t; the new count.
int insert_midpoint(double* k, int count, double t) {
  const int j = span_holding(k, count, t);
  // A parameter outside the knots adds nothing, and the unchanged count tells the caller so.
  if (j < 0) return count;
  const double mid = (k[j] + k[j + 1]) / 2;
  // Moved from the top down so that no knot is overwritten before it has been copied; the array
  // needs room for one knot more than count.
  for (int i = count - 1; i > j; --i) k[i + 1] = k[i];
  k[j + 1] = mid;
  return count + 1;
}

// The closing point of a closed fit sits on the first; it gets no tangent knot of its own.
bool closes_on_first(int n, const D_POINT* points) {
  return points && n >= 1 && vec3_distance(&points[0], &points[n]) <= geo_tolerance;
}

// Both ends of the range are included, and a null array counts as no tangents.
int count_given(const SPLINE_TANGENT* tangents, int from, int to) {
  int c = 0;
  for (int i = from; tangents && i <= to; ++i) c += tangents[i].given ? 1 : 0;
  return c;
}

// The size of the linear system follows from tangent_count, so it is taken afresh from the given
// marks before a kind is chosen or a size computed.
void recount_tangents(SPLINE* s) {
  s->tangent_count = static_cast<std::int16_t>(count_given(s->tangents, 0, s->fit_count - 1));
}

// Through n + 1 points the degree can be n at most: three points (n = 2) asked for degree 3 get
// degree 2.
int lowered(int n, int p) { return p > n ? n : p; }

// Rows of the interpolation matrix over the columns 0..columns-1; wrap makes
// the columns of a closed curve's seam wrap around.
struct RowWriter {
  const double* k;
  int p;
  // For a closed curve this is one more than columns. Its last control point is the first one
  // again, so the last basis function adds into column 0 instead of having an unknown of its own.
  int basis_count;
  int columns;
  bool wrap;

  double* cell(double* row, int column) const {
    if (wrap) column %= columns;
    return column < columns ? &row[column] : nullptr;
  }
  // Adds instead of assigning, because neighbouring terms and wrapped columns share cells. The
  // rows must therefore start out as zeros.
  void add(double* row, int column, double v) const {
    if (double* c = cell(row, column)) *c += v;
  }
  void point(double* row, double t) const {
    for (int j = 0; j < basis_count; ++j)
      if (k[j] <= t && t <= k[j + p + 1]) add(row, j, nurbs_basis(j, p, k, t));
  }
  // First derivative as weights of the control points, without the constant factor p: each basis
  // function of degree p - 1 over its knot span counts for point i and against point i - 1. The
  // sign lets a seam row subtract one end from the other.
  void derivative(double* row, double t, double sign) const {
    const double eps = geo_angle_tolerance;
    for (int i = 1; i <= basis_count - 1; ++i) {
      if (!(k[i] <= t && t <= k[i + p])) continue;
      const double span = k[i + p] - k[i];
      // Repeated knots can make the span zero; such a term counts as 0, the usual convention for
      // basis functions, instead of dividing by zero.
      const double g = span < eps ? 0 : nurbs_basis(i, p - 1, k, t) / span;
      add(row, i - 1, -sign * g);
      add(row, i, sign * g);
    }
  }
  // Differences of differences, with the constant factor p(p - 1) left out. The three weights g·a,
  // -g·(a + b) and g·b add up to zero, so moving all control points together leaves the second
  // derivative unchanged. Below degree 2 the row stays as it was.
  void second_derivative(double* row, double t, double sign) const {
    const double eps = geo_angle_tolerance;
    if (p < 2) return;
    for (int i = 1; i <= basis_count - 2; ++i) {
      const double d = k[i + p] - k[i + 1];
      if (d < eps || !(k[i + 1] <= t && t <= k[i + p])) continue;
      const double g = nurbs_basis(i + 1, p - 2, k, t) / d;
      const double da = k[i + p] - k[i], db = k[i + p + 1] - k[i + 1];
      const double a = da < eps ? 0 : 1 / da, b = db < eps ? 0 : 1 / db;
      add(row, i - 1, sign * g * a);
      add(row, i, -sign * g * (a + b));
      add(row, i + 1, sign * g * b);
    }
  }
  // Divides the row by its largest magnitude; the divisor (1 when it is too small).
  double normalize(double* row) const {
    double big = 0;
    for (int c = 0; c < columns; ++c) big = std::fmax(big, std::fabs(row[c]));
    // A row of near zeros is not blown up, and the divisor 1 leaves the caller's right-hand side
    // as it is.
    if (big <= geo_angle_tolerance) return 1;
    for (int c = 0; c < columns; ++c) row[c] /= big;
    return big;
  }
  void scale(double* row, double f) const {
    for (int c = 0; c < columns; ++c) row[c] *= f;
  }
};

// Rows beyond the capacity are dropped, so room has to be reserved first. The weight 1 set here is
// not touched by the elimination.
void set_rhs(SPLINE* s, int row, const D_POINT& v) {
  if (row < s->ctrl_cap) s->ctrl[row] = {v.x, v.y, v.z, 1};
}

// A tangent row: the derivative times p, normalised with its right-hand side.
void tangent_row(const RowWriter& w, SPLINE* s, double** a, int row, double t) {
  w.derivative(a[row], t, 1);
  w.scale(a[row], w.p);
  // The right-hand side must already hold the tangent vector: dividing only the row would change
  // the length of the tangent being asked for.
  const double big = w.normalize(a[row]);
  if (row < s->ctrl_cap) {
    s->ctrl[row].x /= big;
    s->ctrl[row].y /= big;
    s->ctrl[row].z /= big;
  }
}

// The seam rows of a closed curve: derivative (order 1 or 2) at the start minus at the end.
void seam_row(const RowWriter& w, double* row, double t0, double t1, int order) {
  // The right-hand side of a seam row is zero, so neither the divisor nor the constant factors
  // left out of the derivatives need to be carried over to it.
  if (order == 1) {
    w.derivative(row, t0, 1);
    w.derivative(row, t1, -1);
  } else {
    w.second_derivative(row, t0, 1);
    w.second_derivative(row, t1, -1);
  }
  w.normalize(row);
}

}  // namespace

// Spaces the parameters evenly, whatever the distances between the points: n = 4 gives 0, 0.25,
// 0.5, 0.75, 1. Null knots ask for the parameters and the count alone, here 4 + 3 + 2 = 9 for
// degree 3.
int spline_params_uniform(int n, int p, const D_POINT*, double* params, double* knots) {
  p = lowered(n, p);
  if (p <= 0) return 0;
  params[0] = 0;
  params[n] = 1;
  for (int c = 1; c < n; ++c) params[c] = static_cast<double>(c) / n;
  return knots ? knots_by_averaging(n, p, params, knots) : n + p + 2;
}

int spline_params_closed(int n, int p, const D_POINT* points, double* params, double* knots) {
  int count = spline_params_uniform(n, p, points, params, knots);
  if (count == 0 || !knots) return count ? count + 2 : 0;
  p = lowered(n, p);
  // The two seam conditions need two more basis functions, hence one extra knot in the first
  // interior span and one in the last. If 0.5 is the only interior knot, 0.25 and 0.75 are added
  // around it.
  for (int i = count - 1; i >= p + 1; --i) knots[i + 1] = knots[i];
  knots[p + 1] = knots[p + 2] / 2;
  ++count;
  for (int i = count - 1; i >= n + 2; --i) knots[i + 1] = knots[i];
  knots[n + 2] = (knots[n + 1] + 1) / 2;
  return count + 1;
}

int spline_params_tangents(int n, int p, const D_POINT* points, const SPLINE_TANGENT* tangents, double* params,
                           double* knots) {
  int count = spline_params_uniform(n, p, points, params, knots);
  if (count == 0) return 0;
  const int last = closes_on_first(n, points) ? n - 1 : n;
  for (int i = 0; i <= last; ++i) {
    if (!tangents[i].given) continue;
    // Each tangent adds an equation, so it adds a knot near its own parameter to keep the system
    // square.
    count = knots ? insert_midpoint(knots, count, params[i]) : count + 1;
  }
  return count;
}

int spline_params_closed_tangents(int n, int p, const D_POINT* points, const SPLINE_TANGENT* tangents,
                                  double* params, double* knots) {
  int count = spline_params_closed(n, p, points, params, knots);
  if (count == 0) return 0;
  // Only the points between the ends are visited, as the knots for the seam are already in place.
  for (int i = 1; i <= n - 1; ++i) {
    if (!tangents[i].given) continue;
    count = knots ? insert_midpoint(knots, count, params[i]) : count + 1;
  }
  return count;
}

// A closed curve with a tangent given at its first point is fitted as SPLK_TANGENTS, without seam
// rows. The tangents are read only when tangent_count is not zero, so the count must be current.
int spline_kind_of(std::int32_t flags, int tangent_count, const SPLINE_TANGENT* tangents) {
  if (flags & SPL_CLOSED) {
    if (tangent_count == 0) return SPLK_CLOSED;
    return tangents[0].given ? SPLK_TANGENTS : SPLK_CLOSED_TANGENTS;
  }
  return tangent_count > 0 ? SPLK_TANGENTS : SPLK_OPEN;
}

// Gives the count the parameter functions arrive at without writing anything; the two must change
// together. Five points of degree 3 without tangents need 9 knots open and 11 closed.
int spline_fit_knot_count(int kind, int f, int p, const D_POINT* points, const SPLINE_TANGENT* tangents) {
  const int n = f - 1;
  p = lowered(n, p);
  if (p <= 0) return 0;
  switch (kind) {
    case SPLK_OPEN: return n + p + 2;
    case SPLK_CLOSED: return n + p + 4;
    case SPLK_TANGENTS: return n + p + 2 + count_given(tangents, 0, closes_on_first(n, points) ? n - 1 : n);
    case SPLK_CLOSED_TANGENTS: return n + p + 4 + count_given(tangents, 1, n - 1);
    default: return 0;
  }
}

int nurbs_prepare(SPLINE* s, int kind, int knots_flag) {
  if (s->flags & SPL_RATIONAL) {
    const int n = s->ctrl_count - 1;
    if (n < 0) return 1;
    if (!spline_reserve(s, 0, 0, s->ctrl_count + s->degree + 1, 0)) return 0;
    const int c = spline_params_uniform(n, s->degree, nullptr, s->params, knots_flag ? s->knots : nullptr);
    if (knots_flag && c > 0) s->knot_count = static_cast<std::int16_t>(c);
    return 1;
  }
  const int n = s->fit_count - 1;
  if (n < 0) return 1;
  recount_tangents(s);
  if (!spline_reserve(s, 0, 0, s->fit_count + s->tangent_count + s->degree + 3, 0)) return 0;
  // Without the flag the stored knots and their count stay in force, except for SPLK_TANGENTS,
  // whose knots are always written anew.
  double* knots = knots_flag || kind == SPLK_TANGENTS ? s->knots : nullptr;
  int c = 0;
  switch (kind) {
    case SPLK_CLOSED: c = spline_params_closed(n, s->degree, s->fit_points, s->params, knots); break;
    case SPLK_TANGENTS:
      c = spline_params_tangents(n, s->degree, s->fit_points, s->tangents, s->params, knots);
      break;
    case SPLK_CLOSED_TANGENTS:
      c = spline_params_closed_tangents(n, s->degree, s->fit_points, s->tangents, s->params, knots);
      break;
    default: c = spline_params_uniform(n, s->degree, s->fit_points, s->params, knots); break;
  }
  if (knots && c > 0) s->knot_count = static_cast<std::int16_t>(c);
  return 1;
}

// The row order here must match spline_fill_matrix row by row, since row i of one is the equation
// for row i of the other.
void spline_fill_rhs(SPLINE* s, int kind) {
  const D_POINT* fp = s->fit_points;
  const SPLINE_TANGENT* tg = s->tangents;
  const int f = s->fit_count;
  const D_POINT zero = {0, 0, 0};
  int row = 0;
  switch (kind) {
    case SPLK_OPEN:
      for (int k = 0; k < f; ++k) set_rhs(s, k, fp[k]);
      break;
    case SPLK_CLOSED:
      set_rhs(s, 0, fp[0]);
      set_rhs(s, 1, zero);
      // The last fit point gets no row, because the curve returns to the first point by
      // construction. Five points fill rows 0 to 5: the first point, a zero, three points and a
      // zero.
      for (int k = 2; k <= f - 1; ++k) set_rhs(s, k, fp[k - 1]);
      set_rhs(s, f, zero);
      break;
    case SPLK_TANGENTS:
      for (int k = 0; k <= f - 2; ++k) {
        set_rhs(s, row++, fp[k]);
        if (tg[k].given) set_rhs(s, row++, tg[k].v);
      }
      // The end tangent goes before the end point, so that the last row can fix the last control
      // point alone.
      if (tg[f - 1].given) set_rhs(s, row++, tg[f - 1].v);
      set_rhs(s, row, fp[f - 1]);
      break;
    case SPLK_CLOSED_TANGENTS:
      set_rhs(s, row++, fp[0]);
      set_rhs(s, row++, zero);
      if (tg[0].given) set_rhs(s, row++, tg[0].v);
      for (int k = 1; k <= f - 2; ++k) {
        set_rhs(s, row++, fp[k]);
        if (tg[k].given) set_rhs(s, row++, tg[k].v);
      }
      set_rhs(s, s->tangent_count + f, zero);
      break;
    default: break;
  }
}

void spline_fill_matrix(SPLINE* s, int p, double** a, int kind) {
  const int f = s->fit_count;
  const bool closed = kind == SPLK_CLOSED || kind == SPLK_CLOSED_TANGENTS;
  // Index of the last row and column. Five closed points of degree 3 have 11 knots, so 7 basis
  // functions fall on 6 columns.
  const int c = s->tangent_count + f - (closed ? 0 : 1);
  const RowWriter w = {s->knots, p, s->knot_count - p - 1, c + 1, closed};
  const double* t = s->params;
  const SPLINE_TANGENT* tg = s->tangents;
  int row = 0;
  switch (kind) {
    case SPLK_OPEN:
      a[0][0] = 1;
      for (int j = 1; j <= f - 2; ++j) w.point(a[j], t[j]);
      a[f - 1][f - 1] = 1;
      break;
    case SPLK_CLOSED:
      a[0][0] = 1;
      seam_row(w, a[1], t[0], t[f - 1], 1);
      for (int j = 2; j <= f - 1; ++j) w.point(a[j], t[j - 1]);
      seam_row(w, a[f], t[0], t[f - 1], 2);
      break;
    case SPLK_TANGENTS:
      // The bound keeps the last row free for the end point, which is set after the loop.
      for (int k = 0; k <= f - 2 && row < c; ++k) {
        w.point(a[row++], t[k]);
        if (tg[k].given && row < c) tangent_row(w, s, a, row++, t[k]);
      }
      if (tg[f - 1].given && row < c) tangent_row(w, s, a, row, t[f - 1]);
      a[c][c] = 1;
      break;
    case SPLK_CLOSED_TANGENTS:
      a[0][0] = 1;
      seam_row(w, a[1], t[0], t[f - 1], 1);
      row = 2;
      if (tg[0].given && row < c) tangent_row(w, s, a, row++, t[0]);
      for (int k = 1; k <= f - 2 && row < c; ++k) {
        w.point(a[row++], t[k]);
        if (tg[k].given && row < c) tangent_row(w, s, a, row++, t[k]);
      }
      seam_row(w, a[c], t[0], t[f - 1], 2);
      break;
    default: break;
  }
}

// Gauss elimination on rows 0..m that overwrites both the matrix and the right-hand side, which
// ends up holding the control points. Returns 0 for a singular matrix.
int spline_solve_system(double** a, HPOINT* rhs, int m) {
  for (int j = 0; j <= m; ++j) {
    // Partial pivoting: the largest entry of the column, so that no row is
    // scaled up by a tiny pivot and swamps the others.
    int k = j;
    for (int i = j + 1; i <= m; ++i)
      if (std::fabs(a[i][j]) > std::fabs(a[k][j])) k = i;
    // Written as a negation so that a NaN pivot is refused along with a zero one.
    if (!(std::fabs(a[k][j]) > 0)) return 0;
    if (k != j) {
      // Columns left of j are already zero in both rows, so the swap can start at the pivot.
      for (int c = j; c <= m; ++c) num_swap(&a[j][c], &a[k][c]);
      num_swap(&rhs[j].x, &rhs[k].x);
      num_swap(&rhs[j].y, &rhs[k].y);
      num_swap(&rhs[j].z, &rhs[k].z);
    }
    const double inv = 1 / a[j][j];
    for (int c = j; c <= m; ++c) a[j][c] *= inv;
    rhs[j].x *= inv;
    rhs[j].y *= inv;
    rhs[j].z *= inv;
    for (int i = j + 1; i <= m; ++i) {
      const double f = a[i][j];
      if (f == 0) continue;
      for (int c = j; c <= m; ++c) a[i][c] -= f * a[j][c];
      rhs[i].x -= f * rhs[j].x;
      rhs[i].y -= f * rhs[j].y;
      rhs[i].z -= f * rhs[j].z;
    }
  }
  // Every entry takes part: small ones times large coordinates still count.
  for (int j = m; j >= 1; --j)
    for (int i = 0; i < j; ++i) {
      // Row j is final by now, as the later columns have been cleared from it, so only the
      // right-hand sides need updating.
      const double e = a[i][j];
      if (e == 0) continue;
      rhs[i].x -= e * rhs[j].x;
      rhs[i].y -= e * rhs[j].y;
      rhs[i].z -= e * rhs[j].z;
    }
  return 1;
}

int spline_solve(SPLINE* s, int kind) {
  const int p = spline_effective_degree(s);
  if (p <= 0) {
    spline_error_message(SPL_ERR_DEGREE);
    return 0;
  }
  if (s->flags & SPL_RATIONAL) {
    if (!spline_reserve(s, s->ctrl_count, 0, 0, s->ctrl_count)) return 0;
    // A rational curve already has its control points; here the fit points are derived from the
    // curve, one for each stored parameter.
    for (int i = 0; i < s->ctrl_count; ++i) {
      double xyz[3];
      curve_point_at(s, s->params[i], xyz, 0);
      s->fit_points[i] = {xyz[0], xyz[1], xyz[2]};
    }
    s->fit_count = s->ctrl_count;
    return 1;
  }
  const bool closed = kind == SPLK_CLOSED || kind == SPLK_CLOSED_TANGENTS;
  if (closed && s->degree <= 1) return 1;
  recount_tangents(s);
  const int m = s->tangent_count + s->fit_count;
  const int unknowns = closed ? m + 1 : m;
  // The knots must give one basis function per control point the solution makes.
  if (s->knot_count - p - 1 != (closed ? m + 2 : m)) {
    spline_error_message(SPL_ERR_DEGREE);
    return 0;
  }
  if (!spline_reserve(s, 0, m + 2, 0, 0)) return 0;
  double** a = mat_rows_alloc(m + 1, m + 1);
  if (!a) return 0;
  spline_fill_rhs(s, kind);
  // Has to follow spline_fill_rhs, because the tangent rows rescale the values found in ctrl.
  spline_fill_matrix(s, p, a, kind);
  const int ok = spline_solve_system(a, s->ctrl, unknowns - 1);
  mat_rows_free(a, m + 1);
  if (!ok) {
    s->ctrl_count = 0;
    spline_error_message(SPL_ERR_DEGREE);
    return 0;
  }
  // The system solved for m + 1 points; repeating the first one supplies the last basis function,
  // which was wrapped into column 0.
  if (closed) s->ctrl[m + 1] = s->ctrl[0];
  s->ctrl_count = static_cast<std::int16_t>(closed ? m + 2 : m);
  return 1;
}

int spline_rebuild(SPLINE* s, int knots_flag) {
  const bool rational = (s->flags & SPL_RATIONAL) != 0;
  const int m = rational ? s->ctrl_count : s->fit_count;
  // Fewer than three points are not solved for. A rational curve then shows its projected control
  // points as fit points.
  if (m < 3) {
    if (rational) {
      if (!spline_reserve(s, s->ctrl_count, 0, 0, s->ctrl_count)) return 0;
      for (int i = 0; i < s->ctrl_count; ++i) hpoint_to_point(&s->ctrl[i], &s->fit_points[i], nullptr);
      s->fit_count = s->ctrl_count;
    }
    return 1;
  }
  // The kind depends on the tangent count, so the count comes first.
  if (!rational) recount_tangents(s);
  const int kind = rational ? SPLK_OPEN : spline_kind_of(s->flags, s->tangent_count, s->tangents);
  if (!nurbs_prepare(s, kind, knots_flag)) return 0;
  return spline_solve(s, kind);
}

int nurbs_append_point(SPLINE* s, const D_POINT* point, int n) {
  if (s->flags & SPL_RATIONAL) {
    // Points can only be added at the end: n must equal the present count.
    if (n != s->ctrl_count) return 0;
    if (s->ctrl_count >= s->ctrl_cap && !spline_grow(s, SPL_GROW_STEP)) return 0;
    if (!spline_reserve(s, n + 1, 0, s->knot_count + 1, n + 1)) return 0;
    hpoint_from_point(&s->ctrl[n], point, 1);
    ++s->ctrl_count;
    ++s->knot_count;
    if (s->ctrl_count < 3) {
      s->fit_points[n] = *point;
      s->fit_count = s->ctrl_count;
      return 1;
    }
  } else {
    if (n != s->fit_count) return 0;
    if (s->fit_count >= s->fit_cap && !spline_grow(s, SPL_GROW_STEP)) return 0;
    if (!spline_reserve(s, 0, 0, 0, n + 1)) return 0;
    s->fit_points[n] = *point;
    s->tangents[n] = {{0, 0, 0}, 0};
    ++s->fit_count;
  }
  return spline_rebuild(s, 1);
}
