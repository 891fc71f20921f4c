/*
 * Sweeps a planar profile about an axis by bringing its points into a frame whose z is that axis,
 * then filling a SURF_GRID with one row per profile point and one column per angular step. The
 * screw maps its helix points back to the caller's space, while the revolution stays in the axis
 * frame. The grids become triangles (screw) or quadrilaterals (revolution) in a CNTR_SET, planar
 * end faces join the same set, and obj_pick_and_group makes the result from it. Failures between
 * creating the set and that last call leave through sr_discard.
 */
#include "geom/surface/screw_revolve.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/model/curve_collect.h"
#include "geom/model/o_group.h"
#include "geom/model/o_model.h"
#include "geom/solid/cntr_assemble.h"
#include "geom/surface/surf_collect.h"
#include "geom/surface/surf_faces.h"

namespace {

// The row flags of a profile point by its low flags.
std::uint16_t sr_row_flags(std::uint16_t flags) {
  // Bit 1 decides first: without it the row gets FLAG1 whatever the other two bits are; with it,
  // bit 2 or 4 selects FLAG2. So 6 gives FLAG1, 3 gives FLAG2 and 1 gives no flag.
  const std::uint16_t low = flags & 7;
  if (!(low & 1)) return GRID_RIGHT_FLAG1;
  return (low & 6) ? GRID_RIGHT_FLAG2 : 0;
}

// The points of one grid column from row `from` on, as a ring.
std::vector<D_POINT> sr_column(const SURF_GRID* g, int col, int from) {
  std::vector<D_POINT> ring;
  for (int r = from; r < g->rows; ++r) ring.push_back(surf_grid_at(g, r, col)->p);
  return ring;
}

// Shared failure exit whose 0 the callers return directly. The set must be initialised by then;
// grid and record are null where the caller holds none.
int sr_discard(CNTR_SET* set, SURF_GRID* grid, CNTR** record) {
  if (grid) surf_grid_free(grid);
  if (record) cntr_free(record);
  cntr_set_make_bodies(set, 2, 0, nullptr, nullptr);
  return 0;
}

int sr_append_helix(SURF_GRID* grid, const MAT4* m, double dz, double dphi, int count, std::uint16_t h, double q,
                    const D_POINT& p) {
  const double r = std::sqrt(p.x * p.x + p.y * p.y);
  // A point on the axis has no angle of its own: its helix stays on the axis.
  double phi = 0;
  if (r >= geo_tolerance) {
    // Rounding can push p.x / r just past 1, outside the domain of acos, hence the clamp. acos
    // covers only 0 to pi, so a point below the x axis takes the rest of the turn: (0, -1) gives 3
    // pi / 2.
    phi = std::acos(std::max(-1.0, std::min(1.0, p.x / r)));
    if (p.y < 0) phi = GEO_TWO_PI - phi;
  }
  double z = p.z, t = 0;
  for (int i = 0; i < count; ++i) {
    std::uint16_t f = h;
    if (i == 0 || i == count - 1) f |= GRID_DOWN_FLAG1;
    // Marks the columns nearest to the quarter turns; t keeps the fraction, so rounding does not
    // add up. With 10 steps a turn q is 2.5, and columns 0, 3, 5, 8 and 10 are marked.
    if (i == static_cast<int>(t + 0.5)) {
      f |= GRID_DOWN_FLAG2;
      t += q;
    }
    const D_POINT local{r * std::cos(phi), r * std::sin(phi), z};
    D_POINT world;
    mat4_xform_point(m, &local, &world);
    if (!surf_grid_append(grid, world, f, 0)) return 0;
    phi += dphi;
    z += dz;
  }
  return 1;
}

// Only the distance from the axis and z of p are used and the ring starts at angle 0, so the
// profile must lie at y = 0, x >= 0 for the first column to fall on it.
int sr_append_ring(SURF_GRID* grid, double angle, std::uint16_t h, int b, const D_POINT& p) {
  const double r = std::sqrt(p.x * p.x + p.y * p.y), step = angle / b, q = surf_state.segment_count_setting / 4.0;
  double t = 0;
  for (int i = 0; i <= b; ++i) {
    // The last column takes the angle itself, not b * step, so that it is not shifted by the
    // rounding of the division.
    const double phi = i == b ? angle : i * step;
    std::uint16_t f = h;
    if (i == static_cast<int>(t + 0.5)) {
      f |= GRID_DOWN_FLAG2;
      t += q;
    }
    if (!surf_grid_append(grid, D_POINT{r * std::cos(phi), r * std::sin(phi), p.z}, f, 0)) return 0;
  }
  return 1;
}

bool sr_on_axis(const CURVE_PT& g) {
  const D_POINT p = g.p;
  return std::hypot(p.x, p.y) < geo_tolerance;
}

// The profile's curve points carried by m into the axis frame; 0 (nothing
// kept) for fewer than two.
int sr_collect(ENT_HEADER* profile, const MAT4* m, BARR* pts) {
  if (!obj_collect_curves(pts, profile, 0)) return 0;
  if (pts->count < 2) {
    // Callers leave without freeing the list when this function fails, so a list that is too short
    // is released here.
    barr_free(pts);
    return 0;
  }
  for (std::int32_t i = 0; i < pts->count; ++i) {
    // Only the position is replaced; the flags stay with the point because the row flags are read
    // from them later.
    CURVE_PT g = curve_pt_at(pts, i);
    const D_POINT p = g.p;
    D_POINT q;
    mat4_xform_point(m, &p, &q);
    g.p = q;
    barr_set(pts, i, &g);
  }
  return 1;
}

// A closed profile with a stretch along the axis is re-started after that
// stretch and left open there: the stretch turns into nothing, and its rows
// would be cells without area. 0 when the list cannot be rebuilt.
int sr_open_at_axis(BARR* pts) {
  const std::int32_t n = pts->count;
  if (n < 3) return 1;
  const auto at = [&](std::int32_t i) { return curve_pt_at(pts, i); };
  // The last point repeats the first.
  for (std::int32_t i = 0; i + 1 < n; ++i) {
    if (!sr_on_axis(at(i)) || !sr_on_axis(at(i + 1))) continue;
    // With points P0 P1 P2 P3 P0 and P1, P2 on the axis, i is 1 and the chain becomes P2 P3 P0 P1:
    // the edge P1-P2 and the repeated P0 are gone. The copy is needed because the list is emptied
    // before it is refilled.
    std::vector<CURVE_PT> chain;
    for (std::int32_t k = i + 1; k < n - 1; ++k) chain.push_back(at(k));
    for (std::int32_t k = 0; k <= i; ++k) chain.push_back(at(k));
    barr_truncate(pts, 0);
    for (const CURVE_PT& g : chain)
      if (!barr_append(pts, &g)) return 0;
    return 1;
  }
  return 1;
}

}  // namespace

