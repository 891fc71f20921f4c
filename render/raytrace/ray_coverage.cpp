// The coverage mask of adaptive supersampling: the scene's triangles seen
// through the renderer's camera, filled into one byte per pixel. A pixel
// counts as covered when a triangle touches any part of its square, so every
// pixel whose rays can meet an object takes the larger sample grid.
#include <algorithm>
#include <cmath>

#include "geom/kernel/mat4.h"
#include "render/raytrace/ray_render.h"

namespace {

// Picture coordinates of a view point: columns from the window's left, rows
// from its top, pixel centres on whole numbers as the camera casts them.
struct RcMap {
  double x0, y1, sx, sy, shift_x, shift_y;
};

RcMap rc_map(const RAY_RENDERER& r) {
  const VP2_MAP& w = r.view.window;
  const double ww = w.wx1 - w.wx0, wh = w.wy1 - w.wy0;
  RcMap m{};
  m.x0 = w.wx0;
  m.y1 = w.wy1;
  // A single column or row looks through the window's middle.
  m.sx = r.width > 1 ? (r.width - 1) / ww : 1 / ww;
  m.sy = r.height > 1 ? (r.height - 1) / wh : 1 / wh;
  m.shift_x = r.width > 1 ? 0 : -0.5;
  m.shift_y = r.height > 1 ? 0 : -0.5;
  return m;
}

// The vertex in picture coordinates; false behind or at the eye.
bool rc_project(const RAY_RENDERER& r, const RcMap& m, const float* p, double* col, double* row) {
  const D_POINT world{p[0], p[1], p[2]};
  D_POINT v;
  mat4_xform_point(&r.view.to_view, &world, &v);
  if (r.view.kind == 1) {
    const double d = r.view.distance;
    const double k = 1 - v.z / d;
    if (!(d > 0) || !(k > 1e-9)) return false;
    v.x /= k;
    v.y /= k;
  }
  *col = (v.x - m.x0) * m.sx + m.shift_x;
  *row = (m.y1 - v.y) * m.sy + m.shift_y;
  return std::isfinite(*col) && std::isfinite(*row);
}

// Conservative fill: a pixel's square (centre ± 0.5) against the three edges.
void rc_fill(const double x[3], const double y[3], int width, int height, std::uint8_t* mask, std::uint8_t mark) {
  const double area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
  const double s = area < 0 ? -1 : 1;
  const double lo_x = std::floor(std::min({x[0], x[1], x[2]}) + 0.5);
  const double hi_x = std::ceil(std::max({x[0], x[1], x[2]}) - 0.5);
  const double lo_y = std::floor(std::min({y[0], y[1], y[2]}) + 0.5);
  const double hi_y = std::ceil(std::max({y[0], y[1], y[2]}) - 0.5);
  const int c0 = int(std::max(0.0, lo_x)), c1 = int(std::min(width - 1.0, hi_x));
  const int r0 = int(std::max(0.0, lo_y)), r1 = int(std::min(height - 1.0, hi_y));
  if (c0 > c1 || r0 > r1) return;
  // Edge k: a·(px, py) + b ≥ -slack inside, the slack reaching the square's far corner.
  double a[3], b[3], c[3], slack[3];
  for (int k = 0; k < 3; ++k) {
    const int n = (k + 1) % 3;
    a[k] = s * (y[k] - y[n]);
    b[k] = s * (x[n] - x[k]);
    c[k] = -(a[k] * x[k] + b[k] * y[k]);
    slack[k] = 0.5 * (std::fabs(a[k]) + std::fabs(b[k]));
  }
  for (int row = r0; row <= r1; ++row)
    for (int col = c0; col <= c1; ++col) {
      bool in = true;
      for (int k = 0; k < 3 && in; ++k) in = a[k] * col + b[k] * row + c[k] >= -slack[k];
      if (in) mask[std::size_t(row) * std::size_t(width) + std::size_t(col)] = mark;
    }
}

}  // namespace

void ray_coverage_mask(const RAY_RENDERER* r, std::uint8_t* mask, std::uint8_t mark) {
  if (!r->camera_ready || r->width < 1 || r->height < 1) return;
  const RcMap m = rc_map(*r);
  if (!std::isfinite(m.sx) || !std::isfinite(m.sy)) return;
  for (const RT_TRI& t : r->tris) {
    const RT_MESH* mesh = t.mesh;
    double x[3], y[3];
    bool seen = true;
    const std::uint16_t corners[3] = {t.c0, t.c1, t.c2};
    for (int k = 0; k < 3 && seen; ++k)
      seen = rc_project(*r, m, &mesh->positions[std::size_t(mesh->pos_index[corners[k]]) * 3], &x[k], &y[k]);
    // A triangle reaching behind the eye is left to the one-ray pixels.
    if (seen) rc_fill(x, y, r->width, r->height, mask, mark);
  }
}
