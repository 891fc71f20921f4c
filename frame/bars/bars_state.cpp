/*
 * Defines the bars' shared state and resets it by assigning defaults.
 */
#include "frame/bars/bars_state.h"

BARS_STATE bars_state{};

void bars_state_reset() { bars_state = BARS_STATE{}; }
