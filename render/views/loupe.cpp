/*
 * Magnifies the part of the current view around the cursor. A shared settings record holds size
 * and zoom step, and a zoom change rebuilds factor and label and passes the factor on to picking.
 * Drawing maps the square around the cursor to a scaled piece of the view's window, renders the
 * display list through that mapping into a bitmap, copies it to the screen and finishes with the
 * frame; over OpenGL the renderer does the scene instead. The software path changes the view's
 * mapping, pane rectangle and flags in place, so they are put back before the final frame.
 */
#include "render/views/loupe.h"

#include <algorithm>
#include <string>
#include <vector>

#include "render/displist/dl_replay.h"
#include "render/raster/raster.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/render_view_seams.h"
#include "render/views/view_coords.h"
#include "render/views/view_gl.h"
#include "render/views/view_rec.h"

LOUPE_STATE loupe_state;
LOUPE_HOOKS loupe_hooks;
int loupe_gl_overlay_mode = 0;

namespace {

// The steps pass through 1 : 1 without a gap: 2, 1, 0 and -1 give the factors 2, 1, 1/2 and 1/3.
void loupe_factor_update() {
  LOUPE_STATE& s = loupe_state;
  // The step stays within -8..10, so the label takes at most 6 characters.
  const std::string text = s.zoom_step > 0 ? std::to_string(s.zoom_step) + " : 1"
                                           : "1 : " + std::to_string(2 - s.zoom_step);
  s.factor = s.zoom_step > 0 ? s.zoom_step : 1.0 / (2 - s.zoom_step);
  s.label[text.copy(s.label, sizeof s.label - 1)] = '\0';
  // The pick aperture divides by the same factor.
  view_coords_state.loupe_factor = s.factor;
}

}  // namespace

// Besides the settings this hands the start factor to picking and installs the activity test in
// the views' seam; loupe_hooks and the OpenGL overlay mode keep their values.
void loupe_reset() {
  loupe_state = LOUPE_STATE{};
  view_coords_state.loupe_factor = loupe_state.factor;
  render_view_seams.view_loupe_active = &view_loupe_active;
}

int loupe_resize(int delta) {
  const int old = loupe_state.size;
  loupe_state.size = std::clamp(old + delta, LOUPE_SIZE_MIN, LOUPE_SIZE_MAX);
  return loupe_state.size != old;
}

int loupe_set_zoom(int delta) {
  const int old = loupe_state.zoom_step;
  loupe_state.zoom_step = std::clamp(old + delta, LOUPE_ZOOM_MIN, LOUPE_ZOOM_MAX);
  // At a limit nothing moves: step 10 plus 1 clamps back to 10, and the caller gets 0 without
  // factor or label being rebuilt.
  if (loupe_state.zoom_step == old) return 0;
  loupe_factor_update();
  return 1;
}

int view_loupe_active() {
  if (!loupe_state.on || loupe_state.zoom_step == 1) return 0;
  const VIEW_REC* v = views_state.view_current;
  return !v || !view_is_gl(v) || loupe_gl_overlay_mode != 0;
}

int loupe_menu_change(int menu_id) {
  switch (menu_id) {
    case MENU_LOUPE_TOGGLE: loupe_state.on = !loupe_state.on; return 1;
    case MENU_LOUPE_LARGER: return loupe_resize(loupe_state.size_step);
    case MENU_LOUPE_SMALLER: return loupe_resize(-loupe_state.size_step);
    case MENU_LOUPE_ZOOM_IN: return loupe_set_zoom(1);
    case MENU_LOUPE_ZOOM_OUT: return loupe_set_zoom(-1);
    default: return 0;
  }
}

void loupe_square(int x, int y, std::int16_t out[4]) {
  // Both edges belong to the square, so size 100 spans x - 50 to x + 50, which is 101 pixels,
  // while an odd 35 halves to 17 and spans exactly 35.
  const int half = loupe_state.size / 2;
  out[0] = vp2_clamp_device(x - half), out[1] = vp2_clamp_device(y - half);
  out[2] = vp2_clamp_device(x + half), out[3] = vp2_clamp_device(y + half);
}

