#include "geom/surface/surf_record.h"

#include <cstring>

#include "geom/curves/spline_restructure.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_types.h"

namespace {

// The point of a definition at (row i, column j) in world coordinates.
D_POINT sr_world(const SURF_DEF* r, int i, int j) {
  D_POINT p;
  mat4_xform_point(&surf_state.construction_frame, &r->points[i * r->nu + j], &p);
  return p;
}

// 1 when the n points from first, step apart in the grid, all coincide in turn.
bool sr_collapsed(const std::vector<D_POINT>& pts, int first, int step, int n) {
  for (int k = 1; k < n; ++k)
    if (!vec3_equal_tol(&pts[static_cast<std::size_t>(first + (k - 1) * step)],
                        &pts[static_cast<std::size_t>(first + k * step)], geo_tolerance))
      return false;
  return true;
}

bool sr_fits(const SURF_DEF* r, const SURF_BUILDER* w) {
  return (r->flags & SURF_DEF_NET) && r->points && r->knots && r->params && r->du == w->du && r->dv == w->dv &&
         r->nu >= r->du + 1 && r->nv >= r->dv + 1 && r->nu <= SURF_PARAMS_MAX && r->nv <= SURF_PARAMS_MAX &&
         r->n == r->nu * r->nv;
}

}  // namespace

int surf_record_to_work(const SURF_DEF* r, SURF_BUILDER* w) {
  w->u_density = r->u_density;
  w->v_density = r->v_density;
  if (w->ctrl.count > 0) {
    surf_error_message(4);
    return 0;
  }
  if (!sr_fits(r, w)) {
    surf_error_message(5);
    return 0;
  }
  const int nu = r->nu, nv = r->nv;
  std::vector<D_POINT> world(static_cast<std::size_t>(r->n));
  for (int i = 0; i < nv; ++i)
    for (int j = 0; j < nu; ++j) {
      const int k = i * nu + j;
      world[static_cast<std::size_t>(k)] = sr_world(r, i, j);
      HPOINT h;
      hpoint_from_point(&h, &world[static_cast<std::size_t>(k)], r->params[k].w);
      if (!barr_append(&w->ctrl, &h)) {
        barr_truncate(&w->ctrl, 0);
        return 0;
      }
      if (i == 0) w->u_params[j] = r->params[k].u;
      if (j == 0) w->v_params[i] = r->params[k].v;
    }
  w->nu = static_cast<std::int16_t>(nu);
  w->nv = static_cast<std::int16_t>(nv);
  std::uint16_t edges = 0;
  if (sr_collapsed(world, 0, 1, nu)) edges |= SURF_POLE_FIRST_ROW;
  if (sr_collapsed(world, (nv - 1) * nu, 1, nu)) edges |= SURF_POLE_LAST_ROW;
  if (sr_collapsed(world, 0, nu, nv)) edges |= SURF_POLE_FIRST_COL;
  if (sr_collapsed(world, nu - 1, nu, nv)) edges |= SURF_POLE_LAST_COL;
  w->flags2 = edges;
  w->u_knot_count = static_cast<std::int16_t>(nu + r->du + 1);
  w->v_knot_count = static_cast<std::int16_t>(nv + r->dv + 1);
  std::memcpy(w->u_knots, r->knots, static_cast<std::size_t>(w->u_knot_count) * sizeof(double));
  std::memcpy(w->v_knots, r->knots + w->u_knot_count, static_cast<std::size_t>(w->v_knot_count) * sizeof(double));
  w->reserved = r->reserved;
  if (r->flags & SURF_DEF_CLOSED_FIRST) w->flags |= SURF_CLOSED_FIRST;
  if (r->flags & SURF_DEF_CLOSED_SECOND) w->flags |= SURF_CLOSED_SECOND;
  return 1;
}

