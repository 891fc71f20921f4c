/*
 * Turns a cursor position on screen into the point a prompt takes and, in several of the
 * callbacks, shows its coordinates on the way. A callback unprojects the position or takes an
 * object snap hit, then may pass the point through the grid, the tracking display or
 * inp_ortho_filter. Points travel in world coordinates and are converted to the effective mode for
 * display, rounding and ortho. The state is shared through inp_point_state: coord_mode_resolve
 * must have run before a callback that converts, and first_call must be set when a prompt starts
 * so that its setup runs once.
 */
#include "input/cursor_filter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/msg/txt.h"
#include "input/osnap_seams.h"
#include "input/point_state.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"

CURSOR_DISPLAY cursor_display;

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr int kPromptText = 13196;
constexpr int kRelativeResultText = 13210;
constexpr int kRelativeText = 13200;

INP_POINT_STATE& st() { return inp_point_state; }

int relative_shown() { return st().relative || st().relative_result; }

// The world point under a screen position.
void unproject(int x, int y, D_POINT* out) {
  view_screen_to_ucs_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), out);
}

double round_step(double v, int index) { return cursor_display.round_value ? cursor_display.round_value(v, index) : v; }

void grid(const D_POINT* p, D_POINT* out) {
  if (cursor_display.snap_to_grid)
    cursor_display.snap_to_grid(p, out);
  else
    *out = *p;
}

void show_axes(int on) {
  if (cursor_display.show_axes) cursor_display.show_axes(on);
}

void marker_at(const D_POINT* world) {
  std::int16_t sx = 0, sy = 0;
  view_project_point(world, &sx, &sy);
  st().snap_marker[0] = sx;
  st().snap_marker[1] = sy;
}

// The first tracking call of a prompt: its coordinate prompt, the axes
// marker hidden and, for the full filter, the depth axis.
void first_call_setup(bool prompt, bool depth) {
  // The flag is cleared by whichever filter runs first, so the setup happens once per prompt and
  // not on each mouse move. The depth axis has to be known before inp_ortho_filter reads it in the
  // same call.
  if (!st().first_call) return;
  if (prompt) inp_coord_prompt_setup();
  show_axes(0);
  if (depth) inp_find_depth_axis();
  st().first_call = 0;
}

// A snap point found: counted, its marker placed, its coordinates shown.
int take_snap(int n, D_POINT* out) {
  st().snap_hits = n;
  // The marker goes first: inp_track_coords may turn out into a difference from the reference
  // point, which no longer projects to the snapped place.
  marker_at(out);
  inp_track_coords(out);
  return 1;
}

const char* text_of(int id) {
  const char* t = txt_load(id);
  return t ? t : "";
}

}  // namespace

int coord_mode_of_view() {
  // A nonzero override wins over the current view's own mode. Only 1 and 2 pass through; a stored
  // 0 comes back as 3, so the result is always a usable mode.
  const int mode = view_coords_state.coord_override
                       ? view_coords_state.coord_override
                       : view_coords_state.coord_state[views_state.view_current_index].mode;
  return mode == 1 || mode == 2 ? mode : COORD_MODE_WORLD;
}

void coord_mode_resolve() {
  const int m = st().coord_mode;
  st().coord_mode_effective = m >= 1 && m <= 3 ? m : coord_mode_of_view();
}

// Reads coord_mode_effective, not coord_mode, so a changed mode has no effect until
// coord_mode_resolve runs. World mode and unknown values copy the point.
void ucs_convert_by_mode(const D_POINT* p, D_POINT* out) {
  switch (st().coord_mode_effective) {
    case COORD_MODE_VIEW: view_world_to_view(p, out); break;
    case COORD_MODE_UCS: ucs_point_by_global_inverse(p, out); break;
    default: *out = *p; break;
  }
}

void ucs_point_by_mode(const D_POINT* p, D_POINT* out) {
  switch (st().coord_mode_effective) {
    case COORD_MODE_VIEW: view_view_to_world(p, out); break;
    case COORD_MODE_UCS: ucs_point_by_global(p, out); break;
    default: *out = *p; break;
  }
}

void ucs_point_identity(const D_POINT* p, D_POINT* out) { *out = *p; }

// x and y come in by value, so the results may be written over the variables they were read from,
// as inp_track_coords does. Near zero length the direction means nothing and the angle is set to
// 0.
void polar_from_xy(double x, double y, double* length, double* angle) {
  *length = std::hypot(x, y);
  *angle = *length < geo_tolerance ? 0.0 : std::atan2(y, x);
}

void xy_from_polar(double length, double angle, double* x, double* y) {
  *x = length * std::cos(angle);
  *y = length * std::sin(angle);
}

// A flag set without its pointer falls through to the next choice, so the result is never null. It
// points into or through inp_point_state and is not a copy.
const D_POINT* inp_filter_reference() {
  if (st().relative_result && st().reference_point) return st().reference_point;
  if (st().base_given && st().base_point) return st().base_point;
  return &st().last_point;
}

