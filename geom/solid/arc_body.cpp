#include "geom/solid/arc_body.h"

#include "geom/solid/cntr.h"

int isect_by_param_cmp(const void* a, const void* b) {
  return static_cast<const ISECT_REC*>(a)->param > static_cast<const ISECT_REC*>(b)->param ? 1 : -1;
}
int cntr_point_in_face(const CNTR*, int, const D_POINT*) { return -1; }
int geo_arc_face_intersections(CNTR*, const ARC_DATA*, int, BARR*) { return 0; }
int geo_segment_face_intersections(CNTR*, const D_POINT*, const D_POINT*, int, BARR*) { return 0; }
double arc_param_of_point(const ARC_DATA*, const D_POINT*) { return 0; }
