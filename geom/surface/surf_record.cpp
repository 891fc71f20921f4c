/*
 * Moves spline surfaces between their stored definition (SURF_DEF), the working builder
 * (SURF_BUILDER), sampled grids and finished bodies. Definitions are unpacked into a builder,
 * which is sampled row by row into a SURF_GRID, and the grid becomes a body that carries its
 * definition. Ruled surfaces reach the same path from two curves, turned into splines, then curve
 * records, then the two rows of a net. Stored points and grids are in the frame
 * surf_state.construction_frame while the builder works in world coordinates, so that frame must
 * be set before any of these steps.
 */
#include "geom/surface/surf_record.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/msg/msg.h"
#include "geom/curves/spline_restructure.h"
#include "geom/kernel/arc_frame.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/curve_to_spline.h"
#include "geom/model/o_group.h"
#include "geom/model/o_record.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_types.h"
#include "geom/solid/cntr_assemble.h"
#include "geom/solid/cntr_set.h"
#include "geom/solid/face_split.h"
#include "geom/surface/surf_faces.h"

namespace {

// The most vertices a face of a contour record holds before it is cut.
constexpr int kCapVertexLimit = 250;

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

// The degrees must equal those the builder was allocated for, since its knot arrays were sized by
// them. Each direction needs at least degree + 1 points, and the point total must be exactly the
// product of the two counts.
bool sr_fits(const SURF_DEF* r, const SURF_BUILDER* w) {
  return (r->flags & SURF_DEF_NET) && r->points && r->knots && r->params && r->du == w->du && r->dv == w->dv &&
         r->nu >= r->du + 1 && r->nv >= r->dv + 1 && r->nu <= SURF_PARAMS_MAX && r->nv <= SURF_PARAMS_MAX &&
         r->n == r->nu * r->nv;
}

}  // namespace

// The builder must already have its arrays, from surf_work_alloc, and an empty net. World points
// are kept alongside the homogeneous ones so that the borders can be tested for collapse by
// distance. Closed bits are added to the flags and none is cleared, so they should not be set
// beforehand.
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
      // Each direction has one list of parameters for the whole net, so u is read along the first
      // row and v down the first column; the values stored with the other points are not used.
      if (i == 0) w->u_params[j] = r->params[k].u;
      if (j == 0) w->v_params[i] = r->params[k].v;
    }
  w->nu = static_cast<std::int16_t>(nu);
  w->nv = static_cast<std::int16_t>(nv);
  std::uint16_t edges = 0;
  // Step 1 follows a row and step nu a column. In a net of 4 by 3 the last row starts at point 8
  // and the last column at point 3.
  if (sr_collapsed(world, 0, 1, nu)) edges |= SURF_POLE_FIRST_ROW;
  if (sr_collapsed(world, (nv - 1) * nu, 1, nu)) edges |= SURF_POLE_LAST_ROW;
  if (sr_collapsed(world, 0, nu, nv)) edges |= SURF_POLE_FIRST_COL;
  if (sr_collapsed(world, nu - 1, nu, nv)) edges |= SURF_POLE_LAST_COL;
  w->flags2 = edges;
  w->u_knot_count = static_cast<std::int16_t>(nu + r->du + 1);
  w->v_knot_count = static_cast<std::int16_t>(nv + r->dv + 1);
  std::memcpy(w->u_knots, r->knots, static_cast<std::size_t>(w->u_knot_count) * sizeof(double));
  // Both knot lists lie in one array, the second straight after the first: with nu = 4 and du = 3
  // there are 8 knots for u, and those for v begin at index 8.
  std::memcpy(w->v_knots, r->knots + w->u_knot_count, static_cast<std::size_t>(w->v_knot_count) * sizeof(double));
  w->reserved = r->reserved;
  if (r->flags & SURF_DEF_CLOSED_FIRST) w->flags |= SURF_CLOSED_FIRST;
  if (r->flags & SURF_DEF_CLOSED_SECOND) w->flags |= SURF_CLOSED_SECOND;
  return 1;
}

// Overwrites the builder without releasing anything, so it must not own storage on entry. On
// failure what was allocated here has been freed again; on success the caller has to free it with
// surf_work_free.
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
  // The grid receives the Cartesian control points, one for each control, and not samples of the
  // surface.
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

