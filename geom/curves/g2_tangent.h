// Tangent constructions on planar contour elements (CNT_PRIM points,
// segments, three-point arcs and circles): a circle or arc of a given radius
// touching two elements, and the segment touching two circles or points.
//
// Orientation: a segment's line carries its left unit normal; a circle or
// arc turning counter-clockwise is +1, clockwise -1. Nothing allocates or
// reports; a construction that has no answer gives null.
#pragma once

#include <cstdint>

#include "geom/curves/contour_prim.h"

// The element as a canonical record: *count 1 a point (x, y); 2 the line
// a x + b y + c = 0 through a segment, (a, b) its unit left normal; 3 a
// circle (centre x, y, radius). 1, or -1 for a circle or arc turning
// clockwise, or 0 for an element that has none (another kind, a segment of no
// length, three points on a line).
int g2_elem_canonical(const CNT_PRIM* elem, int* count, double out[3]);

// Flag bits of g2_tangent_circle and g2_tangent_line.
enum : int {
  G2T_FLIP_FIRST = 0x1,   // the other side of the first element
  G2T_FLIP_SECOND = 0x2,  // of the second
  G2T_OTHER = 0x4,        // the other of two solutions
  G2T_ARC = 0x8,          // an arc from the first tangent point to the second
};

// The circle of |radius| touching both elements on the sides their
// orientations give (a negative radius takes the other side of both), its
// direction flag 1 for a positive radius; with G2T_ARC the arc between the
// tangent points instead. tangent (may be null) receives the two tangent
// points. Null for a radius below the length tolerance or not finite, or
// when no such circle exists.
CNT_PRIM* g2_tangent_circle(CNT_PRIM* out, D_POINT tangent[2], const CNT_PRIM* elem1, const CNT_PRIM* elem2,
                            double radius, int flags);

// The tangent segment between two circles or points (a segment element);
// null for a line, or when the construction is missing (seam empty) or finds
// none.
CNT_PRIM* g2_tangent_line(CNT_PRIM* out, const CNT_PRIM* elem1, const CNT_PRIM* elem2, int flags);

// What the tangent constructions ask of the layers above them.
struct G2_TANGENT_SEAMS {
  // The segment touching two circles (centre x, y, radius each) with their
  // orientations (1 or -1): 1 with its ends. Filled by the drafting geometry
  // that builds dimensions; empty: g2_tangent_line answers null.
  int (*dim_build_geometry)(const double circle1[3], int dir1, const double circle2[3], int dir2, D_POINT* start,
                            D_POINT* end) = nullptr;
};
extern G2_TANGENT_SEAMS g2_tangent_seams;
