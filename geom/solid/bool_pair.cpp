/*
 * Finds the segments along which the surfaces of two piece records cross and appends them to the
 * caller's list. Bounding boxes first rule out faces whose plane the other piece does not reach.
 * For a remaining pair that is not parallel, both faces are cut by the other's plane, and the two
 * crossing lists are sorted along one axis and merged by bp_sweep. The crossing vertices live in
 * the records' upper vertex regions, so a and b are changed while the search runs and no other
 * user may hold vertices there.
 */
#include "geom/solid/bool_pair.h"

#include <algorithm>
#include <cmath>

#include "geom/solid/plane_section.h"

namespace {

// Record vertices count from 1, so verts[1] seeds both corners; the caller must have checked that
// nv is at least 1.
void bp_box(const CNTR* r, D_POINT box[2]) {
  box[0] = box[1] = r->verts[1];
  for (int i = 2; i <= r->nv; ++i) {
    const D_POINT& p = r->verts[i];
    box[0] = D_POINT{std::min(box[0].x, p.x), std::min(box[0].y, p.y), std::min(box[0].z, p.z)};
    box[1] = D_POINT{std::max(box[1].x, p.x), std::max(box[1].y, p.y), std::max(box[1].z, p.z)};
  }
}

// Compares the normals component by component, either way round. The plane offset d is not looked
// at, so faces in one common plane count as parallel too.
bool bp_parallel(const CNTR_PLANE& p, const CNTR_PLANE& q) {
  const double t = geo_angle_tolerance;
  const bool same = std::fabs(p.a - q.a) < t && std::fabs(p.b - q.b) < t && std::fabs(p.c - q.c) < t;
  const bool opposite = std::fabs(p.a + q.a) < t && std::fabs(p.b + q.b) < t && std::fabs(p.c + q.c) < t;
  return same || opposite;
}

// Walks the two lists sorted along axis k together and appends the
// stretches inside both faces.
void bp_sweep(const CNTR* a, const CNTR_CROSS_LIST& la, const CNTR* b, const CNTR_CROSS_LIST& lb, int k,
              std::vector<BOOL_SEG>* out) {
  struct Walk {
    int state = -1, pending = -1, saved = -1, out = 0;
  } wa, wb;
  int ia = 0, ib = 0;
  bool both = false;
  D_POINT start{};
  // Ending with the shorter list is enough: past its last crossing that face has no further
  // stretch inside. For A crossing at 0 and 10 and B at 4 and 15, the steps are A 0, B 4 (start),
  // A 10 (the segment 4 to 10 is stored), and B's 15 is not visited.
  while (ia < la.count && ib < lb.count) {
    const D_POINT& pa = a->verts[la.items[ia].vertex];
    const D_POINT& pb = b->verts[lb.items[ib].vertex];
    const bool take_b = vec3_coord(&pb, k) <= vec3_coord(&pa, k);
    const D_POINT at = take_b ? pb : pa;
    if (take_b)
      cntr_cross_parity(lb.items[ib++].code, &wb.state, &wb.pending, &wb.saved, &wb.out);
    else
      cntr_cross_parity(la.items[ia++].code, &wa.state, &wa.pending, &wa.saved, &wa.out);
    const bool now = wa.state == 1 && wb.state == 1;
    if (now && !both) start = at;
    // Length is measured along axis k alone, so faces that merely touch at a point leave no
    // segment.
    if (!now && both && std::fabs(vec3_coord(&at, k) - vec3_coord(&start, k)) > geo_tolerance)
      out->push_back(BOOL_SEG{start, at});
    both = now;
  }
}

}  // namespace

int bool_pair_intersect(CNTR* a, CNTR* b, std::vector<BOOL_SEG>* out) {
  if (!a->planes || !b->planes || a->nv < 1 || b->nv < 1) return 0;
  D_POINT box_a[2], box_b[2];
  bp_box(a, box_a);
  bp_box(b, box_b);
  // B's faces whose plane A's box does not reach are passed over.
  std::vector<char> reached(static_cast<std::size_t>(b->nf) + 1, 0);
  bool any = false;
  for (int j = 1; j <= b->nf; ++j)
    if (b->faces[j].ring != 0 && bbox_plane_side(box_a, &b->planes[j], geo_tolerance) == 0)
      reached[static_cast<std::size_t>(j)] = 1, any = true;
  if (!any) return 1;
  CNTR_CROSS_LIST la{}, lb{};
  int ok = 1;
  for (int i = 1; i <= a->nf && ok; ++i) {
    if (a->faces[i].ring == 0 || bbox_plane_side(box_b, &a->planes[i], geo_tolerance) != 0) continue;
    for (int j = 1; j <= b->nf && ok; ++j) {
      if (!reached[static_cast<std::size_t>(j)] || bp_parallel(a->planes[i], b->planes[j])) continue;
      // The lists keep their storage from pair to pair; just the counts and the upper vertex
      // regions start afresh, dropping the previous pair's crossing vertices.
      la.count = lb.count = 0;
      a->vtop = a->cap_v;
      b->vtop = b->cap_v;
      // A failure leaves through ok rather than a return, so the regions are still reset and both
      // lists freed. Segments found before it stay in out.
      if (!cntr_face_plane_cross(a, i, &la, &b->planes[j])) {
        ok = 0;
        break;
      }
      if (la.count == 0) continue;
      if (!cntr_face_plane_cross(b, j, &lb, &a->planes[i])) {
        ok = 0;
        break;
      }
      if (lb.count == 0) continue;
      const D_POINT ni{a->planes[i].a, a->planes[i].b, a->planes[i].c};
      const D_POINT nj{b->planes[j].a, b->planes[j].b, b->planes[j].c};
      // Both lists must be sorted on the same axis, since the sweep compares their coordinates
      // directly.
      const int k = vec3_dominant_axis(&ni, &nj);
      cntr_sort_entries(a->verts, &la, k);
      cntr_sort_entries(b->verts, &lb, k);
      const auto at = [k](const CNTR* r, const CNTR_CROSS_LIST& l, int n) {
        return vec3_coord(&r->verts[l.items[n].vertex], k);
      };
      // Runs wholly apart along the line give nothing.
      if (at(a, la, la.count - 1) < at(b, lb, 0) || at(b, lb, lb.count - 1) < at(a, la, 0)) continue;
      bp_sweep(a, la, b, lb, k, out);
    }
  }
  a->vtop = a->cap_v;
  b->vtop = b->cap_v;
  cntr_index_free(&la);
  cntr_index_free(&lb);
  return ok;
}
