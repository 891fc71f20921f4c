// Edges and loops of the polygon record CNTR (geom/solid/cntr.h): splitting
// an edge at a vertex, splicing an edge into a loop, finding the corner of a
// face where a new edge fits, cutting and joining loops, finding an open edge
// by its end points, compacting the record after deletions and a one-deep
// snapshot of a record.
//
// A use is a signed edge: +e runs the edge from its start to its end, -e
// back. next(s) is the use that follows s in its loop; a dangling edge inside
// a loop shows as s followed by -s.
//
// Failures answer 0 and report polygon errors through cntr_report_error:
// 1001 a broken loop met while splitting, 1005 a broken loop met by the edge
// compaction, 1006 by the face compaction, 1008 a loop that is not in its
// face's list, 1011 no open edge. A compaction checks every loop it will
// renumber before it changes anything, so a failed one leaves the record as
// it was. Growth that would pass the record's limits is storage error kind 12
// (reported by the record's growth).
#pragma once

#include "geom/kernel/vec.h"
#include "geom/solid/cntr.h"

// Splits |edge| at vertex v: the new edge runs from v to the old end and
// follows the old one in both its loops, carrying its faces, flags and edge
// value. Answers the new edge's number; minus |edge| when v already ends the
// edge, |i| when an equal edge i exists (both change nothing); 0 on failure.
int cntr_split_edge(CNTR* r, int edge, int v);
// next(b) := a and next(-a) := the former next(b).
void cntr_splice_edge(CNTR* r, int a, int b);
// 1 when the direction from the corner end(e) towards vertex c is admitted
// at that corner of face f, where h is the use after e.
int cntr_corner_admits(const CNTR* r, int c, int e, int h, int f);
// The loop of face f (its number) with the use e, stored in *out, after
// which the use a may leave the corner start(a); 0 when none fits.
int cntr_find_corner(const CNTR* r, int f, int a, int* out);
// After e was spliced in at both ends: a = b cut loop a in two (a now starts
// at e, a new loop starting at -e heads f's list); a != b joined the loops
// (a leaves f's list and is cleared).
int cntr_loops_after_edge(CNTR* r, int f, int a, int b, int e);
// +i for the first edge i not bounded by faces on both sides, one of whose
// nexts is k, running from p0 to p1; -i for one running from p1 to p0.
int cntr_find_open_edge(const CNTR* r, const D_POINT* p0, const D_POINT* p1, int k);

// Compaction after deletions: edges before vertices, faces before loops.
// Edges stay while a face lies on either side; faces while flag bit 7 is
// set (their flags lose bits 6-7; the uses of dropped faces lose face and
// next, their loops their first edge); loops while they have a first edge;
// vertices while an edge uses them, in their order. Edge values and the
// neighbour items move with their edges. 1, or 0 (1005, 1006).
int cntr_compact_edges(CNTR* r);
int cntr_compact_faces(CNTR* r);
int cntr_compact_loops(CNTR* r);
int cntr_compact_vertices(CNTR* r);

// One snapshot at a time in a process-wide byte stream: the record in stream
// form (mode 2 when it has planes), the count of its upper vertices and
// those vertices. Taking replaces the previous snapshot; restoring reads it
// back over the record (whose capacities must hold it) and frees it, also on
// failure; the byte-stream reader is left where it was.
int cntr_snapshot_take(const CNTR* r);
int cntr_snapshot_restore(CNTR* r);
void cntr_snapshot_discard();
// Bytes the snapshot holds; 0 when there is none.
std::int32_t cntr_snapshot_size();

// The same operations under the names other callers know them by.
inline int cntr_sides_alloc(CNTR* r) { return cntr_nbr_alloc(r); }
inline void cntr_sides_free(CNTR* r) { cntr_nbr_free(r); }
inline int cntr_nbr_alloc_zeroed(CNTR* r) { return cntr_nbr_alloc(r); }
inline void cntr_nbr_release(CNTR* r) { cntr_nbr_free(r); }
inline int cntr_scratch_save(const CNTR* r) { return cntr_snapshot_take(r); }
inline int cntr_scratch_restore(CNTR* r) { return cntr_snapshot_restore(r); }
inline void cntr_scratch_free() { cntr_snapshot_discard(); }
inline int cntr_keep_marked_faces(CNTR* r) { return cntr_compact_faces(r); }
inline int cntr_compact_rings(CNTR* r) { return cntr_compact_loops(r); }
inline int cntr_split_edge_at_vertex(CNTR* r, int edge, int v) { return cntr_split_edge(r, edge, v); }
inline int cntr_find_attach_side(const CNTR* r, int f, int e, int* out) { return cntr_find_corner(r, f, e, out); }
inline void cntr_link_side_after(CNTR* r, int u, int w) { cntr_splice_edge(r, u, w); }
inline int cntr_split_or_join_rings(CNTR* r, int f, int a, int b, int e) { return cntr_loops_after_edge(r, f, a, b, e); }
