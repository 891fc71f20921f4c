/*
 * Draws the figures that follow the cursor during a point question. The bands turn the screen
 * position into a point through the request's converters, then draw from the anchor in view slot
 * 0; the cursor shapes are built from raster lines in screen pixels. A rectangle run needs slot 0
 * filled and the first-draw flag set beforehand, because its first draw derives the corner in slot
 * 1 that later draws reuse.
 */
#include "ui/prompts/rubber_draw.h"

#include <algorithm>

#include "input/anchors.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/raster/raster.h"
#include "render/redraw/redraw.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"

namespace {

constexpr int kRubberColour = 240;

// The cursor point through one of the request's converters (2: world, 1: view).
bool cursor_point(int which, int x, int y, D_POINT* out) {
  // Cleared on every conversion, so a caller that needs the flag must read it before calling, as
  // rect does.
  anchors_state.inp_first_draw = 0;
  double p[3] = {0, 0, 0};
  const int ok = which == 2 ? req_call_preview_2(x, y, p) : req_call_preview_1(x, y, p);
  *out = {p[0], p[1], p[2]};
  return ok != 0;
}

// The view-coordinate anchor of the rectangles, refreshed on a run's first draw.
const D_POINT& view_anchor(bool first) {
  if (first) {
    const D_POINT* a = view_slot(0);
    // A perspective view takes the anchor over unchanged; other views need it converted from world
    // to view coordinates.
    if (view_is_perspective(views_state.view_current))
      view_slot_set(1, a);
    else
      view_world_to_view(a, view_slot(1));
  }
  return *view_slot(1);
}

RECT16 current_view_clip() {
  const std::int16_t* r = views_state.view_screen_rects[views_state.view_current_index & 3];
  return {r[0], r[1], r[2], r[3]};
}

int screen_line(int x0, int y0, int x1, int y1, int colour = kRubberColour) {
  // A 0 from here ends the shape: the callers chain their lines with &&, so the lines after a
  // failed one are not drawn.
  if (!redraw_select_plot()) return 0;
  const RECT16 clip = current_view_clip();
  return raster_line(x0, y0, x1, y1, &clip, colour, redraw_state.plot);
}

int half_box() { return view_coords_state.pick_size / 2; }

int rect(int x, int y, bool sides) {
  const bool first = anchors_state.inp_first_draw != 0;
  D_POINT p;
  if (!cursor_point(1, x, y, &p)) return wnd_redraw_may_continue();
  const D_POINT& a = view_anchor(first);
  // The fifth point repeats the first to close the figure: a = (0,0) and p = (4,3) give (0,0),
  // (4,0), (4,3), (0,3), (0,0).
  const double xs[5] = {a.x, p.x, p.x, a.x, a.x};
  const double ys[5] = {a.y, a.y, p.y, p.y, a.y};
  const int view = views_state.view_current_index;
  if (!sides) return view_raster_polyline_view(view, xs, ys, 5, kRubberColour);
  for (int i = 0; i < 4; ++i)
    if (!view_raster_segment_view(view, xs[i], ys[i], xs[i + 1], ys[i + 1], 0, kRubberColour)) return 0;
  return 1;
}

}  // namespace

int rubber_cb_default(int x, int y) {
  D_POINT p;
  if (!cursor_point(2, x, y, &p)) return wnd_redraw_may_continue();
  const std::uint8_t colours[3] = {kRubberColour, kRubberColour, kRubberColour};
  return view_mark_point_all(-1, &p, 1, 1, colours);
}

int rubber_cb_line(int x, int y) {
  D_POINT p;
  if (!cursor_point(2, x, y, &p)) return wnd_redraw_may_continue();
  return view_mark_segment_all(-1, view_slot(0), &p, kRubberColour);
}

int rubber_cb_line_relative(int x, int y) {
  D_POINT p;
  if (!cursor_point(2, x, y, &p)) return wnd_redraw_may_continue();
  D_POINT end;
  // The converted point is taken as an offset: anchor (10,5,0) with p = (2,1,0) ends the line at
  // (12,6,0).
  vec3_add(view_slot(0), &p, &end);
  return view_mark_segment_all(-1, view_slot(0), &end, kRubberColour);
}

int rubber_cb_rect(int x, int y) { return rect(x, y, false); }
int rubber_cb_rect_sides(int x, int y) { return rect(x, y, true); }

int rubber_cb_nothing(int, int) {
  anchors_state.inp_first_draw = 0;
  return wnd_redraw_may_continue();
}

int cursor_shape_crosshair(int x, int y) {
  const RECT16 r = current_view_clip();
  return screen_line(r.left, y, r.right, y) && screen_line(x, r.top, x, r.bottom) ? 1 : 0;
}

int cursor_shape_small_cross(int x, int y) {
  const int h = half_box();
  return screen_line(x - h, y, x + h, y) && screen_line(x, y - h, x, y + h) ? 1 : 0;
}

int cursor_pick_box(int x, int y, int colour) {
  // One pixel inside half the pick size, but at least 1 so the box never collapses: size 12 gives
  // 5, size 2 gives 1. The last line below has equal ends and marks the centre.
  const int h = std::max(1, half_box() - 1);
  return screen_line(x - h, y - h, x + h, y - h, colour) && screen_line(x + h, y - h, x + h, y + h, colour) &&
                 screen_line(x + h, y + h, x - h, y + h, colour) && screen_line(x - h, y + h, x - h, y - h, colour) &&
                 screen_line(x, y, x, y, colour)
             ? 1
             : 0;
}

int cursor_shape_pick_box(int x, int y) { return cursor_pick_box(x, y, kRubberColour); }

int cursor_shape_crosshair_box(int x, int y) {
  const RECT16 r = current_view_clip();
  const int h = half_box();
  // The four arms stop h pixels from the cursor, which leaves the middle open: a pick size of 10
  // leaves x - 5 to x + 5 free.
  return screen_line(r.left, y, x - h, y) && screen_line(x + h, y, r.right, y) && screen_line(x, r.top, x, y - h) &&
                 screen_line(x, y + h, x, r.bottom)
             ? 1
             : 0;
}

void cursor_model_point(int x, int y, D_POINT* out) {
  double p[3];
  D_POINT view;
  // p has no starting value, so it is read only after the converter reports success; otherwise the
  // screen position itself is unprojected.
  if (req_call_preview_2(x, y, p))
    view = {p[0], p[1], p[2]};
  else
    view_unproject_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), &view);
  view_view_to_world(&view, out);
}
