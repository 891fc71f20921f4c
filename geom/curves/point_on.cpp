/*
 * Decides whether points lie on lines, circles and arcs. Circles and arcs in space are brought
 * into their own plane, where the height is tested and the rest is left to the plane test; a line
 * in space is classed directly by a segment routine. Checks that give a reason leave it in the
 * shared geo_error, and the vertex check also depends on the curve hook and the option kept in the
 * module's state.
 */
#include "geom/curves/point_on.h"

#include <cmath>

#include "core/msg/msg.h"
#include "geom/kernel/arc_frame.h"
#include "geom/kernel/geo_errors.h"
#include "geom/kernel/lines.h"

namespace {

// The plane form of elem_data_is_finite: x and y of the points.
bool elem2_is_finite(int kind, const void* elem) {
  if (kind == GEO_KIND_LINE) {
    const auto* line = static_cast<const LINE_DATA*>(elem);
    return pt2_is_finite(&line->start) && pt2_is_finite(&line->end);
  }
  // An arc is read as a circle first. ARC_DATA derives from CIRCLE_DATA, and this cast from void
  // needs that base at its start.
  const auto* circle = static_cast<const CIRCLE_DATA*>(elem);
  if (!std::isfinite(circle->radius) || !pt2_is_finite(&circle->centre)) return false;
  if (kind != GEO_KIND_ARC) return true;
  const auto* arc = static_cast<const ARC_DATA*>(elem);
  return pt2_is_finite(&arc->start) && pt2_is_finite(&arc->end) && std::isfinite(arc->start_angle) &&
         std::isfinite(arc->sweep);
}

}  // namespace

int elem_data_is_finite(int kind, const void* data, int bounded) {
  if (kind == GEO_KIND_POINT) return vec3_is_finite(static_cast<const D_POINT*>(data));
  if (kind == GEO_KIND_LINE) {
    const auto* line = static_cast<const LINE_DATA*>(data);
    return vec3_is_finite(&line->start) && vec3_is_finite(&line->end);
  }
  if (kind != GEO_KIND_CIRCLE && kind != GEO_KIND_ARC) return 1;
  const auto* circle = static_cast<const CIRCLE_DATA*>(data);
  if (!std::isfinite(circle->radius) || !vec3_is_finite(&circle->normal) || !vec3_is_finite(&circle->centre)) return 0;
  // An unbounded arc counts as its circle, so its end points and angles are not looked at.
  if (kind != GEO_KIND_ARC || !bounded) return 1;
  const auto* arc = static_cast<const ARC_DATA*>(data);
  return vec3_is_finite(&arc->start) && vec3_is_finite(&arc->end) && std::isfinite(arc->start_angle) &&
         std::isfinite(arc->sweep);
}

int arc2_point_in_range(const D_POINT* p, const ARC_DATA* arc) {
  const double t = geo_tolerance;
  const double s = arc->sweep;
  if (!std::isfinite(arc->start_angle) || !std::isfinite(s)) return 0;
  // A remainder rather than repeated turns: a huge angle must not loop for ever.
  double a = std::fmod(s >= 0 ? arc->start_angle : arc->start_angle + s, GEO_TWO_PI);
  if (a < 0) a += GEO_TWO_PI;
  // A negative sweep is turned round to run forwards from its far end. In degrees, start 30 and
  // sweep -60 give a = 330 and b = 390, and the two end points swap roles.
  const double b = a + std::fabs(s);
  const D_POINT* range_start = s >= 0 ? &arc->start : &arc->end;
  const D_POINT* range_end = s >= 0 ? &arc->end : &arc->start;
  double r = angle_of_xy(p->x - arc->centre.x, p->y - arc->centre.y);
  if (r < a) {
    if (pt2_distance(p, range_start) < t) return 1;
    // Counting the point one turn on makes a range across zero work: with a = 350 and b = 370
    // degrees a point at 5 becomes 365 and is inside.
    r += GEO_TWO_PI;
  }
  if (r > b) return pt2_distance(p, range_end) < t;
  return 1;
}

int elem2_point_on(const D_POINT* p, int kind, int on_carrier, const void* elem) {
  const double t = geo_tolerance;
  if (kind != GEO_KIND_LINE && kind != GEO_KIND_CIRCLE && kind != GEO_KIND_ARC) return 0;
  // Comparisons with NaN are false, so without this the distance tests below would let such a
  // point through.
  if (!pt2_is_finite(p) || !elem2_is_finite(kind, elem)) return 0;
  if (kind == GEO_KIND_LINE) {
    const auto* line = static_cast<const LINE_DATA*>(elem);
    const D_POINT* a = &line->start;
    const D_POINT* b = &line->end;
    if (!on_carrier) {
      double la, lb, lc;
      // A line of two equal points has no direction: only its point is on it.
      if (!line2_from_points(a, b, &la, &lb, &lc)) return pt2_distance(p, a) < t;
      if (std::fabs(la * p->x + lb * p->y + lc) >= t) return 0;
    }
    double lo, hi, v;
    // The range is compared on the axis where the segment is longer; for (0, 0) to (1, 10) that is
    // y. On the other axis an upright or level segment would have no extent to compare.
    if (std::fabs(a->y - b->y) > std::fabs(a->x - b->x)) {
      num_order_pair(a->y, b->y, &lo, &hi);
      v = p->y;
    } else {
      num_order_pair(a->x, b->x, &lo, &hi);
      v = p->x;
    }
    return lo - t < v && v < hi + t;
  }
  const auto* circle = static_cast<const CIRCLE_DATA*>(elem);
  if (!on_carrier && std::fabs(circle->radius - pt2_distance(&circle->centre, p)) >= t) return 0;
  if (kind == GEO_KIND_CIRCLE) return 1;
  return arc2_point_in_range(p, static_cast<const ARC_DATA*>(circle));
}

