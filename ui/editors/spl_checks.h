// The checks the spline and surface editors hand to their number prompts,
// and the small vector step the spline command shares. A check answers 1 to
// accept; otherwise it shows its message (13001 with a field of text 5986)
// and answers 0 so that the number is asked again.
#pragma once

#include "geom/kernel/vec.h"

// A typed degree: 1 < d < 10 (field 0).
int spl_degree_check(double value);
// A typed weight: 1e-6 <= w <= 1 (field 5).
int surf_weight_check(double value);
// b - a.
void vec3_from_to(const D_POINT* a, const D_POINT* b, D_POINT* out);