// Emits one grid line at v, from parameter u_from to u_to inclusive. Each interval gives its start
// and nu_extra points between, and leaves its end to the next one, so no point comes twice: from 0
// to 0.3 with two extra points the interval gives 0, 0.1 and 0.2. GRID_DOWN_FLAG2 marks the points
// that lie on control parameters, and back takes the samples into the construction frame.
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

// Samples the net between two pairs of control parameters, both ends included. An empty or
// reversed range is refused, as the last interval has to exist. A failed sample returns 0 with the
// grid partly filled, and it stays the caller's to free.
int surf_tessellate_range(const SURF_BUILDER* w, SURF_GRID* grid, int nu_extra, int nv_extra, int u_from, int u_to,
                          int v_from, int v_to) {
  if (u_from < 0 || v_from < 0 || u_from >= u_to || v_from >= v_to || u_to >= w->nu || v_to >= w->nv ||
      nu_extra < 0 || nv_extra < 0)
    return 0;
  // Four intervals with two extra points each make 4 * 3 + 1 = 13 columns. The products are formed
  // in 64 bits, so that surf_grid_fits judges the true size before it is narrowed to 16 bits.
  const std::int64_t cols = static_cast<std::int64_t>(u_to - u_from) * (nu_extra + 1) + 1;
  const std::int64_t rows = static_cast<std::int64_t>(v_to - v_from) * (nv_extra + 1) + 1;
  if (!surf_grid_fits(rows, cols)) return 0;
  MAT4 back;
  if (!mat4_invert(&surf_state.construction_frame, &back)) return 0;
  grid->cols = static_cast<std::int16_t>(cols);
  // Counted up as each line is finished, so that rows tells how many complete lines the grid
  // holds.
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

// Gives the samples as plain rows of points; spans holds the first and last index along u, then
// along v. A failure leaves the result empty.
int surf_sample_rows(const SURF_BUILDER* w, std::vector<std::vector<D_POINT>>* rows, int nu_extra, int nv_extra,
                     const int spans[4]) {
  rows->clear();
  // With degree 1 both ways the control points are on the surface themselves, so they are returned
  // as they are and the extra counts are ignored. Here a span may be a single index, which the
  // sampled path refuses.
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
  // An element size of zero means the array was never set up, so a zeroed BARR may be passed. The
  // reset at the end makes a second call do nothing, which lets clean-up code call this without
  // keeping track.
  if (!records->element_size) return;
  for (std::int32_t i = 0; i < records->count; ++i) spline_free(static_cast<SPLINE*>(barr_at(records, i)));
  barr_free(records);
  *records = BARR{};
}

// Reads each spline object into a record and raises it to the given degree; a higher degree fails,
// since it cannot be lowered without changing the curve. The result is all or nothing: one bad
// entry frees the records made so far.
int splines_to_records(ENT_HEADER* const* splines, int count, int degree, BARR* records) {
  *records = BARR{};
  if (!barr_init(records, sizeof(SPLINE))) return 0;
  for (int i = 0; i < count; ++i) {
    SPLINE s{};
    const ENT_HEADER* e = splines[i];
    bool ok = e && e->type == OT_SPLINE && spline_from_object_data(ent_data_as<SPLINE_DATA>(e), &s) &&
              s.knot_count == s.ctrl_count + s.degree + 1;
    if (ok && s.degree != degree) ok = s.degree < degree && spline_raise_degree(&s, degree);
    // Once appended, the curve's storage belongs to the array and is released by
    // curve_records_free. If the append fails it still belongs to s.
    if (!ok || !barr_append(records, &s)) {
      spline_free(&s);
      curve_records_free(records);
      return 0;
    }
  }
  return 1;
}

// Makes each record one row of the net. Knots and parameters come from the first record for all
// rows, and the others are compared by control count and degree alone, so the records must have
// been brought to common knots beforehand. The checks come before the old net is emptied. Knots
// and parameters of the second direction are left for the caller to fill in.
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
  // The knots of a straight line between the two rows: v = 0 lies on the first curve and v = 1 on
  // the second. With equal weights, v = 0.25 mixes three quarters of the first with one quarter of
  // the second.
  const double knots[4] = {0, 0, 1, 1};
  std::memcpy(w->v_knots, knots, sizeof knots);
  w->v_knot_count = 4;
  w->v_params[0] = 0;
  w->v_params[1] = 1;
  w->u_knot_count = static_cast<std::int16_t>(w->nu + w->du + 1);
  return 1;
}

