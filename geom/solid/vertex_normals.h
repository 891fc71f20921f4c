// Vertex normals of faceted bodies held as contour sets: the plane normals
// of the faces around a vertex are summed, walking from face to face across
// the record's edges and, at a piece border, into the neighbouring piece, and
// stopping at crease edges.
#pragma once

#include "geom/solid/cntr.h"
#include "geom/solid/cntr_set.h"

// Non-zero when the use is a crease the walk must not cross.
using VertexCreaseFn = int (*)(const CNTR* r, int use);
// One step round the vertex: the use after c in its loop, or the one before.
using VertexStepFn = int (*)(int c, const CNTR* r);

int vertex_step_next(int c, const CNTR* r);
int vertex_step_previous(int c, const CNTR* r);

// The step rule of the walk in progress; vertex_step_next between walks.
struct VERTEX_NORMAL_STATE {
  VertexStepFn step = vertex_step_next;
};
extern VERTEX_NORMAL_STATE vertex_normal_state;

// The normal at the vertex the use a ends at, in the record r of the set
// (null for a record on its own), summed over the faces between the creases
// on a's side; crease may be null (no creases). With flat set, a face with
// bit 0 of its flags gives its own normal. The walk stops after 200 steps.
// r may be loaded over with neighbouring pieces; it holds its own piece again
// on return. 1, or 0 when a is no use of r, r has no planes, the starting
// piece cannot be loaded again, or no normal could be formed (the normal is
// then (0, 0, 1) when a has no face).
int vertex_normal_walk(CNTR_SET* set, CNTR* r, int a, D_POINT* normal, VertexCreaseFn crease, int flat);
