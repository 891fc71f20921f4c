/*
 * Turns a cursor position into a radius and draws the body it would give. circle_input_preview
 * first has circle_input_frame build the matrices between world and the local frame on the axis,
 * then takes the radius and corner from circle_input_radius, and lastly draws the trial body and
 * its rings. They share modelling_state.circle_input, so the frame must be built before a radius
 * is asked for. In the preview functions 0 means that drawing stopped; cases with nothing to draw
 * return 1.
 */
#include "commands/modelling/circle_input.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/construct/point_commands.h"
#include "commands/modelling/prim_frame.h"
#include "commands/modelling/prim_solids.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/numbers/numtext.h"
#include "geom/model/o_record.h"
#include "geom/model/o_walk.h"
#include "geom/solid/cntr.h"
#include "geom/surface/surf_state.h"
#include "input/cons_preview.h"
#include "input/numtext.h"
#include "macro/cmdloop.h"
#include "macro/input_aids.h"
#include "macro/scanner.h"
#include "platform/ui/ui.h"
#include "render/aux/aux_draw.h"
#include "render/views/view_coords.h"
#include "ui/prompts/point_value.h"

namespace {

constexpr std::int32_t kRingSegments = 24;

// Into the local frame, where z runs along the axis and x and y give the offset from it.
D_POINT ci_local_of(const D_POINT& p) {
  D_POINT out;
  mat4_xform_point(&modelling_state.circle_input.to_local, &p, &out);
  return out;
}

}  // namespace

int circle_input_frame() {
  CIRCLE_INPUT& c = modelling_state.circle_input;
  D_POINT a, b;
  view_world_to_view(&c.p0, &a);
  view_world_to_view(&c.p1, &b);
  // Compares the base and axis points in view coordinates: state 0 when they fall on one spot, so
  // the axis is seen end-on or has no length, 1 when they have equal depth, 2 otherwise.
  if (std::fabs(a.x - b.x) < geo_tolerance && std::fabs(a.y - b.y) < geo_tolerance)
    c.axis_state = 0;
  else if (std::fabs(a.z - b.z) < geo_tolerance)
    c.axis_state = 1;
  else
    c.axis_state = 2;
  if (vec3_equal_tol(&c.p0, &c.p1, geo_tolerance))
    inp_work_plane_normal(&c.axis);
  else
    vec3_sub(&c.p1, &c.p0, &c.axis);
  const D_POINT top{c.p0.x + c.axis.x, c.p0.y + c.axis.y, c.p0.z + c.axis.z};
  // When no frame can be made both matrices become the identity, so no stale transform from an
  // earlier call is left behind.
  if (!prim_frame_along(&c.p0, &top, nullptr, &c.to_world)) {
    mat4_identity(&c.to_world);
    mat4_identity(&c.to_local);
    return 0;
  }
  return mat4_invert(&c.to_world, &c.to_local);
}

int circle_input_radius(D_POINT* cursor, double* radius, D_POINT* point) {
  CIRCLE_INPUT& c = modelling_state.circle_input;
  const D_POINT l = ci_local_of(*cursor);
  double r = 0;
  if (c.mode == 1) {
    // With the axis seen end-on, a cursor position cannot tell a length along it.
    if (c.axis_state == 0) return 0;
    // Signed: a point behind the base gives a negative value, which the preview draws backwards
    // along the axis.
    r = l.z;
  } else {
    r = std::hypot(l.x, l.y);
  }
  // Rounded before it is published, so the default number offered in the prompt matches the
  // returned radius.
  snap_round_value(0, &r);
  req_set_default_numbers(1, &r);
  *radius = r;
  D_POINT corner{l.x, l.y, 0};
  if (c.sides > 0 && c.mode != 1 && !c.no_rotate) {
    // The point stands for the middle of a side. Adding its perpendicular times tan(pi / sides)
    // turns it by half a side and stretches it to the corner: for 4 sides (1,0) becomes (1,1), at
    // distance 1.414, while the radius stays 1.
    const double t = std::tan(M_PI / c.sides);
    corner = {l.x - l.y * t, l.y + l.x * t, 0};
  }
  mat4_xform_point(&c.to_world, &corner, point);
  return 1;
}

int poly_preview_ring(const D_POINT* start, int n, const MAT4* matrix, const D_POINT* centre) {
  // No corners means nothing to draw, which counts as success; it also keeps n out of the
  // divisions below.
  if (n < 1) return 1;
  const double dx = start->x - centre->x, dy = start->y - centre->y;
  std::vector<D_POINT> corners;
  for (int i = 0; i < n; ++i) {
    // Turns the start offset by i / n of a full circle: for n = 4, (1,0) round the origin gives
    // (1,0), (0,1), (-1,0) and (0,-1). The start's z is kept, and the modulus below joins the last
    // corner to the first.
    const double a = 2 * M_PI * i / n, ca = std::cos(a), sa = std::sin(a);
    const D_POINT local{centre->x + dx * ca - dy * sa, centre->y + dx * sa + dy * ca, start->z};
    D_POINT world;
    mat4_xform_point(matrix, &local, &world);
    corners.push_back(world);
  }
  for (int i = 0; i < n; ++i)
    if (!view_mark_segment_all(-1, &corners[i], &corners[(i + 1) % n], PREVIEW_COLOUR)) return 0;
  return 1;
}

