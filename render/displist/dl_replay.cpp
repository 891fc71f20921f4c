/*
 * Turns recorded display lists into pixels in the view maps, a caller's buffer or a pick plane, or
 * into calls of the point driver. An entry point sets the target and switches in the shared `rp`
 * state and installs line, marker and hook routines. The replay loop then reads a code and its
 * payload, lets object headers set colour, weight and skipping, and hands other records to be
 * drawn or read past. 3D records go through view space and the clipping planes; these and 2D lines
 * are cut to the window, mapped to pixels and passed to `rp.line`. The drawing entry points put
 * the switches back through `finish`, so a switch has to be set again for the next replay. As the
 * state is file-wide, replays cannot be nested or run on two threads at once.
 */
#include "render/displist/dl_replay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "render/displist/displist.h"
#include "render/displist/dl_walk.h"
#include "render/displist/draw_xform.h"
#include "render/ops/draw_ops.h"
#include "render/raster/raster.h"
#include "render/raster/raster_step.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_rec.h"

// Optional callbacks: each is tested for null before its call, and a missing one means a plain
// default or no action.
DL_REPLAY_SEAMS dl_replay_seams;

namespace {

// Bits 4 and 256 of an object's flags; a header with either one set is skipped along with its
// records.
constexpr std::uint16_t kSkipDefault = 260;
// Items drawn inside one record between two break polls. The count starts anew with each record,
// so a shorter record is not interrupted here.
constexpr int kPollItems = 5001;
constexpr int kNoMemoryText = 5785;

using LineFn = void (*)(int x0, int y0, int x1, int y1);
using HookFn = void (*)(int x0, int y0, int x1, int y1);
using MarkerFn = void (*)(int x, int y, std::int32_t style);

// The target: a colour plane and a second plane (the same one for a
// caller's buffer), rows of `stride`, `rows` of them.
struct RpTarget {
  std::uint8_t* plane0 = nullptr;
  std::uint8_t* plane1 = nullptr;
  int stride = 0, rows = 0;
  // Inclusive on its four sides, so a window one pixel wide has left equal to right.
  RECT16 clip{};  // the pixel window within the target
};

// Routines called through the function pointers get little more than coordinates and a colour, so
// the target, weight and switches they need are reached through this one instance.
struct RpState {
  // Installed by the entry point.
  LineFn thin = nullptr, thick = nullptr;
  // May be null: point records then draw nothing.
  MarkerFn marker = nullptr;
  // Gets the pixel ends of a drawn line, or opposite corners of the visible box of a whole segment
  // group.
  HookFn after_line = nullptr;
  // Runs after 2D point, line and segment records; the 3D records do not call it.
  void (*after_record)() = nullptr;
  RpTarget target;
  // Borrowed from the caller and kept after a replay, since immediate drawing maps its points
  // through it later.
  const VP2_MAP* window = nullptr;
  std::uint16_t skip_mask = kSkipDefault;
  int highlighted_only = 0;
  int monochrome = 0;
  // Written in place of colour 15 in buffer output; the default 15 leaves that colour as it is.
  int substitute = 15;
  int marker_off = 0;
  int pick_colour = 1;
  // 240 stands for no override; another value replaces the colour of each header, nested ones
  // included.
  int colour_override = 240;
  // 0 switches the replacement off; header_state decides which colours it takes over.
  int code_colour = 0;
  // 0 draws a mesh by its edges; another value draws just the triangles of the parts with that
  // tag.
  int part = 0;
  int brush = 0;
  // Per replay.
  LineFn line = nullptr;
  int colour = 0;
  int weight = 0;
  int skip = 0;
  // Set by a top-level header of colour 243; nested headers then leave the colour alone until a
  // top-level header brings its own.
  int inherited = 0;
  // Result of classify_box for the box being replayed: 0 outside, 1 inside, 2 crossing. Outside a
  // box it is 2, which clips each line against the planes.
  int visibility = 2;
  int breaks = 0;
  // Raised by a break, a broken record or a failed brush table; the loops end on it and the replay
  // returns 0.
  int stop = 0;
  // Immediate drawing: the object being recorded.
  std::uint32_t walk_flags = 0;
  // Kept apart from `colour` and `weight`, so a replay in between does not disturb what immediate
  // drawing uses.
  int now_colour = 0;
  int now_weight = 0;
} rp;

// The current view's colour of the view-dependent code.
int line_colour_in(int slot) {
  // Code 244 becomes 245 in the current view and 246 in the others; another code passes through
  // unchanged.
  if (displist_state.line_colour != 244) return displist_state.line_colour;
  return slot == views_state.view_current_index ? 245 : 246;
}

// Colours from 252 take the thick routine at whatever weight, because the pattern is applied in
// the wide pixel writers. With a threshold of 3, colour 7 is thin at weight 3 and thick at weight
// 4.
bool thick_by(int colour, int weight) {
  return colour >= 252 || weight > displist_state.replay_settings.weight_threshold;
}

// Has to follow each change of colour or weight, or lines go on through the routine of the
// previous object.
void choose_line() { rp.line = thick_by(rp.colour, rp.weight) ? rp.thick : rp.thin; }

// Pixel writers over the target.

inline bool in_target(int x, int y) { return x >= 0 && y >= 0 && x < rp.target.stride && y < rp.target.rows; }
inline bool in_clip(int x, int y) {
  return x >= rp.target.clip.left && x <= rp.target.clip.right && y >= rp.target.clip.top && y <= rp.target.clip.bottom;
}
// Makes no bounds test: the caller must have checked the point. For a caller's buffer both planes
// are the same memory and the byte is simply written twice.
inline void put_both(int x, int y, int colour) {
  const std::size_t i = static_cast<std::size_t>(y) * rp.target.stride + x;
  rp.target.plane0[i] = static_cast<std::uint8_t>(colour);
  rp.target.plane1[i] = static_cast<std::uint8_t>(colour);
}

// Monochrome wins over the substitute: colour 15 becomes 1 when both are set.
int buffer_colour(int colour) {
  if (rp.monochrome) return 1;
  if (colour == 15) return rp.substitute;
  return colour;
}

// Returns 1 for a clipped pixel too, so the result does not tell whether anything was written.
int plot_plain(int x, int y, int colour) {
  if (in_clip(x, y)) rp.target.plane0[static_cast<std::size_t>(y) * rp.target.stride + x] = static_cast<std::uint8_t>(colour);
  return 1;
}
// Tests against the whole target, not the window; the line was cut to the window before it got
// here.
int plot_both(int x, int y, int colour) {
  if (in_target(x, y)) put_both(x, y, colour);
  return 1;
}
int plot_wide(int x, int y, int colour) {
  if (!in_clip(x, y)) return 1;
  // The pattern depends on the pixel position alone, so lines that cross or meet agree on the
  // colour of a shared pixel.
  if (colour >= 252 && displist_state.replay_settings.pattern_cell > 0)
    colour = dl_pattern_colour(x, y, colour, displist_state.replay_settings.pattern_cell);
  put_both(x, y, colour);
  return 1;
}
// The view driver is the drawing operations' point; its lines are Bresenham
// over it, clipped to the window before they reach it.
int plot_driver(int x, int y, int colour) {
  // Without a point operation the pixel is dropped and 1 returned, as for a drawn one.
  return draw_ops_state.dop_point ? draw_ops_state.dop_point(x, y, colour) : 1;
}
int plot_driver_pattern(int x, int y, int colour) {
  if (colour >= 252 && displist_state.replay_settings.pattern_cell > 0)
    colour = dl_pattern_colour(x, y, colour, displist_state.replay_settings.pattern_cell);
  return plot_driver(x, y, colour);
}
// Ignores the colour it is passed and writes the pick colour to the first plane.
int plot_pick(int x, int y, int) {
  if (in_clip(x, y)) rp.target.plane0[static_cast<std::size_t>(y) * rp.target.stride + x] = static_cast<std::uint8_t>(rp.pick_colour);
  return 1;
}

// A line can be sent here by its colour alone: with a threshold of 3, colour 252 at weight 2 gets
// width 0, while weight 4 gets the set thick width.
int wide_width() {
  const DL_REPLAY_SETTINGS& s = displist_state.replay_settings;
  return rp.weight > s.weight_threshold ? s.thick_width : 0;
}

// Line routines (pixel ends).

void line_plain(int x0, int y0, int x1, int y1) {
  raster_line_solid(x0, y0, x1, y1, buffer_colour(rp.colour), plot_plain);
}
// The ends are clipped already: with both inside the maps every pixel
// between them is too, and the pixels are written without tests.
void line_two_plane(int x0, int y0, int x1, int y1) {
  if (rp.colour == RASTER_NONE) return;
  // A window larger than the maps can leave an end outside them; each pixel is then tested.
  // Otherwise both ends lie in the rectangle, and so does the straight line between them.
  if (!in_target(x0, y0) || !in_target(x1, y1)) {
    raster_line_solid(x0, y0, x1, y1, rp.colour, plot_both);
    return;
  }
  // Held in locals because a store through a byte pointer may alias `rp`, which could force these
  // fields to be reloaded for each pixel.
  std::uint8_t* const p0 = rp.target.plane0;
  std::uint8_t* const p1 = rp.target.plane1;
  const int stride = rp.target.stride;
  const auto c = static_cast<std::uint8_t>(rp.colour);
  raster_detail::step_line(x0, y0, x1, y1, [=](int x, int y) {
    const std::size_t i = static_cast<std::size_t>(y) * stride + x;
    p0[i] = c;
    p1[i] = c;
    return static_cast<int>(raster_detail::STEP_GO);
  });
}
void line_wide(int x0, int y0, int x1, int y1) {
  raster_line_thick(x0, y0, x1, y1, &rp.target.clip, wide_width(), rp.colour, plot_wide);
}
void line_print_thick(int x0, int y0, int x1, int y1) {
  raster_line_thick(x0, y0, x1, y1, &rp.target.clip, wide_width(), rp.monochrome ? 1 : buffer_colour(rp.colour),
                    plot_plain);
}
void line_driver(int x0, int y0, int x1, int y1) { raster_line_solid(x0, y0, x1, y1, rp.colour, plot_driver); }
// Passes no clip rectangle, as installing the driver routines sets no target whose clip could be
// used.
void line_driver_thick(int x0, int y0, int x1, int y1) {
  raster_line_thick(x0, y0, x1, y1, nullptr, wide_width(), rp.colour, plot_driver_pattern);
}
// Width 1 whatever the object's weight, so picking does not depend on how heavy the line is drawn.
void line_pick(int x0, int y0, int x1, int y1) {
  raster_line_thick(x0, y0, x1, y1, &rp.target.clip, 1, rp.pick_colour, plot_pick);
}

// The wide brush: a circle of the line's printed width swept along it.
struct RpBrush {
  std::int16_t* profile = nullptr;  // half-width of each row of the quarter circle
  // Largest radius the table can hold; it has one entry more, for row 0.
  int capacity = 0;
  // Radius the table now holds, -1 for none, so lines of equal width share one computation.
  int radius = -1;
  // Leftmost and rightmost pixel per row of the clip window, indexed from its top and refilled for
  // each line.
  std::vector<int> row_min, row_max;
} rp_brush;
// Number of coming table allocations to refuse; brush_ready counts it down.
int rp_brush_failures = 0;

// Owns the release of the table. The radius goes back to -1 so that a new table is filled before
// use.
void brush_discard() {
  std::free(rp_brush.profile);
  rp_brush.profile = nullptr;
  rp_brush.capacity = 0;
  rp_brush.radius = -1;
}

// Without the callback the weight itself is taken as the width in pixels.
double scaled_weight(int weight) {
  return dl_replay_seams.scaled_weight ? dl_replay_seams.scaled_weight(weight) : static_cast<double>(weight);
}

// 1, or 0 when the table cannot be had.
int brush_ready(int radius) {
  if (!rp_brush.profile) {
    // Sized for weight 255 with some room to spare. Without a scaling callback 255 / 2 truncates
    // to 127, giving capacity 227 and 228 entries.
    const int capacity = static_cast<int>(scaled_weight(255) / 2) + 100;
    if (rp_brush_failures > 0) {
      --rp_brush_failures;
      return 0;
    }
    rp_brush.profile = static_cast<std::int16_t*>(std::calloc(static_cast<std::size_t>(capacity) + 1, sizeof(std::int16_t)));
    if (!rp_brush.profile) return 0;
    rp_brush.capacity = capacity;
  }
  // A radius beyond the table is drawn with the largest circle that fits, which keeps the indexes
  // below in range.
  radius = std::min(radius, rp_brush.capacity);
  if (radius == rp_brush.radius) return 1;
  // Midpoint circle: for each row dy the widest dx inside the radius.
  for (int i = 0; i <= radius; ++i) rp_brush.profile[i] = 0;
  // Each step fills two mirrored octants, and the maximum keeps the widest value when a row is
  // reached more than once. Radius 3 gives half-widths 3, 3, 2, 1 for rows 0 to 3.
  int x = radius, y = 0, d = 1 - radius;
  while (x >= y) {
    rp_brush.profile[y] = static_cast<std::int16_t>(std::max<int>(rp_brush.profile[y], x));
    rp_brush.profile[x] = static_cast<std::int16_t>(std::max<int>(rp_brush.profile[x], y));
    ++y;
    if (d < 0) {
      d += 2 * y + 1;
    } else {
      --x;
      d += 2 * (y - x) + 1;
    }
  }
  rp_brush.radius = radius;
  return 1;
}

// Unlike buffer_colour, codes from 240 print as 0: with monochrome off, 245 gives 0, 15 gives the
// substitute and 7 stays 7.
int brush_colour() {
  if (rp.monochrome) return 1;
  if (rp.colour >= 240) return 0;
  if (rp.colour == 15) return rp.substitute;
  return rp.colour;
}

void line_brush(int x0, int y0, int x1, int y1) {
  // A segment group goes on calling this after the table failed; returning here keeps the message
  // from being shown for each remaining line.
  if (rp.stop) return;
  const double width = scaled_weight(rp.weight);
  if (width <= 3) {
    raster_line_thick(x0, y0, x1, y1, &rp.target.clip, static_cast<int>(width), brush_colour(), plot_plain);
  } else {
    // The radius is half the width, truncated: width 7 gives radius 3 and a brush 7 rows high,
    // width 8 gives radius 4 and 9 rows.
    if (!brush_ready(static_cast<int>(width / 2))) {
      msg_show(13001, txt_load_or_unknown(kNoMemoryText)->text, 0);
      rp.stop = 1;
      return;
    }
    const RECT16& c = rp.target.clip;
    const int top = c.top, rows = c.bottom - c.top + 1;
    if (rows <= 0) return;
    // In a window wider than one column, the minimum at the right edge and the maximum at the left
    // make lo greater than hi, which marks a row the brush has not touched.
    rp_brush.row_min.assign(static_cast<std::size_t>(rows), c.right);
    rp_brush.row_max.assign(static_cast<std::size_t>(rows), c.left);
    // This pass writes no pixels: it stamps the circle at each centre and widens the row extents.
    // A circle swept along a straight line covers one unbroken span per row, so a minimum and a
    // maximum describe it fully.
    raster_line_solid(x0, y0, x1, y1, 1, [](int x, int y, int) {
      const RECT16& k = rp.target.clip;
      const int rr = rp_brush.radius;
      for (int dy = -rr; dy <= rr; ++dy) {
        const int row = y + dy;
        // Rows outside the window are dropped and columns are held to its edges, which lets the
        // fill loop below write without bounds tests.
        if (row < k.top || row > k.bottom) continue;
        const int half = rp_brush.profile[std::abs(dy)];
        const std::size_t i = static_cast<std::size_t>(row - k.top);
        rp_brush.row_min[i] = std::min(rp_brush.row_min[i], std::max<int>(x - half, k.left));
        rp_brush.row_max[i] = std::max(rp_brush.row_max[i], std::min<int>(x + half, k.right));
      }
      return 1;
    });
    const int colour = brush_colour();
    for (int i = 0; i < rows; ++i) {
      const int lo = rp_brush.row_min[static_cast<std::size_t>(i)], hi = rp_brush.row_max[static_cast<std::size_t>(i)];
      if (lo > hi) continue;
      std::uint8_t* row = rp.target.plane0 + static_cast<std::size_t>(top + i) * rp.target.stride;
      for (int x = lo; x <= hi; ++x) row[x] = static_cast<std::uint8_t>(colour);
    }
  }
  // Called once for a line, narrow or wide; an empty window or a failed table returns before it.
  if (dl_replay_seams.print_step) dl_replay_seams.print_step();
}

// Markers.
void marker_with(int x, int y, std::int32_t style, int colour, int (*pixel)(int, int, int)) {
  // The shape comes from the callback, which gets the pixel writer of the current target to draw
  // with.
  if (rp.marker_off || !dl_replay_seams.marker) return;
  dl_replay_seams.marker(x, y, style, colour, pixel);
}
void marker_raster(int x, int y, std::int32_t style) { marker_with(x, y, style, rp.colour, plot_wide); }
void marker_print(int x, int y, std::int32_t style) { marker_with(x, y, style, buffer_colour(rp.colour), plot_plain); }
void marker_driver(int x, int y, std::int32_t style) { marker_with(x, y, style, rp.colour, plot_driver); }

// Hooks.
void hook_dirty(int x0, int y0, int x1, int y1) {
  redraw_add_dirty(x0, y0, x1, y1);
  // A segment group counts as one item, because its hook runs once.
  ++screen_maps.drawn_items;
}
void hook_flush() { redraw_flush_if_due(); }

// Drawing coordinates to pixels, truncating toward zero. Points far off the
// window (markers, broken records) are held to a range an int keeps.
inline int pixel_of(double v) {
  constexpr double kFar = 1e5;
  // The negated comparison also catches NaN, which becomes -100000. Converting NaN or an
  // out-of-range double to int is undefined, so both are dealt with before the casts.
  if (!(v > -kFar)) return static_cast<int>(-kFar);
  return v < kFar ? static_cast<int>(v) : static_cast<int>(kFar);
}
// `scale` is drawing units per pixel. With scale 0.5 and offset 10, x = 20 maps to 40 - 10 = 30.
inline int px(double x) { return pixel_of(x / rp.window->scale - rp.window->offset_x); }
// Pixel rows grow downward, so y is subtracted: with scale 0.5 and offset 100, y = 20 maps to row
// 60.
inline int py(double y) { return pixel_of(rp.window->offset_y - y / rp.window->scale); }

void draw_2d(double x0, double y0, double x1, double y1, bool clip) {
  double c[4] = {x0, y0, x1, y1};
  const VP2_MAP* w = rp.window;
  // Clipping is done in drawing units, before the conversion to int, so slopes are kept for lines
  // that reach far outside. A line wholly outside calls neither the line routine nor the hook.
  if (clip && !dl_clip_line(x0, y0, x1, y1, w->wx0, w->wy0, w->wx1, w->wy1, c)) return;
  const int a = px(c[0]), b = py(c[1]), e = px(c[2]), f = py(c[3]);
  rp.line(a, b, e, f);
  if (rp.after_line) rp.after_line(a, b, e, f);
}

bool poll_items(int& n) {
  // The counter belongs to the caller's record: the first poll comes at item 5001. On a break
  // `rp.stop` is set, so the replay loop ends as well.
  if (++n % kPollItems == 0 && wnd_poll_break(0, 0)) {
    rp.stop = 1;
    return false;
  }
  return true;
}

void draw_segments(const std::uint8_t* payload) {
  const DlSegGroup s = dl_decode_seggroup(payload);
  // A negative count is taken as an empty group, which keeps the byte counts below from going
  // negative.
  const int count = std::max<int>(0, s.count);
  const VP2_MAP* w = rp.window;
  const double bx0 = s.box[0], by0 = s.box[1], bx1 = s.box[2], by1 = s.box[3];
  // A group no larger than a pixel each way is replaced by the diagonal of its box: at scale 2, a
  // box of 1.5 by 2 becomes one line. Its items are still read past, so that the reader stands at
  // the next record.
  if (bx1 - bx0 <= w->scale && by1 - by0 <= w->scale) {
    bstream_read(count * DL_SEGITEM_SIZE, nullptr);
    draw_2d(bx0, by0, bx1, by1, true);
  } else if (bx1 < w->wx0 || bx0 > w->wx1 || by1 < w->wy0 || by0 > w->wy1) {
    bstream_read(count * DL_SEGITEM_SIZE, nullptr);
  } else {
    // With the whole box in the window the items need no clipping of their own; this relies on the
    // recorded box enclosing them.
    const bool inside = bx0 >= w->wx0 && bx1 <= w->wx1 && by0 >= w->wy0 && by1 <= w->wy1;
    int n = 0;
    int i = 0;
    for (; i < count; ++i) {
      std::uint8_t item[DL_SEGITEM_SIZE];
      bstream_read(DL_SEGITEM_SIZE, item);
      float p[4];
      // The four floats start at byte 2 of the item, where a float may be misaligned, so they are
      // copied rather than read through a cast pointer.
      std::memcpy(p, item + 2, 16);
      double c[4] = {p[0], p[1], p[2], p[3]};
      if (!inside && !dl_clip_line(p[0], p[1], p[2], p[3], w->wx0, w->wy0, w->wx1, w->wy1, c)) continue;
      // Calls the line routine directly: the hook is run once for the whole group below, not for
      // each item.
      rp.line(px(c[0]), py(c[1]), px(c[2]), py(c[3]));
      if (!poll_items(n)) {
        // The current item has already been read and must be counted, so the skip below covers
        // just the rest. If 6000 items are all visible, a break at the 5001st leaves 999 to read
        // past.
        ++i;
        break;
      }
    }
    if (i < count) bstream_read((count - i) * DL_SEGITEM_SIZE, nullptr);
    if (rp.after_line) {
      // The hook gets the part of the group's box that lies in the window. As y is turned over,
      // the first row passed is the lower one on screen.
      const double cx0 = std::max(bx0, w->wx0), cy0 = std::max(by0, w->wy0);
      const double cx1 = std::min(bx1, w->wx1), cy1 = std::min(by1, w->wy1);
      rp.after_line(px(cx0), py(cy0), px(cx1), py(cy1));
    }
  }
  if (rp.after_record) rp.after_record();
}

// 3D: view coordinates, clipping planes, projection.
void to_drawing(const double v[3], double out[2]) {
  double w = 1;
  const DL_PROJECTION& pr = displist_state.projection;
  // Points nearer the eye are spread out: with eye distance 10 and depth 5 the divisor is 0.5, so
  // x = 3 becomes 6. Parallel views keep a divisor of 1.
  if (pr.perspective && pr.eye_distance != 0) w = 1 - v[2] / pr.eye_distance;
  out[0] = v[0] / w;
  out[1] = v[1] / w;
}

// Clips a view-space segment against the planes; false when wholly behind one.
bool clip_planes(double a[3], double b[3]) {
  for (int i = 0; i < displist_state.projection.plane_count; ++i) {
    // Measured again for each plane, because an earlier plane may have moved one of the ends.
    const double da = dl_plane_distance(i, a), db = dl_plane_distance(i, b);
    if (da < -geo_tolerance && db < -geo_tolerance) return false;
    if (da < -geo_tolerance || db < -geo_tolerance) {
      // Share of the way from a to b where the distance is zero: distances -1 and 3 give 0.25. One
      // end is behind the tolerance and the other is not, so the divisor is not zero.
      const double t = da / (da - db);
      double* moved = da < -geo_tolerance ? a : b;
      // Safe to do in place, as each component is read before it is overwritten and is not needed
      // again.
      for (int k = 0; k < 3; ++k) moved[k] = a[k] + t * (b[k] - a[k]);
    }
  }
  return true;
}

void draw_3d(const float p0[3], const float p1[3], bool direct) {
  double a[3], b[3];
  dl_project_to_view(p0, a);
  dl_project_to_view(p1, b);
  // `direct` is for geometry whose box was found inside the planes. The window clip in draw_2d
  // still applies.
  if (!direct && !clip_planes(a, b)) return;
  double d0[2], d1[2];
  to_drawing(a, d0);
  to_drawing(b, d1);
  draw_2d(d0[0], d0[1], d1[0], d1[1], true);
}

void draw_edges_of_buffer() {
  int n = 0;
  for (int i = 0; i < dl_mesh.n_edge; ++i) {
    const int a = dl_mesh.edge[i][0], b = dl_mesh.edge[i][1];
    // An edge naming a position beyond the buffer is dropped and the rest of the mesh is still
    // drawn.
    if (a >= dl_mesh.n_pos || b >= dl_mesh.n_pos) continue;
    draw_3d(dl_mesh.pos[a], dl_mesh.pos[b], rp.visibility == 1);
    if (!poll_items(n)) return;
  }
}

void transform_buffer(bool normals) {
  // Mode 0 leaves the buffer as read. Otherwise the transform is handed the shared mesh arrays
  // themselves, the same ones the drawing reads afterwards.
  if (draw_xform.mode == 0) return;
  draw_xform.item.vertex_count = dl_mesh.n_pos;
  draw_xform.item.vertices = &dl_mesh.pos[0][0];
  draw_xform.item.normal_count = dl_mesh.n_norm;
  draw_xform.item.normals = &dl_mesh.norm[0][0];
  if (normals)
    draw_xform_positions_normals();
  else
    draw_xform_positions();
}

void draw_mesh(const std::uint8_t* payload) {
  // The trailing data of a hidden mesh still has to be consumed, or the next code would be read
  // from the middle of it.
  if (rp.visibility == 0) {
    cntr_stream_reserve(payload);
    return;
  }
  if (rp.part) {
    if (!displist_read_mesh(payload)) return;
    transform_buffer(true);
    int first = 0, n = 0;
    for (int p = 0; p < dl_mesh.n_part; ++p) {
      const int count = static_cast<int>(dl_mesh.part_count[p]);
      if (dl_mesh.part_tag[p] == rp.part) {
        for (int t = first; t < first + count && t < dl_mesh.n_tri; ++t) {
          for (int k = 0; k < 3; ++k) {
            // The remainder closes the triangle: corner pairs 0-1, 1-2 and 2-0.
            const int c0 = dl_mesh.tri[3 * t + k], c1 = dl_mesh.tri[3 * t + (k + 1) % 3];
            if (c0 >= dl_mesh.n_corner || c1 >= dl_mesh.n_corner) continue;
            // Triangles name corners and corners name positions, so each of the two index steps
            // has its own bounds test.
            const int a = dl_mesh.corner_pos[c0], b = dl_mesh.corner_pos[c1];
            if (a >= dl_mesh.n_pos || b >= dl_mesh.n_pos) continue;
            draw_3d(dl_mesh.pos[a], dl_mesh.pos[b], rp.visibility == 1);
            if (!poll_items(n)) return;
          }
        }
      }
      // Parts hold consecutive runs of triangles, so this advances past unmatched parts too: with
      // counts 4, 6 and 3 the third part starts at triangle 10.
      first += count;
    }
    return;
  }
  if (!displist_read_mesh_edges(payload)) return;
  transform_buffer(true);
  // Comes after the transform, to see the moved positions and normals, and before the drawing,
  // which reads the edge list.
  mesh_silhouette_edges();
  draw_edges_of_buffer();
}

void draw_line_set(const std::uint8_t* payload) {
  if (rp.visibility == 0) {
    seg_stream_reserve(payload);
    return;
  }
  if (!displist_read_lines(payload)) return;
  // Lines are drawn from positions alone, so normals are left out of the transform.
  transform_buffer(false);
  draw_edges_of_buffer();
}

void draw_point3(const std::uint8_t* payload) {
  DlPoint3 p = dl_decode_point3(payload);
  draw_xform_point(p.p);
  double v[3];
  dl_project_to_view(p.p, v);
  // A point cannot be cut like a line: being behind one plane drops it. There is no window test,
  // so pixel_of holds far points in range and the pixel writer does the clipping.
  for (int i = 0; i < displist_state.projection.plane_count; ++i)
    if (dl_plane_distance(i, v) < -geo_tolerance) return;
  double d[2];
  to_drawing(v, d);
  if (rp.marker) rp.marker(px(d[0]), py(d[1]), p.style);
}

void draw_line3(const std::uint8_t* payload) {
  float s[6];
  dl_decode_line3(payload, s);
  draw_xform_point(s);
  draw_xform_point(s + 3);
  // The surrounding box's visibility is not consulted: the line is tested against the planes
  // whatever that box gave.
  draw_3d(s, s + 3, false);
}

// Box A against the planes: 0 outside, 1 inside, 2 crossing.
int classify_box(const double box[6]) {
  // A box with a minimum above its maximum holds nothing and counts as outside.
  if (box[0] > box[3] || box[1] > box[4] || box[2] > box[5]) return 0;
  bool crossing = false;
  for (int i = 0; i < displist_state.projection.plane_count; ++i) {
    int behind = 0;
    for (int c = 0; c < 8; ++c) {
      // The bits of c choose minimum or maximum per axis: c = 5 takes maximum x, minimum y and
      // maximum z.
      const float p[3] = {static_cast<float>(box[(c & 1) ? 3 : 0]), static_cast<float>(box[(c & 2) ? 4 : 1]),
                          static_cast<float>(box[(c & 4) ? 5 : 2])};
      double v[3];
      dl_project_to_view(p, v);
      if (dl_plane_distance(i, v) < -geo_tolerance) ++behind;
    }
    // Eight corners behind one plane put the whole box behind it. A box outside through several
    // planes together can still come out as crossing, which costs just the clipping of its lines.
    if (behind == 8) return 0;
    if (behind) crossing = true;
  }
  return crossing ? 2 : 1;
}


void header_state(const DlObject& o, bool nested) {
  // The override comes first, then the header's own colour, then `code_colour`. Without the first
  // and last, a header of 7, then a header of 243 with a nested 5, stays 7; a following header of
  // 9 with a nested 5 gives 9 and then 5.
  if (rp.colour_override != 240) {
    rp.colour = rp.colour_override;
  } else if (!nested) {
    if (o.colour == 243) {
      rp.inherited = 1;
    } else {
      rp.colour = o.colour;
      rp.inherited = 0;
    }
  } else if (!rp.inherited) {
    rp.colour = o.colour;
  }
  // Takes over codes from 240 and objects that inherit their colour. With a code colour of 6,
  // colour 250 becomes 6 and a nested colour 12 stays 12.
  if (rp.code_colour && (rp.colour >= 240 || (!nested && rp.colour_override == 240 && o.colour == 243)))
    rp.colour = rp.code_colour;
  rp.weight = o.extra;
  choose_line();
  // Must use the final colour, as an override or code colour can move an object across the limit
  // of 252.
  rp.skip = (rp.highlighted_only && rp.colour < 252) || (o.flags & rp.skip_mask) ? 1 : 0;
}

void skip_record(DlCode code, const std::uint8_t* payload) {
  switch (code) {
    case DL_SEGMENTS: item18_stream_reserve(payload); break;
    case DL_MESH: cntr_stream_reserve(payload); break;
    case DL_LINE_SET: seg_stream_reserve(payload); break;
    // Jumps are followed even while skipping, because the rest of the list lies where they lead.
    case DL_JUMP: dl_reader_jump(payload); break;
    default: break;
  }
}

void draw_record(DlCode code, const std::uint8_t* payload) {
  switch (code) {
    case DL_SEGMENTS: draw_segments(payload); break;
    case DL_POINT: {
      const DlPoint p = dl_decode_point(payload);
      if (rp.marker) rp.marker(px(p.x), py(p.y), static_cast<std::int32_t>(p.value));
      if (rp.after_record) rp.after_record();
      break;
    }
    case DL_LINE: {
      float s[4];
      dl_decode_segment(payload, s);
      draw_2d(s[0], s[1], s[2], s[3], true);
      if (rp.after_record) rp.after_record();
      break;
    }
    case DL_JUMP: dl_reader_jump(payload); break;
    case DL_NESTED_OBJECT: header_state(dl_decode_object(payload), true); break;
    case DL_MESH: draw_mesh(payload); break;
    case DL_LINE_SET: draw_line_set(payload); break;
    case DL_POINT3: draw_point3(payload); break;
    case DL_LINE3: draw_line3(payload); break;
    case DL_BOX_BEGIN:
      // The recorded box describes the untransformed geometry, so under a transform it proves
      // nothing and lines are clipped one by one.
      rp.visibility = draw_xform.mode != 0 ? 2 : classify_box(dl_decode_box(payload).a);
      break;
    case DL_BOX_END: rp.visibility = 2; break;
    default: break;
  }
}

void reset_replay_state() {
  rp.colour = 0;
  rp.weight = 0;
  rp.skip = 0;
  rp.inherited = 0;
  rp.breaks = 0;
  rp.stop = 0;
  rp.visibility = 2;
  // Copies the installed routine, so `install` has to run before a replay starts. Thin lines then
  // serve until a header makes a choice.
  rp.line = rp.thin;
}

// A code above the last: shown unless a redraw interruption is pending.
void broken_list() {
  if (!redraw_break_pending()) cntr_error_message(200);
  rp.stop = 1;
}

// The next record's code and payload; false at the end or a broken record.
bool next_record(std::uint8_t* code, std::uint8_t* payload) {
  bstream_read(1, code);
  // Checked before the code is used as an index into the payload size table.
  if (*code >= DL_CODE_COUNT) {
    broken_list();
    return false;
  }
  bstream_read(dl_payload_size[*code], payload);
  // A proper end leaves `rp.stop` clear, which is how the callers tell it from a broken list.
  return *code != DL_END;
}

// Any record but a header: skipped or drawn.
void play_record(std::uint8_t code, const std::uint8_t* payload) {
  // Nested headers are not applied while skipping, so a skipped object stays skipped until the
  // next top-level header.
  if (rp.skip)
    skip_record(static_cast<DlCode>(code), payload);
  else
    draw_record(static_cast<DlCode>(code), payload);
}

// The records of one object from a live position.
int replay_object_at(BSTREAM_POS start) {
  reset_replay_state();
  // A position that is no longer live counts as done: nothing is drawn and 1 is returned.
  if (!start.chunk) return 1;
  bstream_reader_open(start);
  int objects = 0;
  for (;;) {
    if (wnd_poll_break(0, 1)) {
      rp.stop = 1;
      break;
    }
    std::uint8_t code = 0, payload[DL_PAYLOAD_MAX];
    if (!next_record(&code, payload)) break;
    if (code == DL_OBJECT) {
      // The first header belongs to the object asked for; a second one starts the next object and
      // ends the replay.
      if (objects++) break;
      header_state(dl_decode_object(payload), false);
      continue;
    }
    play_record(code, payload);
    if (rp.stop) break;
  }
  bstream_reader_reset();
  return rp.stop ? 0 : 1;
}

// A position in one of the views' lists, or none.
BSTREAM_POS live_in_views(DL_POS position) {
  for (int v = 0; v < VIEW_COUNT; ++v) {
    // The first view whose list holds the position wins; with none, the empty result makes
    // replay_object_at return 1.
    const BSTREAM_POS p = displist_live_pos(&views_state.view_array[v].display_list, position);
    if (p.chunk) return p;
  }
  return {};
}

// The switches back to their defaults after every entry point.
void restore_defaults() {
  // The target, window and line and marker routines are left as they are; just the switches and
  // hooks are put back.
  rp.skip_mask = kSkipDefault;
  rp.highlighted_only = 0;
  rp.monochrome = 0;
  rp.substitute = 15;
  rp.marker_off = 0;
  rp.colour_override = 240;
  rp.code_colour = 0;
  rp.part = 0;
  rp.brush = 0;
  rp.after_line = nullptr;
  rp.after_record = nullptr;
}

// Overlap of the window and the target, with inclusive edges: a window ending at 1023 in a target
// 800 wide gives right 799. Without overlap an edge passes its opposite, and in_clip then rejects
// each pixel.
RECT16 window_clip(const VP2_MAP& w, int width, int height) {
  return {static_cast<std::int16_t>(std::max<int>(w.dx0, 0)), static_cast<std::int16_t>(std::max<int>(w.dy0, 0)),
          static_cast<std::int16_t>(std::min<int>(w.dx1, width - 1)),
          static_cast<std::int16_t>(std::min<int>(w.dy1, height - 1))};
}

bool view_raster_off() { return screen_maps.maps_missing || !screen_maps.screen_map || !screen_maps.base_map; }

void use_view_raster(const VP2_MAP& w) {
  rp.target = {screen_maps.screen_map, screen_maps.base_map, screen_maps.stride, screen_maps.height,
              window_clip(w, screen_maps.stride, screen_maps.height)};
}

void use_buffer(std::uint8_t* bytes, int width, int rows, const VP2_MAP& w) {
  rp.target = {bytes, bytes, width, rows, window_clip(w, width, rows)};
}

void install(LineFn thin, LineFn thick, MarkerFn marker, HookFn after_line, void (*after_record)()) {
  rp.thin = thin;
  rp.thick = thick;
  rp.marker = marker;
  rp.after_line = after_line;
  rp.after_record = after_record;
}

// With `hooks` 0 nothing is marked dirty or flushed, as in a replay of highlighted objects alone.
void install_view(int hooks) {
  install(line_two_plane, line_wide, marker_raster, hooks ? hook_dirty : nullptr, hooks ? hook_flush : nullptr);
}
void install_driver() { install(line_driver, line_driver_thick, marker_driver, nullptr, nullptr); }

// The replay is usually the argument of this call, so it has finished before the switches are
// restored.
int finish(int result) {
  restore_defaults();
  return result;
}

}  // namespace

