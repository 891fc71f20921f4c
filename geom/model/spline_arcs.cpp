#include "geom/model/spline_arcs.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/curves/arc_construct.h"
#include "geom/curves/curve_eval.h"
#include "geom/curves/curves_state.h"
#include "geom/curves/spline_restructure.h"
#include "geom/kernel/arc_frame.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"

namespace {

constexpr double SA_GOLD_LOW = 0.3819660113;
constexpr double SA_GOLD_HIGH = 0.6180339887;
constexpr double SA_STEP_START = 0.001;
// The bisection gives up below this parameter step.
constexpr double SA_STEP_MIN = 1e-9;
constexpr int SA_MIN_SAMPLES = 64;

D_POINT cart(const HPOINT& h) {
  D_POINT p;
  hpoint_to_point(&h, &p, nullptr);
  return p;
}
D_POINT cart_at(const SPL_SEG* q, double t) {
  HPOINT h;
  seg_point_at(t, q, &h);
  return cart(h);
}

// The plane the conversion works in and what it appends to.
struct ArcsRun {
  D_POINT origin;
  MAT4 to_world, to_local;
  ENT_LIST* list;
  const ENT_HEADER* source;
  double tolerance;
};

D_POINT to_plane(const ArcsRun& r, const D_POINT& p) {
  const D_POINT d = {p.x - r.origin.x, p.y - r.origin.y, p.z - r.origin.z};
  D_POINT out;
  mat4_xform_vector(&r.to_local, &d, &out);
  return out;
}
D_POINT from_plane(const ArcsRun& r, const D_POINT& p) {
  D_POINT out;
  mat4_xform_vector(&r.to_world, &p, &out);
  return {out.x + r.origin.x, out.y + r.origin.y, out.z + r.origin.z};
}

ENT_HEADER* new_object(const ArcsRun& r, int type) {
  ENT_HEADER* e = obj_alloc(type);
  if (e && r.source) omod_inherit_attrs(r.source, e);
  return e;
}

int emit_line(const ArcsRun& r, const D_POINT& a, const D_POINT& b) {
  ENT_HEADER* e = new_object(r, OT_LINE);
  if (!e) return 0;
  *ent_data_as<LINE_DATA>(e) = LINE_DATA{from_plane(r, a), from_plane(r, b)};
  lst_append(r.list, e);
  return 1;
}

int emit_arc(const ArcsRun& r, const ARC_DATA& arc) {
  ENT_HEADER* e = new_object(r, OT_ARC);
  if (!e) return 0;
  ARC_DATA w = arc;
  w.centre = from_plane(r, arc.centre);
  w.start = from_plane(r, arc.start);
  w.end = from_plane(r, arc.end);
  mat4_xform_vector(&r.to_world, &arc.normal, &w.normal);
  arc_update_end_angle(&w);
  *ent_data_as<ARC_DATA>(e) = w;
  lst_append(r.list, e);
  return 1;
}

// The arc from Q0 tangent to the curve that ends at the point e.
int tangent_arc_to(const SPL_SEG* q, const HPOINT d[2], const D_POINT& e, ARC_DATA* arc) {
  SPL_SEG s = *q;
  hpoint_from_point(&s.q[2], &e, 1);
  return arc_tangent_to_end(&s, d, arc);
}

// Covers the segment (fitted from its Q0) by arcs within the tolerance.
int seg_fit_arcs(const ArcsRun& r, SPL_SEG q) {
  const double tol = r.tolerance;
  for (;;) {
    HPOINT d[2];
    seg_derivative(&d[0], &q, &d[1]);
    ARC_DATA arc{};
    double dev = 0;
    if (arc_tangent_to_end(&q, d, &arc)) {
      arc_deviation(0, 1, &arc, &q, &dev);
      if (dev <= tol) return emit_arc(r, arc);
    }
    double a = 0, b = 1, e = SA_STEP_START;
    bool found = false;
    ARC_DATA best{};
    for (;;) {
      const double m = a + (b - a) / 2;
      ARC_DATA trial{};
      if (tangent_arc_to(&q, d, cart_at(&q, m), &trial)) arc_deviation(0, m, &trial, &q, &dev);
      const bool ok = trial.radius > 0 && dev <= tol;
      if (ok) {
        a = m;
        best = trial;
        found = true;
      } else {
        b = m;
      }
      if (b - a < e && !found) e /= 2;
      if (!found && e < SA_STEP_MIN) break;
      if (found && b - a <= e) break;
    }
    // No arc meets the tolerance however short: the part is a line.
    if (!found) return emit_line(r, cart(q.q[0]), cart(q.q[2]));
    if (!emit_arc(r, best)) return 0;
    SPL_SEG left, right;
    seg_split(&q, a, &left, &right);
    q = right;
  }
}

int seg_to_arcs(const ArcsRun& r, const SPL_SEG* q) {
  if (seg_is_straight(q)) return emit_line(r, cart(q->q[0]), cart(q->q[2]));
  // A segment one arc already covers (a circular one) stays whole.
  HPOINT d[2];
  seg_derivative(&d[0], q, &d[1]);
  ARC_DATA whole{};
  double dev = 0;
  if (arc_tangent_to_end(q, d, &whole)) {
    arc_deviation(0, 1, &whole, q, &dev);
    if (dev <= r.tolerance) return emit_arc(r, whole);
  }
  const double t = seg_max_curvature(0, 1, q);
  SPL_SEG parts[2];
  seg_split(q, t, &parts[0], &parts[1]);
  for (SPL_SEG& p : parts) {
    double k0 = 0, k1 = 0;
    seg_end_curvatures(&p, &k0, &k1);
    if (std::fabs(k1) < std::fabs(k0)) std::swap(p.q[0], p.q[2]);
    if (!seg_fit_arcs(r, p)) return 0;
  }
  return 1;
}

// A control-point record of the spline, quadratic; 0 for another degree.
int load_quadratic(const ENT_HEADER* spline, SPLINE* s) {
  if (!spline || spline->type != OT_SPLINE || !spline_from_object_data(ent_data_as<SPLINE_DATA>(spline), s)) return 0;
  if (!(s->flags & SPL_RATIONAL)) {
    s->flags = (s->flags | SPL_RATIONAL) & ~SPL_CLOSED;
    s->tangent_count = 0;
    if (!spline_reserve(s, s->ctrl_count, s->ctrl_count, 0, s->ctrl_count)) return 0;
    spline_params_uniform(s->ctrl_count - 1, s->degree, nullptr, s->params, nullptr);
  }
  return s->degree == 2 && s->ctrl_count >= 3 && s->knot_count == s->ctrl_count + 3;
}

}  // namespace

