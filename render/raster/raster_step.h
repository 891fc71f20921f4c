// The Bresenham stepping every line primitive shares. Private to the raster.
#pragma once

#include "render/raster/raster.h"

namespace raster_detail {

// What a pixel visitor answers.
enum : int { STEP_STOP = 0, STEP_GO = 1, STEP_END = 2 };

// Visits each pixel of the line from (x0, y0) to (x1, y1) in order. The tie
// value makes the minor axis step on e >= 0 going up and on e > 0 going down,
// so a line and its reverse cover the same pixels. Answers 0 when the visitor
// stopped, else 1.
template <class Visit>
inline int step_line(int x0, int y0, int x1, int y1, Visit&& visit) {
  const int dx = x1 - x0, dy = y1 - y0;
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const int ax = 2 * (dx < 0 ? -dx : dx), ay = 2 * (dy < 0 ? -dy : dy);
  const int t = dy < 0 ? -1 : 0;
  int x = x0, y = y0, r;
  if ((r = visit(x, y)) != STEP_GO) return r != STEP_STOP;
  if (ay < ax) {
    int e = ay - ax / 2;
    while (x != x1) {
      x += sx;
      if (e > t) y += sy, e -= ax;
      e += ay;
      if ((r = visit(x, y)) != STEP_GO) return r != STEP_STOP;
    }
  } else {
    int e = ax - ay / 2;
    while (y != y1) {
      if (e > t) x += sx, e -= ay;
      y += sy;
      e += ax;
      if ((r = visit(x, y)) != STEP_GO) return r != STEP_STOP;
    }
  }
  return 1;
}

inline bool in_clip(const RECT16& c, int x, int y) { return x >= c.left && x <= c.right && y >= c.top && y <= c.bottom; }

}  // namespace raster_detail
