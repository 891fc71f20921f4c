/*
 * Builds closed edge rings on face 1 of a polygon record from point lists, grid rows and columns,
 * or curves. The fillers read their points into a vector, then add_ring makes room, appends the
 * vertices and has cntr_close_ring link them. The cntr_from_ fillers reset the counts first, while
 * the cntr_add_ ones extend what is there, so an outer border has to be followed by its further
 * rings in order. Record tables are indexed from 1, block arrays from 0. The remaining functions
 * manage point-list sets, whose elements own their point storage, and put cut points back into
 * them.
 */
#include "geom/surface/cntr_points.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "geom/kernel/vec.h"
#include "geom/model/curve_collect.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_list.h"

// Overwritten by each curve_points_closed call, so read it before collecting another curve; a
// failed call leaves 0.
int curve_last_closed = 0;

namespace cntr_points_work {

// Copies just the leading D_POINT, so elements may carry further fields; the index must be valid.
D_POINT point_of(const BARR* list, std::int32_t i) {
  D_POINT p{};
  std::memcpy(&p, barr_at(list, i), sizeof p);
  return p;
}

// Resets the counts alone, so the allocated tables are reused by the next fill.
void clear(CNTR* r) {
  r->nf = 0;
  r->nr = 0;
  r->ne = 0;
  r->nv = 0;
}

void mark_face(CNTR* r, std::uint8_t value) {
  if (r->nf < 1) return;
  r->faces[1].flags |= CNTR_FACE_FILLED;
  r->faces[1].material = value;
}

// The points (already read) as new vertices closed into a ring.
int add_ring(CNTR* r, const std::vector<D_POINT>& pts, std::size_t ring_vertices) {
  if (pts.empty() || ring_vertices < 1 || !cntr_reserve(r, static_cast<int>(pts.size()))) return 0;
  // All points become vertices, but the ring uses the first ring_vertices of them. A row of 5
  // points whose last repeats the first adds 5 vertices and 4 edges.
  const int v = r->nv;
  for (const D_POINT& p : pts) r->verts[++r->nv] = p;
  return cntr_close_ring(r, static_cast<int>(ring_vertices) + 1, v) != nullptr;
}

// Grid points by index; an empty vector when one is missing.
std::vector<D_POINT> grid_points(const PT_GRID* g, std::int32_t from, std::int32_t count, std::int32_t step) {
  std::vector<D_POINT> out;
  for (std::int32_t k = 0; k < count; ++k) {
    const void* e = barr_at(&g->points, from + k * step);
    // The empty answer makes add_ring refuse, which turns a missing grid point into a failed
    // filler.
    if (!e) return {};
    D_POINT p;
    std::memcpy(&p, e, sizeof p);
    out.push_back(p);
  }
  return out;
}

// A grid row's ring length: one less when the row closes on itself.
std::size_t row_ring(const std::vector<D_POINT>& pts) {
  if (pts.size() > 1 && vec3_equal_tol(&pts.front(), &pts.back(), geo_tolerance)) return pts.size() - 1;
  return pts.size();
}

}  // namespace cntr_points_work

int cntr_reserve(CNTR* r, int n) {
  // Only the shortfall is requested: with nv = 10, vtop = 12 and n = 4, two more vertices are
  // needed.
  const int dv = std::max(0, r->nv + n - r->vtop), de = std::max(0, r->ne + n - r->cap_e);
  if (!dv && !de) return 1;
  const auto hook = cntr_hooks.grow;
  // The hook is taken out for this one growth and put back whether or not the growth succeeds.
  cntr_hooks.grow = nullptr;
  const int ok = cntr_grow(r, dv, de, 0, 0);
  cntr_hooks.grow = hook;
  return ok;
}

