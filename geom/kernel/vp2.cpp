/*
 * Ties a world window to a 16-bit device rectangle with one scale for both axes. The setters, pan
 * and zoom write new bounds and then call vp2_update, which widens the window on one axis and
 * recomputes the scale, origins and offsets that the conversions read. Changing a bound without
 * that call leaves those fields stale. Clipping and outcodes work from the world bounds, and
 * win_fit_into_limits works on plain arrays.
 */
#include "geom/kernel/vp2.h"

#include <cmath>

#include "geom/kernel/vec.h"

namespace {

int device_width(const VP2_MAP* m) { return static_cast<std::int16_t>(m->dx1 - m->dx0); }
int device_height(const VP2_MAP* m) { return static_cast<std::int16_t>(m->dy1 - m->dy0); }

// World units per device unit on each axis; 0 for a degenerate window or a
// device rectangle without width or height (a minimised window: dividing by
// it would put NaN into every pixel).
int axis_scales(const VP2_MAP* m, double* sx, double* sy) {
  const int w = device_width(m), h = device_height(m);
  if (m->wx0 == m->wx1 || m->wy0 == m->wy1 || w == 0 || h == 0) return 0;
  *sy = (m->wy1 - m->wy0) / h;
  *sx = (m->wx1 - m->wx0) / w;
  return 1;
}

}  // namespace

