// Points of circles, arcs and segments under the cursor.
#include "input/cursor_points.h"

#include <cmath>

#include "geom/curves/intersect.h"
#include "geom/curves/point_on.h"
#include "geom/kernel/lines.h"
#include "input/snap/snap_points.h"
#include "render/views/view_coords.h"

namespace {

constexpr int kNoLength = 13150, kRadiusTooSmall = 13151, kBadArc = 13152;
constexpr double kEdgeOn = 1e-6;

}  // namespace

void arc_plane_point_under_cursor(const CIRCLE_DATA* g, int is_arc, const D_POINT* cursor, D_POINT* world,
                                  D_POINT* local, ARC_DATA* local_arc, MAT4* to_local, MAT4* to_world) {
  arc_to_local(g, is_arc, local_arc, to_local, to_world);
  D_POINT c, tip, n;
  // The normal is converted as the difference of two converted points, the centre and the tip of
  // the normal, so the view's origin drops out.
  const D_POINT end{g->centre.x + g->normal.x, g->centre.y + g->normal.y, g->centre.z + g->normal.z};
  view_world_to_view(&g->centre, &c);
  view_world_to_view(&end, &tip);
  vec3_sub(&tip, &c, &n);
  vec3_normalize(&n);
  if (std::fabs(n.z) >= kEdgeOn) {
    // Solves the plane's equation for the depth under the cursor. With the centre at the view's
    // origin, n = (0.6, 0, 0.8) and the cursor at x = 4, z is -0.6 * 4 / 0.8 = -3. The edge-on
    // test above keeps n.z from being a divisor near zero.
    const D_POINT on{cursor->x, cursor->y, c.z - (n.x * (cursor->x - c.x) + n.y * (cursor->y - c.y)) / n.z};
    view_view_to_world(&on, world);
    mat4_xform_point(to_local, world, local);
    return;
  }
  // Edge-on: the cursor's view line through the circle's frame.
  const double r = g->radius;
  // Two points a radius before and behind the cursor give the view line. In the circle's frame its
  // x and y form a 2D line to cut with the circle about the origin.
  D_POINT a{cursor->x, cursor->y, cursor->z - r}, b{cursor->x, cursor->y, cursor->z + r}, wa, wb, la, lb;
  view_view_to_world(&a, &wa);
  view_view_to_world(&b, &wb);
  mat4_xform_point(to_local, &wa, &la);
  mat4_xform_point(to_local, &wb, &lb);
  double lx, ly, lc;
  D_POINT hits[2];
  int count = 0;
  if (line2_from_points(&la, &lb, &lx, &ly, &lc)) {
    const double len = std::hypot(lx, ly);
    // The coefficients are divided by the normal's length, giving the intersection a line with a
    // unit normal.
    if (len > 0) count = geo2d_line_circle_intersect(lx / len, ly / len, lc / len, 0, 0, r, hits);
  }
  for (int i = 0; i < count; ++i) {
    if (is_arc && !arc2_point_in_range(&hits[i], local_arc)) continue;
    *local = hits[i];
    mat4_xform_point(to_world, local, world);
    return;
  }
  view_view_to_world(cursor, world);
  mat4_xform_point(to_local, world, local);
}

D_POINT* arc_point_under_cursor(const CIRCLE_DATA* g, int is_arc, const D_POINT* cursor, D_POINT* out) {
  // Written as a negated comparison so that a radius that is not a number is refused too.
  if (!(g->radius >= geo_tolerance)) {
    geo_error = kRadiusTooSmall;
    return nullptr;
  }
  ARC_DATA arc{};
  if (is_arc) {
    // With is_arc set, g must really point to an ARC_DATA, since the cast is unchecked. The work
    // is done on a copy, and a closed arc continues as a circle.
    arc = *static_cast<const ARC_DATA*>(g);
    if (vec3_equal_tol(&arc.start, &arc.end, geo_tolerance)) {
      if (std::fabs(arc.sweep) < GEO_PI) {
        geo_error = kBadArc;
        return nullptr;
      }
      is_arc = 0;
    }
  } else {
    static_cast<CIRCLE_DATA&>(arc) = *g;
  }
  D_POINT world, local;
  ARC_DATA local_arc;
  MAT4 to_local, to_world;
  arc_plane_point_under_cursor(&arc, is_arc, cursor, &world, &local, &local_arc, &to_local, &to_world);
  D_POINT on;
  switch (circle_radial_point(1, &arc, is_arc, &world, &on)) {
    case -1: *out = g->centre; break;
    case 0: {
      // Off the arc: the end that the view shows nearer the cursor.
      D_POINT s, e;
      // The ends are compared in view x and y, because the cursor is given there; an equal
      // distance takes the start.
      view_world_to_view(&arc.start, &s);
      view_world_to_view(&arc.end, &e);
      *out = pt2_distance(&s, cursor) <= pt2_distance(&e, cursor) ? arc.start : arc.end;
      break;
    }
    default: *out = on;
  }
  return out;
}

int segment_point_under_cursor(const D_POINT* s, const D_POINT* e, const CURSOR_DEPTH* cursor, D_POINT* out) {
  if (vec3_distance(s, e) < geo_tolerance) {
    geo_error = kNoLength;
    return 0;
  }
  D_POINT sv, ev;
  view_world_to_view(s, &sv);
  view_world_to_view(e, &ev);
  double a, b, c;
  if (line2_from_points(&sv, &ev, &a, &b, &c) && pt2_distance(&sv, &ev) >= geo_tolerance) {
    // The perpendicular through the cursor meets the segment's line at f.
    const double pc = -(b * cursor->point.x - a * cursor->point.y);
    D_POINT f;
    if (!line2_intersect(a, b, c, b, -a, pc, &f)) return 0;
    const double se = pt2_distance(&sv, &ev), sf = pt2_distance(&sv, &f), fe = pt2_distance(&f, &ev);
    // Both distances within the segment's length mean f lies between the ends. In that example sf
    // = 4 and fe = 6 against se = 10, so t = 0.4 is applied to the world ends. With f at x = 12,
    // sf is too long and the nearer end is taken.
    if (sf <= se + geo_tolerance && fe <= se + geo_tolerance) {
      const double t = sf / se;
      *out = {s->x + t * (e->x - s->x), s->y + t * (e->y - s->y), s->z + t * (e->z - s->z)};
    } else {
      *out = sf <= fe ? *s : *e;
    }
    return 1;
  }
  // Seen end-on: the depth decides.
  double lo, hi;
  num_order_pair(sv.z, ev.z, &lo, &hi);
  // The bounds are strict: a depth equal to an end's takes the other branch and returns that end
  // exactly, without a trip through the view matrices.
  if (lo < cursor->depth && cursor->depth < hi) {
    const D_POINT at{sv.x, sv.y, cursor->depth};
    view_view_to_world(&at, out);
  } else {
    *out = std::fabs(sv.z - cursor->depth) < std::fabs(ev.z - cursor->depth) ? *s : *e;
  }
  return 1;
}
