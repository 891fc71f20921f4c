// The viewport mapping: a world window (x right, y up) tied to a rectangle of
// 16-bit device coordinates (y down) by one uniform scale, so the world is
// never distorted.
//
// Every setter ends in vp2_update and answers its result: 0 done, 1 refused
// because the world window is degenerate (zero width or height) or the device
// rectangle is (zero width or height). After a refused update the stored
// bounds are the new ones and the derived fields the old ones; the window
// operations that say "unchanged" restore the bounds as well. World to device
// clamps to -32767..32767 and truncates; a NaN becomes 0, never a wild pixel.
#pragma once

#include <cstdint>

struct VP2_MAP {
  std::int16_t dx0, dy0, dx1, dy1;  // device left, top, right, bottom
  double wx0, wy0, wx1, wy1;        // world left, bottom, right, top
  // Derived by vp2_update only.
  double scale;     // world units per device unit
  double origin_x;  // world x of device x 0
  double origin_y;  // world y of device y 0
  double offset_x;  // wx0 / scale - dx0 - 0.5
  double offset_y;  // dy1 + wy0 / scale + 0.5
};

// Bounds beyond this magnitude are refused by the zoom.
constexpr double VP2_BOUND_LIMIT = 1.0000000409184788e35;
constexpr double VP2_ZOOM_MIN = 1e-7;

VP2_MAP* vp2_init(VP2_MAP* map);
int vp2_update(VP2_MAP* map);
int vp2_set_device_rect(VP2_MAP* map, std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1);
int vp2_set_world_window(VP2_MAP* map, double x0, double y0, double x1, double y1);
// The world window grows or shrinks about its centre so the scale stays.
int vp2_set_device_rect_keep_scale(VP2_MAP* map, std::int16_t x0, std::int16_t y0, std::int16_t x1,
                                   std::int16_t y1);
// A window resized on screen: keeps what was visible when it shrinks. 1 done,
// 0 when the new rectangle is refused (note the reversed sense).
int vp2_resize_device_fit(VP2_MAP* map, std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1);
// Letterboxing: shrinks the device rectangle to the window's aspect.
int vp2_fit_device_to_window(VP2_MAP* map);
int vp2_pan(VP2_MAP* map, double dx, double dy);
// Half extents divided by factor about the centre; 1 with the map unchanged
// for a factor below 1e-7 or a bound beyond VP2_BOUND_LIMIT.
int vp2_zoom(VP2_MAP* map, double factor);

inline double vp2_device_x_to_world(const VP2_MAP* m, int x) { return x * m->scale + m->origin_x; }
inline double vp2_device_y_to_world(const VP2_MAP* m, int y) { return m->origin_y - y * m->scale; }
inline void vp2_device_to_world(const VP2_MAP* m, int x, int y, double* wx, double* wy) {
  *wx = vp2_device_x_to_world(m, x);
  *wy = vp2_device_y_to_world(m, y);
}
inline double vp2_device_len_to_world(const VP2_MAP* m, double n) { return n * m->scale; }
// Clamped to ±32767 and truncated towards zero; NaN gives 0.
inline std::int16_t vp2_clamp_device(double v) {
  if (v > 32767.0) return 32767;
  if (v < -32767.0) return -32767;
  if (!(v == v)) return 0;
  return static_cast<std::int16_t>(v);
}
inline std::int16_t vp2_world_x_to_device(const VP2_MAP* m, double x) {
  return vp2_clamp_device(x / m->scale - m->offset_x);
}
inline std::int16_t vp2_world_y_to_device(const VP2_MAP* m, double y) {
  return vp2_clamp_device(m->offset_y - y / m->scale);
}
inline void vp2_world_to_device(const VP2_MAP* m, double x, double y, std::int16_t* dx, std::int16_t* dy) {
  *dx = vp2_world_x_to_device(m, x);
  *dy = vp2_world_y_to_device(m, y);
}

// 1 when each world bound differs by less than the length tolerance.
int vp2_window_equal(const VP2_MAP* a, const VP2_MAP* b);
// Bits 1 left of, 2 right of, 4 below, 8 above the world window.
int vp2_outcode(const VP2_MAP* m, double x, double y);
// Cohen-Sutherland against the world window: 3 inside (unchanged), 4 clipped,
// 2 outside; after eight moves the segment counts as outside.
int vp2_clip_segment(const VP2_MAP* m, double* x0, double* y0, double* x1, double* y1);
// Shrinks and shifts the window w (x0, y0, x1, y1) into the limits; 1 when it changed.
int win_fit_into_limits(const double limits[4], double w[4]);