namespace {

// A Spline object of the control points (Cartesian, with weights), knots and degree.
ENT_HEADER* sr_spline_object(int degree, const std::vector<D_POINT>& pts, const std::vector<double>& weights,
                             const std::vector<double>& knots) {
  const int n = static_cast<int>(pts.size());
  SPLINE sp;
  if (!spline_init(degree, SPL_RATIONAL, &sp, n + 2)) return nullptr;
  for (int i = 0; i < n; ++i) {
    hpoint_from_point(&sp.ctrl[i], &pts[static_cast<std::size_t>(i)], weights[static_cast<std::size_t>(i)]);
    double g = 0;  // the control point's parameter: the mean of its degree knots
    // For degree 2 with knots 0 0 0 1 1 1 the parameters come out as 0, 0.5 and 1. The sum starts
    // at knot i + 1, leaving out the first knot of each control's range.
    for (int k = 1; k <= degree; ++k) g += knots[static_cast<std::size_t>(i + k)];
    sp.params[i] = g / degree;
  }
  for (std::size_t k = 0; k < knots.size(); ++k) sp.knots[k] = knots[k];
  sp.ctrl_count = static_cast<std::int16_t>(n);
  sp.knot_count = static_cast<std::int16_t>(knots.size());
  ENT_HEADER* e = obj_alloc(OT_SPLINE);
  if (e && !spline_to_object_data(&sp, ent_data_as<SPLINE_DATA>(e))) {
    obj_destroy(e, nullptr);
    e = nullptr;
  }
  spline_free(&sp);
  return e;
}

// Builds an exact rational spline of degree 2 from pieces of at most a quarter turn. Neighbouring
// pieces share their end control: a full circle takes 4 pieces, 9 controls and 3 + 6 + 3 = 12
// knots. An arc that yields no local matrix gives null.
ENT_HEADER* sr_arc_spline(const ENT_HEADER* c) {
  ARC_EVAL eval;
  const bool arc = c->type == OT_ARC;
  if (arc_local_matrix(&eval, ent_data_as<CIRCLE_DATA>(c), arc ? 1 : 0, geo_tolerance) <= 0) return nullptr;
  const double r = eval.local.radius;
  const double a0 = arc ? eval.local.start_angle : 0, sweep = arc ? eval.local.sweep : GEO_TWO_PI;
  // The small allowance keeps a sweep that rounding has put a hair above a quarter turn from
  // costing another piece. A very short arc still gets one.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (GEO_PI / 2) - 1e-9)));
  const double step = sweep / pieces, half = std::cos(step / 2);
  std::vector<D_POINT> pts;
  std::vector<double> weights, knots = {0, 0, 0};
  const auto at = [&](double a, double scale) {
    const D_POINT local{r * scale * std::cos(a), r * scale * std::sin(a), 0};
    D_POINT p;
    mat4_xform_point(&eval.to_world, &local, &p);
    return p;
  };
  pts.push_back(at(a0, 1));
  weights.push_back(1);
  for (int k = 0; k < pieces; ++k) {
    const double a = a0 + k * step;
    // The middle control lies where the tangents at both ends meet, at r / cos(step / 2), and has
    // the cosine as its weight. For a quarter turn that is about 1.414 r with weight 0.707.
    pts.push_back(at(a + step / 2, 1 / half));
    weights.push_back(half);
    pts.push_back(at(a + step, 1));
    weights.push_back(1);
    // A double knot where two pieces meet makes the curve pass through their shared control; four
    // pieces give 0.25, 0.5 and 0.75 twice each.
    if (k + 1 < pieces) knots.insert(knots.end(), 2, double(k + 1) / pieces);
  }
  knots.insert(knots.end(), 3, 1.0);
  return sr_spline_object(2, pts, weights, knots);
}

// Returns a new spline object which the caller has to destroy, or null for a missing curve, a line
// of no length or a type with no conversion. The source curve is not changed into the result, even
// when it is a spline already.
ENT_HEADER* sr_curve_spline(const ENT_HEADER* c) {
  if (!c) return nullptr;
  // A path, or a curve to be run the other way, as the object walk runs it. A
  // line goes the same way: as a record of degree 1 its net sampled to one point a row.
  if (c->type == OT_LINE) {
    const auto* l = ent_data_as<LINE_DATA>(c);
    if (vec3_equal_tol(&l->start, &l->end, geo_tolerance)) return nullptr;
  }
  // The cases below read the stored data without looking at the reversed flag, so a curve that
  // carries it has to be converted here, or it would run the wrong way.
  if (c->type == OT_PATH || c->type == OT_LINE || (c->flags2 & ENT2_REVERSED_PATH)) {
    ENT_HEADER* e = nullptr;
    return curve_to_spline_object(const_cast<ENT_HEADER*>(c), &e) ? e : nullptr;
  }
  switch (c->type) {
    case OT_LINE: {
      const auto* l = ent_data_as<LINE_DATA>(c);
      if (vec3_equal_tol(&l->start, &l->end, geo_tolerance)) return nullptr;
      return sr_spline_object(1, {l->start, l->end}, {1, 1}, {0, 0, 1, 1});
    }
    case OT_ARC:
    case OT_CIRCLE:
      return sr_arc_spline(c);
    case OT_SPLINE: {
      SPLINE sp{};
      ENT_HEADER* e = nullptr;
      if (spline_from_object_data(ent_data_as<SPLINE_DATA>(c), &sp) && (e = obj_alloc(OT_SPLINE)) &&
          !spline_to_object_data(&sp, ent_data_as<SPLINE_DATA>(e))) {
        obj_destroy(e, nullptr);
        e = nullptr;
      }
      // The kind is carried over by hand from the source, after the trip through a curve record.
      if (e) ent_data_as<SPLINE_DATA>(e)->kind = ent_data_as<SPLINE_DATA>(c)->kind;
      spline_free(&sp);
      return e;
    }
    default:
      return nullptr;
  }
}

}  // namespace

