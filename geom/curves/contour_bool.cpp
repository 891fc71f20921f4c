/*
 * Computes the union, difference or intersection of two planar contours and appends the resulting
 * contours to an array. cnt_boolean validates and orients the inputs, flattens copies into lines
 * and hands them to run. There Graph enters the edges of both as directed links between shared
 * vertices, splits and merges them where they meet, and traces closed loops; classify_loops then
 * picks the loops that bound the result, and build_result turns each outer loop with its holes
 * into a contour. The steps build, pair and trace must run in this order on one Graph. Inputs that
 * cannot meet skip the tracing.
 */
#include "geom/curves/contour_bool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/curves/contour_builder.h"
#include "geom/curves/contour_path.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/plane2.h"
#include "geom/kernel/vec.h"

namespace cnt_bool_work {

// Flags a point carries into a result; the builder writes the structure.
constexpr std::uint16_t kCarried = CNT_PT_MEET | PATH_FROM_ARC | PATH_FROM_SPLINE | PATH_AFTER_RUN;
// Marks of points that came from a flattened curve; add_loop avoids starting a loop at such a
// point.
constexpr std::uint16_t kRunFlags = PATH_FROM_ARC | PATH_FROM_SPLINE;
// How many times in all trace may find the same start link twice running before it gives up.
constexpr int kRepeatGuard = 1000;

bool closed(const CONTOUR* c) { return (c->flags & (CNT_CLOSED | CNT_REGION)) != 0; }

// Starts inverted, so the first point added sets all four sides and a box without points meets no
// finite box. Boxes that merely touch, or lie apart by no more than tol, still meet.
struct Box {
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  void add(double x, double y) {
    x0 = std::fmin(x0, x);
    y0 = std::fmin(y0, y);
    x1 = std::fmax(x1, x);
    y1 = std::fmax(y1, y);
  }
  bool meets(const Box& o, double tol) const {
    return !(x0 > o.x1 + tol || o.x0 > x1 + tol || y0 > o.y1 + tol || o.y0 > y1 + tol);
  }
};

Box contour_box(const CONTOUR* c) {
  Box b;
  for (std::int32_t i = 0; i < c->point_count; ++i) b.add(c->points[i].x, c->points[i].y);
  return b;
}

// A contour point in the graph. Its tag and edge describe the piece leaving it and pass to the
// link when the outline is entered; from then on the link's copies count.
struct Vertex {
  D_POINT p;
  double value;
  std::uint16_t flags;
  std::uint32_t tag;
  std::uint8_t edge;
};

// A directed edge that starts at the node holding it, so only its end is stored. Tag and edge
// travel with the link, which lets both halves of a split edge keep their origin. An edge with
// near unset cannot reach the other input's box and is left out of the pairing.
struct Link {
  std::int32_t next = 0;  // vertex id, 0 for a free slot
  int source = 0;         // 1 A, 2 B
  bool visited = false;
  std::uint32_t tag = 0;
  std::uint8_t edge = 0;
  bool near = false;
};

// The outgoing edges of one vertex. Two slots suffice for a meeting point, where one edge of A and
// one of B leave.
struct Node {
  Link l[2];
  bool live() const { return l[0].next || l[1].next; }
};

// The owner is 0 for an outer loop, -1 for a dropped one, -2 for a hole still looking for its
// outer loop, and m + 1 for a hole of loop m.
struct Loop {
  std::vector<Vertex> v;  // the closing vertex repeated at the end
  int sign = 0;
  int owner = 0;
};

// One run of the operation: vertex and node tables indexed by id - 1.
class Graph {
 public:
  Graph(int op, double tol) : op_(op), tol_(tol) {}

  int build(const CONTOUR* a, const CONTOUR* b);
  void pair();
  int trace(std::vector<Loop>* loops);

  const D_POINT& at(std::int32_t id) const { return v_[static_cast<std::size_t>(id - 1)].p; }

 private:
  // Ids start at 1 because 0 marks a free link. The references returned here and by vertex and at
  // are invalid after add_vertex, which may move the tables.
  Node& node(std::int32_t id) { return n_[static_cast<std::size_t>(id - 1)]; }
  Vertex& vertex(std::int32_t id) { return v_[static_cast<std::size_t>(id - 1)]; }
  bool same(std::int32_t a, std::int32_t b) const { return pt2_equal_tol(&at(a), &at(b), tol_) != 0; }
  bool on(std::int32_t p, std::int32_t a, std::int32_t b) const { return seg2_point_on(&at(p), &at(a), &at(b), tol_); }
  // Tests an edge against the box of the other input: source 1 against B's, source 2 against A's.
  // The boxes must be set before.
  bool near_other(const D_POINT& a, const D_POINT& b, int source) const {
    Box e;
    e.add(a.x, a.y);
    e.add(b.x, b.y);
    return e.meets(source == 1 ? box_b_ : box_a_, tol_);
  }
  int enter(const CONTOUR* c, int source);
  std::int32_t add_vertex(const Vertex& v);
  void mark(std::int32_t id) { vertex(id).flags |= CNT_PT_MEET; }
  void split(std::int32_t u, int slot, std::int32_t w);
  void merge(std::int32_t w, std::int32_t v);
  void classify_and_update(std::int32_t p, int ps, std::int32_t q, int qs);
  int classify(std::int32_t p, std::int32_t s, std::int32_t q, std::int32_t r, D_POINT* x) const;
  bool walk(std::int32_t start, int slot, std::vector<Loop>* loops);

  int op_;
  double tol_;
  Box box_a_, box_b_;
  std::vector<Vertex> v_;
  std::vector<Node> n_;

