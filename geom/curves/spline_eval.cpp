// Span search, the B-spline basis and the evaluation of spline records.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/alloc/alloc.h"
#include "geom/curves/nurbs_knots.h"
#include "geom/curves/spline.h"

namespace {

// Degrees up to this are evaluated from a triangle of basis values on the
// stack; higher ones by the plain recursion.
constexpr int kTableDegree = 24;

// N(i, q)(t) for q = 0..p, i = j - q..j, where j is the one degree-0 function
// that is not zero at t. Each entry is computed by the same expression, from
// the same inputs, as the plain recursion computes it, so the values are the
// recursion's; only the p + 1 functions whose support holds t are formed.
struct BasisTable {
  int j = -1;  // -1: every function is zero at t
  double v[kTableDegree + 1][kTableDegree + 1];
  double at(int i, int q) const {
    const int m = i - (j - q);
    return j < 0 || m < 0 || m > q ? 0.0 : v[q][m];
  }
};

// False when the table does not apply (a high degree, or t = 1.0 at an
// interior knot, where two degree-0 functions are 1).
bool basis_table(const double* k, int c, int p, double t, BasisTable* b) {
  if (p > kTableDegree || c < 2) return false;
  int j0 = static_cast<int>(std::upper_bound(k, k + c, t) - k) - 1;
  if (j0 > c - 2) j0 = -1;
  int j1 = -1;
  if (t == 1.0) {
    const int e = static_cast<int>(std::lower_bound(k, k + c, 1.0) - k) - 1;
    if (e >= 0 && e <= c - 2 && k[e + 1] == 1.0 && k[e] < 1.0) j1 = e;
  }
  if (j0 >= 0 && j1 >= 0 && j0 != j1) return false;
  const int j = j0 >= 0 ? j0 : j1;
  b->j = j;
  if (j < 0) return true;
  b->v[0][0] = 1.0;
  for (int q = 1; q <= p; ++q) {
    for (int m = 0; m <= q; ++m) {
      const int i = j - q + m;
      double value = 0;
      if (i >= 0 && i + q + 1 <= c - 1) {
        double a = 0, r = 0;
        const double d1 = k[i + q] - k[i];
        if (d1 != 0) a = (t - k[i]) / d1 * b->at(i, q - 1);
        const double d2 = k[i + q + 1] - k[i + 1];
        if (d2 != 0) r = (k[i + q + 1] - t) / d2 * b->at(i + 1, q - 1);
        value = a + r;
      }
      b->v[q][m] = value;
    }
  }
  return true;
}

// A record whose knots fit its control points for degree p.
bool spline_fits(const SPLINE* s, int p) {
  return p >= 1 && s->ctrl && s->knots && s->ctrl_count >= p + 1 && s->ctrl_count <= s->ctrl_cap &&
         s->knot_count == s->ctrl_count + p + 1 && s->knot_count <= s->knot_cap;
}

// N(i, q)(t) of the record's knots: from the table when there is one, else by
// the recursion inside the support (0 outside, as the evaluation takes it).
double basis_of(const SPLINE* s, const BasisTable* b, int i, int q, double t) {
  if (b) return b->at(i, q);
  const double* k = s->knots;
  return k[i] <= t && t <= k[i + q + 1] ? nurbs_basis(i, q, k, t) : 0.0;
}

void add_scaled(D_POINT* io, double f, const HPOINT& p) {
  io->x += f * p.x;
  io->y += f * p.y;
  io->z += f * p.z;
}

// Σ N(i, p) · P[i] as a homogeneous point, over the functions not zero.
HPOINT homogeneous_sum(const SPLINE* s, const BasisTable* b, int p, double t) {
  HPOINT sum = {0, 0, 0, 0};
  int lo = 0, hi = s->ctrl_count - 1;
  if (b) {
    if (b->j < 0) return sum;
    lo = std::max(0, b->j - p);
    hi = std::min(hi, b->j);
  }
  for (int i = lo; i <= hi; ++i) {
    const double n = basis_of(s, b, i, p, t);
    if (n == 0) continue;
    const HPOINT& c = s->ctrl[i];
    sum.x += n * c.x;
    sum.y += n * c.y;
    sum.z += n * c.z;
    sum.w += n * c.w;
  }
  return sum;
}

// The derivative of the curve A / W from the homogeneous point (A, W) and its
// derivative (A', W'): (A' - W' C) / W, W exactly 0 read as 1 as the points are.
D_POINT rational_slope(const HPOINT& h, const HPOINT& dh) {
  D_POINT c;
  hpoint_to_point(&h, &c, nullptr);
  const double w = h.w == 0 ? 1.0 : h.w;
  return {(dh.x - dh.w * c.x) / w, (dh.y - dh.w * c.y) / w, (dh.z - dh.w * c.z) / w};
}

}  // namespace

