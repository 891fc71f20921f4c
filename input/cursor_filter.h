// Cursor point filters: how a cursor position in a view becomes the point a
// prompt offers, snapped to an object, the grid or the steps, held to the
// ortho directions, and shown as the prompt's default coordinates.
//
// The callbacks take the screen position and an out point and answer 1 when
// the point is valid, 0 when the search was interrupted. They read and write
// inp_point_state. What they show goes through cursor_display (the request's
// side fills it); the grid and step snapping through the snap settings' seams.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

// Coordinate modes of the point input: 0 the view's own, 1 the view's
// matrices, 2 the user coordinate system, 3 world.
enum : int { COORD_MODE_VIEW_OWN = 0, COORD_MODE_VIEW = 1, COORD_MODE_UCS = 2, COORD_MODE_WORLD = 3 };
// The text id offset of each mode's coordinate prompt (text 13196 + offset).
inline constexpr std::int32_t coord_mode_prompt_offset[4] = {0, 1, 2, 3};

// The mode a mode-0 prompt uses: the current view's (its override first).
int coord_mode_of_view();
// Resolves inp_point_state.coord_mode into coord_mode_effective.
void coord_mode_resolve();
// World to the effective mode's coordinates and back; an out may be its in.
void ucs_convert_by_mode(const D_POINT* p, D_POINT* out);
void ucs_point_by_mode(const D_POINT* p, D_POINT* out);
void ucs_point_identity(const D_POINT* p, D_POINT* out);
// Length and angle (radians; 0 for a length within geo_tolerance), and back.
void polar_from_xy(double x, double y, double* length, double* angle);
void xy_from_polar(double length, double angle, double* x, double* y);

// What the filters ask of the request and of the snap settings; empty slots
// show nothing, snap to nothing and round nothing.
struct CURSOR_DISPLAY {
  // The prompt and the second label of the coordinate display.
  void (*install_prompt)(const char* prompt, const char* second_label) = nullptr;
  // Three numbers as the prompt's defaults.
  void (*show_numbers)(const double values[3]) = nullptr;
  // The grid snap of a world point (empty: the point).
  void (*snap_to_grid)(const D_POINT* p, D_POINT* out) = nullptr;
  // A value rounded to the step of index 0 (lengths) or 1 (angles); empty: the value.
  double (*round_value)(double value, int index) = nullptr;
  // 1 with the point when the step snap applies to p; empty: 0.
  int (*step_point)(const D_POINT* p, D_POINT* out) = nullptr;
  // The axes marker shown or hidden; empty: nothing.
  void (*show_axes)(int on) = nullptr;
};
extern CURSOR_DISPLAY cursor_display;

// The callbacks.
int inp_cursor_plain(int x, int y, D_POINT* out);
int inp_cursor_osnap(int x, int y, D_POINT* out);
int inp_cursor_grid(int x, int y, D_POINT* out);
int inp_cursor_grid_coords(int x, int y, D_POINT* out);
int inp_cursor_mode_snap(int x, int y, D_POINT* out);
int inp_cursor_full(int x, int y, D_POINT* out);
// The same callbacks as the request's preview converters (three numbers out).
int inp_conv_plain(int x, int y, double* out);
int inp_conv_osnap(int x, int y, double* out);
int inp_conv_mode_snap(int x, int y, double* out);
int inp_conv_full(int x, int y, double* out);

// The shared filters.
void inp_find_depth_axis();
void inp_coord_prompt_setup();
// The angle (second number) shown in degrees in polar display.
void inp_show_coords(const D_POINT* c);
// Shows P in the current display form; in the relative-result mode P becomes
// P minus the reference point.
void inp_track_coords(D_POINT* p);
void inp_round_coords(D_POINT* c);
void inp_grid_and_show(const D_POINT* p, D_POINT* out);
// Ortho and step filter; a held mouse button (key bits 1, 2) inverts ortho for this call.
int inp_ortho_filter(const D_POINT* p, unsigned key_state, D_POINT* out);
// The point the filters measure from: the reference point in the
// relative-result mode, the base point when given, else the last point.
const D_POINT* inp_filter_reference();