  // B's links by cell of a uniform grid over both boxes, so that an A edge
  // meets only the B edges near it. A node is entered again whenever it gets
  // a B link; edges only shrink otherwise, so stale entries are harmless.
  void grid_init();
  void grid_enter(std::int32_t id);
  void grid_range(const Box& b, int* x0, int* y0, int* x1, int* y1) const;
  // Origin and cell size of the grid; the counts are 0 and the cells empty until grid_init.
  double gx0_ = 0, gy0_ = 0, gcw_ = 1, gch_ = 1;
  int gnx_ = 0, gny_ = 0;
  std::vector<std::vector<std::int32_t>> cells_;
};

// Runs once, at the start of pair, when both outlines are in the tables and B's edges can be
// counted.
void Graph::grid_init() {
  std::int32_t edges = 0;
  for (const Node& n : n_)
    for (const Link& l : n.l) edges += l.next && l.source == 2;
  Box all = box_a_;
  all.add(box_b_.x0, box_b_.y0);
  all.add(box_b_.x1, box_b_.y1);
  // About one cell per B edge: 10000 edges give 100 by 100 cells. The limit of 512 a side bounds
  // the memory.
  const int side = std::max(1, std::min(512, static_cast<int>(std::sqrt(static_cast<double>(edges)))));
  gnx_ = gny_ = side;
  gx0_ = all.x0;
  gy0_ = all.y0;
  // The lower limit keeps the division in grid_range away from zero when all points share one x or
  // y.
  gcw_ = std::fmax((all.x1 - all.x0) / side, 1e-12);
  gch_ = std::fmax((all.y1 - all.y0) / side, 1e-12);
  cells_.assign(static_cast<std::size_t>(gnx_) * static_cast<std::size_t>(gny_), {});
  for (std::int32_t id = 1; id <= static_cast<std::int32_t>(n_.size()); ++id) grid_enter(id);
}

// The box is widened by tol, and cells outside the grid are clamped to its border, so an edge out
// there is still found in a border cell.
void Graph::grid_range(const Box& b, int* x0, int* y0, int* x1, int* y1) const {
  const auto cell = [](double v, double o, double w, int n) {
    const double c = std::floor((v - o) / w);
    return c < 0 ? 0 : c >= n ? n - 1 : static_cast<int>(c);
  };
  *x0 = cell(b.x0 - tol_, gx0_, gcw_, gnx_);
  *x1 = cell(b.x1 + tol_, gx0_, gcw_, gnx_);
  *y0 = cell(b.y0 - tol_, gy0_, gch_, gny_);
  *y1 = cell(b.y1 + tol_, gy0_, gch_, gny_);
}

// Enters the node under every cell that the box of its B link touches. Before grid_init there are
// no cells and the call does nothing.
void Graph::grid_enter(std::int32_t id) {
  if (cells_.empty()) return;
  for (const Link& l : node(id).l) {
    if (!l.next || l.source != 2) continue;
    Box b;
    b.add(at(id).x, at(id).y);
    b.add(at(l.next).x, at(l.next).y);
    int x0, y0, x1, y1;
    grid_range(b, &x0, &y0, &x1, &y1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        auto& c = cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(gnx_) + static_cast<std::size_t>(x)];
        // Stops a direct repeat, as when both links of the node are B's. Later repeats are
        // possible; pair filters them with its stamps.
        if (c.empty() || c.back() != id) c.push_back(id);
      }
  }
}

// Both tables grow together, so one id serves both. References taken into them earlier may be left
// dangling.
std::int32_t Graph::add_vertex(const Vertex& v) {
  v_.push_back(v);
  n_.push_back(Node{});
  return static_cast<std::int32_t>(v_.size());
}

// Enters each loop of a contour as a ring of links in slot 0, leaving slot 1 free for an edge of
// the other input. A square stored as 5 points gives ids 1 to 4 and links 1→2, 2→3, 3→4, 4→1.
// Points outside a first-to-last run are passed over.
int Graph::enter(const CONTOUR* c, int source) {
  std::int32_t i = 0;
  while (i < c->point_count) {
    if (!(c->points[i].flags & CNT_PT_FIRST)) {
      ++i;
      continue;
    }
    std::int32_t end = i;
    while (end < c->point_count - 1 && !(c->points[end].flags & CNT_PT_LAST)) ++end;
    // The loop's end point repeats its first and starts no edge.
    const std::int32_t count = end > i ? end - i : 1;
    const std::int32_t first = static_cast<std::int32_t>(v_.size()) + 1;
    for (std::int32_t k = 0; k < count; ++k) {
      const CNT_PT& q = c->points[i + k];
      add_vertex(Vertex{{q.x, q.y, 0}, q.value, q.flags, q.tag, q.attribute});
    }
    // A second pass, because a link's near test needs the position of its end vertex, which has to
    // be in the table.
    for (std::int32_t k = 0; k < count; ++k) {
      const std::int32_t id = first + k, next = k + 1 < count ? id + 1 : first;
      Link& l = node(id).l[0];
      l.next = next;
      l.source = source;
      l.tag = vertex(id).tag;
      l.edge = vertex(id).edge;
      l.near = near_other(at(id), at(next), source);
    }
    i = end + 1;
  }
  return 1;
}

int has_flag(const CONTOUR* c, std::uint16_t f) {
  for (std::int32_t i = 0; i < c->point_count; ++i)
    if (c->points[i].flags & f) return 1;
  return 0;
}

// First point of the contour (its first loop's first point).
D_POINT first_point(const CONTOUR* c) { return {c->points[0].x, c->points[0].y, 0}; }

// Odd crossings of the +x ray from q over the ring at(0) … at(count - 1);
// a vertex the ray passes through counts once.
template <class At>
int ring_crossings_odd(const D_POINT* q, std::int32_t count, const At& at, double tol) {
  int crossings = 0;
  // The second point only gives the ray's direction; the intersection is taken with the whole
  // line, so the distance of 10 sets no limit.
  const D_POINT far = {q->x + 10, q->y, 0};
  for (std::int32_t i = 0; i + 1 < count; ++i) {
    const D_POINT a = at(i);
    const D_POINT b = at(i + 1);
    if (q->y < std::fmin(a.y, b.y) - tol || q->y > std::fmax(a.y, b.y) + tol) continue;
    D_POINT x{};
    if (!seg2_line_intersection(q, &far, &a, &b, &x)) continue;
    // Crossings behind the point, or within tol of it, do not count.
    if (x.x <= q->x + tol) continue;
    const bool at_a = std::fabs(x.y - a.y) <= tol, at_b = std::fabs(x.y - b.y) <= tol;
    // An edge along the ray does not count, and an edge touched at an end counts just when that is
    // its lower end. A ray at y = 1 through the joint of (5,0)-(5,1) and (5,1)-(5,2) counts the
    // second edge alone; at a peak it counts neither edge, at a bottom both, which leaves the
    // parity right.
    if (at_a && at_b) continue;
    if (at_a && a.y > b.y) continue;
    if (at_b && b.y > a.y) continue;
    ++crossings;
  }
  return crossings & 1;
}

// Each loop of the contour with more than two points, read in place: f(ring,
// count, n) where n is count + 1 when the loop ends away from its first point
// (it is closed by that point).
template <class F>
void contour_loops_closed(const CONTOUR* c, const F& f) {
  // A loop starts right behind the previous one's last point; the first flag is not consulted
  // here. Four points without a repeated end give n = 5, a square stored with its closing point
  // gives n = 5 as well.
  std::int32_t i = 0;
  while (i < c->point_count) {
    std::int32_t end = i;
    while (end < c->point_count - 1 && !(c->points[end].flags & CNT_PT_LAST)) ++end;
    const std::int32_t count = end - i + 1;
    if (count > 2) {
      const CNT_PT* ring = c->points + i;
      const D_POINT front = {ring[0].x, ring[0].y, 0}, back = {ring[count - 1].x, ring[count - 1].y, 0};
      f(ring, count, count + (pt2_equal_tol(&front, &back, 0) ? 0 : 1));
    }
    i = end + 1;
  }
}

// Inside any loop of the contour by the ray rule: odd crossings over all loops.
int contour_point_inside(const D_POINT* q, const CONTOUR* c, double tol) {
  int inside = 0;
  contour_loops_closed(c, [&](const CNT_PT* ring, std::int32_t count, std::int32_t n) {
    const auto at = [ring, count](std::int32_t k) {
      const CNT_PT& p = ring[k < count ? k : 0];
      return D_POINT{p.x, p.y, 0};
    };
    // Parity over all loops: a point in a hole crosses the outer loop and the hole an odd number
    // of times each, and the two cancel to 0.
    inside ^= ring_crossings_odd(q, n, at, tol);
  });
  return inside;
}

