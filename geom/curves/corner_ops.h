// Corner operations on a plane contour: at the corner nearest a picked point,
// the two pieces meeting there are cut back and joined by a chamfer, a radius,
// a fillet, a round or straight notch, or a rectangular or rounded notch.
// Contours are CONTOUR records of one part; a failed operation leaves the
// contour as it was.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_prim.h"

// 1 chamfer (d1, d2), 2 rounded notch (d1, d2, fillet d3), 3 radius corner
// (|d3|, counter-clockwise when d3 > 0), 4 fillet (d1), 5 round notch (d1), 6
// straight notch (d1), 7 rectangular notch (d1, d2, moved by d3 / d4).
struct CORNER_REC {
  std::int32_t kind;
  double d[4];
};

// 1 applied (or kind 0 / unknown: nothing to do), 0 failed. search: how far
// the corner may lie from the point; widen: a step that fails moves to the
// neighbouring pieces (at most as many as the contour has). The new pieces
// get the tag and value.
int corner_apply(const D_POINT* point, CONTOUR* c, const CORNER_REC* rec, double search, int widen, std::uint32_t tag,
                 std::uint8_t value);
// The second step of kind 2 on the working array (BARR of CNT_PRIM) holding
// the two cutting lines.
int corner_rounded_notch(const D_POINT* t1, const D_POINT* t2, const CORNER_REC* rec, BARR* work, std::uint32_t tag,
                         std::uint8_t value);

// Rebuilds contour 0 of c from its pieces (prims, BARR of CNT_PRIM, as
// cnt_contour_prims gives them): pieces before index first are copied, then
// the piece first trimmed to end at t1, the working pieces, the piece last
// trimmed to start at t2, then the rest. In a closed contour last may lie
// before first (the indices wrap). 1, or 0 with c unchanged.
int contour_replace_between(CONTOUR* c, const BARR* prims, std::int32_t first, std::int32_t last, const D_POINT* t1,
                            const D_POINT* t2, const BARR* work);
