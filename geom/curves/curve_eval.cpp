/*
 * Turns arcs, circles and splines into points. The arc routines share one context,
 * curves_state.arc_shared_eval: a preparation fills it with the local record and both matrices,
 * and the evaluation, conversion and angle calls after it read whichever curve was prepared last.
 * The spline walk keeps its place in g_walk, so a begin call must come before the next calls and
 * two walks cannot be interleaved. contour_from_element samples arcs through an evaluator of its
 * own and splines through that walk.
 */
#include "geom/curves/curve_eval.h"

#include <cmath>
#include <cstring>

void arc_prepare_eval(const CIRCLE_DATA* data, int kind) {
  // Kind 2 leaves the context as it stands, so later calls go on reading the curve prepared
  // before.
  if (kind == 2) return;
  arc_to_local(data, kind != 0, &curves_state.arc_shared_eval.local, &curves_state.arc_shared_eval.to_local,
               &curves_state.arc_shared_eval.to_world);
}

void arc_eval_current(double t, D_POINT* out) { arc_point_at(&curves_state.arc_shared_eval, t, out); }
void arc_local_to_world(const D_POINT* p, D_POINT* out) {
  mat4_xform_point(&curves_state.arc_shared_eval.to_world, p, out);
}
void arc_world_to_local(const D_POINT* p, D_POINT* out) {
  mat4_xform_point(&curves_state.arc_shared_eval.to_local, p, out);
}
void arc_current_matrix(MAT4* out) { *out = curves_state.arc_shared_eval.to_world; }

namespace {

// The polar angle of a world point in the shared frame, in [0, 2 pi).
double cev_local_angle(const D_POINT* p) {
  D_POINT l;
  arc_world_to_local(p, &l);
  double a = std::atan2(l.y, l.x);
  // Rounding can put a point of the x axis slightly below it. Without this snap an angle of -1e-7
  // would gain 2 pi and come out as almost a whole turn instead of 0.
  if (std::fabs(a) < 1e-6) a = 0;
  if (a < -1e-6) a += GEO_TWO_PI;
  return a;
}

}  // namespace

void arc_update_angle(ARC_DATA* arc) {
  arc_prepare_eval(arc, 1);
  arc->start_angle = cev_local_angle(&arc->start);
  // The context was prepared before this angle was known, so its own record has to be brought up
  // to date too.
  curves_state.arc_shared_eval.local.start_angle = arc->start_angle;
}

void arc_update_end_angle(ARC_DATA* arc) {
  arc_update_angle(arc);
  double b = cev_local_angle(&arc->end);
  // Keeps the sweep from going negative: a start at 3 pi / 2 and an end at pi / 2 give b = 5 pi /
  // 2 and a sweep of pi. Ends at the same angle give 0, not a full turn.
  if (b < arc->start_angle) b += GEO_TWO_PI;
  arc->sweep = b - arc->start_angle;
  curves_state.arc_shared_eval.local.sweep = arc->sweep;
}

int arc_record_transform(CIRCLE_DATA* data, const MAT4* m, int kind) {
  D_POINT centre, normal;
  mat4_xform_point(m, &data->centre, &centre);
  mat4_xform_normal(m, &data->normal, &normal);
  // Nothing in the record has been written yet, so failing here leaves the curve as it was.
  if (!vec3_normalize(&normal)) return 0;
  if (kind == 1) {
    auto* arc = static_cast<ARC_DATA*>(data);
    D_POINT s, e;
    mat4_xform_point(m, &arc->start, &s);
    mat4_xform_point(m, &arc->end, &e);
    arc->centre = centre;
    arc->normal = normal;
    arc->start = s;
    arc->end = e;
    arc->radius = vec3_distance(&s, &centre);
    const double sweep = arc->sweep;
    arc_update_angle(arc);
    arc->sweep = sweep;
    return 1;
  }
  // A rim point: the centre plus the radius along a direction across the normal.
  D_POINT across = std::fabs(data->normal.x) < 0.9 ? D_POINT{1, 0, 0} : D_POINT{0, 1, 0};
  // The axis is chosen so that it is never nearly parallel to a unit normal: with |x| below 0.9
  // the cross product with the x axis is at least about 0.43 long, and otherwise the y axis is far
  // enough off.
  D_POINT u;
  vec3_cross(&data->normal, &across, &u);
  if (!vec3_normalize(&u)) return 0;
  const D_POINT rim = {data->centre.x + data->radius * u.x, data->centre.y + data->radius * u.y,
                       data->centre.z + data->radius * u.z};
  D_POINT rim2;
  mat4_xform_point(m, &rim, &rim2);
  // Written only now, because the rim point above needs the old centre, normal and radius.
  data->centre = centre;
  data->normal = normal;
  data->radius = vec3_distance(&rim2, &centre);
  return 1;
}

