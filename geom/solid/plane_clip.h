// Clipping a polygon record by planes: whatever lies below a plane
// (a x + b y + c z + d < -tolerance) goes. The wire form shortens and drops
// edges; the face form cuts every face along the plane's trace, closes the
// cut with new edges, deletes the rings and faces below and compacts the
// record after every plane. Both work in place.
//
// Failures answer 0 and leave the record partly cut (the caller drops it):
// a refused growth (reported by the growth), polygon errors from the edge and
// ring operations, and a broken ring met while deleting or renumbering faces
// (message 13004 with "err_v_del_face1" or "err_v_del_face2").
#pragma once

#include "geom/solid/cntr.h"
#include "geom/solid/cut_orient.h"

// 1, also when everything went (ne and nv 0); 0 when adding a vertex failed.
int cntr_clip_edges_by_planes(CNTR* r, const CNTR_PLANE* planes, int count);
// A record with planes (cntr_check passed). 1, also when everything went
// (nf 0); 0 when a step failed.
int cntr_clip_faces_by_planes(CNTR* r, const CNTR_PLANE* planes, int count);
// Cuts the current face (cntr_cur_face) along the plane; the list is the
// caller's scratch, emptied first. 1 or 0.
int cntr_cut_face_by_plane(CNTR* r, const CNTR_PLANE* plane, CNTR_CROSS_LIST* list);
// Makes an edge of every stretch of the sorted list that lies inside the
// current face and splits or joins the face's rings along it. 1 or 0.
int cntr_add_cut_edges(CNTR* r, CNTR_CROSS_LIST* list);
// Removes the edges whose vstart is 0, keeping the others' order and flags.
void cntr_drop_deleted_edges(CNTR* r);
// Deletes every ring that lies below the plane (or wholly in it) and every
// face left without rings; the kept faces are renumbered in order. 1 or 0.
int cntr_delete_faces_below_plane(CNTR* r, const CNTR_PLANE* plane);
