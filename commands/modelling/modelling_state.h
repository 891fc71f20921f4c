// The answers and switches the modelling commands remember between runs:
// start values at every program start, never saved. Main thread only.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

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
};
extern MODELLING_STATE modelling_state;
// Back to the values at start.
void modelling_state_reset();