int arc_from_three_points3d(const D_POINT* p1, const D_POINT* p2, const D_POINT* p3, ARC_DATA* out) {
  D_POINT n;
  if (!vec3_plane_normal(p1, p2, p3, &n) || !vec3_normalize(&n)) return 0;
  CIRCLE_DATA frame{};
  frame.normal = n;
  frame.centre = *p1;
  MAT4 to_local, to_world;
  if (!mat4_from_frame_record(&frame, &to_local, &to_world)) return 0;
  D_POINT q[3];
  const D_POINT* p[3] = {p1, p2, p3};
  for (int i = 0; i < 3; ++i) {
    mat4_xform_point(&to_local, p[i], &q[i]);
    // The plane runs through all three points, so what remains in z is rounding.
    q[i].z = 0;
  }
  ARC_DATA local;
  // The last test: out is written only after it, so a failed call leaves it untouched.
  if (!arc_from_3points(&q[0], &q[1], &q[2], &local)) return 0;
  // The frame's turn depends on the normal only: the plane angles carry over.
  out->radius = local.radius;
  out->normal = n;
  mat4_xform_point(&to_world, &local.centre, &out->centre);
  out->start = *p1;
  out->end = *p3;
  out->start_angle = local.start_angle;
  out->sweep = local.sweep;
  return 1;
}

namespace {

// The state of the one running walk. Span i lies between interpolation points i and i + 1; first
// and last are span numbers, so last is one less than the highest point of the walk. counter tells
// how many steps have been taken in the current span.
struct CurveEvalWalk {
  std::int32_t current = 0;
  int direction = 0;  // +1, -1; 0 finished
  std::int32_t first = 0, last = 0;
  int sub_count = 0;  // interior points of the span
  double step = 0;
  int counter = 0;
} g_walk;

// The interpolation points: the fit points, or for a control-point form as
// many curve points at even parameters as it has control points.
std::int32_t cev_count(const SPLINE* s) { return s->fit_points && s->fit_count > 0 ? s->fit_count : s->ctrl_count; }

double cev_knot(const SPLINE* s, std::int32_t i) {
  const std::int32_t n = cev_count(s);
  if (i >= n) return 1;
  if (s->fit_points && s->fit_count > 0 && s->params) return s->params[i];
  // Five control points give 0, 0.25, 0.5, 0.75 and 1; a single one gives 0 without dividing by
  // zero.
  return n > 1 ? static_cast<double>(i) / (n - 1) : 0;
}

D_POINT cev_point(const SPLINE* s, std::int32_t i) {
  const std::int32_t n = cev_count(s);
  if (n <= 0) return {0, 0, 0};
  // Wraps the index in both directions: with 5 points, -1 gives 4 and 5 gives 0.
  i = ((i % n) + n) % n;
  if (s->fit_points && s->fit_count > 0) return s->fit_points[i];
  double xyz[3];
  curve_point_at(s, cev_knot(s, i), xyz, 0);
  return {xyz[0], xyz[1], xyz[2]};
}

// The span change: the interpolation point reached, then the next span set up.
void cev_span(const SPLINE* s, D_POINT* out) {
  // Forwards a span is entered at its lower point, backwards at its upper one. Over points 0 to 4
  // forwards, current goes from -1 to 0 and gives point 0; after span 3 it becomes 4, gives point
  // 4 and, being past last, ends the walk.
  g_walk.current += g_walk.direction;
  *out = cev_point(s, g_walk.direction > 0 ? g_walk.current : g_walk.current + 1);
  if (g_walk.current < g_walk.first || g_walk.current > g_walk.last) {
    g_walk.direction = 0;
    return;
  }
  if (cev_count(s) < 3) {
    g_walk.sub_count = 15;
    g_walk.step = 1.0 / 16;
  } else {
    const double d = cev_knot(s, g_walk.current + 1) - cev_knot(s, g_walk.current);
    // A span of length 0.25 gets 15 + 2 = 17 inner points and so 18 steps of 0.25 / 18.
    g_walk.sub_count = 15 + static_cast<int>(std::floor(10 * d));
    g_walk.step = d / (g_walk.sub_count + 1);
  }
  g_walk.counter = 0;
}

}  // namespace

