// The contour builder: contours are assembled piece by piece (lines, arcs and
// spline runs as CNT_PRIMs, or whole contours), closed, and taken out as a
// CONTOUR. In region mode a builder accepts several contours and checks, as
// each closes, that they form a region: no contour crosses itself or another,
// the first is the outer boundary running counter-clockwise, and the holes lie
// inside it, outside each other, and run clockwise (contours running the
// wrong way are reversed).
//
// Failures: the operations answer 0 (take: null) and leave a code in the
// builder's error (1 not started, 2 a piece after a close outside region
// mode, 3 a line or arc whose ends coincide, 4 a region or a contour of fewer
// than two points given to cntb_add_contour, 5 nothing to close), which
// cntb_report_error shows as a field of text 5995. The region checks show
// their own messages (12551, 12555, 12556, 12557, 12720, 12721) in error mode
// and leave the code 0. One process-wide builder serves most callers; main
// thread only.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_prim.h"

enum CntBuilderError : std::int32_t {
  CNTB_ERR_NOT_STARTED = 1,
  CNTB_ERR_ALREADY_CLOSED = 2,
  CNTB_ERR_NULL_PIECE = 3,
  CNTB_ERR_BAD_CONTOUR = 4,
  CNTB_ERR_NOTHING_TO_CLOSE = 5,
};

// Its fields: 0 the chain failure, 1..5 the codes, 6 a format for any other code.
constexpr int CNTB_TXT_ERRORS = 5995;

struct CNT_BUILDER {
  BARR points;  // CNT_PT
  std::uint16_t flags;  // CNT_REGION mode, CNT_CLOSED, CNT_CHECKED
  std::int32_t current_start;
  std::int32_t contour_count;
  std::int32_t started;
  BARR chains;  // region mode: the closed contours as chains (BARR of CHAIN_PT)
  std::int16_t outer_orientation;
  MAT4 placement;
  std::int32_t validate;
  std::int32_t error;
};

// A point record of a piece about to be written: the flags of the piece kind
// (1 line, 2 arc, 4 spline run) unless it continues the previous piece, then
// + 1 with the direction flag set and + 2 with it clear; the point (x, y) of
// source and the value. Tag and attribute are left as they are.
void cntb_primitive_init(CNT_PT* out, const D_POINT* source, std::int32_t kind, int direction, int continued,
                         double value);

// The process-wide builder that the cntb_global_* calls use.
CNT_BUILDER* cntb_global_builder();
// The process-wide current contour record that cntb_take fills when given no
// record; identity-placed, its arrays grow in steps of 100 points and 10
// contours and are released with the geometry work buffers.
CONTOUR* cntb_current_contour();

void cntb_init(CNT_BUILDER* b, int region, const MAT4* placement, int validate);
// The process-wide builder, no placement, validation on.
void cntb_reset(int region);

// Appends a piece; tol decides coinciding ends; the extra flags go on every point written.
int cntb_add_primitive(CNT_BUILDER* b, const CNT_PRIM* p, double tol, std::uint16_t extra);
int cntb_add_primitive_plain(CNT_BUILDER* b, const CNT_PRIM* p, double tol);
int cntb_global_add(const CNT_PRIM* p, double tol);
int cntb_global_add_flags(const CNT_PRIM* p, double tol, std::uint16_t extra);
// Appends the points of a single contour, each mapped by m when given.
int cntb_add_contour(CNT_BUILDER* b, const CONTOUR* c, const MAT4* m);
int cntb_global_add_contour(const CONTOUR* c, const MAT4* m);

// Closes the current contour: ends within tol make it closed; otherwise in
// region mode or with the line flag a closing line is added, else it stays
// open. With validation the checks above run.
int cntb_close(CNT_BUILDER* b, int line, double tol, std::uint16_t extra);
int cntb_close_plain(CNT_BUILDER* b, int line, double tol);
int cntb_close_contour(int line, double tol);
int cntb_global_close(int line, double tol, std::uint16_t extra);

// Takes the result into out (a new allocation; release with cnt_free_points)
// or, for null, into cnt_current, closing an open last contour first; null
// when there is nothing or finish is 0 (the build abandoned). Every take
// releases the builder, which must be initialised again.
CONTOUR* cntb_take(CNT_BUILDER* b, CONTOUR* out, int finish);
CONTOUR* cntb_get_contour(CONTOUR* out, int finish);

// One contour from a block array of CNT_PRIM through the process-wide
// builder (reversed: from the last piece, each reversed); without strict,
// pieces that fail are passed over. 1 when a record results.
int cntb_build_from_prims(const BARR* prims, CONTOUR* out, int region, double tol, int line, int strict,
                          int reverse);

// The builder's points from the index as a chain: each line its start (mark
// 2), arcs and spline runs sampled at the curve sampling step (start mark 2,
// samples mark 1), the end of the last piece (mark 2). The chain is
// initialised here. 0 when a piece cannot be read or sampled.
int cntb_contour_chain(const CNT_BUILDER* b, std::int32_t from, BARR* chain);
// Reads the piece at start from a point list (block array of CNT_PT): the
// number of points it covers (0 when it cannot be read); *last when it ends
// the contour, *closed when that contour's last point repeats its first.
// *contour_start is found when it is negative.
std::int32_t cntb_read_piece(std::int32_t start, const BARR* points, CNT_PRIM* p, int* last, int* closed,
                             std::int32_t* contour_start);
// Reverses the builder's contour from the index in place; 1 or 0.
int cntb_reverse_contour(std::int32_t from, CNT_BUILDER* b);

void cntb_report_error(const CNT_BUILDER* b);
void cntb_global_report_error();
