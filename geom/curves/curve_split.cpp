/*
 * Cuts lines, circles and arcs at a given point, with curve_split_at choosing the routine by kind.
 * An arc's cut is found as an angle: the point is taken into the arc's own frame and its angle is
 * moved by whole turns until it lies ahead of the start angle in the sweep's direction. Inputs are
 * copied before the outputs are written, so an output may be the input record itself.
 */
#include "geom/curves/curve_split.h"

#include <cmath>

#include "geom/kernel/arc_frame.h"

double curve_angle_in_frame(const CIRCLE_DATA* circle, const D_POINT* p) {
  MAT4 to_local, to_world;
  mat4_from_frame_record(circle, &to_local, &to_world);
  D_POINT local;
  mat4_xform_point(&to_local, p, &local);
  return angle_of_xy(local.x, local.y);
}

int line_split_at(const D_POINT* p, const LINE_DATA* line, LINE_DATA* first, LINE_DATA* second) {
  if (!vec3_is_finite(p)) return 0;
  if (vec3_equal_tol(p, &line->start, geo_tolerance) || vec3_equal_tol(p, &line->end, geo_tolerance)) return 0;
  const LINE_DATA whole = *line;
  *first = {whole.start, *p};
  *second = {*p, whole.end};
  return 1;
}

void circle_open_at(const D_POINT* p, const CIRCLE_DATA* circle, ARC_DATA* out) {
  ARC_DATA arc;
  static_cast<CIRCLE_DATA&>(arc) = *circle;
  arc.start = *p;
  arc.end = *p;
  arc.start_angle = curve_angle_in_frame(circle, p);
  arc.sweep = GEO_TWO_PI;
  *out = arc;
}

int arc_split_at(const D_POINT* p, const ARC_DATA* arc, ARC_DATA* first, ARC_DATA* second) {
  // The turn loops below would never end on a non-finite angle.
  if (!vec3_is_finite(p) || !std::isfinite(arc->start_angle) || !std::isfinite(arc->sweep)) return 0;
  if (vec3_equal_tol(p, &arc->start, geo_tolerance) || vec3_equal_tol(p, &arc->end, geo_tolerance)) return 0;
  const double s = arc->start_angle;
  double c = curve_angle_in_frame(arc, p);
  // Whole turns counted at once: a loop of single turns never ends on an
  // angle too large for 2π to change it.
  if (arc->sweep >= 0) {
    // Start angle 6 and a point at angle 1: ceil(5 / 2π) is 1, so c becomes 7.283 and the first
    // sweep 1.283.
    if (c < s) c += std::ceil((s - c) / GEO_TWO_PI) * GEO_TWO_PI;
    // Rounding can leave the sum just short of s; one more turn makes up for it, and an angle too
    // large to be changed by it fails below.
    if (c < s) c += GEO_TWO_PI;
    if (c < s) return 0;
  } else {
    // The mirror case for a negative sweep: start angle 1 and a point at 6 give c = -0.283, a
    // first sweep of -1.283.
    if (c > s) c -= std::ceil((c - s) / GEO_TWO_PI) * GEO_TWO_PI;
    if (c > s) c -= GEO_TWO_PI;
    if (c > s) return 0;
  }
  ARC_DATA a = *arc, b = *arc;
  a.end = *p;
  a.sweep = c - s;
  b.start = *p;
  b.start_angle = c;
  b.sweep = arc->sweep - (c - s);
  *first = a;
  *second = b;
  return 1;
}

int curve_split_at(const D_POINT* p, int kind, const void* curve, void* first, int* first_kind, void* second,
                   int* second_kind) {
  switch (kind) {
    case GEO_KIND_LINE:
      if (!line_split_at(p, static_cast<const LINE_DATA*>(curve), static_cast<LINE_DATA*>(first),
                         static_cast<LINE_DATA*>(second)))
        return 0;
      *first_kind = *second_kind = GEO_KIND_LINE;
      return 2;
    case GEO_KIND_CIRCLE: {
      const auto* circle = static_cast<const CIRCLE_DATA*>(curve);
      if (!vec3_is_finite(p)) return 0;
      circle_open_at(p, circle, static_cast<ARC_DATA*>(first));
      *first_kind = *second_kind = GEO_KIND_ARC;
      return 1;
    }
    case GEO_KIND_ARC:
      if (!arc_split_at(p, static_cast<const ARC_DATA*>(curve), static_cast<ARC_DATA*>(first),
                        static_cast<ARC_DATA*>(second)))
        return 0;
      *first_kind = *second_kind = GEO_KIND_ARC;
      return 2;
    default:
      return 0;
  }
}