void elem2_filter_points(D_POINT* points, std::int16_t* count, int kind, int on_carrier, const void* elem) {
  // kept never passes i, so points move down without overwriting one still to be tested.
  std::int16_t kept = 0;
  for (int i = 0; i < *count; ++i)
    if (elem2_point_on(&points[i], kind, on_carrier, elem)) points[kept++] = points[i];
  *count = kept;
}

// With bounded set, data must really be an ARC_DATA, since its end points and angles are read.
int arc_point_on(int on_carrier, const D_POINT* p, const CIRCLE_DATA* data, int bounded) {
  if (!vec3_is_finite(p) || !elem_data_is_finite(bounded ? GEO_KIND_ARC : GEO_KIND_CIRCLE, data, bounded)) return 0;
  if (on_carrier && !bounded) return 1;
  ARC_DATA local;
  MAT4 to_local, to_world;
  elem_plane_local(data, bounded, &local, &to_local, &to_world);
  D_POINT q;
  mat4_xform_point(&to_local, p, &q);
  // The local z is the height over the element's plane, tested for a bounded arc even when
  // on_carrier is set.
  if (std::fabs(q.z) >= geo_tolerance) return 0;
  return elem2_point_on(&q, bounded ? GEO_KIND_ARC : GEO_KIND_CIRCLE, on_carrier, &local);
}

int line_point_on(const D_POINT* p, const LINE_DATA* line, int bounded) {
  if (!vec3_is_finite(p) || !elem_data_is_finite(GEO_KIND_LINE, line, bounded)) return 0;
  int code = 0;
  geo_point_on_segment(p, &line->start, &line->end, &code);
  // Codes 1 to 3 lie on the segment; 4 lies on the line beyond it and counts only when unbounded.
  return (code >= 1 && code <= 3) || (code == 4 && !bounded);
}

int elem_point_on(int on_carrier, const D_POINT* p, int type, const void* data, int bounded) {
  switch (type) {
    case GEO_KIND_LINE: return line_point_on(p, static_cast<const LINE_DATA*>(data), bounded);
    // Passing 0 for bounded keeps the arc fields, which a circle does not have, unread.
    case GEO_KIND_CIRCLE: return arc_point_on(on_carrier, p, static_cast<const CIRCLE_DATA*>(data), 0);
    case GEO_KIND_ARC: return arc_point_on(on_carrier, p, static_cast<const ARC_DATA*>(data), bounded);
    default: return 0;
  }
}

D_POINT* elem_vertex_on_checked(const D_POINT* points, int n, const void* curve, int type, const void* data,
                                int bounded, D_POINT* out) {
  if (curve) {
    if (!curves_seams.geo_curve_vertex) return nullptr;
    curves_seams.geo_curve_vertex(curve, points, n, out);
  } else {
    *out = points[n];
  }
  // With the carrier flag set, a full circle asks only for finite data and an arc for its plane
  // and range. A line ignores the flag and is tested in full.
  if (elem_point_on(1, out, type, data, bounded)) return out;
  if (curves_state.opt_accept_off_element) {
    msg_show(GEO_TXT_OFF_ELEMENT, nullptr, 1);
    return out;
  }
  geo_error = GEO_TXT_OFF_ELEMENT;
  return nullptr;
}

int line_check_length(const LINE_DATA* line) {
  if (!vec3_equal_tol(&line->start, &line->end, geo_tolerance)) return 1;
  geo_error = GEO_TXT_NULL_LINE;
  return 0;
}

int arc_check_shape(const CIRCLE_DATA* data, int* is_arc) {
  const double t = geo_tolerance;
  if (data->radius < t) {
    geo_error = GEO_TXT_ARC_RADIUS;
    return 0;
  }
  if (!*is_arc) return 1;
  const auto* arc = static_cast<const ARC_DATA*>(data);
  if (std::fabs(arc->sweep) >= GEO_TWO_PI) {
    *is_arc = 0;
    return 1;
  }
  if (vec3_equal_tol(&arc->start, &arc->end, t)) {
    // Coinciding ends fit both a full turn and almost none, so the sweep decides: 6.2 radians
    // becomes a full circle, 0.01 is refused.
    if (std::fabs(arc->sweep) >= GEO_PI) {
      *is_arc = 0;
      return 1;
    }
    geo_error = GEO_TXT_ARC_SHAPE;
    return 0;
  }
  return 1;
}
