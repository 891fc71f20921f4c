// Placeholders until the builders land.
#include "geom/curves/contour_point_inside.h"
#include "geom/surface/coons_pipe.h"
#include "geom/surface/prim_make.h"
#include "geom/surface/screw_revolve.h"
#include "geom/surface/skin.h"
#include "geom/surface/surf_collect.h"

// An object apart from surf_state.sect_sampler, so surf_state_reset leaves it as it is.
SECT_SAMPLER sect_sampler{};
int sect_sample(ENT_HEADER*, int) { return 0; }
// The -1 keeps this answer distinct from a count of zero elements.
int sect_count_elements(ENT_HEADER*) { return -1; }
ENT_HEADER* c_skin1(ENT_HEADER*, const BARR*, int) { return nullptr; }
int skin_fill_grid(ENT_HEADER* const*, int, const BARR*, SURF_GRID*) { return 0; }
// Clears the output as well, so a caller that looks only at the body sees null.
int skin_make_body(ENT_HEADER* const*, int, const BARR*, int, int, ENT_HEADER** out) {
  *out = nullptr;
  return 0;
}