// The edges of a contour's loops (as contour_point_inside closes them) by
// horizontal band: the loop classification asks many points, and each needs
// only the edges whose rise reaches its y.
class EdgeBands {
 public:
  // Copies the edges, so the contour may change afterwards without effect here. With no edges the
  // band count stays 0 and inside answers 0.
  EdgeBands(const CONTOUR* c, double tol) : tol_(tol) {
    edges_.reserve(static_cast<std::size_t>(std::max(c->point_count, 0)) + static_cast<std::size_t>(std::max(c->contour_count, 0)));
    contour_loops_closed(c, [this](const CNT_PT* ring, std::int32_t count, std::int32_t n) {
      for (std::int32_t k = 0; k + 1 < n; ++k) {
        const CNT_PT& a = ring[k];
        const CNT_PT& b = ring[k + 1 < count ? k + 1 : 0];
        edges_.push_back({{a.x, a.y, 0}, {b.x, b.y, 0}});
      }
    });
    if (edges_.empty()) return;
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const Edge& e : edges_) {
      lo = std::fmin(lo, std::fmin(e.a.y, e.b.y) - tol_);
      hi = std::fmax(hi, std::fmax(e.a.y, e.b.y) + tol_);
    }
    if (!std::isfinite(lo) || !std::isfinite(hi)) return;  // every edge in the one band
    // About four edges to a band: 400 edges give 100 bands, and 4096 is the most.
    bands_ = static_cast<std::int32_t>(std::clamp<std::size_t>(edges_.size() / 4, 1, 4096));
    y0_ = lo;
    // The lower limit avoids a division by zero when the bands would have no height.
    height_ = std::fmax((hi - lo) / bands_, 1e-300);
    build_index();
  }

  // Gives the same answer as testing all edges, since an edge outside the point's band fails the y
  // test anyway. One band or none, and a NaN y, which has no band, take the full test.
  int inside(const D_POINT* q) const {
    if (bands_ <= 1 || std::isnan(q->y)) return all(q);
    const auto b = static_cast<std::size_t>(band(q->y));
    int odd = 0;
    for (std::int32_t k = first_[b]; k < first_[b + 1]; ++k) odd ^= crosses(q, ids_[static_cast<std::size_t>(k)]);
    return odd;
  }

 private:
  struct Edge {
    D_POINT a, b;
  };
  // Treats one edge as a ring of two points, so the vertex rule of ring_crossings_odd holds here
  // too and the parities of single edges can be combined by exclusive or.
  int crosses(const D_POINT* q, std::int32_t id) const {
    const Edge& e = edges_[static_cast<std::size_t>(id)];
    return ring_crossings_odd(q, 2, [&e](std::int32_t k) { return k == 0 ? e.a : e.b; }, tol_);
  }
  int all(const D_POINT* q) const {
    int odd = 0;
    for (std::size_t k = 0; k < edges_.size(); ++k) odd ^= crosses(q, static_cast<std::int32_t>(k));
    return odd;
  }
  // Monotone in y, so an edge whose rise holds y is in y's band.
  std::int32_t band(double y) const {
    // The negated comparison sends a NaN to band 0 along with the values below the range; values
    // above it go to the last band.
    const double b = std::floor((y - y0_) / height_);
    return !(b >= 0) ? 0 : b >= bands_ ? bands_ - 1 : static_cast<std::int32_t>(b);
  }
  void range(const Edge& e, std::int32_t* b0, std::int32_t* b1) const {
    *b0 = band(std::fmin(e.a.y, e.b.y) - tol_);
    *b1 = band(std::fmax(e.a.y, e.b.y) + tol_);
  }
  // Counts the edges of each band, sums the counts into start positions, then writes the ids. With
  // edge 0 in band 0 and edge 1 in bands 0 and 1, the counts {0, 2, 1} become the starts {0, 2, 3}
  // and the ids are {0, 1, 1}.
  void build_index() {
    first_.assign(static_cast<std::size_t>(bands_) + 1, 0);
    std::int32_t b0, b1;
    for (const Edge& e : edges_) {
      range(e, &b0, &b1);
      for (std::int32_t b = b0; b <= b1; ++b) ++first_[static_cast<std::size_t>(b) + 1];
    }
    for (std::size_t b = 1; b < first_.size(); ++b) first_[b] += first_[b - 1];
    ids_.resize(static_cast<std::size_t>(first_.back()));
    // A separate copy of the starts moves on as ids are written; first_ itself has to stay as it
    // is for the queries.
    std::vector<std::int32_t> fill(first_.begin(), first_.end() - 1);
    for (std::size_t k = 0; k < edges_.size(); ++k) {
      range(edges_[k], &b0, &b1);
      for (std::int32_t b = b0; b <= b1; ++b)
        ids_[static_cast<std::size_t>(fill[static_cast<std::size_t>(b)]++)] = static_cast<std::int32_t>(k);
    }
  }

  double tol_;
  std::vector<Edge> edges_;
  // Stays 0 when no index was built, which sends inside to the full test.
  std::int32_t bands_ = 0;
  double y0_ = 0, height_ = 1;
  // The edges of band b are ids_[first_[b]] up to, but not including, ids_[first_[b + 1]].
  std::vector<std::int32_t> first_, ids_;
};

// Answers of the build besides 1: 7, and 2 (A inside B), 3 (B inside A), 6
// (apart) when the inputs cannot meet.
constexpr int kApart = 6;

// Enters both outlines and tells whether pairing is needed: 1 means it is, other answers settle
// the operation without it.
int Graph::build(const CONTOUR* a, const CONTOUR* b) {
  for (const CONTOUR* c : {a, b})
    if (c->point_count <= 0 || !has_flag(c, CNT_PT_FIRST) || !has_flag(c, CNT_PT_LAST)) return CNT_BOOL_NO_LOOPS;
  // Both boxes must be known before the outlines are entered, since each link is compared with the
  // other input's box as it is made.
  box_a_ = contour_box(a);
  box_b_ = contour_box(b);
  // Room for the crossings too, so the tables seldom move.
  const std::size_t room = static_cast<std::size_t>(a->point_count) + static_cast<std::size_t>(b->point_count);
  v_.reserve(room + room / 4 + 16);
  n_.reserve(room + room / 4 + 16);
  enter(a, 1);
  // A is entered first, so ids up to this count are A's and the rest are B's.
  const std::int32_t a_count = static_cast<std::int32_t>(v_.size());
  enter(b, 2);
  bool a_near = false, b_near = false;
  for (std::int32_t id = 1; id <= static_cast<std::int32_t>(n_.size()); ++id)
    (id <= a_count ? a_near : b_near) |= node(id).l[0].near;
  // An outline wholly away from the other's box can still hold or lie in the
  // other, or lie beside it: the inside tests tell which.
  if (!a_near || !b_near) {
    // Where no edge of one outline reaches the other's box, the outlines cannot cross, so a single
    // point of each decides for the whole outline.
    const D_POINT pa = first_point(a), pb = first_point(b);
    if (contour_point_inside(&pb, a, tol_)) return 3;
    if (contour_point_inside(&pa, b, tol_)) return 2;
    return kApart;
  }
  return 1;
}

