// The tangent arc of a given radius in the corner of two straight segments,
// in the plane the corner spans.
//
// Nothing allocates or reports; a failure answers its code and leaves the
// output partly written.
#pragma once

#include "geom/kernel/elem_data.h"

// The fillet codes: 0 made.
enum : int {
  FILLET_OK = 0,
  FILLET_NO_PLANE = 4,       // A, P and B are collinear
  FILLET_DEGENERATE = 5,     // a segment has no direction
  FILLET_NO_INTERSECT = 8,   // the offset lines could not be intersected
  FILLET_NO_MEET = 9,        // they do not meet
  FILLET_NO_TANGENT_1 = 10,  // no tangent point on the first line
  FILLET_NO_TANGENT_2 = 11,  // nor on the second
  FILLET_NO_ARC = 12,        // no arc, or one whose ends coincide
};

// The arc of radius r tangent to the lines A-P and P-B inside their corner
// at P, running from the tangent point on A-P to the one on P-B; its normal is
// that of the plane through A, P and B in that order. A radius that is not
// finite or not positive gives FILLET_NO_ARC.
int fillet_arc_compute(const D_POINT* a, double r, const D_POINT* b, const D_POINT* p, ARC_DATA* out);
