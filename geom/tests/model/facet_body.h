// Bodies made of planar faces given as vertex loops (counter-clockwise seen
// from outside), split into pieces within the work record's limits and
// written into the body stream table: for the point-in-body tests and their
// benchmark, which also hand the same faces, fanned into triangles, to an
// outside solid classifier.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/cntr.h"
#include "geom/solid/cntr_assemble.h"

namespace facet_body {

using Loop = std::vector<int>;  // 0-based indices into the point list

struct Faces {
  std::vector<D_POINT> points;
  std::vector<Loop> loops;
  // The triangles of the faces, fanned from each loop's first vertex.
  std::vector<std::array<int, 3>> triangles() const {
    std::vector<std::array<int, 3>> out;
    for (const Loop& l : loops)
      for (std::size_t i = 1; i + 1 < l.size(); ++i) out.push_back({l[0], l[i], l[i + 1]});
    return out;
  }
};

// An axis box as six quads.
inline Faces box(const D_POINT& lo, const D_POINT& hi) {
  Faces f;
  for (int i = 0; i < 8; ++i) f.points.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
  f.loops = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  return f;
}

// A UV sphere about the origin: 2 × cols × (rows - 1) triangles.
inline Faces sphere(double radius, int cols, int rows) {
  Faces f;
  f.points.push_back({0, 0, -radius});
  for (int j = 1; j < rows; ++j) {
    const double phi = -GEO_HALF_PI + GEO_PI * j / rows;
    for (int i = 0; i < cols; ++i) {
      const double th = GEO_TWO_PI * i / cols;
      f.points.push_back({radius * std::cos(phi) * std::cos(th), radius * std::cos(phi) * std::sin(th),
                          radius * std::sin(phi)});
    }
  }
  f.points.push_back({0, 0, radius});
  const int top = static_cast<int>(f.points.size()) - 1;
  auto v = [cols](int j, int i) { return 1 + (j - 1) * cols + (i % cols); };
  for (int i = 0; i < cols; ++i) f.loops.push_back({0, v(1, i + 1), v(1, i)});
  for (int j = 1; j + 1 < rows; ++j)
    for (int i = 0; i < cols; ++i) {
      f.loops.push_back({v(j, i), v(j, i + 1), v(j + 1, i + 1)});
      f.loops.push_back({v(j, i), v(j + 1, i + 1), v(j + 1, i)});
    }
  for (int i = 0; i < cols; ++i) f.loops.push_back({top, v(rows - 1, i), v(rows - 1, i + 1)});
  return f;
}

// An L-shaped prism of height h: the L's two faces are single non-convex
// faces, their loops starting at the reflex corner so that fans stay inside.
inline Faces l_prism(double h) {
  Faces f;
  const double xy[6][2] = {{1, 1}, {1, 2}, {0, 2}, {0, 0}, {2, 0}, {2, 1}};
  for (const auto& p : xy) f.points.push_back({p[0], p[1], 0});
  for (const auto& p : xy) f.points.push_back({p[0], p[1], h});
  f.loops.push_back({0, 5, 4, 3, 2, 1});   // bottom, seen from below
  f.loops.push_back({6, 7, 8, 9, 10, 11});  // top
  for (int i = 0; i < 6; ++i) {
    const int j = (i + 1) % 6;
    f.loops.push_back({i, j, j + 6, i + 6});
  }
  return f;
}

// count loops from first on as one piece with planes; null when it cannot be checked.
inline CNTR* piece(const Faces& f, std::size_t first, std::size_t count, std::int16_t id) {
  CNTR* r = cntr_new(CNTR_TYPE_FULL, 250, 400, 202, 202, 1);
  if (!r) return nullptr;
  r->id = id;
  std::map<int, int> local;
  for (std::size_t k = first; k < first + count; ++k) {
    const Loop& l = f.loops[k];
    std::vector<int> uses;
    for (std::size_t i = 0; i < l.size(); ++i) {
      for (int g : {l[i], l[(i + 1) % l.size()]})
        if (!local.count(g)) {
          r->verts[++r->nv] = f.points[static_cast<std::size_t>(g)];
          local[g] = r->nv;
        }
      const int a = local[l[i]], b = local[l[(i + 1) % l.size()]];
      int e = cntr_find_edge(r, a, b);
      if (!e) e = cntr_add_edge(r, a, b);
      uses.push_back(e);
    }
    const int face = cntr_add_face(r, cntr_add_ring(r, uses[0]));
    for (std::size_t i = 0; i < uses.size(); ++i) {
      cntr_use_face_slot(r, uses[i]) = static_cast<std::int16_t>(face);
      cntr_use_next_slot(r, uses[i]) = static_cast<std::int16_t>(uses[(i + 1) % uses.size()]);
    }
  }
  if (!cntr_check(r)) cntr_free(&r);
  return r;
}

// A closed body object of the faces, per_piece faces a piece, placed by m,
// pieces numbered from first_id (the solid operations want -32767: room for
// the pieces they add); null when a piece could not be made.
inline ENT_HEADER* body(const Faces& f, const MAT4& m, std::size_t per_piece = 90, std::int16_t first_id = 1) {
  BSTREAM s{};
  std::int16_t pieces = 0;
  for (std::size_t first = 0; first < f.loops.size(); first += per_piece) {
    const std::size_t n = std::min(per_piece, f.loops.size() - first);
    CNTR* r = piece(f, first, n, static_cast<std::int16_t>(first_id + pieces));
    if (!r || !cntr_stream_put(&s, r, 0)) {
      cntr_free(&r);
      bstream_free(&s);
      return nullptr;
    }
    cntr_free(&r);
    ++pieces;
  }
  BREP_STREAM entry{};
  entry.pieces = pieces;
  entry.chunks = s.chunks;
  std::int32_t index = -1;
  if (!brep_stream_add(&entry, &index)) return nullptr;
  ENT_HEADER* e = obj_alloc(OT_BREP);
  auto* d = ent_data_as<BREP_DATA>(e);
  d->xform = m;
  d->stream = index;
  d->next_id = static_cast<std::int16_t>(first_id + pieces);
  vec3_bbox(f.points.data(), static_cast<std::int16_t>(f.points.size()), &d->box[0], &d->box[1]);
  return e;
}

// The same faces assembled into a body whose pieces are linked across their
// borders, as every body made by the program is (pieces from first_id, the
// placement the identity); null when a piece or the body could not be made.
inline ENT_HEADER* linked_body(const Faces& f, std::size_t per_piece = 90, std::int16_t first_id = -32767) {
  CNTR_SET set{};
  if (!cntr_set_init(&set)) return nullptr;
  std::int16_t id = first_id;
  bool ok = true;
  for (std::size_t first = 0; ok && first < f.loops.size(); first += per_piece) {
    CNTR* r = piece(f, first, std::min(per_piece, f.loops.size() - first), id++);
    ok = r && cntr_set_add(r, &set);
    cntr_free(&r);
  }
  ENT_LIST list;
  lst_init(&list);
  ok = ok && cntr_set_make_bodies(&set, 1, solid_state.geo_smooth_angle, &list, nullptr) == 1;
  cntr_set_free(&set);
  ENT_HEADER* e = ok ? list.first : nullptr;
  if (e) lst_remove(&list, e);
  obj_destroy_list(&list);
  return e;
}

}  // namespace facet_body