// The derived fields start at 1.0, not at values computed from the bounds (vp2_update would give
// origin_y 100 here), so an update must succeed before the conversions are used.
VP2_MAP* vp2_init(VP2_MAP* map) {
  *map = {0, 0, 100, 100, 0.0, 0.0, 100.0, 100.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  return map;
}

int vp2_update(VP2_MAP* m) {
  double sx, sy;
  if (!axis_scales(m, &sx, &sy)) return 1;
  const int w = device_width(m), h = device_height(m);
  // The larger scale wins because it shows the whole window; the other axis is widened equally on
  // both sides. A 200 by 100 device with a 0..100 by 0..100 window gives sx 0.5 and sy 1, so scale
  // is 1, g is 50 and x runs from -50 to 150.
  if (sy > sx) {
    m->scale = sy;
    const double g = (w * sy - (m->wx1 - m->wx0)) / 2;
    m->wx0 -= g;
    m->wx1 += g;
  } else {
    m->scale = sx;
    const double g = (h * sx - (m->wy1 - m->wy0)) / 2;
    m->wy0 -= g;
    m->wy1 += g;
  }
  m->origin_x = m->wx0 - m->dx0 * m->scale;
  m->origin_y = m->scale * m->dy1 + m->wy0;
  // The half units turn the truncation in vp2_clamp_device into rounding to nearest for results of
  // zero or more.
  m->offset_x = m->wx0 / m->scale - m->dx0 - 0.5;
  m->offset_y = m->dy1 + m->wy0 / m->scale + 0.5;
  return 0;
}

int vp2_set_device_rect(VP2_MAP* m, std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1) {
  m->dx0 = x0;
  m->dy0 = y0;
  m->dx1 = x1;
  m->dy1 = y1;
  return vp2_update(m);
}

int vp2_set_world_window(VP2_MAP* m, double x0, double y0, double x1, double y1) {
  m->wx0 = x0;
  m->wy0 = y0;
  m->wx1 = x1;
  m->wy1 = y1;
  return vp2_update(m);
}

int vp2_set_device_rect_keep_scale(VP2_MAP* m, std::int16_t x0, std::int16_t y0, std::int16_t x1,
                                   std::int16_t y1) {
  m->dx0 = x0;
  m->dy0 = y0;
  m->dx1 = x1;
  m->dy1 = y1;
  // Sizing the window from the old scale first makes both axes agree, so vp2_update has nothing
  // left to widen.
  const double gx = (device_width(m) * m->scale - (m->wx1 - m->wx0)) / 2;
  const double gy = (device_height(m) * m->scale - (m->wy1 - m->wy0)) / 2;
  m->wx0 -= gx;
  m->wx1 += gx;
  m->wy0 -= gy;
  m->wy1 += gy;
  return vp2_update(m);
}

int vp2_resize_device_fit(VP2_MAP* m, std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1) {
  const double W = device_width(m), H = device_height(m);
  const double W2 = static_cast<std::int16_t>(x1 - x0), H2 = static_cast<std::int16_t>(y1 - y0);
  auto ratio = [](double a, double b) {
    const double lo = std::fmin(a, b), hi = std::fmax(a, b);
    return hi != 0 ? lo / hi : 0.0;
  };
  const double f = ratio(W, W2), l = ratio(H, H2);
  double h, g;
  if (f > l) {
    // h is the new height rescaled to the old width; if it is below the old height, the new
    // rectangle is relatively flatter than the old one.
    h = W > W2 ? H2 / f : H2 * f;
    g = H;
  } else {
    h = l == 0 ? 0 : (H > H2 ? W2 / l : W2 * l);
    g = W;
  }
  const double old[4] = {m->wx0, m->wy0, m->wx1, m->wy1};
  if (vp2_set_device_rect(m, x0, y0, x1, y1) & 0xFFFF) return 0;
  // vp2_update has just widened the window, so it is cut back into the old one. Going from 200 by
  // 100 to 200 by 50 with a 0..200 by 0..100 window first gives x -100..300, then 0..200 by
  // 25..75, which keeps scale 1.
  if (h < g) {
    double w[4] = {m->wx0, m->wy0, m->wx1, m->wy1};
    if (win_fit_into_limits(old, w)) vp2_set_world_window(m, w[0], w[1], w[2], w[3]);
  }
  return 1;
}

int vp2_fit_device_to_window(VP2_MAP* m) {
  double sx, sy;
  if (!axis_scales(m, &sx, &sy)) return 1;
  const int w = device_width(m), h = device_height(m);
  if (sy > sx) {
    m->scale = sy;
    const int g = static_cast<int>((w - (m->wx1 - m->wx0) / sy) / 2);
    m->dx0 = static_cast<std::int16_t>(m->dx0 + g);
    m->dx1 = static_cast<std::int16_t>(m->dx1 - g);
  } else {
    m->scale = sx;
    const int g = static_cast<int>((h - (m->wy1 - m->wy0) / sx) / 2);
    m->dy0 = static_cast<std::int16_t>(m->dy0 + g);
    m->dy1 = static_cast<std::int16_t>(m->dy1 - g);
  }
  if (device_width(m) != 0 && device_height(m) != 0) return vp2_update(m);
  return 1;
}

int vp2_pan(VP2_MAP* m, double dx, double dy) {
  m->wx0 += dx;
  m->wx1 += dx;
  m->wy0 += dy;
  m->wy1 += dy;
  return vp2_update(m);
}

int vp2_zoom(VP2_MAP* m, double factor) {
  // The negated comparison refuses NaN as well, as does the bound test below.
  if (!(factor >= VP2_ZOOM_MIN)) return 1;
  const double cx = (m->wx0 + m->wx1) / 2, cy = (m->wy0 + m->wy1) / 2;
  const double hx = (m->wx1 - m->wx0) / 2 / factor, hy = (m->wy1 - m->wy0) / 2 / factor;
  const double b[4] = {cx - hx, cy - hy, cx + hx, cy + hy};
  for (double v : b)
    if (!(std::fabs(v) <= VP2_BOUND_LIMIT)) return 1;
  const VP2_MAP saved = *m;
  m->wx0 = b[0];
  m->wy0 = b[1];
  m->wx1 = b[2];
  m->wy1 = b[3];
  const int r = vp2_update(m);
  // A very large factor can make the two bounds of an axis equal, which vp2_update refuses, so the
  // earlier map is put back whole.
  if (r) *m = saved;
  return r;
}

int vp2_window_equal(const VP2_MAP* a, const VP2_MAP* b) {
  const double t = geo_tolerance;
  return std::fabs(a->wx0 - b->wx0) < t && std::fabs(a->wy0 - b->wy0) < t && std::fabs(a->wx1 - b->wx1) < t &&
         std::fabs(a->wy1 - b->wy1) < t;
}

int vp2_outcode(const VP2_MAP* m, double x, double y) {
  int c = 0;
  if (x < m->wx0) c |= 1;
  if (x > m->wx1) c |= 2;
  if (y < m->wy0) c |= 4;
  if (y > m->wy1) c |= 8;
  return c;
}

int vp2_clip_segment(const VP2_MAP* m, double* x0, double* y0, double* x1, double* y1) {
  double p[2][2] = {{*x0, *y0}, {*x1, *y1}};
  int c[2] = {vp2_outcode(m, p[0][0], p[0][1]), vp2_outcode(m, p[1][0], p[1][1])};
  if (!c[0] && !c[1]) return 3;
  for (int moves = 0; c[0] || c[1]; ++moves) {
    if ((c[0] & c[1]) || moves == 8) return 2;
    const int e = c[0] ? 0 : 1, o = 1 - e;
    const double ax = p[e][0], ay = p[e][1], bx = p[o][0], by = p[o][1];
    // Takes the lowest set bit, so code 5 (left and below) is cut at the left edge first. The
    // other end lacks that bit, so the divisor below is not zero.
    const int bit = c[e] & -c[e];
    if (bit == 1 || bit == 2) {
      const double x = bit == 1 ? m->wx0 : m->wx1;
      p[e][1] = ay + (by - ay) * (x - ax) / (bx - ax);
      // Storing the bound itself, not a computed x, clears this bit in the next outcode.
      p[e][0] = x;
    } else {
      const double y = bit == 4 ? m->wy0 : m->wy1;
      p[e][0] = ax + (bx - ax) * (y - ay) / (by - ay);
      p[e][1] = y;
    }
    c[e] = vp2_outcode(m, p[e][0], p[e][1]);
  }
  *x0 = p[0][0];
  *y0 = p[0][1];
  *x1 = p[1][0];
  *y1 = p[1][1];
  return 4;
}

// Oversized axes are cut about the centre, then the axis that lost the smaller share is cut
// further to restore the original aspect. The shifts come last and keep the size.
int win_fit_into_limits(const double L[4], double w[4]) {
  int changed = 0;
  const double ow = w[2] - w[0], oh = w[3] - w[1];
  const double lw = L[2] - L[0], lh = L[3] - L[1];
  if (ow > lw) {
    const double e = (ow - lw) / 2;
    w[0] += e;
    w[2] -= e;
    changed = 1;
  }
  if (oh > lh) {
    const double e = (oh - lh) / 2;
    w[1] += e;
    w[3] -= e;
    changed = 1;
  }
  if (changed) {
    const double nw = w[2] - w[0], nh = w[3] - w[1];
    if (nh / oh > nw / ow) {
      const double e = (nh - oh * (nw / ow)) / 2;
      w[1] += e;
      w[3] -= e;
    } else {
      const double e = (nw - ow * (nh / oh)) / 2;
      w[0] += e;
      w[2] -= e;
    }
  }
  if (w[0] < L[0]) {
    const double s = L[0] - w[0];
    w[0] += s;
    w[2] += s;
    changed = 1;
  }
  if (w[1] < L[1]) {
    const double s = L[1] - w[1];
    w[1] += s;
    w[3] += s;
    changed = 1;
  }
  if (w[2] > L[2]) {
    const double s = w[2] - L[2];
    w[0] -= s;
    w[2] -= s;
    changed = 1;
  }
  if (w[3] > L[3]) {
    const double s = w[3] - L[3];
    w[1] -= s;
    w[3] -= s;
    changed = 1;
  }
  return changed;
}
