#include "geom/raytrace/raytrace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

RT_STATE rt_state;

namespace {

// Children in visiting order, near to far, by the direction sign bits.
constexpr std::uint8_t kChildOrder[8][8] = {
    {7, 3, 5, 6, 1, 2, 4, 0}, {6, 2, 4, 7, 0, 3, 5, 1}, {5, 1, 4, 7, 0, 3, 6, 2}, {4, 0, 5, 6, 1, 2, 7, 3},
    {3, 1, 2, 7, 0, 5, 6, 4}, {2, 0, 3, 6, 1, 4, 7, 5}, {1, 0, 3, 5, 2, 4, 7, 6}, {0, 2, 4, 1, 3, 5, 6, 7},
};

// kBitsBelow[mask][k]: the set bits of mask below bit k.
constexpr auto kBitsBelow = [] {
  std::array<std::array<std::uint8_t, 8>, 256> t{};
  for (int m = 0; m < 256; ++m)
    for (int k = 0; k < 8; ++k)
      for (int b = 0; b < k; ++b) t[m][k] = static_cast<std::uint8_t>(t[m][k] + ((m >> b) & 1));
  return t;
}();

constexpr double kTiny = 1e-200;
constexpr double kLineOff = 1e-10;
// Deeper than any octree of float boxes can be.
constexpr int kStackDepth = 160;

const RT_MATERIAL kNoMaterial{};

D_POINT add(const D_POINT& a, const D_POINT& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D_POINT sub(const D_POINT& a, const D_POINT& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D_POINT scale(const D_POINT& a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(const D_POINT& a, const D_POINT& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D_POINT cross(const D_POINT& a, const D_POINT& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double coord(const D_POINT& p, int k) { return k == 0 ? p.x : k == 1 ? p.y : p.z; }

D_POINT mesh_position(const RT_MESH* mesh, int corner) {
  const std::size_t i = static_cast<std::size_t>(mesh->pos_index[corner]) * 3;
  return {mesh->positions[i], mesh->positions[i + 1], mesh->positions[i + 2]};
}
D_POINT mesh_normal(const RT_MESH* mesh, int index) {
  const std::size_t i = static_cast<std::size_t>(index) * 3;
  return {mesh->normals[i], mesh->normals[i + 1], mesh->normals[i + 2]};
}

// The point in the triangle's projection plane (dominant axis 1, 2, 3).
void project(int axis, const D_POINT& p, double* u, double* v) {
  if (axis == 1) {
    *u = p.y;
    *v = p.z;
  } else if (axis == 2) {
    *u = p.x;
    *v = p.z;
  } else {
    *u = p.x;
    *v = p.y;
  }
}

const RT_MATERIAL& material_of(const RT_TRI* tri) { return tri->material ? *tri->material : kNoMaterial; }

bool sees_both_sides(const RT_TRI* tri) { return tri->mesh->two_sided || material_of(tri).key_mode >= 2; }

// Whether the key colour shows at the point of the triangle (a hole).
bool key_hole(const RT_TRI* tri, const D_POINT& h) {
  const RT_MATERIAL& m = material_of(tri);
  if (!m.key_mode) return false;
  double s = 1, t = 0;
  rt_tri_barycentric(tri, &h, &s, &t);
  float texel[3];
  rt_texel(tri, s, t, texel);
  for (int i = 0; i < 3; ++i)
    if (std::fabs(texel[i] - m.key[i]) > 0.05f) return false;
  return true;
}

// The plane, the range and the edges: where the current ray meets the
// triangle, the side it meets; false when it misses.
bool ray_meets(const RT_TRI* tri, D_POINT* hit, int* side) {
  const RT_STATE& r = rt_state;
  const D_POINT& n = tri->n;
  const double q = dot(n, r.D);
  *side = -q < 1e-10 ? -1 : 1;
  if (std::fabs(q) < kTiny) return false;
  const D_POINT& c0 = tri->p0;
  const double t = -dot(sub(r.S, c0), n) / q;
  const D_POINT h = add(r.S, scale(r.D, t));
  const int k = r.axis - 1;
  const double hk = coord(h, k);
  if (hk < r.lo[k] || hk > r.hi[k]) return false;
  if (tri->degenerate & RT_DEGENERATE_EDGES) return false;
  double u, v;
  project(tri->axis, sub(h, c0), &u, &v);
  if (!(tri->a0 * u + tri->b0 * v > -tri->e && tri->a1 * u + tri->b1 * v + tri->d1 > -tri->e &&
        tri->a2 * u + tri->b2 * v > -tri->e))
    return false;
  *hit = h;
  return true;
}

// Without branches: a hit test's triangles pass or fail it at random.
bool box_outside_range(const float box[6]) {
  const RT_STATE& r = rt_state;
  bool out = false;
  for (int k = 0; k < 3; ++k) out |= (box[k + 3] < r.lo[k]) | (box[k] > r.hi[k]);
  return out;
}

// The margin a triangle's box is widened by for the ray's slabs: the hit
// test's tolerances stay within it.
double box_margin(double size, double lo, double hi) { return 1e-6 * size + 1e-9 * (std::fabs(lo) + std::fabs(hi) + 1); }

// A triangle's box widened by the margin, rounded outwards.
void widen_by_margin(const float* b, float* out) {
  const double size = std::max({b[3] - b[0], b[4] - b[1], b[5] - b[2]});
  for (int k = 0; k < 3; ++k) {
    const double lo = b[k], hi = b[k + 3], m = box_margin(size, lo, hi);
    const double wide_lo = lo - m, wide_hi = hi + m;
    out[k] = static_cast<float>(wide_lo);
    if (out[k] > wide_lo) out[k] = std::nextafter(out[k], -HUGE_VALF);
    out[k + 3] = static_cast<float>(wide_hi);
    if (out[k + 3] < wide_hi) out[k + 3] = std::nextafter(out[k + 3], HUGE_VALF);
  }
}

// Four floats or four lane masks, one SSE register on x86-64.
typedef float Quad __attribute__((vector_size(16)));
typedef std::int32_t QuadMask __attribute__((vector_size(16)));

Quad splat(float x) { return Quad{x, x, x, x}; }
Quad quad_min(Quad a, Quad b) { return a < b ? a : b; }
Quad quad_max(Quad a, Quad b) { return a > b ? a : b; }
Quad quad_load(const float* p) {
  Quad q;
  std::memcpy(&q, p, sizeof q);
  return q;
}
unsigned lane_bits(QuadMask m) {
#if defined(__SSE__)
  return static_cast<unsigned>(__builtin_ia32_movmskps(reinterpret_cast<Quad>(m)));
#else
  return (m[0] & 1u) | (m[1] & 2u) | (m[2] & 4u) | (m[3] & 8u);
#endif
}

// A float at or below (above) x, without branches: x moved out by four
// float steps of its size (and a little more near zero) before rounding,
// which moves it by at most half a step back. These run a few times each
// leaf, where a branch on the rounding's direction is a coin toss.
float float_down(double x) {
  return static_cast<float>(std::min(x - std::fabs(x) * 0x1p-22 - 1e-30, double(std::numeric_limits<float>::max())));
}
float float_up(double x) {
  return static_cast<float>(std::max(x + std::fabs(x) * 0x1p-22 + 1e-30, -double(std::numeric_limits<float>::max())));
}

// Triangles of a leaf the current ray may meet: a quick look at each one's
// box (the segment's range, then the ray's slabs with a margin the hit
// test's tolerances stay within) before the triangle itself is read.
class LeafFilter {
 public:
  LeafFilter() {
    const RT_STATE& r = rt_state;
    const double s[3] = {r.S.x, r.S.y, r.S.z}, d[3] = {r.D.x, r.D.y, r.D.z};
    // The single-precision look: S rounded up against the lower planes and
    // down against the upper ones widens each slab, so what is left is the
    // relative rounding of 1/D and of each difference and product, which the
    // margin covers twice over; it keeps every box the double look of the
    // node walk (misses) keeps, and the hit test decides. An axis whose
    // reciprocal a float cannot hold takes only the range test.
    // The segment's range, rounded outwards. A hit shrinks it, but then
    // the walk cuts the leaves' stretches at the hit as well. The axes
    // unrolled: a ray takes the same turns each axis, not each pass.
    const auto axis = [&](int k) {
      s_[k] = s[k];
      inv_[k] = d[k] != 0 ? 1 / d[k] : 0;
      const bool active = (inv_[k] != 0) & (std::fabs(inv_[k]) < 1e38);
      fs_lo_[k] = splat(active ? float_up(s[k]) : 0.0f);
      fs_hi_[k] = splat(active ? float_down(s[k]) : 0.0f);
      finv_[k] = splat(active ? static_cast<float>(inv_[k]) : 0.0f);
      far_bias_[k] = splat(active ? 0.0f : HUGE_VALF);
      rlo_[k] = splat(float_down(r.lo[k]));
      rhi_[k] = splat(float_up(r.hi[k]));
    };
    axis(0);
    axis(1);
    axis(2);
    margin_ = float_up(16 * 0x1p-24 * r.L + 2e-9 * (r.L + 1));
    fmargin_ = splat(margin_);
  }
  // The triangles of a packed leaf the ray crosses between t_enter and
  // t_leave: a triangle it meets there lies in this leaf (the walk's cells
  // part the ray without gaps, and a triangle goes into every leaf it
  // touches), so boxes met only outside that stretch wait for their own
  // leaf. The stretch is widened by the margin.
  template <class Fn>
  bool each(const RT_PACKED_OCTREE& tree, const RT_PACKED_CELL& leaf, double t_enter, double t_leave, Fn fn) const {
    // The stretch in single precision: rounding each end moves it by at
    // most a float step of L, which twice the margin covers with room.
    const Quad enter = splat(static_cast<float>(std::min(t_enter, 1e30)) - 2 * margin_);
    const Quad leave = splat(static_cast<float>(std::min(t_leave, 1e30)) + 2 * margin_);
    const Quad* rlo = rlo_;
    const Quad* rhi = rhi_;
    // Top down: a lane that misses rules out its whole group or block.
    std::uint32_t at = leaf.first, left = leaf.count;
    while (left > 0) {
      const std::uint32_t in_chunk = std::min(left, 64u), blocks = (in_chunk + 3) / 4, groups = (blocks + 3) / 4;
      unsigned group_bits = 1;
      std::uint32_t first_group = at;
      if (groups > 1) {
        group_bits = lane_bits(maybe_meets(tree.blocks[at], rlo, rhi, enter, leave)) & ((1u << groups) - 1);
        ++first_group;
      }
      while (group_bits) {
        const std::uint32_t g = __builtin_ctz(group_bits);
        group_bits &= group_bits - 1;
        const std::uint32_t group = first_group + 5 * g, here = std::min(blocks - 4 * g, 4u);
        unsigned block_bits = lane_bits(maybe_meets(tree.blocks[group], rlo, rhi, enter, leave)) & ((1u << here) - 1);
        while (block_bits) {
          const std::uint32_t b = group + 1 + __builtin_ctz(block_bits);
          block_bits &= block_bits - 1;
          const RT_PACKED_BLOCK& block = tree.blocks[b];
          unsigned bits = lane_bits(maybe_meets(block, rlo, rhi, enter, leave));
          while (bits) {
            const int lane = __builtin_ctz(bits);
            bits &= bits - 1;
            if (fn(block.tri[lane])) return true;
          }
        }
      }
      at += (groups > 1) + groups + blocks;
      left -= in_chunk;
    }
    return false;
  }
  template <class Fn>
  bool each(const RT_NODE* leaf, Fn fn) const {
    const std::size_t n = leaf->tris.size();
    const bool boxes = leaf->tri_boxes.size() == 6 * n;
    for (std::size_t i = 0; i < n; ++i) {
      if (boxes && misses(&leaf->tri_boxes[6 * i])) continue;
      if (fn(leaf->tris[i])) return true;
    }
    return false;
  }

 private:
  // The four lanes of a block the ray may meet, branch-free in single
  // precision. A NaN (an empty lane on an axis without slabs) only ever
  // keeps a lane, and the range test drops empty lanes.
  QuadMask maybe_meets(const RT_PACKED_BLOCK& block, const Quad rlo[3], const Quad rhi[3], Quad enter,
                       Quad leave) const {
    QuadMask keep = QuadMask{} == QuadMask{};
    const auto slab = [&](int k) {
      const Quad lo = quad_load(block.lo[k]), hi = quad_load(block.hi[k]);
      keep &= (hi >= rlo[k]) & (lo <= rhi[k]);
      const Quad ta = (lo - fs_lo_[k]) * finv_[k], tb = (hi - fs_hi_[k]) * finv_[k];
      enter = quad_max(enter, quad_min(ta, tb));
      leave = quad_min(leave, quad_max(ta, tb) + far_bias_[k]);
    };
    slab(0);
    slab(1);
    slab(2);
    return keep & ~(enter > leave + fmargin_);
  }
  bool misses(const float* b) const {
    const RT_STATE& r = rt_state;
    double enter = 0, leave = r.L;
    const double size = std::max({b[3] - b[0], b[4] - b[1], b[5] - b[2]});
    for (int k = 0; k < 3; ++k) {
      const double lo = b[k], hi = b[k + 3];
      if (hi < r.lo[k] || lo > r.hi[k]) return true;
      if (inv_[k] == 0) continue;
      const double m = box_margin(size, lo, hi);
      const double ta = (lo - m - s_[k]) * inv_[k], tb = (hi + m - s_[k]) * inv_[k];
      enter = std::max(enter, std::min(ta, tb));
      leave = std::min(leave, std::max(ta, tb));
    }
    return enter > leave * (1 + 1e-9) + 1e-9;
  }
  double s_[3], inv_[3];
  Quad fs_lo_[3], fs_hi_[3], finv_[3], far_bias_[3], fmargin_, rlo_[3], rhi_[3];
  float margin_;
};

// The ray's parameter interval in a cell, per axis: where it enters and
// leaves the cell's slab (±infinity along an axis the ray does not move in).
struct Span {
  double near_t[3], far_t[3];
};

// The root's span; false when the ray misses it or runs parallel outside it.
bool root_span(const float box[6], Span* out) {
  const RT_STATE& r = rt_state;
  const double s[3] = {r.S.x, r.S.y, r.S.z}, d[3] = {r.D.x, r.D.y, r.D.z};
  constexpr double inf = HUGE_VAL;
  for (int k = 0; k < 3; ++k) {
    const double lo = box[k], hi = box[k + 3];
    if (d[k] == 0) {
      if (s[k] < lo || s[k] > hi) return false;
      out->near_t[k] = -inf, out->far_t[k] = inf;
      continue;
    }
    const double a = (lo - s[k]) / d[k], b = (hi - s[k]) / d[k];
    out->near_t[k] = d[k] > 0 ? a : b;
    out->far_t[k] = d[k] > 0 ? b : a;
  }
  return true;
}

// Where the ray crosses a cell's three split planes (mid); a ray parallel
// to a plane stays in the half that holds its start.
inline void split_params(const float mid[3], const double s[3], const double d[3], const double inv[3], int down,
                  double split[3]) {
  for (int k = 0; k < 3; ++k) {
    if (d[k] != 0) {
      split[k] = (mid[k] - s[k]) * inv[k];
    } else {
      split[k] = s[k] < mid[k] ? (down & (4 >> k) ? -HUGE_VAL : HUGE_VAL) : (down & (4 >> k) ? HUGE_VAL : -HUGE_VAL);
    }
  }
}

// A child's part of its parent's span, cut at limit; false when the ray
// misses the child.
inline bool child_span(const Span& parent, const double split[3], int child, int down, double limit, Span* out,
                double* enter) {
  double c_enter = 0, c_leave = limit;
  for (int k = 0; k < 3; ++k) {
    const bool upper = (child >> (2 - k)) & 1;
    const bool near_half = upper == bool(down & (4 >> k));
    out->near_t[k] = near_half ? parent.near_t[k] : split[k];
    out->far_t[k] = near_half ? split[k] : parent.far_t[k];
    c_enter = std::max(c_enter, out->near_t[k]);
    c_leave = std::min(c_leave, out->far_t[k]);
  }
  *enter = c_enter;
  return c_enter <= c_leave;
}

// The octree walk shared by both traces: only the cells the segment S–E
// passes through, near to far, each child's span taken from its parent's
// and the split planes (no gaps between siblings); a leaf's triangles once
// each per ray. The nearest trace skips cells entered beyond its hit. The
// leaf test answers true to stop the walk.
template <class Leaf>
void walk(Leaf leaf, bool nearest) {
  RT_STATE& r = rt_state;
  const RT_NODE* root = r.root;
  if (!root || !root->used) return;
  Span span;
  if (!root_span(root->box, &span)) return;
  const double enter = std::max({span.near_t[0], span.near_t[1], span.near_t[2], 0.0});
  const double leave = std::min({span.far_t[0], span.far_t[1], span.far_t[2], r.L});
  if (enter > leave) return;
  if (!root->children) {
    leaf(root);
    return;
  }
  const double s[3] = {r.S.x, r.S.y, r.S.z}, d[3] = {r.D.x, r.D.y, r.D.z};
  const double inv[3] = {d[0] != 0 ? 1 / d[0] : 0, d[1] != 0 ? 1 / d[1] : 0, d[2] != 0 ? 1 / d[2] : 0};
  // Child bit of each axis: x bit 2, y bit 1, z bit 0; the near half is the
  // upper one where the ray runs downwards.
  int down = 0;
  for (int k = 0; k < 3; ++k)
    if (d[k] < 0) down |= 4 >> k;
  struct Frame {
    const RT_NODE* node;
    Span span;
    double enter;
  };
  // A ray crosses at most four children of a cell, so three pending a level.
  Frame stack[kStackDepth];
  int top = 0;
  stack[top++] = {root, span, enter};
  double limit = r.L;
  while (top > 0) {
    const Frame f = stack[--top];
    if (f.enter > limit) continue;
    if (!f.node->children) {
      if (leaf(f.node)) return;
      if (nearest && r.hit) {
        const D_POINT to = sub(r.E, r.S);
        limit = std::min(limit, dot(to, r.D));
      }
      continue;
    }
    // The split planes are where the lower children end.
    double split[3];
    split_params(f.node->children[0].box + 3, s, d, inv, down, split);
    // Children far to near onto the stack, so the nearest comes off first.
    for (int i = 7; i >= 0; --i) {
      const int k8 = r.order[i];
      Span cs;
      double c_enter;
      if (!child_span(f.span, split, k8, down, limit, &cs, &c_enter)) continue;
      // Only now the child itself is read: most children lie off the ray.
      const RT_NODE* c = &f.node->children[k8];
      if (!c->used) continue;
      ++r.counts.cells;
      if (top < kStackDepth) stack[top++] = {c, cs, c_enter};
    }
  }
}

// The walk over the leaves as a grid (RT_PACKED_OCTREE::grid_side): from
// the cell holding the root's entry, each step goes on across the nearest
// of the three next planes, so the cells come near to far and each one's
// interval ends where the next one's begins. Parallel to an axis the ray
// stays in the cell holding its start (the upper one on a plane, as the
// split planes put it). enter and leave are the root's.
template <class Leaf>
void walk_grid(const RT_PACKED_OCTREE& tree, double enter, double leave, const double s[3], const double d[3],
               const double inv[3], Leaf leaf, bool nearest) {
  RT_STATE& r = rt_state;
  const int n = tree.grid_side;
  const float* plane[3] = {&tree.grid_planes[0], &tree.grid_planes[n + 1], &tree.grid_planes[2 * (n + 1)]};
  // The crossing of plane p of axis k; the outer planes, stored as
  // infinities, give none.
  const auto crossing = [&](int k, int p) { return (plane[k][p] - s[k]) * inv[k]; };
  const float* ahead[3];  // the next plane each axis crosses
  int step[3];
  double next[3];
  std::ptrdiff_t cell = 0;
  const std::ptrdiff_t stride[3] = {std::ptrdiff_t(n) * n, n, 1};
  for (int k = 0; k < 3; ++k) {
    // A first guess from the entry point, then set right against the planes
    // themselves: the cell whose planes the ray crosses before and after
    // the entry (a plane crossed right at the entry counts as crossed).
    const double lo = tree.box[k], size = tree.box[k + 3] - lo;
    const double x = d[k] != 0 ? s[k] + enter * d[k] : s[k];
    int i = size > 0 ? static_cast<int>(std::clamp((x - lo) / size * n, 0.0, n - 1.0)) : 0;
    if (d[k] > 0) {
      while (i < n - 1 && crossing(k, i + 1) <= enter) ++i;
      while (i > 0 && crossing(k, i) > enter) --i;
    } else if (d[k] < 0) {
      while (i > 0 && crossing(k, i) <= enter) --i;
      while (i < n - 1 && crossing(k, i + 1) > enter) ++i;
    } else {
      while (i < n - 1 && plane[k][i + 1] <= s[k]) ++i;
      while (i > 0 && plane[k][i] > s[k]) --i;
    }
    step[k] = d[k] > 0 ? 1 : d[k] < 0 ? -1 : 0;
    ahead[k] = &plane[k][d[k] > 0 ? i + 1 : i];
    next[k] = step[k] ? crossing(k, d[k] > 0 ? i + 1 : i) : HUGE_VAL;
    cell += i * stride[k];
  }
  const std::uint32_t* cells = tree.grid_cells.data();
  double from = enter, limit = r.L;
  // Each axis in its own registers: a step waits on the last one's
  // crossing only, not on a round trip through arrays indexed by axis.
  double nx = next[0], ny = next[1], nz = next[2];
  const float *px = ahead[0], *py = ahead[1], *pz = ahead[2];
  const std::ptrdiff_t cx = step[0] * stride[0], cy = step[1] * stride[1], cz = step[2] * stride[2];
  for (;;) {
    const double t = std::min({nx, ny, nz}), to = std::min(t, leave);
    if (const std::uint32_t c = cells[cell]; c != kRtNoCell) {
      ++r.counts.cells;
      if (leaf(tree.cells[c], from, std::min(to, limit))) return;
      if (nearest && r.hit) {
        const D_POINT e = sub(r.E, r.S);
        limit = std::min(limit, dot(e, r.D));
      }
    }
    // Past the last plane ahead next is infinite and to is leave, so a
    // step never leaves the grid.
    if (to >= leave || to > limit) return;
    from = to;
    if (nx == t) {
      px += step[0];
      cell += cx;
      nx = (*px - s[0]) * inv[0];
    } else if (ny == t) {
      py += step[1];
      cell += cy;
      ny = (*py - s[1]) * inv[1];
    } else {
      pz += step[2];
      cell += cz;
      nz = (*pz - s[2]) * inv[2];
    }
  }
}

// The walk above over the packed octree. A cell's children along the ray
// follow from the order in which it crosses the three split planes: the
// near child, then one axis flipped at each crossing. So a child's interval
// is its parent's cut at the crossings before and after it, and a frame
// holds only that interval (no per-axis spans); siblings share their ends,
// so no gap opens between them. A crossing at ±infinity (a ray parallel to
// a plane) leaves the children before or after it empty.
template <class Leaf>
void walk_packed(const RT_PACKED_OCTREE& tree, Leaf leaf, bool nearest) {
  RT_STATE& r = rt_state;
  if (tree.cells.empty()) return;
  Span span;
  if (!root_span(tree.box, &span)) return;
  const double enter = std::max({span.near_t[0], span.near_t[1], span.near_t[2], 0.0});
  const double leave = std::min({span.far_t[0], span.far_t[1], span.far_t[2], r.L});
  if (enter > leave) return;
  const RT_PACKED_CELL* cells = tree.cells.data();
  if (!cells[0].mask) {
    leaf(cells[0], enter, leave);
    return;
  }
  const double s[3] = {r.S.x, r.S.y, r.S.z}, d[3] = {r.D.x, r.D.y, r.D.z};
  const double inv[3] = {d[0] != 0 ? 1 / d[0] : 0, d[1] != 0 ? 1 / d[1] : 0, d[2] != 0 ? 1 / d[2] : 0};
  if (tree.grid_side > 1 && std::isfinite(inv[0]) && std::isfinite(inv[1]) && std::isfinite(inv[2])) {
    walk_grid(tree, enter, leave, s, d, inv, leaf, nearest);
    return;
  }
  unsigned down = 0;
  for (int k = 0; k < 3; ++k)
    if (d[k] < 0) down |= 4u >> k;
  // Frames are written and read field by field with matching widths (a
  // wider read of narrower stores just made stalls on the forwarding).
  struct Frame {
    double enter, leave;
    std::uint64_t cell;
  };
  // A ray crosses at most four children of a cell, so three pending a level.
  Frame stack[kStackDepth];
  int top = 0;
  stack[top++] = {enter, leave, 0};
  double limit = r.L;
  while (top > 0) {
    --top;
    const double f_enter = stack[top].enter;
    if (f_enter > limit) continue;
    const double f_leave = std::min(stack[top].leave, limit);
    const RT_PACKED_CELL& cell = cells[stack[top].cell];
    if (!cell.mask) {
      if (leaf(cell, f_enter, f_leave)) return;
      if (nearest && r.hit) {
        const D_POINT to = sub(r.E, r.S);
        limit = std::min(limit, dot(to, r.D));
      }
      continue;
    }
    double t[3];
    split_params(cell.mid, s, d, inv, static_cast<int>(down), t);
    // The crossings sorted with the axis bit each flips.
    unsigned b[3] = {4, 2, 1};
    // Without branches: which way the crossings lie is a coin toss.
    const auto order = [&](int i, int j) {
      const unsigned swap = 0u - static_cast<unsigned>(t[j] < t[i]);
      const double lo = std::min(t[i], t[j]), hi = std::max(t[i], t[j]);
      const unsigned flip = (b[i] ^ b[j]) & swap;
      t[i] = lo, t[j] = hi, b[i] ^= flip, b[j] ^= flip;
    };
    order(0, 1);
    order(1, 2);
    order(0, 1);
    // Far to near onto the stack, so the nearest comes off first; a frame
    // is written always and kept when the child is crossed and in use.
    const unsigned mask = cell.mask, first = cell.first;
    const auto push = [&](unsigned child, double from, double to) {
      Frame& c = stack[top];
      c.enter = from;
      c.leave = to;
      c.cell = first + kBitsBelow[mask][child];
      const bool keep = ((mask >> child) & 1) & (from <= to) & (top + 1 < kStackDepth);
      top += keep;
      r.counts.cells += keep;
    };
    push(down ^ 7u, std::max(f_enter, t[2]), f_leave);
    push(down ^ b[0] ^ b[1], std::max(f_enter, t[1]), std::min(f_leave, t[2]));
    push(down ^ b[0], std::max(f_enter, t[0]), std::min(f_leave, t[1]));
    push(down, f_enter, std::min(f_leave, t[0]));
  }
}

void pack_cell(const RT_NODE* node, std::size_t at, RT_PACKED_OCTREE* out) {
  if (!node->children) {
    const std::size_t n = node->tris.size();
    const bool boxes = node->tri_boxes.size() == 6 * n;
    out->cells[at].first = static_cast<std::uint32_t>(out->blocks.size());
    out->cells[at].count = static_cast<std::uint32_t>(n);
    // Empty lanes stay empty boxes.
    RT_PACKED_BLOCK empty;
    for (int j = 0; j < 4; ++j) {
      for (int k = 0; k < 3; ++k) empty.lo[k][j] = HUGE_VALF, empty.hi[k][j] = -HUGE_VALF;
      empty.tri[j] = nullptr;
    }
    // Chunks of up to 64 triangles: a top block whose lane g is the union
    // of group g (left out when there is one group), then each group block
    // followed by its up to four blocks. Only a chunk's last group may have
    // fewer than four blocks, so the walk finds group g at a fixed step.
    const auto widen_lane = [](RT_PACKED_BLOCK& to, std::size_t lane, const float box[6]) {
      for (int k = 0; k < 3; ++k) {
        to.lo[k][lane] = std::min(to.lo[k][lane], box[k]);
        to.hi[k][lane] = std::max(to.hi[k][lane], box[k + 3]);
      }
    };
    for (std::size_t c0 = 0; c0 < n; c0 += 64) {
      const std::size_t in_chunk = std::min<std::size_t>(64, n - c0), groups = (in_chunk + 15) / 16;
      const std::size_t top = out->blocks.size();
      if (groups > 1) out->blocks.push_back(empty);
      for (std::size_t g = 0; g < groups; ++g) {
        const std::size_t group = out->blocks.size();
        out->blocks.push_back(empty);
        for (std::size_t slot = 16 * g; slot < std::min(in_chunk, 16 * g + 16); ++slot) {
          if (slot % 4 == 0) out->blocks.push_back(empty);
          const std::size_t i = c0 + slot;
          float box[6];
          widen_by_margin(boxes ? &node->tri_boxes[6 * i] : node->tris[i]->box, box);
          out->blocks.back().tri[slot % 4] = node->tris[i];
          widen_lane(out->blocks.back(), slot % 4, box);
          widen_lane(out->blocks[group], slot % 16 / 4, box);
          if (groups > 1) widen_lane(out->blocks[top], g, box);
        }
      }
    }
    return;
  }
  std::uint8_t mask = 0;
  for (int k = 0; k < 8; ++k)
    if (node->children[k].used) mask |= static_cast<std::uint8_t>(1 << k);
  const std::size_t first = out->cells.size();
  out->cells.resize(first + kBitsBelow[mask][7] + (mask >> 7));
  RT_PACKED_CELL& cell = out->cells[at];
  for (int k = 0; k < 3; ++k) cell.mid[k] = node->children[0].box[k + 3];
  cell.first = static_cast<std::uint32_t>(first);
  cell.mask = mask;
  std::size_t next = first;
  for (int k = 0; k < 8; ++k)
    if (node->children[k].used) pack_cell(&node->children[k], next++, out);
}

// The depth of every leaf below node when it is one and the same, else -1.
int leaf_depth(const RT_NODE* node) {
  if (!node->children) return 0;
  const int first = leaf_depth(&node->children[0]);
  for (int k = 1; k < 8 && first >= 0; ++k)
    if (leaf_depth(&node->children[k]) != first) return -1;
  return first < 0 ? -1 : first + 1;
}

// The leaves' planes and the packed leaf of each grid cell, below node at
// cell (x, y, z) of its level; false when two leaves disagree on a plane.
bool grid_fill(const RT_NODE* node, const RT_PACKED_CELL* packed, std::uint32_t index, int x, int y, int z,
               RT_PACKED_OCTREE* out) {
  const int n = out->grid_side;
  if (!node->children) {
    const int at[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) {
      float* p = &out->grid_planes[static_cast<std::size_t>(k) * (n + 1)];
      for (const int i : {at[k], at[k] + 1}) {
        const float v = node->box[k + 3 * (i - at[k])];
        if (!std::isnan(p[i]) && p[i] != v) return false;
        p[i] = v;
      }
    }
    if (packed) out->grid_cells[(static_cast<std::size_t>(x) * n + y) * n + z] = index;
    return true;
  }
  for (int k = 0; k < 8; ++k) {
    const RT_NODE* c = &node->children[k];
    // Children out of use have no packed cell; their planes still count.
    const bool in_use = packed && ((packed->mask >> k) & 1);
    const std::uint32_t ci = in_use ? packed->first + kBitsBelow[packed->mask][k] : 0;
    if (!grid_fill(c, in_use ? &out->cells[ci] : nullptr, ci, 2 * x + ((k >> 2) & 1), 2 * y + ((k >> 1) & 1),
                   2 * z + (k & 1), out))
      return false;
  }
  return true;
}

void pack_grid(const RT_NODE* root, RT_PACKED_OCTREE* out) {
  const int depth = leaf_depth(root);
  if (depth < 1 || depth > 6) return;
  const int n = 1 << depth;
  out->grid_side = n;
  out->grid_planes.assign(3 * static_cast<std::size_t>(n + 1), NAN);
  out->grid_cells.assign(static_cast<std::size_t>(n) * n * n, kRtNoCell);
  if (!grid_fill(root, &out->cells[0], 0, 0, 0, 0, out)) {
    out->grid_side = 0;
    out->grid_planes.clear();
    out->grid_cells.clear();
    return;
  }
  for (int k = 0; k < 3; ++k) {
    out->grid_planes[static_cast<std::size_t>(k) * (n + 1)] = -HUGE_VALF;
    out->grid_planes[static_cast<std::size_t>(k) * (n + 1) + n] = HUGE_VALF;
  }
}

void colour_add_ambient(const RT_LIGHT* light, double f) {
  RT_STATE& r = rt_state;
  const RT_MATERIAL& m = r.material ? *r.material : kNoMaterial;
  for (int i = 0; i < 3; ++i) r.colour[i] += static_cast<float>(f * light->ambient[i] * m.ambient[i]);
}

void colour_add_diffuse(const RT_LIGHT* light, double f, double nl, double weight) {
  RT_STATE& r = rt_state;
  const RT_MATERIAL& m = r.material ? *r.material : kNoMaterial;
  for (int i = 0; i < 3; ++i) r.colour[i] += static_cast<float>(weight * f * nl * light->diffuse[i] * m.diffuse[i]);
}

void clamp_colour(float c[3]) {
  for (int i = 0; i < 3; ++i) c[i] = std::clamp(c[i], 0.0f, 1.0f);
}

// The common start of the lighting by one light: the shadow ray's start
// and far end, the unit L towards the light and the factor. False when the
// light adds nothing.
struct LightRay {
  D_POINT start, end, l;
  double f;
};
bool light_ray(const RT_LIGHT* light, const D_POINT* h, const D_POINT* n, LightRay* out) {
  const RT_STATE& r = rt_state;
  const double lift = r.hit_tri ? 2 * r.hit_tri->e : 0;
  out->start = add(*h, scale(*n, lift));
  if (light->type == RT_LIGHT_DIRECTIONAL) {
    out->l = scale(light->direction, -1);
    out->end = add(out->start, scale(out->l, r.settings.secondary_length));
    out->f = 1;
    return true;
  }
  out->end = light->position;
  const D_POINT to = sub(out->end, out->start);
  const double d = std::sqrt(dot(to, to));
  out->l = d < kTiny ? D_POINT{0, 0, 0} : scale(to, 1 / d);
  out->f = rt_light_factor(light, d, &out->l);
  return out->f >= 0.001;
}

// One shadow ray from start to a point, the lit triangle marked tested; 1 blocked.
int shadow_blocked(const RT_TRI* lit, const D_POINT& start, const D_POINT& to, double f) {
  RT_STATE& r = rt_state;
  rt_ray_from_points(&start, &to);
  if (lit) const_cast<RT_TRI*>(lit)->last_ray = r.ray_number;
  r.light_factor = f;
  ++r.counts.shadow;
  return rt_trace_shadow();
}

// The soft part of the two sampling methods once the centre is blocked:
// the light point and the sample count of unblocked rays (grid) or their
// share (random) turn into the diffuse weight.
D_POINT light_point(const RT_LIGHT* light, const LightRay& ray) {
  return light->type == RT_LIGHT_DIRECTIONAL ? ray.end : light->position;
}

}  // namespace

void rt_reset() { rt_state = RT_STATE{}; }

// --- Rays -------------------------------------------------------------------------

int rt_ray_normalize() {
  RT_STATE& r = rt_state;
  r.L = std::sqrt(dot(r.D, r.D));
  if (!(r.L >= kTiny)) {
    r.D = {0, 0, 0};
    for (RT_LINE& line : r.lines) line.on = 0;
    return 0;
  }
  r.D = scale(r.D, 1 / r.L);
  return 1;
}

int rt_ray_from_points(const D_POINT* s, const D_POINT* e) {
  RT_STATE& r = rt_state;
  r.S = *s;
  r.E = *e;
  r.D = sub(*e, *s);
  const int valid = rt_ray_normalize();
  // An invalid ray gets its number and ranges too, so no stale ray is traced.
  rt_ray_setup();
  return valid;
}

void rt_ray_from_length(const D_POINT* s, const D_POINT* d, double length) {
  RT_STATE& r = rt_state;
  r.S = *s;
  r.D = *d;
  r.L = length;
  r.E = add(r.S, scale(r.D, r.L));
  rt_ray_setup();
}

void rt_ray_renormalize() {
  RT_STATE& r = rt_state;
  const double len = std::sqrt(dot(r.D, r.D));
  r.D = len >= kTiny ? scale(r.D, 1 / len) : D_POINT{0, 0, 0};
  r.E = add(r.S, scale(r.D, r.L));
  rt_ray_setup();
}

void rt_ray_bounds() {
  RT_STATE& r = rt_state;
  r.signs = 0;
  for (int k = 0; k < 3; ++k) {
    const double s = coord(r.S, k), e = coord(r.E, k);
    r.lo[k] = std::min(s, e);
    r.hi[k] = std::max(s, e);
    if (e >= s) r.signs |= 4 >> k;
  }
}

void rt_ray_setup() {
  RT_STATE& r = rt_state;
  if (++r.ray_number == 0) r.ray_number = 1;
  rt_ray_bounds();
  r.order = kChildOrder[r.signs];
  const double ax = std::fabs(r.D.x), ay = std::fabs(r.D.y), az = std::fabs(r.D.z);
  r.axis = ax >= ay && ax >= az ? 1 : ay >= az ? 2 : 3;
  const bool zero = ax == 0 && ay == 0 && az == 0;
  // xy: normal (-D.y, D.x); xz: (-D.z, D.x); yz: (-D.z, D.y); each through S.
  r.lines[0] = {-r.D.y, r.D.x, r.D.y * r.S.x - r.D.x * r.S.y,
                static_cast<std::uint8_t>(!zero && std::fabs(1 - az) > kLineOff)};
  r.lines[1] = {-r.D.z, r.D.x, r.D.z * r.S.x - r.D.x * r.S.z,
                static_cast<std::uint8_t>(!zero && std::fabs(1 - ay) > kLineOff)};
  r.lines[2] = {-r.D.z, r.D.y, r.D.z * r.S.y - r.D.y * r.S.z,
                static_cast<std::uint8_t>(!zero && std::fabs(1 - ax) > kLineOff)};
}

// --- Cells --------------------------------------------------------------------------

int rt_node_hit(const RT_NODE* node) {
  const RT_STATE& r = rt_state;
  const float* b = node->box;
  if (box_outside_range(b)) return 0;
  // The coordinate pairs of the three planes: xy, xz, yz.
  static constexpr int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int p = 0; p < 3; ++p) {
    const RT_LINE& line = r.lines[p];
    if (!line.on) continue;
    const int i = kPairs[p][0], j = kPairs[p][1];
    int below = 0, above = 0;
    for (int c = 0; c < 4; ++c) {
      const double x = b[(c & 1) ? i + 3 : i], y = b[(c & 2) ? j + 3 : j];
      const double value = line.a * x + line.b * y + line.c;
      below += value < 0;
      above += value > 0;
    }
    if (below == 4 || above == 4) return 0;
  }
  return 1;
}

void rt_node_add_tri(RT_NODE* node, RT_TRI* tri) {
  node->tris.push_back(tri);
  node->tri_boxes.insert(node->tri_boxes.end(), tri->box, tri->box + 6);
}

int rt_node_in_box(const RT_NODE* node, const float qmin[3], const float qmax[3]) {
  for (int k = 0; k < 3; ++k)
    if (node->box[k + 3] < qmin[k] || node->box[k] > qmax[k]) return 0;
  return 1;
}

void rt_octree_pack(const RT_NODE* root, RT_PACKED_OCTREE* out) {
  *out = RT_PACKED_OCTREE{};
  if (!root || !root->used) return;
  std::copy_n(root->box, 6, out->box);
  out->cells.resize(1);
  pack_cell(root, 0, out);
  pack_grid(root, out);
}

// --- Tracing -------------------------------------------------------------------------

namespace {

// The walk over the packed octree when there is one, else over the nodes.
template <class Fn>
void walk_leaves(const LeafFilter& filter, Fn fn, bool nearest) {
  if (const RT_PACKED_OCTREE* packed = rt_state.packed) {
    walk_packed(
        *packed,
        [&](const RT_PACKED_CELL& leaf, double enter, double leave) { return filter.each(*packed, leaf, enter, leave, fn); },
        nearest);
  } else {
    walk([&](const RT_NODE* leaf) { return filter.each(leaf, fn); }, nearest);
  }
}

}  // namespace

int rt_trace_nearest() {
  RT_STATE& r = rt_state;
  r.hit = 0;
  r.hit_tri = nullptr;
  const LeafFilter filter;
  walk_leaves(filter, [&r](RT_TRI* tri) {
    if (tri->last_ray == r.ray_number) return false;
    tri->last_ray = r.ray_number;
    rt_tri_hit_nearest(tri);
    return false;
  }, true);
  return r.hit;
}

int rt_trace_shadow() {
  RT_STATE& r = rt_state;
  const double start_factor = r.light_factor;
  int blocked = 0;
  const LeafFilter filter;
  walk_leaves(filter, [&r, &blocked](RT_TRI* tri) {
    if (tri->last_ray == r.ray_number) return false;
    tri->last_ray = r.ray_number;
    if (!rt_tri_hit_shadow(tri)) return false;
    blocked = 1;
    return true;
  }, false);
  if (blocked) r.light_factor = start_factor;
  return blocked;
}

int rt_tri_hit_nearest(RT_TRI* tri) {
  RT_STATE& r = rt_state;
  if (r.inside && tri->mesh->object != r.inside) return 0;
  if (box_outside_range(tri->box)) return 0;
  D_POINT h;
  int side = 1;
  const bool met = ray_meets(tri, &h, &side);
  if (r.inside ? side != -1 : side == -1 && !sees_both_sides(tri)) return 0;
  if (!met || key_hole(tri, h)) return 0;
  tri->side = static_cast<std::int8_t>(side);
  r.E = h;
  r.hit = 1;
  r.hit_tri = tri;
  rt_ray_bounds();
  return 1;
}

int rt_tri_hit_shadow(RT_TRI* tri) {
  RT_STATE& r = rt_state;
  if (r.inside && tri->mesh->object != r.inside) return 0;
  if (box_outside_range(tri->box)) return 0;
  D_POINT h;
  int side = 1;
  if (!ray_meets(tri, &h, &side)) return 0;
  const RT_TRI* lit = r.lit_tri;
  if (lit && lit->mesh->object == tri->mesh->object) {
    if (sees_both_sides(tri) ? side != r.lit_side : side == -1) return 0;
  }
  if (key_hole(tri, h)) return 0;
  tri->side = static_cast<std::int8_t>(side);
  const float transparency = material_of(tri).transparency;
  if (transparency > 0.01f) {
    r.light_factor *= transparency;
    return 0;
  }
  return 1;
}

// --- The surface --------------------------------------------------------------------

void rt_surface_setup(const RT_TRI* tri) {
  RT_STATE& r = rt_state;
  const RT_MATERIAL& m = material_of(tri);
  double s = 1, t = 0;
  bool have_st = false;
  const bool textured = m.tex_width > 0 && m.tex_height > 0 &&
                        m.texels.size() >= static_cast<std::size_t>(m.tex_width) * m.tex_height * 3;
  if (textured) {
    rt_tri_barycentric(tri, &r.E, &s, &t);
    have_st = true;
    rt_texel(tri, s, t, r.tex_colour);
    r.tex_mode = m.tex_mode;
  } else {
    r.tex_mode = 0;
  }
  if (tri->flat) {
    rt_flat_normal(tri, &r.normal);
  } else {
    if (!have_st) rt_tri_barycentric(tri, &r.E, &s, &t);
    rt_smooth_normal(tri, s, t, &r.normal);
  }
  if (r.material != &m) r.material = &m;
  if (tri->side == -1) r.normal = scale(r.normal, -1);
}

void rt_tri_barycentric(const RT_TRI* tri, const D_POINT* h, double* s, double* t) {
  *s = 1;
  *t = 0;
  const RT_MESH* mesh = tri->mesh;
  const D_POINT c0 = mesh_position(mesh, tri->c0);
  double pu, pv, au, av, bu, bv;
  project(tri->axis, sub(*h, c0), &pu, &pv);
  project(tri->axis, sub(mesh_position(mesh, tri->c1), c0), &au, &av);
  double cu, cv;
  project(tri->axis, sub(mesh_position(mesh, tri->c2), c0), &cu, &cv);
  bu = cu - au;
  bv = cv - av;
  // P = s A + (s t) B, A = c1 − c0, B = c2 − c1.
  const double det = au * bv - av * bu;
  if (std::fabs(det) < 1e-10) return;
  const double ss = (pu * bv - pv * bu) / det;
  if (std::fabs(ss) < 1e-10) return;
  const double st = (au * pv - av * pu) / det;
  *s = ss;
  *t = st / ss;
}

void rt_flat_normal(const RT_TRI* tri, D_POINT* n) {
  D_POINT v = mesh_normal(tri->mesh, tri->normal);
  const double len = std::sqrt(dot(v, v));
  *n = len >= kTiny ? scale(v, 1 / len) : v;
}

void rt_smooth_normal(const RT_TRI* tri, double s, double t, D_POINT* n) {
  const RT_MESH* mesh = tri->mesh;
  const D_POINT n0 = mesh_normal(mesh, mesh->nrm_index[tri->c0]);
  const D_POINT n1 = mesh_normal(mesh, mesh->nrm_index[tri->c1]);
  const D_POINT n2 = mesh_normal(mesh, mesh->nrm_index[tri->c2]);
  const D_POINT p = add(n1, scale(sub(n2, n1), t));
  const D_POINT v = add(n0, scale(sub(p, n0), s));
  const double len = std::sqrt(dot(v, v));
  if (len < kTiny) {
    rt_flat_normal(tri, n);
    return;
  }
  *n = scale(v, 1 / len);
}

void rt_texel(const RT_TRI* tri, double s, double t, float out[3]) {
  const RT_MATERIAL& m = material_of(tri);
  const RT_MESH* mesh = tri->mesh;
  out[0] = out[1] = out[2] = 0;
  const int w = m.tex_width, h = m.tex_height;
  if (w <= 0 || h <= 0 || m.texels.size() < static_cast<std::size_t>(w) * h * 3) return;
  auto uv = [mesh](int corner, int k) {
    const std::size_t i = static_cast<std::size_t>(corner) * 2 + k;
    return i < mesh->uv.size() ? static_cast<double>(mesh->uv[i]) : 0.0;
  };
  double tc[2];
  for (int k = 0; k < 2; ++k) {
    const double p = uv(tri->c1, k) + t * (uv(tri->c2, k) - uv(tri->c1, k));
    tc[k] = uv(tri->c0, k) + s * (p - uv(tri->c0, k));
  }
  const double fu = tc[0] - std::floor(tc[0]), fv = tc[1] - std::floor(tc[1]);
  const double cx = fu * w, cy = fv * h;
  int col = std::isfinite(cx) ? static_cast<int>(cx) : 0;
  int row = std::isfinite(cy) ? static_cast<int>(cy) : 0;
  col = std::clamp(col, 0, w - 1);
  row = std::clamp(row, 0, h - 1);
  const double fx = std::isfinite(cx) ? cx - col : 0, fy = std::isfinite(cy) ? cy - row : 0;
  const int col1 = col + 1 < w ? col + 1 : 0, row1 = row + 1 < h ? row + 1 : 0;
  auto texel = [&m, w](int c, int r, int channel) {
    // Bytes are blue, green, red: channel 0 (red) is the third.
    return static_cast<double>(m.texels[(static_cast<std::size_t>(r) * w + c) * 3 + (2 - channel)]);
  };
  for (int ch = 0; ch < 3; ++ch) {
    const double v = texel(col, row, ch) * (1 - fx) * (1 - fy) + texel(col, row1, ch) * (1 - fx) * fy +
                     texel(col1, row, ch) * fx * (1 - fy) + texel(col1, row1, ch) * fx * fy;
    out[ch] = static_cast<float>(v / 255);
  }
}

// --- Shading ------------------------------------------------------------------------

void rt_shade() {
  RT_STATE& r = rt_state;
  const D_POINT dir = r.D;
  if (!rt_trace_nearest()) {
    for (int i = 0; i < 3; ++i) r.colour[i] = r.settings.background[i];
    return;
  }
  RT_TRI* tri = r.hit_tri;
  rt_surface_setup(tri);
  const D_POINT h = r.E, n = r.normal;
  const RT_MATERIAL& m = material_of(tri);
  const double cosv = dot(dir, n);
  const int tex_mode = r.tex_mode;
  if (tex_mode == 1) {
    for (int i = 0; i < 3; ++i) r.colour[i] = r.tex_colour[i];
  } else {
    const float tex[3] = {r.tex_colour[0], r.tex_colour[1], r.tex_colour[2]};
    for (int i = 0; i < 3; ++i) {
      r.colour[i] = m.ambient[i] * r.settings.ambient[i] + m.emission[i];
      r.spec[i] = 0;
    }
    for (const RT_LIGHT& light : r.settings.lights) {
      // The lights' shadow rays move the hit; each light starts from this surface.
      r.hit_tri = tri;
      r.lit_tri = tri;
      r.lit_side = tri->side;
      r.material = &m;
      if (r.settings.shadow_method == 0 || !(light.shadows & 0x0F)) rt_light_hard(&light, &h, &n, &dir);
      else if (r.settings.shadow_method == 2) rt_light_grid(&light, &h, &n, &dir);
      else rt_light_random(&light, &h, &n, &dir);
    }
    if (tex_mode >= 2 && tex_mode <= 4) {
      clamp_colour(r.colour);
      for (int i = 0; i < 3; ++i) r.colour[i] *= tex[i];
    }
    for (int i = 0; i < 3; ++i) r.colour[i] += r.spec[i];
    clamp_colour(r.colour);
  }

  if (m.reflection > r.settings.reflection_threshold && r.depth_reflection < r.settings.max_reflection) {
    const float old[3] = {r.colour[0], r.colour[1], r.colour[2]};
    const D_POINT rd = sub(dir, scale(n, 2 * cosv));
    const std::int32_t inside = r.inside;
    r.inside = 0;
    r.S = h;
    r.D = rd;
    r.L = r.settings.secondary_length;
    rt_ray_renormalize();
    tri->last_ray = r.ray_number;
    ++r.counts.reflected;
    ++r.depth_reflection;
    rt_shade();
    --r.depth_reflection;
    r.inside = inside;
    for (int i = 0; i < 3; ++i) r.colour[i] = old[i] + (r.colour[i] - old[i]) * m.reflection;
  }

  const double tr = m.transparency;
  if (tr > r.settings.transparency_threshold && tr > 0 && r.depth_refraction < r.settings.max_refraction) {
    const std::int32_t inside = r.inside;
    D_POINT nd = dir;
    bool bend = true;
    double ratio = tr;
    if (r.inside) {
      r.inside = 0;
      ratio = 1 / tr;
    } else if (tri->mesh->two_sided || !m.refraction || m.key_mode) {
      bend = false;
    } else {
      r.inside = tri->mesh->object;
    }
    bool go = true;
    if (bend) {
      const double k = 1 - (1 - cosv * cosv) * ratio * ratio;
      if (k < 0) go = false;  // total internal reflection
      else nd = add(scale(n, -cosv * ratio - std::sqrt(k)), scale(dir, ratio));
    }
    if (go) {
      const float old[3] = {r.colour[0], r.colour[1], r.colour[2]};
      r.S = h;
      r.D = nd;
      r.L = r.settings.secondary_length;
      rt_ray_renormalize();
      tri->last_ray = r.ray_number;
      ++r.counts.refracted;
      ++r.depth_refraction;
      rt_shade();
      --r.depth_refraction;
      for (int i = 0; i < 3; ++i) r.colour[i] = old[i] + (r.colour[i] - old[i]) * static_cast<float>(tr);
    }
    r.inside = inside;
  }
}

// --- Lights -------------------------------------------------------------------------

double rt_random_next() {
  RT_SETTINGS& s = rt_state.settings;
  if (s.random_pos < 0 || s.random_pos >= RT_RANDOM_COUNT) s.random_pos = 0;
  const int pos = s.random_pos++;
  if (s.random_pos >= RT_RANDOM_COUNT) s.random_pos = 0;
  return pos < static_cast<int>(s.random.size()) ? s.random[pos] : 0.0;
}

double rt_light_factor(const RT_LIGHT* light, double d, const D_POINT* l) {
  double f = 1;
  if (light->range != 0) {
    if (d > light->range) {
      f = 0;
    } else {
      const double a = light->k0 + light->k1 * d + light->k2 * d * d;
      f = a >= 1 ? 1 / a : 1;
    }
  }
  if (light->type == RT_LIGHT_SPOT) {
    const double c = std::max(0.0, -dot(light->direction, *l));
    if (c < light->cos_cutoff) return 0;
    if (light->spot_exponent == 1) f *= c;
    else if (light->spot_exponent != 0) f *= std::pow(c, static_cast<double>(light->spot_exponent));
  }
  return f;
}

void rt_specular(const RT_LIGHT* light, const D_POINT* l, const D_POINT* n, const D_POINT* dir, double f) {
  RT_STATE& r = rt_state;
  const D_POINT h = sub(*l, *dir);
  const double hn = dot(h, *n), len = std::sqrt(dot(h, h));
  if (hn < 1e-10 || len < kTiny) return;
  const double c = hn / len;
  if (c <= 0) return;
  const RT_MATERIAL& m = r.material ? *r.material : kNoMaterial;
  const double p = std::pow(c, static_cast<double>(m.shininess));
  for (int i = 0; i < 3; ++i) r.spec[i] += static_cast<float>(p * f * light->specular[i] * m.specular[i]);
}

namespace {

// Steps 1 to 3 of every method: the factor and, facing the light, the
// centre shadow ray. True when it is blocked (then nothing more is added
// here); otherwise the highlight and the diffuse and ambient parts follow.
enum class Centre { Nothing, Blocked, Lit };
Centre light_centre(const RT_LIGHT* light, const D_POINT* h, const D_POINT* n, const D_POINT* dir, LightRay* ray,
                    double* nl) {
  RT_STATE& r = rt_state;
  const RT_TRI* lit = r.lit_tri;
  if (!light_ray(light, h, n, ray)) return Centre::Nothing;
  *nl = dot(*n, ray->l);
  if (*nl > 0) {
    if (light->shadows & 0x0F) {
      if (shadow_blocked(lit, ray->start, ray->end, ray->f)) return Centre::Blocked;
      ray->f = r.light_factor;
    }
    rt_specular(light, &ray->l, n, dir, ray->f);
  }
  colour_add_diffuse(light, ray->f, *nl, 1);
  colour_add_ambient(light, ray->f);
  return Centre::Lit;
}

}  // namespace

void rt_light_hard(const RT_LIGHT* light, const D_POINT* h, const D_POINT* n, const D_POINT* dir) {
  LightRay ray{};
  double nl = 0;
  if (light_centre(light, h, n, dir, &ray, &nl) == Centre::Blocked) colour_add_ambient(light, ray.f);
}

void rt_light_grid(const RT_LIGHT* light, const D_POINT* h, const D_POINT* n, const D_POINT* dir) {
  RT_STATE& r = rt_state;
  const RT_TRI* lit = r.lit_tri;
  LightRay ray{};
  double nl = 0;
  if (light_centre(light, h, n, dir, &ray, &nl) != Centre::Blocked) return;
  const int ns = std::max(0, r.settings.shadow_samples);
  // The axis of L's smallest component, the later one on a tie.
  const double al[3] = {std::fabs(ray.l.x), std::fabs(ray.l.y), std::fabs(ray.l.z)};
  int k = 0;
  if (al[1] <= al[k]) k = 1;
  if (al[2] <= al[k]) k = 2;
  const D_POINT ek = {k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0};
  const double step = 30.0 / (ns + 1);
  const D_POINT a0 = cross(ray.l, ek);
  const D_POINT a = scale(a0, step), b = scale(cross(ray.l, a0), step);
  const D_POINT lp = light_point(light, ray);
  int u = 0;
  for (int j = 1; j <= ns + 1; ++j) {
    const D_POINT pts[4] = {add(lp, scale(a, j)), sub(lp, scale(a, j)), add(lp, scale(b, j)), sub(lp, scale(b, j))};
    for (const D_POINT& p : pts)
      if (!shadow_blocked(lit, ray.start, p, ray.f)) ++u;
  }
  colour_add_ambient(light, ray.f);
  if (u == 0) return;
  const double q = static_cast<double>(u) / (4.0 * (ns + 1));
  double w = q * q * (2 - 2.8) + q * (2.8 - 1);
  w += w * 0.2 * rt_random_next();
  w = std::clamp(w, 0.0, 1.0);
  colour_add_diffuse(light, ray.f, nl, w);
}

void rt_light_random(const RT_LIGHT* light, const D_POINT* h, const D_POINT* n, const D_POINT* dir) {
  RT_STATE& r = rt_state;
  const RT_TRI* lit = r.lit_tri;
  LightRay ray{};
  double nl = 0;
  if (light_centre(light, h, n, dir, &ray, &nl) != Centre::Blocked) return;
  RT_SETTINGS& s = r.settings;
  if (s.shadow_samples < 1) s.shadow_samples = 1;
  const int ns = s.shadow_samples;
  if (s.random_pos + 3 * ns > RT_RANDOM_COUNT - 1) s.random_pos = 0;
  const D_POINT lp = light_point(light, ray);
  double u = 0;
  for (int i = 0; i < ns; ++i) {
    const double ox = rt_random_next(), oy = rt_random_next(), oz = rt_random_next();
    const D_POINT p = add(lp, {20 * ox, 20 * oy, 20 * oz});
    if (!shadow_blocked(lit, ray.start, p, ray.f)) u += 1.0 / ns;
  }
  colour_add_ambient(light, ray.f);
  if (u == 0) return;
  const double w = u * u * (2 - 2.8) + u * (2.8 - 1);
  colour_add_diffuse(light, ray.f, nl, w);
}

// --- Triangles ----------------------------------------------------------------------

void rt_box_init(float box[6], const float p[3]) {
  for (int k = 0; k < 3; ++k) box[k] = box[k + 3] = p[k];
}

void rt_box_extend(float box[6], const float p[3]) {
  for (int k = 0; k < 3; ++k) {
    box[k] = std::min(box[k], p[k]);
    box[k + 3] = std::max(box[k + 3], p[k]);
  }
}

void rt_tri_init(RT_TRI* tri, const RT_MESH* mesh, int index, const RT_MATERIAL* material) {
  const RT_MESH_TRI& src = mesh->tris[static_cast<std::size_t>(index)];
  *tri = RT_TRI{};
  tri->mesh = mesh;
  tri->material = material;
  tri->normal = src.normal;
  const D_POINT n = mesh_normal(mesh, src.normal);
  const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  tri->axis = ax > ay && ax > az ? 1 : ay > az ? 2 : 3;
  const bool reverse = (tri->axis == 1 && n.x < 0) || (tri->axis == 2 && n.y > 0) || (tri->axis == 3 && n.z < 0);
  tri->c0 = src.corner[0];
  tri->c1 = reverse ? src.corner[2] : src.corner[1];
  tri->c2 = reverse ? src.corner[1] : src.corner[2];
  tri->flat = mesh->nrm_index[tri->c0] == src.normal && mesh->nrm_index[tri->c1] == src.normal &&
              mesh->nrm_index[tri->c2] == src.normal;
  const D_POINT p[3] = {mesh_position(mesh, tri->c0), mesh_position(mesh, tri->c1), mesh_position(mesh, tri->c2)};
  tri->n = n;
  tri->p0 = p[0];
  for (int i = 0; i < 3; ++i) {
    const float f[3] = {static_cast<float>(p[i].x), static_cast<float>(p[i].y), static_cast<float>(p[i].z)};
    if (i == 0) rt_box_init(tri->box, f);
    else rt_box_extend(tri->box, f);
  }
  double u[3], v[3];
  for (int i = 0; i < 3; ++i) project(tri->axis, p[i], &u[i], &v[i]);
  double* normals[3][2] = {{&tri->a0, &tri->b0}, {&tri->a1, &tri->b1}, {&tri->a2, &tri->b2}};
  double du1 = 0, dv1 = 0;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    const double du = u[j] - u[i], dv = v[j] - v[i];
    if (i == 0) {
      du1 = du;
      dv1 = dv;
    }
    const double len = std::hypot(du, dv);
    if (len < kTiny) {
      tri->degenerate |= static_cast<std::uint8_t>(1 << i);
      *normals[i][0] = -dv;
      *normals[i][1] = du;
    } else {
      *normals[i][0] = -dv / len;
      *normals[i][1] = du / len;
    }
  }
  tri->d1 = -(tri->a1 * du1 + tri->b1 * dv1);
  const double extent = std::max({tri->box[3] - tri->box[0], tri->box[4] - tri->box[1], tri->box[5] - tri->box[2]});
  tri->e = 1e-8 * extent;
}

namespace {

// The triangle of the overlap tests and its corners in its projection plane, relative to c0.
struct BoxTri {
  const RT_TRI* tri;
  D_POINT corner[3];
  double u[3], v[3];
};
BoxTri box_tri{};

}  // namespace

void rt_tri_box_setup(const RT_TRI* tri) {
  box_tri.tri = tri;
  const RT_MESH* mesh = tri->mesh;
  box_tri.corner[0] = mesh_position(mesh, tri->c0);
  box_tri.corner[1] = mesh_position(mesh, tri->c1);
  box_tri.corner[2] = mesh_position(mesh, tri->c2);
  for (int i = 0; i < 3; ++i) project(tri->axis, sub(box_tri.corner[i], box_tri.corner[0]), &box_tri.u[i], &box_tri.v[i]);
}

int rt_tri_box_overlap(const RT_NODE* node, double m) {
  const RT_TRI* tri = box_tri.tri;
  if (!tri) return 0;
  const float* b = node->box;
  for (int k = 0; k < 3; ++k)
    if (tri->box[k + 3] < b[k] - m || tri->box[k] > b[k + 3] + m) return 0;
  for (const D_POINT& p : box_tri.corner) {
    bool in = true;
    for (int k = 0; k < 3 && in; ++k) in = coord(p, k) >= b[k] - m && coord(p, k) <= b[k + 3] + m;
    if (in) return 1;
  }
  if (tri->degenerate & RT_DEGENERATE_EDGES) return 1;
  D_POINT lo = {b[0], b[1], b[2]}, hi = {b[3], b[4], b[5]};
  double u0, v0, u1, v1;
  project(tri->axis, sub(lo, box_tri.corner[0]), &u0, &v0);
  project(tri->axis, sub(hi, box_tri.corner[0]), &u1, &v1);
  return rt_tri_rect_overlap(u0, v0, u1, v1, m);
}

int rt_tri_rect_overlap(double u0, double v0, double u1, double v1, double m) {
  const RT_TRI* tri = box_tri.tri;
  if (!tri) return 0;
  const double ru[2] = {u0 - m, u1 + m}, rv[2] = {v0 - m, v1 + m};
  // A corner of the rectangle inside the triangle.
  for (int c = 0; c < 4; ++c) {
    const double u = c & 1 ? u1 : u0, v = c & 2 ? v1 : v0;
    if (tri->a0 * u + tri->b0 * v > -m && tri->a1 * u + tri->b1 * v + tri->d1 > -m && tri->a2 * u + tri->b2 * v > -m)
      return 1;
  }
  // A corner of the triangle inside the rectangle: the box test above has
  // the depth; a small triangle within the rectangle crosses no side.
  for (int i = 0; i < 3; ++i)
    if (box_tri.u[i] >= ru[0] && box_tri.u[i] <= ru[1] && box_tri.v[i] >= rv[0] && box_tri.v[i] <= rv[1]) return 1;
  // A triangle edge crossing a side of the rectangle.
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    const double pu = box_tri.u[i], pv = box_tri.v[i], du = box_tri.u[j] - pu, dv = box_tri.v[j] - pv;
    for (int s = 0; s < 2; ++s) {
      if (std::fabs(du) > 1e-10) {
        const double t = (ru[s] - pu) / du;
        const double v = pv + t * dv;
        if (t >= 0 && t <= 1 && v >= rv[0] && v <= rv[1]) return 1;
      }
      if (std::fabs(dv) > 1e-10) {
        const double t = (rv[s] - pv) / dv;
        const double u = pu + t * du;
        if (t >= 0 && t <= 1 && u >= ru[0] && u <= ru[1]) return 1;
      }
    }
  }
  return 0;
}
