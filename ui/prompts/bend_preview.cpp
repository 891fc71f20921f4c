/*
 * Draws the previews of a bend while its base line, corner, angle and radius are asked, and builds
 * the bent shape they show. The previews share bend_input: the angle preview stores the second
 * value and rebuilds with the first, the radius preview does the reverse, so each shows the
 * other's latest value. Both end in show_shape, which swaps the drawn shape for a new one from
 * bend_build_group.
 */
#include "ui/prompts/bend_preview.h"

#include <numbers>

#include "geom/curves/intersect.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "input/cons_preview.h"
#include "input/construct_input.h"
#include "macro/input_aids.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/redraw/redraw.h"
#include "render/views/view_coords.h"
#include "ui/prompts/point_value.h"

BEND_INPUT bend_input{};
BEND_SEAMS bend_seams;

namespace {

constexpr int kBendColour = 240;

BEND_INPUT& in() { return bend_input; }

// The cursor in world coordinates: the request's converter when it has one.
D_POINT cursor_world(int x, int y, D_POINT* view_out = nullptr) {
  D_POINT view, world;
  double p[3];
  if (req_call_preview_2(x, y, p))
    view = {p[0], p[1], p[2]};
  else
    view_unproject_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), &view);
  view_view_to_world(&view, &world);
  if (view_out) *view_out = view;
  return world;
}

// Draws the shape rebuilt for the values, destroying the one drawn before.
int show_shape(double first, double second) {
  ENT_HEADER* shape = bend_build_group(first, second, in().object);
  // The shape may be the bent object itself, when no pieces could be made; that one belongs to the
  // command and must not be destroyed here.
  if (in().shape && in().shape != in().object) obj_destroy(in().shape, nullptr);
  in().shape = shape;
  if (!shape) return wnd_redraw_may_continue();
  if (!view_draw_list_all(-1, shape, nullptr, nullptr, kBendColour)) return 0;
  return wnd_redraw_may_continue();
}

}  // namespace

void bend_input_reset() {
  // The same ownership test as in show_shape; it has to run before the record is cleared, since
  // the pointers are lost then.
  if (in().shape && in().shape != in().object) obj_destroy(in().shape, nullptr);
  in() = BEND_INPUT{};
}

ENT_HEADER* bend_build_group(double first, double second, ENT_HEADER* object) {
  if (!bend_seams.construct) return object;
  ENT_LIST pieces{};
  // A failed construction may already have put pieces in the list, so they are destroyed before
  // the object is returned in their place.
  if (!bend_seams.construct(object, in().base, first, second, 0, &pieces) || !pieces.first) {
    obj_destroy_list(&pieces);
    return object;
  }
  ENT_HEADER* group = omod_group_take(&pieces);
  if (!group) {
    obj_destroy_list(&pieces);
    return object;
  }
  return group;
}

int bend_preview_line(int x, int y) {
  const D_POINT c = cursor_world(x, y);
  if (!inp_rubber_line_default(-1, &in().base[0], &c, kBendColour, kBendColour)) return 0;
  return wnd_redraw_may_continue();
}

// The direction n x (m x n) is m without its part along n, so the side from b0 stands square to
// the base line. With b0 (0,0,0), b1 (4,0,0) and c (1,3,0) it is (0,1,0), giving x (0,3,0) and y
// (4,3,0), the far corners of a rectangle on the base.
int bend_corner_points(const D_POINT* b0, const D_POINT* b1, const D_POINT* c, D_POINT* x, D_POINT* y) {
  D_POINT n, m, mn, dir;
  vec3_sub(b1, b0, &n);
  vec3_sub(c, b0, &m);
  if (!vec3_normalize(&n) || !vec3_normalize(&m)) return 0;
  vec3_cross(&m, &n, &mn);
  vec3_cross(&n, &mn, &dir);
  // With the cursor on the base line m and n are parallel, the cross product vanishes and there is
  // no side to draw.
  if (!vec3_normalize(&dir)) return 0;
  const LINE_DATA from_base{*b0, {b0->x + dir.x, b0->y + dir.y, b0->z + dir.z}};
  const LINE_DATA from_cursor{*c, {c->x + n.x, c->y + n.y, c->z + n.z}};
  D_POINT crossing[2];
  std::int16_t count = 0;
  if (!geo_segments_intersect3d(&from_base, 0, &from_cursor, 0, crossing, &count) || count <= 0) return 0;
  *x = crossing[0];
  *y = {x->x + b1->x - b0->x, x->y + b1->y - b0->y, x->z + b1->z - b0->z};
  return 1;
}

int bend_preview_corner(int x, int y) {
  const D_POINT& b0 = in().base[0];
  const D_POINT& b1 = in().base[1];
  const D_POINT c = cursor_world(x, y);
  if (!inp_rubber_line_default(-1, &b0, &b1, kBendColour, kBendColour)) return 0;
  D_POINT xp, yp;
  if (!bend_corner_points(&b0, &b1, &c, &xp, &yp)) return wnd_redraw_may_continue();
  if (!draw_line_preview(&b0, &xp) || !draw_line_preview(&xp, &yp) || !draw_line_preview(&yp, &b1)) return 0;
  return wnd_redraw_may_continue();
}

int bend_preview_angle(int x, int y) {
  const D_POINT c = cursor_world(x, y);
  double a = 0;
  geo_vertex_angle(nullptr, &in().base[0], &in().base[1], &c, 0, &a, 0, 0);
  // The angle arrives in radians: pi/2 becomes 90 before the angle step rounds it, and the rounded
  // figure is the one offered, stored and built.
  double degrees = a / std::numbers::pi * 180;
  snap_round_value(1, &degrees);
  req_set_default_numbers(1, &degrees);
  in().second = degrees;
  return show_shape(in().first, degrees);
}

int bend_preview_radius(int x, int y) {
  D_POINT view;
  cursor_world(x, y, &view);
  double r = 0;
  // The distance is taken from the view point, so the world result of cursor_world is dropped
  // here.
  if (!meas_dist_from_point(&view, &r, nullptr, 0, nullptr)) return 0;
  in().preview[0] = in().preview[1] = in().preview[2] = r;
  // The bend's arc: a half turn from the frame's origin to (0, 2r, 0) in the
  // plane of the base points (the frame's yz plane).
  BEND_ARC bend{};
  MAT4 to_frame, from_frame;
  bend_arc_setup(&in().base[0], &in().base[1], &in().base[2], r, in().second, 0, 0, 0, &bend, &to_frame);
  if (!mat4_invert(&to_frame, &from_frame)) return wnd_redraw_may_continue();
  // Local xy onto the frame's zy, then into the world.
  MAT4 local{};
  // Swaps x and z and keeps y, so the arc's normal (0,0,1) becomes the frame's x axis and its
  // centre (0,r,0) stays put.
  local.m[2] = 1, local.m[5] = 1, local.m[8] = 1, local.m[15] = 1;
  mat4_premultiply(&local, &from_frame);
  ARC_DATA arc{};
  arc.radius = r;
  arc.normal = {0, 0, 1};
  arc.centre = {0, r, 0};
  arc.start = bend.first;
  arc.end = bend.second;
  arc.sweep = std::numbers::pi;
  // A radius within the tolerance skips only the arc; the value is still stored and the shape
  // rebuilt.
  if (r > geo_tolerance && !inp_rubber_arc(-1, &local, &arc, 0, kBendColour)) return 0;
  in().first = r;
  return show_shape(r, in().second);
}
