/*
 * Draws the rubber band while a view camera is being placed. Each movement turns the pointer into
 * a point, applies it to the working camera in cam_preview_state by the step kind, and draws the
 * camera's outline as a glyph in the views. Working out the outline also sets up a copy of the
 * preview view's projection from the camera, which is why the glyph comes before the extents box
 * that uses that copy. cam_preview_seams supplies the direction constraint and, if set, the scene
 * drawing that replaces the box.
 */
#include "ui/prompts/cam_preview.h"

#include <cmath>

#include "geom/model/scene_state.h"
#include "input/anchors.h"
#include "input/construct_input.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/marks/marks.h"
#include "render/redraw/redraw.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"

CAM_PREVIEW_STATE cam_preview_state;
CAM_PREVIEW_SEAMS cam_preview_seams;

void cam_preview_state_reset() { cam_preview_state = CAM_PREVIEW_STATE{}; }

namespace {

constexpr int kGlyphColour = 240;

D_POINT cam_add(const D_POINT& a, const D_POINT& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// Lines between outline points, one list.
int cam_draw_lines(int view, const D_POINT* points, const int* first, const int* second, int count) {
  return view_draw_edge_list(view, points, first, second, count, kGlyphColour);
}

// A plane's centre: marker 6 for the first (front), 5 for the second (back).
int cam_draw_marker(int view, const D_POINT* point, int selector) {
  const std::uint8_t colours[2] = {kGlyphColour, kGlyphColour};
  return view_mark_point_all(view, point, selector == 2 ? 6 : 5, 4, colours);
}

// The glyph in one view from the camera's outline.
int cam_draw_glyph(const CAMERA_OUTLINE& o, const VIEW_CAMERA& camera, int view) {
  // In the outline, point 0 is the target and 1 the eye. In parallel, 2 and 3 are the tick ends,
  // 4..7 the front square and 8..11 the back one; otherwise 2..5 are the window, 6..9 the front
  // square and 10..13 the back one. Points 14 and 15 are the plane centres in both cases.
  const bool parallel = (camera.flags & VIEWDEF_PARALLEL) != 0;
  const bool front = (camera.flags & VIEWDEF_FRONT) != 0, back = (camera.flags & VIEWDEF_BACK) != 0;
  // Eye to target always.
  const int sight_a[1] = {1}, sight_b[1] = {0};
  if (!cam_draw_lines(view, o.p, sight_a, sight_b, 1)) return 0;
  auto square = [&](int at) {
    const int a[4] = {at, at + 1, at + 2, at + 3}, b[4] = {at + 1, at + 2, at + 3, at};
    return cam_draw_lines(view, o.p, a, b, 4);
  };
  if (parallel) {
    // The two axis ticks at the target show the twist.
    const int a[2] = {0, 0}, b[2] = {2, 3};
    if (!cam_draw_lines(view, o.p, a, b, 2)) return 0;
    if (front && !square(4)) return 0;
    if (back && !square(8)) return 0;
  } else {
    // The window at the scene's depth and the rays from the eye to its corners.
    const int a[4] = {1, 1, 1, 1}, b[4] = {2, 3, 4, 5};
    if (!square(2) || !cam_draw_lines(view, o.p, a, b, 4)) return 0;
    if (front && !square(6)) return 0;
    if (back && !square(10)) return 0;
  }
  if (front && !cam_draw_marker(view, &o.p[14], 2)) return 0;
  if (back && !cam_draw_marker(view, &o.p[15], 3)) return 0;
  return 1;
}

// Without the scene drawing, the preview view shows the scene extents box as
// the camera sees it: its projection swapped for the copy's while the box is drawn.
int cam_preview_box(int view, const VIEW_PROJ& copy) {
  VIEW_REC& v = views_state.view_array[view];
  const VIEW_PROJ kept = v.proj;
  v.proj = copy;
  const D_POINT box[2] = {scene_state.scene_extents[0], scene_state.scene_extents[1]};
  const int r = view_box_edges(view, box, nullptr, 1, 1, kGlyphColour);
  // Restored before the result is returned, so an interrupted drawing also leaves the view its own
  // projection.
  v.proj = kept;
  return r;
}

}  // namespace

int cam_angle_from_point(const D_POINT* point, double* angle, int mode) {
  (void)mode;
  const VIEW_REC* v = views_state.view_current;
  if (!v) return 0;
  D_POINT p;
  mat4_xform_point(&v->proj.to_view, point, &p);
  const VP2_MAP& w = v->proj.window;
  const double dx = p.x - (w.wx0 + w.wx1) / 2, dy = p.y - (w.wy0 + w.wy1) / 2;
  if (std::hypot(dx, dy) <= geo_tolerance) return 0;
  // atan2 answers from -pi to pi, so a negative angle gets a full turn added: an offset of (0,-1)
  // from the window centre gives -pi/2, stored as 3pi/2.
  double a = std::atan2(dy, dx);
  if (a < 0) a += GEO_TWO_PI;
  *angle = a;
  return 1;
}

int cam_draw_glyph_in(const VIEW_CAMERA* camera, VIEW_PROJ* view, int target_view) {
  if (target_view < 0 || target_view >= VIEW_COUNT) return 0;
  CAMERA_OUTLINE outline{};
  if (!camera_outline(camera, view, &outline)) return 0;
  return cam_draw_glyph(outline, *camera, target_view);
}

int cam_draw_glyph_all(const VIEW_CAMERA* camera, VIEW_PROJ* view) {
  CAMERA_OUTLINE outline{};
  if (!camera_outline(camera, view, &outline)) return 0;
  for (int slot = 0; slot < VIEW_COUNT; ++slot) {
    unsigned v = 0;
    // A slot that yields no view is passed over; only a failed drawing ends the loop with 0.
    if (!view_select(slot, -1, &v)) continue;
    if (!cam_draw_glyph(outline, *camera, static_cast<int>(v))) return 0;
  }
  return wnd_redraw_may_continue();
}

int cam_preview_callback(int x, int y) {
  CAM_PREVIEW_STATE& s = cam_preview_state;
  if (s.pixel_size_stale) {
    view_update_pixel_size();
    s.pixel_size_stale = 0;
  }
  const bool has_preview = s.preview_view >= 0 && s.preview_view < VIEW_COUNT;
  VIEW_PROJ copy{};
  if (has_preview) copy = views_state.view_array[s.preview_view].proj;

  const int kind = s.step;
  if (kind == 4 || kind == 5 || kind > 10 || kind < 0) return 0;
  double raw[3];
  const int got = kind <= CAM_STEP_MOVE ? req_call_preview_2(x, y, raw) : req_call_preview_1(x, y, raw);
  if (!got) return wnd_redraw_may_continue();
  D_POINT p = {raw[0], raw[1], raw[2]};
  double distance = 0;
  if (kind >= CAM_STEP_EYE_ALONG) {
    D_POINT constrained;
    // Without a constraint, or when it refuses, the camera keeps its last state and nothing is
    // drawn for this movement.
    if (!cam_preview_seams.constrain || !cam_preview_seams.constrain(&p, &constrained, &distance))
      return wnd_redraw_may_continue();
    p = constrained;
  }

  VIEW_CAMERA& c = s.camera;
  switch (kind) {
    case CAM_STEP_EYE:
    case CAM_STEP_EYE_ALONG:
      // Eye and target must stay apart, as a sight line of no length has no direction.
      if (vec3_distance(&p, &c.target) <= geo_tolerance || !viewdef_set_eye(&c, &p)) return 0;
      break;
    case CAM_STEP_TARGET:
    case CAM_STEP_TARGET_ALONG:
      if (vec3_distance(&p, &c.eye) <= geo_tolerance || !viewdef_set_target(&c, &p)) return 0;
      break;
    case CAM_STEP_MOVE:
      // Here P is a displacement. Adding it to the base points rather than to the current camera
      // keeps successive movements from piling up.
      c.eye = cam_add(s.base_eye, p);
      c.target = cam_add(s.base_target, p);
      break;
    case CAM_STEP_TWIST: {
      double angle = 0;
      if (!cam_angle_from_point(&p, &angle, 0)) return wnd_redraw_may_continue();
      viewdef_set_twist(&c, angle);
      break;
    }
    case CAM_STEP_MOVE_ALONG: {
      // Here P is a position, so its difference from the base eye is the displacement. With base
      // eye x 1, P x 4 and second base x 10, d is 3 and the eye goes to 13.
      const D_POINT d = {p.x - s.base_eye.x, p.y - s.base_eye.y, p.z - s.base_eye.z};
      c.eye = cam_add(s.base_second, d);
      c.target = cam_add(s.base_target, d);
      break;
    }
    case CAM_STEP_BACK_CLIP:
      // A refused distance drops the back plane from the glyph instead of stopping the preview;
      // the front case does the same with its own flag.
      if (!viewdef_set_back_clip(&c, distance)) c.flags = static_cast<std::uint8_t>(c.flags & ~VIEWDEF_BACK);
      break;
    case CAM_STEP_FRONT_CLIP:
      if (!viewdef_set_front_clip(&c, distance)) c.flags = static_cast<std::uint8_t>(c.flags & ~VIEWDEF_FRONT);
      break;
    default: return 0;
  }

  if (!cam_draw_glyph_all(&c, has_preview ? &copy : nullptr)) return 0;
  if (has_preview && cam_preview_seams.scene_through) {
    if (!cam_preview_seams.scene_through(s.preview_view, &c)) return 0;
    return wnd_redraw_may_continue();
  }
  if (has_preview) return cam_preview_box(s.preview_view, copy);
  return wnd_redraw_may_continue();
}
