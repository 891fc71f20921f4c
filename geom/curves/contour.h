// The contour record: planar outlines of lines, three-point arcs and spline
// runs held as one run of flagged points, placed in space by a matrix. It is
// the type data of the "PolyLine" object and the working shape of panel
// outlines and regions (several contours: the outer boundary, then holes).
// The point layout (contour_points.h) reaches scene files.
//
// In a closed contour the last point repeats the first; the counting routines
// leave it out unless their all flag is set. Access routines answer an index
// out of range with 0, -1 or null; measures with null or 0; the region tests
// with -2 when flattening fails. Only cnt_validate names failures (text ids),
// leaving the showing to its caller; nothing here reports.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/containers/barr.h"
#include "geom/curves/contour_points.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/plane2.h"

struct CNT_PRIM;
struct GEO_ELEM;

enum ContourFlag : std::uint16_t {
  CNT_REGION = 0x01,      // several contours: outer boundary, then holes
  CNT_LINES_ONLY = 0x10,  // flattened or built straight
  CNT_CLOSED = 0x20,
  CNT_CHECKED = 0x40,  // found free of self-crossings
};

// A point of a point chain, the segments between consecutive points of an
// outline as the region checks, the area and inside tests and the crossing
// tests read it.
enum ChainMark : std::uint16_t {
  CHAIN_SAMPLE = 1,  // inside a curve
  CHAIN_VERTEX = 2,  // a piece ends here
};
#pragma pack(push, 1)
struct CHAIN_PT {
  D_POINT p;
  std::uint16_t mark;
  std::uint8_t attribute;
};
#pragma pack(pop)
static_assert(sizeof(CHAIN_PT) == 27);

// The point of chain element i, copied out (the packed records leave it
// unaligned); 0 out of range.
inline int chain_point_at(const BARR* chain, std::int32_t i, D_POINT* out) {
  const void* e = chain ? barr_at(chain, i) : nullptr;
  if (!e) return 0;
  std::memcpy(out, e, sizeof(D_POINT));
  return 1;
}

struct CONTOUR {
  MAT4 placement;  // maps the plane point (x, y, 0) to model space
  std::uint16_t flags;
  std::int32_t point_count;
  std::int32_t contour_count;
  CNT_PT* points;
  // One first-point index per contour, in the same allocation behind the
  // points.
  std::int32_t* starts;
};

// Texts of the region checks.
enum ContourText : int {
  CNT_TXT_SELF_CROSSING = 12551,
  CNT_TXT_CONTOURS_CROSS = 12555,
  CNT_TXT_HOLE_OUTSIDE = 12556,
  CNT_TXT_HOLES_NESTED = 12557,
  CNT_TXT_NO_AREA = 12720,
  CNT_TXT_NOT_REVERSED = 12721,
};

// Storage. One allocation holds the points and, behind them (aligned), the
// contour starts.
void cnt_free_points(CONTOUR* c);
void cnt_list_free_points(BARR* records);
// cntprim_free on each primitive, then the array is released.
void cnt_prim_list_free(BARR* prims);
// 0 when the source has no points or no contours; else the header and both
// arrays, in one new allocation, into the destination (whose old arrays are
// not released); 1.
int cnt_copy(const CONTOUR* source, CONTOUR* destination);
// Contour i as a record of its own (region flag cleared, one contour, start
// 0); 0 for i out of range or an empty contour.
int cnt_extract(const CONTOUR* c, CONTOUR* out, std::int32_t i);
// A header sharing c's memory: region flag cleared, one contour, the points
// from contour i's first one; 1 when the contour has more than one point.
int cnt_view(const CONTOUR* c, CONTOUR* out, std::int32_t i);

