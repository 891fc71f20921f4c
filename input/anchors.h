// The rubber bands' anchor table, the first-draw flag of a hover run and the
// world size of one screen pixel.
//
// The anchor table holds nine points: slot 0 the rubber band's first anchor
// (world coordinates), slot 1 its copy in view coordinates (refreshed on the
// first draw of a hover run) or a second anchor. The input request saves and
// restores it with itself, so a nested request keeps the outer anchors.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"

constexpr int VIEW_ANCHOR_SLOTS = 9;
struct VIEW_ANCHORS {
  D_POINT slot[VIEW_ANCHOR_SLOTS];
};
static_assert(sizeof(VIEW_ANCHORS) == 216);

// Copies the point into slot n (0..8) and answers the slot; null out of range.
D_POINT* view_slot_set(int n, const D_POINT* point);
D_POINT* view_slot(int n);

// Sets anchors_state.view_pixel_size from the current view.
void view_update_pixel_size();

// The frame of the construction previews: the kind of preview a command asks
// for and the frame its box is drawn in. Its two points are anchor slots 0
// and 1 (view points 0 and 1), in world coordinates.
struct PREVIEW_FRAME {
  std::int16_t kind;
  MAT4 matrix;
};

struct ANCHORS_STATE {
  VIEW_ANCHORS view_anchors;
  // Set by the hover tracking when a run starts, cleared by the first draw callback.
  int inp_first_draw;
  // The world distance between the points under pixels (0, 0) and (1, 1) of
  // the current view (one pixel's diagonal).
  double view_pixel_size;
  PREVIEW_FRAME preview_frame = {0, {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
};
extern ANCHORS_STATE anchors_state;
// Back to the state at start.
void anchors_state_reset();
