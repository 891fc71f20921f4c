/*
 * Holds the shared modelling state and resets it by assigning fresh defaults.
 */
#include "commands/modelling/modelling_state.h"

MODELLING_STATE modelling_state{};

void modelling_state_reset() { modelling_state = MODELLING_STATE{}; }