// Access.
std::int32_t cnt_index_count(const CONTOUR* c);
std::int32_t cnt_index_at(const CONTOUR* c, std::int32_t i);
std::int32_t cnt_contour_last(const CONTOUR* c, std::int32_t i);
// Points of contour i; without the all flag one less when the record is
// closed or a region.
std::int32_t cnt_contour_point_count(const CONTOUR* c, std::int32_t i, int all);
std::int32_t cnt_vertex_count(const CONTOUR* c, std::int32_t i, int all);
std::int32_t cnt_piece_count(const CONTOUR* c, std::int32_t i);
CNT_PT* cnt_point_at(const CONTOUR* c, std::int32_t index);
int cnt_locate_point(const CONTOUR* c, std::int32_t index, std::int32_t* contour, std::int32_t* offset,
                     int* is_vertex);
// The n-th vertex (0-based) over all points, skipping the last points of
// closed contours unless the all flag is set.
CNT_PT* cnt_nth_vertex_point(const CONTOUR* c, std::int32_t n, int all);
// The n-th vertex of contour i and its index; null when the contour ends first.
CNT_PT* cnt_find_vertex(const CONTOUR* c, std::int32_t n, std::int32_t i, std::int32_t* index);
// Points covered by the piece starting at the index: 1 line, 2 arc, a spline
// run up to its last piece's end; 0 when the point is no piece start.
std::int32_t cnt_piece_span(const CONTOUR* c, std::int32_t start);
// Copies the point at the cursor of contour i (0: its first point) and moves
// the cursor on; -1 after the last point or, without the all flag in a
// closed record, before the repeated last point. 0 when the cursor is -1.
int cnt_next_point(const CONTOUR* c, CNT_PT* out, std::int32_t i, std::int32_t* cursor, int all);
int cnt_next_point_all(const CONTOUR* c, CNT_PT* out, std::int32_t* cursor);
// The piece starting at index s into the primitive (freed first, so it must
// be cleared or hold a piece): a line, an
// arc (next index s + 2) or a spline run; a vertex of no piece gives a point
// (kind 0) and 1. 0 unless s is below the point count minus 1 and a vertex
// that ends no contour. The flag outputs (each may be null) get the flags of
// the start and of the end point.
int cnt_get_element(const CONTOUR* c, CNT_PRIM* p, std::int32_t s, std::uint16_t* start_flags,
                    std::uint16_t* end_flags, std::int32_t* next);
int cnt_get_element_at(const CONTOUR* c, CNT_PRIM* p, std::int32_t s);
// The pieces of contour i in turn; the cursor starts at 0 and is -1 after the last piece.
int cnt_next_element(const CONTOUR* c, CNT_PRIM* p, std::int32_t i, std::int32_t* cursor,
                     std::uint16_t* start_flags, std::uint16_t* end_flags);
int cnt_next_element_args(const CONTOUR* c, CNT_PRIM* p, std::int32_t i, std::int32_t* cursor);
int cnt_next_element0(const CONTOUR* c, CNT_PRIM* p, std::int32_t* cursor);
// The next piece start of contour i (with the all flag the contour's last
// point after the last piece); null when the cursor is -1.
CNT_PT* cnt_next_piece_start(const CONTOUR* c, std::int32_t i, std::int32_t* cursor, int all);
// The piece that starts at the n-th vertex of contour i.
int cnt_get_nth_element(const CONTOUR* c, CNT_PRIM* p, std::int32_t n, std::int32_t i, std::uint16_t* start_flags,
                        std::uint16_t* end_flags);
int cnt_get_nth_element_plain(const CONTOUR* c, CNT_PRIM* p, std::int32_t n, std::int32_t i);
// All pieces of contour i as CNT_PRIMs in a new block array (release with cnt_prim_list_free).
int cnt_contour_prims(const CONTOUR* c, std::int32_t i, BARR* out);
// The next piece of contour 0 as an elementary record; *last set when it ends
// at the last point.
int cnt_next_geo_elem(const CONTOUR* c, std::int32_t* cursor, GEO_ELEM* out, int* last);
// The piece ending at vertex v (in a closed contour the first vertex's is the
// last piece) and its start index; 0 when v is no vertex or there is none.
int cnt_piece_before(const CONTOUR* c, std::int32_t v, CNT_PRIM* p, std::int32_t* start);
// The piece starting at vertex v (in a closed contour the last point stands
// for the first) and the index after it.
int cnt_piece_after(const CONTOUR* c, std::int32_t v, CNT_PRIM* p, std::int32_t* next);
// Both; indices: the start of the piece before, the next index after. 1 when either exists.
int cnt_pieces_around(const CONTOUR* c, std::int32_t v, CNT_PRIM* before, int* has_before, CNT_PRIM* after,
                      int* has_after, std::int32_t indices[2]);