int dl_clip_line(double x0, double y0, double x1, double y1, double wx0, double wy0, double wx1, double wy1,
                 double out[4]) {
  auto code = [&](double x, double y) {
    // Bits 1, 2, 4 and 8 mean left, right, below and above the window. NaN fails each comparison
    // and so counts as inside; pixel_of holds it later.
    return (x < wx0 ? 1 : 0) | (x > wx1 ? 2 : 0) | (y < wy0 ? 4 : 0) | (y > wy1 ? 8 : 0);
  };
  int c0 = code(x0, y0), c1 = code(x1, y1);
  // Each step moves one end to one window edge; the limit ends the loop even if rounding keeps an
  // end just outside.
  for (int step = 0; step < 8; ++step) {
    if (!(c0 | c1)) {
      out[0] = x0;
      out[1] = y0;
      out[2] = x1;
      out[3] = y1;
      return 1;
    }
    // A shared bit puts both ends beyond the same edge, so nothing can be visible.
    if (c0 & c1) return 0;
    const int c = c0 ? c0 : c1;
    double x, y;
    if (c & 1) {
      x = wx0;
      // The other end does not share this bit, so the x values differ and the divisor is not zero.
      // With a window from 0 to 10, the line (-5,0)-(5,10) is cut at (0,5).
      y = y0 + (y1 - y0) * (wx0 - x0) / (x1 - x0);
    } else if (c & 2) {
      x = wx1;
      y = y0 + (y1 - y0) * (wx1 - x0) / (x1 - x0);
    } else if (c & 4) {
      y = wy0;
      x = x0 + (x1 - x0) * (wy0 - y0) / (y1 - y0);
    } else {
      y = wy1;
      x = x0 + (x1 - x0) * (wy1 - y0) / (y1 - y0);
    }
    if (c == c0) {
      x0 = x;
      y0 = y;
      c0 = code(x0, y0);
    } else {
      x1 = x;
      y1 = y;
      c1 = code(x1, y1);
    }
  }
  return 0;
}

