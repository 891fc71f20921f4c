// A Path of lines and arcs as a flat list of element records in path order,
// world coordinates, each traversed the way the path runs, and the corner
// fillets made on such a list.
//
// The list is a block array of PATH_ELEM. Nothing here reports or touches
// the scene; the fillet answers a code (table below) and leaves the list as
// it was.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/mat4.h"

struct ENT_HEADER;

// Piece flags: the element starts a piece (a free start), ends one.
enum : std::uint16_t { PATHED_STARTS = 0x1, PATHED_ENDS = 0x2 };

struct PATH_ELEM {
  D_POINT p0;  // start in path order
  D_POINT p1;  // end in path order
  std::int32_t kind;  // 2 Line, 4 Arc
  std::uint16_t flags;
  union {
    LINE_DATA line;
    ARC_DATA arc;
    std::uint8_t bytes[419];
  } data;
  std::uint8_t colour, layer, ltype;
  float width;
  std::uint8_t extra_byte;
  std::int32_t extra_word;
  std::uint16_t hflags;  // header flags2 without 0x20
  ENT_HEADER* source;    // the member the record was made from; null none
};

// Appends a record for every member line or arc of the path (nested paths
// walked in their turn, placements applied, reversed members turned round).
// 1 done; 2 when a member is a spline (nothing appended then counts); 0 for
// another member type or a failure.
int path_elem_collect(ENT_HEADER* path, BARR* list);
// Turns the record's data round: ends swapped, an arc's sweep negated.
void path_elem_reverse(PATH_ELEM* e);

// Codes of pathed_fillet.
enum : int {
  PATHED_FILLET_ARGS = 1,        // no list, an index out of range, a radius below the tolerance
  PATHED_FILLET_NO_CORNER = 2,   // B starts a piece or A ends one
  PATHED_FILLET_KIND = 3,        // A or B is neither a line nor an arc
  PATHED_FILLET_NOT_PLANAR = 4,  // collinear at the corner, or off the corner plane
  PATHED_FILLET_NO_LINE = 5,
  PATHED_FILLET_NO_CROSSING = 8,
  PATHED_FILLET_TOO_SMALL = 9,   // an offset circle shrank away, nothing to step over
  PATHED_FILLET_FOOT_A = 10,
  PATHED_FILLET_FOOT_B = 11,
  PATHED_FILLET_NO_ARC = 12,
  PATHED_FILLET_BEYOND_A = 13,
  PATHED_FILLET_BEYOND_B = 14,
};

// What a fillet makes: the arc, the trimmed A and B, and whether each
// vanished (its new end reached its other end).
struct PATHED_FILLET {
  ARC_DATA arc;
  PATH_ELEM a, b;
  int a_vanishes, b_vanishes;
};

// The tangent arc of radius r in the corner where element *ia ends and *ib
// starts, solved in the corner's own plane; elements too short for the radius
// are stepped over (*ia backwards, *ib forwards, round the end of a closed
// list), the new indices given back. 0 made, else the code.
int pathed_fillet(const BARR* list, std::int32_t* ia, double r, std::int32_t* ib, PATHED_FILLET* out);

// Puts a fillet into the list: the elements strictly between A and B (in
// path order, round the end) are removed, the arc goes between the trimmed A
// and B, a vanished element is replaced by it. The arc takes B's drawing
// attributes and the piece flags of what it replaces. The new index of the
// arc.
std::int32_t pathed_fillet_apply(BARR* list, std::int32_t ia, std::int32_t ib, const PATHED_FILLET* f);

// The element cut to run from its start to p (keep_start) or from p to its
// end; an arc keeps its circle and the direction of its sweep.
void pathed_trim_elem(PATH_ELEM* e, const D_POINT& p, bool keep_start);

// The fillet of every corner with one radius (a closed list also at its
// end); corners that cannot be filleted stay. The number made.
std::int32_t pathed_fillet_every(BARR* list, double r, int closed);

// The first of the first n elements that holds the point (within the length
// tolerance): 1 with its number (from 1) and the vertex (from 1) nearer to
// the point, 0 when none does.
int pathed_find_vertex_at_point(std::int32_t* element, const D_POINT* p, const BARR* list, std::int32_t n,
                                 std::int32_t* vertex);
// The points of an element's drawing: a line's ends, an arc's chords at the
// chord tolerance (at least 2 points).
int pathed_elem_points(const PATH_ELEM* e, double chord, D_POINT* out, int max);
