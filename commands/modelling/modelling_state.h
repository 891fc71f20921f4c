// The state the modelling commands share: the answers and switches they
// remember between runs (start values at every program start, never saved),
// what the running command publishes to the radius stage and the box
// preview's own state. Main thread only.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"

// Defaults kept between runs.
struct PRIM_DEFAULTS {
  std::int16_t prism_sides = 6;
  std::int16_t pyramid_sides = 4;
  std::int16_t prism_circumscribed = 1;
  std::int16_t pyramid_circumscribed = 1;
};

// What the running command publishes to the radius stage.
struct CIRCLE_INPUT {
  std::int16_t mode;        // 1 while a length along the axis is asked, 2 a second ring of `first`
  std::int16_t axis_state;  // 0 axis along the view direction, 1 across it, 2 slanted
  std::int16_t sides;       // 0 a circle
  std::int16_t no_rotate;   // 1: the corner is the point itself
  std::int16_t body_kind;   // 2 cylinder, 4 cone, 5 torus, 6 prism, 7 pyramid
  D_POINT p0, p1, axis;
  double first;
  MAT4 to_local, to_world;
};

// The box preview's own state: the two corners and the base corner in the
// preview frame, the frame's inverse, the full-box switch, and the corner
// the last call drew (in the frame).
struct BOX_PREVIEW_STATE {
  D_POINT corner[2];
  D_POINT base;
  MAT4 inverse;
  int full;
  D_POINT drawn;
};

struct MODELLING_STATE {
  double sweep_height = 0;            // extrusion height, 0
  double sweep_angle = GEO_TWO_PI;    // revolution angle in radians, 2 pi
  int sweep_revolve_caps = 1;         // revolution end faces, 1
  int sweep_screw_caps = 1;           // screw end faces, 1
  int sweep_pipe_caps = 1;            // pipe end caps, 1
  int sweep_pipe_closing = 1;         // an open section closed on a closed path, 1
  // The number of sides of a polygon (6) and the point mode (0 the point is a
  // vertex, 1 the middle of a side).
  std::int16_t polygon_sides = 6;
  int polygon_mode = 0;
  // The Coons numbers kept between runs (U, V, col_step, row_step).
  std::int16_t coons_numbers[4] = {10, 10, 1, 1};
  // The delete-source switch of the options (0 at start).
  int modcmd_delete_sources = 0;
  PRIM_DEFAULTS prim_defaults;
  CIRCLE_INPUT circle_input{};
  BOX_PREVIEW_STATE box_preview_state{};
};
extern MODELLING_STATE modelling_state;
// Back to the values at start.
void modelling_state_reset();