CNTR* cntr_close_ring(CNTR* r, int n, int v) {
  const int m = n - 1, e0 = r->ne;
  // The vertices must already be in place and edge room reserved; this function does not grow the
  // tables.
  if (m < 1 || !r->sides || !r->rings || !r->faces || e0 + m > r->cap_e) return nullptr;
  for (int k = 1; k <= m; ++k) {
    // For v = 4, n = 4 and ne = 3 the new edges 4, 5 and 6 join vertices 5-6, 6-7 and 7-5, and
    // their successors are 5, 6 and 4.
    r->edges[e0 + k] = CNTR_EDGE{static_cast<std::int16_t>(v + k), static_cast<std::int16_t>(k < m ? v + k + 1 : v + 1),
                                 1};
    r->sides[e0 + k] = CNTR_SIDES{1, static_cast<std::int16_t>(k < m ? e0 + k + 1 : e0 + 1), 0, 0};
    // The angle table is optional and has its own capacity, so it is checked separately for each
    // edge.
    if (r->angles && e0 + k <= r->cap_a) r->angles[e0 + k] = 0;
  }
  r->ne = static_cast<std::int16_t>(e0 + m);
  const int ring = cntr_add_ring(r, e0 + 1);
  if (!ring) return nullptr;
  if (r->nf < 1 || r->faces[1].ring == 0) {
    // The face count goes back to 0 so that the added face gets index 1, the one the fillers mark.
    r->nf = 0;
    if (cntr_add_face(r, ring) != 1) return nullptr;
  } else {
    // Walking to the end of the chain keeps the rings in the order they were added.
    int last = r->faces[1].ring;
    while (r->rings[last].next) last = r->rings[last].next;
    r->rings[last].next = static_cast<std::int16_t>(ring);
  }
  r->nf = 1;
  return r;
}

int cntr_from_point_array(CNTR* r, const BARR* lists, std::uint8_t value) {
  using namespace cntr_points_work;
  clear(r);
  for (std::int32_t i = 0; i < lists->count; ++i) {
    const auto* list = static_cast<const BARR*>(barr_at(lists, i));
    if (!list || list->count < 1) return 0;
    std::vector<D_POINT> pts;
    for (std::int32_t k = 0; k < list->count; ++k) pts.push_back(point_of(list, k));
    // The ring joins its last vertex to its first anyway, so a repeated end point would add an
    // edge of no length.
    if (pts.size() > 1 && vec3_equal_tol(&pts.front(), &pts.back(), geo_tolerance)) pts.pop_back();
    if (!add_ring(r, pts, pts.size())) return 0;
    mark_face(r, value);
  }
  return 1;
}

int cntr_from_grid_first_row(CNTR* r, const PT_GRID* grid, std::uint8_t value) {
  using namespace cntr_points_work;
  clear(r);
  const std::vector<D_POINT> pts = grid_points(grid, 0, grid->cols, 1);
  if (!add_ring(r, pts, row_ring(pts))) return 0;
  mark_face(r, value);
  return 1;
}

int cntr_add_grid_row(CNTR* r, const PT_GRID* grid, std::int32_t start, std::uint8_t value) {
  using namespace cntr_points_work;
  // start is a point index, not a row number: row i begins at i * cols.
  const std::vector<D_POINT> pts = grid_points(grid, start, grid->cols, 1);
  if (!add_ring(r, pts, row_ring(pts))) return 0;
  mark_face(r, value);
  return 1;
}

int cntr_add_grid_last_row(CNTR* r, const PT_GRID* grid, std::uint8_t value) {
  using namespace cntr_points_work;
  // With 3 rows and 4 columns this reads the points 9, 10 and 11.
  const std::vector<D_POINT> pts = grid_points(grid, (grid->rows - 1) * grid->cols + 1, grid->cols - 1, 1);
  if (!add_ring(r, pts, pts.size())) return 0;
  mark_face(r, value);
  return 1;
}

int cntr_add_grid_last_column(CNTR* r, const PT_GRID* grid, std::uint8_t value) {
  using namespace cntr_points_work;
  // With 3 rows and 4 columns this reads the points 7 and 11, stepping one row at a time.
  const std::vector<D_POINT> pts = grid_points(grid, grid->cols + grid->cols - 1, grid->rows - 1, grid->cols);
  if (!add_ring(r, pts, pts.size())) return 0;
  mark_face(r, value);
  return 1;
}

int curve_points_closed(ENT_HEADER* curve, BARR* out) {
  std::uint16_t kind = 0;
  curve_last_closed = 0;
  if (!obj_collect_curves(out, curve, 0)) return 0;
  if (!geo_curve_endpoints(curve, &kind)) {
    // The collected points are released on this path; after success they belong to the caller.
    barr_free(out);
    return 0;
  }
  curve_last_closed = (kind & CURVE_CLOSED) != 0;
  return 1;
}

