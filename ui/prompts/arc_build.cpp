// The arc engine: the steps gathered so far made into an arc in the plane
// they fix, and the values a pointer gives for a radius, chord or angle step.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "geom/curves/arc_construct.h"
#include "geom/curves/arc_tangent.h"
#include "geom/kernel/arc_frame.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/vec.h"
#include "macro/input_aids.h"
#include "ui/prompts/arc_dialogue.h"

ARC_STATE arc_state{};

void arc_state_reset() { arc_state = ARC_STATE{}; }
ARC_SEAMS arc_seams{};

namespace {

constexpr std::uint16_t kKindMask = 0x2fff & ~ARC_IN_OBJECT;
// Sweeps of an arc by its ends and an angle stay this far inside (0, 2π).
constexpr double kSweepMargin = 1e-6;
// An input off the plane the earlier ones fixed; points that fix no plane.
constexpr int kOffPlane = 12546, kNoPlane = 12618;

std::uint16_t base_kind(const LINE_STAGE& s) { return static_cast<std::uint16_t>(s.mode & kKindMask); }

// A step whose input is a line, circle or arc to touch.
bool is_object(const LINE_STAGE& s) { return (s.mode & ARC_IN_OBJECT) && s.kind >= 2 && s.kind <= 4; }

// Lying in or on: within the length tolerance, or the rounding of the
// coordinates' size when that is larger.
double near_tolerance(const D_POINT& p) {
  const double scale = std::max(1.0, std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z));
  return std::max(geo_tolerance, 1e-9 * scale);
}

bool point_in_plane(const ARC_PLANE& pl, const D_POINT& p) {
  return std::fabs(plane_signed_distance(&pl.normal, &p, pl.d)) <= near_tolerance(p);
}

const LINE_DATA& step_line(const LINE_STAGE& s) { return *reinterpret_cast<const LINE_DATA*>(s.constraint); }
const CIRCLE_DATA& step_circle(const LINE_STAGE& s) { return *reinterpret_cast<const CIRCLE_DATA*>(s.constraint); }

bool normals_parallel(const D_POINT& a, const D_POINT& b) {
  D_POINT ua = a, ub = b, x;
  if (!vec3_normalize(&ua) || !vec3_normalize(&ub)) return false;
  vec3_cross(&ua, &ub, &x);
  return std::sqrt(vec3_dot(&x, &x)) <= geo_angle_tolerance;
}

// Whether a step's input lies in the plane: its point, a line with both
// ends, a circle or arc with its centre and a parallel normal. A value step
// always does.
bool step_in_plane(const LINE_STAGE& s, const ARC_PLANE& pl) {
  if (base_kind(s) & ARC_IN_VALUE) return true;
  if (!is_object(s)) return point_in_plane(pl, s.point);
  if (s.kind == 2) return point_in_plane(pl, step_line(s).start) && point_in_plane(pl, step_line(s).end);
  return point_in_plane(pl, step_circle(s).centre) && normals_parallel(step_circle(s).normal, pl.normal);
}

bool plane_with_normal(const D_POINT& normal, const D_POINT& through, ARC_PLANE* out) {
  D_POINT n = normal;
  if (!vec3_normalize(&n)) return false;
  out->normal = n;
  out->d = plane_offset(&n, &through);
  return true;
}

// The plane holding the line a-b and the line through p along v (v null:
// the point p alone); false when they fix none (skew, or all on one line).
bool plane_through_line(const D_POINT& a, const D_POINT& b, const D_POINT& p, const D_POINT* v, ARC_PLANE* out) {
  D_POINT u, n, ap;
  vec3_sub(&b, &a, &u);
  vec3_sub(&p, &a, &ap);
  if (v) {
    vec3_cross(&u, v, &n);
    D_POINT un = u, vn = *v, x;
    // Parallel lines: the plane through the first and a point of the second.
    if (vec3_normalize(&un) && vec3_normalize(&vn)) {
      vec3_cross(&un, &vn, &x);
      if (std::sqrt(vec3_dot(&x, &x)) <= geo_angle_tolerance) vec3_cross(&u, &ap, &n);
    }
  } else {
    vec3_cross(&u, &ap, &n);
  }
  D_POINT unit = n;
  if (!vec3_normalize(&unit) || std::sqrt(vec3_dot(&n, &n)) < geo_tolerance * geo_tolerance) return false;
  if (!plane_with_normal(unit, a, out)) return false;
  return point_in_plane(*out, p) && point_in_plane(*out, b);
}

