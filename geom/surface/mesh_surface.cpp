/*
 * Loads the points as the control net of a degree 1 spline surface, turns the work record into a
 * definition, samples it into a grid and makes the body from both. Each step runs only if the one
 * before succeeded.
 */
#include "geom/surface/mesh_surface.h"

#include "core/containers/barr.h"
#include "geom/curves/spline.h"
#include "geom/surface/surf_builder.h"
#include "geom/surface/surf_record.h"
#include "geom/surface/surf_state.h"

namespace {

// Uniform parameters and the clamped knots of degree 1 over n points.
void mesh_uniform(int n, double* params, double* knots) {
  // For n = 3 the parameters are 0, 0.5, 1 and the knots 0, 0, 0.5, 1, 1, which is n + 2 of them.
  knots[0] = 0;
  for (int i = 0; i < n; ++i) {
    params[i] = static_cast<double>(i) / (n - 1);
    knots[i + 1] = params[i];
  }
  knots[n + 1] = 1;
}

}  // namespace

ENT_HEADER* mesh_surface_build(const D_POINT* points, int rows, int cols) {
  // At least two points each way are needed, as n - 1 is a divisor.
  if (rows < 2 || cols < 2 || rows > SURF_PARAMS_MAX || cols > SURF_PARAMS_MAX) return nullptr;
  mat4_identity(&surf_state.construction_frame);
  surf_state.poly_counter = -32767;
  SURF_BUILDER w{};
  SURF_DEF def{};
  SURF_GRID grid{};
  ENT_HEADER* out = nullptr;
  bool ok = surf_work_alloc(1, 1, 1, SURF_NET, &w) != 0;
  for (int k = 0; ok && k < rows * cols; ++k) {
    HPOINT h;
    hpoint_from_point(&h, &points[k], 1.0);
    ok = barr_append(&w.ctrl, &h) != 0;
  }
  if (ok) {
    w.nu = static_cast<std::int16_t>(cols);
    w.nv = static_cast<std::int16_t>(rows);
    mesh_uniform(cols, w.u_params, w.u_knots);
    mesh_uniform(rows, w.v_params, w.v_knots);
    w.u_knot_count = static_cast<std::int16_t>(cols + 2);
    w.v_knot_count = static_cast<std::int16_t>(rows + 2);
    if (surf_work_to_record(&w, &def) && surf_grid_init(&grid, 2) && surf_tessellate(&w, &grid))
      surf_body_from_grid(&def, &grid, 0, &out);
  }
  // Reached on success and failure alike; the records start zeroed.
  surf_grid_free(&grid);
  surf_record_free(&def);
  surf_work_free(&w);
  return out;
}
