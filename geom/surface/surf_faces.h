// Flat faces bounded by point rings for the end faces of sweeps and skins:
// one face whose first ring is the border and the others its holes, added to
// a contour set as one piece, or as several when it passes the piece limits.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/kernel/vec.h"
#include "geom/solid/cntr.h"
#include "geom/solid/cntr_set.h"

// Fills the emptied record with one face (id from poly_counter); a ring may
// repeat its first point at its end. Holes are turned against the border.
// 0 for a ring of fewer than three points or a failed growth.
int surf_face_from_rings(CNTR* r, const std::vector<std::vector<D_POINT>>& rings);
// Checks the record and adds it to the set, through the large-face splitter
// when it passes 250 vertices or 400 edges.
int surf_face_add(CNTR* r, CNTR_SET* set);
// An end face of the rings with the material byte on every face it becomes,
// added to the set as surf_face_add adds it. 1 or 0.
int surf_cap_from_rings(CNTR* r, CNTR_SET* set, const std::vector<std::vector<D_POINT>>& rings,
                        std::uint8_t material);

// The flat face of a closed planar outer curve and its closed holes, the
// curves linked in slot 1 from first (the outer one first), each taken as
// the ring of its collected points: a surface body (several pieces when the
// face passes the piece limits) in *out. 1, or 0 with nothing made.
struct ENT_HEADER;
int face_from_contours(ENT_HEADER* first, ENT_HEADER** out);
