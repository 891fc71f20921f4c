// The points and the convexity of a curve object, as collected by
// obj_collect_curves (world coordinates); the plane is obj_plane_get's.
#pragma once

#include <vector>

#include "geom/kernel/vec.h"

struct ENT_HEADER;

// The curve's points in order (obj_collect_curves with tolerance 0); empty
// when it gives none.
std::vector<D_POINT> geo_curve_points(ENT_HEADER* curve);

// Whether the contour is convex, seen along obj_plane_get's normal: every
// point of the collected run on one side of each segment (within the length
// tolerance); the closing segment from the last point back to the first is
// not tested. The sides only have to agree, so either normal will do.
// 1 convex, 0 not, 2 undetermined (no plane, no points, all on one line).
int contour_convex(ENT_HEADER* object);
