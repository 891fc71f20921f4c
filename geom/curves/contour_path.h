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
