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
#include "geom/kernel/vec.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"

namespace {

constexpr double SA_GOLD_LOW = 0.3819660113;
constexpr double SA_GOLD_HIGH = 0.6180339887;
constexpr double SA_STEP_START = 0.001;
// The bisection gives up below this parameter step.
constexpr double SA_STEP_MIN = 1e-9;
constexpr int SA_MIN_SAMPLES = 64;
constexpr int SA_MAX_SAMPLES = 4096;
constexpr int SA_GAP_DEPTH = 16;
// A part this much flatter than the tolerance is a line: an arc through it
// would be of no use and, as the part gets straighter, of no sure shape.
constexpr double SA_FLAT = 1e-3;
// The most an arc may turn beyond the piece it replaces.
constexpr double SA_TURN_SLACK_MAX = GEO_PI / 4;
// Bounds on the pieces of one part: arcs, then chords by halving.
constexpr int SA_MAX_PIECES = 1000;
constexpr int SA_CHORD_DEPTH = 12;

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

// A piece of a segment as it is emitted: a line or an arc.
struct SaPiece {
  bool is_line = false;
  ARC_DATA arc{};
  D_POINT start{}, end{};
};

int emit_piece(const ArcsRun& r, const SaPiece& p) {
  return p.is_line ? emit_line(r, p.start, p.end) : emit_arc(r, p.arc);
}

// The same curve with equal end weights: evenly spaced parameters then lie
// far more evenly along it.
SPL_SEG sa_standard_form(const SPL_SEG& q) {
  const double w0 = q.q[0].w, w2 = q.q[2].w;
  if (!(w0 > 0) || !(w2 > 0)) return q;
  const double rho = std::sqrt(w0 / w2);
  const double scale[3] = {1 / w0, rho / w0, rho * rho / w0};
  SPL_SEG out;
  for (int i = 0; i < 3; ++i) {
    const HPOINT& h = q.q[i];
    out.q[i] = {h.x * scale[i], h.y * scale[i], h.z * scale[i], h.w * scale[i]};
  }
  return out;
}

// How far the middle point stands off the chord. The curve keeps inside the
// triangle of its points, so no point of it is further from the chord.
double seg_flatness(const SPL_SEG& q) {
  const D_POINT p0 = cart(q.q[0]), p1 = cart(q.q[1]), p2 = cart(q.q[2]);
  return vec3_segment_distance(&p1, &p0, &p2);
}

// Signed turn from direction u to direction v in the plane.
double sa_turn(const D_POINT& u, const D_POINT& v) { return std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y); }

// The tangent arc turns twice the angle between the start tangent and the
// chord; the piece turns from P0→P1 to P1→P2. Near-degenerate triangles give
// arcs that turn the other way or go almost all round the circle while
// every curve point still lies near them: such an arc is refused. A little
// more turn than the piece's is allowed where it moves the arc by no more
// than about the tolerance.
bool sa_arc_follows(const SPL_SEG& piece, double tol) {
  const D_POINT p0 = cart(piece.q[0]), p1 = cart(piece.q[1]), p2 = cart(piece.q[2]);
  const D_POINT t0 = {p1.x - p0.x, p1.y - p0.y, 0}, t1 = {p2.x - p1.x, p2.y - p1.y, 0};
  const D_POINT chord = {p2.x - p0.x, p2.y - p0.y, 0};
  const double turn = sa_turn(t0, t1), half = sa_turn(t0, chord);
  if (turn * half <= 0) return false;
  const double length = std::hypot(chord.x, chord.y);
  const double slack = length > 0 ? std::min(SA_TURN_SLACK_MAX, 8 * tol / length) : SA_TURN_SLACK_MAX;
  return 2 * std::fabs(half) <= std::fabs(turn) + slack;
}

// The piece over 0..m of q: a line when the part is as good as straight,
// else the tangent arc to C(m); 1 when it is within the tolerance.
int sa_piece_over(const SPL_SEG& q, double m, double tol, SaPiece* out) {
  SPL_SEG part = q, rest;
  if (m < 1) seg_split(&q, m, &part, &rest);
  part = sa_standard_form(part);
  out->start = cart(part.q[0]);
  out->end = cart(part.q[2]);
  out->is_line = seg_flatness(part) <= tol * SA_FLAT;
  if (out->is_line) return 1;
  HPOINT d[2];
  seg_derivative(&d[0], &part, &d[1]);
  if (!arc_tangent_to_end(&part, d, &out->arc) || !sa_arc_follows(part, tol)) return 0;
  double dev = 0;
  arc_deviation(0, 1, &out->arc, &part, &dev);
  return dev <= tol;
}