// The first vertex over all contours equal to q within tol per axis.
int cnt_find_vertex_at_point(const D_POINT* q, const CONTOUR* c, CNT_PT* out, double tol, std::int32_t* contour,
                             std::int32_t* ordinal, std::int32_t* index);
// The 2D box of the points (from the empty box), of the vertices only when asked.
void g2_bbox(const CNT_PT* points, std::int32_t count, D_POINT* min, D_POINT* max, int vertices_only);

// Transforms.
void cnt_transform2d(const G2_MAT3* m, CONTOUR* c);
// Moves the record by m: placement := m · placement, and while that keeps the
// plane of the points it is baked into them as cnt_bake_placement does.
void cnt_transform_apply(const MAT4* m, CONTOUR* c);
// Points := x, y of placement · (x, y, 0); placement := identity.
void cnt_bake_placement(CONTOUR* c);
// Flag 0x08 on each joint of two pieces whose directions differ by less than
// π/6; cleared on the other joints.
void cnt_mark_smooth_vertices(CONTOUR* c);

// Measures (k 1-based).
double* cnt_contour_length(const CONTOUR* c, std::int32_t k, double* out);
double cnt_total_length(const CONTOUR* c);
// The point at distance d (negative: 0) along contour k, placed in model
// space; null past the end. Pieces without length are passed over.
D_POINT* cnt_point_at_length(const CONTOUR* c, std::int32_t k, double d, D_POINT* out);
// The area of the curves flattened into lines: a region's outer contour less
// its holes, else the absolute sum of the signed areas; -1 when flattening fails.
double cnt_area(const CONTOUR* c);
// 1 for one closed contour of arcs on one circle, with that circle.
int cnt_single_circle(const CONTOUR* c, D_POINT* centre, double* radius);

// Chains (block arrays of CHAIN_PT).
// Twice the signed area (counter-clockwise positive); 0 when the chain cannot be read.
int cnt_chain_area2(const BARR* chain, double* out);
// 1 counter-clockwise, -1 clockwise, 0 degenerate, -2 not computable.
int cnt_area_sign(const BARR* chain);
// 0 on the chain, 1 inside (odd crossings of the upward ray), -1 outside; -2
// for a point of either that is not finite.
int cnt_chain_point_inside(const D_POINT* q, const BARR* chain);

// Inside tests: 1 inside, 0 on the boundary, -1 outside. A query point whose
// x or y is NaN or infinite lies nowhere: it gets the failure value.
// A single closed lines-only contour; 0 also for any other record, -2 for a
// query point that is not finite.
int cnt_point_in_contour(const D_POINT* q, const CONTOUR* c);
// A closed lines-only record; 2 for any other. Inside a hole is outside.
int cnt_point_in_region(const CONTOUR* c, const D_POINT* q);
// Any record, flattened first (-2 when that fails).
int cnt_point_in_region_curved(const CONTOUR* c, const D_POINT* q);
// Where a lies against b: the first answer other than 0 for the midpoints of
// a's pieces; 0 when all lie on b's boundary; -2 when flattening fails or a
// point of either is not finite.
int cnt_inside_region(const CONTOUR* a, const CONTOUR* b);

// Reverses contour i in place; 1 or 0.
int cnt_reverse_contour(CONTOUR* c, std::int32_t i);
// Checks every contour for self-crossings (flag 0x40 on a clean single
// record) and a region's contours for crossings and orientation; with orient
// set, holes running as the outer contour are reversed. 0 with the failed
// check's text id in *message_id (may be null; left alone when the crossing
// test was broken off).
int cnt_validate(CONTOUR* c, int orient, std::int32_t* message_id);
