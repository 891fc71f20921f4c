// The auxiliary texts and distance labels.
#include <cmath>
#include <cstdio>

#include "render/aux/aux_draw.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"

// Draws the auxiliary texts and distance labels. Functions that take a world point go through one
// loop that projects it into each accepted view and hands the device position to a callback, which
// draws there clipped to that view's rectangle. Single-style texts end in view_draw_text_device,
// which picks the plot, resolves the colour codes and calls the raster; mixed-font texts take a
// parallel path through view_draw_text_lines. An answer of 0 from a draw travels back up and ends
// the loop over the views.
AUX_TEXT aux_text;

namespace {

// The mask keeps the index within 0..3, so 5 would read the rectangle of view 1.
RECT16 aux_text_view_clip(unsigned v) {
  const std::int16_t* r = views_state.view_screen_rects[v & 3];
  return {r[0], r[1], r[2], r[3]};
}

// Right and bottom are the last pixels, not one past them: a 1920 x 1080 screen gives 0, 0, 1919,
// 1079.
RECT16 aux_scene_clip() {
  return {0, 0, static_cast<std::int16_t>(screen_maps.width - 1), static_cast<std::int16_t>(screen_maps.height - 1)};
}

// The views the selector accepts (perspective ones left out when asked) where
// the point is seen, with its device position.
template <class Draw>
int aux_text_views(int selector, const D_POINT* point, bool no_perspective, Draw&& draw) {
  for (int slot = 0; slot < VIEW_COUNT; ++slot) {
    unsigned v = 0;
    if (!view_select(slot, selector, &v)) continue;
    if (no_perspective && view_is_perspective(&views_state.view_array[v])) continue;
    D_POINT q;
    // A view where the point does not project is skipped and the loop goes on; only a draw
    // answering 0 ends it early.
    if (!viewdef_project_point(&views_state.view_array[v].proj, point, &q)) continue;
    std::int16_t x, y;
    vp2_world_to_device(&views_state.view_array[v].proj.window, q.x, q.y, &x, &y);
    if (!draw(v, x, y)) return 0;
  }
  // Also reached when no view drew anything, so the answer then comes from redraw control alone.
  return wnd_redraw_may_continue();
}

}  // namespace

int view_draw_text_device(const RECT16* clip, int x, int y, int align, int margin, int large, const char* text,
                          int text_colour, int fill_colour, int frame_colour) {
  // Must come before redraw_state.plot is read below, as it chooses that plot. A refusal answers
  // 0, which also stops a loop over views.
  if (!redraw_select_plot()) return 0;
  std::uint8_t c[3] = {static_cast<std::uint8_t>(text_colour), static_cast<std::uint8_t>(fill_colour),
                       static_cast<std::uint8_t>(frame_colour)};
  // Resolves in place, which is why the codes are first copied into a local array.
  color_resolve_codes(c, 3);
  return raster_text(large ? aux_text.large_font : aux_text.font, x, y, align, margin, clip, text, c[0], c[1], c[2],
                     redraw_state.plot);
}

int view_draw_text_current(int x, int y, int align, int large, const char* text) {
  const RECT16 clip = aux_text_view_clip(views_state.view_current_index);
  return view_draw_text_device(&clip, x, y, align, aux_text.margin, large, text, aux_text.text_colour,
                               aux_text.fill_colour, aux_text.frame_colour);
}

int scene_draw_text(int x, int y, int align, int large, const char* text) {
  const RECT16 clip = aux_scene_clip();
  return view_draw_text_device(&clip, x, y, align, aux_text.margin, large, text, aux_text.text_colour,
                               aux_text.fill_colour, aux_text.frame_colour);
}

// Only the fill and frame codes are resolved here; font_colours goes to the raster as given, so
// callers resolve it first, as view_draw_overlay_text does.
int view_draw_text_lines(int x, int y, int align, int margin, const RECT16* clip, const int* fonts,
                         const std::uint8_t* font_colours, int font_count, const char* text, int fill_colour,
                         int frame_colour) {
  if (!redraw_select_plot()) return 0;
  std::uint8_t c[2] = {static_cast<std::uint8_t>(fill_colour), static_cast<std::uint8_t>(frame_colour)};
  color_resolve_codes(c, 2);
  return raster_text_lines(x, y, align, margin, clip, fonts, font_colours, font_count, text, c[0], c[1],
                           redraw_state.plot);
}