void splines_free(std::vector<ENT_HEADER*>* splines) {
  for (ENT_HEADER* e : *splines) obj_destroy(e, nullptr);
  splines->clear();
}

// The new objects are gathered apart and appended to out when all have succeeded. A failure
// destroys them and leaves out as it was, so objects already in it are not at risk.
int curves_to_splines(ENT_HEADER* const* curves, int count, std::vector<ENT_HEADER*>* out) {
  std::vector<ENT_HEADER*> made;
  for (int i = 0; i < count; ++i) {
    ENT_HEADER* e = sr_curve_spline(curves[i]);
    if (!e) {
      splines_free(&made);
      return 0;
    }
    made.push_back(e);
  }
  out->insert(out->end(), made.begin(), made.end());
  return 1;
}

// An open surface goes straight to surf_body_make. A closed one becomes a solid: the grid gives
// the side faces, its first and last rows each give an end face, and the set is grouped into one
// object that then receives the definition. Neither def nor grid is freed here.
int surf_body_from_grid(SURF_DEF* def, SURF_GRID* grid, int closed, ENT_HEADER** out) {
  *out = nullptr;
  if (!closed) {
    *out = surf_body_make(def, grid);
    return *out ? 1 : 0;
  }
  CNTR_SET set{};
  if (!cntr_set_init(&set)) return 0;
  CNTR* cap = nullptr;
  const auto failed = [&] {
    cntr_set_make_bodies(&set, 2, 0, nullptr, nullptr);
    cntr_free(&cap);
    return 0;
  };
  if (!grid_to_cntr_set_quads(&set, &surf_state.poly_counter, grid, 0.0)) return failed();
  // The end faces come after the sides and continue the same id counter. The record is made anew
  // for each end, so the first is freed when the second begins.
  for (int row : {grid->rows - 1, 0}) {
    cntr_free(&cap);
    cap = cntr_new(CNTR_TYPE_FULL, CNTR_PIECE_VERTS, CNTR_PIECE_EDGES, CNTR_PIECE_RINGS, CNTR_PIECE_FACES, 1);
    if (!cap) return failed();
    std::vector<D_POINT> ring;
    // On a closed grid the first and last columns are the same points, so column 0 is left out to
    // keep each ring point single.
    for (int col = 1; col < grid->cols; ++col) ring.push_back(surf_grid_at(grid, row, col)->p);
    if (!surf_face_from_rings(cap, {ring})) return failed();
    // A long end is cut into faces the contour records can hold.
    const bool long_cap = static_cast<int>(ring.size()) > kCapVertexLimit;
    if (long_cap ? !cntr_split_long_loops(cap, &set, &surf_state.poly_counter) : !surf_face_add(cap, &set))
      return failed();
  }
  cntr_free(&cap);
  if (obj_pick_and_group(&set, out) <= 0) return 0;
  // A body without its definition could not be edited as a surface later, so it is destroyed when
  // the definition cannot be attached.
  if (!surf_record_write(*out, def)) {
    obj_destroy(*out, nullptr);
    *out = nullptr;
    return 0;
  }
  return 1;
}

