#include "furniture/elements/section_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/files/bfs_le.h"
#include "furniture/elements/profile_rail.h"
#include "furniture/panels/panel_desc.h"
#include "geom/kernel/mat4.h"
#include "geom/surface/outline_steps.h"
#include "scene/named/named_tables.h"
#include "scene/panel/pnl_registry.h"

std::uint8_t elem_module_settings[ELEM_SETTINGS_BYTES];

namespace {

// The first n doubles of the block (the rest zero); false when fewer than
// `need` are there.
bool values(std::int32_t size, const void* params, int need, int n, double* out) {
  if (!params || size < need * 8) return false;
  std::fill(out, out + n, 0.0);
  const int have = std::min(n, size / 8);
  for (int i = 0; i < have; ++i) out[i] = sf::image_get<double>(static_cast<const std::uint8_t*>(params), 8 * i);
  return true;
}

// The clockwise arc of radius r from where the outline is to the point.
void arc_cw(OutlineSteps& o, double r, double x, double y) {
  const D_POINT to{x, y, 0};
  D_POINT m{};
  if (!arc_mid_point(&to, &o.at, r, &m)) {
    o.ok = false;
    return;
  }
  o.arc(m.x, m.y, x, y);
}

CONTOUR* done(OutlineSteps& o, CONTOUR* out, std::int32_t* made) {
  CONTOUR* c = o.take(out);
  if (made) *made = c ? 1 : 0;
  return c;
}

}  // namespace

CONTOUR* ShapeSegment600(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* made) {
  const double t = geo_tolerance;
  double v[3];
  if (made) *made = 0;
  if (!values(size, params, 2, 3, v) || v[0] < t || v[1] < t) return nullptr;
  const double x = v[0], y = v[1], z = v[2];
  OutlineSteps o(t, 0, 0);
  if (std::fabs(z) < t) {
    o.move(-x / 2, 0);
    o.arc(0, -y, x / 2, 0);
    return done(o, out, made);
  }
  // The main arc's circle: centre (0, k), radius R. Each shoulder is the
  // circle of radius |z| touching the axis at (e, 0) from below and the main
  // circle (from outside for z > 0, inside for z < 0): centres R + z apart.
  const double k = (x * x / 4 - y * y) / (2 * y), R = y + k, r = std::fabs(z);
  const double d = R + z, q = d * d - (k + r) * (k + r);
  if (d <= t || q <= 0) return nullptr;
  const double e = std::sqrt(q);
  if (e < std::min(x / 2, x / 2 + 5 * z) - t || e > std::max(x / 2, x / 2 + 5 * z) + t || e < t) return nullptr;
  // Where the shoulder meets the main arc, and its arc's middle.
  const D_POINT f{e, -r, 0};
  const D_POINT touch{R * f.x / d, k + R * (f.y - k) / d, 0};
  const double mid = (std::atan2(touch.y - f.y, touch.x - f.x) + std::acos(0.0)) / 2;
  const D_POINT m{f.x + r * std::cos(mid), f.y + r * std::sin(mid), 0};
  o.move(e, 5);
  o.line(-e, 5);
  o.line(-e, 0);
  o.arc(-m.x, m.y, -touch.x, touch.y);
  o.arc(0, -y, touch.x, touch.y);
  o.arc(m.x, m.y, e, 0);
  return done(o, out, made);
}

CONTOUR* ShapeRect601(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* made) {
  const double t = geo_tolerance;
  double v[3];
  if (made) *made = 0;
  if (!values(size, params, 3, 3, v) || v[0] < t || v[1] < t) return nullptr;
  const double x = v[0], y = v[1], z = v[2], r = std::fabs(z), s = x / 2;  // s: the shift to centre it
  OutlineSteps o(t, 0, 0);
  if (r < t) {
    o.polygon({{-s, -y, 0}, {-s, 0, 0}, {x - s, 0, 0}, {x - s, -y, 0}});
  } else if (z < 0) {
    if (2 * r > std::min(x, y) + t) return nullptr;
    o.move(-s, -y + r);
    o.line(-s, -r);
    arc_cw(o, r, r - s, 0);
    o.line(x - r - s, 0);
    arc_cw(o, r, x - s, -r);
    o.line(x - s, -y + r);
    arc_cw(o, r, x - r - s, -y);
    o.line(r - s, -y);
    arc_cw(o, r, -s, -y + r);
  } else {
    if (r > y / 2 + t || 2 * r > x + t) return nullptr;
    o.move(-r - s, 0);
    o.line(-r - s, 5);
    o.line(x + r - s, 5);
    o.line(x + r - s, 0);
    o.arc_r(r, x - s, -r);  // opening outward
    o.line(x - s, -y + r);
    arc_cw(o, r, x - r - s, -y);
    o.line(r - s, -y);
    arc_cw(o, r, -s, -y + r);
    o.line(-s, -r);
    o.arc_r(r, -r - s, 0);
  }
  return done(o, out, made);
}

