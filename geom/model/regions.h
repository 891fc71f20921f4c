// Planar regions from point chains: the chains of drawn curves joined into
// closed loops, loops inside loops taken as holes, each region a face of a
// polygon record in one contour set, and the set made into bodies (several
// wrapped in a Group).
//
// Failures answer 0 with nothing made: the set or a record that cannot be
// had (the polygon record reports), no closed loop at all, or an object
// whose points cannot be collected.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/kernel/vec.h"
#include "geom/model/o_model.h"

// One chain a curve: its points in order; a closed chain ends on its first point.
using REGION_CHAINS = std::vector<std::vector<D_POINT>>;

// Process-wide: the id the next record takes (each run starts again at 32769,
// stored as the 16-bit id -32767).
struct REGIONS_STATE {
  std::uint16_t next_id = 32769;
};
extern REGIONS_STATE regions_state;

// The chains' points merged within the length tolerance; closed chains are
// loops, open chains are joined end to end into loops (an open run that does
// not close is left out). The outermost loops are regions, a loop inside a
// region its hole, a loop inside a hole a region again. All regions go into
// one record when it keeps to the piece limits, else each region is a record
// of its own. The chains are emptied. 1 with the result in *out, else 0 and
// *out null.
int regions_from_chains(REGION_CHAINS* chains, ENT_HEADER** out);
// The chains of the curve objects of the list from first on (second link
// slot), each as obj_collect_curves collects it, then regions_from_chains.
int regions_from_objects(ENT_HEADER* first, ENT_HEADER** out);