void fail(int id) { geo_error = id; }

// The inverse of a shift followed by a turn: the turn transposed.
void rigid_inverse(const MAT4& m, MAT4* out) {
  mat4_identity(out);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out->m[i * 4 + j] = m.m[j * 4 + i];
  for (int i = 0; i < 3; ++i)
    out->m[i * 4 + 3] = -(out->m[i * 4] * m.m[3] + out->m[i * 4 + 1] * m.m[7] + out->m[i * 4 + 2] * m.m[11]);
}

// The shift by minus the point, then the turn of r (the identity for none).
void shift_then_turn(const D_POINT& p, const MAT4* r, MAT4* out) {
  mat4_identity(out);
  if (r) *out = *r;
  for (int i = 0; i < 3; ++i)
    out->m[i * 4 + 3] = -(out->m[i * 4] * p.x + out->m[i * 4 + 1] * p.y + out->m[i * 4 + 2] * p.z);
}

// The working frame: the first point at the origin, the plane's normal on z.
void make_frame(ARC_CONS& c) {
  const D_POINT& n = c.plane.normal;
  if (n.x == 0 && n.y == 0 && n.z > 0) {
    shift_then_turn(c.steps[0].point, nullptr, &c.to_plane);
  } else {
    MAT4 turn;
    mat4_identity(&turn);
    mat4_align_z_to_dir(&turn, &n, 0);
    shift_then_turn(c.steps[0].point, &turn, &c.to_plane);
  }
  rigid_inverse(c.to_plane, &c.from_plane);
  for (int i = 0; i <= c.state[0]; ++i) mat4_xform_point(&c.to_plane, &c.steps[i].point, &c.local[i]);
}

// The plane made from the inputs when one of them left the plane the check
// kept: 1 with the plane (or 2 when none could be made and only the preview
// segment shows), 0 when the inputs contradict one another.
int plane_from_inputs(ARC_CONS& c, int s, int final) {
  const LINE_STAGE& cur = c.steps[s];
  if (is_object(cur) && cur.kind != 2) {
    const CIRCLE_DATA& circle = step_circle(cur);
    if (!plane_with_normal(circle.normal, circle.centre, &c.plane)) return fail(GEO_TXT_ARC_RADIUS), 0;
    for (int i = 0; i < s; ++i)
      if (!step_in_plane(c.steps[i], c.plane)) return fail(kOffPlane), 0;
    c.state[1] = s == 2 ? ARC_PLANE_FIXED : ARC_PLANE_NEXT;
    return 1;
  }
  c.state[1] = ARC_PLANE_NONE;
  int lines[3], points[3], nl = 0, np = 0;
  for (int i = 0; i <= s; ++i) {
    if (base_kind(c.steps[i]) & ARC_IN_VALUE) continue;
    if (is_object(c.steps[i]) && c.steps[i].kind == 2)
      lines[nl++] = i;
    else
      points[np++] = i;
  }
  if (nl == 0) {
    if (np < 3) return 2;
    if (!plane_from_3_points(&c.steps[points[0]].point, &c.steps[points[1]].point, &c.steps[points[2]].point,
                             &c.plane.normal, &c.plane.d))
      return fail(kNoPlane), 0;
    c.state[1] = ARC_PLANE_FIXED;
    return 1;
  }
  if (nl == 3) return fail(GEO_TXT_NOT_COPLANAR), 0;
  const LINE_DATA& l0 = step_line(c.steps[lines[0]]);
  if (nl == 1) {
    if (np == 1) {
      if (!plane_through_line(l0.start, l0.end, c.steps[points[0]].point, nullptr, &c.plane)) return 2;
      c.state[1] = final || lines[0] == 1 ? ARC_PLANE_NEXT : ARC_PLANE_FIXED;
      return 1;
    }
    if (np == 0) return 2;
    D_POINT v;
    vec3_sub(&c.steps[points[1]].point, &c.steps[points[0]].point, &v);
    if (!plane_through_line(l0.start, l0.end, c.steps[points[0]].point, &v, &c.plane))
      return fail(GEO_TXT_NOT_COPLANAR), 0;
    c.state[1] = ARC_PLANE_FIXED;
    return 1;
  }
  const LINE_DATA& l1 = step_line(c.steps[lines[1]]);
  D_POINT v;
  vec3_sub(&l1.end, &l1.start, &v);
  if (!plane_through_line(l0.start, l0.end, l1.start, &v, &c.plane)) return fail(GEO_TXT_NOT_COPLANAR), 0;
  if (np == 0) {
    c.state[1] = ARC_PLANE_NEXT;
    return 1;
  }
  if (!point_in_plane(c.plane, c.steps[points[0]].point)) return fail(GEO_TXT_NOT_COPLANAR), 0;
  c.state[1] = ARC_PLANE_FIXED;
  return 1;
}