CONTOUR* ShapeQuad602(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* made) {
  const double t = geo_tolerance;
  double v[3];
  if (made) *made = 0;
  if (!values(size, params, 3, 3, v) || v[0] < t || v[1] < t) return nullptr;
  OutlineSteps o(t, 0, 0);
  o.polygon({{-v[2], -v[1], 0}, {-v[2], 0, 0}, {v[0], 0, 0}, {v[0], -v[1], 0}});
  return done(o, out, made);
}

CONTOUR* ShapeEdge603(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* made) {
  const double t = geo_tolerance;
  double v[4];
  if (made) *made = 0;
  if (!values(size, params, 4, 4, v)) return nullptr;
  const double a = v[0], b = v[1], c = v[2], d = v[3];
  if (a < 0.1 || b < 0.1 || c < 0.1 || d < 0.1 || c + d > a - 0.1 || c + d > b - 0.1) return nullptr;
  OutlineSteps o(t, 0, 0);
  o.polygon({{-5, 5, 0}, {-5, -a, 0}, {b - d - c, -a, 0}});
  o.arc_r(c, b - d, c - a);
  o.line(b - d, -d);
  arc_cw(o, d, b, 0);
  o.line(b, 5);
  return done(o, out, made);
}

void ElemModuleSetUp() {
  static const SHAPE_KIND_ROW rows[] = {
      {600, &ShapeSegment600, nullptr, nullptr},
      {601, &ShapeRect601, nullptr, nullptr},
      {602, &ShapeQuad602, nullptr, nullptr},
      {603, &ShapeEdge603, nullptr, nullptr},
  };
  // Without the scene's tables (a module started on its own) there is nothing to register into.
  if (named_tables.shape_kinds.element_size) pnl_generators_register(rows, 4);
  std::uint8_t* s = elem_module_settings;
  std::memset(s, 0, ELEM_SETTINGS_BYTES);
  sf::image_put(s, 0, std::int32_t{1});
  sf::image_put(s, 4, std::int32_t{600});
  sf::image_put(s, 8, std::int32_t{3});
  sf::image_put(s, 12, 300.0);
  sf::image_put(s, 20, 100.0);
  sf::image_put(s, 28, 20.0);
  for (int i = 0; i < 4; ++i) sf::image_put(s, static_cast<std::size_t>(108 + 4 * i), std::int32_t{1});
  PanelDescInit(&CurPanelDesc);
  profile_rail_install();
}

int PanelBentSizes(const PanelBent* b, double* radius, double* developed) {
  const double half = b->chord / 2, h = std::fabs(b->rise);
  if (b->shape != PANEL_BENT_ARC || half <= geo_tolerance || h < 0.1) return 0;
  const double r = (half * half + h * h) / (2 * h);
  // Beyond a half circle the arc takes the long way round.
  const double angle = 2 * (h > r ? std::acos(-1.0) - std::asin(half / r) : std::asin(half / r));
  if (radius) *radius = r;
  if (developed) *developed = r * angle;
  return 1;
}

int BendAxis(double thickness, const MAT4* matrix, D_POINT points[3], const PanelBent* record, double* ratio,
             double* radius) {
  double r = 0, length = 0;
  if (!PanelBentSizes(record, &r, &length)) return 0;
  const bool down = record->rise < -0.1;
  const double step = record->rise < 0 ? -100 : 100;
  D_POINT p[3];
  p[0] = down ? D_POINT{0, 0, r + thickness} : D_POINT{0, 0, -r};
  p[1] = p[0];
  if (record->axis) p[1].y += step;
  else p[1].x += step;
  p[2] = {p[0].x, p[0].y, down ? thickness : 0};
  for (int i = 0; i < 3; ++i) mat4_xform_point(matrix, &p[i], &points[i]);
  if (ratio) *ratio = length / r;
  if (radius) *radius = r;
  return 1;
}
