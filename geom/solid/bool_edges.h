// Edge routines the solid operations call while they cut the pieces of two
// bodies against each other: an open edge found by its ends, an edge split in
// its piece and in the neighbouring piece that shares it, a loop relinked
// after a split, an edge's neighbour item copied from a piece across, the
// side of a plane towards which a face points from an edge, the class of an
// edge against two faces of the other body, and a debug line.
//
// A seam side of an edge continues in another piece of the same body: its
// face is minus the edge's number and its next the id of the piece across.
//
// Failures show message 13004 with text 5020 (no piece with the id across),
// 5021 (no matching open edge there) or 5027 (no open edge to copy onto) and
// answer 0; a failed split or growth answers 0 with its own report.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"
#include "geom/solid/cntr.h"
#include "geom/solid/cntr_set.h"
#include "geom/solid/solid_state.h"

// The running solid operation as these routines see it is
// solid_state.bool_edge_state (solid_state.h).
void bool_edge_state_clear();

// Three 16-bit fields of a face-loop item: the vertex and the link.
struct POLY_LOOP_ITEM {
  std::int16_t tag;
  std::int16_t vertex;
  std::int16_t link;
};

// The edge (1..ne) with a side missing its face that runs between p and q
// either way and belongs to the piece key on its open side (its next there);
// key 0 takes any open edge. 0 when none.
int poly_find_open_edge(const CNTR* r, const D_POINT* p, const D_POINT* q, int key);
// Splits |e| at vertex v; a seam side first splits the matching edge of the
// piece across (stored back in its set, its summary marked changed). The new
// half keeps the old edge's neighbour item, so it stays linked to the same
// piece. The new edge's number; minus |e| when v already ends it; 0 on failure.
int poly_split_edge_pair(CNTR* r, int e, int v);
int poly_relink_loop_edge(CNTR* r, POLY_LOOP_ITEM* items, int pos, int e, const D_POINT* p, const D_POINT* q);
// Copies the neighbour item and side classes of the other record's edge onto
// the open edge p-q of this record (flag 0x0800) and marks the piece key
// changed (state 2) in the current operand's set. 1 or 0.
int poly_copy_edge_data(CNTR* r, const D_POINT* p, const D_POINT* q, const CNTR* other, int key, int other_edge,
                        int stored);
// The side (-1, 0, 1) of the plane towards which the face of the use e
// points from the edge's start, perpendicular to the edge within the face.
int cntr_vertex_bisector(const CNTR* r, int e, const CNTR_PLANE* plane);
// The class 0..3 of the use e against faces a and b of the other record
// (dir < 0 chooses the first table): 3 marks coplanar faces of like normal.
int poly_classify_edge(const CNTR* r, int e, const CNTR* other, int a, int b, int dir);
int poly_debug_line(const D_POINT* p, const D_POINT* q);

// The name the crossing code knows the split by.
inline int b_split_edge_at_vertex(CNTR* r, int e, int v) { return poly_split_edge_pair(r, e, v); }
