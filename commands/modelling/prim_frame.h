// Frames of the primitive commands: a local frame whose z runs from a base
// point to a top point (its x towards a vertex point when one is given).
#pragma once

#include "geom/kernel/mat4.h"

// Local to world. 0 when the points coincide or are not finite.
int prim_frame_along(const D_POINT* base, const D_POINT* top, const D_POINT* vertex, MAT4* out);