// A step's object in the working frame as the 2D constructions read it:
// kind 2 a line (a, b, c), 3 or 4 a circle; 0 for a point input.
std::int32_t step_object_2d(const ARC_CONS& c, int i, double obj[3]) {
  const LINE_STAGE& s = c.steps[i];
  obj[0] = obj[1] = obj[2] = 0;
  if (!is_object(s)) return 0;
  if (s.kind == 2) {
    D_POINT a, b;
    mat4_xform_point(&c.to_plane, &step_line(s).start, &a);
    mat4_xform_point(&c.to_plane, &step_line(s).end, &b);
    if (!line2_from_points(&a, &b, &obj[0], &obj[1], &obj[2])) return 0;
    return 2;
  }
  D_POINT centre;
  mat4_xform_point(&c.to_plane, &step_circle(s).centre, &centre);
  obj[0] = centre.x, obj[1] = centre.y, obj[2] = step_circle(s).radius;
  return s.kind;
}

// The start in the working frame: on an object with a centre known, the
// object's point on the line through the centre.
D_POINT start_local(const ARC_CONS& c) {
  const int i = c.state[2];
  D_POINT p = c.local[i];
  if (c.state[4] >= 0 && (base_kind(c.steps[c.state[4]]) & ARC_IN_CENTRE)) {
    double obj[3];
    const std::int32_t k = step_object_2d(c, i, obj);
    if (k) {
      const D_POINT fallback = p;
      geo2_nearest_on_object(&c.local[c.state[4]], obj, &fallback, k, &p);
    }
  }
  return p;
}

// The arc through or touching the three inputs, or of the radius touching
// the first two, by the solver the frame provides.
int solve_touching(const ARC_CONS& c, const int steps[3], double radius, ARC_DATA* out) {
  if (!arc_seams.tangent_arc) return fail(ARC_ERR_UNAVAILABLE), 0;
  std::int32_t kinds[3] = {};
  double objects[9] = {};
  D_POINT points[3] = {};
  for (int k = 0; k < 3; ++k) {
    if (steps[k] < 0) continue;
    kinds[k] = step_object_2d(c, steps[k], &objects[3 * k]);
    points[k] = c.local[steps[k]];
  }
  geo_error = 0;
  if (arc_seams.tangent_arc(kinds, objects, points, radius, arc_state.arc_clockwise, out)) return 1;
  if (!geo_error) fail(GEO_TXT_NO_TANGENT_ARC);
  return 0;
}

