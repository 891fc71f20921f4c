/*
 * Keeps the anchor points in one global table behind a range check, and measures a pixel by
 * unprojecting two screen points.
 */
#include "input/anchors.h"

#include <cmath>

#include "render/views/view_coords.h"

ANCHORS_STATE anchors_state{};

void anchors_state_reset() { anchors_state = ANCHORS_STATE{}; }

D_POINT* view_slot_set(int n, const D_POINT* point) {
  D_POINT* slot = view_slot(n);
  // A null point leaves the slot unchanged, yet its address is still returned.
  if (slot && point) *slot = *point;
  return slot;
}

D_POINT* view_slot(int n) { return n >= 0 && n < VIEW_ANCHOR_SLOTS ? &anchors_state.view_anchors.slot[n] : nullptr; }

void view_update_pixel_size() {
  D_POINT a, b;
  view_unproject_point(0, 0, &a);
  view_unproject_point(1, 1, &b);
  anchors_state.view_pixel_size = vec3_distance(&a, &b);
}
