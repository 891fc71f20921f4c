/*
 * Holds the shared macro state; a reset assigns a freshly default-initialised record.
 */
#include "macro/macro_state.h"

MACRO_STATE macro_state{};

void macro_state_reset() { macro_state = MACRO_STATE{}; }
