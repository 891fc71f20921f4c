// A section picked in the scene swept along a path: the first object of a
// selection list prepared as a contour and carried along the path points with
// mitred corners (geom/surface/profile_sweep.h).
#pragma once

#include <cstdint>

#include "core/containers/barr.h"

struct ENT_HEADER;
struct ENT_LIST;

// selection: a selection list (link slot 1) whose first object is the
// section; path: the path's collected points (CURVE_PT), a closed path ending
// on its first point; path_kind: the path's shape flags (0x10 closed); guide:
// non-null closes an open section on a closed path (guide mode), the start
// and end flags then giving the joins of the section's ends to the two guide
// faces (odd: smooth); caps: end faces of a closed section on an open path;
// cap_values: the material bytes of the two end (or guide) faces, or null.
// 1 with the body in *out, else 0 and *out null (modelling errors as
// sweep_profile_along_path shows them; 0 silently when the section cannot be
// prepared).
int sweep_selection_along_path(ENT_LIST* selection, const BARR* path, int band_mode, std::uint16_t path_kind,
                               const void* guide, int start_flag, int end_flag, int caps, ENT_HEADER** out,
                               const std::uint8_t* cap_values);