// The arc of step 2 in the working frame: 1 with *kind 4, or with *kind 1
// when the inputs give no arc; 0 with geo_error.
int build_step2(ARC_CONS& c, int* kind, ARC_DATA* out) {
  const std::int16_t sum = c.state[5];
  const std::uint16_t cur = base_kind(c.steps[2]);
  const int is = c.state[2], ie = c.state[3], io = c.state[4];
  *kind = ARC_RESULT_ARC;
  if (is < 0) return fail(GEO_TXT_POINTS_COINCIDE), 0;
  const D_POINT start = start_local(c);
  const D_POINT* end = ie >= 0 ? &c.local[ie] : nullptr;
  const D_POINT* other = io >= 0 ? &c.local[io] : nullptr;
  // Centre and end hold in whichever order they came; chord and angle are
  // values of the last step only.
  if ((sum & ARC_IN_CENTRE) && other) {
    if ((sum & ARC_IN_END) && end) return arc_from_centre(&start, end, other, 0, 0, arc_state.arc_clockwise, out);
    if (cur == ARC_IN_CHORD) return arc_from_centre_chord(&start, other, c.value, arc_state.arc_clockwise, out);
    if (cur == ARC_IN_ANGLE)
      return arc_from_centre_angle(&start, other, std::clamp(c.value, -GEO_TWO_PI, GEO_TWO_PI), out);
  }
  if ((sum & ARC_IN_PASS) && end && other) {
    const int steps[3] = {is, ie, io};
    if (is_object(c.steps[is]) || is_object(c.steps[ie]) || is_object(c.steps[io]))
      return solve_touching(c, steps, 0, out);
    if (arc_from_3points(&start, other, end, out)) return 1;
    return fail(GEO_TXT_POINTS_COINCIDE), 0;
  }
  if ((sum & ARC_IN_TANGENT) && end && other) {
    if (is_object(c.steps[ie])) {
      double obj[3];
      const std::int32_t k = step_object_2d(c, ie, obj);
      D_POINT direction;
      vec3_sub(other, &start, &direction);
      return arc_tangent_to_object(&start, k, obj, end, &direction, arc_state.arc_clockwise, out);
    }
    return arc_from_ends_tangent(&start, end, other, arc_state.arc_clockwise, out);
  }
  if (cur == ARC_IN_RADIUS && end) {
    if (is_object(c.steps[is]) || is_object(c.steps[ie])) {
      const int steps[3] = {is, ie, -1};
      return solve_touching(c, steps, c.value, out);
    }
    return arc_from_ends_radius(&start, end, c.value, arc_state.arc_clockwise, out);
  }
  if (cur == ARC_IN_THIRD && end) {
    if (arc_from_3points(&start, &c.local[2], end, out)) return 1;
    return fail(GEO_TXT_POINTS_COINCIDE), 0;
  }
  if (cur == ARC_IN_ANGLE && end) {
    const double a = std::fabs(c.value);
    if (a >= (1 - kSweepMargin) * GEO_TWO_PI || a < kSweepMargin * GEO_TWO_PI) return fail(GEO_TXT_SWEEP_RANGE), 0;
    return arc_from_ends_angle(&start, end, c.value, out);
  }
  *kind = ARC_RESULT_NONE;
  return 1;
}

}  // namespace

void arc_cons_reset(ARC_CONS* c) {
  *c = {};
  c->state[2] = c->state[3] = c->state[4] = -1;
  for (LINE_STAGE& s : c->steps) s.mode = ARC_IN_START;
  c->state[5] = ARC_IN_START;
  mat4_identity(&c->to_plane);
  mat4_identity(&c->from_plane);
  c->work_normal = {0, 0, 1};
}

void cstep_set_kind(int step, std::uint16_t kind) {
  if (!arc_state.arc_cons || step < 0 || step > 2) return;
  ARC_CONS& c = *arc_state.arc_cons;
  c.state[0] = static_cast<std::int16_t>(step);
  c.steps[step].mode = kind;
  std::uint16_t sum = 0;
  for (int i = 0; i <= step; ++i) sum = static_cast<std::uint16_t>(sum | c.steps[i].mode);
  c.state[5] = static_cast<std::int16_t>((kind & ARC_IN_NO_SUM) ? 0 : sum);
}

