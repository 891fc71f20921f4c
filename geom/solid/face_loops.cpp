/*
 * Reduces each face of a polygon record, in place, to one loop with fewer vertices than a limit.
 * The driver takes the faces in turn: holes are bridged first, then the vertices are counted and
 * the box measured, and a face still too large is split at that box and looked at again. Bridging
 * finds the outer loop's point nearest to a hole, makes it a vertex, and relinks the next uses so
 * that one walk covers both loops. Later holes are measured against the loop as already extended,
 * so the order in which they are joined matters.
 */
#include "geom/solid/face_loops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "geom/kernel/xform_points.h"
#include "geom/solid/cntr_loops.h"
#include "geom/solid/cntr_topo.h"
#include "geom/solid/face_midsplit.h"

namespace {

struct HoleEntry {
  std::int16_t loop;
  std::int32_t use;  // starts at the hole's smallest vertex on the axis
  double coord;
};

double axis_value(const D_POINT& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// The use before u in its loop, 0 for a broken loop.
int use_before(const CNTR* r, int u) {
  // The uses are listed from u onwards round the loop, so the last one is the one that leads back
  // to u.
  std::vector<int> uses;
  if (!cntr_loop_uses(r, u, &uses)) return 0;
  return uses.back();
}

// The lowest numbered vertex within the tolerance is reused, so that a bridge ending at an
// existing corner adds no second vertex there.
int find_vertex(const CNTR* r, const D_POINT* p) {
  for (int i = 1; i <= r->nv; ++i)
    if (vec3_equal_tol(&r->verts[i], p, geo_tolerance)) return i;
  return 0;
}

// Makes vertex p part of the outer loop's use e; the uses of the loop that
// arrive at p (*in) and leave it (*out) there.
int attach_point(CNTR* r, int e, const D_POINT* p, int* in, int* out) {
  int v = find_vertex(r, p);
  if (!v && !(v = cntr_add_vertex(r, p))) return 0;
  if (cntr_use_start(r, e) == v) {
    *out = e;
    *in = use_before(r, e);
    return *in != 0;
  }
  if (cntr_use_end(r, e) == v) {
    *in = e;
    *out = cntr_use_next(r, e);
    return 1;
  }
  // If edge 5 runs from A to B and the split makes edge 9 from v to B, the use 5 still arrives at
  // v, but walking backwards it is -9 that arrives there and -5 that leaves. An answer other than
  // the newest edge number means nothing was split.
  const int made = cntr_split_edge(r, std::abs(e), v);
  if (made <= 0 || made != r->ne) return 0;
  // Forwards the old edge now ends at v; backwards the new one does.
  *in = e > 0 ? e : -made;
  *out = cntr_use_next(r, *in);
  return cntr_use_end(r, *in) == v;
}

}  // namespace

int loop_nearest_edge_point(const CNTR* r, int l, const D_POINT* point, D_POINT* nearest) {
  std::vector<int> uses;
  if (l < 1 || l > r->nr || !cntr_loop_uses(r, r->rings[l].edge, &uses)) return 0;
  int best = 0;
  double best_d = 0;
  for (const int u : uses) {
    D_POINT q;
    seg_nearest_point_side(&r->verts[cntr_use_start(r, u)], &r->verts[cntr_use_end(r, u)], point, &q, nullptr);
    const double d = vec3_distance(&q, point);
    if (!best || d < best_d) {
      best = u;
      best_d = d;
      *nearest = q;
    }
  }
  return best;
}

int face_box_and_count(const CNTR* r, double box[6], int f, int limit) {
  for (int k = 0; k < 3; ++k) box[k] = 1e35, box[k + 3] = -1e35;
  int count = 0;
  for (int l = r->faces[f].ring, guard = 0; l && guard <= r->nr; l = r->rings[l].next, ++guard) {
    std::vector<int> uses;
    if (l < 1 || l > r->nr || !cntr_loop_uses(r, r->rings[l].edge, &uses)) return 0;
    for (const int u : uses) {
      const D_POINT& p = r->verts[cntr_use_start(r, u)];
      const double c[3] = {p.x, p.y, p.z};
      for (int k = 0; k < 3; ++k) box[k] = std::min(box[k], c[k]), box[k + 3] = std::max(box[k + 3], c[k]);
    }
    count += static_cast<int>(uses.size());
  }
  // The limit itself is already too many: with limit 5 a face of 4 vertices passes and one of 5
  // does not.
  return count < limit ? 1 : 0;
}

int face_bridge_holes(CNTR* r, int f) {
  const CNTR_PLANE& n = r->planes ? r->planes[f] : CNTR_PLANE{0, 0, 1, 0};
  const double ax = std::fabs(n.a), ay = std::fabs(n.b), az = std::fabs(n.c);
  // The axis of the smallest normal component lies nearest to the plane, so coordinates along it
  // spread the holes best. A normal of (0.1, 0.2, 0.97) gives axis 0.
  const int axis = ax <= ay && ax <= az ? 0 : ay <= az ? 1 : 2;

  std::vector<int> loops;
  int outer = 0, positive = 0;
  for (int l = r->faces[f].ring; l; l = r->rings[l].next) {
    if (l < 1 || l > r->nr || loops.size() > static_cast<std::size_t>(r->nr)) return 0;
    loops.push_back(l);
    double area = 0;
    cntr_loop_area_along_normal(r, f, l, &area);
    if (area > 0) {
      ++positive;
      outer = l;
    }
  }
  if (loops.size() < 2) return 1;
  if (positive != 1) outer = loops.front();

  std::vector<HoleEntry> holes;
  for (const int l : loops) {
    if (l == outer) continue;
    std::vector<int> uses;
    if (!cntr_loop_uses(r, r->rings[l].edge, &uses)) return 0;
    HoleEntry h{static_cast<std::int16_t>(l), uses.front(), axis_value(r->verts[cntr_use_start(r, uses.front())], axis)};
    for (const int u : uses) {
      const double c = axis_value(r->verts[cntr_use_start(r, u)], axis);
      if (c < h.coord) h.use = u, h.coord = c;
    }
    holes.push_back(h);
  }
  // Holes with equal coordinates keep the order of the ring list, which makes the result
  // repeatable.
  std::stable_sort(holes.begin(), holes.end(), [](const HoleEntry& a, const HoleEntry& b) { return a.coord < b.coord; });

  for (const HoleEntry& h : holes) {
    const int v = cntr_use_start(r, h.use);
    D_POINT p;
    const int e = loop_nearest_edge_point(r, outer, &r->verts[v], &p);
    int in = 0, out = 0;
    if (!e || !attach_point(r, e, &p, &in, &out)) return 0;
    const int pv = cntr_use_end(r, in);
    const int hole_in = use_before(r, h.use);
    if (!hole_in) return 0;
    const int before = r->ne;
    const int k = cntr_add_edge(r, pv, v);
    // A bridge must be a new edge, because its sides are overwritten below; an existing edge would
    // lose its own faces and nexts.
    if (k <= before) return 0;
    r->edges[k].flags = CNTR_EDGE_FLAT;
    // Along the outer loop to p, over to v, round the hole, back to p.
    r->sides[k] = CNTR_SIDES{static_cast<std::int16_t>(f), static_cast<std::int16_t>(h.use), static_cast<std::int16_t>(f),
                             static_cast<std::int16_t>(out)};
    // These two links close the walk: in, k, the hole from h.use to hole_in, -k, out. A square
    // with a triangular hole becomes one loop of 4 + 3 + 2 = 9 uses, or 10 when attaching p split
    // an edge.
    cntr_use_next_slot(r, in) = static_cast<std::int16_t>(k);
    cntr_use_next_slot(r, hole_in) = static_cast<std::int16_t>(-k);
    r->rings[h.loop] = CNTR_RING{};
  }
  r->rings[outer].next = 0;
  r->faces[f].ring = static_cast<std::int16_t>(outer);
  return 1;
}

int face_loops_simplify(CNTR* r, int limit) {
  if (!r->faces || r->nf < 1) return 1;
  for (int f = 1; f <= r->nf; ++f) {
    const int first = r->faces[f].ring;
    if (!first) continue;
    if (first < 1 || first > r->nr) return 0;
    if (r->rings[first].next && !face_bridge_holes(r, f)) return 0;
    double box[6];
    if (face_box_and_count(r, box, f, limit)) continue;
    int unchanged = 0;
    // A face the mid-plane cannot cross would come back unchanged forever.
    if (!cntr_split_face_at_box(r, f, box, &unchanged) || unchanged) return 0;
    // The same face is measured again, and bridged again if the split left it with several loops.
    // The loop bound is read afresh each time, so faces added to the record get their turn too.
    --f;
  }
  return 1;
}
