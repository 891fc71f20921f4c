// The direction of a projection: a vector from a base point, or the
// difference of two points given after keyword 17109.
#pragma once

#include "geom/kernel/vec.h"

// base: a point on the first selected object, or null. 3 with the direction
// (not normalised) in *out; 2 when the user cancelled (nothing set); else the
// code that ended the point prompt.
int proj_ask_direction(const D_POINT* base, D_POINT* out);