int knot_find_span(const double* knots, int p, double t, int n, int* s, int* k) {
  const int c = n + p + 1;
  *s = 0;
  *k = 0;
  if (c <= 0) return 0;
  const double eps = geo_angle_tolerance;
  int first = -1;
  for (int i = 0; i < c; ++i)
    if (std::fabs(knots[i] - t) <= eps) {
      if (first < 0) first = i;
      ++*s;
    }
  if (*s == p + 1) {
    *k = first;
    return 1;
  }
  for (int i = 0; i <= c - 2; ++i)
    if ((knots[i] <= t && t < knots[i + 1]) || (knots[i] < knots[i + 1] && t == knots[i + 1] && t == 1.0)) {
      *k = i;
      return 1;
    }
  *k = c - 1;
  return 1;
}

double nurbs_basis(int i, int p, const double* knots, double t) {
  if (p == 0)
    return (knots[i] <= t && t < knots[i + 1]) ||
                   (knots[i] < knots[i + 1] && t == knots[i + 1] && t == 1.0)
               ? 1.0
               : 0.0;
  double a = 0, b = 0;
  const double d1 = knots[i + p] - knots[i];
  if (d1 != 0) a = (t - knots[i]) / d1 * nurbs_basis(i, p - 1, knots, t);
  const double d2 = knots[i + p + 1] - knots[i + 1];
  if (d2 != 0) b = (knots[i + p + 1] - t) / d2 * nurbs_basis(i + 1, p - 1, knots, t);
  return a + b;
}

int knots_by_averaging(int n, int p, const double* params, double* knots) {
  for (int i = 0; i <= p; ++i) knots[i] = 0;
  for (int j = 1; j <= n - p; ++j) {
    double sum = 0;
    for (int i = j; i <= j + p - 1; ++i) sum += params[i];
    knots[j + p] = sum / p;
  }
  for (int i = n + 1; i <= n + p + 1; ++i) knots[i] = 1;
  return n + p + 2;
}

void nurbs_point_from_basis(const double* basis, const SPLINE* s, D_POINT* out) {
  HPOINT sum = {0, 0, 0, 0};
  for (int i = 0; i < s->ctrl_count; ++i) {
    if (basis[i] == 0) continue;
    const HPOINT& c = s->ctrl[i];
    sum.x += basis[i] * c.x;
    sum.y += basis[i] * c.y;
    sum.z += basis[i] * c.z;
    sum.w += basis[i] * c.w;
  }
  hpoint_to_point(&sum, out, nullptr);
}

void nurbs_point_poly(const SPLINE* s, int p, double t, D_POINT* io) {
  if (!spline_fits(s, p)) return;
  BasisTable table;
  const BasisTable* b = basis_table(s->knots, s->knot_count, p, t, &table) ? &table : nullptr;
  const HPOINT sum = homogeneous_sum(s, b, p, t);
  io->x += sum.x;
  io->y += sum.y;
  io->z += sum.z;
}

void nurbs_derivative_poly(const SPLINE* s, int p, double t, D_POINT* io, int order) {
  if (!spline_fits(s, p) || order < 1 || order > 2) return;
  const double eps = geo_angle_tolerance;
  const double* k = s->knots;
  const int n = s->ctrl_count;
  BasisTable table;
  const BasisTable* b = basis_table(k, s->knot_count, p, t, &table) ? &table : nullptr;
  const HPOINT* c = s->ctrl;
  if (order == 1) {
    for (int i = 1; i <= n - 1; ++i) {
      const double span = k[i + p] - k[i];
      if (span < eps || !(k[i] <= t && t <= k[i + p])) continue;
      const double g = basis_of(s, b, i, p - 1, t) / span;
      io->x += g * (c[i].x - c[i - 1].x);
      io->y += g * (c[i].y - c[i - 1].y);
      io->z += g * (c[i].z - c[i - 1].z);
    }
    io->x *= p;
    io->y *= p;
    io->z *= p;
    return;
  }
  if (p >= 2) {
    for (int i = 1; i <= n - 2; ++i) {
      const double d = k[i + p] - k[i + 1];
      if (d < eps || !(k[i + 1] <= t && t <= k[i + p])) continue;
      const double g = basis_of(s, b, i + 1, p - 2, t) / d;
      const double da = k[i + p] - k[i], db = k[i + p + 1] - k[i + 1];
      const double a = da < eps ? 0 : 1 / da, bb = db < eps ? 0 : 1 / db;
      add_scaled(io, g * a, c[i - 1]);
      add_scaled(io, -g * (a + bb), c[i]);
      add_scaled(io, g * bb, c[i + 1]);
    }
  }
  const double f = static_cast<double>(p) * (p - 1);
  io->x *= f;
  io->y *= f;
  io->z *= f;
}

