// Edge graphs: plane lines and arcs whose ends are merged into shared nodes.
// A graph is split where its edges cross, its edges are linked into loops
// (closed) and chains (open), loops are found around points, and loops or
// whole contours are offset, each edge by its own distance. The same work
// gives the difference, union and intersection of two contours and the
// outer contours with their holes that a graph's loops bound.
//
// Indices of nodes, edges and loops are 0-based; -1 is none. Operations
// answer -1 (adding), 0 (the rest) or a result code on failure and report
// nothing. Graphs own their arrays (egraph_free); contours handed out are new
// allocations (cnt_free_points). Main thread only: the two switches are
// process-wide.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_prim.h"

struct EGRAPH_NODE {
  double x, y;
  std::uint8_t reserved[88];
};

struct EGRAPH_EDGE {
  std::int32_t start, end;  // nodes
  CNT_PRIM element;         // a line or an arc through three points
  std::int32_t next, prev, loop;
  std::uint32_t flag;  // not 0: never taken into a loop
  double value;        // the distance this edge is offset by
  // Moves of a line edge's start and end added after its offset.
  D_POINT shift[2];
};

struct EGRAPH_LOOP {
  std::int32_t first;  // edge
  std::int32_t zero;
  std::int32_t removed;  // its edges now belong to another loop
  std::int32_t closed;   // 1 the edges lead back to the first, 0 an open chain
};

struct EGRAPH {
  BARR nodes;  // EGRAPH_NODE
  BARR edges;  // EGRAPH_EDGE
  BARR loops;  // EGRAPH_LOOP
  std::int32_t number;  // -1 once freed
};

enum EgraphResult : int {
  EGRAPH_DONE = 1,
  EGRAPH_NOTHING = 4,
  EGRAPH_BAD_A = 9,
  EGRAPH_BAD_B = 10,
  EGRAPH_FAILED = 11,
};

void egraph_init(EGRAPH* g);
void egraph_free(EGRAPH* g);
// Connectors of offset elements: arcs round the source corner (mode 1)
// instead of the offsets extended to their crossing.
void egraph_set_equidistant_mode(int mode);
// Set: an edge leaving straight back along the arriving one is preferred.
void egraph_set_orientation(int flag);

inline EGRAPH_NODE* egraph_node(const EGRAPH* g, std::int32_t i) {
  return static_cast<EGRAPH_NODE*>(barr_at(&g->nodes, i));
}
inline EGRAPH_EDGE* egraph_edge(const EGRAPH* g, std::int32_t i) {
  return static_cast<EGRAPH_EDGE*>(barr_at(&g->edges, i));
}
inline EGRAPH_LOOP* egraph_loop(const EGRAPH* g, std::int32_t i) {
  return static_cast<EGRAPH_LOOP*>(barr_at(&g->loops, i));
}

// The node at the point (within the length tolerance in x and y), appended
// when there is none.
std::int32_t egraph_add_node(EGRAPH* g, const D_POINT* p);
// A line or an arc as an edge (reversed first unless keep_direction); the
// edge's index, -1 when it adds nothing (another kind, ends on one node).
std::int32_t egraph_add_element(EGRAPH* g, const CNT_PRIM* e, int keep_direction, double value);
// The points as line edges, a segment whose ends fall on one node passed over.
std::int32_t egraph_add_polyline(EGRAPH* g, const D_POINT* points, std::int32_t count, int keep_direction,
                                 double value);
// Every piece of every contour of the record, directions kept (spline runs
// flattened into lines). 0 when the contour cannot be read.
int egraph_add_contour(EGRAPH* g, const CONTOUR* c);
// The element as an edge after previous (-1: a new loop, its number into
// *loop_slot); -2 when it closes the loop, -1 on failure, else the edge.
std::int32_t egraph_add_element_to_loop(EGRAPH* g, const CNT_PRIM* e, std::int32_t* loop_slot,
                                        std::int32_t previous, double value, const D_POINT shift[2]);
