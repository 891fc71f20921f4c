// Box snapping of an interactive move: the selection's rectangle in the work
// plane follows the cursor and jumps onto the rectangle of a reference object
// when one of its corners comes within the handle size of a reference corner,
// or a corner of either comes that near a side of the other.
//
// The move fills box_snap_state (the snap fraction it remembers, the
// reference object, whether that object is itself selected, its accumulated
// transform) and installs box_snap_preview_cb; the callback rebuilds the
// rectangles while cons_state.cons_first_draw is set. Main thread only.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"

struct ENT_HEADER;

inline constexpr MAT4 kBoxSnapIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

struct BOX_SNAP_STATE {
  // 1 when the reference object is one of the selected objects (it has then
  // been moved by `moved` and is measured where it stood).
  std::int16_t reference_selected = 0;
  // The fraction of the reference rectangle's smaller side that makes the
  // handle size; 0 turns snapping off.
  double fraction = 0;
  double handle = 0;
  // Box-frame points: 0..3 the reference rectangle, 4..7 the selection's,
  // 8..11 the selection's placed at the cursor (each rectangle counter-
  // clockwise from its low corner, at its low height).
  D_POINT points[12] = {};
  MAT4 to_box = kBoxSnapIdentity;    // world to the box frame
  MAT4 from_box = kBoxSnapIdentity;  // its inverse
  MAT4 moved = kBoxSnapIdentity;     // what the move has applied to the selection so far
  MAT4 drawn = kBoxSnapIdentity;     // the translation the last preview drew the selection with
  ENT_HEADER* reference = nullptr;
};
extern BOX_SNAP_STATE box_snap_state;
// Back to the state at start (no reference, identity matrices).
void box_snap_state_reset();

// The box frame from the current UCS, its z along the work-plane axis, then
// box_snap_build in it.
void box_snap_setup();
// The rectangles, the handle size and the frame's inverse for the given
// world-to-box frame. 0 when the frame cannot be inverted or neither the
// reference nor the selection has extents.
int box_snap_build(const MAT4* to_box);
// The world vector that moves the selection for this cursor (world point);
// points 8..11 are left where the selection lands.
void box_snap_offset(const D_POINT* cursor, D_POINT* offset);
// 1 when p lies within the handle size of the line a-b with its foot on the
// side (parameter within the length tolerance of 0..1); *offset then moves p
// onto the line, its z 0.
int box_snap_side_test(const D_POINT* a, D_POINT* offset, const D_POINT* b, const D_POINT* p);
// The rubber band: the reference rectangle (at a rebuild), the selection's
// rectangle snapped at the cursor and the selection moved with it; the
// rectangle's centre (coordinate mode) becomes the request's default numbers.
int box_snap_preview_cb(int x, int y);
