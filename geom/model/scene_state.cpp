#include "geom/model/scene_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>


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

namespace {

// What the extents last gave (the tolerance, and the display extents unless
// the clip box held them), with the extents it was worked out from: a box
// the extents already hold, as most placed objects are, sets the same values
// again without working them out.
struct ExtentsDerived {
  D_POINT extents[2];
  D_POINT display[2];
  double tolerance;
  bool valid;
};
ExtentsDerived derived{};

bool holds(const D_POINT& lo, const D_POINT& hi, const D_POINT* p) {
  return lo.x <= p->x && lo.y <= p->y && lo.z <= p->z && p->x <= hi.x && p->y <= hi.y && p->z <= hi.z;
}

}  // namespace

void scene_extents_add(const D_POINT* min, const D_POINT* max) {
  // An empty box (its low x at the 1e35 marker, written as a double or as a
  // float, either sign: files store what an empty scene had) adds nothing and
  // must not blow the tolerance up.
  if (!(std::fabs(min->x) < 1e34) || !(std::fabs(max->x) < 1e34)) return;
  D_POINT* extents = scene_state.scene_extents;
  if (scene_state.scene_extents_are_defaults) {
    // A default corner must not survive the first real object.
    scene_state.scene_extents_are_defaults = 0;
    extents[0] = extents[1] = *min;
  } else if (derived.valid && holds(extents[0], extents[1], min) && holds(extents[0], extents[1], max) &&
             std::memcmp(derived.extents, extents, sizeof derived.extents) == 0) {
    geo_tolerance = derived.tolerance;
    if (!scene_state.scene_clip_box_on)
      std::memcpy(scene_state.scene_display_extents, derived.display, sizeof derived.display);
    return;
  }
  vec3_bbox_extend(min, &extents[0], &extents[1]);
  vec3_bbox_extend(max, &extents[0], &extents[1]);
  geo_set_tolerance_by_extents(&extents[0], &extents[1]);
  scene_display_extents_update();
  std::memcpy(derived.extents, extents, sizeof derived.extents);
  std::memcpy(derived.display, scene_state.scene_display_extents, sizeof derived.display);
  derived.tolerance = geo_tolerance;
  // Display extents the clip box kept were not worked out from these extents.
  derived.valid = !scene_state.scene_clip_box_on;
}
