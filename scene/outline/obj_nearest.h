// The nearest point of an object tree to a point in space, measured on the
// line work each piece puts into the current contour record: the edges of
// curves, the faces of bodies (a body only when its box comes nearer than
// the best so far).
//
// This is the measuring form. The pick-based obj_nearest_point of
// input/select/nearest.h (a point of a picked object near the cursor) is
// another routine of the same name.
#pragma once

#include "geom/kernel/vec.h"

struct CNTR;
struct ENT_HEADER;
struct OMOD_WALK;

// The distance, with the nearest point in *nearest; -1 when the object has
// no extents or the walk fails; 1e35 (nearest zero) when nothing was
// measured (only Points, or everything hidden).
long double obj_nearest_point(const D_POINT* point, ENT_HEADER* object, D_POINT* nearest);

// The steps, for the walk and the outline operation.
int nearest_point_visit(ENT_HEADER* object, OMOD_WALK* walk);
int nearest_point_piece(OMOD_WALK* walk, std::int16_t* attributes);
// The nearest point of the record's edges to p; 0 at once (nearest = p) when
// one comes within the length tolerance; 1e35 without edges.
double contour_nearest_edge_point(const CNTR* r, D_POINT* nearest, const D_POINT* p);
// The distance from p to the box (0 inside it).
double box_distance(const D_POINT* min, const D_POINT* max, const D_POINT* p);

// Fills the application's point-to-object distance slot.
void nearest_install();
