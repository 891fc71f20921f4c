// Rewriting the faces of a polygon record (geom/solid/cntr.h) for outputs
// that take only faces of one loop and a bounded number of vertices: the
// holes of a face are joined to its outer loop by bridge edges (each walked
// once each way), and a face still too large is halved through the middle
// of its box until every piece fits.
//
// The outer loop is the loop of positive area about the face's normal; a
// face without exactly one such loop keeps its first loop as the outer one.
// Failures answer 0 and leave the record partly rewritten; the caller drops
// the face set.
#pragma once

#include "geom/kernel/vec.h"
#include "geom/solid/cntr.h"

// Every face made a single loop with fewer vertices than limit. 1, or 0 when
// a step failed.
int face_loops_simplify(CNTR* r, int limit);
// Joins all holes of face f to its outer loop, the holes in the order of
// their smallest coordinate on the axis lying most nearly in the face's
// plane. 1, or 0 when a vertex or an edge could not be added or split.
int face_bridge_holes(CNTR* r, int f);
// The box (minimum x, y, z, then maximum) of the vertices of all loops of
// face f, counted with repeats; 1 when their number is below limit.
int face_box_and_count(const CNTR* r, double box[6], int f, int limit);
// The use of loop l whose segment lies nearest to point (the first of
// equal ones) and the nearest point on it; 0 for an empty or broken loop.
int loop_nearest_edge_point(const CNTR* r, int l, const D_POINT* point, D_POINT* nearest);
