// Value-returning vector shorthands of the placement code.
#pragma once

#include <cmath>

#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"

namespace place_math {

inline D_POINT sub(const D_POINT& a, const D_POINT& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline double dot(const D_POINT& a, const D_POINT& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline D_POINT cross(const D_POINT& a, const D_POINT& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const D_POINT& a) { return std::sqrt(dot(a, a)); }
// Through the matrix; a null matrix leaves the point.
inline D_POINT xf(const MAT4* m, const D_POINT& p) {
  D_POINT out = p;
  if (m) mat4_xform_point(m, &p, &out);
  return out;
}

}  // namespace place_math
