#include "geom/curves/contour_point_inside.h"

int contour_point_inside_chain(const D_POINT*, const D_POINT*, int, const D_POINT*) { return 0; }
