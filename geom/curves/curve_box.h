// Exact boxes of curves under an affine transform: an arc or a circle from
// its frame (its ends and, along each axis, the angles at which it turns
// back), and rational Bézier pieces and clamped rational B-splines by
// subdividing their control nets until the net lies within the box of what
// the curve reaches (1e-10 of the piece's size). Each routine grows the box
// (minimum, maximum) by the curve under m (null: none); nothing else is read
// or written.
//
// A net with a weight that is not positive, or a point or knot that is not
// finite, has no box of this kind: 0 and the box is left as it was, for the
// caller to measure another way. Knots must be clamped (the first and last
// degree + 1 equal) and non-decreasing, no inner knot more than degree times.
#pragma once

#include "geom/curves/spline.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/mat4.h"

// The circle's whole turn, or the arc from its start over its sweep; 0 for a
// radius or a point that is not finite.
int arc_box_grow(const CIRCLE_DATA* data, int is_arc, const MAT4* m, D_POINT box[2]);
// One piece: its points Cartesian with their weights.
int bezier_box_grow(const BEZIER_PIECE* piece, const MAT4* m, D_POINT box[2]);
// n homogeneous control points (x·w, y·w, z·w, w) of degree p and their
// n + p + 1 knots.
int nurbs_box_grow(const HPOINT* ctrl, int n, int p, const double* knots, const MAT4* m, D_POINT box[2]);