int dl_pattern_colour(int x, int y, int colour, int cell) {
  if (cell <= 0) return colour;
  const int period = 2 * cell;
  // The second remainder brings negative coordinates into the period: with cell 4, x = -1 gives 7,
  // so the pattern runs evenly across zero.
  const int mx = ((x % period) + period) % period, my = ((y % period) + period) % period;
  // A checkerboard: with cell 4, pixel (5,1) lies in unlike halves and gets colour + 1, while
  // (5,6) gets the colour itself.
  return (mx < cell) == (my < cell) ? colour : colour + 1;
}

void dl_brush_fail_allocations(int count) {
  rp_brush_failures = count;
  // The refusals count just when a table has to be allocated, so the present one is dropped.
  brush_discard();
}

// Replays.

int displist_replay(const VP2_MAP* window, BSTREAM* list) {
  rp.window = window;
  reset_replay_state();
  BSTREAM_POS start{list->chunks.first, BSTREAM_HEAD};
  if (displist_state.progress && !displist_state.progress->finished) {
    // Continues an interrupted replay. The header lies before the saved position, so colour,
    // weight and inheritance come from the saved state, after the reset that would clear them. If
    // the position is no longer live, the list is drawn from its start.
    const BSTREAM_POS resume = displist_live_pos(list, displist_state.progress->pos);
    if (resume.chunk) {
      start = resume;
      rp.colour = displist_state.progress->colour;
      rp.weight = displist_state.progress->weight;
      rp.inherited = displist_state.progress->inherited;
      choose_line();
    }
    displist_state.progress->finished = 0;
  }
  if (!start.chunk) return 1;
  bstream_reader_open(start);
  std::int32_t bytes = 0;
  if (dl_replay_seams.progress_step) bstream_reader_count(&bytes);
  int interrupted = 0;
  BSTREAM_POS last = start;
  for (;;) {
    // Taken before the record is read, so a replay broken off inside a record starts again with
    // that whole record.
    bstream_reader_tell(&last);
    if (wnd_poll_break(1, 1)) {
      interrupted = 1;
      rp.stop = 1;
      break;
    }
    std::uint8_t code = 0, payload[DL_PAYLOAD_MAX];
    // A broken record raises `rp.stop` but not `interrupted`: the result is 0, yet the progress
    // counts as finished and is not resumed there.
    if (!next_record(&code, payload)) break;
    if (code == DL_OBJECT) {
      if (dl_replay_seams.progress_step) dl_replay_seams.progress_step(bytes);
      header_state(dl_decode_object(payload), false);
      continue;
    }
    play_record(code, payload);
    if (rp.stop) {
      interrupted = 1;
      break;
    }
  }
  // The reader was given the address of the local `bytes`, so it has to be detached before this
  // function returns.
  bstream_reader_count(nullptr);
  bstream_reader_reset();
  if (displist_state.progress) {
    displist_state.progress->finished = interrupted ? 0 : 1;
    displist_state.progress->pos = {last.chunk, last.offset, 0};
    displist_state.progress->inherited = rp.inherited;
    displist_state.progress->weight = static_cast<std::uint8_t>(rp.weight);
    displist_state.progress->colour = static_cast<std::uint8_t>(rp.colour);
  }
  return rp.stop ? 0 : 1;
}

