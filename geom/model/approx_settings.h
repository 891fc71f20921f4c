// How curves and round bodies are approximated and how many lines new
// surfaces get: set by the approximation command and the options dialog.
#pragma once

#include <cstdint>

struct APPROX_SETTINGS {
  std::int16_t approx_body_segments = 24;    // round bodies, and the sampling count of curves
  std::int16_t approx_circle_segments = 48;  // a full circle
  double approx_chord_deviation = 0.2;       // the largest distance between a curve and its segments
  double approx_angle_step = 0.5235987755982988;  // radians (30 degrees): the largest angle between two segments
  std::int16_t surf_lines_u = 3, surf_lines_v = 3;
};
extern APPROX_SETTINGS approx_settings;
