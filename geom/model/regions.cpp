#include "geom/model/regions.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/containers/barr.h"
#include "geom/model/curve_collect.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/solid/bool_section.h"
#include "geom/solid/cntr_set.h"

REGIONS_STATE regions_state;

namespace {

using Loop = std::vector<int>;  // point numbers of the snap table, not repeating the first

struct Region {
  int outer;                // loop number
  std::vector<int> holes;   // loop numbers
};

// The chains as runs of merged point numbers, repeats in a row dropped.
std::vector<Loop> chain_runs(const REGION_CHAINS& chains, BOOL_SNAP* snap) {
  std::vector<Loop> runs;
  for (const auto& chain : chains) {
    Loop run;
    for (const D_POINT& p : chain) {
      const int n = snap->find_or_add(p);
      if (run.empty() || run.back() != n) run.push_back(n);
    }
    if (run.size() >= 2) runs.push_back(std::move(run));
  }
  return runs;
}

// Closed runs are loops; open runs are joined at ends they share until they close.
std::vector<Loop> join_loops(std::vector<Loop> runs) {
  std::vector<Loop> loops;
  std::vector<char> used(runs.size(), 0);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (used[i]) continue;
    used[i] = 1;
    Loop cur = runs[i];
    for (bool grew = true; cur.front() != cur.back() && grew;) {
      grew = false;
      for (std::size_t j = 0; j < runs.size() && !grew; ++j) {
        if (used[j]) continue;
        const Loop& r = runs[j];
        if (r.front() == cur.back()) {
          cur.insert(cur.end(), r.begin() + 1, r.end());
        } else if (r.back() == cur.back()) {
          cur.insert(cur.end(), r.rbegin() + 1, r.rend());
        } else {
          continue;
        }
        used[j] = 1;
        grew = true;
      }
    }
    if (cur.front() != cur.back()) continue;
    cur.pop_back();
    if (cur.size() >= 3) loops.push_back(std::move(cur));
  }
  return loops;
}

BOOL_FACE loop_face(const BOOL_SNAP& snap, const Loop& loop) {
  BOOL_FACE f;
  std::vector<D_POINT> ring;
  for (int n : loop) ring.push_back(snap.at(n));
  f.rings.push_back(std::move(ring));
  return f;
}

// A point of loop a that tells whether a lies inside b: a vertex or an edge
// middle that is not on b's outline. Loops that only touch b stay outside.
bool loop_inside(const BOOL_SNAP& snap, const Loop& a, const BOOL_FACE& b, double tol) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    const D_POINT& p = snap.at(a[i]);
    const D_POINT& q = snap.at(a[(i + 1) % a.size()]);
    const D_POINT mid{(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2};
    for (const D_POINT& x : {p, mid}) {
      if (std::fabs(bool_plane_distance(b.plane, x)) > tol) return false;
      const int c = face_point_class(b, x, tol);
      if (c != 2) return c == 0;
    }
  }
  return false;
}

// Regions by nesting depth: an even depth starts a region, an odd one is a
// hole of the innermost region around it.
std::vector<Region> nest_loops(const BOOL_SNAP& snap, std::vector<Loop>* loops, double tol) {
  const std::size_t n = loops->size();
  std::vector<BOOL_FACE> faces(n);
  std::vector<double> area(n, 0);
  std::vector<char> flat(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    faces[i] = loop_face(snap, (*loops)[i]);
    flat[i] = bool_face_finish(&faces[i]) ? 1 : 0;
    const D_POINT* b = faces[i].box;
    area[i] = (b[1].x - b[0].x) * (b[1].y - b[0].y) + (b[1].y - b[0].y) * (b[1].z - b[0].z) +
              (b[1].z - b[0].z) * (b[1].x - b[0].x);
  }
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return area[x] > area[y]; });
  // For each loop, the innermost larger loop around it (-1 none) and its depth.
  std::vector<int> parent(n, -1), depth(n, 0);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = order[k];
    if (!flat[i]) continue;
    for (std::size_t m = k; m-- > 0;) {
      const std::size_t j = order[m];
      if (!flat[j] || !loop_inside(snap, (*loops)[i], faces[j], tol)) continue;
      parent[i] = static_cast<int>(j);
      depth[i] = depth[j] + 1;
      break;
    }
  }
  std::vector<Region> regions;
  std::vector<int> region_of(n, -1);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = order[k];
    if (!flat[i]) continue;
    if (depth[i] % 2 == 0) {
      region_of[i] = static_cast<int>(regions.size());
      regions.push_back(Region{static_cast<int>(i), {}});
    } else {
      regions[static_cast<std::size_t>(region_of[static_cast<std::size_t>(parent[i])])].holes.push_back(
          static_cast<int>(i));
    }
  }
  // Outer loops counter-clockwise about the region's normal, holes clockwise.
  for (const Region& g : regions) {
    const CNTR_PLANE& pl = faces[static_cast<std::size_t>(g.outer)].plane;
    for (int h : g.holes) {
      const CNTR_PLANE& ph = faces[static_cast<std::size_t>(h)].plane;
      if (pl.a * ph.a + pl.b * ph.b + pl.c * ph.c > 0) {
        Loop& l = (*loops)[static_cast<std::size_t>(h)];
        std::reverse(l.begin(), l.end());
      }
    }
  }
  return regions;
}