int displist_replay_object(DL_POS position, const VP2_MAP* window, int colour) {
  rp.window = window;
  // Reset by hand below, because this function does not go through `finish`. The caller must have
  // installed the target and routines.
  rp.colour_override = colour;
  const int r = replay_object_at(live_in_views(position));
  rp.colour_override = 240;
  return r;
}

int displist_replay_projected(VIEW_REC* view, BSTREAM* list) {
  // 3D records read the shared projection, so it has to be loaded from this view before the replay
  // starts.
  dl_projection_from_view(view);
  return displist_replay(&view->proj.window, list);
}

int displist_replay_object_projected(VIEW_REC* view, DL_POS position, int colour) {
  dl_projection_from_view(view);
  return displist_replay_object(position, &view->proj.window, colour);
}

int displist_draw_sections(const VP2_MAP* window, BSTREAM* list) {
  if (view_raster_off() || !list->chunks.first) return 1;
  use_view_raster(*window);
  install(line_wide, line_wide, nullptr, hook_dirty, hook_flush);
  rp.window = window;
  reset_replay_state();
  // Headers change just the weight in this loop, so the colour stays 252 and the wide routine
  // stays chosen throughout.
  rp.colour = 252;
  rp.line = line_wide;
  bool inside = false;
  bstream_reader_open({list->chunks.first, BSTREAM_HEAD});
  for (;;) {
    std::uint8_t code = 0, payload[DL_PAYLOAD_MAX];
    if (!next_record(&code, payload)) break;
    switch (code) {
      // A zero first payload byte opens a stretch whose segments are drawn; another value closes
      // it.
      case DL_SECTION: inside = payload[0] == 0; break;
      case DL_OBJECT:
      case DL_NESTED_OBJECT: rp.weight = dl_decode_object(payload).extra; break;
      case DL_JUMP: dl_reader_jump(payload); break;
      case DL_SEGMENTS:
        if (inside)
          draw_segments(payload);
        else
          item18_stream_reserve(payload);
        break;
      default: skip_record(static_cast<DlCode>(code), payload); break;
    }
    if (rp.stop) break;
  }
  bstream_reader_reset();
  return finish(rp.stop ? 0 : 1);
}