// Edge u→(its link in slot) split at w: u now ends at w, w goes on to the old end.
void Graph::split(std::int32_t u, int slot, std::int32_t w) {
  // Taken as a copy, because the slot is overwritten below while the second half still needs the
  // old end, tag and source.
  Link old = node(u).l[slot];
  // Splitting at one of the edge's own ends would make a link from a vertex to itself.
  if (w == u || w == old.next) return;
  Node& nw = node(w);
  int free = nw.l[0].next == 0 ? 0 : nw.l[1].next == 0 ? 1 : -1;
  if (free < 0) return;  // no slot left: the graph keeps the edge whole
  Link& lu = node(u).l[slot];
  lu.next = w;
  // Each half gets its own near test, so a half that lies away from the other input drops out of
  // the pairing.
  lu.near = near_other(at(u), at(w), lu.source);
  Link nl = old;
  nl.visited = false;
  nl.near = near_other(at(w), at(old.next), old.source);
  node(w).l[free] = nl;
  // w may now hold a B link that the grid does not know. The shortened first half needs no new
  // entry, as its old cells still cover it.
  grid_enter(w);
}

// w's outgoing link moves to v and every link to w now ends at v.
void Graph::merge(std::int32_t w, std::int32_t v) {
  if (w == v) return;
  Node& nw = node(w);
  // Picks w's first used link; it moves when v has a free slot.
  const int from = nw.l[0].next ? 0 : nw.l[1].next ? 1 : -1;
  if (from >= 0) {
    Node& nv = node(v);
    const int to = nv.l[0].next == 0 ? 0 : 1;
    if (nv.l[to].next == 0) {
      nv.l[to] = nw.l[from];
      nw.l[from] = Link{};
      grid_enter(v);
    }
  }
  vertex(v).flags |= vertex(w).flags & CNT_PT_MEET;
  // Nodes do not record which links end at them, so the whole table is searched, and a merge costs
  // time in proportion to its size.
  for (Node& n : n_)
    for (Link& l : n.l)
      if (l.next == w) l.next = v;
  mark(v);
}

// The class of A's edge p→s against B's edge q→r; x gets the crossing of
// classes 8 to 12.
int Graph::classify(std::int32_t p, std::int32_t s, std::int32_t q, std::int32_t r, D_POINT* x) const {
  const bool pq = same(p, q), sr = same(s, r), pr = same(p, r), sq = same(s, q);
  // Equal edges of the same direction also answer 0: both links stay as they are.
  if (pq && sr) return 0;
  if (pr && sq) return 1;
  const bool p_on = on(p, q, r), s_on = on(s, q, r), q_on = on(q, p, s), r_on = on(r, p, s);
  if (p_on && s_on) {
    const bool p_end = pq || pr, s_end = sq || sr;
    if (!p_end && !s_end) return 2;
    if (p_end && !s_end) return 4;
    if (s_end && !p_end) return 5;
  }
  if (q_on && r_on) {
    const bool q_end = pq || sq, r_end = pr || sr;
    if (!q_end && !r_end) return 3;
    if (q_end && !r_end) return 6;
    if (r_end && !q_end) return 7;
  }
  // Partial overlaps: one inner point of each edge on the other, distinct.
  const bool q_in = q_on && !pq && !sq, r_in = r_on && !pr && !sr;
  const bool p_in = p_on && !pq && !pr, s_in = s_on && !sq && !sr;
  // On the x axis, A from 0 to 4 and B from 2 to 6 give 17, as q = 2 lies in A and s = 4 in B.
  // With B from 6 to 2 it is r = 2 that lies in A, which gives 19.
  if (q_in && s_in && !sq) return 17;
  if (r_in && p_in && !pr) return 18;
  if (r_in && s_in && !sr) return 19;
  if (q_in && p_in && !pq) return 20;
  if (pq) return 13;
  if (pr) return 14;
  if (sq) return 15;
  if (sr) return 16;
  if (!seg2_line_intersection(&at(p), &at(s), &at(q), &at(r), x)) return 0;
  // The intersection is that of the whole lines, so the point must also lie on both edges.
  if (!seg2_point_on(x, &at(p), &at(s), tol_) || !seg2_point_on(x, &at(q), &at(r), tol_)) return 0;
  // Ends are tried before the plain crossing, so that an existing vertex is used instead of a new
  // one on top of it.
  if (pt2_equal_tol(x, &at(p), tol_)) return 9;
  if (pt2_equal_tol(x, &at(s), tol_)) return 10;
  if (pt2_equal_tol(x, &at(q), tol_)) return 11;
  if (pt2_equal_tol(x, &at(r), tol_)) return 12;
  return 8;
}

// Compares one A link with one B link and changes the graph so that they meet in shared vertices
// alone. The ends are read afresh here, since earlier updates may have shortened either edge.
void Graph::classify_and_update(std::int32_t p, int ps, std::int32_t q, int qs) {
  const std::int32_t s = node(p).l[ps].next, r = node(q).l[qs].next;
  if (!s || !r) return;
  Box ea, eb;
  ea.add(at(p).x, at(p).y);
  ea.add(at(s).x, at(s).y);
  eb.add(at(q).x, at(q).y);
  eb.add(at(r).x, at(r).y);
  // A cheap test that spares most pairs sharing a cell the full classification.
  if (!ea.meets(eb, tol_)) return;
  D_POINT x{};
  switch (classify(p, s, q, r, &x)) {
    case 1:
      // Opposite edges on top of each other cancel. They are cleared before the merges, which
      // would otherwise move B's link on to A's vertex.
      node(p).l[ps] = Link{};
      node(q).l[qs] = Link{};
      merge(q, s);
      merge(r, p);
      break;
    case 2: {
      // B's edge split at both of A's ends in B's direction.
      const bool p_first = g2_distance(&at(q), &at(p)) <= g2_distance(&at(q), &at(s));
      split(q, qs, p_first ? p : s);
      // Finds the slot that took the rest of B's edge, the one leading to r, for the second split.
      // With B from 0 to 10 and A from 7 to 3, s = 3 comes first: q→s and s→r, then s→p and p→r.
      const int slot = node(p_first ? p : s).l[0].next == r ? 0 : 1;
      split(p_first ? p : s, slot, p_first ? s : p);
      mark(p);
      mark(s);
      break;
    }
    case 3: {
      // The mirror image of class 2: here A's edge is split at both ends of B's, in the order met
      // from p.
      const bool q_first = g2_distance(&at(p), &at(q)) <= g2_distance(&at(p), &at(r));
      split(p, ps, q_first ? q : r);
      const int slot = node(q_first ? q : r).l[0].next == s ? 0 : 1;
      split(q_first ? q : r, slot, q_first ? r : q);
      mark(q);
      mark(r);
      break;
    }
    case 4: mark(p); split(q, qs, s); mark(s); break;
    case 5: mark(s); split(q, qs, p); mark(p); break;
    case 6: mark(q); split(p, ps, r); mark(r); break;
    case 7: mark(r); split(p, ps, q); mark(q); break;
    case 8: {
      // The tag and edge of the new vertex stay 0, because the two links leaving it carry those of
      // their own pieces.
      const std::int32_t id = add_vertex(Vertex{x, 0, CNT_PT_MEET, 0, 0});
      // Copied after add_vertex, which may have moved the table, and before the old links are cut
      // short at the new vertex. Slot 0 carries A on, slot 1 carries B on.
      const Link la = node(p).l[ps], lb = node(q).l[qs];
      Node& nx = node(id);
      nx.l[0] = la;
      nx.l[0].near = near_other(x, at(s), 1);
      nx.l[1] = lb;
      nx.l[1].near = near_other(x, at(r), 2);
      node(p).l[ps].next = id;
      node(p).l[ps].near = near_other(at(p), x, 1);
      node(q).l[qs].next = id;
      node(q).l[qs].near = near_other(at(q), x, 2);
      grid_enter(id);
      break;
    }
    // The end of one edge touches the inside of the other, so that other edge is split there and
    // no vertex is added.
    case 9: mark(p); split(q, qs, p); break;
    case 10: mark(s); split(q, qs, s); break;
    case 11: mark(q); split(p, ps, q); break;
    case 12: mark(r); split(p, ps, r); break;
    // The edges share an end and nothing more. B's vertex is merged into A's, so that both
    // outlines run through one vertex.
    case 13: merge(q, p); break;
    case 14: merge(r, p); break;
    case 15: merge(q, s); break;
    case 16: merge(r, s); break;
    // Each edge is split at the end of the other that lies within it: A 0→4 and B 2→6 become 0→2,
    // two links 2→4, and 4→6.
    case 17: split(p, ps, q); split(q, qs, s); mark(q); mark(s); break;
    case 18: split(p, ps, r); split(q, qs, p); mark(r); mark(p); break;
    case 19: split(p, ps, r); split(q, qs, s); mark(r); mark(s); break;
    case 20: split(p, ps, q); split(q, qs, p); mark(q); mark(p); break;
    default: break;
  }
}

