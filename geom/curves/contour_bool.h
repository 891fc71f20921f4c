// Boolean operations on closed plane contours (difference, union,
// intersection) and the small 2D tools they are built from. Curves are
// flattened into lines first; the tag and attribute (edge byte) of each point
// belong to the edge starting there and travel with that edge into the
// result. Results are block arrays of CONTOUR records, each owning its arrays
// (release with cnt_list_free_points, then barr_free).
//
// Failures are result codes; the inputs keep everything but their
// orientation, which cnt_boolean normalises in place. Nothing reports.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/curves/contour.h"

enum CntBoolOp : int {
  CNT_BOOL_DIFFERENCE = 1,  // A minus B
  CNT_BOOL_UNION = 2,
  CNT_BOOL_INTERSECTION = 3,
};

enum CntBoolResult : int {
  CNT_BOOL_DONE = 1,
  CNT_BOOL_EMPTY = 4,     // nothing left, or no loop could be traced
  CNT_BOOL_OPEN_A = 5,    // a difference from an A that is not closed
  CNT_BOOL_NO_LOOPS = 7,  // an input without marked loop start or end, or without points
  CNT_BOOL_FAILED_A = 9,  // A failed its check, its copy or its building
  CNT_BOOL_FAILED_B = 10,
};

// Point flag: the inputs meet here (crossings, touching points), or the edge
// starting here came from the cutting contour.
constexpr std::uint16_t CNT_PT_MEET = 0x0004;

// Combines A and B, appending the result contours to the list (initialised
// for CONTOUR elements when it is all zero). With the validate flags the
// inputs are first checked (cnt_validate with orientation repair).
int cnt_boolean(CONTOUR* a, CONTOUR* b, BARR* result, int op, int validate_a, int validate_b);

// The orientation of the first loop: 1 counter-clockwise, -1 clockwise, 0 no
// area, -2 not computable.
int cnt_first_loop_sign(const CONTOUR* c);
// Input 1 is made counter-clockwise; input 2 clockwise for a difference and
// counter-clockwise otherwise. 1, or 0 when a reversal fails.
int cnt_orient_for_boolean(CONTOUR* c, int which, int op);
// Reverses every loop; a lines-only contour is first refitted into arcs
// where its lines came from arcs (the refitted copy replaces it). 1 or 0.
int cnt_reverse(CONTOUR* c);
// 1 when the boxes of all points of A and of B overlap within the length
// tolerance; the flat form on flattened copies (0 when a copy fails).
int cnt_boxes_overlap(const CONTOUR* a, const CONTOUR* b);
int cnt_boxes_overlap_flat(const CONTOUR* a, const CONTOUR* b);
// Element n of a list of contour records loses its arrays and is replaced by
// all elements of the replacement list (which keeps nothing: its records now
// belong to the list; the replacement array itself is released). 0 for n out
// of range.
int cnt_list_replace_at(BARR* list, BARR* replacements, std::int32_t n);

// The crossing of the lines through the segments a1-a2 and b1-b2; 0 when
// they are parallel.
int seg2_line_intersection(const D_POINT* a1, const D_POINT* a2, const D_POINT* b1, const D_POINT* b2, D_POINT* out);
// p on the segment a-b within tol (the ends included).
int seg2_point_on(const D_POINT* p, const D_POINT* a, const D_POINT* b, double tol);
// A closed ring of points (the first repeated at the end): 1 when q lies
// inside by the horizontal ray to +x, a crossing at an edge end counted only
// at the edge's lower end.
int ring_point_inside(const D_POINT* q, const D_POINT* ring, std::int32_t count, double tol);
// 1, -1 or 0 for a closed ring (the first point repeated at the end).
int ring_orientation_sign(const D_POINT* ring, std::int32_t count);