// Entry points.

int displist_draw_to_buffer(VIEW_REC* view, BSTREAM* list, std::uint8_t* buffer, int width, int monochrome,
                            int markers_on, int brush, int substitute) {
  const VP2_MAP& w = view->proj.window;
  // The buffer must hold width times dy1 + 1 bytes: a window ending at row 599 needs 600 rows.
  use_buffer(buffer, width, w.dy1 + 1, w);
  rp.monochrome = monochrome;
  rp.substitute = substitute;
  rp.marker_off = !markers_on;
  rp.brush = brush;
  if (brush) {
    // The table's capacity follows the scaling in force when it is allocated, so a new print
    // starts without the old one.
    brush_discard();
    install(line_brush, line_brush, marker_print, nullptr, nullptr);
  } else {
    install(line_plain, line_print_thick, marker_print, nullptr, nullptr);
  }
  const int r = displist_replay(&w, list);
  if (brush) brush_discard();
  return finish(r);
}

int displist_draw_to_bitmap(DL_BITMAP* bitmap, VIEW_REC* view, BSTREAM* list) {
  use_buffer(bitmap->bytes, bitmap->width, bitmap->height, view->proj.window);
  install(line_plain, line_wide, marker_raster, nullptr, nullptr);
  rp.code_colour = bitmap->code_colour;
  return finish(displist_replay(&view->proj.window, list));
}

