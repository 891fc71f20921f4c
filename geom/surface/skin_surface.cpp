/*
 * Turns a row of section curves into one smooth spline body. skin_surface_build converts the
 * sections to compatible spline records and lays them as the rows of a control net. For cross
 * degrees above 1, surf_interpolate_columns then replaces each column by control points whose
 * curve passes through the old ones. The finished net gives both the definition and the facet
 * grid, and the body needs the two together. The frame and polygon counter in surf_state are reset
 * at the start of each build.
 */
#include "geom/surface/skin_surface.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/curves/nurbs_knots.h"
#include "geom/curves/spline.h"
#include "geom/curves/spline_restructure.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_group.h"
#include "geom/model/o_record.h"
#include "geom/solid/cntr.h"
#include "geom/solid/cntr_grid.h"
#include "geom/solid/cntr_set.h"
#include "geom/solid/face_split.h"
#include "geom/surface/surf_faces.h"
#include "geom/surface/surf_record.h"
#include "geom/surface/surf_state.h"

namespace {

// Solves A c = b for the x, y, z of b (A refilled each time: the solve eliminates in place).
bool solve_column(const std::vector<std::vector<double>>& a, std::vector<HPOINT>* rhs) {
  const int n = static_cast<int>(a.size());
  double** rows = mat_rows_alloc(n, n);
  if (!rows) return false;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) rows[i][j] = a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
  // The solver takes the last index, not the size, and leaves the solution in rhs, so the caller's
  // right side is overwritten.
  const int ok = spline_solve_system(rows, rhs->data(), n - 1);
  mat_rows_free(rows, n);
  return ok != 0;
}

}  // namespace

// Only the counts are reset; the arrays behind them are neither freed nor cleared.
void spline_rec_clear(SPLINE* s) {
  s->fit_count = 0;
  s->ctrl_count = 0;
  s->knot_count = 0;
}

int surf_interpolate_columns(int all_closed, int marking, SURF_BUILDER* w) {
  (void)all_closed, (void)marking;
  const int rows = w->nv, cols = w->nu;
  if (rows < 2 || cols < 1 || rows > SURF_PARAMS_MAX) return 0;
  // A curve through n rows can have at most degree n - 1. The lowered degree is written back
  // because the knots below are built for it.
  const int p = std::min<int>(w->dv, rows - 1);
  w->dv = static_cast<std::int16_t>(p);
  std::vector<double> params(static_cast<std::size_t>(rows));
  // Rows are spaced evenly whatever their real distance: 4 rows get 0, 1/3, 2/3 and 1.
  for (int i = 0; i < rows; ++i) params[static_cast<std::size_t>(i)] = static_cast<double>(i) / (rows - 1);
  std::vector<double> knots(static_cast<std::size_t>(rows + p + 1));
  knots_by_averaging(rows - 1, p, params.data(), knots.data());
  std::copy(params.begin(), params.end(), w->v_params);
  std::copy(knots.begin(), knots.end(), w->v_knots);
  w->v_knot_count = static_cast<std::int16_t>(knots.size());
  if (p == 1) return 1;  // the rows themselves are the control points
  // The collocation matrix: basis j at the row's parameter (the last row ends the curve).
  std::vector<std::vector<double>> a(static_cast<std::size_t>(rows), std::vector<double>(static_cast<std::size_t>(rows)));
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < rows; ++j)
      a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
          i == rows - 1 ? (j == rows - 1 ? 1.0 : 0.0) : nurbs_basis(j, p, knots.data(), params[static_cast<std::size_t>(i)]);
  const auto net = [w, cols](int r, int c) { return static_cast<HPOINT*>(barr_at(&w->ctrl, r * cols + c)); };
  for (int c = 0; c < cols; ++c) {
    // Homogeneous points: the weighted coordinates and the weights interpolated alike.
    std::vector<HPOINT> xyz(static_cast<std::size_t>(rows)), ww(static_cast<std::size_t>(rows));
    // The whole column is read before any of it is written back, as the solved control points go
    // into the same net cells.
    for (int r = 0; r < rows; ++r) {
      D_POINT q;
      double weight = 1;
      hpoint_to_point(net(r, c), &q, &weight);
      xyz[static_cast<std::size_t>(r)] = {q.x * weight, q.y * weight, q.z * weight, 1};
      ww[static_cast<std::size_t>(r)] = {weight, 0, 0, 1};
    }
    if (!solve_column(a, &xyz) || !solve_column(a, &ww)) return 0;
    for (int r = 0; r < rows; ++r) {
      const double weight = ww[static_cast<std::size_t>(r)].x;
      // Interpolated weights can fall to zero or below even when all row weights are positive, and
      // the division needs a positive one. The negated test also refuses NaN. Columns already
      // solved stay overwritten, so after a 0 the net is of no further use.
      if (!(weight > 0)) return 0;
      const HPOINT& h = xyz[static_cast<std::size_t>(r)];
      const D_POINT q{h.x / weight, h.y / weight, h.z / weight};
      hpoint_from_point(net(r, c), &q, weight);
    }
  }
  return 1;
}

int skin_surface_build(ENT_HEADER* const* sections, const D_POINT* starts, int count, int first_number,
                       int second_number, int all_closed, int unused, int close, ENT_HEADER** out) {
  (void)unused;
  *out = nullptr;
  mat4_identity(&surf_state.construction_frame);
  surf_state.poly_counter = -32767;
  if (count < 2) return 0;
  std::vector<ENT_HEADER*> splines;
  BARR records{};
  SURF_BUILDER w{};
  SURF_DEF def{};
  SURF_GRID grid{};
  // Every exit from here on goes through done, which frees all five holders, filled or not; that
  // is why they start zeroed.
  const auto done = [&](int result) {
    surf_grid_free(&grid);
    surf_record_free(&def);
    surf_work_free(&w);
    curve_records_free(&records);
    splines_free(&splines);
    return result;
  };
  const int du = std::clamp(first_number, 2, 9);
  // The cross degree cannot exceed count - 1: with 3 sections a requested 5 becomes 2.
  const int dv = std::clamp(second_number, 1, std::min(9, count - 1));
  if (!curves_to_splines(sections, count, &splines) || !splines_to_records(splines.data(), count, du, &records))
    return done(0);
  splines_free(&splines);
  std::vector<D_POINT> seams;
  if (starts) {
    seams.assign(starts, starts + count);
    if (!curves_align_seams(sections, &records, seams.data())) return done(0);
  }
  const int closed = all_closed && close;
  // The order matters: rows must be compatible before they can share a net, and the columns must
  // be solved before the net is recorded or tessellated. The first failure skips the rest.
  if (!splines_make_compatible(&records) || !surf_work_alloc(1, du, dv, SURF_NET, &w) ||
      !surf_net_from_rows(&w, 0x10, &records, closed) || !surf_interpolate_columns(all_closed, 1, &w) ||
      !surf_work_to_record(&w, &def) || !surf_grid_init(&grid, 2) || !surf_tessellate(&w, &grid))
    return done(0);
  // The body is built while the argument is evaluated, so before done frees the definition and
  // grid it reads.
  return done(surf_body_from_grid(&def, &grid, closed, out));
}