namespace {

// The lens's square cut to the current view's pane; false when nothing is left.
bool loupe_square_in_view(int x, int y, std::int16_t sq[4]) {
  loupe_square(x, y, sq);
  const std::int16_t* r = views_state.view_screen_rects[views_state.view_current_index];
  sq[0] = std::max(sq[0], r[0]), sq[1] = std::max(sq[1], r[1]);
  sq[2] = std::min(sq[2], r[2]), sq[3] = std::min(sq[3], r[3]);
  return sq[0] <= sq[2] && sq[1] <= sq[3];
}

// The other views in the layout drop out of the overlays while the lens draws.
struct LoupeViewsSaved {
  // What loupe_draw changes for the lens and must put back: the flags of all views, and the
  // current view's pane rectangle and window mapping.
  std::uint8_t flags[VIEW_COUNT];
  std::int16_t rect[4];
  VP2_MAP window;
};

}  // namespace

int loupe_mapping(int x, int y, VP2_MAP* out) {
  const VIEW_REC* v = views_state.view_current;
  std::int16_t sq[4];
  if (!v || !loupe_square_in_view(x, y, sq)) return 0;
  D_POINT at, a, b;
  view_unproject_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), &at);
  view_unproject_point(sq[0], sq[3], &a);
  view_unproject_point(sq[2], sq[1], &b);
  // Each corner is pulled towards the cursor's point: at factor 3 with at.x = 10, a.x = 4 becomes
  // 10 - 6 / 3 = 8 and b.x = 16 becomes 12. The corners are those of the cut square, so the
  // magnification holds when the pane trims one side.
  const double k = 1.0 / loupe_state.factor;
  const double ax = at.x + (a.x - at.x) * k, ay = at.y + (a.y - at.y) * k;
  const double bx = at.x + (b.x - at.x) * k, by = at.y + (b.y - at.y) * k;
  // Starts from the view's own mapping. A result with any of its low 16 bits set is a refusal, and
  // out is written only once both steps are accepted.
  VP2_MAP m = v->proj.window;
  if (vp2_set_device_rect(&m, sq[0], sq[1], sq[2], sq[3]) & 0xFFFF) return 0;
  if (vp2_set_world_window(&m, std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)) & 0xFFFF)
    return 0;
  *out = m;
  return 1;
}

int loupe_frame_draw(int x, int y, int with_label) {
  if (!views_state.view_current || !redraw_select_plot()) return 0;
  std::int16_t sq[4];
  loupe_square(x, y, sq);
  const int l = sq[0], t = sq[1], r = sq[2], b = sq[3];
  const int inner_x[] = {l + 2, r - 2, r, r, r - 2, l + 2, l, l};
  const int inner_y[] = {t, t, t + 2, b - 2, b, b, b - 2, t + 2};
  const int L = l - 3, T = t - 3, R = r + 3, B = b + 3, my = (t + b) / 2;
  // The outer outline carries the tab. For a square from 150 to 250 both ways it lies at 147 and
  // 253, and the tab reaches out to 274 between heights 195 and 205.
  const int outer_x[] = {L + 3, R - 3, R, R, R + 19, R + 21, R + 21, R + 19, R, R, R - 3, L + 3, L, L};
  const int outer_y[] = {T, T, T + 3, my - 5, my - 5, my - 3, my + 3, my + 5, my + 5, B - 3, B, B, B - 3, T + 3};
  const int* xs[] = {outer_x, inner_x};
  const int* ys[] = {outer_y, inner_y};
  const int counts[] = {14, 8};
  const std::int16_t* pane = views_state.view_screen_rects[views_state.view_current_index];
  const RECT16 clip = {pane[0], pane[1], pane[2], pane[3]};
  const int colour = loupe_state.frame_colour;
  if (!raster_fill_polygons(xs, ys, counts, 2, &clip, colour, RASTER_NONE, redraw_state.plot)) return 0;
  redraw_add_dirty(L, T, R + 21, B);
  // The label in the tab (without a font it is left out).
  if (with_label)
    raster_text(1, r + 2, y, 3, 0, &clip, loupe_state.label, loupe_state.label_colour, RASTER_NONE, RASTER_NONE,
                redraw_state.plot);
  return 1;
}

