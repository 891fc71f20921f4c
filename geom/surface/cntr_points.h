// Polygon records (CNTR) filled from simpler data: point lists, the boundary
// rows and columns of a point grid, and curve objects; each source becomes
// one closed ring of face 1, in the order given. Point lists are block arrays
// whose elements start with a D_POINT; a point-list set is a block array of
// such BARR headers. After a face of the record has been cut, the cut points
// go back into the lists it was made from so that both agree.
//
// Failures answer 0: a list element that cannot be read or a refused growth
// (the record's own error report) end a filler, the record then holding what
// was copied so far. A wire-form record (no rings or faces) is refused.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/kernel/mat4.h"
#include "geom/solid/cntr.h"
#include "geom/solid/cntr_grid.h"

struct ENT_HEADER;
struct ENT_LIST;

// Face flag that the fillers set on face 1 (its material byte gets the value).
constexpr std::uint8_t CNTR_FACE_FILLED = 0x01;
// Mark of a point that ptlists_insert_cut_points inserted.
constexpr std::uint16_t PTLIST_CUT_POINT = 1;

// A cut: the two ends of an edge that was cut and the point that cut it.
struct CUT_RECORD {
  D_POINT a, b, cut;
};

// One ring per list (a last point within the length tolerance of the first
// is dropped); the record's counts are cleared first.
int cntr_from_point_array(CNTR* r, const BARR* lists, std::uint8_t value);
// The n - 1 vertices after vertex v linked into a closed ring of edges (flags
// 1, side A on face 1, each the successor of the one before, the last
// followed by the first), chained after face 1's last ring (face 1 is made
// when there is none). Null when a ring or face cannot be added.
CNTR* cntr_close_ring(CNTR* r, int n, int v);
// Room for n more vertices and edges (without the growth hook).
int cntr_reserve(CNTR* r, int n);

// The grid forms. The first row (the record cleared first, all its points
// copied); a row from its first index; the last row without its first point;
// the last column from the second row on. A row whose last point repeats its
// first closes on itself: the ring leaves that point out.
int cntr_from_grid_first_row(CNTR* r, const PT_GRID* grid, std::uint8_t value);
int cntr_add_grid_row(CNTR* r, const PT_GRID* grid, std::int32_t start, std::uint8_t value);
int cntr_add_grid_last_row(CNTR* r, const PT_GRID* grid, std::uint8_t value);
int cntr_add_grid_last_column(CNTR* r, const PT_GRID* grid, std::uint8_t value);

// Each curve of the list (link slot 1) as a ring of its points from the
// second on; the record's counts are cleared first.
int cntr_from_curve_list(CNTR* r, const ENT_LIST* curves, std::uint8_t value);
// The curve's points appended to the set as a new list (CURVE_PT elements);
// *closed gets the curve's closed bit.
int curve_to_point_list(BARR* lists, ENT_HEADER* curve, int* closed);
// The curve's points into out (initialised here); the closed bit of the
// curve is left in curve_last_closed.
int curve_points_closed(ENT_HEADER* curve, BARR* out);
extern int curve_last_closed;

// Every vertex moved by m.
void cntr_transform_vertices(CNTR* r, const MAT4* m);
// Frees every list of the set, then the set; 0 when an element cannot be read.
int ptarr_all_present(BARR* lists);
// Each cut (a block array of CUT_RECORD) goes into the first list holding its
// edge (A, B or B, A within the length tolerance) between the edge's ends,
// marked PTLIST_CUT_POINT; cuts whose edge no list holds are left over. The
// lists are rebuilt with CURVE_PT elements. 1, or 0 with the set unchanged.
int ptlists_insert_cut_points(BARR* lists, const BARR* cuts);
