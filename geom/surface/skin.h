// A skin between sections: section curves with the same number of elements
// are sampled so that element k of every section gets the same number of
// points, closed sections re-started at their chosen start points, and the
// rows faceted in order into one body, closed by planar end faces on request.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/surface/surf_state.h"

struct ENT_HEADER;
struct OMOD_WALK;

// The process-wide section sampler is surf_state.sect_sampler.

// Walks the section in the mode; 1, or 0 when the walk stopped.
int sect_sample(ENT_HEADER* section, int mode);
// The elements of a section (mode 0); -1 when it cannot be walked.
int sect_count_elements(ENT_HEADER* section);

// The section to sample for section index i: the section itself, a temporary
// copy re-started at starts[i] (a BARR of D_POINT), or null (13004 "c_skin1"
// for a closed spline without that defining point). A closed spline is
// rotated in place.
ENT_HEADER* c_skin1(ENT_HEADER* section, const BARR* starts, int i);

// The walk handler that copies a closed path's elements for c_skin1.
int skin_path_split_walk(ENT_HEADER* element, OMOD_WALK* walk);

int skin_fill_grid(ENT_HEADER* const* sections, int count, const BARR* starts, SURF_GRID* grid);
// End faces when ends is set and no_ends clear. 1 with the body in *out,
// else 0 and null.
int skin_make_body(ENT_HEADER* const* sections, int count, const BARR* starts, int no_ends, int ends,
                   ENT_HEADER** out);
