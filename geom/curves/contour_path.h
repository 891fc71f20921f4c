// Contours as plain outlines: a copy whose arcs and spline runs are replaced
// by lines, and one contour listed as a chain of points. The chord tolerance
// of both is the curve sampling step. Both answer 1 or 0 and report nothing;
// on failure nothing is left allocated.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/curves/contour.h"

// Extra flags of the lines that flattening makes.
enum PathElemFlag : std::uint16_t {
  PATH_FROM_ARC = 0x1000,
  PATH_FROM_SPLINE = 0x2000,
  PATH_AFTER_RUN = 0x4000,  // the first line after a divided run, with the run's own bit
};

// The target (a new allocation; release with cnt_free_points) gets the
// source's placement and contours with every arc divided into lines at its
// chord count and every spline run into lines between its samples; flag 0x10.
// Built without the region checks; pieces without length are left out.
int path_flatten_curves(const CONTOUR* source, CONTOUR* target);
// Contour `loop` as CHAIN_PT points appended to the chain (initialised when it
// is all zero): each piece's start (once, where the pieces meet), the points
// inside an arc or spline run (mark 1) and its end vertex (mark 2, plus 1 when
// the contour point is smooth). The attribute byte of a vertex is that of the
// piece starting there. With numbering, marks carry the piece's index in bits
// 4 to 15 (4095 from there on). 0 when the contour does not exist or holds a
// point that starts no piece.
int path_collect_segments(const CONTOUR* c, std::int32_t loop, BARR* chain, int numbering);

// Rebuilds a flattened contour: runs of at least 4 lines from one arc
// (PATH_FROM_ARC) become arcs on the circle through their first three
// vertices, taken on while the vertices stay within tol of it and each line is
// a third to three times the one before (ending at the vertex a
// PATH_AFTER_RUN line starts from); runs of at least 4 spline lines become a
// spline through their vertices but the last line's end; the rest is copied
// as lines. The target as path_flatten_curves's. 1 or 0.
int path_refit_flagged_runs(const CONTOUR* source, CONTOUR* target, double tol);
// path_collect_segments of every contour (numbering on), one new chain a
// contour appended to the list (a block array of BARR, initialised when it is
// all zero). 0, with the chains of this call released, when one fails.
int path_collect_all_loops(const CONTOUR* c, BARR* chains);
// Every point of every chain (block arrays whose elements start with a
// D_POINT, as CHAIN_PT) mapped by m in place.
void point_lists_transform(BARR* chains, const MAT4* m);
// Releases every chain of the list and the list itself (null or an
// all-zero list: nothing).
void point_lists_free(BARR* chains);
