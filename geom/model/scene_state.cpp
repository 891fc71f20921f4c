#include "geom/model/scene_state.h"

#include <algorithm>
#include <cmath>


ENT_LIST scene_objects{};
ENT_LIST scene_selection{};
D_POINT scene_extents[2] = {{GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN},
                            {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX}};
BARR block_table{};
ENT_DEFAULTS ent_defaults{};
std::int32_t obj_live_count = 0;

BLOCK_DEF* block_at(std::int32_t index) { return static_cast<BLOCK_DEF*>(barr_at(&block_table, index)); }

int scene_extents_are_defaults = 0;

void scene_extents_clear() {
  scene_extents_are_defaults = 0;
  scene_extents[0] = {GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
  scene_extents[1] = {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
}

D_POINT scene_default_extents[2] = {{100, 100, 100}, {-100, -100, -100}};
D_POINT scene_display_extents[2] = {{-105, -105, -105}, {105, 105, 105}};
int scene_clip_box_on = 0;

void bbox_add_point(const D_POINT* low, const D_POINT* high, D_POINT* min, D_POINT* max) {
  min->x = std::min(min->x, low->x);
  min->y = std::min(min->y, low->y);
  min->z = std::min(min->z, low->z);
  max->x = std::max(max->x, high->x);
  max->y = std::max(max->y, high->y);
  max->z = std::max(max->z, high->z);
}

void scene_display_extents_update() {
  if (scene_clip_box_on) return;
  const double* lo = &scene_extents[0].x;
  const double* hi = &scene_extents[1].x;
  double* dlo = &scene_display_extents[0].x;
  double* dhi = &scene_display_extents[1].x;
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
  if (scene_extents_are_defaults) {
    // A default corner must not survive the first real object.
    scene_extents_are_defaults = 0;
    scene_extents[0] = scene_extents[1] = *min;
  }
  vec3_bbox_extend(min, &scene_extents[0], &scene_extents[1]);
  vec3_bbox_extend(max, &scene_extents[0], &scene_extents[1]);
  geo_set_tolerance_by_extents(&scene_extents[0], &scene_extents[1]);
  scene_display_extents_update();
}
