// What the dimension commands keep between runs besides the drafting
// settings' styles: the kind a pick of a dimension accepts, the baseline
// spacing, the linear kind, the entry mode and the angular kind. Saved with
// the scene together with the dimension styles (draft_scene_file.h).
#pragma once

#include <cstdint>

// Entry modes of ldim and adim, and the interaction states of a placement
// that share their numbers (dim_work.state[1], ui/drafting/dim_place.h).
enum : std::int16_t {
  DIM_STATE_NEW = 1,
  DIM_STATE_BASELINE = 2,
  DIM_STATE_CONTINUED = 3,
  DIM_STATE_CIRCLE_PICKED = 12,
  DIM_STATE_CIRCLE_POINTS = 13,
  DIM_STATE_NEW_3D = 14,
  DIM_STATE_GRIP = 15,
};
// Linear kinds (dim_work.state[0] of a linear dimension).
enum : std::int16_t {
  DIM_LINEAR_VERTICAL = 1,
  DIM_LINEAR_HORIZONTAL = 2,
  DIM_LINEAR_ALIGNED = 3,
  DIM_LINEAR_MOVED = 4,
  DIM_LINEAR_FREE = 5,
};

struct DIM_COMMAND_SETTINGS {
  std::int16_t kind_filter = 0;        // the kind a pick of a dimension accepts
  double spacing_factor = 1.5;         // baseline spacing in text heights
  std::int16_t linear_kind = DIM_LINEAR_ALIGNED;
  std::int16_t entry_mode = DIM_STATE_NEW;
  std::int16_t angular_kind = 0;
};
extern DIM_COMMAND_SETTINGS dim_command_settings;

// Whether the values could be the settings (what a file brings is checked
// against it): a kind 0..3, a finite spacing not below 0, a linear kind
// 1..5, an entry mode 1, 2, 3 or 14, an angular kind 0 or 1.
bool dim_command_settings_valid(const DIM_COMMAND_SETTINGS& s);
