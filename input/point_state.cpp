/*
 * Holds the shared point-input state, with one function giving its values both at start and on
 * reset.
 */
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
std::int32_t inp_live_interval = 500;
std::int32_t view_menu_nested_list = 0;

void inp_point_state_reset() {
  inp_point_state = start_state();
}
