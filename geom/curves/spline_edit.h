// Changing a spline one point at a time: moving, inserting, dropping and
// deleting fit or control points, closing and opening, tangents at fit points,
// weights of control points, the degree and the direction. Each operation
// works on the record in place and leaves its derived arrays current, so the
// caller can redraw at once. In the fit form the fit points and tangents are
// edited and interpolated again; in the control-point form the control points
// (and the knots where needed) are edited and the display points recomputed,
// keeping the knots while their count fits the control points.
//
// Indices are 16-bit and checked; results are 1 (done) or 0 (refused or
// failed). Refusals are silent except spline error 6 (a deletion whose
// neighbours coincide), spline error 4 (closing a closed spline, opening an
// open one) and text 12624 (closing fewer than 3 points). A refused move or
// delete leaves the record as it was.
#pragma once

#include "geom/curves/spline.h"

// Degrees a spline may be given (spline_set_degree refuses others).
constexpr int SPL_EDIT_MAX_DEGREE = 9;

int spline_move_point(SPLINE* s, int i, const D_POINT* point);
// Inserts before point i (1..count - 1). Control-point form: a knot where the
// point falls between control points i - 1 and i (the new control point is
// the one the insertion makes). Fit form: the point of the curve as it is
// nearest to the given one becomes fit point i.
int spline_insert_point(SPLINE* s, int i, const D_POINT* point);
// Removes the first (which 0) or the last point.
int spline_drop_end_point(SPLINE* s, int which);
int spline_delete_point(SPLINE* s, int i);
// Deletes control point i after isolating it between two new knots.
int spline_remove_point(SPLINE* s, int i);
int spline_close(SPLINE* s);
// Opens a closed spline after point n: point n + 1 comes first, n last.
int spline_open(SPLINE* s, int n);
// Tangents of fit points (the control-point form has none: 1, nothing done).
int spline_set_tangent(SPLINE* s, int i, const D_POINT* v);
int spline_clear_tangent(SPLINE* s, int i);
// The weight of control point i, its position kept (fit form: 1, nothing done).
int spline_set_weight(SPLINE* s, int i, double w);
// A knot at the parameter of point i, up to multiplicity degree.
int spline_knot_at_point(SPLINE* s, int i);
// 0 for q <= 0, spline error 6 and 0 above SPL_EDIT_MAX_DEGREE.
int spline_set_degree(SPLINE* s, int q);
// The other direction: points, knots (1 - K mirrored) and parameters; the
// tangents of fit points follow their points, turned round.
int spline_reverse(SPLINE* s);
