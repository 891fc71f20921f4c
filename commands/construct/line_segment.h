// The step of the line command that turns its two input points into a
// segment: free points, a point and a length along the first constraint's
// line, or both ends solved in the plane of a circle or an arc from the two
// constraints (a point, a line, a circle or an arc each) the command keeps
// as its construction items (commands/modelling/cons_items.h).
//
// Failures answer 0 and leave a text id in geo_error: 13181 a constraint off
// the working plane, 13183 no segment solves the constraints, 13195 the two
// ends coincide. Main thread only.
#pragma once

#include <cstdint>

#include "commands/modelling/cons_items.h"
#include "geom/kernel/mat4.h"

// Words of the context: the point being given, the solving state and the flags.
enum : int { LSEG_WORD_COUNT = 0, LSEG_WORD_STATE = 1, LSEG_WORD_FLAGS = 2 };
// Solving states: not set up, checked (a circle before the last point), the plane set up.
enum : std::int16_t { LSEG_STATE_NONE = 0, LSEG_STATE_CHECKED = 1, LSEG_STATE_PLANE = 3 };
enum : std::uint16_t {
  LSEG_IN_PLANE = 0x1000,  // the constraints are solved in a plane
  LSEG_SOLVER_B = 0x0080,  // the solver's second variant
};
// Point flags: the point is given (not a length along constraint 0), any of
// LSEG_POINT_TAKEN stores the step's point as the input point.
enum : std::uint16_t { LSEG_POINT_GIVEN = 0x0002, LSEG_POINT_TAKEN = 0x208f, LSEG_POINT_TRACKS = 0x1080 };
enum : int { LSEG_ERR_NO_SOLUTION = 13183, LSEG_ERR_SAME_ENDS = 13195 };

// The segment input of the running line command: each item's point is the
// input point, its record the constraint; projections and constraints are
// the plane's images (pctx_item_to_2d); the plane (unit normal, offset), the
// world-to-plane matrix and its inverse; the length along constraint 0's line.
struct LINE_SEGMENT_CONTEXT {
  std::int16_t words[3];
  CONS_ITEM items[2];
  D_POINT projections[2];
  D_POINT constraints[2];
  double plane[4];
  MAT4 to_plane, from_plane;
  double length;
};
extern LINE_SEGMENT_CONTEXT line_segment_context;

// The solver of the two ends in the plane, owned by the dimensioning tools;
// variant is LSEG_SOLVER_B or 0. 1 with out[2] in plane coordinates, else 0
// with 13183 or 13195 in geo_error. Empty: no segment (13183).
struct LINE_SEGMENT_SEAMS {
  int (*solve)(int variant, const D_POINT constraints[2], const D_POINT projections[2], D_POINT out[2]) = nullptr;
};
extern LINE_SEGMENT_SEAMS line_segment_seams;

// From constraint 0 (centre, z its radius) and the two projections: the
// first projection's z becomes the 2D cross product of (first - centre) and
// (second - first), the side the segment leaves the circle on.
void line_segment_side(const D_POINT constraints[2], D_POINT projections[2]);

// The step for input point p of index words[LSEG_WORD_COUNT] (0 or 1):
// 1 with *status 1 (more points wanted) or 2 (segment written), else 0 (its
// error in geo_error; a failed plane check leaves the state not set up so
// that the next point sets the plane up anew). A third point is refused (0).
int line_segment_step(const D_POINT* p, int* status, D_POINT segment[2]);