int pts_collinear3(const D_POINT* p0, const D_POINT* p1, const D_POINT* p2) {
  D_POINT a, b;
  vec3_sub(p0, p1, &a);
  vec3_sub(p2, p1, &b);
  if (!vec3_normalize(&a) || !vec3_normalize(&b)) return 1;
  return std::fabs(vec3_dot(&a, &b)) >= 1 - geo_angle_tolerance;
}

int seg_is_straight(const SPL_SEG* q) {
  const D_POINT p0 = cart(q->q[0]), p1 = cart(q->q[1]), p2 = cart(q->q[2]);
  return pts_collinear3(&p0, &p1, &p2);
}

void seg_end_curvatures(const SPL_SEG* q, double* k0, double* k1) {
  double w0 = 1, w1 = 1, w2 = 1;
  D_POINT p0, p1, p2;
  hpoint_to_point(&q->q[0], &p0, &w0);
  hpoint_to_point(&q->q[1], &p1, &w1);
  hpoint_to_point(&q->q[2], &p2, &w2);
  D_POINT a, b, x;
  vec3_sub(&p1, &p0, &a);
  vec3_sub(&p2, &p1, &b);
  vec3_cross(&a, &b, &x);
  const double c = w0 * w2 / (2 * w1 * w1) * std::sqrt(vec3_dot(&x, &x));
  const double la = std::sqrt(vec3_dot(&a, &a)), lb = std::sqrt(vec3_dot(&b, &b));
  *k0 = la > 0 ? c / (la * la * la) : 0;
  *k1 = lb > 0 ? c / (lb * lb * lb) : 0;
}