int cstep_plane_check(int step, std::int16_t plane_state, const D_POINT* work_normal, ARC_PLANE* plane,
                      const LINE_STAGE* steps, int* out) {
  *out = 0;
  D_POINT w = *work_normal;
  vec3_normalize(&w);
  const bool other_normal = std::fabs(plane->normal.x - w.x) > geo_angle_tolerance ||
                            std::fabs(plane->normal.y - w.y) > geo_angle_tolerance ||
                            std::fabs(plane->normal.z - w.z) > geo_angle_tolerance;
  if (plane_state == ARC_PLANE_NONE || (plane_state == ARC_PLANE_WORK && other_normal)) {
    plane_with_normal(w, steps[0].point, plane);
    *out = 2;
    for (int i = 0; i <= step; ++i)
      if (!step_in_plane(steps[i], *plane)) *out = 1;
    return 1;
  }
  if (plane_state == ARC_PLANE_NEXT) return step_in_plane(steps[step], *plane) ? 1 : 0;
  if (plane_state == ARC_PLANE_WORK || plane_state == ARC_PLANE_FIXED)
    *out = step_in_plane(steps[step], *plane) ? 0 : 1;
  return 1;
}

void preview_add_segment(const D_POINT* a, int* count, D_POINT* buffer, const D_POINT* b) {
  buffer[(*count)++] = *a;
  buffer[(*count)++] = *b;
}

int arc_build(const D_POINT* point, const D_POINT* work_normal, int final, int* kind, ARC_DATA* arc,
              int* preview_count, D_POINT* preview, int* frame_changed) {
  *kind = ARC_RESULT_NONE;
  *preview_count = 0;
  *frame_changed = 0;
  geo_error = 0;
  if (!arc_state.arc_cons) return fail(13004), 0;
  ARC_CONS& c = *arc_state.arc_cons;
  const int s = std::clamp<int>(c.state[0], 0, 2);
  LINE_STAGE& step = c.steps[s];
  const std::uint16_t k = base_kind(step);
  if (s == 0) {
    c.state[2] = c.state[3] = c.state[4] = -1;
    c.state[1] = ARC_PLANE_NONE;
    shift_then_turn(*point, nullptr, &c.to_plane);
    rigid_inverse(c.to_plane, &c.from_plane);
  }
  if (k == ARC_IN_START)
    c.state[2] = static_cast<std::int16_t>(s);
  else if (k == ARC_IN_END)
    c.state[3] = static_cast<std::int16_t>(s);
  else if (k & (ARC_IN_PASS | ARC_IN_CENTRE | ARC_IN_TANGENT | ARC_IN_THIRD))
    c.state[4] = static_cast<std::int16_t>(s);
  step.point = *point;

  if (k & ARC_IN_VALUE) {
    if (c.state[1] == ARC_PLANE_NONE) return fail(ARC_ERR_NO_PLANE), 0;
    c.state[1] = ARC_PLANE_NEXT;
  } else {
    int out = 0;
    if (!cstep_plane_check(s, c.state[1], work_normal, &c.plane, c.steps, &out)) return fail(kOffPlane), 0;
    if (out == 2) {
      c.state[1] = ARC_PLANE_WORK;
      // At the first step a plane along +z gives the frame made above.
      const D_POINT& n = c.plane.normal;
      if (s != 0 || n.x != 0 || n.y != 0 || n.z <= 0) make_frame(c);
      *frame_changed = 1;
    } else if (out == 1) {
      const int made = plane_from_inputs(c, s, final);
      if (!made) return 0;
      if (made == 1) {
        D_POINT w = *work_normal;
        vec3_normalize(&w);
        if (vec3_dot(&c.plane.normal, &w) < -geo_angle_tolerance) {
          vec3_negate(&c.plane.normal, &c.plane.normal);
          c.plane.d = -c.plane.d;
        }
        make_frame(c);
        *frame_changed = 1;
      } else if (s == 0) {
        return 1;
      }
    }
    mat4_xform_point(&c.to_plane, point, &c.local[s]);
  }
  if (s == 0) return 1;

  ARC_DATA local{};
  local.normal = {0, 0, 1};
  int result = ARC_RESULT_NONE;
  if (s == 1) {
    if ((c.state[5] & ARC_IN_CENTRE) && (c.state[5] & ARC_IN_START) && c.state[2] >= 0 && c.state[4] >= 0 &&
        c.state[1] != ARC_PLANE_NONE) {
      const D_POINT start = start_local(c);
      if (!arc_from_centre(&start, &start, &c.local[c.state[4]], 1, 0, 0, &local)) return 0;
      result = ARC_RESULT_CIRCLE;
    }
  } else if (c.state[1] != ARC_PLANE_NONE) {
    if (!build_step2(c, &result, &local)) {
      if (!geo_error) fail(GEO_TXT_NO_INTERSECTION);
      return 0;
    }
  }
  if (result == ARC_RESULT_NONE) {
    preview_add_segment(&c.steps[0].point, preview_count, preview, &c.steps[1].point);
    return 1;
  }
  *arc = local;
  mat4_xform_point(&c.from_plane, &local.centre, &arc->centre);
  mat4_xform_point(&c.from_plane, &local.start, &arc->start);
  mat4_xform_point(&c.from_plane, &local.end, &arc->end);
  arc->normal = c.plane.normal;
  *kind = result;
  return 1;
}

