/*
 * Builds bodies in two stages: points go row by row into a grid with edge flags, then the grid is
 * cut into pieces of a contour set and grouped into one object. The Coons part blends four
 * boundary lists. The pipe part places one ring at the start of the path; the walk then calls back
 * for its elements, which move the shared frame and append rings. Each element starts from the
 * frame the previous one left, so path order matters.
 */
#include "geom/surface/coons_pipe.h"

#include <cmath>
#include <utility>

#include "core/containers/barr.h"
#include "geom/curves/curve_sample.h"
#include "geom/kernel/arc_frame.h"
#include "geom/model/curve_collect.h"
#include "geom/model/o_group.h"
#include "geom/model/o_model.h"
#include "geom/model/o_walk.h"
#include "geom/model/path_joints.h"
#include "geom/solid/cntr_assemble.h"
#include "geom/surface/surf_collect.h"

namespace {

// State of one wall, passed through the walk by pointer. The frame accumulates: lines shift it and
// arcs rotate it, in each case before the ring is written.
struct cp_Pipe {
  double radius;     // R, positive
  int n;
  double step;       // 2π/n, negated for the inner wall
  SURF_GRID* grid;
  MAT4 frame;        // the ring's xy plane to its place in the world
  bool failed_1006;
};

D_POINT cp_at(const BARR* a, int i) { return *static_cast<const D_POINT*>(barr_at(a, i)); }

// Room for k more rings in the grid, else modelling error 1005.
bool cp_rings_fit(const cp_Pipe* s, int k) {
  // Added in 64 bits so that a large k cannot wrap before the limit is checked. A ring has n + 1
  // columns because its first point is repeated at the end.
  if (surf_grid_fits(std::int64_t{s->grid->rows} + k, s->n + 1)) return true;
  modcmd_error_message(1005);
  return false;
}

// Appends one ring by mapping a circle in the xy plane through the frame. It leaves grid->rows
// alone; the callers count the row once the points are in.
int cp_ring(cp_Pipe* s, std::uint16_t flags) {
  const int q = surf_quarter_step(s->n);
  for (int i = 0; i <= s->n; ++i) {
    // The closing point is set to one full turn instead of n * step, so rounding in the step
    // cannot open the seam.
    const double angle = i == s->n ? (s->step < 0 ? -GEO_TWO_PI : GEO_TWO_PI) : i * s->step;
    const D_POINT local{s->radius * std::cos(angle), s->radius * std::sin(angle), 0};
    D_POINT p;
    mat4_xform_point(&s->frame, &local, &p);
    const std::uint16_t f = static_cast<std::uint16_t>(flags | (i % q == 0 ? GRID_DOWN_FLAG2 : 0));
    if (!surf_grid_append(s->grid, p, f, 0)) return 0;
  }
  return 1;
}

// Shifts the ring by b - a without turning it. Orientation changes on arcs only, so past a corner
// between two lines the ring keeps its earlier tilt.
int cp_ring_along_line(const D_POINT& a, const D_POINT& b, cp_Pipe* s, std::uint16_t flags) {
  MAT4 t;
  mat4_identity(&t);
  const D_POINT d{b.x - a.x, b.y - a.y, b.z - a.z};
  mat4_translate(&t, &d);
  mat4_premultiply(&s->frame, &t);
  if (!cp_rings_fit(s, 1) || !cp_ring(s, flags)) return 0;
  ++s->grid->rows;
  return 1;
}

int cp_rings_along_arc(const CIRCLE_DATA* arc, double sweep, cp_Pipe* s, int k, int dir, std::uint16_t flags) {
  // With both radii 5 the innermost point of each ring would fall on the arc's axis, and a thicker
  // pipe would fold through itself.
  if (s->radius >= arc->radius) {
    modcmd_error_message(1006);
    s->failed_1006 = true;
    return 0;
  }
  if (!cp_rings_fit(s, k)) return 0;
  // A sweep of π/2 with k = 3 and dir = -1 gives -π/6 per ring, each turn applied on top of the
  // last.
  const double step = sweep / k * dir;
  for (int i = 0; i < k; ++i) {
    MAT4 r;
    mat4_identity(&r);
    if (!mat4_rotate_about_line(&r, &arc->centre, &arc->normal, step)) return 0;
    mat4_premultiply(&s->frame, &r);
    if (!cp_ring(s, flags)) return 0;
  }
  s->grid->rows = static_cast<std::int16_t>(s->grid->rows + k);
  return 1;
}

// The element's end flags: 3 at a smooth joint, else 2.
std::uint16_t cp_end_flags(const ENT_HEADER* e, bool reversed) {
  // Walked backwards, an element ends at its stored start, so the joint bit is taken from there.
  const std::uint16_t bit = reversed ? ENT2_JOINT_START : ENT2_JOINT_END;
  return (e->flags2 & bit) ? 3 : 2;
}

// The circle or arc data carried by the walk's transform.
CIRCLE_DATA cp_placed(const CIRCLE_DATA* c, const MAT4* m) {
  CIRCLE_DATA out = *c;
  if (m) {
    mat4_xform_point(m, &c->centre, &out.centre);
    mat4_xform_normal(m, &c->normal, &out.normal);
  }
  return out;
}

int cp_on_element(ENT_HEADER* e, OMOD_WALK* w) {
  auto* s = reinterpret_cast<cp_Pipe*>(w->user[0]);
  const bool reversed = (w->flag_word & ENT2_REVERSED_PATH) != 0;
  switch (w->type) {
    case OT_LINE: {
      const auto* l = ent_data_as<LINE_DATA>(e);
      D_POINT a = l->start, b = l->end;
      if (w->transform) {
        mat4_xform_point(w->transform, &a, &a);
        mat4_xform_point(w->transform, &b, &b);
      }
      if (reversed) std::swap(a, b);
      return cp_ring_along_line(a, b, s, cp_end_flags(e, reversed));
    }
    case OT_ARC: {
      const auto* a = ent_data_as<ARC_DATA>(e);
      ARC_EVAL eval;
      const int k = arc_local_matrix(&eval, a, 1, curves_state.curve_sample_step);
      if (k <= 0) return 0;
      const CIRCLE_DATA placed = cp_placed(a, w->transform);
      return cp_rings_along_arc(&placed, a->sweep, s, k, reversed ? -1 : 1, cp_end_flags(e, reversed));
    }
    case OT_CIRCLE: {
      const auto* c = ent_data_as<CIRCLE_DATA>(e);
      ARC_EVAL eval;
      int k = arc_local_matrix(&eval, c, 0, curves_state.curve_sample_step);
      if (k <= 0) return 0;
      // Rounded up to a multiple of four so that rings fall on the quarter points: 10 becomes 12,
      // while 12 stays.
      if (k % 4) k += 4 - k % 4;
      const CIRCLE_DATA placed = cp_placed(c, w->transform);
      return cp_rings_along_arc(&placed, GEO_TWO_PI, s, k, reversed ? -1 : 1, 1);
    }
    default:
      // A spline (or anything else) in the path gives no pipe.
      return 0;
  }
}

int cp_first_ring(SURF_GRID* grid, double radius, cp_Pipe* s, ENT_HEADER* path) {
  BARR pts;
  const int collected = obj_collect_curves(&pts, path, 0);
  if (!collected || pts.count < 2) {
    barr_free(&pts);
    return 0;
  }
  const D_POINT p0 = curve_pt_at(&pts, 0).p;
  const D_POINT p1 = curve_pt_at(&pts, 1).p;
  barr_free(&pts);
  // On a curved start this is the chord between the first two samples, not the exact tangent.
  const D_POINT dir{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
  MAT4 align;
  mat4_identity(&align);
  // The alignment turns dir onto z, so its inverse turns the ring's z axis onto dir. The shift to
  // p0 has to follow the turn, or the turn would swing the ring away from the start.
  if (!mat4_align_z_to_dir(&align, &dir, 1) || !mat4_invert(&align, &s->frame)) return 0;
  MAT4 t;
  mat4_identity(&t);
  mat4_translate(&t, &p0);
  mat4_premultiply(&s->frame, &t);
  std::uint16_t curve_flags = 0;
  if (!geo_curve_endpoints(path, &curve_flags)) return 0;
  s->radius = std::fabs(radius);
  // With n = 4 the step is π/2, or -π/2 for a negative radius; the opposite point order turns the
  // inner wall's faces the other way.
  s->step = GEO_TWO_PI / s->n * (radius < 0 ? -1 : 1);
  s->grid = grid;
  return cp_ring(s, (curve_flags & 0x10) ? GRID_RIGHT_FLAG2 : GRID_RIGHT_FLAG1);
}

int cp_discard(CNTR_SET* set, SURF_GRID* grid) {
  surf_grid_free(grid);
  cntr_set_make_bodies(set, 2, 0, nullptr, nullptr);
  return 0;
}

}  // namespace

// Adds the blend of the two boundary columns to the blend of the two boundary rows, then subtracts
// the bilinear blend of the corners, which would otherwise count twice. The patch meets its
// boundary where the lists agree at the corners.
int coons_fill_grid(int nrows, int ncols, SURF_GRID* grid, const BARR* c1, const BARR* c2, const BARR* c3,
                    const BARR* c4, int col_step, int row_step) {
  if (nrows < 2 || ncols < 2 || col_step < 1 || row_step < 1) return 0;
  if (!surf_grid_fits(nrows, ncols)) {
    modcmd_error_message(1001);
    return 0;
  }
  if (c1->count < ncols || c3->count < ncols || c2->count < nrows || c4->count < nrows) return 0;
  grid->rows = static_cast<std::int16_t>(nrows);
  grid->cols = static_cast<std::int16_t>(ncols);
  const D_POINT p00 = cp_at(c1, 0), p01 = cp_at(c4, 0), p10 = cp_at(c3, 0), p11 = cp_at(c4, nrows - 1);
  for (int i = 0; i < nrows; ++i) {
    const double s = static_cast<double>(i) / (nrows - 1);
    const D_POINT a = cp_at(c2, i), b = cp_at(c4, i);
    for (int j = 0; j < ncols; ++j) {
      const double t = static_cast<double>(j) / (ncols - 1);
      const D_POINT c = cp_at(c1, j), d = cp_at(c3, j);
      // At s = 0 and t = 0.5 the column terms give half of p00 plus half of p01; the corner term
      // takes the same away and c1's point is left.
      const auto mix = [&](double pa, double pb, double pc, double pd, double q00, double q01, double q10, double q11) {
        return (1 - t) * pa + t * pb + (1 - s) * pc + s * pd - (1 - s) * ((1 - t) * q00 + t * q01) -
               s * ((1 - t) * q10 + t * q11);
      };
      const D_POINT p{mix(a.x, b.x, c.x, d.x, p00.x, p01.x, p10.x, p11.x),
                      mix(a.y, b.y, c.y, d.y, p00.y, p01.y, p10.y, p11.y),
                      mix(a.z, b.z, c.z, d.z, p00.z, p01.z, p10.z, p11.z)};
      std::uint16_t flags = 0;
      const bool row_line = i % row_step == 0;
      if (row_line) flags = GRID_RIGHT_FLAG2;
      if (j % col_step == 0) flags = row_line ? GRID_RIGHT_FLAG2 | GRID_DOWN_FLAG2 : GRID_DOWN_FLAG2;
      if (!surf_grid_append(grid, p, flags, 0)) return 0;
    }
  }
  return 1;
}

// Takes ncols before nrows, the reverse of coons_fill_grid. The cells become triangles because
// four blended points need not lie in one plane.
int coons_make_body(const BARR* c1, const BARR* c2, const BARR* c3, const BARR* c4, int ncols, int nrows,
                    int col_step, int row_step, ENT_HEADER** out) {
  *out = nullptr;
  CNTR_SET set{};
  if (!cntr_set_init(&set)) return 0;
  SURF_GRID grid{};
  if (!surf_grid_init(&grid, ncols)) {
    cntr_set_free(&set);
    return 0;
  }
  std::int16_t counter = -32767;
  if (!coons_fill_grid(nrows, ncols, &grid, c1, c2, c3, c4, col_step, row_step) ||
      !grid_to_cntr_set_triangles(&set, &counter, &grid, 0.0))
    return cp_discard(&set, &grid);
  surf_grid_free(&grid);
  return obj_pick_and_group(&set, out) > 0 ? 1 : 0;
}

int pipe_make_grid(double radius, int n, ENT_HEADER* path, SURF_GRID* grid) {
  if (n < 3) return 0;
  if (n + 1 > 32767) {
    modcmd_error_message(1005);
    return 0;
  }
  cp_Pipe s{};
  s.n = n;
  grid->cols = static_cast<std::int16_t>(n + 1);
  grid->rows = 0;
  if (!cp_first_ring(grid, radius, &s, path)) return 0;
  grid->rows = 1;
  OMOD_WALK w;
  omod_walk_init(&w);
  w.element = &cp_on_element;
  // The walk gets a pointer to a local, which is enough because it finishes before this function
  // returns.
  w.user[0] = reinterpret_cast<std::intptr_t>(&s);
  return omod_walk_object(path, &w) == 1 ? 1 : 0;
}

int pipe_make_body(double ro, double ri, int n, ENT_HEADER* path, ENT_HEADER** out) {
  *out = nullptr;
  if (!std::isfinite(ro) || ro <= geo_tolerance || !std::isfinite(ri) || !path) return 0;
  surf_state.poly_counter = -32767;
  CNTR_SET set{};
  if (!cntr_set_init(&set)) return 0;
  // The second wall runs only for a positive ri. The piece counter is reset once, before the loop,
  // so its ids continue from the first wall's.
  const double walls[2] = {ro, -ri};
  for (int k = 0; k < (ri > 0 ? 2 : 1); ++k) {
    SURF_GRID grid{};
    if (!surf_grid_init(&grid, n + 1)) return cp_discard(&set, &grid);
    if (!pipe_make_grid(walls[k], n, path, &grid) ||
        !grid_to_cntr_set_quads(&set, &surf_state.poly_counter, &grid, 0.0))
      return cp_discard(&set, &grid);
    surf_grid_free(&grid);
  }
  return obj_pick_and_group(&set, out) > 0 ? 1 : 0;
}