int inp_cursor_plain(int x, int y, D_POINT* out) {
  view_unproject_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), out);
  return 1;
}

int inp_cursor_osnap(int x, int y, D_POINT* out) {
  D_POINT snapped{};
  const int n = osnap_find_point(x, y, &snapped);
  if (n > 0) {
    st().snap_hits = n;
    *out = snapped;
    marker_at(&snapped);
    return 1;
  }
  // With no hit, out still gets the plain point. A negative count also gives that point, but
  // answers 0 to mark the search as interrupted.
  st().snap_hits = 0;
  inp_cursor_plain(x, y, out);
  return n == 0 ? 1 : 0;
}

int inp_cursor_grid(int x, int y, D_POINT* out) {
  first_call_setup(false, false);
  D_POINT p;
  unproject(x, y, &p);
  grid(&p, out);
  return 1;
}

int inp_cursor_grid_coords(int x, int y, D_POINT* out) {
  first_call_setup(true, false);
  D_POINT p;
  unproject(x, y, &p);
  inp_grid_and_show(&p, out);
  return 1;
}

int inp_cursor_mode_snap(int x, int y, D_POINT* out) {
  first_call_setup(true, false);
  const int n = osnap_search_mode(x, y, out);
  if (n > 0) return take_snap(n, out);
  st().snap_hits = 0;
  D_POINT p;
  unproject(x, y, &p);
  inp_grid_and_show(&p, out);
  // An interrupted search still went through the grid and the display above, so the numbers follow
  // the cursor although the answer is 0.
  return n >= 0 ? 1 : 0;
}

int inp_cursor_full(int x, int y, D_POINT* out) {
  first_call_setup(true, true);
  const int n = osnap_find_point(x, y, out);
  if (n > 0) return take_snap(n, out);
  st().snap_hits = 0;
  D_POINT p;
  unproject(x, y, &p);
  // Only a completed search without a hit reaches the ortho and step filter; an interrupted one
  // takes the cheaper grid path and answers 0.
  if (n == 0) return inp_ortho_filter(&p, st().key_state, out);
  inp_grid_and_show(&p, out);
  return 0;
}

void inp_find_depth_axis() {
  D_POINT n, origin{0, 0, 0}, cn, co, d;
  inp_work_plane_normal(&n);
  ucs_convert_by_mode(&n, &cn);
  // The normal and the origin are both converted as points and subtracted, which cancels any shift
  // of origin in the conversion and leaves a pure direction.
  ucs_convert_by_mode(&origin, &co);
  vec3_sub(&cn, &co, &d);
  vec3_normalize(&d);
  // Stays -1 when the work plane's normal lies along no axis of the mode; inp_ortho_filter then
  // skips ortho and rounding. The sign is ignored: a normal of (0, 0, -1) gives axis 2.
  st().depth_axis = -1;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(std::fabs(vec3_coord(&d, i)) - 1) < geo_angle_tolerance) st().depth_axis = i;
}

void inp_coord_prompt_setup() {
  const int mode = st().coord_mode_effective >= 0 && st().coord_mode_effective <= 3 ? st().coord_mode_effective : 0;
  // A nonzero override replaces the mode's offset. Without one, mode 2 loads text 13196 + 2 =
  // 13198.
  const int id = st().prompt_override ? st().prompt_override : coord_mode_prompt_offset[mode];
  char prompt[256];
  std::snprintf(prompt, sizeof prompt, "%s", text_of(kPromptText + id));
  const std::size_t used = std::strlen(prompt);
  const char* more = st().relative_result ? text_of(kRelativeResultText) : st().relative ? text_of(kRelativeText) : "";
  // The first snprintf leaves at most 255 characters, so there is always room for the terminator
  // here and a long text is cut short. The relative-result text takes precedence over the relative
  // one.
  std::snprintf(prompt + used, sizeof prompt - used, "%s%s", more, st().polar ? " R=" : " X=");
  if (cursor_display.install_prompt) cursor_display.install_prompt(prompt, st().polar ? " A=" : " Y=");
}

void inp_show_coords(const D_POINT* c) {
  // Works on a copy, so the caller's angle stays in radians; 1.5708 is shown as about 90.
  double v[3] = {c->x, c->y, c->z};
  if (st().polar) v[1] *= kDegreesPerRadian;
  if (cursor_display.show_numbers) cursor_display.show_numbers(v);
}

// The display value is worked out in c before p is changed. The final subtraction is done in world
// coordinates, so in relative-result mode the caller gets a world difference whatever the mode
// shows.
void inp_track_coords(D_POINT* p) {
  D_POINT c;
  ucs_convert_by_mode(p, &c);
  if (relative_shown()) {
    D_POINT r;
    ucs_convert_by_mode(inp_filter_reference(), &r);
    vec3_sub(&c, &r, &c);
  }
  if (st().polar) polar_from_xy(c.x, c.y, &c.x, &c.y);
  inp_show_coords(&c);
  if (st().relative_result && st().reference_point) vec3_sub(p, st().reference_point, p);
}