// Chords down to the tolerance, a bounded number of them.
int sa_fit_chords(const ArcsRun& r, const SPL_SEG& q, int depth) {
  if (depth >= SA_CHORD_DEPTH || seg_flatness(q) <= r.tolerance) return emit_line(r, cart(q.q[0]), cart(q.q[2]));
  SPL_SEG left, right;
  seg_split(&q, 0.5, &left, &right);
  return sa_fit_chords(r, left, depth + 1) && sa_fit_chords(r, right, depth + 1);
}

// Covers the segment (fitted from its Q0) by arcs within the tolerance, and
// by lines where it is as good as straight.
int seg_fit_arcs(const ArcsRun& r, SPL_SEG q) {
  const double tol = r.tolerance;
  for (int pieces = 0;; ++pieces) {
    q = sa_standard_form(q);
    // A part that wants this many pieces is no longer fitted by arcs.
    if (pieces >= SA_MAX_PIECES) return sa_fit_chords(r, q, 0);
    SaPiece piece;
    if (sa_piece_over(q, 1, tol, &piece)) return emit_piece(r, piece);
    double a = 0, b = 1, e = SA_STEP_START;
    bool found = false;
    SaPiece best;
    for (;;) {
      const double m = a + (b - a) / 2;
      if (sa_piece_over(q, m, tol, &piece)) {
        a = m;
        best = piece;
        found = true;
      } else {
        b = m;
      }
      if (b - a < e && !found) e /= 2;
      if (!found && e < SA_STEP_MIN) break;
      if (found && b - a <= e) break;
    }
    if (!found) return sa_fit_chords(r, q, 0);
    if (!emit_piece(r, best)) return 0;
    SPL_SEG left, right;
    seg_split(&q, a, &left, &right);
    q = right;
  }
}

int seg_to_arcs(const ArcsRun& r, const SPL_SEG* q) {
  // Collinear within the angle tolerance may still bow out by more than the
  // tolerance over a long segment, or run past its end and back.
  if (seg_is_straight(q) && seg_flatness(*q) <= r.tolerance) return emit_line(r, cart(q->q[0]), cart(q->q[2]));
  // A segment one arc already covers (a circular one) stays whole.
  SaPiece whole;
  if (sa_piece_over(*q, 1, r.tolerance, &whole)) return emit_piece(r, whole);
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
  const int steps = std::clamp(n, SA_MIN_SAMPLES, SA_MAX_SAMPLES);
  D_POINT axis = arc->normal, s0;
  vec3_normalize(&axis);
  vec3_sub(&arc->start, &arc->centre, &s0);
  const double sweep = std::fabs(arc->sweep);
  // How far a curve point lies from the arc: off its circle within the
  // sweep, else from the nearer end.
  auto off_arc = [&](const D_POINT& p) {
    D_POINT v, x;
    vec3_sub(&p, &arc->centre, &v);
    vec3_cross(&s0, &v, &x);
    double turn = std::atan2(vec3_dot(&axis, &x), vec3_dot(&s0, &v));
    if (turn < 0) turn += GEO_TWO_PI;
    if (turn > sweep + geo_angle_tolerance)
      return std::min(vec3_distance(&p, &arc->start), vec3_distance(&p, &arc->end));
    const double off = vec3_dot(&axis, &v);
    const double in_plane = std::sqrt(std::max(0.0, vec3_dot(&v, &v) - off * off));
    return std::hypot(in_plane - arc->radius, off);
  };
  // Weights far from 1 crowd evenly spaced parameters into part of the
  // curve: a gap longer than an even share of the arc is halved.
  const double gap = arc->radius * sweep / SA_MIN_SAMPLES;
  struct Sample {
    double t;
    D_POINT p;
  };
  auto sample = [&](double t) { return Sample{t, cart_at(q, t)}; };
  auto fill = [&](auto&& self, const Sample& u, const Sample& v, int depth) -> void {
    if (depth >= SA_GAP_DEPTH || !(vec3_distance(&u.p, &v.p) > gap)) return;
    const Sample m = sample((u.t + v.t) / 2);
    *deviation = std::max(*deviation, off_arc(m.p));
    self(self, u, m, depth + 1);
    self(self, m, v, depth + 1);
  };
  Sample last = sample(a);
  *deviation = off_arc(last.p);
  for (int f = 1; f <= steps; ++f) {
    const Sample next = sample(a + f * (b - a) / steps);
    *deviation = std::max(*deviation, off_arc(next.p));
    fill(fill, last, next, 0);
    last = next;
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
