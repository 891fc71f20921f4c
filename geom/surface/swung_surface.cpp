/*
 * Multiplies the control nets of two splines into one surface and facets it into a body. The build
 * turns both curves into splines and then records, has swung_net fill the builder, and samples
 * that builder into a grid from which the body is made. A step runs only when the one before it
 * succeeded. The shared construction frame and piece counter are reset first, so values set there
 * by an earlier builder are lost.
 */
#include "geom/surface/swung_surface.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/containers/barr.h"
#include "geom/model/o_entity.h"
#include "geom/surface/surf_record.h"
#include "geom/surface/surf_state.h"

namespace {

// A single control point would meet itself and count as closed, hence the test for more than one.
bool swung_ends_meet(const SPLINE* s) {
  return s->ctrl_count > 1 && hpoint_distance(&s->ctrl[0], &s->ctrl[s->ctrl_count - 1]) < geo_tolerance;
}

}  // namespace

int swung_net(const SPLINE* P, const SPLINE* T, SURF_BUILDER* w, double s) {
  // Both limits are checked before the parameters are copied into the builder's arrays.
  if (P->ctrl_count < 2 || T->ctrl_count < 2 || P->ctrl_count > SURF_PARAMS_MAX || T->ctrl_count > SURF_PARAMS_MAX)
    return 0;
  if (!surf_work_alloc(1, P->degree, T->degree, SURF_NET, w)) return 0;
  if (swung_ends_meet(P)) w->flags |= SURF_CLOSED_FIRST;
  if (swung_ends_meet(T)) w->flags |= SURF_CLOSED_SECOND;
  D_POINT first, last;
  hpoint_to_point(&T->ctrl[0], &first, nullptr);
  hpoint_to_point(&T->ctrl[T->ctrl_count - 1], &last, nullptr);
  // The trajectory lies in the xy plane and the axis is y, so |x| alone is its distance from the
  // axis.
  if (std::fabs(first.x) < geo_angle_tolerance) w->flags2 |= 4;
  if (std::fabs(last.x) < geo_angle_tolerance) w->flags2 |= 8;
  std::memcpy(w->u_knots, P->knots, static_cast<std::size_t>(P->knot_count) * sizeof(double));
  std::memcpy(w->u_params, P->params, static_cast<std::size_t>(P->ctrl_count) * sizeof(double));
  std::memcpy(w->v_knots, T->knots, static_cast<std::size_t>(T->knot_count) * sizeof(double));
  std::memcpy(w->v_params, T->params, static_cast<std::size_t>(T->ctrl_count) * sizeof(double));
  w->u_knot_count = P->knot_count;
  w->v_knot_count = T->knot_count;
  barr_truncate(&w->ctrl, 0);
  for (int j = 0; j < T->ctrl_count; ++j) {
    D_POINT t;
    double wt = 1;
    hpoint_to_point(&T->ctrl[j], &t, &wt);
    // The profile runs in the inner loop, so net point (i, j) is stored at j * P->ctrl_count + i.
    for (int i = 0; i < P->ctrl_count; ++i) {
      D_POINT p;
      double wp = 1;
      hpoint_to_point(&P->ctrl[i], &p, &wp);
      // With s = 0.5, profile point (4, 0, 3) and trajectory point (2, 1), r is 2 and the net
      // point is (4, 2, 3). The profile's y and the trajectory's z do not enter.
      const double r = s * std::fabs(p.x);
      const D_POINT q{r * t.x, r * t.y, p.z};
      HPOINT h;
      hpoint_from_point(&h, &q, wp * wt);
      if (!barr_append(&w->ctrl, &h)) return 0;
    }
  }
  w->nu = P->ctrl_count;
  w->nv = T->ctrl_count;
  return 1;
}

ENT_HEADER* swung_surface_build(ENT_HEADER* profile, ENT_HEADER* trajectory, double m) {
  // Written as a negated comparison so that NaN is refused along with 0, before 1 / |m| is formed.
  if (!(std::fabs(m) > 0)) return nullptr;
  mat4_identity(&surf_state.construction_frame);
  surf_state.poly_counter = -32767;
  std::vector<ENT_HEADER*> splines;
  BARR p_rec{}, t_rec{};
  SURF_BUILDER w{};
  SURF_DEF def{};
  SURF_GRID grid{};
  ENT_HEADER* out = nullptr;
  ENT_HEADER* const curves[2] = {profile, trajectory};
  if (curves_to_splines(curves, 2, &splines)) {
    const int dp = ent_data_as<SPLINE_DATA>(splines[0])->degree, dt = ent_data_as<SPLINE_DATA>(splines[1])->degree;
    if (splines_to_records(&splines[0], 1, dp, &p_rec) && splines_to_records(&splines[1], 1, dt, &t_rec)) {
      const auto* P = static_cast<const SPLINE*>(barr_at(&p_rec, 0));
      const auto* T = static_cast<const SPLINE*>(barr_at(&t_rec, 0));
      // Set only when the profile closes and the trajectory stays open; when both close, or the
      // profile is open, it is 0.
      const int closed = (swung_ends_meet(P) && !swung_ends_meet(T)) ? 1 : 0;
      if (swung_net(P, T, &w, 1 / std::fabs(m)) && surf_work_to_record(&w, &def) && surf_grid_init(&grid, 2) &&
          surf_tessellate(&w, &grid))
        surf_body_from_grid(&def, &grid, closed, &out);
    }
  }
  // All the records start zeroed and are freed on success and failure alike, even those a failed
  // step never reached.
  surf_grid_free(&grid);
  surf_record_free(&def);
  surf_work_free(&w);
  curve_records_free(&p_rec);
  curve_records_free(&t_rec);
  splines_free(&splines);
  return out;
}
