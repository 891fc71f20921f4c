/*
 * Makes parametric solids from sizes and points. The makers drop the signs of the sizes, refuse
 * unusable ones, work out a frame and pass a kind number with its dimensions to prim_placed, which
 * builds the body and moves it into that frame. The order of the dimensions is fixed for each kind
 * and has to match what the body's edit dialog reads back. A null result means nothing was made.
 */
#include "commands/modelling/prim_solids.h"

#include <cmath>
#include <initializer_list>

#include "commands/modelling/prim_frame.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_record.h"
#include "geom/surface/prim_make.h"
#include "scene/objops/objops.h"

namespace {

// The kind's body with its frame; null when the build or the move fails.
ENT_HEADER* prim_placed(int kind, const double* dims, const MAT4* frame) {
  ENT_HEADER* body = prim_create_body(kind, dims, nullptr);
  if (!body) return nullptr;
  if (!obj_transform_tree(body, frame)) {
    // A body that could not be moved is destroyed here, as the caller only sees null and could not
    // free it.
    obj_destroy(body, nullptr);
    return nullptr;
  }
  return body;
}

bool prim_finite_all(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

ENT_HEADER* solid_make_box(const D_POINT* sizes, const D_POINT* corner, const MAT4* frame) {
  if (!vec3_is_finite(sizes) || !vec3_is_finite(corner)) return nullptr;
  const double dims[3] = {std::fabs(sizes->x), std::fabs(sizes->y), std::fabs(sizes->z)};
  MAT4 m;
  mat4_identity(&m);
  // A negative size extends the box backwards from the corner: size -4 at corner x 10 gives a
  // length of 4 starting at 6.
  const D_POINT shift{corner->x + std::fmin(sizes->x, 0.0), corner->y + std::fmin(sizes->y, 0.0),
                      corner->z + std::fmin(sizes->z, 0.0)};
  mat4_translate(&m, &shift);
  // Corner and shift are measured inside the frame when one is given, otherwise in world
  // coordinates.
  if (frame) mat4_premultiply(&m, frame);
  return prim_placed(1, dims, &m);
}

ENT_HEADER* solid_make_cone(double r_base, double r_top, const D_POINT* base, const D_POINT* top, double height,
                            int segments) {
  r_base = std::fabs(r_base), r_top = std::fabs(r_top), height = std::fabs(height);
  // One radius may be zero, which gives a pointed cone, but not both.
  if (!prim_finite_all({r_base, r_top, height}) || (r_base < geo_tolerance && r_top < geo_tolerance)) return nullptr;
  MAT4 frame;
  // The top point only sets the direction; the length comes from the height argument. The same
  // holds for the prism and the pyramid.
  if (!prim_frame_along(base, top, nullptr, &frame)) return nullptr;
  const double dims[4] = {r_base, r_top, height, static_cast<double>(segments)};
  return prim_placed(4, dims, &frame);
}

ENT_HEADER* solid_make_torus(double ring, double tube, const D_POINT* centre, const D_POINT* axis, int segments1,
                             int segments2) {
  ring = std::fabs(ring), tube = std::fabs(tube);
  // A tube nearly as thick as the ring would close the hole to a point, so almost equal radii are
  // refused too.
  if (!prim_finite_all({ring, tube}) || ring < geo_tolerance || tube < geo_tolerance ||
      std::fabs(ring - tube) < 10 * geo_tolerance)
    return nullptr;
  // The frame needs two points, so the axis vector is added to the centre; its length is
  // irrelevant once it reaches the tolerance.
  const D_POINT top{centre->x + axis->x, centre->y + axis->y, centre->z + axis->z};
  MAT4 frame;
  if (!prim_frame_along(centre, &top, nullptr, &frame)) return nullptr;
  const double dims[4] = {ring, tube, static_cast<double>(segments1), static_cast<double>(segments2)};
  return prim_placed(5, dims, &frame);
}

ENT_HEADER* solid_make_prism(double radius, const D_POINT* base, const D_POINT* top, const D_POINT* vertex,
                             double height, int circumscribed, int sides) {
  radius = std::fabs(radius), height = std::fabs(height);
  if (sides < 3 || !prim_finite_all({radius, height}) || radius < geo_tolerance) return nullptr;
  // The body is built from its corner radius. With circumscribed at 0 the given radius reaches the
  // middle of the sides and is widened: 10 with 6 sides becomes 11.547. The check for 3 sides
  // above keeps the cosine well away from zero.
  if (!circumscribed) radius /= std::cos(M_PI / sides);
  MAT4 frame;
  if (!prim_frame_along(base, top, vertex, &frame)) return nullptr;
  const double dims[3] = {radius, height, static_cast<double>(sides)};
  return prim_placed(6, dims, &frame);
}

ENT_HEADER* solid_make_pyramid(double r_base, double r_top, const D_POINT* base, const D_POINT* top,
                               const D_POINT* vertex, double height, int circumscribed, int sides) {
  r_base = std::fabs(r_base), r_top = std::fabs(r_top), height = std::fabs(height);
  if (sides < 3 || !prim_finite_all({r_base, r_top, height}) || (r_base < geo_tolerance && r_top < geo_tolerance))
    return nullptr;
  // Both radii are widened by the same factor, so the ratio between base and top is unchanged.
  if (!circumscribed) {
    r_base /= std::cos(M_PI / sides);
    r_top /= std::cos(M_PI / sides);
  }
  MAT4 frame;
  if (!prim_frame_along(base, top, vertex, &frame)) return nullptr;
  const double dims[4] = {r_base, r_top, height, static_cast<double>(sides)};
  return prim_placed(7, dims, &frame);
}

// Makes a body of kind 2, the one the cylinder dialog edits, with radius r, height h and count n;
// its axis starts at p and points towards q.
ENT_HEADER* geo_make_arc_object(double r, const D_POINT* p, const D_POINT* q, double h, int n) {
  r = std::fabs(r), h = std::fabs(h);
  if (!prim_finite_all({r, h}) || r < geo_tolerance) return nullptr;
  MAT4 frame;
  if (!prim_frame_along(p, q, nullptr, &frame)) return nullptr;
  const double dims[3] = {r, h, static_cast<double>(n)};
  return prim_placed(2, dims, &frame);
}
