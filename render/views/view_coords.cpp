/*
 * Converts points between device, view, world and UCS coordinates, and holds the input state these
 * conversions share. A device point passes through the current view's window into view coordinates
 * and then through to_world; projecting goes the other way. ucs_pair[0] leads from world to UCS
 * and ucs_pair[1] back. view_work_plane_normal leaves the plane's normal in view coordinates in
 * work_normal, which view_point_on_work_plane reads, so it must be run again after the view or the
 * plane changes. Conversions through a view need a current one, as the pointer is not checked.
 */
#include "render/views/view_coords.h"

#include <cmath>

#include "render/views/render_view_seams.h"
#include "render/views/view_rec.h"

VIEW_COORDS_STATE view_coords_state;
RENDER_VIEW_SEAMS render_view_seams;

namespace {

// The UCS axis the work plane is normal to, in world coordinates: the axis
// point minus the origin, both converted by the current coordinate mode.
void ucs_axis_world(D_POINT* out) {
  const int k = render_view_seams.view_ucs_axis ? render_view_seams.view_ucs_axis() : 2;
  // Axis k gets the 1; a k other than 0 or 1 counts as z.
  D_POINT e = {0, 0, 0};
  (k == 0 ? e.x : k == 1 ? e.y : e.z) = 1;
  const D_POINT o = {0, 0, 0};
  D_POINT p1, p2;
  // Subtracting the converted origin removes the translation: in a UCS moved to (5, 0, 0), the z
  // axis gives (5, 0, 1) - (5, 0, 0) = (0, 0, 1).
  view_coord_to_world(&o, &p1);
  view_coord_to_world(&e, &p2);
  vec3_sub(&p2, &p1, out);
}

// The same axis in view coordinates.
void ucs_axis_normal(D_POINT* n) {
  D_POINT w;
  ucs_axis_world(&w);
  mat4_xform_normal(&views_state.view_current->proj.to_view, &w, n);
}

}  // namespace

void view_coords_reset() {
  view_coords_state.last_point = {0, 0, 0};
  view_coords_state.last_point_mark = {};
  mat4_identity(&view_coords_state.ucs_pair[0]);
  mat4_identity(&view_coords_state.ucs_pair[1]);
  view_coords_state.work_normal = {0, 0, 1};
  view_coords_state.work_plane_stored = 0;
  view_coords_state.work_plane_point = {0, 0, 0};
  view_coords_state.work_plane_normal = {0, 0, 1};
  // Mode 0 with no override means that coordinates are taken as world coordinates.
  for (VIEW_COORD_STATE& s : view_coords_state.coord_state) s = {0, {0, 0, 1}};
  view_coords_state.coord_override = 0;
  view_coords_state.pick_size = 10;
  view_coords_state.loupe_factor = 3.0;
}

void view_unproject_point(std::int16_t sx, std::int16_t sy, D_POINT* out) {
  // The window yields only x and y, so the depth is filled in: 0 for projection kind 1, otherwise
  // that of the last point.
  double x, y;
  vp2_device_to_world(&views_state.view_current->proj.window, sx, sy, &x, &y);
  *out = {x, y, views_state.view_current->proj.kind == 1 ? 0.0 : view_coords_state.last_point.z};
}

void view_project_xy(const D_POINT* p, std::int16_t* sx, std::int16_t* sy) {
  vp2_world_to_device(&views_state.view_current->proj.window, p->x, p->y, sx, sy);
}

void view_world_to_view(const D_POINT* p, D_POINT* out) {
  mat4_xform_point(&views_state.view_current->proj.to_view, p, out);
}
void view_view_to_world(const D_POINT* p, D_POINT* out) {
  mat4_xform_point(&views_state.view_current->proj.to_world, p, out);
}
void ucs_point_by_global_inverse(const D_POINT* p, D_POINT* out) {
  mat4_xform_point(&view_coords_state.ucs_pair[0], p, out);
}
void ucs_point_by_global(const D_POINT* p, D_POINT* out) { mat4_xform_point(&view_coords_state.ucs_pair[1], p, out); }