// Every A edge against the B edges in its cells, in id order, then against
// the nodes made meanwhile; pieces made by the updates are paired in turn.
void Graph::pair() {
  grid_init();
  std::vector<std::int32_t> candidates, stamp;
  // The table size is read again in each round, so vertices added by the updates get their turn as
  // the start of an A edge.
  for (std::int32_t p = 1; p <= static_cast<std::int32_t>(n_.size()); ++p)
    for (int ps = 0; ps < 2; ++ps) {
      const Link& a = node(p).l[ps];
      if (!a.next || a.source != 1 || !a.near) continue;
      Box e;
      e.add(at(p).x, at(p).y);
      e.add(at(a.next).x, at(a.next).y);
      int x0, y0, x1, y1;
      grid_range(e, &x0, &y0, &x1, &y1);
      // The table may have grown since the previous edge. New entries are 0, which no mark equals.
      stamp.resize(n_.size() + 1, 0);
      candidates.clear();
      // A different number for each link: vertex 1 has 3 and 4, vertex 2 has 5 and 6. The stamps
      // therefore need no clearing between edges.
      const std::int32_t mark = p * 2 + ps + 1;
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
          for (std::int32_t q :
               cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(gnx_) + static_cast<std::size_t>(x)])
            if (stamp[static_cast<std::size_t>(q)] != mark) {
              stamp[static_cast<std::size_t>(q)] = mark;
              candidates.push_back(q);
            }
      // Makes the order of the updates depend on the ids and not on the layout of the grid.
      std::sort(candidates.begin(), candidates.end());
      // Nodes above this id are made while the candidates are worked through, so the candidate
      // list cannot hold them; the second loop takes them.
      const std::int32_t known = static_cast<std::int32_t>(n_.size());
      for (std::size_t k = 0; k < candidates.size(); ++k)
        for (int qs = 0; qs < 2; ++qs) {
          // Fetched again for each pair, because an update may move the table or remove this very
          // link, as class 1 does.
          const Link& la = node(p).l[ps];
          if (!la.next || la.source != 1) break;
          const Link& lb = node(candidates[k]).l[qs];
          if (lb.next && lb.source == 2 && lb.near) classify_and_update(p, ps, candidates[k], qs);
        }
      for (std::int32_t q = known + 1; q <= static_cast<std::int32_t>(n_.size()); ++q)
        for (int qs = 0; qs < 2; ++qs) {
          const Link& la = node(p).l[ps];
          if (!la.next || la.source != 1) break;
          const Link& lb = node(q).l[qs];
          if (lb.next && lb.source == 2 && lb.near) classify_and_update(p, ps, q, qs);
        }
    }
}

// The counter-clockwise angle from the direction back to the previous vertex
// to the direction towards the next, in [0, 2π).
double turn(const D_POINT& prev, const D_POINT& here, const D_POINT& next) {
  // Coming from the west, a right turn to the south gives -π/2 - π + 2π = π/2, straight on gives π
  // and a left turn 3π/2. A smaller angle is thus a sharper right turn.
  const double back = std::atan2(prev.y - here.y, prev.x - here.x);
  const double out = std::atan2(next.y - here.y, next.x - here.x);
  double a = out - back;
  while (a < 0) a += 2 * GEO_PI;
  while (a >= 2 * GEO_PI) a -= 2 * GEO_PI;
  return a;
}

// One walk from the start link; true when a loop was found or a dead end marked.
bool Graph::walk(std::int32_t start, int slot, std::vector<Loop>* loops) {
  struct Step {
    std::int32_t id;
    int slot;  // the link taken from here
  };
  std::vector<Step> path;
  // The position of each vertex on the path, -1 while it is not on it.
  std::vector<std::int32_t> seen_at(n_.size() + 1, -1);
  std::int32_t cur = start;
  int take = slot;
  for (;;) {
    seen_at[static_cast<std::size_t>(cur)] = static_cast<std::int32_t>(path.size());
    path.push_back({cur, take});
    const std::int32_t next = node(cur).l[take].next;
    if (seen_at[static_cast<std::size_t>(next)] >= 0) {
      Loop loop;
      // The loop starts where the path met itself: 3, 5, 8, 9 followed by 5 gives 5, 8, 9, 5. The
      // link leaving 3 stays unvisited for a later walk.
      const std::size_t from = static_cast<std::size_t>(seen_at[static_cast<std::size_t>(next)]);
      for (std::size_t k = from; k < path.size(); ++k) {
        Link& l = node(path[k].id).l[path[k].slot];
        Vertex v = vertex(path[k].id);
        // Taken from the link, since a vertex where the outlines meet has two edges leaving it and
        // its own values cannot describe both.
        v.tag = l.tag;
        // In a difference the edges cut by B do not keep B's edge attribute; they get 0.
        v.edge = op_ == CNT_BOOL_DIFFERENCE && l.source == 2 ? 0 : l.edge;
        v.flags &= kCarried;
        if ((op_ == CNT_BOOL_DIFFERENCE && l.source == 2) || op_ == CNT_BOOL_INTERSECTION) v.flags |= CNT_PT_MEET;
        l.visited = true;
        loop.v.push_back(v);
      }
      loop.v.push_back(loop.v.front());
      std::vector<D_POINT> ring;
      for (const Vertex& v : loop.v) ring.push_back(v.p);
      loop.sign = ring_orientation_sign(ring.data(), static_cast<std::int32_t>(ring.size()));
      loops->push_back(std::move(loop));
      return true;
    }
    // The next link: one usable one, or of two the sharpest right turn.
    Node& n = node(next);
    const bool u0 = n.l[0].next && !n.l[0].visited, u1 = n.l[1].next && !n.l[1].visited;
    if (!u0 && !u1) {
      // A dead end: just the last link is marked, so another walk can come this way and take a
      // different branch before it.
      node(cur).l[take].visited = true;
      return true;
    }
    int choose = u0 ? 0 : 1;
    if (u0 && u1) {
      const double a0 = turn(at(cur), at(next), at(n.l[0].next));
      const double a1 = turn(at(cur), at(next), at(n.l[1].next));
      // The sharpest right turn keeps the walk from running across a meeting point into a
      // neighbouring loop. Equal angles take slot 1.
      choose = a0 < a1 ? 0 : 1;
    }
    cur = next;
    take = choose;
  }
}