void inp_round_coords(D_POINT* c) {
  for (int i = 0; i < 3; ++i) {
    // The depth coordinate is left unrounded, so the point stays on the work plane. In polar form
    // the second number is an angle and uses step index 1.
    if (i == st().depth_axis) continue;
    double* v = i == 0 ? &c->x : i == 1 ? &c->y : &c->z;
    *v = round_step(*v, st().polar && i == 1 ? 1 : 0);
  }
  inp_show_coords(c);
}

void inp_grid_and_show(const D_POINT* p, D_POINT* out) {
  grid(p, out);
  inp_track_coords(out);
}

int inp_ortho_filter(const D_POINT* p, unsigned key_state, D_POINT* out) {
  const std::int32_t saved_ortho = st().ortho;
  // Either button, or both together, flips ortho once. Every path below must run on to the restore
  // at the end, or the flip would outlast this call.
  if (key_state & (INP_MK_LBUTTON | INP_MK_RBUTTON)) st().ortho = !st().ortho;
  D_POINT stepped;
  if (cursor_display.step_point && cursor_display.step_point(p, &stepped)) {
    inp_grid_and_show(&stepped, out);
  } else if (st().depth_axis < 0) {
    inp_grid_and_show(p, out);
  } else {
    D_POINT g, c, b;
    grid(p, &g);
    ucs_convert_by_mode(&g, &c);
    ucs_convert_by_mode(inp_filter_reference(), &b);
    double* cv[3] = {&c.x, &c.y, &c.z};
    const int depth = st().depth_axis;
    if (st().ortho) {
      // Ortho keeps the larger offset from the reference and zeroes the other one in the plane.
      // With depth 2, reference (10, 20, 0) and cursor (13, 21, 0), the offset (3, 1, 0) becomes
      // (3, 0, 0) and the point (13, 20, 0). On a tie the lower axis stays.
      vec3_sub(&c, &b, &c);
      int m = depth == 0 ? 1 : 0;
      for (int i = 0; i < 3; ++i)
        if (i != depth && std::fabs(*cv[i]) > std::fabs(*cv[m])) m = i;
      for (int i = 0; i < 3; ++i)
        if (i != depth && i != m) *cv[i] = 0;
      // Decides what gets rounded: the offset when relative values are shown, else the absolute
      // coordinate. With reference 0.3, cursor 2.4 and rounding to whole numbers, the relative
      // form gives 2 + 0.3 = 2.3, the absolute form 2.
      if (!relative_shown()) vec3_add(&c, &b, &c);
      *cv[m] = round_step(*cv[m], 0);
      if (st().polar) {
        D_POINT shown = c;
        polar_from_xy(c.x, c.y, &shown.x, &shown.y);
        inp_show_coords(&shown);
      } else {
        inp_show_coords(&c);
      }
    } else {
      if (relative_shown()) vec3_sub(&c, &b, &c);
      if (!st().polar) {
        inp_round_coords(&c);
      } else if (depth == 2) {
        // With depth along z, x and y span the plane, so length and angle are rounded themselves
        // and then turned back into x and y.
        polar_from_xy(c.x, c.y, &c.x, &c.y);
        inp_round_coords(&c);
        xy_from_polar(c.x, c.y, &c.x, &c.y);
      } else {
        // In other planes the coordinates are rounded as lengths, and the polar form is made on a
        // copy for display only.
        for (int i = 0; i < 3; ++i)
          if (i != depth) *cv[i] = round_step(*cv[i], 0);
        D_POINT shown = c;
        polar_from_xy(c.x, c.y, &shown.x, &shown.y);
        inp_show_coords(&shown);
      }
    }
    // The offset must become a full position again before the conversion to world; only then is
    // the world reference taken off for relative-result mode.
    if (relative_shown()) vec3_add(&c, &b, &c);
    ucs_point_by_mode(&c, out);
    if (st().relative_result && st().reference_point) vec3_sub(out, st().reference_point, out);
  }
  st().ortho = saved_ortho;
  return 1;
}

namespace {
int conv_point(int (*f)(int, int, D_POINT*), int x, int y, double* out) {
  // Starts at zero, and the three numbers are copied out whatever f answers, so the caller must
  // look at the result to know whether the point is valid.
  D_POINT p{};
  const int r = f(x, y, &p);
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
  return r;
}
}  // namespace

int inp_conv_plain(int x, int y, double* out) { return conv_point(inp_cursor_plain, x, y, out); }
int inp_conv_osnap(int x, int y, double* out) { return conv_point(inp_cursor_osnap, x, y, out); }
int inp_conv_mode_snap(int x, int y, double* out) { return conv_point(inp_cursor_mode_snap, x, y, out); }
int inp_conv_full(int x, int y, double* out) { return conv_point(inp_cursor_full, x, y, out); }
