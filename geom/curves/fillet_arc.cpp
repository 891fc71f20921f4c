/*
 * Rounds the corner at P in a flat frame whose z axis is the normal of the plane A-P-B. Both lines
 * are shifted left by the radius, and the crossing of the shifted lines is the arc's centre.
 * Perpendiculars from that centre give the tangent points, and the finished arc is carried back to
 * world coordinates. Each stage has its own failure code, and *out is written only after all of
 * them succeed.
 */
#include "geom/curves/fillet_arc.h"

#include <cmath>
#include <cstdint>

#include "geom/curves/arc_construct.h"
#include "geom/curves/curve_eval.h"
#include "geom/curves/intersect.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/mat4.h"

namespace {

// The foot of the perpendicular from C on the line a x + b y + c = 0.
int fa_foot(double a, double b, double c, const D_POINT* centre, D_POINT* out) {
  return line2_intersect(a, b, c, -b, a, b * centre->x - a * centre->y, out);
}

}  // namespace

int fillet_arc_compute(const D_POINT* a, double r, const D_POINT* b, const D_POINT* p, ARC_DATA* out) {
  if (!std::isfinite(r) || r <= 0) return FILLET_NO_ARC;
  D_POINT normal;
  double d;
  if (!plane_from_3_points(a, p, b, &normal, &d)) return FILLET_NO_PLANE;
  MAT4 to_local, to_world;
  mat4_identity(&to_local);
  if (!mat4_align_z_to_dir(&to_local, &normal, 0) || !mat4_invert(&to_local, &to_world)) return FILLET_NO_PLANE;
  D_POINT la, lp, lb;
  mat4_xform_point(&to_local, a, &la);
  mat4_xform_point(&to_local, p, &lp);
  mat4_xform_point(&to_local, b, &lb);
  // One shared height removes the rounding differences between the three z values, since the 3D
  // intersection below needs coplanar lines.
  const double zm = (la.z + lp.z + lb.z) / 3;
  // Both unit normals point left of A→P and P→B: into the corner, as the
  // plane's normal makes the path turn left at P.
  double a1, b1, c1, a2, b2, c2;
  if (!line2_from_points(&la, &lp, &a1, &b1, &c1) || !line2_from_points(&lp, &lb, &a2, &b2, &c2))
    return FILLET_DEGENERATE;
  const LINE_DATA off1{{la.x + r * a1, la.y + r * b1, zm}, {lp.x + r * a1, lp.y + r * b1, zm}};
  const LINE_DATA off2{{lp.x + r * a2, lp.y + r * b2, zm}, {lb.x + r * a2, lb.y + r * b2, zm}};
  D_POINT meet[2];
  std::int16_t count = 0;
  // The zeros leave both lines unbounded, so the centre may lie beyond the ends of the segments.
  // With A (0,0), P (10,0), B (10,10) and r = 2, the lines y = 2 and x = 8 meet at (8,2), and the
  // tangent points become (8,0) and (10,2).
  if (!geo_intersect_pair(2, &off1, 0, 2, &off2, 0, meet, &count)) return FILLET_NO_INTERSECT;
  if (count < 1) return FILLET_NO_MEET;
  D_POINT centre = meet[0];
  if (count > 1 && pt2_distance(&meet[1], &lp) < pt2_distance(&meet[0], &lp)) centre = meet[1];
  centre.z = zm;
  D_POINT t1, t2;
  if (!fa_foot(a1, b1, c1, &centre, &t1)) return FILLET_NO_TANGENT_1;
  if (!fa_foot(a2, b2, c2, &centre, &t2)) return FILLET_NO_TANGENT_2;
  t1.z = t2.z = zm;
  ARC_DATA arc{};
  arc.normal = {0, 0, 1};
  if (!arc_from_centre(&t1, &t2, &centre, 1, 0, 0, &arc)) return FILLET_NO_ARC;
  if (vec3_equal_tol(&arc.start, &arc.end, geo_tolerance)) return FILLET_NO_ARC;
  // Kept from the local frame and put back after arc_update_angle, so that call has no say in the
  // final sweep.
  const double sweep = arc.sweep;
  mat4_xform_point(&to_world, &centre, &arc.centre);
  mat4_xform_point(&to_world, &t1, &arc.start);
  mat4_xform_point(&to_world, &t2, &arc.end);
  arc.normal = normal;
  arc_update_angle(&arc);
  arc.sweep = sweep;
  *out = arc;
  return FILLET_OK;
}
