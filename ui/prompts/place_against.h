// Placing the selection against an object: the selection's rectangle in the
// user frame's xy plane is brought against the side of a picked object's
// rectangle nearest to the cursor, at a gap. Across the side it stands off by
// the gap; along it the selection's middle follows the cursor, held within
// the side's length so that the two rectangles always face each other. The
// height (the frame's z) does not change.
//
// The move fills place_against_state (the picked object, whether it is itself
// selected, the gap, the translation already applied to the selection) and
// installs place_against_preview; the preview rebuilds the rectangles while
// cons_state.cons_first_draw is set. Main thread only.
#pragma once

#include "geom/kernel/mat4.h"

struct ENT_HEADER;

struct PLACE_AGAINST_STATE {
  ENT_HEADER* reference = nullptr;
  // 1 when the picked object is one of the selected objects: it then moves
  // with them and is measured where it stood.
  int reference_selected = 0;
  double gap = 0;
  // What the placing has applied to the selection so far (a translation).
  MAT4 moved{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  // World to the user frame and back.
  MAT4 to_frame{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  MAT4 from_frame{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  // The two boxes in the frame: [0] low corner, [1] high corner.
  D_POINT reference_box[2] = {};
  D_POINT selection_box[2] = {};
  int ready = 0;  // both boxes are there
};
extern PLACE_AGAINST_STATE place_against_state;
void place_against_state_reset();

// Both boxes in the given world-to-frame matrix. 0 when it cannot be inverted
// or either the picked object or the selection has no extents.
int place_against_build(const MAT4* to_frame);
// place_against_build in the current user frame.
int place_against_boxes();
// The world vector that puts the selection against the side nearest to the
// cursor (a world point), at the gap. 0 (and a null vector) without boxes.
int place_against_offset(const D_POINT* cursor, D_POINT* offset);
// The rubber band: the picked object's rectangle, and the selection's
// rectangle and outline where the cursor would put them.
int place_against_preview(int x, int y);