namespace {

// Every edge of every piece, carried by the walk's transform.
int ci_draw_piece_edges(ENT_HEADER*, OMOD_WALK* walk) {
  // Called by the walk for each piece, whose contour is read from solid_state.cntr_work. Edges are
  // numbered from 1, and a missing contour draws nothing.
  const CNTR* r = solid_state.cntr_work;
  for (int e = 1; r && e <= r->ne; ++e) {
    D_POINT a = r->verts[r->edges[e].vstart], b = r->verts[r->edges[e].vend];
    if (walk->transform) {
      mat4_xform_point(walk->transform, &a, &a);
      mat4_xform_point(walk->transform, &b, &b);
    }
    if (!view_mark_segment_all(-1, &a, &b, PREVIEW_COLOUR)) return 0;
  }
  return 1;
}

}  // namespace

int circle_preview_body(double radius, const D_POINT* corner) {
  const CIRCLE_INPUT& c = modelling_state.circle_input;
  const double height = vec3_distance(&c.p0, &c.p1);
  // Fewer than three sides cannot make a polygon, so the body is then round and n is the segment
  // count setting.
  const int n = c.sides > 2 ? c.sides : surf_state.segment_count_setting;
  // A polygon's corner lies at its circumradius.
  double corner_radius = radius;
  if (corner) {
    const D_POINT l = ci_local_of(*corner);
    corner_radius = std::hypot(l.x, l.y);
  }
  ENT_HEADER* body = nullptr;
  switch (c.body_kind) {
    case 2:  // a cylinder: a cone of one radius
      body = solid_make_cone(radius, radius, &c.p0, &c.p1, height, n);
      break;
    case 4:
      // In mode 2 the radius is the second one and c.first the first, giving a cone; before that
      // both are equal and a cylinder is shown. The pyramid below works the same way with the
      // corner radius.
      body = c.mode == 2 ? solid_make_cone(c.first, radius, &c.p0, &c.p1, height, n)
                         : solid_make_cone(radius, radius, &c.p0, &c.p1, height, n);
      break;
    case 5:
      if (c.first > geo_tolerance) body = solid_make_torus(c.first, radius, &c.p0, &c.axis, n, n);
      break;
    case 6: body = solid_make_prism(corner_radius, &c.p0, &c.p1, corner, height, 1, n); break;
    case 7:
      body = c.mode == 2 ? solid_make_pyramid(c.first, corner_radius, &c.p0, &c.p1, corner, height, 1, n)
                         : solid_make_pyramid(corner_radius, corner_radius, &c.p0, &c.p1, corner, height, 1, n);
      break;
    default: return 1;
  }
  // Values that give no body are passed over, so the preview carries on with the next cursor
  // position.
  if (!body) return 1;
  const int r = body_preview_edges(body);
  // The body is a temporary owned here and is destroyed whether or not its drawing was stopped.
  obj_destroy(body, nullptr);
  return r;
}

// Any walk result other than 1, such as that of a stopped drawing, is reported as 0.
int body_preview_edges(ENT_HEADER* body) {
  OMOD_WALK w;
  omod_walk_init(&w);
  w.element = &ci_draw_piece_edges;
  return omod_walk_object(body, &w) == 1 ? 1 : 0;
}

int circle_input_preview(int x, int y) {
  CIRCLE_INPUT& c = modelling_state.circle_input;
  if (!circle_input_frame()) return 1;
  if (c.mode != 1 && !draw_line_preview(&c.p0, &c.p1)) return 0;
  D_POINT cursor, corner;
  cursor_model_point(x, y, &cursor);
  double r = 0;
  if (!circle_input_radius(&cursor, &r, &corner)) return 1;
  // Here r is a length along the axis, so one line from the base point replaces the body and
  // rings.
  if (c.mode == 1) {
    D_POINT dir = c.axis, end;
    if (!vec3_normalize(&dir)) return 1;
    end = {c.p0.x + dir.x * r, c.p0.y + dir.y * r, c.p0.z + dir.z * r};
    return draw_line_preview(&c.p0, &end);
  }
  if (std::fabs(r) > geo_tolerance && !circle_preview_body(std::fabs(r), &corner)) return 0;
  const D_POINT origin{0, 0, 0};
  const D_POINT local = ci_local_of(corner);
  const int n = c.sides > 0 ? c.sides : kRingSegments;
  if (c.mode == 2 && std::fabs(r) > geo_tolerance) {
    // The inner ring is the outer corner scaled by first / r, so both keep the same angle: first =
    // 2 and r = 4 turn (4,0) into (2,0). The test above keeps r away from zero for this division.
    const double s = c.first / r;
    const D_POINT inner{local.x * s, local.y * s, 0};
    if (!poly_preview_ring(&inner, n, &c.to_world, &origin)) return 0;
  }
  return poly_preview_ring(&local, n, &c.to_world, &origin);
}
