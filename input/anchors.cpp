#include "input/anchors.h"

#include <cmath>

#include "render/views/view_coords.h"

VIEW_ANCHORS view_anchors = {};
int inp_first_draw = 0;
PREVIEW_FRAME preview_frame = {0, {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
double view_pixel_size = 0;

D_POINT* view_slot_set(int n, const D_POINT* point) {
  D_POINT* slot = view_slot(n);
  if (slot && point) *slot = *point;
  return slot;
}

D_POINT* view_slot(int n) { return n >= 0 && n < VIEW_ANCHOR_SLOTS ? &view_anchors.slot[n] : nullptr; }

void view_update_pixel_size() {
  D_POINT a, b;
  view_unproject_point(0, 0, &a);
  view_unproject_point(1, 1, &b);
  view_pixel_size = vec3_distance(&a, &b);
}
