// Records for the tests of clipping, cut edges and face splitting: a cube,
// faces with holes, the area of a record's faces and a check that every
// ring closes and names its own face.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/solid/cntr.h"
#include "geom/solid/cntr_loops.h"
#include "geom/tests/solid/cntr_build.h"

namespace solid_cut {

inline void set_box(CNTR* r) {
  D_POINT lo, hi;
  vec3_bbox(&r->verts[1], r->nv, &lo, &hi);
  const double box[6] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
  std::copy(box, box + 6, r->box);
}

// The cube from (-h, -h, -h) to (h, h, h), faces counter-clockwise from outside.
inline CNTR* cube(double h = 1) {
  std::vector<D_POINT> p;
  for (int i = 0; i < 8; ++i) p.push_back({i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h});
  CNTR* r = cntr_build::from_faces(
      p, {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5}, {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}});
  set_box(r);
  return r;
}

// One face in z = 0 from an outer loop and holes (points counter-clockwise
// seen from +z; holes are reversed here).
inline CNTR* face_with_holes(const std::vector<D_POINT>& outer, const std::vector<std::vector<D_POINT>>& holes) {
  CNTR* r = cntr_new(CNTR_TYPE_FULL, 8, 8, 4, 4, 1);
  auto ring = [r](const std::vector<D_POINT>& pts, bool hole) {
    const int first = r->nv + 1, n = static_cast<int>(pts.size());
    for (const D_POINT& q : pts) {
      if (r->nv >= r->vtop) cntr_grow(r, CNTR_GROW_VERTS, 0, 0, 0);
      r->verts[++r->nv] = q;
    }
    std::vector<int> uses;
    for (int i = 0; i < n; ++i) {
      const int a = first + i, b = first + (i + 1) % n;
      const int e = cntr_add_edge(r, a, b);
      uses.push_back(hole ? -e : e);
    }
    if (hole) std::reverse(uses.begin(), uses.end());
    return uses;
  };
  std::vector<std::vector<int>> all{ring(outer, false)};
  for (const auto& h : holes) all.push_back(ring(h, true));
  int prev = 0;
  for (const auto& uses : all) {
    const int k = cntr_add_ring(r, uses[0]);
    if (prev)
      r->rings[prev].next = static_cast<std::int16_t>(k);
    else
      cntr_add_face(r, k);
    prev = k;
    for (std::size_t i = 0; i < uses.size(); ++i) {
      cntr_use_face_slot(r, uses[i]) = 1;
      cntr_use_next_slot(r, uses[i]) = static_cast<std::int16_t>(uses[(i + 1) % uses.size()]);
    }
  }
  EXPECT_TRUE(cntr_check(r));
  set_box(r);
  return r;
}

inline std::vector<D_POINT> rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}

// The rings of face f in list order.
inline std::vector<int> rings_of(const CNTR* r, int f) {
  std::vector<int> out;
  for (int k = r->faces[f].ring; k > 0 && out.size() <= static_cast<std::size_t>(r->nr); k = r->rings[k].next)
    out.push_back(k);
  return out;
}

// The area of all faces (holes subtract).
inline double area(const CNTR* r) {
  double sum = 0;
  for (int f = 1; f <= r->nf; ++f)
    for (int k : rings_of(r, f)) {
      double v = 0;
      cntr_loop_area_along_normal(r, f, k, &v);
      sum += v;
    }
  return sum / 2;
}

inline double volume(const CNTR* r) {
  double v = 0;
  cntr_volume6(r, &v);
  return v / 6;
}

// Every ring closes, every use of a face's ring names that face, every edge
// is used by some face, every vertex by some edge; the first ring of a face
// runs counter-clockwise about its normal and the others clockwise.
inline void expect_sound(const CNTR* r) {
  std::vector<int> used(r->ne + 1, 0), vused(r->nv + 1, 0), uses;
  for (int f = 1; f <= r->nf; ++f) {
    const std::vector<int> rings = rings_of(r, f);
    ASSERT_FALSE(rings.empty()) << "face " << f;
    for (std::size_t i = 0; i < rings.size(); ++i) {
      ASSERT_TRUE(cntr_loop_uses(r, r->rings[rings[i]].edge, &uses)) << "face " << f;
      for (int u : uses) {
        EXPECT_EQ(u > 0 ? r->sides[u].face_a : r->sides[-u].face_b, f) << "use " << u;
        ++used[std::abs(u)];
      }
      double v = 0;
      cntr_loop_area_along_normal(r, f, rings[i], &v);
      if (i == 0) {
        EXPECT_GT(v, 0) << "face " << f;
      } else {
        EXPECT_LT(v, 0) << "face " << f;
      }
    }
  }
  for (int k = 1; k <= r->ne; ++k) {
    EXPECT_GT(used[k], 0) << "edge " << k;
    for (int v : {r->edges[k].vstart, r->edges[k].vend})
      if (v >= 1 && v <= r->nv) vused[v] = 1;
  }
  for (int v = 1; v <= r->nv; ++v) EXPECT_TRUE(vused[v]) << "vertex " << v;
}

}  // namespace solid_cut
