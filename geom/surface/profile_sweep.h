// Profiles swept along polyline paths with mitred corners: the profile's
// loops are carried along each path segment and cut at the bisecting plane of
// every corner, so that neighbouring segments meet without gaps. Row k of a
// loop's row set (a point grid, rows = path points, columns = loop points)
// holds the loop at path point k; the rows become bands of faces. Optional
// end caps close a closed profile at the first and last rows; in guide mode
// the traces of an open profile's first and last points round a closed path
// become two extra faces.
//
// Failures answer 0 and leave nothing allocated. Modelling errors are shown
// through modcmd_error_message: 1002 a guide with caps, with a closed
// profile or with a profile of several loops, 1003 a guide with an open
// path, 1004 a corner that cannot be mitred (a segment without length, or
// one that folds back on the one before), 1005 a row set past the grid
// limits. Memory failures are silent. One sweep runs at a time (main thread).
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/curves/contour.h"
#include "geom/kernel/mat4.h"
#include "geom/solid/cntr.h"
#include "geom/solid/cntr_set.h"
#include "geom/surface/surf_state.h"

struct ENT_HEADER;

// The profile (closed when its flags have 0x20 or 0x1) placed by the matrix
// (null: its points as they are), the path points (CHAIN_PT or CURVE_PT
// records; a closed path's last point repeats its first), band mode nonzero
// for triangles and 0 for quadrilaterals between the rows, the start and end
// flags of guide mode's open profile ends, caps for end faces of a closed
// profile on an open path (ignored on a closed path, whose bands close on
// themselves), cap values the material bytes of the two end faces (null: 0).
// Caps on an open profile give 0 without a message. 1 with the new body in
// *out, else 0 and *out null.
int sweep_profile_along_path(const CONTOUR* profile, const MAT4* profile_matrix, const BARR* path, int closed,
                             int band_mode, int start_flag, int end_flag, const void* guide, int caps,
                             ENT_HEADER** out, const std::uint8_t* cap_values);

// The mitre plane of the corner between previous -> corner and corner ->
// next: n the unit bisector of the two unit directions, u the incoming one,
// d = n . corner, c = n . u (> 0). 0 with error 1004 when a segment has no
// length or the corner folds back (c too small to carry a point onto the
// plane).
int sweep_mitre_plane(const D_POINT* previous, const D_POINT* corner, D_POINT* n, D_POINT* u, const D_POINT* next,
                      double* d, double* c);

// Row flags of a path point (the ring round the profile at it) and of a
// profile point (the edge along the path from it), as the grid's edge bits.
std::uint16_t sweep_path_flags(std::uint16_t path_mark);
std::uint16_t sweep_profile_flags(std::uint16_t profile_mark);

// Moves every chain point q along u onto the plane n . X = d (q += ((d -
// n . q) / c) u; the chain keeps the moved points) and appends it to the
// rows with base | its profile flags. In guide mode the chain's first and
// last points also go to the guide caps with the start and end flags. 1 or 0.
int sweep_project_row(SURF_GRID* rows, std::uint16_t base, const D_POINT* n, double d, double c, int start_flag,
                      int end_flag, const D_POINT* u, BARR* chain);
// An end row with base 0x8000: the chain as it is (end_mode 0, the first row
// of an open path), or (end_mode 1) each point moved along n = unit(p1 - p0)
// onto the plane through p1 square to the last segment. In guide mode the
// chain's ends go to the guide caps with edge flag 0. 1, or 0 (1004 for a
// last segment without length).
int sweep_end_row(SURF_GRID* rows, BARR* chain, int end_mode, const D_POINT* p0, const D_POINT* p1);
// The rows of one profile chain along the path points, each mapped by m (null:
// identity), into rows (initialised here: path points x chain points).
// Guide mode marks the chain's first point with the start flag and its last
// with the end flag. 1, or 0 (1004 for a corner that cannot be mitred).
int sweep_chain(SURF_GRID* rows, BARR* chain, const BARR* path, const MAT4* m, int closed, const void* guide,
                int start_flag, int end_flag);
// A closed path's last corner: at p1 (the closing point, the path's last and
// first point) between p0 -> p1 and p1 -> p2 (the path's second point), then
// the first row again, so that the bands close. 1 or 0.
int sweep_close_chain(SURF_GRID* rows, BARR* chain, const D_POINT* p0, const D_POINT* p1, const D_POINT* p2,
                      std::uint16_t base, int start_flag, int end_flag);

// Guide caps. Appends the point, joined to the previous one by an edge (flags
// 6 for an odd edge flag, else 1). 1, or 0 when the record cannot grow.
int cap_add_point(CNTR* cap, const D_POINT* point, int edge_flag);
// Drops the last point (the first one repeated), joins the last edge back to
// the first point, makes the ring one face carrying the cap value as its
// material, and adds the record to sweep_set (through the splitter when it
// passes the piece limits). 1, or 0 for fewer than three points or a failed
// check or addition.
int cap_close(CNTR* cap, std::uint8_t cap_value);
