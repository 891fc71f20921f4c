/*
 * Draws thin, dashed and square-brush lines by giving step_line a visitor for each pixel. The
 * visitor's answer steers the walk: a refusing plot function stops it and makes the result 0,
 * while leaving the clip after having been inside ends it early with 1. Apart from these,
 * raster_line_plot reports bare points to a function kept in a process-wide slot, so whoever
 * replaces that function has to put the former one back.
 */
#include <algorithm>

#include "render/raster/raster.h"
#include "render/raster/raster_step.h"

using namespace raster_detail;

namespace {

// While this is null raster_line_plot visits no pixel and returns 0.
RASTER_POINT_PLOT point_plot_slot = nullptr;

}  // namespace

int raster_line_solid(int x0, int y0, int x1, int y1, int colour, RASTER_PLOT plot) {
  if (!plot || colour == RASTER_NONE) return 1;
  return step_line(x0, y0, x1, y1, [&](int x, int y) { return plot(x, y, colour) ? STEP_GO : STEP_STOP; });
}

int raster_line(int x0, int y0, int x1, int y1, const RECT16* clip, int colour, RASTER_PLOT plot) {
  if (!clip) return raster_line_solid(x0, y0, x1, y1, colour, plot);
  if (!plot || colour == RASTER_NONE) return 1;
  const RECT16 c = *clip;
  bool been_inside = false;
  return step_line(x0, y0, x1, y1, [&](int x, int y) {
    // Outside pixels before the first inside one are passed over, as the line may still enter. A
    // straight line cannot re-enter a rectangle, so after that the rest can be skipped.
    if (!in_clip(c, x, y)) return been_inside ? STEP_END : STEP_GO;
    been_inside = true;
    return plot(x, y, colour) ? STEP_GO : STEP_STOP;
  });
}

int raster_line_dashed(int x0, int y0, int x1, int y1, const RECT16* clip, const std::uint8_t* lengths,
                       const std::uint8_t* colours, int count, RASTER_PLOT plot) {
  if (count <= 0 || !plot || !lengths || !colours) return 1;
  int k = 0;
  while (k < count && lengths[k] == 0) ++k;
  if (k == count) return 1;  // a pattern of no length would never advance
  // One entry has nothing to alternate with, so it is drawn solid, or not at all when its colour
  // is the gap.
  if (count == 1) return raster_line(x0, y0, x1, y1, clip, colours[0], plot);
  int left = lengths[k];
  bool been_inside = false;
  return step_line(x0, y0, x1, y1, [&](int x, int y) {
    const int colour = colours[k];
    // The pattern advances before the clip test, so hidden pixels use up dash length too and the
    // dashes stay in place when the clip moves.
    if (--left == 0) {
      do k = (k + 1) % count;
      while (lengths[k] == 0);
      left = lengths[k];
    }
    if (clip && !in_clip(*clip, x, y)) return been_inside ? STEP_END : STEP_GO;
    // Set for gap pixels as well, since they also prove that the line has entered the clip.
    been_inside = true;
    if (colour == RASTER_NONE) return STEP_GO;
    return plot(x, y, colour) ? STEP_GO : STEP_STOP;
  });
}

int raster_line_thick(int x0, int y0, int x1, int y1, const RECT16* clip, int width, int colour, RASTER_PLOT plot) {
  if (width <= 1) return raster_line(x0, y0, x1, y1, clip, colour, plot);
  if (!plot || colour == RASTER_NONE) return 1;
  // An even width cannot be centred, so the extra pixel goes to the low side: width 4 covers cx -
  // 2 to cx + 1.
  const int half = (width - 1) / 2, rest = width - half - 1;
  int left = std::min(x0, x1) - rest, right = std::max(x0, x1) + half;
  int top = std::min(y0, y1) - rest, bottom = std::max(y0, y1) + half;
  if (clip) {
    left = std::max<int>(left, clip->left), right = std::min<int>(right, clip->right);
    top = std::max<int>(top, clip->top), bottom = std::min<int>(bottom, clip->bottom);
  }
  // The brush does not reach the clip at any point, so the walk is saved.
  if (left > right || top > bottom) return 1;
  bool been_inside = false;
  return step_line(x0, y0, x1, y1, [&](int cx, int cy) {
    const int l = std::max(cx - rest, left), r = std::min(cx + half, right);
    const int t = std::max(cy - rest, top), b = std::min(cy + half, bottom);
    if (l > r || t > b) return been_inside ? STEP_END : STEP_GO;
    been_inside = true;
    // Neighbouring squares overlap, so the same pixel is plotted several times: along a horizontal
    // line of width 3, an inner pixel comes three times. The plot function must tolerate this.
    for (int x = l; x <= r; ++x)
      for (int y = t; y <= b; ++y)
        if (!plot(x, y, colour)) return STEP_STOP;
    return STEP_GO;
  });
}

void raster_set_point_plot(RASTER_POINT_PLOT fn) { point_plot_slot = fn; }

RASTER_POINT_PLOT raster_point_plot() { return point_plot_slot; }

// Returns the last answer of the point function. 0 therefore need not mean failure:
// record_crossing gives it to end an edge once its crossing is found.
int raster_line_plot(int x0, int y0, int x1, int y1) {
  RASTER_POINT_PLOT fn = point_plot_slot;
  if (!fn) return 0;
  int last = 1;
  step_line(x0, y0, x1, y1, [&](int x, int y) {
    last = fn(x, y);
    return last ? STEP_GO : STEP_STOP;
  });
  return last;
}
