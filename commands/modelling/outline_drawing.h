// Outline drawings: the visible outlines of objects, seen along a direction,
// made into Line or PolyLine objects in a flat drawing (the view's x and y at
// the drawing height) on the selection list.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"
#include "geom/model/o_model.h"

// Whether the current PolyLine goes on when the source object changes:
// (previous source, this source, colour, line type, test value) -> 1 goes on.
using OutlineContinueFn = int (*)(ENT_HEADER* previous, ENT_HEADER* object, int colour, int line_type,
                                  std::intptr_t value);

struct OUTLINE_DRAWING_STATE {
  double elevation = 0;  // the z the drawing is made at
};
extern OUTLINE_DRAWING_STATE outline_drawing_state;

// A PolyLine is finished and a new one begun at this many points.
constexpr int OUTLINE_DRAWING_POLYLINE_POINTS = 32000;

// The objects of the list (walked in link slot `slot`) seen along direction
// through the hidden-line pass; each visible segment whose ends differ by at
// least the length tolerance in x or y becomes a Line with its source's
// colour, line type and width; or, with as_polylines, goes into the current
// run of segments, which the continue test (null: never) lets go on across a
// change of source. A run ends as PolyLines: its segments joined end to end,
// one open contour each (closed where the chain comes back to its start), a
// new PolyLine every OUTLINE_DRAWING_POLYLINE_POINTS points. 1 (also for an
// empty list); 0 when the pass failed or the user stopped (13003), with
// everything this call made taken out of the selection list and deleted.
int obj_build_from_outline(ENT_LIST* list, int slot, const D_POINT* direction, int as_polylines,
                           OutlineContinueFn continue_test, std::intptr_t value);