// Starts a walk at the first unvisited link in id order until none is left. The loops it collects
// are not yet judged; classify_loops does that.
int Graph::trace(std::vector<Loop>* loops) {
  std::int32_t last_start = 0;
  int repeats = 0;
  for (;;) {
    std::int32_t start = 0;
    int slot = 0;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(n_.size()) && !start; ++id)
      for (int k = 0; k < 2; ++k)
        if (node(id).l[k].next && !node(id).l[k].visited) {
          start = id;
          slot = k;
          break;
        }
    if (!start) break;
    if (start == last_start && ++repeats >= kRepeatGuard) break;
    last_start = start;
    walk(start, slot, loops);
  }
  return loops->empty() ? CNT_BOOL_EMPTY : CNT_BOOL_DONE;
}

// Needs a point of the inner loop that is no vertex of the outer one, as a shared vertex lies on
// the boundary and tells nothing.
bool loop_inside_loop(const Loop& inner, const Loop& outer, double tol) {
  std::vector<D_POINT> ring;
  for (const Vertex& v : outer.v) ring.push_back(v.p);
  D_POINT probe{};
  bool found = false;
  for (std::size_t i = 0; i + 1 < inner.v.size() && !found; ++i) {
    bool vertex_of_outer = false;
    for (std::size_t k = 0; k + 1 < outer.v.size() && !vertex_of_outer; ++k)
      vertex_of_outer = pt2_equal_tol(&inner.v[i].p, &outer.v[k].p, tol) != 0;
    if (!vertex_of_outer) {
      probe = inner.v[i].p;
      found = true;
    }
  }
  // All vertices are shared, so the middle of the first edge is tried instead.
  if (!found) probe = {(inner.v[0].p.x + inner.v[1].p.x) / 2, (inner.v[0].p.y + inner.v[1].p.y) / 2, 0};
  return ring_point_inside(&probe, ring.data(), static_cast<std::int32_t>(ring.size()), tol) != 0;
}

// Applies the operation to a single point. Any code other than difference and union is taken as
// intersection.
bool in_result(const D_POINT& q, const EdgeBands& a, const EdgeBands& b, int op) {
  const bool ia = a.inside(&q) != 0, ib = b.inside(&q) != 0;
  return op == CNT_BOOL_DIFFERENCE ? ia && !ib : op == CNT_BOOL_UNION ? ia || ib : ia && ib;
}

// Twice the signed area; the repeated closing vertex brings in the last edge. A counter-clockwise
// unit square gives 2.
double ring_area2(const Loop& l) {
  double s = 0;
  for (std::size_t i = 0; i + 1 < l.v.size(); ++i) s += l.v[i].p.x * l.v[i + 1].p.y - l.v[i + 1].p.x * l.v[i].p.y;
  return s;
}

// A traced loop bounds the result when, beside its longest edge, the result
// lies on its left and not on its right: counter-clockwise such loops are
// outer loops, clockwise ones holes of the smallest outer loop round them.
// (Judging loops by their orientation and nesting alone keeps the holes of a
// union or an island inside a hole wrongly.)
void classify_loops(std::vector<Loop>* loops, const CONTOUR* a, const CONTOUR* b, int op, double tol) {
  const EdgeBands in_a(a, tol), in_b(b, tol);
  for (Loop& l : *loops) {
    l.owner = -1;
    // A loop without area bounds nothing and stays dropped.
    if (l.sign == 0) continue;
    std::size_t best = 0;
    double longest = -1;
    for (std::size_t i = 0; i + 1 < l.v.size(); ++i) {
      const double d = g2_distance(&l.v[i].p, &l.v[i + 1].p);
      if (d > longest) {
        longest = d;
        best = i;
      }
    }
    // The probes below stand at least 2 · tol off the edge, which is too coarse for a loop whose
    // longest edge is this short.
    if (longest <= 4 * tol) continue;
    const D_POINT& p = l.v[best].p;
    const D_POINT& e = l.v[best + 1].p;
    const double dx = (e.x - p.x) / longest, dy = (e.y - p.y) / longest;
    // Far enough from the edge to be clear of the tolerance, and growing with long edges: with tol
    // 0.001 an edge of length 10 gives 0.002, one of length 1000000 gives 1.
    const double step = std::fmax(2 * tol, longest * 1e-6);
    const D_POINT mid = {(p.x + e.x) / 2, (p.y + e.y) / 2, 0};
    // For an edge running east, dx = 1 and dy = 0, the left probe lies above it and the right one
    // below.
    const D_POINT left = {mid.x - dy * step, mid.y + dx * step, 0}, right = {mid.x + dy * step, mid.y - dx * step, 0};
    if (in_result(left, in_a, in_b, op) && !in_result(right, in_a, in_b, op)) l.owner = l.sign == 1 ? 0 : -2;
  }
  // A second pass, because a hole can be assigned only when all outer loops are known.
  for (Loop& l : *loops) {
    if (l.owner != -2) continue;
    l.owner = -1;
    double smallest = HUGE_VAL;
    for (std::size_t m = 0; m < loops->size(); ++m) {
      const Loop& o = (*loops)[m];
      if (o.owner != 0 || !loop_inside_loop(l, o, tol)) continue;
      const double area = std::fabs(ring_area2(o));
      if (area < smallest) {
        smallest = area;
        // Of nested outer loops the smallest is the one directly round the hole. The 1 is added
        // because 0 already means an outer loop. A hole with no loop round it stays at -1 and is
        // dropped.
        l.owner = static_cast<int>(m + 1);
      }
    }
  }
}

// One loop into the builder from its first vertex outside a flattened run.
bool add_loop(CNT_BUILDER* b, const Loop& l, double tol) {
  // Without the repeated closing vertex, which the modulo below brings back as the end of the last
  // edge.
  const std::size_t n = l.v.size() - 1;
  std::size_t first = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (!(l.v[i].flags & kRunFlags)) {
      // A start within a flattened run would cut that run in two at the loop's seam. If all points
      // belong to runs, the loop starts at its first vertex.
      first = i;
      break;
    }
  bool any = false;
  for (std::size_t k = 0; k < n; ++k) {
    const Vertex& a = l.v[(first + k) % n];
    const Vertex& e = l.v[(first + k + 1) % n];
    // Edges within the tolerance are left out; a loop made of nothing else counts as failed.
    if (pt2_equal_tol(&a.p, &e.p, tol)) continue;
    CNT_PRIM p{};
    p.kind = CNTP_LINE;
    p.g.line = {a.p, e.p};
    p.link = a.tag;
    p.attribute = a.edge;
    if (!cntb_add_primitive(b, &p, tol, a.flags & kCarried)) return false;
    any = true;
  }
  return any && cntb_close(b, 1, tol, 0);
}