int arc_build_final(const D_POINT* point, const D_POINT* work_normal, int* kind, ARC_DATA* arc) {
  int count = 0, changed = 0;
  D_POINT preview[4];
  return arc_build(point, work_normal, 1, kind, arc, &count, preview, &changed);
}

int arc_measure(const D_POINT* point, std::uint16_t temp_kind, ARC_DATA* arc) {
  if (!arc_state.arc_cons) return fail(13004), 0;
  ARC_CONS& c = *arc_state.arc_cons;
  D_POINT on_plane;
  arc_point_on_plane(point, &on_plane);
  const ARC_CONS saved = c;
  const int step = c.state[0];
  cstep_set_kind(step, temp_kind);
  int kind = 0;
  const int ok = arc_build_final(&on_plane, &c.work_normal, &kind, arc) && kind >= ARC_RESULT_CIRCLE;
  c = saved;
  return ok;
}

namespace {

// The arc's start and end in the working frame.
void ends_local(const ARC_DATA& arc, D_POINT* start, D_POINT* end) {
  mat4_xform_point(&arc_state.arc_cons->to_plane, &arc.start, start);
  mat4_xform_point(&arc_state.arc_cons->to_plane, &arc.end, end);
}

}  // namespace

int arc_value_radius(const D_POINT* point, double* value) {
  ARC_DATA arc{};
  if (!arc_measure(point, ARC_IN_PASS, &arc)) return fail(ARC_ERR_RADIUS), 0;
  double r = arc.radius;
  snap_round_value(0, &r);
  if (std::fabs(r) <= geo_tolerance) return fail(ARC_ERR_RADIUS), 0;
  const ARC_CONS& c = *arc_state.arc_cons;
  const bool objects = is_object(c.steps[std::max<int>(c.state[2], 0)]) || is_object(c.steps[std::max<int>(c.state[3], 0)]);
  if (objects) {
    if (arc.sweep < 0) r = -r;
  } else {
    D_POINT s, e, x;
    ends_local(arc, &s, &e);
    mat4_xform_point(&c.to_plane, point, &x);
    const double side = (e.x - s.x) * (x.y - s.y) - (e.y - s.y) * (x.x - s.x);
    if (side < 0) r = -r;
    if (arc_state.arc_clockwise) r = -r;
  }
  *value = r;
  return 1;
}

int arc_value_chord(const D_POINT* point, double* value) {
  ARC_DATA arc{};
  if (!arc_measure(point, ARC_IN_END, &arc)) return fail(ARC_ERR_CHORD), 0;
  D_POINT s, e;
  ends_local(arc, &s, &e);
  double chord = std::hypot(e.x - s.x, e.y - s.y);
  snap_round_value(0, &chord);
  if (std::fabs(arc.sweep) > GEO_PI) chord = -chord;
  *value = chord;
  return 1;
}

