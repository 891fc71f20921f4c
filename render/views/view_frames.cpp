/*
 * Paints the borders and background tints that tell the current view from the others, straight
 * into the Scene window's screen maps. view_set_frame_style keeps the style in view_frame_state
 * and has view_reapply_frame_style draw the lines again; view_frame_repaint does the same for one
 * view whose state changed. Which view is current is read from views_state at each call, so that
 * index must be set before a repaint.
 */
#include "render/views/view_frames.h"

#include <algorithm>

#include "render/screen/screen_maps.h"
#include "render/views/view_gl.h"
#include "render/views/view_layout_switch.h"
#include "render/views/view_rec.h"
#include "scene/params/colours.h"

VIEW_FRAME_STATE view_frame_state;

namespace {

// The palette's 3D shades.
constexpr int kDarkShadow = 248, kShadow = 249, kFace = 250, kHighlight = 251;

bool frame_view_shown(int view) {
  return view >= 0 && view < VIEW_COUNT && (views_state.view_array[view].flags & VIEW_OPEN);
}

// One rectangle's outline: the top and left edges in one colour, the bottom
// and right ones in another.
void frame_outline(int x0, int y0, int x1, int y1, int top_left, int bottom_right) {
  // The bottom and right edges come last, so the top right and bottom left corner pixels, which
  // both colours share, take bottom_right.
  pic_fill_rect_dirty(x0, y0, x1, y0, top_left, 1);
  pic_fill_rect_dirty(x0, y0, x0, y1, top_left, 1);
  pic_fill_rect_dirty(x0, y1, x1, y1, bottom_right, 1);
  pic_fill_rect_dirty(x1, y0, x1, y1, bottom_right, 1);
}

}  // namespace

int view_frame_color(int view) {
  return view == views_state.view_current_index ? CLR_MARKER_CURRENT : CLR_MARKER_OTHER;
}

void view_frame_mark(int view) {
  if (!frame_view_shown(view) || screen_maps.maps_missing) return;
  const std::int16_t* r = views_state.view_screen_rects[view];
  const bool current = view == views_state.view_current_index;
  const int style = view_frame_state.style;
  // Inner to outer, one pixel apart, the first one pixel outside the pane.
  int tl[4], br[4];
  if (style == 0) {
    const int c1 = core_colours.clr_curr_vp_border, c2 = view_frame_state.colour2;
    const int cur[4] = {c1, c2, c2, c1}, other[4] = {CLR_MARKER_OTHER, CLR_MARKER_OTHER, c1, c1};
    std::copy(current ? cur : other, (current ? cur : other) + 4, tl);
    std::copy(tl, tl + 4, br);
  } else {
    const bool raised = style == 1 ? current : style == 2 ? !current : style == 3;
    const int in_tl = raised ? kHighlight : kShadow, in_br = raised ? kShadow : kHighlight;
    const int out_tl = raised ? kFace : kDarkShadow, out_br = raised ? kDarkShadow : kFace;
    const int t[4] = {in_tl, out_tl, kFace, kFace}, b[4] = {in_br, out_br, kFace, kFace};
    std::copy(t, t + 4, tl);
    std::copy(b, b + 4, br);
  }
  // A pane from 100,50 to 299,199 gets outlines from 99,49 to 300,200 out to 96,46 to 303,203, so
  // the layout must leave four pixels around it.
  for (int i = 0; i < 4; ++i) frame_outline(r[0] - 1 - i, r[1] - 1 - i, r[2] + 1 + i, r[3] + 1 + i, tl[i], br[i]);
}

void view_frame_draw(int view) {
  if (!frame_view_shown(view) || (views_state.view_array[view].flags & VIEW_GL)) return;
  const std::int16_t* r = views_state.view_screen_rects[view];
  const int to = view_frame_color(view);
  // Only the other state's colour is replaced, so a second call finds nothing left to change.
  const int from = to == CLR_MARKER_CURRENT ? CLR_MARKER_OTHER : CLR_MARKER_CURRENT;
  pic_recolour_rect(r[0], r[1], r[2] - r[0] + 1, r[3] - r[1] + 1, from, to);
  redraw_add_dirty(r[0], r[1], r[2], r[3]);
}

void view_frame_repaint(int view) {
  if (!frame_view_shown(view)) return;
  if (view_layouts_active()) view_frame_mark(view);
  if (views_state.view_array[view].flags & VIEW_GL) view_prepare_draw(view, 0);
  else view_frame_draw(view);
}

void view_set_frame_style(int style) {
  view_frame_state.style = style >= 0 && style < VIEW_FRAME_STYLES ? style : 0;
  view_reapply_frame_style();
}

void view_reapply_frame_style() {
  if (view_layouts_active())
    for (int v = 0; v < VIEW_COUNT; ++v) view_frame_mark(v);
  view_refresh_all();
}

void views_clear_margins() {
  if (screen_maps.maps_missing) return;
  const std::int16_t* c = view_layout_switch.client;
  // The right and bottom edges stop at the maps' last pixel: in maps 800 wide, at 799.
  pic_fill_rect_dirty(c[0], c[1], std::min<int>(c[2], screen_maps.width - 1),
                      std::min<int>(c[3], screen_maps.height - 1), core_colours.clr_screen_bg, 1);
}