int curve_to_point_list(BARR* lists, ENT_HEADER* curve, int* closed) {
  BARR pts{};
  if (!curve_points_closed(curve, &pts)) return 0;
  if (closed) *closed = curve_last_closed;
  // An element size of 0 marks a set not yet initialised, which is also how ptarr_all_present
  // leaves one.
  if (lists->element_size == 0) barr_init(lists, sizeof(BARR));
  // The set takes over the point storage along with the header, so pts is freed only when the
  // append fails.
  if (!barr_append(lists, &pts)) {
    barr_free(&pts);
    return 0;
  }
  return 1;
}

int cntr_from_curve_list(CNTR* r, const ENT_LIST* curves, std::uint8_t value) {
  using namespace cntr_points_work;
  clear(r);
  for (ENT_HEADER* e = curves->first; e; lst_next_in_slot(1, e, &e)) {
    BARR pts{};
    if (!curve_points_closed(e, &pts)) return 0;
    std::vector<D_POINT> ring;
    // A closed curve collected as A, B, C, A gives the ring B, C, A, so no vertex is doubled.
    // Fewer than two points leave the ring empty, and the filler fails.
    for (std::int32_t k = 1; k < pts.count; ++k) ring.push_back(point_of(&pts, k));
    barr_free(&pts);
    if (!add_ring(r, ring, ring.size())) return 0;
    mark_face(r, value);
  }
  return 1;
}

void cntr_transform_vertices(CNTR* r, const MAT4* m) {
  for (int i = 1; i <= r->nv; ++i) {
    // The copy keeps the input intact while the result is written over the same vertex.
    const D_POINT p = r->verts[i];
    mat4_xform_point(m, &p, &r->verts[i]);
  }
}

int ptarr_all_present(BARR* lists) {
  int ok = 1;
  for (std::int32_t i = 0; i < lists->count; ++i) {
    auto* list = static_cast<BARR*>(barr_at(lists, i));
    if (!list) {
      ok = 0;
      // An unreadable element only changes the answer; the lists after it are still freed.
      continue;
    }
    barr_free(list);
  }
  barr_free(lists);
  std::memset(lists, 0, sizeof *lists);
  return ok;
}

int ptlists_insert_cut_points(BARR* lists, const BARR* cuts) {
  using namespace cntr_points_work;
  std::vector<CUT_RECORD> work;
  for (std::int32_t i = 0; i < cuts->count; ++i) {
    CUT_RECORD c;
    if (!barr_get(cuts, i, &c)) return 0;
    work.push_back(c);
  }
  const double tol = geo_tolerance;
  BARR rebuilt{};
  barr_init(&rebuilt, sizeof(BARR));
  for (std::int32_t i = 0; i < lists->count; ++i) {
    const auto* list = static_cast<const BARR*>(barr_at(lists, i));
    std::vector<CURVE_PT> pts;
    // Only positions are carried over, so marks from an earlier insertion are reset to 0.
    for (std::int32_t k = 0; list && k < list->count; ++k) pts.push_back(CURVE_PT{point_of(list, k), 0, 0});
    std::vector<CUT_RECORD> left;
    for (const CUT_RECORD& c : work) {
      bool used = false;
      // Only consecutive points form an edge here; the closing edge is found only if the list
      // repeats its first point at the end.
      for (std::size_t k = 1; k < pts.size() && !used; ++k) {
        const D_POINT& p = pts[k - 1].p;
        const D_POINT& q = pts[k].p;
        if ((vec3_equal_tol(&p, &c.a, tol) && vec3_equal_tol(&q, &c.b, tol)) ||
            (vec3_equal_tol(&p, &c.b, tol) && vec3_equal_tol(&q, &c.a, tol))) {
          // A cut M on the edge P0-P1 turns P0, P1, P2 into P0, M, P1, P2. Later cuts search the
          // extended list, so they can also match the new edges P0-M and M-P1.
          pts.insert(pts.begin() + static_cast<std::ptrdiff_t>(k), CURVE_PT{c.cut, PTLIST_CUT_POINT, 0});
          used = true;
        }
      }
      if (!used) left.push_back(c);
    }
    // Only the cuts still unplaced go on to the next list.
    work.swap(left);
    BARR out{};
    barr_init(&out, sizeof(CURVE_PT));
    bool ok = true;
    for (const CURVE_PT& p : pts) ok = ok && barr_append(&out, &p);
    if (!ok || !barr_append(&rebuilt, &out)) {
      barr_free(&out);
      ptarr_all_present(&rebuilt);
      return 0;
    }
  }
  // The old lists are freed only once the whole replacement exists, which is what keeps the set
  // unchanged on failure.
  ptarr_all_present(lists);
  *lists = rebuilt;
  return 1;
}
