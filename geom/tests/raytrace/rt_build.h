// What the ray tracer's tests and benchmark need of a renderer: meshes from
// triangle soups and a small octree builder over the tracer's own cell and
// overlap tests (the real one belongs to the renderer).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "geom/raytrace/raytrace.h"

namespace rt_test {

struct Tri3 {
  D_POINT a, b, c;
};

// One flat mesh from a soup: each triangle its own three vertices, corners
// and face normal (from its winding).
inline RT_MESH mesh_from(const std::vector<Tri3>& soup, std::int32_t object = 1, int two_sided = 0) {
  RT_MESH m;
  m.object = object;
  m.two_sided = two_sided;
  for (const Tri3& t : soup) {
    const auto base = static_cast<std::uint16_t>(m.positions.size() / 3);
    const auto normal = static_cast<std::uint16_t>(m.normals.size() / 3);
    for (const D_POINT& p : {t.a, t.b, t.c}) {
      m.positions.insert(m.positions.end(), {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
      m.uv.insert(m.uv.end(), {0.0f, 0.0f});
    }
    const D_POINT e1 = {t.b.x - t.a.x, t.b.y - t.a.y, t.b.z - t.a.z};
    const D_POINT e2 = {t.c.x - t.a.x, t.c.y - t.a.y, t.c.z - t.a.z};
    D_POINT n = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (len > 0) n = {n.x / len, n.y / len, n.z / len};
    m.normals.insert(m.normals.end(), {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)});
    for (int i = 0; i < 3; ++i) {
      m.pos_index.push_back(static_cast<std::uint16_t>(base + i));
      m.nrm_index.push_back(normal);
    }
    m.tris.push_back({{base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2)}, normal});
  }
  return m;
}

// The triangles of some meshes and an octree over them: at most leaf_max
// triangles a leaf, or depth levels.
class Scene {
 public:
  void add(const RT_MESH* mesh, const RT_MATERIAL* material) {
    for (std::size_t i = 0; i < mesh->tris.size(); ++i) {
      tris_.push_back(std::make_unique<RT_TRI>());
      rt_tri_init(tris_.back().get(), mesh, static_cast<int>(i), material);
    }
  }
  void build(int leaf_max = 8, int depth = 8) {
    root_ = std::make_unique<RT_NODE>();
    bool first = true;
    for (const auto& t : tris_) {
      const float lo[3] = {t->box[0], t->box[1], t->box[2]}, hi[3] = {t->box[3], t->box[4], t->box[5]};
      if (first) rt_box_init(root_->box, lo);
      else rt_box_extend(root_->box, lo);
      rt_box_extend(root_->box, hi);
      first = false;
    }
    // A cube about the triangles' box, with a little room so that faces on
    // the box's sides lie inside it: cells stay cubes however flat the scene.
    const float side = std::max({root_->box[3] - root_->box[0], root_->box[4] - root_->box[1],
                                 root_->box[5] - root_->box[2], 1e-3f});
    const float half = side * (0.5f + 1e-4f);
    for (int k = 0; k < 3; ++k) {
      const float mid = (root_->box[k] + root_->box[k + 3]) / 2;
      root_->box[k] = mid - half;
      root_->box[k + 3] = mid + half;
    }
    std::vector<RT_TRI*> all;
    for (const auto& t : tris_) all.push_back(t.get());
    split(root_.get(), all, leaf_max, depth);
    rt_state.root = root_.get();
  }
  RT_NODE* root() { return root_.get(); }
  std::vector<std::unique_ptr<RT_TRI>>& tris() { return tris_; }

 private:
  static void split(RT_NODE* node, const std::vector<RT_TRI*>& tris, int leaf_max, int depth) {
    node->used = !tris.empty();
    if (static_cast<int>(tris.size()) <= leaf_max || depth == 0) {
      for (RT_TRI* t : tris) rt_node_add_tri(node, t);
      return;
    }
    node->children = std::make_unique<RT_NODE[]>(8);
    const float mid[3] = {(node->box[0] + node->box[3]) / 2, (node->box[1] + node->box[4]) / 2,
                          (node->box[2] + node->box[5]) / 2};
    for (int k = 0; k < 8; ++k) {
      RT_NODE& c = node->children[k];
      for (int a = 0; a < 3; ++a) {
        const bool upper = (k >> (2 - a)) & 1;
        c.box[a] = upper ? mid[a] : node->box[a];
        c.box[a + 3] = upper ? node->box[a + 3] : mid[a];
      }
      const double margin = 1e-6 * (node->box[3] - node->box[0]);
      std::vector<RT_TRI*> in;
      for (RT_TRI* t : tris) {
        const float lo[3] = {t->box[0], t->box[1], t->box[2]}, hi[3] = {t->box[3], t->box[4], t->box[5]};
        if (!rt_node_in_box(&c, lo, hi)) continue;
        rt_tri_box_setup(t);
        if (rt_tri_box_overlap(&c, margin)) in.push_back(t);
      }
      split(&c, in, leaf_max, depth - 1);
    }
  }