int loupe_draw(int x, int y, int restore_value) {
  (void)restore_value;
  if (!loupe_state.on) return 1;
  VIEW_REC* v = views_state.view_current;
  if (!v || (view_is_gl(v) && loupe_gl_overlay_mode == 0)) return 1;
  VP2_MAP lens;
  if (loupe_state.zoom_step == 1 || !loupe_mapping(x, y, &lens)) return loupe_frame_draw(x, y, 1);
  if (!loupe_frame_draw(x, y, 0)) return 0;
  const int cur = views_state.view_current_index;
  if (view_is_gl(v)) {
    // The renderer draws the scene into the square's part of its panel.
    const std::int16_t* pane = views_state.view_screen_rects[cur];
    // Relative to the pane, with right and bottom one past the last pixel, whereas the lens's own
    // rectangle is inclusive.
    const int rect[4] = {lens.dx0 - pane[0], lens.dy0 - pane[1], lens.dx1 - pane[0] + 1, lens.dy1 - pane[1] + 1};
    const int drawn = view_gl_draw_lens(cur, rect, lens);
    // The frame stands first in the condition so that it is drawn even when the renderer reports a
    // failure.
    return loupe_frame_draw(x, y, 1) && drawn;
  }
  LoupeViewsSaved saved;
  for (int i = 0; i < VIEW_COUNT; ++i) saved.flags[i] = views_state.view_array[i].flags;
  std::copy(views_state.view_screen_rects[cur], views_state.view_screen_rects[cur] + 4, saved.rect);
  saved.window = v->proj.window;
  // The view's list drawn into a picture of the square through the lens's
  // mapping moved to the picture's origin, then copied into the screen.
  const int w = lens.dx1 - lens.dx0 + 1, h = lens.dy1 - lens.dy0 + 1;
  std::vector<std::uint8_t> picture(static_cast<std::size_t>(w) * static_cast<std::size_t>(h),
                                    static_cast<std::uint8_t>(CLR_MARKER_CURRENT));
  VP2_MAP at_origin = lens;
  int ok = (vp2_set_device_rect(&at_origin, 0, 0, static_cast<std::int16_t>(w - 1), static_cast<std::int16_t>(h - 1)) &
            0xFFFF) == 0 &&
           (vp2_set_world_window(&at_origin, lens.wx0, lens.wy0, lens.wx1, lens.wy1) & 0xFFFF) == 0;
  if (ok) {
    // The drawing call is given the view rather than a mapping, so the view's own mapping is
    // swapped while the list is drawn.
    v->proj.window = at_origin;
    DL_BITMAP bitmap;
    bitmap.bytes = picture.data(), bitmap.width = w, bitmap.height = h;
    displist_draw_to_bitmap_projected(&bitmap, v, &v->display_list);
    // Markers of the current view's colour take its background.
    std::replace(picture.begin(), picture.end(), static_cast<std::uint8_t>(CLR_MARKER),
                 static_cast<std::uint8_t>(CLR_MARKER_CURRENT));
    if (redraw_select_plot())
      for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
          redraw_state.plot(lens.dx0 + col, lens.dy0 + row, picture[static_cast<std::size_t>(row) * w + col]);
    redraw_add_dirty(lens.dx0, lens.dy0, lens.dx1, lens.dy1);
    // The overlays go to the lens only.
    v->proj.window = lens;
    for (int i = 0; i < VIEW_COUNT; ++i)
      if (i != cur && (views_state.view_array[i].flags & VIEW_MEMBER))
        views_state.view_array[i].flags &= static_cast<std::uint8_t>(~(VIEW_DRAWN | VIEW_OPEN | VIEW_GL));
    std::int16_t* rect = views_state.view_screen_rects[cur];
    rect[0] = lens.dx0, rect[1] = lens.dy0, rect[2] = lens.dx1, rect[3] = lens.dy1;
    if (loupe_hooks.overlays && !loupe_hooks.overlays(x, y)) ok = 0;
  }
  // Reached after a failure too, since nothing returns between the saving and here. The restore
  // has to precede the frame, which is clipped to this pane rectangle: still narrowed to the lens,
  // it would cut away the ring outside the square.
  v->proj.window = saved.window;
  std::copy(saved.rect, saved.rect + 4, views_state.view_screen_rects[cur]);
  for (int i = 0; i < VIEW_COUNT; ++i) views_state.view_array[i].flags = saved.flags[i];
  const int framed = loupe_frame_draw(x, y, 1);
  return ok && framed;
}
