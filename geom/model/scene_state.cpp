#include "geom/model/scene_state.h"

#include <algorithm>
#include <cmath>


SCENE_STATE scene_state{};

void scene_state_reset() { scene_state = SCENE_STATE{}; }

BLOCK_DEF* block_at(std::int32_t index) { return static_cast<BLOCK_DEF*>(barr_at(&scene_state.block_table, index)); }

void scene_extents_clear() {
  scene_state.scene_extents_are_defaults = 0;
  scene_state.scene_extents[0] = {GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
  scene_state.scene_extents[1] = {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
}

void bbox_add_point(const D_POINT* low, const D_POINT* high, D_POINT* min, D_POINT* max) {
  min->x = std::min(min->x, low->x);
  min->y = std::min(min->y, low->y);
  min->z = std::min(min->z, low->z);
  max->x = std::max(max->x, high->x);
  max->y = std::max(max->y, high->y);
  max->z = std::max(max->z, high->z);
}

void scene_display_extents_update() {
  if (scene_state.scene_clip_box_on) return;
  const double* lo = &scene_state.scene_extents[0].x;
  const double* hi = &scene_state.scene_extents[1].x;
  double* dlo = &scene_state.scene_display_extents[0].x;
  double* dhi = &scene_state.scene_display_extents[1].x;
  for (int k = 0; k < 3; ++k) {
    const double s = hi[k] - lo[k];
    dlo[k] = lo[k] - 0.05 * s;
    dhi[k] = hi[k] + 0.05 * s;
  }
}

void scene_extents_add(const D_POINT* min, const D_POINT* max) {
  // An empty box (its low x at the 1e35 marker, written as a double or as a
  // float, either sign: files store what an empty scene had) adds nothing and
  // must not blow the tolerance up.
  if (!(std::fabs(min->x) < 1e34) || !(std::fabs(max->x) < 1e34)) return;
  if (scene_state.scene_extents_are_defaults) {
    // A default corner must not survive the first real object.
    scene_state.scene_extents_are_defaults = 0;
    scene_state.scene_extents[0] = scene_state.scene_extents[1] = *min;
  }
  vec3_bbox_extend(min, &scene_state.scene_extents[0], &scene_state.scene_extents[1]);
  vec3_bbox_extend(max, &scene_state.scene_extents[0], &scene_state.scene_extents[1]);
  geo_set_tolerance_by_extents(&scene_state.scene_extents[0], &scene_state.scene_extents[1]);
  scene_display_extents_update();
}
