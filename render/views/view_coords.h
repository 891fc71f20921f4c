// Conversions between screen pixels of a view, the view's own coordinates,
// world coordinates and the user coordinate system; the work plane that
// clicked points land on; the pick aperture.
//
// Everything works on the current view (view_current). Points are D_POINTs;
// an output may be its input. Nothing here fails: screen results clamp to
// ±32767, and a work plane seen edge-on falls back to the UCS axis.
#pragma once

#include <cstdint>

#include "geom/kernel/viewdef.h"

// The last entered point in view coordinates (the input keeps it); its z is
// the depth clicked points get in parallel views.
extern D_POINT view_last_point;
// The last entered point as the views mark it: its world position, and
// whether a point was entered since the coordinates were reset.
struct VIEW_LAST_POINT_MARK {
  D_POINT world{};
  int entered = 0;
};
extern VIEW_LAST_POINT_MARK view_last_point_mark;
// The global UCS pair: [0] world to UCS, [1] UCS to world.
extern MAT4 ucs_pair[2];
// The work-plane normal in view coordinates (view_work_plane_normal writes it).
extern D_POINT view_work_normal;
// The stored work plane (world coordinates), set by the UCS and work-plane commands.
extern int work_plane_stored;
extern D_POINT work_plane_point;
extern D_POINT work_plane_normal;
// Per view: the coordinate mode (0 world, 1 the view's own matrices, 2 the
// global UCS pair) and the work-plane axis; a non-zero override wins.
struct VIEW_COORD_STATE {
  std::int32_t mode;
  D_POINT axis;
};
extern VIEW_COORD_STATE view_coord_state[4];
extern std::int32_t view_coord_override;
// Pixels of the pick square's side, 10 at start.
extern std::int16_t view_pick_size;
// The magnifier divides the aperture by its factor while it is active.
extern double view_loupe_factor;
extern int (*view_loupe_active)();
// The UCS axis (0, 1, 2) the work plane is normal to when none is stored.
// Empty: 2, the z axis.
extern int (*view_ucs_axis)();

// Resets the state above to its start values (identity UCS, no stored plane).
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