// Makes the surface in one chain: curves to splines, splines to records of one degree, seams
// aligned if starts are given, knots made common, then net, definition, grid and body. Every exit
// after the set-up goes through done, which frees the work data; the body in out is all that
// remains.
int ruled_surface_build(ENT_HEADER* const curves[2], const D_POINT* starts, int d1, int d2, int closed1, int closed2,
                        ENT_HEADER** out) {
  *out = nullptr;
  // With an identity frame the grid and the stored points are plain world coordinates.
  mat4_identity(&surf_state.construction_frame);
  surf_state.poly_counter = -32767;
  std::vector<ENT_HEADER*> splines;
  BARR records{};
  SURF_BUILDER w{};
  SURF_DEF def{};
  SURF_GRID grid{};
  const auto done = [&](int result) {
    surf_grid_free(&grid);
    surf_record_free(&def);
    surf_work_free(&w);
    curve_records_free(&records);
    splines_free(&splines);
    return result;
  };
  int du = std::max(d1, d2);
  if (du < 1 || !curves_to_splines(curves, 2, &splines)) return done(0);
  // A curve whose spline is of a higher degree (a line comes as one) sets the
  // degree: records are raised to it, never lowered.
  for (ENT_HEADER* e : splines) du = std::max<int>(du, ent_data_as<SPLINE_DATA>(e)->degree);
  if (!splines_to_records(splines.data(), 2, du, &records)) return done(0);
  // The records have their own data by now. The list is emptied too, so the second call from done
  // finds nothing to destroy.
  splines_free(&splines);
  std::vector<D_POINT> seams;
  if (starts) {
    // The alignment writes the points it found back into its array, so it works on a copy and the
    // caller's starts stay unchanged.
    seams.assign(starts, starts + 2);
    if (!curves_align_seams(curves, &records, seams.data())) return done(0);
  }
  // One open curve makes the whole surface open, even if the other is closed.
  const int closed = closed1 && closed2;
  // The order matters: the records must share knots and control count before ruled_net stacks
  // them, and the definition is written from the finished net. The first failing step stops the
  // chain.
  if (!surf_work_alloc(1, du, 1, SURF_NET, &w) || !splines_make_compatible(&records) ||
      !ruled_net(&w, &records, closed) || !surf_work_to_record(&w, &def) || !surf_grid_init(&grid, 2) ||
      !surf_tessellate(&w, &grid))
    return done(0);
  return done(surf_body_from_grid(&def, &grid, closed, out));
}