// Adds the region as a face of the record, its points merged with the
// record's; a side already taken gets an edge of its own. 1, or 0.
int add_region_face(CNTR* r, const BOOL_SNAP& snap, const std::vector<Loop>& loops, const Region& g,
                    std::unordered_map<int, int>* local) {
  std::vector<int> rings;
  std::vector<std::vector<int>> all_uses;
  std::vector<int> members{g.outer};
  members.insert(members.end(), g.holes.begin(), g.holes.end());
  for (int m : members) {
    const Loop& loop = loops[static_cast<std::size_t>(m)];
    std::vector<int> ids;
    for (int p : loop) {
      auto it = local->find(p);
      if (it == local->end()) {
        if (r->nv >= r->vtop && !cntr_grow(r, CNTR_GROW_VERTS, 0, 0, 0)) return 0;
        r->verts[++r->nv] = snap.at(p);
        it = local->emplace(p, r->nv).first;
      }
      ids.push_back(it->second);
    }
    std::vector<int> uses;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const int a = ids[i], b = ids[(i + 1) % ids.size()];
      int e = cntr_find_edge(r, a, b);
      if (!e || cntr_use_face_slot(r, e) != 0) e = cntr_add_edge(r, a, b);
      if (!e) return 0;
      uses.push_back(e);
    }
    const int ring = cntr_add_ring(r, uses[0]);
    if (!ring) return 0;
    if (!rings.empty()) r->rings[rings.back()].next = static_cast<std::int16_t>(ring);
    rings.push_back(ring);
    all_uses.push_back(std::move(uses));
  }
  const int f = cntr_add_face(r, rings[0]);
  if (!f) return 0;
  for (const auto& uses : all_uses)
    for (std::size_t i = 0; i < uses.size(); ++i) {
      cntr_use_face_slot(r, uses[i]) = static_cast<std::int16_t>(f);
      cntr_use_next_slot(r, uses[i]) = static_cast<std::int16_t>(uses[(i + 1) % uses.size()]);
    }
  return 1;
}

CNTR* region_record() {
  CNTR* r = cntr_new(CNTR_TYPE_FULL, CNTR_PIECE_VERTS, CNTR_PIECE_EDGES, CNTR_PIECE_RINGS, CNTR_PIECE_FACES,
                     CNTR_PIECE_EDGES);
  if (r) r->id = static_cast<std::int16_t>(regions_state.next_id++);
  return r;
}

bool within_piece(const CNTR* r) { return r->nv <= CNTR_PIECE_VERTS && r->ne <= CNTR_PIECE_EDGES; }

// The regions into the set: one record while it keeps to the piece limits,
// else a record per region. 1, or 0.
int fill_set(CNTR_SET* set, const BOOL_SNAP& snap, const std::vector<Loop>& loops,
             const std::vector<Region>& regions) {
  const std::uint16_t first_id = regions_state.next_id;
  CNTR* r = region_record();
  if (!r) return 0;
  std::unordered_map<int, int> local;
  int ok = 1;
  for (const Region& g : regions)
    if (!(ok = add_region_face(r, snap, loops, g, &local))) break;
  if (ok && within_piece(r)) {
    ok = cntr_check(r) && cntr_set_add(r, set);
    cntr_free(&r);
    return ok;
  }
  cntr_free(&r);
  if (!ok) return 0;
  // The records of the regions take the ids from the first on.
  regions_state.next_id = first_id;
  for (const Region& g : regions) {
    r = region_record();
    local.clear();
    ok = r && add_region_face(r, snap, loops, g, &local) && cntr_check(r) && cntr_set_add(r, set);
    cntr_free(&r);
    if (!ok) return 0;
  }
  return 1;
}

}  // namespace

int regions_from_chains(REGION_CHAINS* chains, ENT_HEADER** out) {
  *out = nullptr;
  regions_state.next_id = 32769;
  CNTR_SET set{};
  if (!cntr_set_init(&set)) {
    chains->clear();
    return 0;
  }
  const double tol = geo_tolerance;
  BOOL_SNAP snap(tol / 2);
  std::vector<Loop> loops = join_loops(chain_runs(*chains, &snap));
  chains->clear();
  chains->shrink_to_fit();
  const std::vector<Region> regions = nest_loops(snap, &loops, tol);
  if (regions.empty() || !fill_set(&set, snap, loops, regions)) {
    cntr_set_free(&set);
    return 0;
  }
  // The assembly ends the set whatever it answers.
  const int made = obj_pick_and_group(&set, out);
  cntr_set_free(&set);
  return made > 0 ? 1 : 0;
}

int regions_from_objects(ENT_HEADER* first, ENT_HEADER** out) {
  *out = nullptr;
  REGION_CHAINS chains;
  for (ENT_HEADER* e = first; e;) {
    BARR points{};
    if (!obj_collect_curves(&points, e, 0)) return 0;
    std::vector<D_POINT> chain;
    chain.reserve(static_cast<std::size_t>(points.count));
    for (std::int32_t i = 0; i < points.count; ++i) chain.push_back(curve_pt_at(&points, i).p);
    barr_free(&points);
    chains.push_back(std::move(chain));
    ENT_HEADER* next = nullptr;
    lst_next_in_slot(1, e, &next);
    e = next;
  }
  return regions_from_chains(&chains, out);
}
