// The line touching two circles in the plane, for the line construction that
// picks two circles near the wanted touch points (or one circle and a point
// while keeping the side on which the line passes the first circle).
//
// A circle is a D_POINT whose x and y are the centre and whose z is the
// radius. Results are the two touch points with z = 0.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

// The line touching circle 0 with signed radius signs[0] * r0 and circle 1
// with signs[1] * r1 (signs -1 or +1). 1, or 0 when there is none.
int tangent_two_circles(const D_POINT circles[2], const std::int16_t signs[2], D_POINT result[2]);

// Of the four sign pairs, the tangent whose touch points lie nearest to the
// two picks (sum of the 2D distances). 1 when one was found.
int tangent_near_points(const D_POINT circles[2], const D_POINT picks[2], D_POINT result[2]);

// Of the tangents passing circle 0 on the side recorded in picks[0].z (see
// tangent_side_record), the one whose second touch point lies nearest to
// picks[1]. 1 when one was found.
int tangent_by_side(const D_POINT circles[2], const D_POINT picks[2], D_POINT result[2]);

// Records in picks[0].z the side of circle's centre relative to the line
// from picks[0] to picks[1]: the z of (p0 - c) x (p1 - p0).
void tangent_side_record(const D_POINT* circle, D_POINT picks[2]);

// tangent_by_side when by_side is set, else tangent_near_points. No tangent:
// geo_error 13183 and 0; touch points that coincide within the length
// tolerance: geo_error 13195 and 0; otherwise 1.
int tangent_line_check(int by_side, const D_POINT circles[2], const D_POINT picks[2], D_POINT result[2]);
