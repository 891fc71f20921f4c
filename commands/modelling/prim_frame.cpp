/*
 * Builds a right-handed frame of unit axes at the base point: z runs along the axis, x is the
 * vertex direction with its part along z removed, and y is their cross product.
 */
#include "commands/modelling/prim_frame.h"

#include <cmath>

int prim_frame_along(const D_POINT* base, const D_POINT* top, const D_POINT* vertex, MAT4* out) {
  if (!vec3_is_finite(base) || !vec3_is_finite(top)) return 0;
  D_POINT z;
  vec3_sub(top, base, &z);
  // An axis shorter than the tolerance has no dependable direction.
  if (std::sqrt(vec3_dot(&z, &z)) < geo_tolerance || !vec3_normalize(&z)) return 0;
  D_POINT x{0, 0, 0};
  if (vertex && vec3_is_finite(vertex)) {
    D_POINT v;
    vec3_sub(vertex, base, &v);
    const double along = vec3_dot(&v, &z);
    x = {v.x - along * z.x, v.y - along * z.y, v.z - along * z.z};
  }
  // Reached without a vertex, and also when the vertex lies on the axis and leaves no sideways
  // part.
  if (std::sqrt(vec3_dot(&x, &x)) < geo_tolerance) {
    // Any x across the axis: the world axis least along it.
    const D_POINT pick = std::fabs(z.x) < 0.9 ? D_POINT{1, 0, 0} : D_POINT{0, 1, 0};
    const double along = vec3_dot(&pick, &z);
    x = {pick.x - along * z.x, pick.y - along * z.y, pick.z - along * z.z};
  }
  if (!vec3_normalize(&x)) return 0;
  D_POINT y;
  vec3_cross(&z, &x, &y);
  *out = MAT4{{x.x, y.x, z.x, base->x, x.y, y.y, z.y, base->y, x.z, y.z, z.z, base->z, 0, 0, 0, 1}};
  return 1;
}