int build_result(const std::vector<Loop>& loops, std::size_t outer, BARR* result, double tol) {
  CNT_BUILDER b{};
  cntb_init(&b, 1, nullptr, 0);
  // The outer loop goes in before its holes, as a region keeps its outer boundary first.
  bool ok = add_loop(&b, loops[outer], tol);
  for (std::size_t i = 0; ok && i < loops.size(); ++i)
    if (loops[i].owner == static_cast<int>(outer + 1)) ok = add_loop(&b, loops[i], tol);
  CONTOUR c{};
  if (!cntb_take(&b, &c, ok ? 1 : 0)) return 0;
  c.flags |= CNT_LINES_ONLY;
  if (!barr_append(result, &c)) {
    // The array did not take the contour, so its points are still owned here.
    cnt_free_points(&c);
    return 0;
  }
  return 1;
}

// The result gets arrays of its own, so it can be freed independently of the input.
int append_copy(const CONTOUR* c, BARR* result) {
  CONTOUR copy{};
  if (!cnt_copy(c, &copy)) return 0;
  if (!barr_append(result, &copy)) {
    cnt_free_points(&copy);
    return 0;
  }
  return 1;
}

// A's loops, then B's as holes, as one contour.
int append_with_hole(const CONTOUR* a, const CONTOUR* b, BARR* result, double tol) {
  CNT_BUILDER bl{};
  cntb_init(&bl, 1, nullptr, 0);
  int code = CNT_BOOL_DONE;
  for (const CONTOUR* c : {a, b}) {
    for (std::int32_t i = 0; i < c->contour_count && code == CNT_BOOL_DONE; ++i) {
      CONTOUR view{};
      // The view borrows the contour's points and is not freed. Each contour is closed before the
      // next one begins, and the code tells which input failed.
      if (!cnt_view(c, &view, i) || !cntb_add_contour(&bl, &view, nullptr) || !cntb_close(&bl, 1, tol, 0))
        code = c == a ? CNT_BOOL_FAILED_A : CNT_BOOL_FAILED_B;
    }
  }
  CONTOUR out{};
  if (!cntb_take(&bl, &out, code == CNT_BOOL_DONE)) return code == CNT_BOOL_DONE ? CNT_BOOL_FAILED_A : code;
  out.flags |= CNT_LINES_ONLY;
  if (!barr_append(result, &out)) {
    cnt_free_points(&out);
    return CNT_BOOL_FAILED_A;
  }
  return CNT_BOOL_DONE;
}

// Both branches make a new record, so the caller can free the result without asking whether
// anything was flattened.
int flat_copy(const CONTOUR* c, CONTOUR* out) {
  return (c->flags & CNT_LINES_ONLY) ? cnt_copy(c, out) : path_flatten_curves(c, out);
}

// The answers of inputs that do not cross.
int apart(const CONTOUR* a, const CONTOUR* b, BARR* result, int op) {
  // Inputs apart have nothing in common; a difference leaves A whole, and a union gives two
  // separate contours.
  if (op == CNT_BOOL_INTERSECTION) return CNT_BOOL_EMPTY;
  if (!append_copy(a, result)) return CNT_BOOL_FAILED_A;
  if (op == CNT_BOOL_UNION && !append_copy(b, result)) return CNT_BOOL_FAILED_B;
  return CNT_BOOL_DONE;
}

// The flat copies fa and fb are what the graph works on; where an input is the answer by itself,
// the original a or b is copied, so its curves are kept.
int run(CONTOUR* a, CONTOUR* b, const CONTOUR* fa, const CONTOUR* fb, BARR* result, int op) {
  const double tol = geo_tolerance;
  Graph g(op, tol);
  const int built = g.build(fa, fb);
  if (built == CNT_BOOL_NO_LOOPS) return built;
  if (built == kApart) return apart(a, b, result, op);
  if (built == 2) {
    // A lies within B: nothing is left of a difference, a union is B, an intersection is A.
    if (op == CNT_BOOL_DIFFERENCE) return CNT_BOOL_EMPTY;
    return append_copy(op == CNT_BOOL_UNION ? b : a, result) ? CNT_BOOL_DONE
                                                             : (op == CNT_BOOL_UNION ? CNT_BOOL_FAILED_B : CNT_BOOL_FAILED_A);
  }
  if (built == 3) {
    // B lies within A and becomes a hole. Its direction already fits, since cnt_orient_for_boolean
    // turned it clockwise for a difference.
    if (op == CNT_BOOL_DIFFERENCE) return append_with_hole(fa, fb, result, tol);
    return append_copy(op == CNT_BOOL_UNION ? a : b, result) ? CNT_BOOL_DONE
                                                             : (op == CNT_BOOL_UNION ? CNT_BOOL_FAILED_A : CNT_BOOL_FAILED_B);
  }
  g.pair();
  std::vector<Loop> loops;
  if (g.trace(&loops) != CNT_BOOL_DONE) return CNT_BOOL_EMPTY;
  classify_loops(&loops, fa, fb, op, tol);
  bool kept = false;
  for (std::size_t i = 0; i < loops.size(); ++i) {
    // Holes and dropped loops are passed over; build_result collects the holes of its outer loop
    // itself.
    if (loops[i].owner != 0) continue;
    if (!build_result(loops, i, result, tol)) return CNT_BOOL_FAILED_A;
    kept = true;
  }
  return kept ? CNT_BOOL_DONE : CNT_BOOL_EMPTY;
}

}  // namespace cnt_bool_work

// Intersects the whole lines through the point pairs, so the result may lie outside either
// segment. Callers that need it on a segment test that afterwards.
int seg2_line_intersection(const D_POINT* a1, const D_POINT* a2, const D_POINT* b1, const D_POINT* b2, D_POINT* out) {
  double la, lb, lc, ma, mb, mc;
  line2_from_points(a1, a2, &la, &lb, &lc);
  line2_from_points(b1, b2, &ma, &mb, &mc);
  return line2_intersect(la, lb, lc, ma, mb, mc, out);
}

int seg2_point_on(const D_POINT* p, const D_POINT* a, const D_POINT* b, double tol) {
  // The ends are compared first, so a segment of no length still answers for the points at its
  // place.
  if (pt2_equal_tol(p, a, tol) || pt2_equal_tol(p, b, tol)) return 1;
  const double dx = b->x - a->x, dy = b->y - a->y;
  const auto between = [tol](double v, double e0, double e1) {
    return v >= std::fmin(e0, e1) - tol && v <= std::fmax(e0, e1) + tol;
  };
  // Nearly vertical and nearly horizontal segments are handled apart, as the fractions below would
  // divide by almost zero.
  if (std::fabs(dx) <= tol) return std::fabs(p->x - a->x) <= tol && between(p->y, a->y, b->y);
  if (std::fabs(dy) <= tol) return std::fabs(p->y - a->y) <= tol && between(p->x, a->x, b->x);
  // On the segment the fraction covered is the same in x and y: from (0,0) to (4,2) the point
  // (2,1) gives 0.5 and 0.5, while (2,1.5) gives 0.5 and 0.75.
  const double tx = (p->x - a->x) / dx, ty = (p->y - a->y) / dy;
  return std::fabs(tx - ty) <= tol && between(p->x, a->x, b->x) && between(p->y, a->y, b->y);
}

