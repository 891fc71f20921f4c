// Planar profiles swept about an axis into faceted bodies: along a helix
// (screw) or by a turn or part of one (revolution), with planar end faces on
// request; and the turning sense of a closed planar curve.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/kernel/mat4.h"
#include "geom/surface/surf_state.h"

struct ENT_HEADER;

// Profiles in order, the axis from a to b, pitch and height (> 0), n steps a
// turn; end faces when ends is set and the last profile is closed. 1 with the
// body in *out, else 0 and null.
int screw_make_body(ENT_HEADER* const* profiles, int count, const D_POINT* a, const D_POINT* b, double pitch,
                    double height, int n, int ends, ENT_HEADER** out);
// One profile's helices, a row each; *closed from the profile's flags.
int screw_fill_grid(int n, ENT_HEADER* profile, const D_POINT* a, SURF_GRID* grid, const D_POINT* b, double pitch,
                    double height, int* closed);

struct REVOLVE_REC {
  ENT_HEADER* profile;
  double angle;              // radians; negative turns clockwise about z
  int ends;                  // planar start and end faces of a part turn
  std::int16_t on_axis;      // profile end points lying on the axis
  MAT4 to_axis;              // carries the profile into the axis frame (axis z, profile at y = 0, x >= 0)
  int closed;                // set by the call from the profile
  ENT_HEADER* out;
};
// The profile turned by rec->angle about z of the axis frame (the body stays
// in that frame). 1 with the body in rec->out, else 0 (1002 for end faces
// with exactly one profile end on the axis).
int revolve_make_body(REVOLVE_REC* rec);
// The rings of one profile piece (its CURVE_PT points in the axis frame).
int revolve_fill_grid(SURF_GRID* grid, double angle, const BARR* points);

// +1 when the closed curve turns counter-clockwise seen from the tip of d,
// -1 clockwise, 0 for an open curve or no area, -2 on failure.
int curve_orientation(ENT_HEADER* curve, const D_POINT* d);
