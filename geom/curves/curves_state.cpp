/*
 * Holds the shared curve state and the seam table, both starting from their default member values.
 */
#include "geom/curves/curves_state.h"

CURVES_STATE curves_state{};
CURVES_SEAMS curves_seams{};
