// The plane an object lies in, read from its collected curve points, and the
// frame a path's first and last members give at a distance. The plane check
// also keeps the object's flat bit (CURVE_FLAT in flags2) up to date.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

struct ENT_HEADER;

// With a plane buffer: 1 planar ({nx, ny, nz, d}, unit n, n.p + d = 0), -1
// not planar, 2 on one line (line = {p0, unit direction} when given), 0
// failure (no points, a degenerate polyline frame: message 12618). Without a
// plane buffer: sets or clears the flat bit (set for points on one line too)
// and gives 1, or 0 on failure. Both buffers are zeroed first.
int obj_plane_get(ENT_HEADER* object, double plane[4], double line[6]);

// For a path whose first member is a line A-B and whose last member starts
// at C: the origin o at distance t (scaled by the path's matrix) from A
// towards the middle of B and C in their plane, first = A, second = the
// point at t along the perpendicular to o-A in that plane, colour = the first
// member's colour. 1, or 0 when A, B, C span no plane or the path has no
// such members.
int geo_curve_frame_at(ENT_HEADER* path, double t, D_POINT* origin, D_POINT* first, D_POINT* second,
                       std::uint8_t* colour);
