// The piece of a picked line, circle or arc that a trim keeps up to date: it
// starts as the whole element, is cut at crossings so that only the part
// around the pick point stays, and at the end gives the parts of the element
// outside it. The trim command makes and deletes the objects; one trim runs
// at a time (main thread).
//
// Element records are LINE_DATA, CIRCLE_DATA or ARC_DATA by their kind (2, 3,
// 4), in scene coordinates, each in room for an ARC_DATA. Points that meet an
// end of the piece, and points or angles that are not finite, leave it as it
// was.
#pragma once

#include <cstdint>

#include "geom/kernel/elem_data.h"

struct ENT_HEADER;

struct TRIM_STATE {
  std::int16_t kind;   // of the piece: 2 line, 3 circle, 4 arc
  ARC_DATA piece;      // read by kind
  D_POINT reference;   // where the element was picked
  int cut;             // set once the piece was cut
};
extern TRIM_STATE trim_state;

// The piece set to the whole element picked at the reference point.
void trim_begin(int kind, const void* element, const D_POINT* reference);
// Cuts the piece at each point in turn, keeping the part the reference point
// lies on; the second point is passed over once it is off the shortened piece.
void trim_cut_at_points(const D_POINT* points, int count);
// Cuts the piece at its crossings with a Line, Arc or Circle record (a
// circle whole); 0 when the crossing could not be computed.
int trim_cut_by_element(int kind, const void* element);
// The same for a scene object's own data: other types are passed over (1).
int trim_cut_by_object(const ENT_HEADER* object);
// The piece cut down to the part between A and B.
void trim_piece_between(const D_POINT* a, const D_POINT* b);
// The parts of the element (kind, record: changed) outside the piece: 2 with
// the part before it in first and the one after it in second, 1 with first
// alone, 0 when the piece is the whole element (or a circle).
int trim_outside_parts(int kind, void* element, void* first, int* first_kind, void* second, int* second_kind);
