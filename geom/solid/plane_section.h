// Plane sections of polygon records: the stretches of a plane's trace that
// lie inside the faces of a piece, gathered as edges of an output record, and
// the chaining of those edges into loops (open or closed).
//
// The output record is a full record of which only vertices, edges, sides
// and rings are used. Section points are merged within the length tolerance;
// every stretch is an edge whose face_a is 1. During chaining next_a links an
// edge to the following edge of its loop, and the rings list the loops (a
// ring's edge is the loop's first edge).
//
// Failures answer 0: a refused growth (reported by the growth), a failed
// crossing list, or the orientation of a zero-length stretch (13004).
#pragma once

#include <vector>

#include "geom/solid/cntr.h"

struct ENT_LIST;

// The user data of a section walk, on the caller's stack.
struct SECT_REQUEST {
  CNTR_PLANE plane;   // unit normal (a, b, c)
  CNTR* output;       // gathers the stretches of the current body
  ENT_LIST* results;  // one Group per cut body
};

// A new output record: full, room for 500 vertices and edges, 10 rings and
// 10 faces, with angles; null when it cannot be made.
CNTR* sect_output_new();
// Adds the section stretches of every face of the piece (planes computed)
// to the output. 1 or 0.
int sect_cntr_by_plane(CNTR* piece, const CNTR_PLANE* plane, CNTR* output);
// The stretches of one face from its crossings, sorted along the section
// line, added to the output oriented along face normal × cutting normal.
// A stretch shorter than the length tolerance adds no edge. 1 or 0.
int sect_pair_crossings(CNTR* piece, CNTR_CROSS_LIST* crossings, const CNTR_PLANE* plane, CNTR* output);
// Links the output's edges into loops, one ring each. 1 or 0.
int sect_chain_loops(CNTR* output);
// The uses of loop k in order (its first edge first); closed is set when the
// last edge links back to the first.
bool sect_loop_edges(const CNTR* output, int k, std::vector<int>* edges, bool* closed);
// Side of a box (two corners) against a plane: -1 or 1 when the eight
// corners all lie on that side beyond the tolerance, else 0 (a box touching
// the plane counts as crossed).
int bbox_plane_side(const D_POINT box[2], const CNTR_PLANE* plane, double tolerance);
