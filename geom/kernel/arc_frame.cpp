#include "geom/kernel/arc_frame.h"

#include <cmath>

int mat4_from_frame_record(const CIRCLE_DATA* g, MAT4* to_local, MAT4* to_world) {
  D_POINT back;
  vec3_negate(&g->centre, &back);
  mat4_identity(to_local);
  mat4_translate(to_local, &back);
  mat4_align_z_to_dir(to_local, &g->normal, 1);
  return mat4_invert(to_local, to_world);
}

void arc_to_local(const CIRCLE_DATA* g, int is_arc, ARC_DATA* local, MAT4* to_local, MAT4* to_world) {
  mat4_from_frame_record(g, to_local, to_world);
  ARC_DATA l;
  l.radius = g->radius;
  l.normal = g->normal;
  l.centre = {0, 0, 0};
  if (is_arc) {
    const auto* arc = static_cast<const ARC_DATA*>(g);
    mat4_xform_point(to_local, &arc->start, &l.start);
    mat4_xform_point(to_local, &arc->end, &l.end);
    l.start.z = 0;
    l.end.z = 0;
    l.start_angle = arc->start_angle;
    l.sweep = arc->sweep;
  } else {
    l.start = {g->radius, 0, 0};
    l.end = l.start;
    l.start_angle = 0;
    l.sweep = GEO_TWO_PI;
  }
  *local = l;
}

int arc_plane_cut_line(const CIRCLE_DATA* g, int is_arc, ARC_DATA* local, MAT4* to_local, MAT4* to_world,
                       const CIRCLE_DATA* other, double line[3]) {
  arc_to_local(g, is_arc, local, to_local, to_world);
  D_POINT n, c;
  mat4_xform_vector(to_local, &other->normal, &n);
  mat4_xform_point(to_local, &other->centre, &c);
  const double len = std::hypot(n.x, n.y);
  if (len < geo_angle_tolerance) return 0;
  line[0] = n.x / len;
  line[1] = n.y / len;
  line[2] = -vec3_dot(&n, &c) / len;
  return 1;
}