// The ring must repeat its first point at the end, because only edges between consecutive points
// are tested.
int ring_point_inside(const D_POINT* q, const D_POINT* ring, std::int32_t count, double tol) {
  return cnt_bool_work::ring_crossings_odd(q, count, [ring](std::int32_t k) { return ring[k]; }, tol);
}

int ring_orientation_sign(const D_POINT* ring, std::int32_t count) {
  double sum = 0;
  // Sums triangles fanned out from the first point, leaving out the repeated last one: 5 points
  // give the triangles 0-1-2 and 0-2-3. Coordinates relative to ring[0] lose less precision far
  // from the origin. Fewer than 4 points give 0.
  for (std::int32_t i = 1; i + 1 < count - 1; ++i) {
    const double ax = ring[i].x - ring[0].x, ay = ring[i].y - ring[0].y;
    const double bx = ring[i + 1].x - ring[0].x, by = ring[i + 1].y - ring[0].y;
    sum += ax * by - ay * bx;
  }
  return sum > 0 ? 1 : sum < 0 ? -1 : 0;
}

int cnt_first_loop_sign(const CONTOUR* c) {
  // Straight loops need no chain: their points are the ring.
  if (c->point_count > 0) {
    std::int32_t end = 0;
    while (end < c->point_count - 1 && !(c->points[end].flags & CNT_PT_LAST)) ++end;
    bool straight = true;
    for (std::int32_t i = 0; i < end && straight; ++i) straight = !(c->points[i].flags & (CNT_PT_ARC | CNT_PT_SPLINE));
    if (straight) {
      double s = 0;
      // Relies on the last point repeating the first, since no closing edge is added.
      for (std::int32_t i = 0; i < end; ++i)
        s += c->points[i].x * c->points[i + 1].y - c->points[i + 1].x * c->points[i].y;
      // A sum that is not finite settles nothing, so the chain below is used instead.
      if (std::isfinite(s)) return s > 0 ? 1 : s < 0 ? -1 : 0;
    }
  }
  BARR chain{};
  if (!path_collect_segments(c, 0, &chain, 0)) {
    barr_free(&chain);
    return -2;
  }
  const int s = cnt_area_sign(&chain);
  barr_free(&chain);
  return s;
}

// The record's arrays may be replaced, so pointers into its points must not be kept across this
// call. When a contour fails, those before it are already reversed.
int cnt_reverse(CONTOUR* c) {
  if (c->flags & CNT_LINES_ONLY) {
    CONTOUR refit{};
    if (!path_refit_flagged_runs(c, &refit, geo_tolerance)) return 0;
    // The old arrays go only after the refit has succeeded, so a failure there leaves the record
    // whole.
    cnt_free_points(c);
    *c = refit;
  }
  for (std::int32_t i = 0; i < c->contour_count; ++i)
    if (!cnt_reverse_contour(c, i)) return 0;
  return 1;
}

// A has to run counter-clockwise; B too, except in a difference, where it runs clockwise so that
// the remaining part of A lies on the left of B's edges as well. The first loop decides and all
// contours are reversed together, which keeps holes opposed to their boundary. Signs 0 and -2
// leave the record alone.
int cnt_orient_for_boolean(CONTOUR* c, int which, int op) {
  const int s = cnt_first_loop_sign(c);
  const bool flip = which == 1 ? s == -1 : (op == CNT_BOOL_DIFFERENCE ? s == 1 : s == -1);
  return flip ? cnt_reverse(c) : 1;
}

int cnt_boxes_overlap(const CONTOUR* a, const CONTOUR* b) {
  if (a->point_count <= 0 || b->point_count <= 0) return 0;
  return cnt_bool_work::contour_box(a).meets(cnt_bool_work::contour_box(b), geo_tolerance) ? 1 : 0;
}

int cnt_boxes_overlap_flat(const CONTOUR* a, const CONTOUR* b) {
  // Cleared at the start, so both can be freed below even when flattening was not reached.
  CONTOUR fa{}, fb{};
  int r = 0;
  if (path_flatten_curves(a, &fa) && path_flatten_curves(b, &fb)) r = cnt_boxes_overlap(&fa, &fb);
  cnt_free_points(&fa);
  cnt_free_points(&fb);
  return r;
}

// Swaps the n-th record for the replacements in their order: [X, Y, Z] with n = 1 and [P, Q]
// becomes [X, P, Q, Z]. An index out of range leaves both arrays as they were.
int cnt_list_replace_at(BARR* list, BARR* replacements, std::int32_t n) {
  if (n < 0 || n >= list->count) return 0;
  // The points must go before the header that holds the only pointer to them here.
  cnt_free_points(static_cast<CONTOUR*>(barr_at(list, n)));
  barr_delete_at(list, n);
  for (std::int32_t i = 0; i < replacements->count; ++i) barr_insert_at(list, n + i, barr_at(replacements, i));
  // The list's records now own the points, so just the array goes, not what its records point to.
  barr_free(replacements);
  return 1;
}

// Both inputs may be changed: validation can reverse holes, and orientation can reverse the
// contours or replace their arrays. Results are appended, so contours already in the array stay.
int cnt_boolean(CONTOUR* a, CONTOUR* b, BARR* result, int op, int validate_a, int validate_b) {
  if (result->element_size == 0) barr_init(result, sizeof(CONTOUR));
  // A difference needs a closed A; nothing is touched before this answer.
  if (op == CNT_BOOL_DIFFERENCE && !cnt_bool_work::closed(a)) return CNT_BOOL_OPEN_A;
  std::int32_t message = 0;
  // Called with orient set, so a region's holes run against its outer contour before the whole
  // record is turned. The message id is not passed on.
  if (validate_a && !cnt_validate(a, 1, &message)) return CNT_BOOL_FAILED_A;
  if (validate_b && !cnt_validate(b, 1, &message)) return CNT_BOOL_FAILED_B;
  if (a->point_count <= 0 || b->point_count <= 0) return CNT_BOOL_NO_LOOPS;
  if (!cnt_orient_for_boolean(a, 1, op)) return CNT_BOOL_FAILED_A;
  if (!cnt_orient_for_boolean(b, 2, op)) return CNT_BOOL_FAILED_B;
  // Outlines whose boxes lie apart are answered from the inputs themselves, without flattening.
  if (!cnt_boxes_overlap(a, b)) return cnt_bool_work::apart(a, b, result, op);
  CONTOUR fa{}, fb{};
  // Stands when A cannot be flattened; the line below replaces it in all other cases.
  int code = CNT_BOOL_FAILED_A;
  if (cnt_bool_work::flat_copy(a, &fa)) code = cnt_bool_work::flat_copy(b, &fb) ? cnt_bool_work::run(a, b, &fa, &fb, result, op) : CNT_BOOL_FAILED_B;
  cnt_free_points(&fa);
  cnt_free_points(&fb);
  return code;
}