// Looks on each curve for the parameter nearest its wanted start, first by coarse sampling and
// then by narrowing, and cuts the record there. Curves without bit 0x10 in their kind, or that
// begin at the start already, are passed over. A failure part way leaves earlier records already
// changed, and the caller still frees them all.
int curves_align_seams(ENT_HEADER* const* objects, BARR* records, D_POINT* starts) {
  for (std::int32_t i = 0; i < records->count; ++i) {
    auto* s = static_cast<SPLINE*>(barr_at(records, i));
    std::uint16_t kind = 0;
    if (!geo_curve_endpoints(objects[i], &kind)) return 0;
    D_POINT first;
    if (!spline_eval_point(s, s->degree, 0, &first)) return 0;
    if (!(kind & 0x10) || vec3_equal_tol(&first, &starts[i], geo_tolerance)) continue;
    // The nearest of 60 samples an interval between control-point parameters.
    double best = 1e35, t = 0;
    const auto distance = [&](double u, D_POINT* p) {
      return spline_eval_point(s, s->degree, u, p) ? vec3_distance(p, &starts[i]) : 1e35;
    };
    for (int k = 0; k + 1 < s->ctrl_count; ++k) {
      const double a = s->params[k], b = s->params[k + 1];
      // An interval between equal parameters has no length and is skipped. Its upper end is not
      // sampled, because the next interval begins with it.
      for (int step = 0; step < 60 && b > a; ++step) {
        const double u = a + (b - a) * step / 60;
        D_POINT p;
        const double d = distance(u, &p);
        if (d < best) best = d, t = u;
      }
    }
    // Refined between the neighbouring samples (the distance is unimodal there).
    const double h = 1.0 / (60.0 * std::max(1, s->ctrl_count - 1));
    double lo = std::max(0.0, t - h), hi = std::min(1.0, t + h);
    // Each pass drops the third of the range next to the worse of two inner points. After 60
    // passes about 3e-11 of the starting width is left.
    for (int k = 0; k < 60; ++k) {
      const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
      D_POINT p;
      if (distance(m1, &p) <= distance(m2, &p))
        hi = m2;
      else
        lo = m1;
    }
    t = (lo + hi) / 2;
    // The wanted start is replaced by the point found on the curve, taken before the parameter is
    // rounded.
    if (!spline_eval_point(s, s->degree, t, &starts[i])) return 0;
    // Rounded to thousandths, so 0.33349 becomes 0.333. A value that lands on 0 or 1 means the
    // seam is at the curve's own end, and no cut is made.
    t = std::floor(1000 * t + 0.5) / 1000;
    if (t <= 0 || t >= 1) continue;
    SPLINE head{}, tail{}, joined{};
    // The joined curve is reparametrized to run from 0 to 1 again, as the evaluations and cuts
    // here expect. The steps stop at the first failure, and the two halves are freed either way.
    const bool ok = spline_sub_curve(s, 0, t, &head) && spline_sub_curve(s, t, 1, &tail) &&
                    spline_join(&head, &tail, &joined) &&
                    spline_reparametrize(joined.ctrl_count, joined.knot_count, 0, 1, joined.degree, joined.knots,
                                         joined.ctrl, joined.params);
    spline_free(&head);
    spline_free(&tail);
    if (!ok) {
      spline_free(&joined);
      return 0;
    }
    // The old curve is released before the new one takes its slot; from then on joined's storage
    // belongs to the records array.
    spline_free(s);
    *s = joined;
  }
  return 1;
}

// Holds the dialogue that surf_edit calls. While none is set, an edit ends with 0 and makes no
// body.
SURF_EDIT_SEAMS surf_edit_seams;

// Uses up the record's contents on every path. Result 3 from the dialogue means a new body is
// wanted: the record is then filled again from the edited builder and stays filled for the caller.
// Any other result is passed on with the record freed and out null.
int surf_edit(SURF_DEF* record, ENT_HEADER** out) {
  // A definition another program made is edited as a net of its own kind.
  constexpr int kForeignNet = 0x0008;
  *out = nullptr;
  SURF_BUILDER w{};
  if (!surf_work_alloc(1, record->du, record->dv, (record->flags & SURF_DEF_OWN) ? SURF_NET : kForeignNet, &w)) {
    msg_show(13012, nullptr, 0);
    surf_record_free(record);
    return 0;
  }
  const int filled = surf_record_to_work(record, &w) && surf_eval_grid(&w);
  // The builder has its own copy of everything by now, and the same record is needed empty to take
  // the edited surface later.
  surf_record_free(record);
  if (!filled) {
    surf_work_free(&w);
    return 0;
  }
  const int result = surf_edit_seams.dialogue ? surf_edit_seams.dialogue(&w) : 0;
  if (result != 3) {
    surf_work_free(&w);
    return result;
  }
  SURF_GRID grid{};
  if (surf_work_to_record(&w, record) && surf_grid_init(&grid, 2) && surf_tessellate(&w, &grid))
    *out = surf_body_make(record, &grid);
  surf_grid_free(&grid);
  surf_work_free(&w);
  // Covers a failure in any step above, since out is set by the last one alone; a record that was
  // filled again must not be left behind.
  if (!*out) {
    surf_record_free(record);
    return 0;
  }
  return 3;
}
