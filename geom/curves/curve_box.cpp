#include "geom/curves/curve_box.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>


namespace {

// A homogeneous point: the Cartesian point times w, and w.
struct Hp {
  double x, y, z, w;
};

Hp blend(double a, const Hp& p, const Hp& q) {
  const double b = 1 - a;
  return {a * p.x + b * q.x, a * p.y + b * q.y, a * p.z + b * q.z, a * p.w + b * q.w};
}

// The affine m applied to a homogeneous point: m's linear part to (x, y, z)
// and its translation times w, which is m applied to the Cartesian point.
Hp moved(const MAT4* m, Hp h) {
  if (!m) return h;
  const double* a = m->m;
  return {a[0] * h.x + a[1] * h.y + a[2] * h.z + a[3] * h.w, a[4] * h.x + a[5] * h.y + a[6] * h.z + a[7] * h.w,
          a[8] * h.x + a[9] * h.y + a[10] * h.z + a[11] * h.w, h.w};
}

bool sound(const Hp& h) {
  return std::isfinite(h.x) && std::isfinite(h.y) && std::isfinite(h.z) && std::isfinite(h.w) && h.w > 0;
}

void extend(D_POINT box[2], double x, double y, double z) {
  box[0] = {std::min(box[0].x, x), std::min(box[0].y, y), std::min(box[0].z, z)};
  box[1] = {std::max(box[1].x, x), std::max(box[1].y, y), std::max(box[1].z, z)};
}
void extend(D_POINT box[2], const Hp& h) { extend(box, h.x / h.w, h.y / h.w, h.z / h.w); }

// The box of the net's Cartesian points.
void net_box(const Hp* q, int count, D_POINT net[2]) {
  net[0] = {q[0].x / q[0].w, q[0].y / q[0].w, q[0].z / q[0].w};
  net[1] = net[0];
  for (int i = 1; i < count; ++i) extend(net, q[i]);
}

bool within(const D_POINT net[2], const D_POINT box[2], double tol) {
  return net[0].x >= box[0].x - tol && net[0].y >= box[0].y - tol && net[0].z >= box[0].z - tol &&
         net[1].x <= box[1].x + tol && net[1].y <= box[1].y + tol && net[1].z <= box[1].z + tol;
}

// Beyond this depth a piece's net is taken whole: it lies within the curve's
// box by far less than the tolerance by then.
constexpr int kMaxDepth = 48;

// The curve lies in its net's convex hull (positive weights) and passes
// through the net's ends: a net that the box already holds adds nothing;
// another is halved and each half looked at, the middle point joining the box.
void piece_box(const Hp* q, int p, int depth, double tol, D_POINT box[2]) {
  D_POINT net[2];
  net_box(q, p + 1, net);
  if (within(net, box, tol)) return;
  if (depth == 0) {
    extend(box, net[0].x, net[0].y, net[0].z);
    extend(box, net[1].x, net[1].y, net[1].z);
    return;
  }
  Hp row[BEZIER_MAX_POINTS], left[BEZIER_MAX_POINTS], right[BEZIER_MAX_POINTS];
  std::copy(q, q + p + 1, row);
  for (int k = 0; k <= p; ++k) {
    left[k] = row[0];
    right[p - k] = row[p - k];
    for (int i = 0; i < p - k; ++i) row[i] = blend(0.5, row[i], row[i + 1]);
  }
  extend(box, left[p]);
  piece_box(left, p, depth - 1, tol, box);
  piece_box(right, p, depth - 1, tol, box);
}

// One piece of degree p, its points moved already.
void grow_piece(const Hp* q, int p, D_POINT box[2]) {
  extend(box, q[0]);
  extend(box, q[p]);
  D_POINT net[2];
  net_box(q, p + 1, net);
  const double size = std::max({net[1].x - net[0].x, net[1].y - net[0].y, net[1].z - net[0].z});
  const double far = std::max({std::fabs(net[0].x), std::fabs(net[0].y), std::fabs(net[0].z), std::fabs(net[1].x),
                               std::fabs(net[1].y), std::fabs(net[1].z)});
  const double tol = 1e-10 * size + 8 * std::numeric_limits<double>::epsilon() * far;
  piece_box(q, p, kMaxDepth, tol, box);
}

}  // namespace

