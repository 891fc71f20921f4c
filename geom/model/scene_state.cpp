#include "geom/model/scene_state.h"

#include <algorithm>
#include <cmath>

#include "geom/model/o_extents.h"
#include "geom/model/o_seams.h"

ENT_LIST scene_objects{};
ENT_LIST scene_selection{};
D_POINT scene_extents[2] = {{GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN},
                            {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX}};
BARR block_table{};
ENT_DEFAULTS ent_defaults{};
std::int32_t obj_live_count = 0;

BLOCK_DEF* block_at(std::int32_t index) { return static_cast<BLOCK_DEF*>(barr_at(&block_table, index)); }

void scene_extents_clear() {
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

namespace {

// Shown for the extents: not hidden by flag and not on a layer switched off.
bool extents_counts(const ENT_HEADER* e) {
  if (e->flags & ENT_HIDDEN) return false;
  if (e->layer != LAYER_NONE && model_seams.layer_get_state && model_seams.layer_get_state(e->layer) != 0)
    return false;
  return true;
}

}  // namespace

int scene_extents_recompute(int* used_defaults) {
  const D_POINT old[2] = {scene_extents[0], scene_extents[1]};
  scene_extents_clear();
  if (used_defaults) *used_defaults = 0;
  bool failed = false;
  for (ENT_HEADER* e = scene_objects.first; e; e = e->links[0].next) {
    if (!extents_counts(e)) continue;
    D_POINT lo, hi;
    if (!obj_extents(e, &lo, &hi)) {
      failed = true;
      break;
    }
    bbox_add_point(&lo, &hi, &scene_extents[0], &scene_extents[1]);
  }
  int result = 1;
  if (scene_extents[0].x == GEO_BOX_EMPTY_MIN) {
    // Nothing to measure: an empty scene, or the first object failed.
    if (failed) {
      scene_extents[0] = old[0];
      scene_extents[1] = old[1];
      result = 0;
    } else {
      scene_extents[0] = scene_default_extents[0];
      scene_extents[1] = scene_default_extents[1];
      if (used_defaults) *used_defaults = 1;
    }
  } else if (failed) {
    scene_extents[0] = old[0];
    scene_extents[1] = old[1];
    result = 0;
  }
  // A flat or single-point scene still gets a box the views can frame.
  double* lo = &scene_extents[0].x;
  double* hi = &scene_extents[1].x;
  const double tol = geo_tolerance;
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(hi[k] - lo[k]) < tol) {
      lo[k] -= 100 * tol;
      hi[k] += 100 * tol;
    }
  }
  geo_set_tolerance_by_extents(&scene_extents[0], &scene_extents[1]);
  scene_display_extents_update();
  return result;
}

void scene_extents_add(const D_POINT* min, const D_POINT* max) {
  if (min->x == GEO_BOX_EMPTY_MIN) return;
  bbox_add_point(min, max, &scene_extents[0], &scene_extents[1]);
  geo_set_tolerance_by_extents(&scene_extents[0], &scene_extents[1]);
  scene_display_extents_update();
}
