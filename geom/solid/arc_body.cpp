#include "geom/solid/arc_body.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/kernel/arc_frame.h"
#include "geom/kernel/mat4.h"
#include "geom/solid/cntr.h"

namespace {

D_POINT ab_face_normal(const CNTR* r, int f) { return {r->planes[f].a, r->planes[f].b, r->planes[f].c}; }
double ab_face_distance(const CNTR* r, int f, const D_POINT& p) {
  const CNTR_PLANE& q = r->planes[f];
  return q.a * p.x + q.b * p.y + q.c * p.z + q.d;
}

// The vertex chains of the face's rings (outer first); false for a broken ring.
bool ab_face_ring_points(const CNTR* r, int f, std::vector<std::vector<D_POINT>>* rings) {
  rings->clear();
  std::vector<int> uses;
  int guard = 0;
  for (int k = r->faces[f].ring; k > 0 && k <= r->nr; k = r->rings[k].next) {
    if (++guard > r->nr || !cntr_loop_uses(r, r->rings[k].edge, &uses)) return false;
    std::vector<D_POINT> pts;
    pts.reserve(uses.size());
    for (int e : uses) {
      const int v = cntr_use_start(r, e);
      if (v < 1 || v > r->nv) return false;
      pts.push_back(r->verts[v]);
    }
    rings->push_back(std::move(pts));
  }
  return !rings->empty();
}

// The two coordinates kept when the face is laid flat: the axes other than
// the normal's largest one.
void ab_flat_axes(const D_POINT& n, int* i, int* j) {
  const double x = std::fabs(n.x), y = std::fabs(n.y), z = std::fabs(n.z);
  if (x >= y && x >= z) {
    *i = 1;
    *j = 2;
  } else if (y >= z) {
    *i = 2;
    *j = 0;
  } else {
    *i = 0;
    *j = 1;
  }
}

int ab_append(BARR* out, const D_POINT& p, int kind, int face, const CNTR* r, double param) {
  ISECT_REC rec{};
  rec.point = p;
  rec.kind = kind;
  rec.face = face;
  rec.piece = r->id;
  rec.normal = ab_face_normal(r, face);
  rec.param = param;
  return barr_append(out, &rec);
}

// The kind of a point on a face: 0 or 2, plus 1 at one of the curve's ends.
int ab_point_kind(int in_face, int endpoint_flag, const D_POINT& p, const D_POINT& a, const D_POINT& b) {
  const int kind = in_face == 0 ? ISECT_IN_FACE : ISECT_ON_BORDER;
  const double t = geo_tolerance;
  if (endpoint_flag && (vec3_equal_tol(&p, &a, t) || vec3_equal_tol(&p, &b, t))) return kind + 1;
  return kind;
}

// One point where the face's trace meets the curve.
struct ab_TracePoint {
  double s;
  D_POINT p;
};

// The trace of face f on the plane (unit n, d) as segments: the crossings of
// every ring edge with the plane, sorted along the trace line and paired by
// parity. An edge counts when its ends lie on opposite sides, a vertex on the
// plane (within the tolerance) counting as below it, so that a trace through
// a vertex is counted once. False for a broken ring.
bool ab_face_trace(const CNTR* r, int f, const D_POINT& n, double d, std::vector<std::pair<D_POINT, D_POINT>>* out) {
  out->clear();
  std::vector<std::vector<D_POINT>> rings;
  if (!ab_face_ring_points(r, f, &rings)) return false;
  const double t = geo_tolerance;
  const D_POINT nf = ab_face_normal(r, f);
  D_POINT dir;
  vec3_cross(&nf, &n, &dir);
  if (!vec3_normalize(&dir)) return true;
  std::vector<ab_TracePoint> cross;
  for (const auto& ring : rings) {
    const std::size_t m = ring.size();
    for (std::size_t k = 0; k < m; ++k) {
      const D_POINT& a = ring[k];
      const D_POINT& b = ring[(k + 1) % m];
      double da = vec3_dot(&n, &a) + d, db = vec3_dot(&n, &b) + d;
      if (std::fabs(da) <= t) da = 0;
      if (std::fabs(db) <= t) db = 0;
      if ((da > 0) == (db > 0)) continue;
      D_POINT p;
      if (da == 0)
        p = a;
      else if (db == 0)
        p = b;
      else
        vec3_lerp(&a, &b, da / (da - db), &p);
      cross.push_back({vec3_dot(&p, &dir), p});
    }
  }
  std::sort(cross.begin(), cross.end(), [](const ab_TracePoint& x, const ab_TracePoint& y) { return x.s < y.s; });
  for (std::size_t k = 0; k + 1 < cross.size(); k += 2) out->push_back({cross[k].p, cross[k + 1].p});
  return true;
}

}  // namespace

