// Curves evaluated for sweeping, projecting and drawing: the shared arc
// context (one prepared arc or circle that the "current" routines read), the
// angle updates of arc records, arcs through three points in space, the walk
// along a spline from interpolation point to interpolation point, and point
// runs of plane elements. The shared context and the walk state hold only
// between a preparation and its evaluations; main thread only.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/curves/contour_prim.h"
#include "geom/curves/curves_state.h"
#include "geom/curves/spline.h"
#include "geom/kernel/arc_frame.h"

// arc_prepare_eval fills the shared context curves_state.arc_shared_eval.
void arc_prepare_eval(const CIRCLE_DATA* data, int kind);
void arc_eval_current(double t, D_POINT* out);
void arc_local_to_world(const D_POINT* p, D_POINT* out);
void arc_world_to_local(const D_POINT* p, D_POINT* out);
void arc_current_matrix(MAT4* out);
// The start angle recomputed from the start point in the arc's frame
// (|a| < 1e-6 is 0, a negative angle gains 2 pi); the shared context holds
// the arc afterwards.
void arc_update_angle(ARC_DATA* arc);
// The same, then the sweep from the start angle to the end point's angle
// (that angle gains 2 pi when below the start).
void arc_update_end_angle(ARC_DATA* arc);
// Transforms an arc (kind 1) or circle (kind 0) in place: centre and unit
// normal; the radius re-measured; an arc's ends moved and its start angle
// recomputed, its sweep kept. 0 when the matrix collapses the normal.
int arc_record_transform(CIRCLE_DATA* data, const MAT4* m, int kind);
// The arc from p1 through p2 to p3 in space; 0 when they make none.
int arc_from_three_points3d(const D_POINT* p1, const D_POINT* p2, const D_POINT* p3, ARC_DATA* out);

// The spline walk over a prepared spline (fit points and their parameters).
// Begin gives the first point (the interpolation point at start when start ==
// end); next gives the following points and 0 once the walk is done, with
// *span_end 1 at each interpolation point after the first. A spline of fewer
// than three points walks in 16 steps a span; otherwise 16 + 10 D steps for a
// span of parameter length D.
int spline_walk_begin(const SPLINE* s, std::int32_t start, std::int32_t end, D_POINT* out);
// The whole spline, forwards or (reverse) backwards; step is not read.
int spline_walk_all(const SPLINE* s, double step, int reverse, D_POINT* out);
int spline_walk_next(const SPLINE* s, D_POINT* out, int* span_end);
int spline_walk_next_alt(const SPLINE* s, D_POINT* out, int* span_end);

// Appends the points of an element's curve (x, y, z = 0) to a block array of
// D_POINT: a point or line its ends, an arc or circle at the curve sampling
// step, a spline run its walk. 0 when the array cannot grow or the element
// has no geometry.
int contour_from_element(const CNT_PRIM* e, BARR* points);

void curve_set_max_step(double d);
// Lowers *min and raises *max by the distances between consecutive points of
// a block array of D_POINT or of records that begin with one.
void points_min_max_dist(const BARR* points, double* min, double* max);