int displist_draw_to_bitmap_projected(DL_BITMAP* bitmap, VIEW_REC* view, BSTREAM* list) {
  dl_projection_from_view(view);
  return displist_draw_to_bitmap(bitmap, view, list);
}

int displist_draw_view(VIEW_REC* view, BSTREAM* list, int highlighted_only, int hide_extra) {
  if (view_raster_off()) return 1;
  use_view_raster(view->proj.window);
  install_view(!highlighted_only);
  rp.highlighted_only = highlighted_only;
  // 264 is bits 8 and 256: compared with the default 260, objects with bit 8 are skipped and those
  // with bit 4 alone are drawn.
  if (hide_extra) rp.skip_mask = 264;
  return finish(displist_replay(&view->proj.window, list));
}

int displist_draw_view_projected(VIEW_REC* view, BSTREAM* list) {
  if (view_raster_off()) return 1;
  dl_projection_from_view(view);
  return displist_draw_view(view, list, 0, 0);
}

int displist_draw_object_view(VIEW_REC* view, BSTREAM* list, DL_POS position, int colour, int hide_extra) {
  if (view_raster_off()) return 1;
  use_view_raster(view->proj.window);
  install_view(1);
  if (hide_extra) rp.skip_mask = 264;
  // replay_object_at does not set the window, unlike displist_replay, so it is set here before any
  // point is mapped.
  rp.window = &view->proj.window;
  rp.colour_override = colour;
  return finish(replay_object_at(displist_live_pos(list, position)));
}