int screw_fill_grid(int n, ENT_HEADER* profile, const D_POINT* a, SURF_GRID* grid, const D_POINT* b, double pitch,
                    double height, int* closed) {
  // The negated comparisons also refuse a NaN, which a plain pitch <= 0 would let through.
  if (n < 3 || !(pitch > 0) || !(height > 0) || !std::isfinite(pitch) || !std::isfinite(height)) return 0;
  const double dphi = GEO_TWO_PI / n, dz = pitch / n, q = n / 4.0;
  const double helix = n * height / pitch + 0.5;
  // Tested before the cast to int: the column count is one more than the truncated value, so it
  // stays within the 16 bits of grid->cols.
  if (!(helix < 32767)) return 0;
  // Steps plus one, and at least one step. With n = 12, height 25 and pitch 10 there are 30 steps,
  // hence 31 columns.
  const int m = std::max(2, static_cast<int>(helix) + 1);
  std::uint16_t flags = 0;
  if (!geo_curve_endpoints(profile, &flags)) return 0;
  *closed = (flags & 0x10) ? 1 : 0;
  MAT4 to_local;
  mat4_identity(&to_local);
  const D_POINT shift{-a->x, -a->y, -a->z}, axis{b->x - a->x, b->y - a->y, b->z - a->z};
  mat4_translate(&to_local, &shift);
  MAT4 to_world;
  // to_local puts a at the origin and the axis on z, where a helix is just an angle and a height;
  // the inverse carries the finished points back.
  if (!mat4_align_z_to_dir(&to_local, &axis, 1) || !mat4_invert(&to_local, &to_world)) return 0;
  BARR pts;
  if (!sr_collect(profile, &to_local, &pts)) return 0;
  if (!surf_grid_fits(pts.count, m)) {
    modcmd_error_message(1005);
    barr_free(&pts);
    return 0;
  }
  grid->cols = static_cast<std::int16_t>(m);
  grid->rows = static_cast<std::int16_t>(pts.count);
  int ok = 1;
  for (std::int32_t i = 0; ok && i < pts.count; ++i) {
    const CURVE_PT g = curve_pt_at(&pts, i);
    ok = sr_append_helix(grid, &to_world, dz, dphi, m, sr_row_flags(g.flags), q, g.p);
  }
  barr_free(&pts);
  return ok;
}

