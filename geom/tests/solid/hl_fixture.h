// Bodies and views for the hidden-line tests: boxes and holed boxes as full
// records with classified edges numbered in bits 6-15 (as the drawing driver
// numbers them), parallel views along a direction, and the whole pass run
// the way the driver runs it: every piece prepared and stored, the lists of
// pieces that may hide each one built, then each piece's visible edges.
// Free of the test framework: the benchmark uses it too.
#pragma once

#include <cmath>
#include <vector>

#include "geom/kernel/mat4.h"
#include "geom/kernel/viewdef.h"
#include "geom/solid/cntr.h"
#include "geom/solid/hidden_lines.h"

namespace hl_fixture {

// A face: its rings as vertex loops (1-based), the outer one counter-clockwise
// seen from outside, holes clockwise.
using Face = std::vector<std::vector<int>>;

// A body as points and faces, the form both the pass and the oracle read.
struct Body {
  std::vector<D_POINT> points;
  std::vector<Face> faces;
};

inline Body box(const D_POINT& lo, const D_POINT& hi) {
  Body b;
  for (int i = 0; i < 8; ++i) b.points.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
  b.faces = {{{1, 3, 4, 2}}, {{5, 6, 8, 7}}, {{1, 2, 6, 5}}, {{3, 7, 8, 4}}, {{1, 5, 7, 3}}, {{2, 4, 8, 6}}};
  return b;
}

// A box with a square hole through it along z: the outer box lo..hi, the
// hole hlo..hhi in x and y.
inline Body holed_box(const D_POINT& lo, const D_POINT& hi, double hx0, double hy0, double hx1, double hy1) {
  Body b = box(lo, hi);
  b.faces.erase(b.faces.begin(), b.faces.begin() + 2);  // the z faces get holes
  for (int i = 0; i < 8; ++i) b.points.push_back({i & 1 ? hx1 : hx0, i & 2 ? hy1 : hy0, i & 4 ? hi.z : lo.z});
  // Hole corners 9..16 as the box's 1..8.
  b.faces.push_back({{1, 3, 4, 2}, {9, 10, 12, 11}});
  b.faces.push_back({{5, 6, 8, 7}, {13, 15, 16, 14}});
  // The hole's walls face inwards.
  b.faces.push_back({{9, 13, 14, 10}});
  b.faces.push_back({{11, 12, 16, 15}});
  b.faces.push_back({{9, 11, 15, 13}});
  b.faces.push_back({{10, 14, 16, 12}});
  return b;
}

// Null when the faces do not check.
inline CNTR* record(const Body& body) {
  CNTR* r = cntr_new(CNTR_TYPE_FULL, 16, 32, 8, 8, 1);
  for (const D_POINT& p : body.points) {
    if (r->nv >= r->vtop) cntr_grow(r, CNTR_GROW_VERTS, 0, 0, 0);
    r->verts[++r->nv] = p;
  }
  for (const Face& face : body.faces) {
    int prev = 0;
    for (const auto& loop : face) {
      std::vector<int> uses;
      for (std::size_t i = 0; i < loop.size(); ++i) {
        const int a = loop[i], b = loop[(i + 1) % loop.size()];
        int e = cntr_find_edge(r, a, b);
        if (!e) e = cntr_add_edge(r, a, b);
        uses.push_back(e);
      }
      const int k = cntr_add_ring(r, uses[0]);
      int f = r->nf;
      if (prev)
        r->rings[prev].next = static_cast<std::int16_t>(k);
      else
        f = cntr_add_face(r, k);
      prev = k;
      for (std::size_t i = 0; i < uses.size(); ++i) {
        cntr_use_face_slot(r, uses[i]) = static_cast<std::int16_t>(f);
        cntr_use_next_slot(r, uses[i]) = static_cast<std::int16_t>(uses[(i + 1) % uses.size()]);
      }
    }
  }
  if (!cntr_check(r)) {
    cntr_free(&r);
    return nullptr;
  }
  cntr_edge_classify(r, static_cast<float>(GEO_PI / 6));
  for (int i = 1; i <= r->ne; ++i) r->edges[i].flags = static_cast<std::uint16_t>(r->edges[i].flags | i << 6);
  return r;
}

// A parallel view looking against dir (dir points from the scene towards the viewer).
inline VIEW_PROJ view_along(D_POINT dir) {
  VIEW_PROJ v{};
  vec3_normalize(&dir);
  D_POINT up{0, 0, 1};
  if (std::fabs(dir.z) > 0.9) up = {0, 1, 0};
  D_POINT x, y;
  vec3_cross(&up, &dir, &x);
  vec3_normalize(&x);
  vec3_cross(&dir, &x, &y);
  mat4_identity(&v.to_view);
  const D_POINT rows[3] = {x, y, dir};
  for (int i = 0; i < 3; ++i) {
    v.to_view[4 * i] = rows[i].x;
    v.to_view[4 * i + 1] = rows[i].y;
    v.to_view[4 * i + 2] = rows[i].z;
  }
  mat4_invert(&v.to_view, &v.to_world);
  return v;
}

struct Segment {
  D_POINT a, b;
  int source;
  int piece;  // the summary number
};

// The pass over the records (each changed into its view form) as the driver
// runs it; false when a step failed.
inline bool run_pass_records(const std::vector<CNTR*>& records, const VIEW_PROJ& view, int mask,
                             std::vector<Segment>* out, std::vector<int>* answers = nullptr) {
  HlRun run;
  if (!run.active()) return false;
  for (CNTR* r : records) {
    const int k = run.add_piece(nullptr, &view, r);
    if (answers) answers->push_back(k);
    if (k == 0) return false;
  }
  if (run.set()->sums.count == 0) return true;
  if (run.build_neighbours() != 1) return false;
  for (int n = 1; n <= run.set()->sums.count; ++n) {
    solid_state.hl_pass_ok = 1;
    HL_EDGES* e = run.visible_edges(n, mask);
    if (!solid_state.hl_pass_ok) return false;
    if (!e) continue;
    for (int i = 1; i <= e->ne; ++i)
      out->push_back({e->verts[e->edges[i].vstart], e->verts[e->edges[i].vend], e->edges[i].source, n});
    hl_edges_free(&e);
  }
  return true;
}

// The same over bodies, one record each.
inline bool run_pass(const std::vector<Body>& bodies, const VIEW_PROJ& view, int mask, std::vector<Segment>* out,
                     std::vector<int>* answers = nullptr) {
  std::vector<CNTR*> records;
  bool ok = true;
  for (const Body& body : bodies) {
    records.push_back(record(body));
    ok = ok && records.back();
  }
  ok = ok && run_pass_records(records, view, mask, out, answers);
  for (CNTR*& r : records) cntr_free(&r);
  return ok;
}

inline double projected_length(const std::vector<Segment>& segments) {
  double sum = 0;
  for (const Segment& s : segments) sum += std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
  return sum;
}

}  // namespace hl_fixture