int surf_record_load(const SURF_DEF* r, SURF_BUILDER* w) {
  *w = SURF_BUILDER{};
  if (!(r->flags & SURF_DEF_OWN) || !(r->flags & SURF_DEF_NET)) {
    surf_error_message(5);
    return 0;
  }
  if (!surf_work_alloc(1, r->du, r->dv, SURF_NET, w)) return 0;
  if (!surf_record_to_work(r, w)) {
    surf_work_free(w);
    return 0;
  }
  for (int k = 0; k < r->n; ++k) {
    D_POINT p;
    hpoint_to_point(static_cast<const HPOINT*>(barr_at(&w->ctrl, k)), &p, nullptr);
    if (!barr_append(&w->grid, &p)) {
      surf_work_free(w);
      return 0;
    }
  }
  return 1;
}

int surf_sample_row(const SURF_BUILDER* w, SURF_GRID* grid, double v, std::uint16_t line_flag, int nu_extra,
                    int u_from, int u_to, const MAT4* back) {
  const auto emit = [&](double u, std::uint16_t flags) {
    D_POINT s, p;
    if (!surf_point(w, u, v, &s)) return false;
    mat4_xform_point(back, &s, &p);
    return surf_grid_append(grid, p, flags, 0) != 0;
  };
  for (int j = u_from; j < u_to; ++j) {
    const double u0 = w->u_params[j], u1 = w->u_params[j + 1];
    if (!emit(u0, static_cast<std::uint16_t>(line_flag | GRID_DOWN_FLAG2))) return 0;
    for (int k = 1; k <= nu_extra; ++k)
      if (!emit(u0 + k * (u1 - u0) / (nu_extra + 1), line_flag)) return 0;
  }
  return emit(w->u_params[u_to], static_cast<std::uint16_t>(line_flag | GRID_DOWN_FLAG2)) ? 1 : 0;
}

int surf_tessellate_range(const SURF_BUILDER* w, SURF_GRID* grid, int nu_extra, int nv_extra, int u_from, int u_to,
                          int v_from, int v_to) {
  if (u_from < 0 || v_from < 0 || u_from >= u_to || v_from >= v_to || u_to >= w->nu || v_to >= w->nv ||
      nu_extra < 0 || nv_extra < 0)
    return 0;
  const std::int64_t cols = static_cast<std::int64_t>(u_to - u_from) * (nu_extra + 1) + 1;
  const std::int64_t rows = static_cast<std::int64_t>(v_to - v_from) * (nv_extra + 1) + 1;
  if (!surf_grid_fits(rows, cols)) return 0;
  MAT4 back;
  if (!mat4_invert(&surf_state.construction_frame, &back)) return 0;
  grid->cols = static_cast<std::int16_t>(cols);
  grid->rows = 0;
  const auto line = [&](double v, std::uint16_t flag) {
    if (!surf_sample_row(w, grid, v, flag, nu_extra, u_from, u_to, &back)) return false;
    ++grid->rows;
    return true;
  };
  for (int i = v_from; i < v_to; ++i) {
    const double v0 = w->v_params[i], v1 = w->v_params[i + 1];
    if (!line(v0, GRID_RIGHT_FLAG2)) return 0;
    for (int k = 1; k <= nv_extra; ++k)
      if (!line(v0 + k * (v1 - v0) / (nv_extra + 1), 0)) return 0;
  }
  return line(w->v_params[v_to], GRID_RIGHT_FLAG2) ? 1 : 0;
}

int surf_tessellate(const SURF_BUILDER* w, SURF_GRID* grid) {
  return surf_tessellate_range(w, grid, w->u_density, w->v_density, 0, w->nu - 1, 0, w->nv - 1);
}