void seg_derivative(HPOINT* d0, const SPL_SEG* q, HPOINT* d1) {
  const HPOINT* p = q->q;
  *d0 = {2 * (p[1].x - p[0].x), 2 * (p[1].y - p[0].y), 2 * (p[1].z - p[0].z), 2 * (p[1].w - p[0].w)};
  *d1 = {2 * (p[2].x - p[1].x), 2 * (p[2].y - p[1].y), 2 * (p[2].z - p[1].z), 2 * (p[2].w - p[1].w)};
}

void seg_point_at(double t, const SPL_SEG* q, HPOINT* out) {
  const double u = 1 - t, b0 = u * u, b1 = 2 * t * u, b2 = t * t;
  const HPOINT* p = q->q;
  *out = {b0 * p[0].x + b1 * p[1].x + b2 * p[2].x, b0 * p[0].y + b1 * p[1].y + b2 * p[2].y,
          b0 * p[0].z + b1 * p[1].z + b2 * p[2].z, b0 * p[0].w + b1 * p[1].w + b2 * p[2].w};
}

void seg_split(const SPL_SEG* q, double t, SPL_SEG* left, SPL_SEG* right) {
  const HPOINT* p = q->q;
  auto mix = [t](const HPOINT& a, const HPOINT& b) {
    const double u = 1 - t;
    return HPOINT{u * a.x + t * b.x, u * a.y + t * b.y, u * a.z + t * b.z, u * a.w + t * b.w};
  };
  const HPOINT a = mix(p[0], p[1]), b = mix(p[1], p[2]), m = mix(a, b);
  const HPOINT q0 = p[0], q2 = p[2];
  *left = SPL_SEG{{q0, a, m}};
  *right = SPL_SEG{{m, b, q2}};
}

void seg_curvature_at(const SPL_SEG* q, double t, double* k) {
  SPL_SEG l, r;
  seg_split(q, t, &l, &r);
  double k0 = 0;
  seg_end_curvatures(&l, &k0, k);
}

double seg_max_curvature(double a, double b, const SPL_SEG* q) {
  double x1 = a + SA_GOLD_LOW * (b - a), x2 = a + SA_GOLD_HIGH * (b - a), f1 = 0, f2 = 0;
  seg_curvature_at(q, x1, &f1);
  seg_curvature_at(q, x2, &f2);
  do {
    if (f2 > f1) {
      a = x1;
      x1 = x2;
      f1 = f2;
      x2 = a + SA_GOLD_HIGH * (b - a);
      seg_curvature_at(q, x2, &f2);
    } else {
      b = x2;
      x2 = x1;
      f2 = f1;
      x1 = a + SA_GOLD_LOW * (b - a);
      seg_curvature_at(q, x1, &f1);
    }
  } while (b - a > geo_angle_tolerance);
  return x1;
}

int arc_tangent_to_end(const SPL_SEG* q, const HPOINT d[2], ARC_DATA* arc) {
  double w0 = 1;
  D_POINT p;
  hpoint_to_point(&q->q[0], &p, &w0);
  const D_POINT e = cart(q->q[2]);
  D_POINT t = {d[0].x - d[0].w * p.x, d[0].y - d[0].w * p.y, d[0].z - d[0].w * p.z};
  if (!vec3_normalize(&t)) return 0;
  const D_POINT toward = {p.x + t.x, p.y + t.y, p.z + t.z};
  ARC_DATA a{};
  if (!arc_from_ends_tangent(&p, &e, &toward, 0, &a) || !(a.radius > 0) || !std::isfinite(a.radius)) return 0;
  // Counter-clockwise about its own normal: a clockwise arc turns its normal over.
  a.normal = {0, 0, a.sweep < 0 ? -1.0 : 1.0};
  a.start = p;
  a.end = e;
  arc_update_end_angle(&a);
  *arc = a;
  return 1;
}

