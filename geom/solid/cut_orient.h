// Cut segments of faces: turning a segment to run along the line where two
// planes meet (or along an existing edge, where they are coplanar), making it
// an edge of the record filed in the face's chain of cut edges, and finding
// the edge along which a stretch between two crossings runs.
//
// A face's cut-edge chain hangs off the end of its ring list: the last ring's
// next is -k, ring k's edge is the newest cut edge and next_a of each cut
// edge names the one filed before it (0 after the oldest). Such a face is
// not a valid face until its caller rebuilds the rings along the chain.
//
// Failures: a zero-length normal product, edge or segment shows message
// 13004 with the routine's name and answers 0; a refused growth or split
// answers 0 without a message of its own (the growth reports).
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"
#include "geom/solid/cntr.h"
#include "geom/solid/solid_state.h"

// Exchanges *p and *q when the segment runs against n1 × n2 (normals: the
// planes' a, b, c); a segment across it within the tolerance stays. 1, or 0.
int b_ort(const D_POINT** p, const D_POINT** q, const CNTR_PLANE* n1, const CNTR_PLANE* n2);
// The same along the signed edge e of the record.
int b_ort_on(const CNTR* r, int e, const D_POINT** p, const D_POINT** q);
// Makes P-Q an edge of face f (flags 1, both sides on f), splitting the
// crossed edges of items i-1 and i (code 1) where the segment ends on them,
// and files it in f's cut-edge chain. The new edge's number; minus an
// existing edge's number when it runs Q to P (nothing filed); 0 on failure.
// Items are numbered from 0; i >= 1.
int b_add_face_cut_edge(CNTR* r, const D_POINT* p, const D_POINT* q, CNTR_CROSS_LIST* list, int i, int f);
// The signed edge along which the stretch from item i-1 to item i runs:
// item i's when its ends are the two items' vertices, else item i-1's.
int b_item_edge(const CNTR* r, const CNTR_CROSS_LIST* list, int i);
