// Conversions between screen pixels of a view, the view's own coordinates,
// world coordinates and the user coordinate system; the work plane that
// clicked points land on; the pick aperture.
//
// Everything works on the current view (views_state.view_current). Points are D_POINTs;
// an output may be its input. Nothing here fails: screen results clamp to
// ±32767, and a work plane seen edge-on falls back to the UCS axis.
#pragma once

#include <cstdint>

#include "geom/kernel/viewdef.h"

// The last entered point as the views mark it: its world position, and
// whether a point was entered since the coordinates were reset.
struct VIEW_LAST_POINT_MARK {
  D_POINT world{};
  int entered = 0;
};
// Per view: the coordinate mode (0 world, 1 the view's own matrices, 2 the
// global UCS pair) and the work-plane axis; a non-zero override wins.
struct VIEW_COORD_STATE {
  std::int32_t mode;
  D_POINT axis;
};

struct VIEW_COORDS_STATE {
  // The last entered point in view coordinates (the input keeps it); its z is
  // the depth clicked points get in parallel views.
  D_POINT last_point = {0, 0, 0};
  VIEW_LAST_POINT_MARK last_point_mark;
  // The global UCS pair: [0] world to UCS, [1] UCS to world.
  MAT4 ucs_pair[2] = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                      {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
  // The work-plane normal in view coordinates (view_work_plane_normal writes it).
  D_POINT work_normal = {0, 0, 1};
  // The stored work plane (world coordinates), set by the UCS and work-plane commands.
  int work_plane_stored = 0;
  D_POINT work_plane_point = {0, 0, 0};
  D_POINT work_plane_normal = {0, 0, 1};
  VIEW_COORD_STATE coord_state[4] = {};
  std::int32_t coord_override = 0;
  // Pixels of the pick square's side, 10 at start.
  std::int16_t pick_size = 10;
  // The magnifier divides the aperture by its factor while it is active.
  double loupe_factor = 3.0;
  // The matrix the modelling commands share (move, rotate, extrude, set UCS).
  MAT4 ucs_construction_matrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
};
extern VIEW_COORDS_STATE view_coords_state;

// Resets the state above but the construction matrix to its start values
// (identity UCS, no stored plane).
void view_coords_reset();

void view_unproject_point(std::int16_t sx, std::int16_t sy, D_POINT* out);
void view_project_xy(const D_POINT* p, std::int16_t* sx, std::int16_t* sy);
void view_world_to_view(const D_POINT* p, D_POINT* out);
void view_view_to_world(const D_POINT* p, D_POINT* out);
void ucs_point_by_global_inverse(const D_POINT* p, D_POINT* out);
void ucs_point_by_global(const D_POINT* p, D_POINT* out);
void view_screen_to_ucs_point(std::int16_t sx, std::int16_t sy, D_POINT* out);
void view_project_point(const D_POINT* p, std::int16_t* sx, std::int16_t* sy);
void view_point_world_round_trip(const D_POINT* p, D_POINT* out);
// A point of the current coordinate mode in world coordinates.
void view_coord_to_world(const D_POINT* p, D_POINT* out);

void inp_work_plane_normal(D_POINT* out);
void view_work_plane_normal();
void view_point_on_work_plane(const D_POINT* p, D_POINT* out);

// The pick square of the current view around (x, y), as floats.
void view_pick_aperture(double x, double y, float low[2], float high[2]);
// The same for a pick size in pixels and any mapping.
void view_pick_square(const VP2_MAP* map, int pixels, double x, double y, float low[2], float high[2]);
