// Cutting the planar faces of a polygon record into polygons of at most three
// or four vertices (triangles, or triangles and quadrilaterals) for the model
// exports. Holes are bridged into the outer loop and the result is cut by
// clipping ears; every polygon keeps the face's own edges where it can and
// marks each of its sides as an edge of the face (flag nonzero) or a cut
// made here (flag 0). Points are the record's own numbers; nothing is added.
#pragma once

#include "geom/solid/cntr.h"

// The output operations; each may be null. Set by the caller before a cut.
struct TRI_CUT_OPS {
  // 0 skips the contour.
  int (*before_contour)(const CNTR* r, int number);
  // 0 skips the face; its result is then 0.
  int (*before_face)(const CNTR* r, int number, int face);
  // One polygon: count point numbers and, per point, the flag of the side
  // that leaves it. 0 stops the face, which then fails.
  int (*polygon)(const CNTR* r, int face, int count, const int* points, const int* flags);
  // May replace the face's result (1 cut, 0 failed).
  int (*after_face)(int result, const CNTR* r, int number);
  // May replace the contour's result.
  int (*after_contour)(int result, const CNTR* r, int number);
};

struct TRI_CUT_STATE {
  TRI_CUT_OPS ops;
  // Set when a face could not be cut (no ear, a hole without a bridge, no
  // memory); the caller clears it.
  int failed;
};
extern TRI_CUT_STATE tri_cut_state;

// Cuts faces 1..nf in order, stopping at the first that fails; max_vertices
// is 3 or 4. 1 when every face was cut. The face normal is its plane where
// the record has planes, else taken from its outer loop.
int tri_cut_contour(const CNTR* r, int number, int max_vertices);
