#include "render/views/view_cull.h"

#include <cmath>
#include <cstring>

CULL_STATE cull_state;
void cull_state_reset() { cull_state = CULL_STATE{}; }

// The saved view matrix: the first three rows of a MAT4.
static double cull_view_matrix[12];
static double cull_box[6];
// The clip box's six planes in world coordinates, appended while the view's
// clip flags have VIEW_CLIP_BOX.
static double cull_clip_box[6][4];

namespace {

void add_plane(double a, double b, double c, double d) {
  if (cull_state.plane_count >= CULL_PLANES_MAX) return;
  cull_state.a[cull_state.plane_count] = a;
  cull_state.b[cull_state.plane_count] = b;
  cull_state.c[cull_state.plane_count] = c;
  cull_state.d[cull_state.plane_count] = d;
  ++cull_state.plane_count;
}

D_POINT column(int k) { return {cull_view_matrix[k], cull_view_matrix[4 + k], cull_view_matrix[8 + k]}; }

// A plane through the eye given in view coordinates, carried to the world.
void add_view_plane(const MAT4* to_world, D_POINT n, const D_POINT* eye) {
  double p[4];
  mat4_xform_plane(to_world, &n, eye, p);
  add_plane(p[0], p[1], p[2], p[3]);
}

// Parallel planes along axis A (|A|² scaled) at view coordinate t: A·x - |A|² t - A·O.
void add_axis_plane(const D_POINT& a, double sign, double t, const D_POINT& o) {
  const double aa = vec3_dot(&a, &a), ao = vec3_dot(&a, &o);
  add_plane(sign * a.x, sign * a.y, sign * a.z, sign * (-aa * t - ao));
}

void load_box(const std::uint8_t* record) { std::memcpy(cull_box, record + 1, sizeof cull_box); }

// 0 outside one plane; else *inside_from tells whether every corner lies
// inside every plane from index `from` on.
int test_box(int from, int* inside) {
  *inside = 1;
  for (int i = 0; i < cull_state.plane_count; ++i) {
    int out = 0;
    for (int k = 0; k < 8; ++k) {
      const double x = cull_box[(k & 4) ? 3 : 0], y = cull_box[(k & 2) ? 4 : 1], z = cull_box[(k & 1) ? 5 : 2];
      if (cull_state.a[i] * x + cull_state.b[i] * y + cull_state.c[i] * z + cull_state.d[i] < 0) ++out;
    }
    if (out == 8) return 0;
    if (out && i >= from) *inside = 0;
  }
  return 1;
}

}  // namespace

void view_matrix_save(const MAT4* m) { std::memcpy(cull_view_matrix, m->m, sizeof cull_view_matrix); }

void view_build_planes(const VIEW_REC* view) {
  const VIEW_PROJ& v = view->proj;
  view_matrix_save(&v.to_world);
  const D_POINT X = column(0), Y = column(1), Z = column(2), O = column(3);
  const VP2_MAP& w = v.window;
  cull_state.plane_count = 0;
  if (v.kind == 1) {
    const double D = v.distance;
    const D_POINT eye = {0, 0, D};
    add_view_plane(&v.to_world, {D / std::hypot(w.wx0, D), 0, w.wx0 / std::hypot(w.wx0, D)}, &eye);
    add_view_plane(&v.to_world, {-D / std::hypot(w.wx1, D), 0, -w.wx1 / std::hypot(w.wx1, D)}, &eye);
    add_view_plane(&v.to_world, {0, D / std::hypot(w.wy0, D), w.wy0 / std::hypot(w.wy0, D)}, &eye);
    add_view_plane(&v.to_world, {0, -D / std::hypot(w.wy1, D), -w.wy1 / std::hypot(w.wy1, D)}, &eye);
  } else {
    add_axis_plane(X, 1, w.wx0, O);
    add_axis_plane(X, -1, w.wx1, O);
    add_axis_plane(Y, 1, w.wy0, O);
    add_axis_plane(Y, -1, w.wy1, O);
  }
  if (v.clip_flags & VIEW_CLIP_BACK) add_axis_plane(Z, 1, v.far_z, O);
  cull_state.volume_count = cull_state.plane_count;
  if (v.kind == 1 || (v.clip_flags & VIEW_CLIP_FRONT)) add_axis_plane(Z, -1, v.near_z, O);
  if (v.clip_flags & VIEW_CLIP_BOX)
    for (const double* p : cull_clip_box) add_plane(p[0], p[1], p[2], p[3]);
}

int box_cull_draw(const std::uint8_t* record) {
  load_box(record);
  cull_state.clip_needed = 0;
  int inside;
  if (!test_box(cull_state.volume_count, &inside)) {
    cull_state.visibility = CULL_OUTSIDE;
    return 1;
  }
  cull_state.visibility = inside ? CULL_INSIDE : CULL_CROSSING;
  if (!inside) cull_state.clip_needed = 1;
  return 1;
}

int box_cull(const std::uint8_t* record) {
  load_box(record);
  int inside;
  if (!test_box(0, &inside)) {
    cull_state.visibility = CULL_OUTSIDE;
    return 1;
  }
  cull_state.visibility = inside ? CULL_INSIDE : CULL_CROSSING;
  return inside ? 1 : 2;
}