int spline_eval_point(const SPLINE* s, int p, double t, D_POINT* out) {
  *out = {0, 0, 0};
  if (!spline_fits(s, p)) return 0;
  BasisTable table;
  if (basis_table(s->knots, s->knot_count, p, t, &table)) {
    const HPOINT sum = homogeneous_sum(s, &table, p, t);
    hpoint_to_point(&sum, out, nullptr);
    return 1;
  }
  double* basis = spl_alloc_of<double>(s->ctrl_count);
  if (!basis) return 0;
  for (int i = 0; i < s->ctrl_count; ++i) basis[i] = basis_of(s, nullptr, i, p, t);
  nurbs_point_from_basis(basis, s, out);
  VFree(basis);
  return 1;
}

void nurbs_rational_derivative(const SPLINE* s, int p, D_POINT* out, const double* basis_low, const double* basis) {
  // The curve is A / W, both sums over the homogeneous points; its derivative
  // is (A' - W' C) / W, with A' and W' the non-rational derivatives of the sums.
  const double eps = geo_angle_tolerance;
  const int n = s->ctrl_count;
  const double* k = s->knots;
  const HPOINT* c = s->ctrl;
  HPOINT sum = {0, 0, 0, 0}, slope = {0, 0, 0, 0};
  for (int i = 0; i < n; ++i) {
    if (basis[i] == 0) continue;
    sum.x += basis[i] * c[i].x;
    sum.y += basis[i] * c[i].y;
    sum.z += basis[i] * c[i].z;
    sum.w += basis[i] * c[i].w;
  }
  for (int d = 1; d <= n - 1; ++d) {
    const double span = k[d + p] - k[d];
    if (basis_low[d] == 0 || !(span > eps)) continue;
    const double g = basis_low[d] / span;
    slope.x += g * (c[d].x - c[d - 1].x);
    slope.y += g * (c[d].y - c[d - 1].y);
    slope.z += g * (c[d].z - c[d - 1].z);
    slope.w += g * (c[d].w - c[d - 1].w);
  }
  *out = rational_slope(sum, {p * slope.x, p * slope.y, p * slope.z, p * slope.w});
}

int spline_eval_derivative(const SPLINE* s, int p, double t, D_POINT* out) {
  *out = {0, 0, 0};
  if (!spline_fits(s, p)) return 0;
  const int n = s->ctrl_count;
  double* basis = spl_alloc_of<double>(2 * std::int64_t{n});
  if (!basis) return 0;
  double* low = basis + n;
  BasisTable table;
  const BasisTable* b = basis_table(s->knots, s->knot_count, p, t, &table) ? &table : nullptr;
  for (int i = 0; i < n; ++i) basis[i] = basis_of(s, b, i, p, t);
  low[0] = 0;
  for (int i = 1; i < n; ++i)
    low[i] = s->knots[i] <= t && t <= s->knots[i + p] ? basis_of(s, b, i, p - 1, t) : 0.0;
  nurbs_rational_derivative(s, p, out, low, basis);
  VFree(basis);
  return 1;
}

int curve_point_at(const SPLINE* s, double t, double out[3], int kind) {
  out[0] = out[1] = out[2] = 0;
  const double eps = geo_angle_tolerance;
  if (!(t >= -eps && t <= 1 + eps)) return 0;  // off the curve or NaN: the zero point
  if (t < eps) t = 0;
  if (t > 1 - eps) t = 1;
  if (s->ctrl_count <= 2) {
    // A segment between the control points, rational as they are weighted
    // (degree 1 on 0..1), or between the fit points of a fit form not yet
    // interpolated.
    HPOINT a, b;
    const int count = s->ctrl_count;
    if (count > 0) {
      a = s->ctrl[0];
      b = s->ctrl[count - 1];
    } else if (!(s->flags & SPL_RATIONAL) && s->fit_count >= 1 && s->fit_count <= 2 && s->fit_points) {
      hpoint_from_point(&a, &s->fit_points[0], 1);
      hpoint_from_point(&b, &s->fit_points[s->fit_count - 1], 1);
    } else {
      return 0;
    }
    const double u = 1 - t;
    const HPOINT h = {u * a.x + t * b.x, u * a.y + t * b.y, u * a.z + t * b.z, u * a.w + t * b.w};
    D_POINT r;
    if (kind == 0)
      hpoint_to_point(&h, &r, nullptr);
    else
      r = rational_slope(h, {b.x - a.x, b.y - a.y, b.z - a.z, b.w - a.w});
    out[0] = r.x;
    out[1] = r.y;
    out[2] = r.z;
    return 1;
  }
  const int p = spline_effective_degree(s);
  D_POINT r = {0, 0, 0};
  int ok = 0;
  if (kind == 0) {
    ok = spline_eval_point(s, p, t, &r);
  } else if (s->flags & SPL_RATIONAL) {
    ok = spline_eval_derivative(s, p, t, &r);
  } else if (spline_fits(s, p)) {
    nurbs_derivative_poly(s, p, t, &r, 1);
    ok = 1;
  }
  out[0] = r.x;
  out[1] = r.y;
  out[2] = r.z;
  return ok;
}