void arc_deviation(double a, double b, const ARC_DATA* arc, const SPL_SEG* q, double* deviation) {
  *deviation = 0;
  ARC_EVAL eval;
  const int n = arc_local_matrix(&eval, arc, 1, curves_state.curve_sample_step);
  if (n < 0) return;
  // Never fewer samples than would show a bulge between them.
  const int steps = std::max(n, SA_MIN_SAMPLES);
  D_POINT axis = arc->normal, s0;
  vec3_normalize(&axis);
  vec3_sub(&arc->start, &arc->centre, &s0);
  const double sweep = std::fabs(arc->sweep);
  for (int f = 0; f <= steps; ++f) {
    // How far the curve's point lies from the arc: off its circle within the
    // sweep, else from the nearer end.
    const D_POINT p = cart_at(q, a + f * (b - a) / steps);
    D_POINT v, x;
    vec3_sub(&p, &arc->centre, &v);
    vec3_cross(&s0, &v, &x);
    double turn = std::atan2(vec3_dot(&axis, &x), vec3_dot(&s0, &v));
    if (turn < 0) turn += GEO_TWO_PI;
    double d;
    if (turn <= sweep + geo_angle_tolerance) {
      const double off = vec3_dot(&axis, &v);
      const double in_plane = std::sqrt(std::max(0.0, vec3_dot(&v, &v) - off * off));
      d = std::hypot(in_plane - arc->radius, off);
    } else {
      d = std::min(vec3_distance(&p, &arc->start), vec3_distance(&p, &arc->end));
    }
    *deviation = std::max(*deviation, d);
  }
}

int spline_to_arcs(ENT_HEADER* spline, ENT_LIST* list, double tolerance) {
  SPLINE s{};
  struct Free {
    SPLINE* s;
    ~Free() { spline_free(s); }
  } release{&s};
  if (!list || !(tolerance > 0) || !load_quadratic(spline, &s)) return 0;
  // The plane through the first two defining points and the first that is
  // not on their line.
  const D_POINT* f = s.fit_points;
  int third = -1;
  for (int i = 2; i < s.fit_count && third < 0; ++i)
    if (!pts_collinear3(&f[0], &f[1], &f[i])) third = i;
  if (third < 0) return 0;
  D_POINT normal;
  if (!vec3_plane_normal(&f[0], &f[1], &f[third], &normal)) return 0;
  ArcsRun r{f[0], {}, {}, list, spline, tolerance};
  if (!ocs_from_extrusion(&normal, &r.to_world, &r.to_local)) return 0;
  for (int i = 0; i < s.ctrl_count; ++i) {
    double w = 1;
    D_POINT p;
    hpoint_to_point(&s.ctrl[i], &p, &w);
    const D_POINT q = to_plane(r, p);
    hpoint_from_point(&s.ctrl[i], &q, w);
  }
  if (s.ctrl_count == 3) {
    const SPL_SEG q = {{s.ctrl[0], s.ctrl[1], s.ctrl[2]}};
    return seg_to_arcs(r, &q);
  }
  // Every interior knot to full multiplicity: segments of three points, each
  // junction standing twice.
  std::vector<double> interior;
  for (int i = 3; i < s.knot_count - 3; ++i)
    if (interior.empty() || std::fabs(s.knots[i] - interior.back()) > geo_angle_tolerance)
      interior.push_back(s.knots[i]);
  for (double u : interior)
    if (!spline_insert_knot(&s, u, 1)) return 0;
  const int last = s.ctrl_count - 1;
  for (int k = 0; k <= last;) {
    int m = k + 1;
    while (m < last && hpoint_distance(&s.ctrl[m + 1], &s.ctrl[m]) >= geo_tolerance) ++m;
    if (m > last) break;  // a lone point at the end adds nothing
    const int run = m - k + 1;
    if (run > 3) return 0;
    if (run == 2) {
      if (!emit_line(r, cart(s.ctrl[k]), cart(s.ctrl[m]))) return 0;
    } else {
      const SPL_SEG q = {{s.ctrl[k], s.ctrl[k + 1], s.ctrl[k + 2]}};
      if (!seg_to_arcs(r, &q)) return 0;
    }
    k = m + 1;
  }
  return 1;
}
