// The plane and the convexity of a curve object's points, as collected by
// obj_collect_curves (world coordinates).
#pragma once

#include <vector>

#include "geom/kernel/vec.h"

struct ENT_HEADER;

// The curve's points in order (obj_collect_curves with tolerance 0); empty
// when it gives none.
std::vector<D_POINT> geo_curve_points(ENT_HEADER* curve);

// The plane of the curve's points: a, b, c, d of a x + b y + c z + d = 0
// with (a, b, c) a unit normal (Newell's, so a closed contour turning
// counter-clockwise about it; for an open curve the widest cross product).
// 1 a plane; 2 the points lie on one line; -1 they lie in no plane (plane
// unset for both); 0 when the curve gives no points.
int geo_curve_plane(ENT_HEADER* curve, double plane[4]);

// Whether the contour is convex, seen along its normal: every point of the
// collected run on one side of each segment (within the length tolerance);
// the closing segment from the last point back to the first is not tested.
// 1 convex, 0 not, 2 undetermined (no plane, no points).
int contour_convex(ENT_HEADER* object);
