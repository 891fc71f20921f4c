// The geometry built-ins: points and vectors between the coordinate modes,
// vector arithmetic, coordinate-system matrices, object geometry and
// inquiry, intersections, point classification against bodies, distances,
// the fillet of two lines, a rectangle's share of grid cells, and the arc
// approximation of closed paths (TestArcsPath; the command arcs_path uses
// the same steps). One handler serves the 26 codes.
//
// Neighbours that are not there yet are reached through seams of
// core/app/seams.h; while one is empty its built-in answers as for that
// neighbour failing (see each seam).
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"
#include "macro/macro_state.h"

struct ENT_HEADER;

int geom_builtin(int code, int count, void* arguments);
// Sets geom_builtin on its rows of the built-in table, offers
// obj_place_recent to the furniture module (place_recent_objects) and
// answers system variable 30 (sysvar_neighbours.number).
void mac_geom_builtins_install();

// The arc approximation's tolerances are macro_state.arcs_path_tolerances.

// Whether the object may be approximated: 0 yes, -2 not a Path, -3 a Path
// that is not closed.
int arcs_path_check(const ENT_HEADER* object);
// The approximation of a closed path with the remembered tolerances: 1 with
// a new object outside the scene and its element count; 0 when it failed
// (or the approximation is not there).
int arcs_path_approximate(ENT_HEADER* path, ENT_HEADER** made, std::int32_t* count);
// Tidies a new approximation: a closed path of two arcs on one circle
// becomes that Circle; a path of one part gives up its part. The object to
// keep (the given one when nothing applied); a replaced path is destroyed.
ENT_HEADER* arcs_path_tidy(ENT_HEADER* made);

// The fillet of radius r at the shared end of two segments (a[0]-a[1],
// b[0]-b[1]): 1 with the tangent point on a, the tangent point on b and the
// arc's middle point; -1 no shared end, -2 the lines fold back onto each
// other, -3 / -4 the tangent point beyond segment a / b, -5 / -6 segment
// a / b of no length, -7 no bisector (the lines run straight on).
int geo_fillet_points(const D_POINT a[2], const D_POINT b[2], double r, D_POINT out[3]);

// Places the last count objects of the scene: each that carries a placement
// matrix is turned about y by angle (degrees), its y axis turned into the
// direction, and moved by the position, all in its own frame. 1 when
// something was done.
int obj_place_recent(std::int32_t count, const D_POINT* position, const D_POINT* direction, double angle);
