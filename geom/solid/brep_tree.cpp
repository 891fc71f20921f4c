/*
 * Answers whether a point lies in, on or outside a body by counting the faces that a ray along +x
 * crosses, looking only at those near the ray. The pieces are first added one by one, which
 * gathers faces, ring ends, vertices and piece boxes in flat arrays; finishing then builds a tree
 * of y-z boxes over them, and only after that can points be classified. Faces and vertices share
 * one numbering, with vertex i stored as item faces.size() + i, so no piece may be added once the
 * tree is built.
 */
#include "geom/solid/brep_tree.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLeafItems = 4;

struct Item {
  double lo[2], hi[2];
};

// The box in y-z of item i: a face's ends, or a vertex.
Item item_box(const BREP_TREE& tree, std::int32_t i) {
  const std::int32_t nf = static_cast<std::int32_t>(tree.faces.size());
  if (i >= nf) {
    const D_POINT& v = tree.verts[static_cast<std::size_t>(i - nf)];
    return {{v.y, v.z}, {v.y, v.z}};
  }
  const BREP_TREE::Face& f = tree.faces[static_cast<std::size_t>(i)];
  // The box starts inside out, so that the first end sets both limits.
  Item b{{GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN}, {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX}};
  for (std::int32_t k = f.first; k < f.first + 2 * f.uses; ++k) {
    const D_POINT& p = tree.ends[static_cast<std::size_t>(k)];
    b.lo[0] = std::min(b.lo[0], p.y), b.lo[1] = std::min(b.lo[1], p.z);
    b.hi[0] = std::max(b.hi[0], p.y), b.hi[1] = std::max(b.hi[1], p.z);
  }
  return b;
}

// Makes the node for order[first, first + count) at nodes[at].
void build(BREP_TREE& tree, const std::vector<Item>& boxes, std::size_t at, std::int32_t first, std::int32_t count) {
  BREP_TREE::Node n{{GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN}, {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX}, first, count};
  const auto begin = tree.order.begin() + first, end = begin + count;
  for (auto it = begin; it != end; ++it) {
    const Item& b = boxes[static_cast<std::size_t>(*it)];
    for (int a = 0; a < 2; ++a) n.lo[a] = std::min(n.lo[a], b.lo[a]), n.hi[a] = std::max(n.hi[a], b.hi[a]);
  }
  if (count <= kLeafItems) {
    tree.nodes[at] = n;
    return;
  }
  // Splits across the longer side at the median, so the depth grows only with the logarithm of the
  // count: 10 items become 5 and 5, then leaves of 2 and 3.
  const int axis = n.hi[0] - n.lo[0] >= n.hi[1] - n.lo[1] ? 0 : 1;
  const std::int32_t half = count / 2;
  std::nth_element(begin, begin + half, end, [&](std::int32_t a, std::int32_t b) {
    const Item &p = boxes[static_cast<std::size_t>(a)], &q = boxes[static_cast<std::size_t>(b)];
    // lo + hi is twice the centre, which orders the items just as well.
    return p.lo[axis] + p.hi[axis] < q.lo[axis] + q.hi[axis];
  });
  // The children are placed side by side, so one index finds both. The resize may move the nodes,
  // hence the work on the local n and the passing of indexes instead of references.
  const std::size_t left = tree.nodes.size();
  tree.nodes.resize(left + 2);
  n.first = static_cast<std::int32_t>(left);
  n.count = 0;
  tree.nodes[at] = n;
  build(tree, boxes, left, first, half);
  build(tree, boxes, left + 1, first + half, count - half);
}

}  // namespace

BREP_TREE* brep_tree_new(const BREP_TREE_KEY& key) {
  auto* tree = new BREP_TREE;
  tree->key = key;
  return tree;
}

