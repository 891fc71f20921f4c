// Small tests that the contour, intersection and polygon code share: a plane
// through two segments, dropping and restoring one axis, the crossing of a 2D
// segment with a vertical ray, and the axes of a projection along a normal.
// Nothing reports.
#pragma once

#include "geom/kernel/elem_data.h"
#include "geom/kernel/vec.h"

// The plane through A and the pair; 0 when the three points are collinear.
int plane_through_point_pair(const D_POINT* a, const LINE_DATA* pair, D_POINT* n, double* d);
// 1 when T lies in the plane through S and T's end farther from S's line, -1
// when it does not, 0 when no plane exists.
int seg_pair_plane(const LINE_DATA* s, const LINE_DATA* t, D_POINT* n, double* d);

inline D_POINT* vec3_copy(D_POINT* destination, const D_POINT* source) {
  *destination = *source;
  return destination;
}
// Axis 1 gives (y, z, 0), 2 (x, z, 0), 3 (x, y, 0); any other axis only sets z = 0.
void pt_drop_axis(const D_POINT* p, D_POINT* out, int axis);
// The inverse: the value v goes back in as coordinate axis; other axes leave out unchanged.
void pt_insert_axis(const D_POINT* p, D_POINT* out, int axis, double v);

// The segment A-B against the ray from P in +y (geo_tolerance): 0 no
// crossing, 1 the segment passes above P, 2 above at its left end, 3 above at
// its right end, 4 a vertical segment above P, -1 P on the segment.
int seg2_ray_classify(const D_POINT* a, const D_POINT* b, const D_POINT* p);
// The half-open form without tolerance: 1 crossing above, 0 none, -1 P on the
// segment's line at its x.
int seg2_ray_cross(const D_POINT* a, const D_POINT* b, const D_POINT* p);
// The two axes (0 x, 1 y, 2 z) kept when projecting along the normal.
void vec3_projection_axes(const D_POINT* n, int* first, int* second);