int displist_draw_driver(VIEW_REC* view, BSTREAM* list, int highlighted_only, int hide_hidden) {
  // Returns 0 for absent maps, where displist_draw_view returns 1; a latched break also stops the
  // drawing before it starts.
  if (view_raster_off() || redraw_state.break_latched) return 0;
  install_driver();
  rp.highlighted_only = highlighted_only;
  if (hide_hidden) rp.skip_mask = 8;
  return finish(displist_replay(&view->proj.window, list));
}

int displist_draw_object_driver(VIEW_REC* view, DL_POS position, int colour, int hide_hidden) {
  if (view_raster_off()) return 1;
  install_driver();
  // Bit 256 is in neither mask, so objects skipped for that bit in a default replay are drawn
  // here.
  rp.skip_mask = hide_hidden ? 8 : 4;
  rp.window = &view->proj.window;
  rp.colour_override = colour;
  return finish(replay_object_at(displist_live_pos(&view->display_list, position)));
}

int displist_draw_part_driver(VIEW_REC* view, DL_POS position, int colour, int part) {
  if (view_raster_off()) return 0;
  dl_projection_from_view(view);
  install_driver();
  rp.skip_mask = 4;
  rp.part = part;
  rp.window = &view->proj.window;
  rp.colour_override = colour;
  return finish(replay_object_at(displist_live_pos(&view->display_list, position)));
}