bool brep_tree_add_piece(BREP_TREE* tree, const CNTR* r) {
  D_POINT lo{GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
  D_POINT hi{GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
  for (int i = 1; i <= r->nv; ++i) {
    const D_POINT& v = r->verts[i];
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    tree->verts.push_back(v);
  }
  // Taken before the two corners are pushed, since piece n has its box at 2n and 2n + 1.
  const auto piece = static_cast<std::int32_t>(tree->piece_box.size() / 2);
  tree->piece_box.push_back(lo);
  tree->piece_box.push_back(hi);
  for (int f = 1; f <= r->nf; ++f) {
    if (r->faces[f].ring == 0) continue;
    const auto first = static_cast<std::int32_t>(tree->ends.size());
    if (!cntr_face_ends(r, f, &tree->ends)) {
      tree->usable = false;
      return false;
    }
    // Each use adds its start and end, so a face of four edges adds 8 points and gets uses 4.
    const auto uses = static_cast<std::int32_t>((tree->ends.size() - static_cast<std::size_t>(first)) / 2);
    tree->faces.push_back({r->planes[f], first, uses, piece});
  }
  return true;
}

void brep_tree_finish(BREP_TREE* tree) {
  const auto items = static_cast<std::int32_t>(tree->faces.size() + tree->verts.size());
  std::vector<Item> boxes;
  boxes.reserve(static_cast<std::size_t>(items));
  tree->order.resize(static_cast<std::size_t>(items));
  for (std::int32_t i = 0; i < items; ++i) {
    boxes.push_back(item_box(*tree, i));
    tree->order[static_cast<std::size_t>(i)] = i;
  }
  tree->nodes.assign(1, BREP_TREE::Node{});
  tree->nodes.reserve(static_cast<std::size_t>(2 * (items / kLeafItems + 1)));
  build(*tree, boxes, 0, 0, items);
}

int brep_tree_classify(const BREP_TREE* tree, const D_POINT* point, double t, std::int32_t* point_class) {
  const D_POINT& q = *point;
  // Every face or vertex that can change the answer has its y-z box within
  // 2t of the ray (a point within t of a plane is within √3·t of the face
  // along the plane's dominant axis); the rest is for rounding.
  const double m = 4 * t + 1e-12 * (1 + std::fabs(q.y) + std::fabs(q.z));
  const double at[2] = {q.y, q.z};
  const auto nf = static_cast<std::int32_t>(tree->faces.size());
  bool on = false, near_ray = false;
  int odd = 0;
  // An inner node is popped and two are pushed, so the stack grows by one per level; halving a
  // 32-bit count down to leaves takes about 30 levels, well within 64.
  std::int32_t stack[64];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const BREP_TREE::Node& n = tree->nodes[static_cast<std::size_t>(stack[--top])];
    if (at[0] < n.lo[0] - m || at[0] > n.hi[0] + m || at[1] < n.lo[1] - m || at[1] > n.hi[1] + m) continue;
    // The root of an empty tree has count 0 too, but its inside-out box was already passed over
    // above.
    if (n.count == 0) {
      stack[top++] = n.first;
      stack[top++] = n.first + 1;
      continue;
    }
    for (std::int32_t k = n.first; k < n.first + n.count; ++k) {
      const std::int32_t i = tree->order[static_cast<std::size_t>(k)];
      if (i >= nf) {
        // The walk's vertex checks: at the point, or on the ray ahead of it.
        const D_POINT& v = tree->verts[static_cast<std::size_t>(i - nf)];
        if (vec3_equal_tol(&v, &q, t)) {
          *point_class = 2;
          return 1;
        }
        // Such a vertex only sets a flag, as a later one may still lie at the point itself and
        // settle the answer as 2.
        if (std::fabs(v.z - q.z) <= t && v.x >= q.x + t && std::fabs(v.y - q.y) < 2 * t) near_ray = true;
        continue;
      }
      const BREP_TREE::Face& f = tree->faces[static_cast<std::size_t>(i)];
      // The walk skips a whole piece whose box misses the ray.
      const D_POINT& lo = tree->piece_box[2 * static_cast<std::size_t>(f.piece)];
      const D_POINT& hi = tree->piece_box[2 * static_cast<std::size_t>(f.piece) + 1];
      if (hi.x + t < q.x || q.y < lo.y - t || q.y > hi.y + t || q.z < lo.z - t || q.z > hi.z + t) continue;
      const int c = cntr_face_ray(&f.plane, &tree->ends[static_cast<std::size_t>(f.first)], f.uses, &q, t);
      if (c == 2)
        on = true;
      else
        odd ^= c;
    }
  }
  // Comes before the face results, even a point found on a face, and leaves *point_class unset.
  // Otherwise the parity decides: one crossing gives 0 (inside), two give 1 (outside).
  if (near_ray) return 0;
  *point_class = on ? 2 : odd ? 0 : 1;
  return 1;
}

void brep_tree_free(BREP_TREE* tree) { delete tree; }