// The result is in world coordinates; the UCS pair takes no part.
void view_screen_to_ucs_point(std::int16_t sx, std::int16_t sy, D_POINT* out) {
  view_unproject_point(sx, sy, out);
  view_view_to_world(out, out);
}

void view_project_point(const D_POINT* p, std::int16_t* sx, std::int16_t* sy) {
  D_POINT v;
  view_world_to_view(p, &v);
  view_project_xy(&v, sx, sy);
}

// Takes a point from view coordinates through the world into the global UCS, whatever the
// coordinate mode is.
void view_point_world_round_trip(const D_POINT* p, D_POINT* out) {
  view_view_to_world(p, out);
  ucs_point_by_global_inverse(out, out);
}

void view_coord_to_world(const D_POINT* p, D_POINT* out) {
  const int mode = view_coords_state.coord_override
                       ? view_coords_state.coord_override
                       : view_coords_state.coord_state[views_state.view_current_index].mode;
  if (mode == 1)
    view_view_to_world(p, out);
  else if (mode == 2)
    ucs_point_by_global(p, out);
  else
    *out = *p;
}

void inp_work_plane_normal(D_POINT* out) {
  if (view_coords_state.work_plane_stored)
    *out = view_coords_state.work_plane_normal;
  else
    ucs_axis_world(out);
  // The call also changes state: the normal is remembered as the current view's axis.
  view_coords_state.coord_state[views_state.view_current_index].axis = *out;
}

void view_work_plane_normal() {
  if (view_coords_state.work_plane_stored) {
    D_POINT tip, p1, p2;
    // The plane's point and the tip of its normal are both converted, and their difference is the
    // normal as the view sees it.
    vec3_add(&view_coords_state.work_plane_point, &view_coords_state.work_plane_normal, &tip);
    view_world_to_view(&view_coords_state.work_plane_point, &p1);
    view_world_to_view(&tip, &p2);
    vec3_sub(&p2, &p1, &view_coords_state.work_normal);
    // A stored plane seen edge-on falls through, and the UCS axis below overwrites work_normal.
    if (std::fabs(view_coords_state.work_normal.z) >= geo_angle_tolerance) return;
  }
  ucs_axis_normal(&view_coords_state.work_normal);
}

void view_point_on_work_plane(const D_POINT* p, D_POINT* out) {
  // A copy, so the fallback does not change work_normal. The negated comparison below also sends a
  // NaN to the fallback.
  D_POINT n = view_coords_state.work_normal;
  // Seen edge-on the plane meets the line of sight nowhere or everywhere:
  // take the plane normal to the UCS axis instead, and the last point's depth
  // when that one is edge-on too.
  if (!(std::fabs(n.z) >= geo_angle_tolerance)) ucs_axis_normal(&n);
  const D_POINT& q = view_coords_state.last_point;
  D_POINT r = {p->x, p->y, q.z};
  // Solves for the depth at which r lies in the plane through q: with n = (0, 0.6, 0.8), q at the
  // origin and p.y = 4, r.z is -2.4 / 0.8 = -3.
  if (std::fabs(n.z) >= geo_angle_tolerance) r.z = -((n.y * p->y + n.x * p->x) - vec3_dot(&n, &q)) / n.z;
  view_view_to_world(&r, out);
}

void view_pick_square(const VP2_MAP* map, int pixels, double x, double y, float low[2], float high[2]) {
  // The full side of the square in world units. Ten pixels of 0.5 units give 5, so 2.5 to each
  // side; an active magnifier with factor 3 makes that about 0.83.
  double h = std::fabs(vp2_device_len_to_world(map, pixels));
  if (render_view_seams.view_loupe_active && render_view_seams.view_loupe_active()) h /= view_coords_state.loupe_factor;
  h /= 2;
  // The corners are worked out in double and narrowed last, which keeps rounding to a single step.
  low[0] = static_cast<float>(x - h);
  low[1] = static_cast<float>(y - h);
  high[0] = static_cast<float>(x + h);
  high[1] = static_cast<float>(y + h);
}

void view_pick_aperture(double x, double y, float low[2], float high[2]) {
  view_pick_square(&views_state.view_current->proj.window, view_coords_state.pick_size, x, y, low, high);
}
