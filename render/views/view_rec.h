// The four views of the Scene window: their records, flags and the current view.
//
// Everything drawing, picking and projection does reads these records, most
// of it the current view. VIEW_REC's leading member `proj` is everything
// before the display list (the projection, its planes and the viewport
// mapping): navigation previews save and restore it whole, and pictures copy
// it into a scratch view.
#pragma once

#include <cstdint>

#include "core/containers/bstream.h"
#include "geom/kernel/viewdef.h"
#include "render/views/view_hist_block.h"

struct GL_CTX;

constexpr int VIEW_COUNT = 4;

// Bits of VIEW_REC::flags.
enum : std::uint8_t {
  VIEW_DRAWN = 0x01,      // takes part in drawing
  VIEW_OPEN = 0x02,       // shown on the screen
  VIEW_EXCLUSIVE = 0x04,  // fills the Scene window; no other view draws
  VIEW_MEMBER = 0x08,     // member of the current layout
  VIEW_HIDDEN = 0x10,     // not shown (set aside while its camera is edited)
  VIEW_GL = 0x20,         // has a render panel
  VIEW_NAV_STEP = 0x40,   // a navigation step is redrawing it
  VIEW_GL_MODE1 = 0x80,   // with VIEW_GL: OpenGL mode 1 (clear: mode 2)
};
// Bits of VIEW_REC::render_flags.
enum : std::uint8_t {
  VIEW_RENDER_SAVED = 0x01,    // buffers saved
  VIEW_RENDER_PENDING = 0x02,  // drawn into, not yet presented
  VIEW_RENDER_HIDDEN_LINES = 0x04,  // its list comes from the hidden-line drawing
};

// box_2d[0] holds this while nothing is drawn.
constexpr float VIEW_BOX2D_EMPTY = 1e35f;

struct VIEW_REC {
  VIEW_PROJ proj;
  BSTREAM display_list;
  float box_2d[4];  // xmin, ymin, xmax, ymax in the view window's coordinates
  VP2_MAP saved_window;
  std::uint8_t flags;
  std::uint8_t render_flags;
  void* panel;  // the frame host's render panel window (plat::WindowHandle); null none
  std::int32_t render_aux[2];
  GL_CTX* render_ctx;
};

// The views, the current one, their rectangles and the view history.
struct VIEWS_STATE {
  VIEW_REC view_array[VIEW_COUNT] = {};
  std::uint8_t view_current_index = 0;
  VIEW_REC* view_current = &view_array[0];
  // The views' rectangles in the Scene window's client area: left, top, right,
  // bottom; kept by the view layout.
  std::int16_t view_screen_rects[VIEW_COUNT][4] = {};
  // The display mode of all views, 0..4.
  std::int32_t view_display_mode = 3;
  // Null until the first view_hist_init.
  VIEW_HIST_BLOCK* view_hist = nullptr;
  std::int32_t view_layout_current = VIEW_LAYOUT_DEFAULT;
  // Set-ups reported while viewdef_change_reports is on: a bit per view
  // whose camera was set up again, and the corners of its box in the world
  // (corner i as pt3_pick_coords numbers it).
  std::uint8_t view_boxes_changed = 0;
  D_POINT view_box_corners[VIEW_COUNT][8] = {};
};
extern VIEWS_STATE views_state;

// The set-up report of a view record's projection (viewdef_seams): marks the
// view changed and keeps its box's corners. A projection that is no view
// record's (a copy) is not reported.
void view_mark_changed_box(VIEW_PROJ* view);

// Makes the four records: plan views on a 0..100 mapping, empty display
// lists, no flags; view 0 current. views_free frees the display lists.
void views_init();
void views_free();
// 0 for a number outside 0..3.
int view_set_current(int view);
// Open, not hidden, and the current view or the current view not exclusive;
// with no_perspective set, perspective views are refused too.
int view_slot_usable(int view, int no_perspective);
inline int view_is_gl(const VIEW_REC* v) { return (v->flags & VIEW_GL) != 0; }
inline int view_is_perspective(const VIEW_REC* v) { return v->proj.kind == 1; }

// The camera of a view: its kind, eye, target, lens, twist and clips (1),
// 0 when eye and target coincide.
int view_get_camera(const VIEW_REC* view, VIEW_CAMERA* camera);

// The other names callers know these operations by.
inline int seg_init(VIEW_CAMERA* camera, const D_POINT* eye, const D_POINT* target, int parallel) {
  return viewdef_init(camera, eye, target, parallel);
}
inline int seg_set_angle(VIEW_CAMERA* camera, double angle) { return viewdef_set_twist(camera, angle); }
// Applies a camera to a view for the box (world corners): 1, 0 when refused.
inline int out2d_segment(VIEW_REC* view, const VIEW_CAMERA* camera, const D_POINT* box_min, const D_POINT* box_max) {
  return view_setup(&view->proj, camera, box_min, box_max);
}
inline int view_window_pan(VIEW_REC* view, int* bits, double dx, double dy) {
  return view_pan(&view->proj, bits, dx, dy);
}
inline int view_window_zoom(VIEW_REC* view, int* bits, double factor, const D_POINT* fixed) {
  return view_zoom_about(&view->proj, bits, factor, fixed);
}
inline int out2d_set_device_rect(VIEW_REC* view, std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1) {
  return view_set_device_rect_plain(&view->proj, x0, y0, x1, y1);
}
inline int view_clip_point(const VIEW_REC* view, const D_POINT* world, D_POINT* out) {
  return viewdef_project_point(&view->proj, world, out);
}
inline int out2d_project_point_f(const VIEW_REC* view, const D_POINT* world, float out[2]) {
  return viewdef_project_point_f(&view->proj, world, out);
}