int isect_by_param_cmp(const void* a, const void* b) {
  return static_cast<const ISECT_REC*>(a)->param > static_cast<const ISECT_REC*>(b)->param ? 1 : -1;
}

int cntr_point_in_face(const CNTR* r, int f, const D_POINT* p) {
  if (f < 1 || f > r->nf || !r->planes) return -1;
  std::vector<std::vector<D_POINT>> rings;
  if (!ab_face_ring_points(r, f, &rings)) return -1;
  const double t = geo_tolerance;
  for (const auto& ring : rings)
    for (std::size_t k = 0; k < ring.size(); ++k)
      if (vec3_segment_distance(p, &ring[k], &ring[(k + 1) % ring.size()]) <= t) return 2;
  int i, j;
  ab_flat_axes(ab_face_normal(r, f), &i, &j);
  const double px = vec3_coord(p, i), py = vec3_coord(p, j);
  // Even-odd over all rings: a hole's inside is the face's outside.
  bool inside = false;
  for (const auto& ring : rings)
    for (std::size_t k = 0, m = ring.size(); k < m; ++k) {
      const D_POINT& a = ring[k];
      const D_POINT& b = ring[(k + 1) % m];
      const double ax = vec3_coord(&a, i), ay = vec3_coord(&a, j);
      const double bx = vec3_coord(&b, i), by = vec3_coord(&b, j);
      if ((ay > py) != (by > py) && px < ax + (py - ay) * (bx - ax) / (by - ay)) inside = !inside;
    }
  return inside ? 0 : 1;
}

double arc_param_of_point(const ARC_DATA* arc, const D_POINT* point) {
  const double t = geo_tolerance;
  if (vec3_equal_tol(point, &arc->start, t)) return 0.0;
  if (vec3_equal_tol(point, &arc->end, t)) return arc->sweep;
  MAT4 to_local, to_world;
  mat4_from_frame_record(arc, &to_local, &to_world);
  D_POINT q, s;
  mat4_xform_point(&to_local, point, &q);
  mat4_xform_point(&to_local, &arc->start, &s);
  double a = angle_of_xy(q.x, q.y);
  const double start = angle_of_xy(s.x, s.y);
  if (arc->sweep > 0)
    while (a < start) a += GEO_TWO_PI;
  else
    while (a > start) a -= GEO_TWO_PI;
  return a - start;
}

