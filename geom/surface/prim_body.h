// Closed bodies of simple shapes from a handful of numbers: cylinder and
// prism, cone and pyramid frustum, sphere, torus, ellipsoid and spherical
// band. Each stands on the xy plane of its own frame with z as its axis: the
// side is a grid of rings round z turned into pieces, flat caps close it, and
// assembly makes one shell of the pieces.
//
// Parameter records are runs of doubles (counts included, as the text record
// keeps them):
//   cylinder, prism     radius, height, segments
//   sphere              radius, meridians, parallels
//   cone, pyramid       bottom radius, top radius, height, segments
//   torus               ring radius R, tube radius r, segments round the axis, round the tube
//   ellipsoid           semi-axes a, b, c, meridians, parallels
//   spherical band      radius, s1, s2 (-1 <= s1 <= s2 <= 1), chord step, segments
// Face bytes (null: zeros): [0] the side, [1] the top cap, [2] the bottom cap.
//
// A count below the shape's minimum, above 32,766, or not a number, and a
// size that is not finite, are refused with message 13004 naming the builder.
#pragma once

#include <cstdint>

#include "core/containers/bstream.h"
#include "geom/surface/surf_state.h"

struct ENT_HEADER;
struct CNTR;

// A built shell: its pieces in stream form, their number, the box (minimum
// x, y, z then maximum) and whether the shell is open (0 closed).
struct PRIM_OUT {
  LST_HEAD chunks;
  std::int16_t pieces;
  std::int16_t open;
  std::int16_t next_id;
  double box[6];
};
void prim_out_free(PRIM_OUT* out);

// Each answers the number of pieces written into out (non-zero), or 0 with
// out left empty.
int prim_cylinder(PRIM_OUT* out, const double* params, int prism, const std::uint8_t* bytes);
int prim_sphere(PRIM_OUT* out, const double* params, const std::uint8_t* bytes);
int prim_cone(PRIM_OUT* out, const double* params, int pyramid, const std::uint8_t* bytes);
int prim_torus(PRIM_OUT* out, const double* params, const std::uint8_t* bytes);
int prim_ellipsoid(PRIM_OUT* out, const double* params, const std::uint8_t* bytes);
int prim_sphere_band(PRIM_OUT* out, const double* params, const std::uint8_t* bytes);

// The band's profile: an Arc object (not in the scene) in the xz plane from
// height radius·s1 to radius·s2; null on failure.
ENT_HEADER* prim_band_arc(double s1, double s2, double radius);
// The band's side grid: a ring of count + 1 points for every profile point.
int prim_revolve_profile(double radius, double s1, double s2, double step, const std::uint8_t* bytes, int count,
                         SURF_GRID* grid);
// Appends a ring of count + 1 points round z through the point's distance
// and height, from angle 0 to `angle`; quarter marks (0x1000) every quarter
// of segment_count_setting.
int prim_point_ring(SURF_GRID* grid, double angle, std::uint16_t flags, std::uint8_t byte, int count,
                    const D_POINT* point);

// Links the free border edges of a cylinder side to its cap pieces.
int prim_link_cap_borders(CNTR* piece);
