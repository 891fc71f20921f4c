/*
 * Draws what lies over a view besides the scene: grid dots, axes, the last point's marker and the
 * square cursor marker. view_decorations_draw runs the background pass: grid_draw computes stale
 * grids through grid_compute and plots them, then come the axes, the two hooks and the dirty
 * rectangles. Grid positions are cached per view in decor_state and are renewed after an
 * invalidation or a changed camera or window. The settings and the hooks come in through
 * decor_seams, whose empty entries count as off. A refused plot ends the drawing function at once.
 */
#include "render/views/decor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/settings/opt.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/vec.h"
#include "geom/kernel/vp2.h"
#include "render/marks/marks.h"
#include "render/raster/raster.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_coords.h"

DECOR_STATE decor_state;
DECOR_SEAMS decor_seams;

namespace {

constexpr int kGridColour = 8;
constexpr int kLastPointColour = 14;
constexpr int kAxesLength = 40;  // pixels from the origin to a letter
constexpr int kAxesColours[3] = {12, 10, 9};

bool slot_ok(int view) { return view >= 0 && view < VIEW_COUNT; }

RECT16 view_clip(int view) {
  const std::int16_t* r = views_state.view_screen_rects[view];
  return {r[0], r[1], r[2], r[3]};
}

// The grid arrays are sized from the maps the grid is drawn into.
void grid_follow_maps() {
  // grid_alloc gives the views' grids equal sizes, so the first one stands for the rest.
  const DECOR_GRID& g = decor_state.grid[0];
  const int w = screen_maps.width, h = screen_maps.height;
  if (g.columns.size() != static_cast<std::size_t>(w / 4 + 5) || g.rows.size() != static_cast<std::size_t>(h / 4 + 5))
    grid_alloc(w, h);
}

bool same_point(const D_POINT& a, const D_POINT& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Compares exactly, without a tolerance: eye and target show a turn, the window's device and world
// limits a zoom or pan. The grid's step is not compared, so a changed step needs
// grid_invalidate_view or grid_invalidate_all to take effect.
bool grid_moved(const DECOR_GRID& g, const VIEW_PROJ& now) {
  const VIEW_PROJ& was = g.computed_for;
  const VP2_MAP &a = was.window, &b = now.window;
  return was.kind != now.kind || !same_point(was.eye, now.eye) || !same_point(was.target, now.target) ||
         a.dx0 != b.dx0 || a.dy0 != b.dy0 || a.dx1 != b.dx1 || a.dy1 != b.dy1 || a.wx0 != b.wx0 ||
         a.wy0 != b.wy0 || a.wx1 != b.wx1 || a.wy1 != b.wy1;
}

void mark(DECOR_GRID& g) {
  g.recompute = 1;
  // The mark is set only while a hook is installed, since redraw_hook_notify, which clears it,
  // returns early without one.
  if (decor_seams.redraw_hook) g.hook_mark = 1;
}

// Stores the device positions from start while below end; false when they
// would not fit.
template <typename ToDevice>
bool grid_positions(double start, double end, double step, std::vector<std::int16_t>& out, int* count,
                    ToDevice to_device) {
  // A full array ends the loop, and count is written on success alone, so the caller has to clear
  // it beforehand.
  int n = 0;
  for (double x = start; x < end; x += step) {
    if (n >= static_cast<int>(out.size())) return false;
    out[static_cast<std::size_t>(n++)] = to_device(x);
  }
  *count = n;
  return true;
}

}  // namespace

void grid_alloc(int width, int height) {
  for (DECOR_GRID& g : decor_state.grid) {
    g.columns.assign(static_cast<std::size_t>(std::max(width, 0) / 4 + 5), 0);
    g.rows.assign(static_cast<std::size_t>(std::max(height, 0) / 4 + 5), 0);
    g.column_count = g.row_count = 0;
    g.recompute = 1;
  }
}

void grid_free() {
  for (DECOR_GRID& g : decor_state.grid) {
    // An emptied array no longer matches the size of the maps, so the next grid_compute allocates
    // again through grid_follow_maps.
    g.columns = {};
    g.rows = {};
    g.column_count = g.row_count = 0;
    g.valid = 0;
    g.recompute = 1;
  }
}

void grid_invalidate_all() {
  ++decor_state.changes;
  for (DECOR_GRID& g : decor_state.grid) mark(g);
}

void grid_invalidate_view(int view) {
  if (!slot_ok(view)) return;
  ++decor_state.changes;
  mark(decor_state.grid[view]);
}

namespace {

// The refusal (0 none) of a view's grid of the given step, its positions in
// the arrays when none.
int grid_layout(const VIEW_PROJ& proj, double step, DECOR_GRID& g) {
  g.column_count = g.row_count = 0;
  const D_POINT& e = proj.eye;
  const D_POINT& t = proj.target;
  const double dx = e.x - t.x, dy = e.y - t.y, dz = e.z - t.z;
  const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
  // The sum of the absolute components equals the length only along an axis: (0, 0, 5) gives 5 / 5
  // - 1 = 0, while (3, 4, 0) gives 7 / 5 - 1 = 0.4 and is refused. An eye on its target has length
  // 0 and is refused as well.
  if (proj.kind == 1 || !(len > 0) || (std::fabs(dx) + std::fabs(dy) + std::fabs(dz)) / len - 1 > geo_angle_tolerance)
    return DECOR_TXT_GRID_SLANTED;
  const VP2_MAP& m = proj.window;
  std::int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  vp2_world_to_device(&m, m.wx0, m.wy0, &x0, &y0);
  vp2_world_to_device(&m, m.wx0 + step, m.wy0 + step, &x1, &y1);
  // One step is measured in pixels on both axes. A spacing of 3 passes here but can still overflow
  // the arrays: 800 pixels take about 266 positions, and a map 800 wide gives 800 / 4 + 5 = 205.
  if (std::abs(x1 - x0) <= 2 || std::abs(y1 - y0) <= 2) return DECOR_TXT_GRID_DENSE;
  // More positions than the arrays hold are too dense as well.
  if (!grid_positions(num_round_to_step(m.wx0 + step, step), m.wx1, step, g.columns, &g.column_count,
                      [&m](double x) { return vp2_world_x_to_device(&m, x); }) ||
      !grid_positions(num_round_to_step(m.wy0 + step, step), m.wy1, step, g.rows, &g.row_count,
                      [&m](double y) { return vp2_world_y_to_device(&m, y); })) {
    g.column_count = g.row_count = 0;
    return DECOR_TXT_GRID_DENSE;
  }
  return 0;
}

}  // namespace

int grid_compute(int view) {
  if (!slot_ok(view)) return 0;
  grid_follow_maps();
  DECOR_GRID& g = decor_state.grid[view];
  // Cleared before the outcome is known, with the camera stored below, so a refused grid is not
  // tried again on each redraw but after an invalidation or a move of the view.
  g.recompute = 0;
  g.column_count = g.row_count = 0;
  const VIEW_REC& v = views_state.view_array[view];
  g.computed_for = v.proj;
  double step = 0;
  const int on = decor_seams.grid && decor_seams.grid(view, &step);
  // The step test is written as a negation so that a step that is not a number also counts as off.
  if (!on || !(step >= geo_tolerance) || (v.flags & VIEW_HIDDEN)) {
    g.valid = 0;
    return 0;
  }
  const int refusal = grid_layout(v.proj, step, g);
  if (!refusal) {
    g.valid = 1;
    return 1;
  }
  // valid still holds the former result here, so the warning comes when a working grid becomes
  // refused and is not repeated while the refusal lasts.
  if (g.valid) {
    char text[121];
    std::snprintf(text, sizeof text, "%s %d%s", txt_load(DECOR_TXT_GRID_VIEW), view + 1, txt_load2(refusal));
    msg_show(13001, text, 1);
  }
  g.valid = 0;
  return 0;
}

int grid_picture_draw(int view, const VIEW_PROJ* proj, int width, int height, std::uint8_t* bytes) {
  double step = 0;
  if (!slot_ok(view) || !decor_seams.grid || !decor_seams.grid(view, &step) || !(step >= geo_tolerance) ||
      (views_state.view_array[view].flags & VIEW_HIDDEN) || width <= 0 || height <= 0)
    return 0;
  // A local grid leaves the view's cached positions and its valid flag alone, and its arrays
  // follow the size of the picture, not of the maps.
  DECOR_GRID g;
  g.columns.assign(static_cast<std::size_t>(width / 4 + 5), 0);
  g.rows.assign(static_cast<std::size_t>(height / 4 + 5), 0);
  if (grid_layout(*proj, step, g)) return 0;
  for (int c = 0; c < g.column_count; ++c)
    for (int r = 0; r < g.row_count; ++r) {
      const int x = g.columns[static_cast<std::size_t>(c)], y = g.rows[static_cast<std::size_t>(r)];
      // The positions come from proj's mapping and may lie outside the picture, where writing them
      // would miss the buffer. The bytes are stored row by row, width bytes to a row.
      if (x >= 0 && x < width && y >= 0 && y < height)
        bytes[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
            static_cast<std::uint8_t>(kGridColour);
    }
  return 1;
}

void grid_draw(int selector) {
  if (!redraw_select_plot()) return;
  unsigned view = 0;
  for (int slot = 0; slot < VIEW_COUNT; ++slot) {
    if (!view_select(slot, selector, &view)) continue;
    DECOR_GRID& g = decor_state.grid[view];
    if (g.recompute || grid_moved(g, views_state.view_array[view].proj)) grid_compute(static_cast<int>(view));
    // A grid that is off or refused has both counts at 0 and ends here.
    if (!g.column_count || !g.row_count) continue;
    for (int c = 0; c < g.column_count; ++c)
      for (int r = 0; r < g.row_count; ++r)
        if (!redraw_state.plot(g.columns[static_cast<std::size_t>(c)], g.rows[static_cast<std::size_t>(r)],
                               kGridColour))
          return;
  }
}

void axes_draw(int selector) {
  if (!opt_get_int("Screen.bAxes", 0) || !redraw_select_plot()) return;
  static constexpr D_POINT kUnits[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  static constexpr const char* kLetters[3] = {"X", "Y", "Z"};
  unsigned view = 0;
  for (int slot = 0; slot < VIEW_COUNT; ++slot) {
    if (!view_select(slot, selector, &view)) continue;
    const VIEW_REC& v = views_state.view_array[view];
    const RECT16 clip = view_clip(static_cast<int>(view));
    double device[4][2] = {};
    bool ok = true;
    for (int i = 0; i < 4 && ok; ++i) {
      D_POINT world;
      view_view_to_world(&kUnits[i], &world);
      float xy[2];
      ok = viewdef_project_point_f(&v.proj, &world, xy) != 0;
      // Kept as doubles, because a unit of a few pixels would lose its direction when rounded.
      // Device y runs against the projected y, hence the opposite signs.
      device[i][0] = xy[0] / v.proj.window.scale - v.proj.window.offset_x;
      device[i][1] = v.proj.window.offset_y - xy[1] / v.proj.window.scale;
    }
    if (!ok) continue;
    const int ox = vp2_clamp_device(device[0][0]), oy = vp2_clamp_device(device[0][1]);
    double lens[3];
    for (int a = 0; a < 3; ++a) lens[a] = std::hypot(device[a + 1][0] - device[0][0], device[a + 1][1] - device[0][1]);
    const double longest = std::max({lens[0], lens[1], lens[2]});
    for (int a = 0; a < 3; ++a) {
      // A unit is seldom a readable length: each axis gets the same length on
      // the screen, and one along the line of sight is left out.
      const double n = lens[a];
      // The limit is relative to the longest axis, so the zoom does not matter. When the three
      // lengths are 0 the strict comparison drops them, which also avoids a division by 0.
      if (!(n > 1e-3 * longest)) continue;
      const double ux = device[a + 1][0] - device[0][0], uy = device[a + 1][1] - device[0][1];
      // A unit that spans (3, 4) pixels has n = 5, so its tip lands (24, 32) pixels from the
      // origin.
      const int ex = vp2_clamp_device(device[0][0] + ux / n * kAxesLength);
      const int ey = vp2_clamp_device(device[0][1] + uy / n * kAxesLength);
      if (!raster_line(ox, oy, ex, ey, &clip, kAxesColours[a], redraw_state.plot)) return;
      if (font_count() > 0)
        raster_text(1, ex, ey, 4, 0, &clip, kLetters[a], kAxesColours[a], RASTER_NONE, RASTER_NONE,
                    redraw_state.plot);
    }
  }
}

void last_point_marker_draw(int selector) {
  const VIEW_LAST_POINT_MARK& mark = view_coords_state.last_point_mark;
  if (!mark.entered || !opt_get_int("Screen.bLastPoint", 1) || !redraw_select_plot()) return;
  unsigned view = 0;
  for (int slot = 0; slot < VIEW_COUNT; ++slot) {
    if (!view_select(slot, selector, &view)) continue;
    const VIEW_REC& v = views_state.view_array[view];
    if (v.flags & VIEW_GL) continue;
    float xy[2];
    if (!viewdef_project_point_f(&v.proj, &mark.world, xy)) continue;
    std::int16_t x = 0, y = 0;
    vp2_world_to_device(&v.proj.window, xy[0], xy[1], &x, &y);
    const RECT16 clip = view_clip(static_cast<int>(view));
    ras_marker_outline(x, y, 0, &clip, kLastPointColour, redraw_state.plot);
    redraw_add_dirty(x - 8, y - 8, x + 8, y + 8);
  }
}

// A marked view is reported with 0 and its mark cleared: after grid_invalidate_view(2), a pass
// over the views gives view 2 a 0 and unmarked ones a 1. hook_mark is separate from recompute
// because grid_draw runs earlier in the pass and has cleared recompute by then.
void redraw_hook_notify(int selector) {
  if (!decor_seams.redraw_hook) return;
  unsigned view = 0;
  for (int slot = 0; slot < VIEW_COUNT; ++slot) {
    DECOR_GRID& g = decor_state.grid[slot];
    if (view_select(slot, selector, &view)) {
      DECOR_GRID& shown = decor_state.grid[view];
      decor_seams.redraw_hook(static_cast<int>(view), shown.hook_mark ? 0 : 1);
      shown.hook_mark = 0;
    } else {
      // A slot the selector passes over loses its mark without a call to the hook.
      g.hook_mark = 0;
    }
  }
  decor_seams.redraw_hook(4, 1);
}

void redraw_hook_forward(int selector) {
  if (decor_seams.redraw_hook_forward) decor_seams.redraw_hook_forward(selector);
}

void view_rects_mark_dirty(int selector) {
  unsigned view = 0;
  for (int slot = 0; slot < VIEW_COUNT; ++slot) {
    if (!view_select(slot, selector, &view)) continue;
    const std::int16_t* r = views_state.view_screen_rects[view];
    redraw_add_dirty(r[0], r[1], r[2], r[3]);
  }
}

void view_decorations_draw(int selector) {
  grid_draw(selector);
  axes_draw(selector);
  // The last point's marker is drawn with the view (draw_decorations), not
  // here: a capture keeps its layer across redraws, and a marker in it would
  // stay where an earlier point was.
  redraw_hook_notify(selector);
  redraw_hook_forward(selector);
  view_rects_mark_dirty(selector);
}

int marker_square_draw(int x, int y, int size, int colour_a, int colour_b) {
  // The phase changes with each call, even when a line below is refused.
  decor_state.marker_phase ^= 1;
  const int half = size / 2;
  // Size 10 gives half 5 and so squares of half size 4, 5 and 6; size 11 gives the same, as the
  // division drops the remainder. A refused line returns 0 and leaves the earlier ones drawn.
  const struct {
    int h, colour;
  } squares[3] = {{half - 1, colour_a}, {half, colour_b}, {half + 1, colour_a}};
  for (const auto& s : squares) {
    const int x0 = x - s.h, y0 = y - s.h, x1 = x + s.h, y1 = y + s.h;
    if (!raster_line(x0, y0, x1, y0, nullptr, s.colour, redraw_state.plot) ||
        !raster_line(x1, y0, x1, y1, nullptr, s.colour, redraw_state.plot) ||
        !raster_line(x1, y1, x0, y1, nullptr, s.colour, redraw_state.plot) ||
        !raster_line(x0, y1, x0, y0, nullptr, s.colour, redraw_state.plot))
      return 0;
  }
  if (!redraw_state.plot(x, y, colour_a)) return 0;
  return wnd_redraw_may_continue();
}

int cursor_marker_draw(int x, int y, int highlight) {
  return marker_square_draw(x, y, view_coords_state.pick_size, 15, highlight ? 252 : 0);
}
