#include "geom/surface/outline_steps.h"

#include <algorithm>
#include <cmath>

int arc_mid_point(const D_POINT* a, const D_POINT* b, double r, D_POINT* out) {
  const double t = geo_tolerance;
  const double dx = b->x - a->x, dy = b->y - a->y, chord = std::hypot(dx, dy);
  const double half = chord / 2;
  if (chord <= 0 || half > r + t) return 0;
  const double h = std::sqrt(std::max(0.0, r * r - half * half));
  // Centre left of the chord; the counter-clockwise arc's middle lies right of it.
  const double nx = -dy / chord, ny = dx / chord;
  const D_POINT mid{(a->x + b->x) / 2, (a->y + b->y) / 2, 0};
  const D_POINT centre{mid.x + nx * h, mid.y + ny * h, 0};
  *out = {centre.x - nx * r, centre.y - ny * r, 0};
  return 1;
}
