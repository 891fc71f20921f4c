// Polygon records built from vertex loops for the tests of edges, loops,
// sets and grids: each face is one loop of vertex numbers (1-based) running
// counter-clockwise seen from its outside; edges are shared where two faces
// run along the same pair of vertices.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/containers/bstream.h"
#include "geom/solid/cntr.h"

namespace cntr_build {

// The face's loop of uses through vertices loop[0], loop[1], ... is added
// as one ring of a new face.
inline void add_face(CNTR* r, const std::vector<int>& loop) {
  std::vector<int> uses;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const int a = loop[i], b = loop[(i + 1) % loop.size()];
    int e = cntr_find_edge(r, a, b);
    if (!e) e = cntr_add_edge(r, a, b);
    uses.push_back(e);
  }
  const int ring = cntr_add_ring(r, uses[0]);
  const int f = cntr_add_face(r, ring);
  for (std::size_t i = 0; i < uses.size(); ++i) {
    const int u = uses[i], next = uses[(i + 1) % uses.size()];
    CNTR_SIDES& s = r->sides[u > 0 ? u : -u];
    if (u > 0) {
      s.face_a = static_cast<std::int16_t>(f);
      s.next_a = static_cast<std::int16_t>(next);
    } else {
      s.face_b = static_cast<std::int16_t>(f);
      s.next_b = static_cast<std::int16_t>(next);
    }
  }
}

inline CNTR* from_faces(const std::vector<D_POINT>& points, const std::vector<std::vector<int>>& faces,
                        int type = CNTR_TYPE_FULL) {
  CNTR* r = cntr_new(type, 8, 8, 4, 4, 1);
  for (const D_POINT& p : points) {
    if (r->nv >= r->vtop) cntr_grow(r, CNTR_GROW_VERTS, 0, 0, 0);
    r->verts[++r->nv] = p;
  }
  for (const auto& f : faces) add_face(r, f);
  if (type == CNTR_TYPE_FULL) {
    EXPECT_TRUE(cntr_check(r));
  }
  return r;
}

// One face of loops of points, each loop a ring of its own: the first the
// outer border (counter-clockwise about the face normal), the others holes
// (clockwise); points are numbered in loop order from 1.
inline CNTR* face_with_holes(const std::vector<std::vector<D_POINT>>& loops) {
  CNTR* r = cntr_new(CNTR_TYPE_FULL, 8, 8, 4, 4, 1);
  int prev_ring = 0, first_ring = 0;
  std::vector<std::vector<int>> all_uses;
  for (const auto& loop : loops) {
    std::vector<int> ids, uses;
    for (const D_POINT& p : loop) {
      if (r->nv >= r->vtop) cntr_grow(r, CNTR_GROW_VERTS, 0, 0, 0);
      r->verts[++r->nv] = p;
      ids.push_back(r->nv);
    }
    for (std::size_t i = 0; i < ids.size(); ++i) uses.push_back(cntr_add_edge(r, ids[i], ids[(i + 1) % ids.size()]));
    const int ring = cntr_add_ring(r, uses[0]);
    if (prev_ring)
      r->rings[prev_ring].next = static_cast<std::int16_t>(ring);
    else
      first_ring = ring;
    prev_ring = ring;
    all_uses.push_back(uses);
  }
  const int f = cntr_add_face(r, first_ring);
  for (const auto& uses : all_uses)
    for (std::size_t i = 0; i < uses.size(); ++i) {
      cntr_use_face_slot(r, uses[i]) = static_cast<std::int16_t>(f);
      cntr_use_next_slot(r, uses[i]) = static_cast<std::int16_t>(uses[(i + 1) % uses.size()]);
    }
  EXPECT_TRUE(cntr_check(r));
  return r;
}

// A flat grid of cols x rows unit squares in the plane z = 0.
inline CNTR* square_grid(int cols, int rows) {
  std::vector<D_POINT> points;
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= cols; ++i) points.push_back({double(i), double(j), 0});
  auto v = [cols](int i, int j) { return j * (cols + 1) + i + 1; };
  std::vector<std::vector<int>> faces;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i) faces.push_back({v(i, j), v(i + 1, j), v(i + 1, j + 1), v(i, j + 1)});
  return from_faces(points, faces);
}

// The record's stream form in a mode: what tests compare to see that
// nothing changed.
inline std::vector<std::uint8_t> bytes(const CNTR* r, int mode = 0) {
  BSTREAM s{};
  EXPECT_TRUE(cntr_stream_put(&s, r, mode));
  std::vector<std::uint8_t> out(static_cast<std::size_t>(s.total));
  BSTREAM_POS start;
  bstream_start_pos(&s, &start);
  EXPECT_TRUE(bstream_read_at(start, s.total, out.data()));
  bstream_free(&s);
  return out;
}

// The uses of the loop from s, or empty when it does not close.
inline std::vector<int> loop(const CNTR* r, int s) {
  std::vector<int> uses;
  int u = s;
  do {
    if (!cntr_edge_valid(r, u) || uses.size() > 2u * r->ne) return {};
    uses.push_back(u);
    u = cntr_use_next(r, u);
  } while (u != s);
  for (std::size_t i = 0; i < uses.size(); ++i)
    if (cntr_use_end(r, uses[i]) != cntr_use_start(r, uses[(i + 1) % uses.size()])) return {};
  return uses;
}

}  // namespace cntr_build
