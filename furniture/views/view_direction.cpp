/*
 * Turns a viewing direction into a parallel projection stored in a view record. Without a fit the
 * view keeps its target and distance; with one, the scene's box is measured in a frame turned to
 * the direction, its centre gives the target and its size the eye's distance. SetViewOrOutline
 * does this on the active view, then either hands it to the outline export or redraws.
 */
#include "furniture/views/view_direction.h"

#include <algorithm>
#include <cmath>

#include "furniture/views/view_filters.h"
#include "furniture/views/view_seams.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/viewdef.h"
#include "geom/model/o_extents.h"
#include "geom/model/scene_state.h"
#include "render/views/view_gl.h"
#include "render/views/view_rec.h"

namespace view_direction_detail {

bool negligible(double v) { return std::fabs(v) <= geo_tolerance; }

// The box of every scene object through the matrix (null: none); false when
// none has extents.
bool scene_box(const MAT4* m, D_POINT* lo, D_POINT* hi) {
  bool any = false;
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
    D_POINT a{}, b{};
    // An object without extents, or with an inverted box, must not reach lo and hi; they stay
    // untouched until a first box is found.
    if (!obj_extents_tr(e, &a, &b, m) || a.x > b.x) continue;
    if (!any) {
      *lo = a;
      *hi = b;
      any = true;
      continue;
    }
    vec3_bbox_extend(&a, lo, hi);
    vec3_bbox_extend(&b, lo, hi);
  }
  return any;
}

}  // namespace view_direction_detail

int ViewFromDirection(const D_POINT& direction, int fit, VIEW_REC* view) {
  using namespace view_direction_detail;
  if (!view) return 0;
  D_POINT dir = direction;
  const VIEW_PROJ& active = views_state.view_current->proj;
  if (negligible(dir.x) && negligible(dir.y) && negligible(dir.z))
    dir = D_POINT{active.eye.x - active.target.x, active.eye.y - active.target.y, active.eye.z - active.target.z};
  D_POINT unit = dir;
  if (!vec3_normalize(&unit)) return 0;
  if (!fit) {
    const VIEW_PROJ& p = view->proj;
    // At least 1, so that the eye cannot fall onto the target.
    const double distance = std::max(p.distance, 1.0);
    const D_POINT eye{p.target.x + unit.x * distance, p.target.y + unit.y * distance, p.target.z + unit.z * distance};
    return view_setup_parallel_by_points(&view->proj, &eye, &p.target, nullptr, nullptr, 2) ? 1 : 0;
  }
  const bool vertical = negligible(dir.x) && negligible(dir.y);
  // The slope is left out of the frame: (3, 4, 12) is measured along (3, 4, 0), while the eye
  // below still goes out along the full direction.
  D_POINT axis = vertical ? D_POINT{0, 0, dir.z < 0 ? -1.0 : 1.0} : D_POINT{dir.x, dir.y, 0};
  MAT4 to_frame, to_world;
  mat4_identity(&to_frame);
  if (!mat4_align_z_to_dir(&to_frame, &axis, 0) || !mat4_invert(&to_frame, &to_world)) return 0;
  D_POINT lo{}, hi{};
  if (!scene_box(&to_frame, &lo, &hi)) return 1;
  double size = std::max(hi.y - lo.y, hi.x - lo.x);
  if (vertical) size /= 2;
  if (view_module.screen_scale > 0) size /= view_module.screen_scale;
  const D_POINT centre{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
  D_POINT target{};
  // The centre is in frame coordinates and has to go back to the world before the eye is set off
  // from it.
  mat4_xform_point(&to_world, &centre, &target);
  const D_POINT eye{target.x + unit.x * size, target.y + unit.y * size, target.z + unit.z * size};
  D_POINT world_lo{}, world_hi{};
  scene_box(nullptr, &world_lo, &world_hi);
  return view_setup_parallel_by_points(&view->proj, &eye, &target, &world_lo, &world_hi, 1) ? 1 : 0;
}

int SetViewOrOutline(const D_POINT& direction, int fit, int outline, const char* name) {
  VIEW_REC* active = views_state.view_current;
  if (!ViewFromDirection(direction, fit, active)) return 0;
  // The export's answer is returned as it is, without a redraw on this path.
  if (outline && view_filter_seams.outline_export)
    return view_filter_seams.outline_export(name ? name : "", views_state.view_current_index);
  view_redraw_all(nullptr);
  return 1;
}