int screw_make_body(ENT_HEADER* const* profiles, int count, const D_POINT* a, const D_POINT* b, double pitch,
                    double height, int n, int ends, ENT_HEADER** out) {
  *out = nullptr;
  if (count < 1) return 0;
  surf_state.poly_counter = -32767;
  CNTR_SET set{};
  if (!cntr_set_init(&set)) return 0;
  CNTR* record = cntr_new(CNTR_TYPE_FULL, CNTR_PIECE_VERTS, CNTR_PIECE_EDGES, CNTR_PIECE_RINGS, CNTR_PIECE_FACES, 1);
  if (!record) return sr_discard(&set, nullptr, nullptr);
  std::vector<std::vector<D_POINT>> start_rings, end_rings;
  int closed = 0;
  for (int k = 0; k < count; ++k) {
    SURF_GRID grid{};
    if (!surf_grid_init(&grid, 2) || !screw_fill_grid(n, profiles[k], a, &grid, b, pitch, height, &closed))
      return sr_discard(&set, &grid, &record);
    if (closed) {
      // A closed profile's last row repeats its first, so the rings start at row 1. They are
      // copied out now because the grid is freed before the end faces are built.
      end_rings.push_back(sr_column(&grid, grid.cols - 1, 1));
      start_rings.push_back(sr_column(&grid, 0, 1));
    }
    if (!grid_to_cntr_set_triangles(&set, &surf_state.poly_counter, &grid, 0.0))
      return sr_discard(&set, &grid, &record);
    surf_grid_free(&grid);
  }
  // closed is overwritten by each profile, so the last one decides here, while the rings come from
  // whichever profiles were closed. They go into one face per end.
  if (closed && ends && !end_rings.empty()) {
    if (!surf_face_from_rings(record, end_rings) || !surf_face_add(record, &set) ||
        !surf_face_from_rings(record, start_rings) || !surf_face_add(record, &set))
      return sr_discard(&set, nullptr, &record);
  }
  cntr_free(&record);
  return obj_pick_and_group(&set, out) > 0 ? 1 : 0;
}

int revolve_fill_grid(SURF_GRID* grid, double angle, const BARR* points) {
  const int n = surf_state.segment_count_setting;
  int b = n;
  if (std::fabs(angle) < GEO_TWO_PI) {
    // A part turn gets its share of the full turn's steps, cut down to a whole number: a quarter
    // turn at 24 steps gives 6 steps and 7 columns. A very small angle would give 0, by which
    // sr_append_ring would divide.
    b = static_cast<int>(std::fabs(angle) / GEO_TWO_PI * n);
    if (b == 0) b = 1;
  }
  if (!surf_grid_fits(points->count, b + 1)) {
    modcmd_error_message(1005);
    return 0;
  }
  grid->cols = static_cast<std::int16_t>(b + 1);
  grid->rows = static_cast<std::int16_t>(points->count);
  for (std::int32_t i = 0; i < points->count; ++i) {
    const CURVE_PT g = curve_pt_at(points, i);
    if (!sr_append_ring(grid, angle, sr_row_flags(g.flags), b, g.p)) return 0;
  }
  return 1;
}