  std::vector<std::unique_ptr<RT_TRI>> tris_;
  std::unique_ptr<RT_NODE> root_;
};

// A fresh tracer state for a test, the old one back afterwards.
class StateScope {
 public:
  StateScope() : saved_(std::move(rt_state)) { rt_reset(); }
  ~StateScope() { rt_state = std::move(saved_); }
  StateScope(const StateScope&) = delete;
  StateScope& operator=(const StateScope&) = delete;

 private:
  RT_STATE saved_;
};

// An axis box as twelve outward triangles.
inline std::vector<Tri3> box_soup(D_POINT lo, D_POINT hi) {
  const D_POINT v[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                        {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  const int q[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
  std::vector<Tri3> out;
  for (const auto& f : q) {
    out.push_back({v[f[0]], v[f[1]], v[f[2]]});
    out.push_back({v[f[0]], v[f[2]], v[f[3]]});
  }
  return out;
}

// A faceted sphere: rings × sectors quads, the poles as fans.
inline std::vector<Tri3> sphere_soup(D_POINT c, double r, int rings, int sectors) {
  auto at = [&](int i, int j) {
    const double th = 3.141592653589793 * i / rings, ph = 6.283185307179586 * j / sectors;
    return D_POINT{c.x + r * std::sin(th) * std::cos(ph), c.y + r * std::sin(th) * std::sin(ph), c.z + r * std::cos(th)};
  };
  std::vector<Tri3> out;
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < sectors; ++j) {
      const D_POINT a = at(i, j), b = at(i + 1, j), d = at(i + 1, j + 1), e = at(i, j + 1);
      if (i > 0) out.push_back({a, b, e});
      if (i < rings - 1) out.push_back({b, d, e});
    }
  return out;
}

// A 1000 × 500 × 18 board with 10 × 10 round holes (16-gons of radius 15),
// closed: top, bottom, the holes' walls and the four edges.
inline std::vector<Tri3> holed_panel_soup() {
  const double w = 1000, h = 500, t = 18, r = 15;
  const int n = 10, seg = 16;
  const double cw = w / n, ch = h / n;
  std::vector<Tri3> out;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double cx = (i + 0.5) * cw, cy = (j + 0.5) * ch;
      for (int k = 0; k < seg; ++k) {
        const double a0 = 6.283185307179586 * k / seg, a1 = 6.283185307179586 * (k + 1) / seg;
        // The hole's point and the cell border's point at the same angle.
        auto hole = [&](double a, double z) { return D_POINT{cx + r * std::cos(a), cy + r * std::sin(a), z}; };
        auto rim = [&](double a, double z) {
          const double c = std::cos(a), s = std::sin(a), m = std::max(std::fabs(c), std::fabs(s));
          return D_POINT{cx + c / m * cw / 2, cy + s / m * ch / 2, z};
        };
        out.push_back({hole(a0, t), rim(a0, t), rim(a1, t)});
        out.push_back({hole(a0, t), rim(a1, t), hole(a1, t)});
        out.push_back({hole(a0, 0), rim(a1, 0), rim(a0, 0)});
        out.push_back({hole(a0, 0), hole(a1, 0), rim(a1, 0)});
        // The wall faces into the hole.
        out.push_back({hole(a0, 0), hole(a0, t), hole(a1, t)});
        out.push_back({hole(a0, 0), hole(a1, t), hole(a1, 0)});
      }
    }
  const std::vector<Tri3> sides = box_soup({0, 0, 0}, {w, h, t});
  // The box's last eight triangles are its four sides.
  out.insert(out.end(), sides.begin() + 4, sides.end());
  return out;
}

// Random triangles in a 100-unit cube.
inline std::vector<Tri3> random_soup(int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> at(0, 100), off(-8, 8);
  std::vector<Tri3> out;
  for (int i = 0; i < count; ++i) {
    const D_POINT a = {at(rng), at(rng), at(rng)};
    out.push_back({a, {a.x + off(rng), a.y + off(rng), a.z + off(rng)}, {a.x + off(rng), a.y + off(rng), a.z + off(rng)}});
  }
  return out;
}

}  // namespace rt_test
