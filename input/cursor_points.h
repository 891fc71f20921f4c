// The point of a circle, an arc or a segment that lies under the cursor as
// the current view shows it. The cursor is given in view coordinates (x and
// y across the view, z its depth); the routines convert through the current
// view's matrices. Main thread only, one call at a time.
//
// Failures set geo_error: 13150 a segment without length, 13151 a radius
// below the length tolerance, 13152 an arc whose ends meet with a sweep
// below a half turn (an arc whose ends meet otherwise is a full circle).
#pragma once

#include "geom/kernel/arc_frame.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/mat4.h"

// A cursor position in view coordinates and the depth it stands for.
struct CURSOR_DEPTH {
  D_POINT point;
  double depth;
};

// The point of the circle's plane under the cursor, in world and in the
// circle's own frame (local arc and matrices as arc_to_local gives them). A
// plane seen edge-on: the first point of the circle (of the arc) on the
// cursor's view line, else the cursor's own point.
void arc_plane_point_under_cursor(const CIRCLE_DATA* g, int is_arc, const D_POINT* cursor, D_POINT* world,
                                  D_POINT* local, ARC_DATA* local_arc, MAT4* to_local, MAT4* to_world);
// The point of the circle or arc nearest the cursor's point on its plane:
// the centre when the cursor is over it, the nearer end when that point's
// direction misses an arc. out, or null when the geometry is not usable.
D_POINT* arc_point_under_cursor(const CIRCLE_DATA* g, int is_arc, const D_POINT* cursor, D_POINT* out);
// The point of the segment s-e under the cursor: the foot of the cursor on
// it as the view shows it, or the nearer end beyond its ends; a segment seen
// end-on gives the point at the cursor's depth between its ends, else the
// end nearer that depth. 1, or 0 for a segment without length.
int segment_point_under_cursor(const D_POINT* s, const D_POINT* e, const CURSOR_DEPTH* cursor, D_POINT* out);