int revolve_make_body(REVOLVE_REC* rec) {
  rec->out = nullptr;
  if (!rec->profile || !std::isfinite(rec->angle) || rec->angle == 0) return 0;
  surf_state.poly_counter = -32767;
  CNTR_SET set{};
  if (!cntr_set_init(&set)) return 0;
  std::uint16_t flags = 0;
  BARR pts;
  if (!geo_curve_endpoints(rec->profile, &flags) || !sr_collect(rec->profile, &rec->to_axis, &pts))
    return sr_discard(&set, nullptr, nullptr);
  rec->closed = (flags & 0x10) ? 1 : 0;
  // Must come before the end faces and the grid, as both are built from the list it rearranges.
  if (rec->closed && !sr_open_at_axis(&pts)) {
    barr_free(&pts);
    return sr_discard(&set, nullptr, nullptr);
  }
  if (rec->ends && std::fabs(rec->angle) < GEO_TWO_PI) {
    if (rec->on_axis == 1) {
      modcmd_error_message(1002);
      barr_free(&pts);
      return sr_discard(&set, nullptr, nullptr);
    }
    std::vector<D_POINT> ring;
    for (std::int32_t i = 0; i < pts.count; ++i) ring.push_back(curve_pt_at(&pts, i).p);
    CNTR* record = cntr_new(CNTR_TYPE_FULL, CNTR_PIECE_VERTS, CNTR_PIECE_EDGES, CNTR_PIECE_RINGS, CNTR_PIECE_FACES, 1);
    // The start face is made first because the ring is then turned in place to serve as the end
    // face.
    int ok = record && surf_face_from_rings(record, {ring}) && surf_face_add(record, &set);
    if (ok) {
      MAT4 turn;
      mat4_identity(&turn);
      mat4_rotate_axis(&turn, -3, rec->angle);
      for (D_POINT& p : ring) mat4_xform_point(&turn, &p, &p);
      ok = surf_face_from_rings(record, {ring}) && surf_face_add(record, &set);
    }
    if (!ok) {
      barr_free(&pts);
      return sr_discard(&set, nullptr, &record);
    }
    cntr_free(&record);
  }
  SURF_GRID grid{};
  const int ok = surf_grid_init(&grid, 2) && revolve_fill_grid(&grid, rec->angle, &pts) &&
                 grid_to_cntr_set_quads(&set, &surf_state.poly_counter, &grid, 0.0);
  barr_free(&pts);
  if (!ok) return sr_discard(&set, &grid, nullptr);
  surf_grid_free(&grid);
  return obj_pick_and_group(&set, &rec->out) > 0 ? 1 : 0;
}

int curve_orientation(ENT_HEADER* curve, const D_POINT* d) {
  std::uint16_t flags = 0;
  if (!geo_curve_endpoints(curve, &flags)) return -2;
  if (!(flags & 0x10)) return 0;
  MAT4 m;
  mat4_identity(&m);
  if (!mat4_align_z_to_dir(&m, d, 1)) return -2;
  BARR pts;
  if (!sr_collect(curve, &m, &pts)) return -2;
  double sum = 0;
  for (std::int32_t i = 1; i < pts.count; ++i) {
    const D_POINT a = curve_pt_at(&pts, i - 1).p;
    const D_POINT b = curve_pt_at(&pts, i).p;
    // Twice the signed area by the shoelace sum; the repeated last point brings in the closing
    // edge. The unit square run counter-clockwise gives 2, hence area 1 and the answer +1. The
    // frame is only turned, not moved, since the area of a closed curve does not depend on the
    // origin.
    sum += a.x * b.y - a.y * b.x;
  }
  barr_free(&pts);
  return num_sign_tol(sum / 2, 1e-12);
}