int displist_draw_driver_projected(VIEW_REC* view, BSTREAM* list) {
  if (view_raster_off()) return 0;
  dl_projection_from_view(view);
  install_driver();
  rp.skip_mask = 4;
  return finish(displist_replay(&view->proj.window, list));
}

int displist_draw_object_pick(DL_PICK_VIEW* pick, DL_POS position) {
  VIEW_REC* view = pick->view;
  dl_projection_from_view(view);
  use_buffer(pick->bytes, pick->width, pick->height, view->proj.window);
  // Thin and thick lines share one routine, and with no marker routine the points of the object
  // leave no pick pixels.
  install(line_pick, line_pick, nullptr, nullptr, nullptr);
  rp.pick_colour = pick->colour;
  rp.window = &view->proj.window;
  return finish(replay_object_at(displist_live_pos(&view->display_list, position)));
}

// Immediate drawing.

void replay_use_view_raster(const VP2_MAP* window) {
  // During a capture, or without maps, the earlier target and window stay in place.
  if (displist_state.capture_active || view_raster_off()) return;
  use_view_raster(*window);
  rp.window = window;
}

void replay_set_current(std::uint32_t walk_flags, std::uint8_t colour, std::uint8_t weight) {
  rp.walk_flags = walk_flags;
  rp.now_colour = colour;
  rp.now_weight = weight;
}

namespace {

// Whether an immediate drawing goes ahead; sets the routine and colour.
bool now_ready(int overlay) {
  if (displist_state.capture_active || view_raster_off() || !rp.window || !rp.target.plane0) return false;
  // Bit 0x10000 stops both kinds of drawing and 0x2000 just the normal kind. Overlay drawing also
  // needs a colour of 252 or more.
  if (rp.walk_flags & 0x10000) return false;
  if (!overlay && (rp.walk_flags & 0x2000)) return false;
  if (overlay && rp.now_colour < 252) return false;
  rp.colour = rp.now_colour;
  rp.weight = rp.now_weight;
  rp.thin = line_two_plane;
  rp.thick = line_wide;
  rp.line = thick_by(rp.colour, rp.weight) ? line_wide : line_two_plane;
  rp.after_line = overlay ? nullptr : hook_dirty;
  return true;
}

void now_done(int overlay) {
  if (!overlay) hook_flush();
  // The hook was set for this drawing alone and is removed before another line can run it.
  rp.after_line = nullptr;
}

}  // namespace

void view_raster_line_now(float x1, float y1, float x2, float y2, int overlay) {
  if (!now_ready(overlay)) return;
  draw_2d(x1, y1, x2, y2, true);
  now_done(overlay);
}

void view_raster_point_now(std::int32_t style, const float point[2], int overlay) {
  if (!now_ready(overlay)) return;
  // The marker's pixels are tested against the window one by one in plot_wide, so the point itself
  // needs no clipping.
  marker_raster(px(point[0]), py(point[1]), style);
  now_done(overlay);
}

void view_raster_segments_now(int overlay) {
  if (!now_ready(overlay)) return;
  // Each segment is clipped and marked dirty by itself here, unlike a replayed group, which marks
  // one box.
  for (const DlSegItem& s : dl_segs.items) draw_2d(s.p[0], s.p[1], s.p[2], s.p[3], true);
  now_done(overlay);
}

// Driver lines.

void view_draw_line_driver(const VP2_MAP* window, double x1, double y1, double x2, double y2) {
  double c[4];
  if (!dl_clip_line(x1, y1, x2, y2, window->wx0, window->wy0, window->wx1, window->wy1, c)) return;
  // px and py map through `rp.window`, so it must be set before the ends are converted.
  rp.window = window;
  const int a = px(c[0]), b = py(c[1]), e = px(c[2]), f = py(c[3]);
  int slot = -1;
  // The view is recognised by the address of its window: a copy of the map matches no slot, and
  // the line colour is then used as it stands, code 244 included.
  for (int v = 0; v < VIEW_COUNT; ++v)
    if (window == &views_state.view_array[v].proj.window) slot = v;
  const int colour = slot >= 0 ? line_colour_in(slot) : displist_state.line_colour;
  raster_line_solid(a, b, e, f, colour, plot_driver);
}

void view_draw_line_slot(int slot, double x1, double y1, double x2, double y2) {
  // A slot outside the view array is ignored without a report.
  if (slot < 0 || slot >= VIEW_COUNT) return;
  view_draw_line_driver(&views_state.view_array[slot].proj.window, x1, y1, x2, y2);
}
