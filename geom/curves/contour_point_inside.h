// The planar point-in-contour test by a ray in +y.
#pragma once

#include "geom/kernel/vec.h"

// The point against the closed polygon pts[0..count-1] (the last point may
// repeat the first), both seen along the normal: 1 inside, -1 outside, 0 on
// the contour within the length tolerance (13004 shown) or fewer than three
// points. A ray through a vertex counts once where the contour goes on to
// the other side and not at all where it turns back.
int contour_point_inside_chain(const D_POINT* point, const D_POINT* pts, int count, const D_POINT* normal);
