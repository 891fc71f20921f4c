// Bodies for the tests of curves cut by a body: faces given as rings of
// vertex indices (the first ring the outer border, counter-clockwise seen
// from outside; further rings holes, running the other way), one piece a
// body. A box, an L-shaped prism (non-convex top and bottom faces) and a
// square plate with a square hole through it (faces with holes).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/containers/bstream.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/cntr.h"

namespace curve_bodies {

using Ring = std::vector<int>;
using Face = std::vector<Ring>;

struct Shape {
  std::vector<D_POINT> points;
  std::vector<Face> faces;
};

// A shape of more than 250 points makes a record past the work record's
// vertex limit, which a walk of its body cannot load.
inline CNTR* piece(const Shape& s, std::int16_t id = -32767) {
  CNTR* r = cntr_new(CNTR_TYPE_FULL, std::max(250, static_cast<int>(s.points.size())), 400, 202, 202, 1);
  r->id = id;
  for (const D_POINT& p : s.points) r->verts[++r->nv] = p;
  for (const Face& face : s.faces) {
    int f = 0, previous_ring = 0;
    for (const Ring& ring : face) {
      std::vector<int> uses;
      for (std::size_t i = 0; i < ring.size(); ++i) {
        const int a = ring[i] + 1, b = ring[(i + 1) % ring.size()] + 1;
        int e = cntr_find_edge(r, a, b);
        if (!e) e = cntr_add_edge(r, a, b);
        uses.push_back(e);
      }
      const int k = cntr_add_ring(r, uses[0]);
      if (!f)
        f = cntr_add_face(r, k);
      else
        r->rings[previous_ring].next = static_cast<std::int16_t>(k);
      previous_ring = k;
      for (std::size_t i = 0; i < uses.size(); ++i) {
        cntr_use_face_slot(r, uses[i]) = static_cast<std::int16_t>(f);
        cntr_use_next_slot(r, uses[i]) = static_cast<std::int16_t>(uses[(i + 1) % uses.size()]);
      }
    }
  }
  EXPECT_TRUE(cntr_check(r));
  return r;
}

// A closed body object of the shape, one piece, its box set.
inline ENT_HEADER* body(const Shape& s) {
  CNTR* r = piece(s);
  BSTREAM stream{};
  EXPECT_TRUE(cntr_stream_put(&stream, r, 0));
  cntr_free(&r);
  BREP_STREAM entry{};
  entry.pieces = 1;
  entry.chunks = stream.chunks;
  std::int32_t index = -1;
  EXPECT_TRUE(brep_stream_add(&entry, &index));
  ENT_HEADER* e = obj_alloc(OT_BREP);
  auto* d = ent_data_as<BREP_DATA>(e);
  mat4_identity(&d->xform);
  d->stream = index;
  d->next_id = -32766;  // ids count up from -32767
  vec3_bbox(s.points.data(), static_cast<std::int16_t>(s.points.size()), &d->box[0], &d->box[1]);
  return e;
}

// The prism over a counter-clockwise polygon (seen from +z) from z0 to z1.
inline Shape prism(const std::vector<D_POINT>& base, double z0, double z1) {
  Shape s;
  const int n = static_cast<int>(base.size());
  for (const D_POINT& p : base) s.points.push_back({p.x, p.y, z0});
  for (const D_POINT& p : base) s.points.push_back({p.x, p.y, z1});
  Ring bottom, top;
  for (int i = n - 1; i >= 0; --i) bottom.push_back(i);
  for (int i = 0; i < n; ++i) top.push_back(n + i);
  s.faces.push_back({bottom});
  s.faces.push_back({top});
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    s.faces.push_back({{i, j, n + j, n + i}});
  }
  return s;
}

inline Shape box(D_POINT lo, D_POINT hi) {
  return prism({{lo.x, lo.y, 0}, {hi.x, lo.y, 0}, {hi.x, hi.y, 0}, {lo.x, hi.y, 0}}, lo.z, hi.z);
}

// The L of [0, 2] x [0, 1] and [0, 1] x [1, 2]; its notch is (1, 2) x (1, 2).
inline Shape l_prism(double z0, double z1) {
  return prism({{1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 0}, {2, 0, 0}, {2, 1, 0}}, z0, z1);
}

// The plate [0, 3] x [0, 3] x [0, 1] with the hole [1, 2] x [1, 2] through it.
inline Shape holed_plate() {
  Shape s;
  const double outer[4][2] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
  const double inner[4][2] = {{1, 1}, {2, 1}, {2, 2}, {1, 2}};
  for (double z : {0.0, 1.0})
    for (const auto& p : outer) s.points.push_back({p[0], p[1], z});
  for (double z : {0.0, 1.0})
    for (const auto& p : inner) s.points.push_back({p[0], p[1], z});
  // Outer 0-3 bottom, 4-7 top; hole 8-11 bottom, 12-15 top.
  s.faces.push_back({{4, 5, 6, 7}, {12, 15, 14, 13}});
  s.faces.push_back({{0, 3, 2, 1}, {8, 9, 10, 11}});
  s.faces.push_back({{0, 1, 5, 4}});
  s.faces.push_back({{1, 2, 6, 5}});
  s.faces.push_back({{2, 3, 7, 6}});
  s.faces.push_back({{3, 0, 4, 7}});
  s.faces.push_back({{12, 13, 9, 8}});
  s.faces.push_back({{13, 14, 10, 9}});
  s.faces.push_back({{14, 15, 11, 10}});
  s.faces.push_back({{15, 12, 8, 11}});
  return s;
}

}  // namespace curve_bodies