int geo_arc_face_intersections(CNTR* piece, const ARC_DATA* arc, int endpoint_flag, BARR* out) {
  D_POINT n = arc->normal;
  if (!vec3_normalize(&n)) return 0;
  const double d = -vec3_dot(&n, &arc->centre);
  const double t = geo_tolerance;
  const double at = geo_angle_tolerance;
  const bool full = std::fabs(std::fabs(arc->sweep) - GEO_TWO_PI) <= at;
  const double r2 = arc->radius * arc->radius;
  std::vector<std::pair<D_POINT, D_POINT>> trace;
  for (int f = 1; f <= piece->nf; ++f) {
    if (piece->faces[f].ring == 0) continue;
    const D_POINT nf = ab_face_normal(piece, f);
    const bool same = std::fabs(nf.x - n.x) <= at && std::fabs(nf.y - n.y) <= at && std::fabs(nf.z - n.z) <= at;
    const bool opposite = std::fabs(nf.x + n.x) <= at && std::fabs(nf.y + n.y) <= at && std::fabs(nf.z + n.z) <= at;
    if (same || opposite) continue;
    if (!ab_face_trace(piece, f, n, d, &trace)) return cntr_fail(1001);
    for (const auto& [p, q] : trace) {
      // The segment p + u (q - p) against the circle, both in the arc's plane.
      D_POINT v, w;
      vec3_sub(&q, &p, &v);
      vec3_sub(&p, &arc->centre, &w);
      const double a2 = vec3_dot(&v, &v);
      double roots[2];
      int count = 0;
      if (a2 <= t * t) {
        if (std::fabs(std::sqrt(vec3_dot(&w, &w)) - arc->radius) <= t) roots[count++] = 0.0;
      } else {
        const double b = 2 * vec3_dot(&v, &w), c = vec3_dot(&w, &w) - r2;
        double disc = b * b - 4 * a2 * c;
        // A trace that touches the circle within the tolerance meets it once.
        const double touch = 4 * a2 * (2 * arc->radius * t);
        if (disc < 0 && disc > -touch) disc = 0;
        if (disc >= 0) {
          const double s = std::sqrt(disc);
          roots[count++] = (-b - s) / (2 * a2);
          if (s > 0) roots[count++] = (-b + s) / (2 * a2);
        }
      }
      const double slack = a2 > 0 ? t / std::sqrt(a2) : 0.0;
      for (int k = 0; k < count; ++k) {
        const double u = roots[k];
        if (u < -slack || u > 1 + slack) continue;
        D_POINT x;
        vec3_lerp(&p, &q, std::clamp(u, 0.0, 1.0), &x);
        double param = std::fabs(arc_param_of_point(arc, &x));
        if (!full) {
          // Off the sweep unless within the tolerance of an end.
          if (param > std::fabs(arc->sweep) + at && !vec3_equal_tol(&x, &arc->start, t) &&
              !vec3_equal_tol(&x, &arc->end, t))
            continue;
          param = std::min(param, std::fabs(arc->sweep));
        }
        const int in = cntr_point_in_face(piece, f, &x);
        if (in < 0) return cntr_fail(1001);
        if (in == 1) continue;
        const int kind = full ? (in == 0 ? ISECT_IN_FACE : ISECT_ON_BORDER)
                              : ab_point_kind(in, endpoint_flag, x, arc->start, arc->end);
        if (!ab_append(out, x, kind, f, piece, param)) return 0;
      }
    }
  }
  return 1;
}

int geo_segment_face_intersections(CNTR* piece, const D_POINT* a, const D_POINT* b, int endpoint_flag, BARR* out) {
  const double t = geo_tolerance;
  for (int f = 1; f <= piece->nf; ++f) {
    if (piece->faces[f].ring == 0) continue;
    double da = ab_face_distance(piece, f, *a), db = ab_face_distance(piece, f, *b);
    if (std::fabs(da) <= t) da = 0;
    if (std::fabs(db) <= t) db = 0;
    if (da == 0 && db == 0) continue;  // in the face's plane
    if ((da > 0 && db > 0) || (da < 0 && db < 0)) continue;
    double u;
    D_POINT x;
    if (da == 0) {
      u = 0;
      x = *a;
    } else if (db == 0) {
      u = 1;
      x = *b;
    } else {
      u = da / (da - db);
      vec3_lerp(a, b, u, &x);
    }
    const int in = cntr_point_in_face(piece, f, &x);
    if (in < 0) return cntr_fail(1001);
    if (in == 1) continue;
    if (!ab_append(out, x, ab_point_kind(in, endpoint_flag, x, *a, *b), f, piece, u)) return 0;
  }
  return 1;
}
