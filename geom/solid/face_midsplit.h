// Halving a face of a polygon record at the plane through the middle of a
// box across its longest extent, for callers that walk the faces and cut
// those they cannot accept until they can.
//
// A face the plane does not cross stays as it is: the split then succeeds
// and says so through its unchanged answer, which a caller that would look
// at the face again must take as the end of its loop.
#pragma once

#include "geom/solid/cntr.h"

// The plane through the middle of the box (minimum x, y, z, then maximum)
// across its longest extent; ties go to the later axis.
CNTR_PLANE box_mid_plane(const double box[6]);
// Cuts face f at the box's mid-plane and regroups its rings into faces.
// 1 or 0; *unchanged (may be null) is set to 1 when the plane did not cross
// the face and nothing changed, else 0.
int cntr_split_face_at_box(CNTR* r, int f, const double box[6], int* unchanged);
// Cuts face f along the plane (the list is the caller's scratch, emptied
// first); *crossed (may be null) tells whether the plane crossed it. 1 or 0.
int cntr_cut_one_face_by_plane(CNTR* r, int f, CNTR_CROSS_LIST* list, const CNTR_PLANE* plane, int* crossed);
// Makes an edge of every stretch of the sorted list inside face f and splits
// or joins its rings along it. 1 or 0.
int cntr_add_cut_edges_in_face(CNTR* r, int f, CNTR_CROSS_LIST* list);
// The face's box (minimum, then maximum) from its rings' points; 0 for a
// broken ring.
int cntr_face_box(const CNTR* r, int f, double box[6]);