int arc_value_angle(const D_POINT* point, double* value) {
  ARC_DATA arc{};
  const std::uint16_t temp = arc_state.arc_cons && arc_state.arc_cons->value_kind == 5 ? ARC_IN_THIRD : ARC_IN_END;
  if (!arc_measure(point, temp, &arc)) return fail(ARC_ERR_ANGLE), 0;
  double sweep = arc.sweep;
  snap_round_value(1, &sweep);
  *value = sweep;
  return 1;
}

namespace {

// Replaces the direction keyword of a list; list_form 1 puts 17511 before 17798.
void direction_keyword(std::int32_t* list, int list_form) {
  int n = 0;
  while (list[n] != 32767) ++n;
  for (int i = 0; i < n; ++i) {
    const std::int32_t id = std::abs(list[i]);
    if (id != ARC_KEY_CLOCKWISE && id != ARC_KEY_COUNTER && id != ARC_KEY_COUNTER2) continue;
    const int sign = list[i] < 0 ? -1 : 1;
    // Take out what stood there (17511 may be followed by 17798).
    int width = 1;
    if (id == ARC_KEY_COUNTER && i + 1 < n && std::abs(list[i + 1]) == ARC_KEY_COUNTER2) width = 2;
    std::memmove(&list[i], &list[i + width], sizeof(std::int32_t) * (n - i - width + 1));
    n -= width;
    std::int32_t put[2];
    int m = 0;
    if (!arc_state.arc_clockwise)
      put[m++] = ARC_KEY_CLOCKWISE;
    else {
      if (list_form == 1) put[m++] = ARC_KEY_COUNTER;
      put[m++] = ARC_KEY_COUNTER2;
    }
    std::memmove(&list[i + m], &list[i], sizeof(std::int32_t) * (n - i + 1));
    for (int j = 0; j < m; ++j) list[i + j] = sign * put[j];
    return;
  }
}

}  // namespace

void option_list_direction(std::int32_t* list) { direction_keyword(list, 1); }
void option_list_direction2(std::int32_t* list) { direction_keyword(list, 2); }

namespace {

// Whether the point's direction from the arc's centre falls within its sweep.
bool arc_sweeps_over(const ARC_DATA& arc, const D_POINT& p) {
  const double a = angle_of_xy(p.x - arc.centre.x, p.y - arc.centre.y);
  double from = arc.sweep >= 0 ? a - arc.start_angle : arc.start_angle - a;
  from = std::fmod(from, GEO_TWO_PI);
  if (from < 0) from += GEO_TWO_PI;
  return from <= std::fabs(arc.sweep) + geo_angle_tolerance;
}

}  // namespace

int arc_tangent_solve(const std::int32_t kinds[3], const double objects[9], const D_POINT points[3], double radius,
                      int clockwise, ARC_DATA* out) {
  std::int32_t k[3];
  double o[9];
  bool any_object = false;
  for (int i = 0; i < 3; ++i) {
    k[i] = kinds[i] ? kinds[i] : 3;
    any_object = any_object || kinds[i] != 0;
    o[3 * i] = kinds[i] ? objects[3 * i] : points[i].x;
    o[3 * i + 1] = kinds[i] ? objects[3 * i + 1] : points[i].y;
    o[3 * i + 2] = kinds[i] ? objects[3 * i + 2] : 0;
  }
  const std::int32_t* used = any_object ? k : nullptr;
  if (radius != 0) return arc_fillet_2(0, 1, radius, o, points, used, clockwise, out);
  D_POINT touch[3];
  if (!arc_tangent_3(0, 1, 2, o, points, used, 0, out, touch)) return 0;
  if (arc_sweeps_over(*out, touch[2])) return 1;
  return arc_tangent_3(0, 1, 2, o, points, used, 1, out);
}
