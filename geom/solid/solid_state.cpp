/*
 * Defines the two process-wide objects, starting from their in-class defaults.
 */
#include "geom/solid/solid_state.h"

SOLID_STATE solid_state{};
SOLID_SEAMS solid_seams{};