int arc_box_grow(const CIRCLE_DATA* data, int is_arc, const MAT4* m, D_POINT box[2]) {
  const double r = data->radius;
  D_POINT n = data->normal;
  const D_POINT c0 = data->centre;
  if (!std::isfinite(r) || !vec3_is_finite(&n) || !vec3_is_finite(&c0)) return 0;
  const double nl = std::sqrt(vec3_dot(&n, &n));
  if (!(nl > 0)) return 0;
  n = {n.x / nl, n.y / nl, n.z / nl};
  // The circle is centre + r (cos φ · u + sin φ · v) with u, v across the
  // normal, v = n × u; an arc's φ runs from its start over its sweep.
  const auto* arc = static_cast<const ARC_DATA*>(data);
  D_POINT u;
  if (is_arc) {
    if (!std::isfinite(arc->sweep) || !vec3_is_finite(&arc->start) || !vec3_is_finite(&arc->end)) return 0;
    u = {arc->start.x - c0.x, arc->start.y - c0.y, arc->start.z - c0.z};
    const double along = vec3_dot(&u, &n);
    u = {u.x - along * n.x, u.y - along * n.y, u.z - along * n.z};
  } else {
    // Across the normal, from the world axis it is least along.
    const D_POINT axis = std::fabs(n.x) <= std::fabs(n.y) && std::fabs(n.x) <= std::fabs(n.z) ? D_POINT{1, 0, 0}
                         : std::fabs(n.y) <= std::fabs(n.z)                                    ? D_POINT{0, 1, 0}
                                                                                               : D_POINT{0, 0, 1};
    vec3_cross(&n, &axis, &u);
  }
  const double ul = std::sqrt(vec3_dot(&u, &u));
  if (!(ul > 0)) {
    // No direction to start from (a point-like arc): its ends.
    if (!is_arc) return 0;
    for (const D_POINT& q : {arc->start, arc->end}) {
      D_POINT w = q;
      if (m) mat4_xform_point(m, &q, &w);
      extend(box, w.x, w.y, w.z);
    }
    return 1;
  }
  u = {u.x / ul * r, u.y / ul * r, u.z / ul * r};
  D_POINT v;
  vec3_cross(&n, &u, &v);
  D_POINT c = c0, x = u, y = v;
  if (m) {
    mat4_xform_point(m, &c0, &c);
    mat4_xform_vector(m, &u, &x);
    mat4_xform_vector(m, &v, &y);
  }
  const double xs[3] = {x.x, x.y, x.z}, ys[3] = {y.x, y.y, y.z};
  if (!is_arc || std::fabs(arc->sweep) >= GEO_TWO_PI) {
    const double e[3] = {std::hypot(xs[0], ys[0]), std::hypot(xs[1], ys[1]), std::hypot(xs[2], ys[2])};
    extend(box, c.x - e[0], c.y - e[1], c.z - e[2]);
    extend(box, c.x + e[0], c.y + e[1], c.z + e[2]);
    return 1;
  }
  for (const D_POINT& q : {arc->start, arc->end}) {
    D_POINT w = q;
    if (m) mat4_xform_point(m, &q, &w);
    extend(box, w.x, w.y, w.z);
  }
  const double from = std::min(0.0, arc->sweep), span = std::fabs(arc->sweep);
  // Along axis k the curve turns back where its derivative vanishes: at the
  // angle of (x_k, y_k) and opposite it.
  for (int k = 0; k < 3; ++k) {
    const double turn = std::atan2(ys[k], xs[k]);
    for (const double angle : {turn, turn + GEO_PI}) {
      double d = std::fmod(angle - from, GEO_TWO_PI);
      if (d < 0) d += GEO_TWO_PI;
      if (d > span) continue;
      const double cs = std::cos(angle), sn = std::sin(angle);
      extend(box, c.x + cs * x.x + sn * y.x, c.y + cs * x.y + sn * y.y, c.z + cs * x.z + sn * y.z);
    }
  }
  return 1;
}

int bezier_box_grow(const BEZIER_PIECE* piece, const MAT4* m, D_POINT box[2]) {
  const int p = piece->degree;
  if (p < 1 || p >= BEZIER_MAX_POINTS) return 0;
  Hp q[BEZIER_MAX_POINTS];
  for (int i = 0; i <= p; ++i) {
    const HPOINT& c = piece->points[i];
    q[i] = moved(m, Hp{c.x * c.w, c.y * c.w, c.z * c.w, c.w});
    if (!sound(q[i])) return 0;
  }
  grow_piece(q, p, box);
  return 1;
}

int nurbs_box_grow(const HPOINT* ctrl, int n, int p, const double* knots, const MAT4* m, D_POINT box[2]) {
  if (!ctrl || !knots || p < 1 || p >= BEZIER_MAX_POINTS || n < p + 1) return 0;
  const int last = n + p;  // the last knot's index
  for (int i = 0; i <= last; ++i)
    if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1])) return 0;
  if (knots[0] != knots[p] || knots[last - p] != knots[last] || !(knots[p] < knots[last])) return 0;
  std::vector<Hp> points(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    points[static_cast<std::size_t>(i)] = moved(m, Hp{ctrl[i].x, ctrl[i].y, ctrl[i].z, ctrl[i].w});
    if (!sound(points[static_cast<std::size_t>(i)])) return 0;
  }
  // Decomposition into Bézier pieces by knot insertion, one piece a knot span.
  Hp q[BEZIER_MAX_POINTS], next[BEZIER_MAX_POINTS];
  double alphas[BEZIER_MAX_POINTS];
  std::copy(points.begin(), points.begin() + p + 1, q);
  D_POINT found[2] = {{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::infinity()},
                      {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}};
  int a = p, b = p + 1;
  while (b < last) {
    const int i = b;
    while (b < last && knots[b + 1] == knots[b]) ++b;
    const int mult = b - i + 1;
    if (b < last - p && mult > p) return 0;
    if (mult < p) {
      const double numer = knots[b] - knots[a];
      for (int j = p; j > mult; --j) alphas[j - mult - 1] = numer / (knots[a + j] - knots[a]);
      const int r = p - mult;
      for (int j = 1; j <= r; ++j) {
        const int save = r - j, s = mult + j;
        for (int k = p; k >= s; --k) q[k] = blend(alphas[k - s], q[k], q[k - 1]);
        if (b < last) next[save] = q[p];
      }
    }
    grow_piece(q, p, found);
    if (b < last) {
      for (int k = p - mult; k <= p; ++k) next[k] = points[static_cast<std::size_t>(b - p + k)];
      std::copy(next, next + p + 1, q);
      a = b;
      ++b;
    }
  }
  if (!(found[0].x <= found[1].x)) return 0;
  extend(box, found[0].x, found[0].y, found[0].z);
  extend(box, found[1].x, found[1].y, found[1].z);
  return 1;
}
