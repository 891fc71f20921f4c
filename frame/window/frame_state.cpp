/*
 * Defines the shared frame state; a reset leaves only startup_phase and close_check nonzero.
 */
#include "frame/window/frame_state.h"

FRAME_STATE frame_state{};

void frame_state_reset() {
  frame_state = FRAME_STATE{};
  frame_state.startup_phase = 1;
  frame_state.close_check = 1;
}
