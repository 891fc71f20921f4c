// The pick geometry of bodies, splines, frames and polylines: what a hit on
// one of them gives in world coordinates (PICK_HIT's geometry), filled into
// the pick table at the drawing's start-up (pick_types_install).
//
// By the hit's element: a body's edge (1.. the edges of its edge table,
// render/draw/body_edges.h) becomes a Line; a frame's item (0.. in the order
// of its item list) becomes that item (a point, line, circle or arc); a
// polyline's piece (the contour point index where the piece starts) becomes
// a point, a line, an arc, or a spline that the hit owns. A spline hit
// without enclosing Inserts shares the object's arrays; moved by Inserts it
// owns a moved copy (owns_list), which pick_hit_release frees.
#pragma once

#include "render/views/view_pick.h"

int pick_geometry_brep(PICK_HIT* hit, ENT_HEADER* drawn, const MAT4* m, int parity);
int pick_geometry_spline(PICK_HIT* hit, ENT_HEADER* drawn, const MAT4* m, int parity);
int pick_geometry_frame(PICK_HIT* hit, ENT_HEADER* drawn, const MAT4* m, int parity);
int pick_geometry_polyline(PICK_HIT* hit, ENT_HEADER* drawn, const MAT4* m, int parity);
void pick_release_spline(PICK_HIT* hit);

void pick_types_install();