int spline_walk_begin(const SPLINE* s, std::int32_t start, std::int32_t end, D_POINT* out) {
  const std::int32_t n = cev_count(s);
  if (n < 1) {
    g_walk.direction = 0;
    return 0;
  }
  auto clamp = [n](std::int32_t i) { return i < 0 ? 0 : i > n - 1 ? n - 1 : i; };
  if ((s->flags & SPL_CLOSED) && std::abs(end - start) >= n - 1) {
    // A request that covers a closed spline becomes the whole run in the same direction: with n =
    // 5, 2 to 6 turns into 0 to 4, and 6 to 2 into 4 to 0. The next line reads the new start, so
    // the order matters.
    start = start <= end ? 0 : n - 1;
    end = start ? 0 : n - 1;
  } else {
    start = clamp(start);
    end = clamp(end);
  }
  g_walk.first = start < end ? start : end;
  g_walk.last = (start > end ? start : end) - 1;
  g_walk.direction = end > start ? 1 : end < start ? -1 : 0;
  if (!g_walk.direction) {
    *out = cev_point(s, start);
    return 1;
  }
  // Set one span outside the range, since cev_span steps before it gives a point.
  g_walk.current = g_walk.direction > 0 ? g_walk.first - 1 : g_walk.last + 1;
  cev_span(s, out);
  return 1;
}

int spline_walk_all(const SPLINE* s, double, int reverse, D_POINT* out) {
  const std::int32_t n = cev_count(s);
  return reverse ? spline_walk_begin(s, n - 1, 0, out) : spline_walk_begin(s, 0, n - 1, out);
}

int spline_walk_next(const SPLINE* s, D_POINT* out, int* span_end) {
  if (!g_walk.direction) return 0;
  const int old = g_walk.counter++;
  // The inner points are used up: the interpolation point itself comes next, and cev_span sets up
  // the span behind it.
  if (g_walk.counter > g_walk.sub_count) {
    if (span_end) *span_end = 1;
    cev_span(s, out);
    return 1;
  }
  if (span_end) *span_end = 0;
  const double k = cev_knot(s, g_walk.current);
  // Inner points count up from the lower knot or down from the upper end: with 15 of them,
  // backwards gives 15 steps above k first and 1 step above k last.
  const double t =
      g_walk.direction > 0 ? k + g_walk.counter * g_walk.step : k + (g_walk.sub_count - old) * g_walk.step;
  double xyz[3];
  curve_point_at(s, t, xyz, 0);
  *out = {xyz[0], xyz[1], xyz[2]};
  return 1;
}

int spline_walk_next_alt(const SPLINE* s, D_POINT* out, int* span_end) { return spline_walk_next(s, out, span_end); }

int contour_from_element(const CNT_PRIM* e, BARR* points) {
  auto add = [points](const D_POINT& p) {
    const D_POINT q = {p.x, p.y, 0};
    return barr_append(points, &q) != 0;
  };
  switch (e->kind) {
    case CNTP_POINT:
      return add(e->g.point);
    case CNTP_LINE:
      return add(e->g.line.start) && add(e->g.line.end);
    default:
      break;
  }
  GEO_ELEM g;
  if (!cntprim_to_elem(e, &g)) return 0;
  int ok = 1;
  if (g.type == GEO_KIND_ARC || g.type == GEO_KIND_CIRCLE) {
    ARC_EVAL eval;
    const int n = arc_local_matrix(&eval, &g.data.circle, g.type == GEO_KIND_ARC ? 1 : 0, 0.2);
    if (n < 1) ok = 0;
    // n steps need n + 1 points, so both ends are included.
    for (int i = 0; ok && i <= n; ++i) {
      D_POINT p;
      arc_point_at(&eval, static_cast<double>(i) / n, &p);
      ok = add(p);
    }
  } else if (g.type == GEO_KIND_SPLINE) {
    SPLINE s;
    if (!spline_from_object_data(&g.data.spline, &s)) {
      ok = 0;
    } else {
      D_POINT p;
      // The walk hands over its first point at the start, so it is added before the loop asks for
      // more.
      ok = spline_walk_all(&s, 0.2, 0, &p) && add(p);
      int span_end;
      while (ok && spline_walk_next(&s, &p, &span_end)) ok = add(p);
      spline_free(&s);
    }
  } else {
    ok = 0;
  }
  // From the conversion on, every path comes through here to release g. Points added before a
  // failure stay in the array.
  geo_elem_free(&g);
  return ok;
}

void curve_set_max_step(double d) {
  d = std::fabs(d);
  // The sign is dropped, and a step below 1000 tolerances is stored as 0.
  curves_state.curve_max_step = d < 1000 * geo_tolerance ? 0 : d;
}

void points_min_max_dist(const BARR* points, double* min, double* max) {
  if (!points || points->element_size < static_cast<std::int32_t>(sizeof(D_POINT))) return;
  D_POINT prev{};
  for (std::int32_t i = 0; i < points->count; ++i) {
    D_POINT p;
    std::memcpy(&p, barr_at(points, i), sizeof p);
    if (i > 0) {
      const double d = vec3_distance(&prev, &p);
      // Both limits are only tightened against what the caller put in, so they must be set
      // beforehand; fewer than two points leave them unchanged.
      if (d < *min) *min = d;
      if (d > *max) *max = d;
    }
    prev = p;
  }
}