int surf_sample_rows(const SURF_BUILDER* w, std::vector<std::vector<D_POINT>>* rows, int nu_extra, int nv_extra,
                     const int spans[4]) {
  rows->clear();
  if (w->du == 1 && w->dv == 1) {
    if (spans[0] < 0 || spans[2] < 0 || spans[0] > spans[1] || spans[2] > spans[3] || spans[1] >= w->nu ||
        spans[3] >= w->nv || w->ctrl.count < w->nu * w->nv)
      return 0;
    for (int i = spans[2]; i <= spans[3]; ++i) {
      std::vector<D_POINT>& row = rows->emplace_back();
      for (int j = spans[0]; j <= spans[1]; ++j)
        hpoint_to_point(static_cast<const HPOINT*>(barr_at(&w->ctrl, i * w->nu + j)), &row.emplace_back(), nullptr);
    }
    return 1;
  }
  SURF_GRID grid{};
  if (!surf_grid_init(&grid, 2)) return 0;
  const int ok = surf_tessellate_range(w, &grid, nu_extra, nv_extra, spans[0], spans[1], spans[2], spans[3]);
  if (ok)
    for (int i = 0; i < grid.rows; ++i) {
      std::vector<D_POINT>& row = rows->emplace_back();
      for (int j = 0; j < grid.cols; ++j) row.push_back(surf_grid_at(&grid, i, j)->p);
    }
  surf_grid_free(&grid);
  return ok;
}

void curve_records_free(BARR* records) {
  if (!records->element_size) return;
  for (std::int32_t i = 0; i < records->count; ++i) spline_free(static_cast<SPLINE*>(barr_at(records, i)));
  barr_free(records);
  *records = BARR{};
}

int splines_to_records(ENT_HEADER* const* splines, int count, int degree, BARR* records) {
  *records = BARR{};
  if (!barr_init(records, sizeof(SPLINE))) return 0;
  for (int i = 0; i < count; ++i) {
    SPLINE s{};
    const ENT_HEADER* e = splines[i];
    bool ok = e && e->type == OT_SPLINE && spline_from_object_data(ent_data_as<SPLINE_DATA>(e), &s) &&
              s.knot_count == s.ctrl_count + s.degree + 1;
    if (ok && s.degree != degree) ok = s.degree < degree && spline_raise_degree(&s, degree);
    if (!ok || !barr_append(records, &s)) {
      spline_free(&s);
      curve_records_free(records);
      return 0;
    }
  }
  return 1;
}

int surf_net_from_rows(SURF_BUILDER* w, int bits, const BARR* records, int closed) {
  if (records->count < 1 || records->count > SURF_PARAMS_MAX) return 0;
  const auto* first = static_cast<const SPLINE*>(barr_at(records, 0));
  const int nu = first->ctrl_count;
  if (first->degree != w->du || nu > SURF_PARAMS_MAX || first->knot_count != nu + w->du + 1) return 0;
  for (std::int32_t i = 1; i < records->count; ++i) {
    const auto* s = static_cast<const SPLINE*>(barr_at(records, i));
    if (s->ctrl_count != nu || s->degree != first->degree) return 0;
  }
  barr_truncate(&w->ctrl, 0);
  for (std::int32_t i = 0; i < records->count; ++i) {
    const auto* s = static_cast<const SPLINE*>(barr_at(records, i));
    for (int j = 0; j < nu; ++j)
      if (!barr_append(&w->ctrl, &s->ctrl[j])) {
        barr_truncate(&w->ctrl, 0);
        return 0;
      }
  }
  w->flags = static_cast<std::uint16_t>(w->flags | bits | (closed ? SURF_CLOSED_FIRST : 0));
  std::memcpy(w->u_knots, first->knots, static_cast<std::size_t>(first->knot_count) * sizeof(double));
  std::memcpy(w->u_params, first->params, static_cast<std::size_t>(nu) * sizeof(double));
  w->u_knot_count = first->knot_count;
  w->nu = static_cast<std::int16_t>(nu);
  w->nv = static_cast<std::int16_t>(records->count);
  return 1;
}

int ruled_net(SURF_BUILDER* w, const BARR* records, int closed) {
  if (records->count != 2 || w->dv != 1 || !surf_net_from_rows(w, SURF_RULED, records, closed)) return 0;
  const double knots[4] = {0, 0, 1, 1};
  std::memcpy(w->v_knots, knots, sizeof knots);
  w->v_knot_count = 4;
  w->v_params[0] = 0;
  w->v_params[1] = 1;
  w->u_knot_count = static_cast<std::int16_t>(w->nu + w->du + 1);
  return 1;
}
