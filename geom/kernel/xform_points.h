// Small point and matrix routines of the transformation commands.
#pragma once

#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"

// The point of segment ab nearest to p into out: -1 before a (out a), 0 on
// the segment, 1 beyond b (out b). *side: the sign (tolerance 1e-8) of the
// angle from a - q to p - q about z.
int seg_nearest_point_side(const D_POINT* a, const D_POINT* b, const D_POINT* p, D_POINT* out, int* side);
// a + d * unit(b - a); 0 when a and b coincide (out a).
int vec_point_along(const D_POINT* a, const D_POINT* b, double d, D_POINT* out);
// a + (b - a) turned by 90 degrees counter-clockwise about z.
void pt_perp_left(const D_POINT* a, const D_POINT* b, D_POINT* out);
// A copy of m with the translation by v multiplied in after it.
void mat_copy_translate(MAT4* out, const MAT4* m, const D_POINT* v);
// m := frame * rotation(axis, angle) * inverse(frame); axis 0 x, 1 y, 2 z.
int mat_rotate_in_frame(MAT4* m, const MAT4* frame, int axis, double angle);
