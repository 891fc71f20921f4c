#include "input/point_state.h"

namespace {
INP_POINT_STATE start_state() {
  INP_POINT_STATE s{};
  s.depth_axis = -1;
  s.coord_mode_effective = 3;
  return s;
}
}

INP_POINT_STATE inp_point_state = start_state();

void inp_point_state_reset() {
  inp_point_state = start_state();
}
