/*
 * Sweeps the loops of a contour along a vector into one object. The loops are first collected as
 * point chains and moved by the placement; one sweep matrix then gives the moved copy for both the
 * top cap and the side strips. Caps and sides go into the same contour set, and grouping that set
 * makes the object. The chains must live until the last strip is done, and each failure after the
 * set exists goes through ep_fail.
 */
#include "geom/surface/extrude_prism.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/curves/contour_path.h"
#include "geom/model/o_group.h"
#include "geom/solid/cntr_assemble.h"
#include "geom/solid/cntr_set.h"
#include "geom/surface/profile_sweep.h"
#include "geom/surface/surf_faces.h"

namespace {

// The chain's points as a ring, each mapped by m when given.
std::vector<D_POINT> ep_ring(const BARR* chain, const MAT4* m) {
  std::vector<D_POINT> ring;
  ring.reserve(static_cast<std::size_t>(chain->count));
  for (std::int32_t k = 0; k < chain->count; ++k) {
    D_POINT p;
    chain_point_at(chain, k, &p);
    if (m) mat4_xform_point(m, &p, &p);
    ring.push_back(p);
  }
  return ring;
}

// One cap: a face of the rings, every face of it (however the large-face
// path divides it) with the byte.
int ep_cap(CNTR* record, CNTR_SET* set, const BARR* chains, const MAT4* m, std::uint8_t byte) {
  std::vector<std::vector<D_POINT>> rings;
  rings.reserve(static_cast<std::size_t>(chains->count));
  for (std::int32_t i = 0; i < chains->count; ++i)
    rings.push_back(ep_ring(static_cast<const BARR*>(barr_at(chains, i)), m));
  return surf_cap_from_rings(record, set, rings, byte);
}

// Shared failure exit. The record is null once the caps are finished, since it has been freed by
// then.
int ep_fail(CNTR_SET* set, BARR* chains, CNTR** record) {
  if (record && *record) cntr_free(record);
  cntr_set_make_bodies(set, 2, 0, nullptr, nullptr);
  point_lists_free(chains);
  return 0;
}

}  // namespace

int extrude_strip_add_pair(std::uint16_t mark, SURF_GRID* strip, const D_POINT* point, const MAT4* sweep,
                           std::uint8_t edge_byte) {
  D_POINT moved;
  mat4_xform_point(sweep, point, &moved);
  if (!surf_grid_append(strip, *point, mark, edge_byte) || !surf_grid_append(strip, moved, mark, edge_byte)) return 0;
  ++strip->rows;
  return 1;
}

int extrude_strip_from_chain(SURF_GRID* strip, const BARR* chain, const MAT4* sweep) {
  // Holds the last point kept, not the last one read. For points at 0, 0.6 and 1.2 tolerances
  // along an axis, the second is dropped and the third kept, being 1.2 away from the first.
  D_POINT last{};
  for (std::int32_t k = 0; k < chain->count; ++k) {
    const auto* e = static_cast<const CHAIN_PT*>(barr_at(chain, k));
    CHAIN_PT q;
    std::memcpy(&q, e, sizeof q);
    // A repeated point would read as a collapsed column of the grid.
    if (k > 0 && vec3_equal_tol(&q.p, &last, geo_tolerance)) continue;
    // The edge along the sweep as a path point's ring edge (sharp at a
    // corner, drawn but smooth at a smooth joint, smooth inside a curve);
    // the edges along the contour are always sharp.
    const std::uint16_t mark = static_cast<std::uint16_t>(sweep_path_flags(q.mark) | GRID_DOWN_FLAG1);
    // The limit is tested before the pair is added because the row count is 16 bits wide.
    if (strip->rows >= 32767 || !extrude_strip_add_pair(mark, strip, &q.p, sweep, q.attribute)) return 0;
    last = q.p;
  }
  return 1;
}

int cntr_extrude_prism(const CONTOUR* contour, const MAT4* placement, D_POINT* vector, double scale, int caps,
                       ENT_HEADER** out, const std::uint8_t* options) {
  if (out) *out = nullptr;
  // Written as !(scale > 0) so that a NaN is refused along with zero and negative scales.
  if (!contour || !vector || !out || !(scale > 0) || !std::isfinite(scale)) return 0;
  BARR chains{};
  if (!path_collect_all_loops(contour, &chains)) return 0;
  if (chains.count < 1) {
    point_lists_free(&chains);
    return 0;
  }
  if (placement) {
    D_POINT origin{0, 0, 0};
    // Overwrites the caller's vector, and the change stays even if a later step fails.
    mat4_xform_point_dir(placement, &origin, vector);
    point_lists_transform(&chains, placement);
  }
  const double length = std::sqrt(vec3_dot(vector, vector));
  // A sweep shorter than the tolerance would put both ends of the prism on the same points.
  if (!std::isfinite(length) || length < geo_tolerance) {
    point_lists_free(&chains);
    return 0;
  }
  MAT4 sweep;
  mat4_identity(&sweep);
  mat4_translate(&sweep, vector);
  if (scale != 1) mat4_scale_uniform(&sweep, scale);
  surf_state.poly_counter = -32767;
  CNTR_SET set{};
  if (!cntr_set_init(&set)) {
    point_lists_free(&chains);
    return 0;
  }
  const bool closed = (contour->flags & (CNT_REGION | CNT_CLOSED)) != 0;
  // Caps asked for on an open contour are left out without an error, and the sides are still made.
  if (caps && closed) {
    CNTR* record = cntr_new(CNTR_TYPE_FULL, CNTR_PIECE_VERTS, CNTR_PIECE_EDGES, CNTR_PIECE_RINGS, CNTR_PIECE_FACES, 1);
    const std::uint8_t top = options ? options[0] : 0, bottom = options ? options[1] : 0;
    // The bottom cap uses the chains as they stand, the top cap the same chains through the sweep
    // matrix, so both match the two columns of the side strips.
    if (!record || !ep_cap(record, &set, &chains, nullptr, bottom) || !ep_cap(record, &set, &chains, &sweep, top))
      return ep_fail(&set, &chains, &record);
    cntr_free(&record);
  }
  for (std::int32_t i = 0; i < chains.count; ++i) {
    SURF_GRID strip{};
    const int ok = surf_grid_init(&strip, 2) &&
                   extrude_strip_from_chain(&strip, static_cast<const BARR*>(barr_at(&chains, i)), &sweep) &&
                   grid_to_cntr_set_quads(&set, &surf_state.poly_counter, &strip, 0.0);
    // Freed before the result is tested, so success and failure both release the strip.
    surf_grid_free(&strip);
    if (!ok) return ep_fail(&set, &chains, nullptr);
  }
  point_lists_free(&chains);
  return obj_pick_and_group(&set, out) > 0 ? 1 : 0;
}
