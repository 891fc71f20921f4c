// User coordinate frames: frames built from points, the current pair of UCS
// matrices by coordinate mode, the construction matrix's origin, and the UCS
// axis that serves as the work-plane axis.
//
// A frame matrix has the unit axes X, Y, Z as its first three columns and
// the origin as its translation: it maps frame coordinates to the enclosing
// ones. Degenerate input gives the identity (moved to the origin where the
// call has one).
#pragma once

#include "geom/kernel/mat4.h"

// 1 with the frame; 0 with the identity moved to the origin.
int ucs_from_three_points(const D_POINT* origin, const D_POINT* on_x, const D_POINT* in_plane, MAT4* out);
// The level frame through two points of the current coordinates: X along
// their plan line, Y across it; the identity when they coincide in plan.
int ucs_frame_from_two_points(const D_POINT* first, const D_POINT* second, MAT4* out);
// The frame at the input's last point whose Z is the work-plane axis.
int ucs_matrix_at_last_point(MAT4* out);
// The frame at the origin whose Z points to the point.
int ucs_frame_along(const D_POINT* origin, const D_POINT* point, MAT4* out);
// The current UCS-to-world and world-to-UCS matrices (identity when no mode applies).
void ucs_get_matrix_first(MAT4* out);
void ucs_get_matrix_second(MAT4* out);
// Construction matrix := world-to-UCS · translation to the point's world position.
void ucs_set_origin(const D_POINT* point);
// The UCS axis (0 X, 1 Y, 2 Z) that is most nearly vertical: 2 when Z
// deviates from horizontal by more than 10 degrees.
int ucs_check_axes_square();
