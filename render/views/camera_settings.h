// The camera the views draw: whether it is shown, with its field of view, and
// its half view angle (radians, within 5..60 degrees).
#pragma once

#include <cstdint>

struct CAMERA_SETTINGS {
  std::int32_t camera_shown = 1;
  std::int32_t camera_cone_shown = 0;
  double camera_half_angle = 0.3141592653589793;  // 0.1 pi: a 36-degree view
};
extern CAMERA_SETTINGS camera_settings;
constexpr double CAMERA_HALF_ANGLE_MIN = 0.08726646259971647;  // 5 degrees
constexpr double CAMERA_HALF_ANGLE_MAX = 1.0471975511965976;   // 60 degrees
