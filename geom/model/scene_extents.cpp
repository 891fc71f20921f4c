// The recompute of the scene extents walks the objects; it lives apart from
// the scene state, which the object walk reads.
#include <cmath>

#include "geom/model/o_extents.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"

namespace {

// Shown for the extents: not hidden by flag and not on a hidden layer, by the
// display's rule.
bool extents_counts(const ENT_HEADER* e) { return !(e->flags & ENT_HIDDEN) && !omod_layer_hidden(e->layer); }

}  // namespace

int scene_extents_recompute(int* used_defaults) {
  const D_POINT old[2] = {scene_state.scene_extents[0], scene_state.scene_extents[1]};
  const int old_defaults = scene_state.scene_extents_are_defaults;
  scene_extents_clear();
  if (used_defaults) *used_defaults = 0;
  bool failed = false;
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
    if (!extents_counts(e)) continue;
    D_POINT lo, hi;
    if (!obj_extents(e, &lo, &hi)) {
      failed = true;
      break;
    }
    bbox_add_point(&lo, &hi, &scene_state.scene_extents[0], &scene_state.scene_extents[1]);
  }
  int result = 1;
  if (scene_state.scene_extents[0].x == GEO_BOX_EMPTY_MIN) {
    // Nothing to measure: an empty scene, or the first object failed.
    if (failed) {
      scene_state.scene_extents[0] = old[0];
      scene_state.scene_extents[1] = old[1];
      scene_state.scene_extents_are_defaults = old_defaults;
      result = 0;
    } else {
      scene_state.scene_extents[0] = scene_state.scene_default_extents[0];
      scene_state.scene_extents[1] = scene_state.scene_default_extents[1];
      scene_state.scene_extents_are_defaults = 1;
      if (used_defaults) *used_defaults = 1;
    }
  } else if (failed) {
    scene_state.scene_extents[0] = old[0];
    scene_state.scene_extents[1] = old[1];
    scene_state.scene_extents_are_defaults = old_defaults;
    result = 0;
  }
  // A flat or single-point scene still gets a box the views can frame.
  double* lo = &scene_state.scene_extents[0].x;
  double* hi = &scene_state.scene_extents[1].x;
  const double tol = geo_tolerance;
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(hi[k] - lo[k]) < tol) {
      lo[k] -= 100 * tol;
      hi[k] += 100 * tol;
    }
  }
  geo_set_tolerance_by_extents(&scene_state.scene_extents[0], &scene_state.scene_extents[1]);
  scene_display_extents_update();
  return result;
}