int view_draw_overlay_text(int x, int y, int align, const char* text) {
  const RECT16 clip = aux_scene_clip();
  const int fonts[2] = {aux_text.font, aux_text.large_font};
  std::uint8_t colours[2] = {aux_text.text_colour, aux_text.text_colour};
  color_resolve_codes(colours, 2);
  return view_draw_text_lines(x, y, align, aux_text.margin, &clip, fonts, colours, 2, text, aux_text.fill_colour,
                              aux_text.frame_colour);
}

// Leaves out perspective views, unlike view_draw_text_at_point, and takes its margin from
// aux_text.
int view_draw_text_all(int selector, const D_POINT* point, const char* text, int align, const std::uint8_t colours[3],
                       int large) {
  return aux_text_views(selector, point, true, [&](unsigned v, int x, int y) {
    const RECT16 clip = aux_text_view_clip(v);
    return view_draw_text_device(&clip, x, y, align, aux_text.margin, large, text, colours[0], colours[1], colours[2]);
  });
}

int view_draw_text_at_point(int selector, const D_POINT* point, int align, int margin, int large, const char* text,
                            const std::uint8_t colours[3]) {
  return aux_text_views(selector, point, false, [&](unsigned v, int x, int y) {
    const RECT16 clip = aux_text_view_clip(v);
    return view_draw_text_device(&clip, x, y, align, margin, large, text, colours[0], colours[1], colours[2]);
  });
}

int view_draw_text_corner(int selector, const D_POINT* point, int corner, int margin, int large, const char* text,
                          const std::uint8_t colours[3]) {
  // The projected position is ignored: the point only decides whether a view gets the text, which
  // then sits at a fixed corner.
  return aux_text_views(selector, point, false, [&](unsigned v, int, int) {
    const RECT16 r = aux_text_view_clip(v);
    // The text stands 2 pixels inside the rectangle. With right 799 and bottom 599, corner 2 gives
    // (797, 597) and anchor 8; an unlisted corner keeps the top left and anchor 0.
    int x = r.left + 2, y = r.top + 2, anchor = 0;
    if (corner == 1) y = r.bottom - 2, anchor = 6;
    else if (corner == 2) x = r.right - 2, y = r.bottom - 2, anchor = 8;
    else if (corner == 3) x = r.right - 2, anchor = 2;
    return view_draw_text_device(&r, x, y, anchor, margin, large, text, colours[0], colours[1], colours[2]);
  });
}

// The buffer must hold 32 bytes; longer output is cut to 31 characters and the terminator.
// Decimals are clamped to 0..10, so (0, 0, 0) to (3, 4, 0) with 2 decimals gives 5.00, and -1
// gives 5.
void distance_text(const D_POINT* p1, const D_POINT* p2, char* text, int decimals) {
  const double d = std::sqrt((p2->x - p1->x) * (p2->x - p1->x) + (p2->y - p1->y) * (p2->y - p1->y) +
                             (p2->z - p1->z) * (p2->z - p1->z));
  std::snprintf(text, 32, "%.*f", decimals < 0 ? 0 : decimals > 10 ? 10 : decimals, d);
}

int view_draw_measure_label(int selector, const D_POINT* point, const char* text, int pair_code) {
  std::uint8_t first, second;
  color_pair_decode(pair_code, &first, &second);
  // Nothing to draw counts as success, so callers carry on with their other graphics.
  if (first == RASTER_NONE && second == RASTER_NONE) return 1;
  // The order is text, fill, frame: the pair's first colour fills and its second serves both text
  // and frame. Code 1207 decodes to first 7 and second 5, so the text is 5 on a fill of 7.
  const std::uint8_t colours[3] = {second, first, second};
  return view_draw_text_at_point(selector, point, 14, 2, 0, text, colours);
}

int view_draw_measure_label_corner(int selector, const D_POINT* point, const char* text, int pair_code, int corner) {
  std::uint8_t first, second;
  color_pair_decode(pair_code, &first, &second);
  if (first == RASTER_NONE && second == RASTER_NONE) return 1;
  const std::uint8_t colours[3] = {second, first, second};
  return view_draw_text_corner(selector, point, corner, 2, 0, text, colours);
}

// The label shows the length in world space, not the projected one, and goes to each usable view
// where the midpoint is seen.
int view_mark_midpoint(const D_POINT* p1, const D_POINT* p2, int decimals, int pair_code) {
  char text[32];
  distance_text(p1, p2, text, decimals);
  const D_POINT mid{(p1->x + p2->x) / 2, (p1->y + p2->y) / 2, (p1->z + p2->z) / 2};
  return view_draw_measure_label(-1, &mid, text, pair_code);
}