// Each loop of the contour as a loop of edges, every element's distance
// given by value_of. 0 on failure.
int egraph_add_contour_values(EGRAPH* g, const CONTOUR* c, void* data,
                              double (*value_of)(const CNT_PRIM* e, void* data));
// One loop of another graph copied, with values and shifts, as a loop.
int egraph_copy_loop(EGRAPH* g, const EGRAPH* source, std::int32_t loop);

// Splits crossing edges at their crossings.
void egraph_intersect(EGRAPH* g);
void egraph_reset_loops(EGRAPH* g);
// Links the edges not yet in a loop into loops and chains, always taking the
// sharpest left turn.
void egraph_find_loops(EGRAPH* g);
// 1 when candidate c2 is preferred to c1 as the edge after e.
int egraph_choose_next(const EGRAPH* g, std::int32_t e, std::int32_t c1, std::int32_t c2);

// The loop as a contour (closed flag set when it comes round); 0 for a
// removed loop or when it cannot be built.
int egraph_loop_contour(EGRAPH* g, std::int32_t loop, CONTOUR* out);
// The first loop whose contour holds the point; -1 when none.
std::int32_t egraph_loop_by_point(EGRAPH* g, const D_POINT* p);
int egraph_loop_flag(const EGRAPH* g, std::int32_t loop);
void egraph_set_loop_flag(EGRAPH* g, std::int32_t loop, int value);
std::int32_t egraph_loop_first(const EGRAPH* g, std::int32_t loop);
void egraph_set_loop_first(EGRAPH* g, std::int32_t loop, std::int32_t edge);
// The loop's elements in order (the cursor starts at -2); 0 after the last.
int egraph_loop_next_element(const EGRAPH* g, std::int32_t loop, std::int32_t* cursor, CNT_PRIM* element,
                             double* value, D_POINT shift[2]);

// The element moved sideways by d: a line along its right-hand normal (then
// moved by the shifts when given), an arc round its centre (radius + d when
// counter-clockwise). An arc shrinking onto its centre becomes a point there
// with arc_to_point, else fails; 0 when it cannot be offset.
int egraph_offset_element(const CNT_PRIM* e, double d, const D_POINT* shift, int arc_to_point, CNT_PRIM* out);
// Every loop offset, each edge by its value, into out (the equidistant mode
// is switched off).
void egraph_offset_loops(EGRAPH* g, EGRAPH* out);
// Every loop of the contour offset by the distance into the graph.
void egraph_offset_contour(EGRAPH* g, const CONTOUR* c, double distance);
// Joins two consecutive offset elements whose ends part (moving their ends to
// a common point or adding a connector to out); corner is where the sources
// met. 0 when it cannot.
int egraph_join_offsets(CNT_PRIM* prev, CNT_PRIM* next, double distance, const D_POINT* corner, EGRAPH* out);

// Splits and traces the graph and appends the contours its loops bound (the
// outer ones with their holes; open chains as open contours) to the list of
// contour records. 0 when a contour cannot be built.
int egraph_result_contours(EGRAPH* g, BARR* list);
// One loop offset on its own; its result contours into the list.
int egraph_offset_loop(EGRAPH* g, std::int32_t loop, BARR* list);
// The source split, traced and offset; its result contours added to g, which
// is traced again.
int egraph_offset(EGRAPH* g, EGRAPH* source);
// Difference (1), union (2) or intersection (3) of two contours appended to
// the list: 1 done, 4 nothing, 9 / 10 an input unusable, 11 the graph work
// failed. The inputs are copied; the check flags add the loop check.
int egraph_contour_boolean(const CONTOUR* a, const CONTOUR* b, BARR* list, int kind, int check_a, int check_b);

// Fills the contour offset slots of core/objects/contour_ops.h (a CONTOUR in,
// contour records appended to a BARR out); removing clears only its own.
void egraph_contour_seams_install();
void egraph_contour_seams_remove();
