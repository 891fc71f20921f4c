#include "geom/solid/bool_section.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>

namespace {

using Interval = std::pair<double, double>;

bool boxes_apart(const D_POINT a[2], const D_POINT b[2], double g) {
  return a[1].x < b[0].x - g || b[1].x < a[0].x - g || a[1].y < b[0].y - g || b[1].y < a[0].y - g ||
         a[1].z < b[0].z - g || b[1].z < a[0].z - g;
}

D_POINT on_line(const D_POINT& p0, const D_POINT& d, double t) { return {p0.x + d.x * t, p0.y + d.y * t, p0.z + d.z * t}; }

double line_param(const D_POINT& p0, const D_POINT& d, const D_POINT& p) {
  D_POINT w;
  vec3_sub(&p, &p0, &w);
  return vec3_dot(&w, &d);
}

// The parts of the line p0 + t d (lying in the face's plane) that lie in the
// face or on its boundary, within [lo, hi]. The line meets the face's
// boundary where cut (a plane holding the line) crosses the rings' edges.
void line_face_intervals(const BOOL_FACE& f, const CNTR_PLANE& cut, const D_POINT& p0, const D_POINT& d, double lo,
                         double hi, double tol, std::vector<Interval>* out) {
  std::vector<double> ts;
  if (lo > -1e300) ts.push_back(lo);
  if (hi < 1e300) ts.push_back(hi);
  for (const auto& ring : f.rings)
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const D_POINT& a = ring[i];
      const D_POINT& b = ring[(i + 1) % ring.size()];
      double da = bool_plane_distance(cut, a), db = bool_plane_distance(cut, b);
      if (std::fabs(da) <= tol) da = 0;
      if (std::fabs(db) <= tol) db = 0;
      if (da == 0) ts.push_back(line_param(p0, d, a));
      if (db == 0) ts.push_back(line_param(p0, d, b));
      if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
        D_POINT x;
        vec3_lerp(&a, &b, da / (da - db), &x);
        ts.push_back(line_param(p0, d, x));
      }
    }
  std::sort(ts.begin(), ts.end());
  std::vector<double> u;
  for (double t : ts) {
    if (t < lo - tol || t > hi + tol) continue;
    t = std::clamp(t, lo, hi);
    if (u.empty() || t - u.back() > tol) u.push_back(t);
  }
  for (std::size_t i = 0; i + 1 < u.size(); ++i) {
    if (face_point_class(f, on_line(p0, d, (u[i] + u[i + 1]) / 2), tol) == 1) continue;
    if (!out->empty() && std::fabs(out->back().second - u[i]) <= tol)
      out->back().second = u[i + 1];
    else
      out->push_back({u[i], u[i + 1]});
  }
}

struct P2 {
  double u, v;
};

double cross2(const P2& o, const P2& a, const P2& b) { return (a.u - o.u) * (b.v - o.v) - (a.v - o.v) * (b.u - o.u); }

double dist2_to_seg(const P2& p, const P2& a, const P2& b, double* t) {
  const double du = b.u - a.u, dv = b.v - a.v, dd = du * du + dv * dv;
  double s = dd > 0 ? ((p.u - a.u) * du + (p.v - a.v) * dv) / dd : 0;
  s = std::clamp(s, 0.0, 1.0);
  *t = s;
  const double x = a.u + du * s - p.u, y = a.v + dv * s - p.v;
  return std::sqrt(x * x + y * y);
}

struct ArrSeg {
  D_POINT a3, b3;
  P2 a, b;
  std::vector<double> ts;
};

// Points within a tolerance merged into numbered nodes.
class NodeTable {
 public:
  explicit NodeTable(double tol) : tol_(tol), cell_(4 * tol) {}
  int find_or_add(const P2& p, const D_POINT& p3) {
    // Clamped: a cell number past the 64-bit range would be undefined.
    const auto cu = static_cast<std::int64_t>(std::clamp(std::floor(p.u / cell_), -4e18, 4e18));
    const auto cv = static_cast<std::int64_t>(std::clamp(std::floor(p.v / cell_), -4e18, 4e18));
    for (std::int64_t i = cu - 1; i <= cu + 1; ++i)
      for (std::int64_t j = cv - 1; j <= cv + 1; ++j) {
        const auto it = grid_.find(key(i, j));
        if (it == grid_.end()) continue;
        for (int n : it->second) {
          const double du = pts_[n].u - p.u, dv = pts_[n].v - p.v;
          if (du * du + dv * dv <= 4 * tol_ * tol_) return n;
        }
      }
    return add(p, p3);
  }
  // A node without looking for one near.
  int add(const P2& p, const D_POINT& p3) {
    const auto cu = static_cast<std::int64_t>(std::clamp(std::floor(p.u / cell_), -4e18, 4e18));
    const auto cv = static_cast<std::int64_t>(std::clamp(std::floor(p.v / cell_), -4e18, 4e18));
    const int n = static_cast<int>(pts_.size());
    pts_.push_back(p);
    pts3_.push_back(p3);
    grid_[key(cu, cv)].push_back(n);
    return n;
  }
  const P2& at(int n) const { return pts_.at(static_cast<std::size_t>(n)); }
  const D_POINT& at3(int n) const { return pts3_.at(static_cast<std::size_t>(n)); }
  int size() const { return static_cast<int>(pts_.size()); }

 private:
  static std::uint64_t key(std::int64_t i, std::int64_t j) {
    return (static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull) ^ static_cast<std::uint64_t>(j);
  }
  double tol_, cell_;
  std::vector<P2> pts_;
  std::vector<D_POINT> pts3_;
  std::unordered_map<std::uint64_t, std::vector<int>> grid_;
};

double ring_area2(const std::vector<int>& c, const NodeTable& nodes) {
  double s = 0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const P2& p = nodes.at(c[i]);
    const P2& q = nodes.at(c[(i + 1) % c.size()]);
    s += p.u * q.v - q.u * p.v;
  }
  return s / 2;
}

bool point_in_cycle(const P2& p, const std::vector<int>& c, const NodeTable& nodes) {
  bool in = false;
  for (std::size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
    const P2& a = nodes.at(c[i]);
    const P2& b = nodes.at(c[j]);
    if ((a.v > p.v) != (b.v > p.v) && p.u < b.u + (p.v - b.v) * (a.u - b.u) / (a.v - b.v)) in = !in;
  }
  return in;
}

void face_box(BOOL_FACE* f) {
  f->box[0] = {GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
  f->box[1] = {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
  for (const auto& ring : f->rings)
    for (const D_POINT& p : ring) vec3_bbox_extend(&p, &f->box[0], &f->box[1]);
}

}  // namespace

BOOL_SNAP::BOOL_SNAP(double tol) : tol_(tol), cell_(4 * tol) {}

// Clamped: a cell number past the 64-bit range would be undefined.
std::int64_t BOOL_SNAP::cell(double x) const {
  return static_cast<std::int64_t>(std::clamp(std::floor(x / cell_), -4e18, 4e18));
}

int BOOL_SNAP::find_or_add(const D_POINT& p) {
  auto key = [](std::int64_t i, std::int64_t j, std::int64_t k) {
    return static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(j) * 0xC2B2AE3D27D4EB4Full ^
           static_cast<std::uint64_t>(k);
  };
  const std::int64_t c[3] = {cell(p.x), cell(p.y), cell(p.z)};
  // Every point asked for is kept with its answer. One lying within rounding
  // distance answers (the same place worked out twice gets one point even at
  // the limit); otherwise the nearest table point within twice the tolerance
  // does. Asked points never answer from farther away, so merges do not chain.
  const double near_d = tol_ / 16;
  int alias = -1, best = -1;
  double alias_d = near_d, best_d = 2 * tol_;
  for (std::int64_t i = c[0] - 1; i <= c[0] + 1; ++i)
    for (std::int64_t j = c[1] - 1; j <= c[1] + 1; ++j)
      for (std::int64_t k = c[2] - 1; k <= c[2] + 1; ++k) {
        const auto it = grid_.find(key(i, j, k));
        if (it == grid_.end()) continue;
        for (const auto& [q, n] : it->second) {
          const double da = vec3_distance(&q, &p);
          if (da < alias_d || (da == alias_d && (alias < 0 || n < alias))) alias = n, alias_d = da;
          const double d = vec3_distance(&pts_[static_cast<std::size_t>(n)], &p);
          if (d < best_d || (d == best_d && (best < 0 || n < best))) best = n, best_d = d;
        }
      }
  if (alias >= 0) best = alias, best_d = alias_d;
  if (best >= 0) {
    if (best_d > 0) grid_[key(c[0], c[1], c[2])].push_back({p, best});
    return best;
  }
  const int n = static_cast<int>(pts_.size());
  pts_.push_back(p);
  grid_[key(c[0], c[1], c[2])].push_back({p, n});
  return n;
}

int section_face_pair(const BOOL_FACE& f, const BOOL_FACE& g, double tol, std::vector<BOOL_SEG>* out) {
  if (f.rings.empty() || g.rings.empty()) return 0;
  if (boxes_apart(f.box, g.box, tol)) return 1;
  const D_POINT nf{f.plane.a, f.plane.b, f.plane.c}, ng{g.plane.a, g.plane.b, g.plane.c};
  D_POINT c;
  vec3_cross(&nf, &ng, &c);
  if (std::sqrt(vec3_dot(&c, &c)) <= geo_angle_tolerance) {
    // Parallel: in the same plane when g's vertices lie in f's.
    for (const D_POINT& p : g.rings[0])
      if (std::fabs(bool_plane_distance(f.plane, p)) > tol) return 1;
    for (const auto& ring : g.rings)
      for (std::size_t i = 0; i < ring.size(); ++i) {
        const D_POINT& a = ring[i];
        const D_POINT& b = ring[(i + 1) % ring.size()];
        D_POINT d;
        vec3_sub(&b, &a, &d);
        const double len = std::sqrt(vec3_dot(&d, &d));
        if (len <= tol) continue;
        d = {d.x / len, d.y / len, d.z / len};
        // A plane through the edge, across f, cuts f's boundary where the edge may.
        D_POINT m;
        vec3_cross(&nf, &d, &m);
        vec3_normalize(&m);
        const CNTR_PLANE cut{m.x, m.y, m.z, -vec3_dot(&m, &a)};
        std::vector<Interval> in;
        line_face_intervals(f, cut, a, d, 0, len, tol, &in);
        for (const auto& [t0, t1] : in)
          if (t1 - t0 > tol) out->push_back({on_line(a, d, t0), on_line(a, d, t1)});
      }
    return 1;
  }
  D_POINT dir, p0;
  if (!plane_plane_line(&f.plane, &g.plane, &dir, &p0)) return 1;
  std::vector<Interval> ig, jf;
  line_face_intervals(g, f.plane, p0, dir, -1e301, 1e301, tol, &ig);
  if (ig.empty()) return 1;
  line_face_intervals(f, g.plane, p0, dir, ig.front().first, ig.back().second, tol, &jf);
  for (const auto& [a0, a1] : ig)
    for (const auto& [b0, b1] : jf) {
      const double t0 = std::max(a0, b0), t1 = std::min(a1, b1);
      if (t1 - t0 > tol) out->push_back({on_line(p0, dir, t0), on_line(p0, dir, t1)});
    }
  return 1;
}

namespace {

// A face without a section, on the run's points: a neighbour cut across may
// have moved a corner. False when it snapped to nothing.
bool snap_whole_face(const BOOL_FACE& face, BOOL_SNAP* snap, BOOL_FACE* whole) {
  *whole = face;
  whole->rings.clear();
  for (const auto& ring : face.rings) {
    std::vector<D_POINT> r;
    int first = -1, last = -1;
    for (const D_POINT& p : ring) {
      const int k = snap->find_or_add(p);
      if (k == last) continue;
      if (first < 0) first = k;
      r.push_back(snap->at(k));
      last = k;
    }
    if (r.size() > 1 && last == first) r.pop_back();
    if (r.size() >= 3)
      whole->rings.push_back(std::move(r));
    else if (whole->rings.empty())
      return false;
  }
  face_box(whole);
  return true;
}

// Every segment gets the parameters where another ends on it (within
// `reach`) or crosses it; pairs are those whose boxes meet, swept in order
// of the boxes' low u.
void mark_meetings(std::vector<ArrSeg>& s, double tol, double reach) {
  const std::size_t n = s.size();
  std::vector<std::array<double, 4>> boxes(n);
  for (std::size_t i = 0; i < n; ++i)
    boxes[i] = {std::min(s[i].a.u, s[i].b.u) - tol, std::max(s[i].a.u, s[i].b.u) + tol,
                std::min(s[i].a.v, s[i].b.v) - tol, std::max(s[i].a.v, s[i].b.v) + tol};
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return boxes[x][0] < boxes[y][0]; });
  for (std::size_t oi = 0; oi < n; ++oi)
    for (std::size_t oj = oi + 1; oj < n && boxes[order[oj]][0] <= boxes[order[oi]][1]; ++oj) {
      const std::size_t i = order[oi], j = order[oj];
      if (boxes[i][3] < boxes[j][2] || boxes[j][3] < boxes[i][2]) continue;
      ArrSeg& x = s[i];
      ArrSeg& y = s[j];
      double t;
      for (const P2* p : {&y.a, &y.b})
        if (dist2_to_seg(*p, x.a, x.b, &t) <= reach) x.ts.push_back(t);
      for (const P2* p : {&x.a, &x.b})
        if (dist2_to_seg(*p, y.a, y.b, &t) <= reach) y.ts.push_back(t);
      // A proper crossing only where every end lies clear of the other line:
      // nearly collinear segments meet at their ends, found above.
      const double lx = std::hypot(x.b.u - x.a.u, x.b.v - x.a.v), ly = std::hypot(y.b.u - y.a.u, y.b.v - y.a.v);
      const double d1 = cross2(x.a, x.b, y.a), d2 = cross2(x.a, x.b, y.b);
      const double d3 = cross2(y.a, y.b, x.a), d4 = cross2(y.a, y.b, x.b);
      const double ex = tol * lx, ey = tol * ly;
      if (((d1 > ex && d2 < -ex) || (d1 < -ex && d2 > ex)) && ((d3 > ey && d4 < -ey) || (d3 < -ey && d4 > ey))) {
        x.ts.push_back(d3 / (d3 - d4));
        y.ts.push_back(d1 / (d1 - d2));
      }
    }
}

// The split segments as a graph: nodes (on the run's points when there is a
// table of them) and the edges between neighbouring split points.
std::vector<std::pair<int, int>> arrangement_edges(std::vector<ArrSeg>& s, const BOOL_AXES& ax, BOOL_SNAP* snap,
                                                   NodeTable* nodes) {
  std::unordered_map<int, int> node_of_point;
  std::set<std::pair<int, int>> edge_set;
  for (ArrSeg& g : s) {
    g.ts.push_back(0);
    g.ts.push_back(1);
    std::sort(g.ts.begin(), g.ts.end());
    int prev = -1;
    for (double t : g.ts) {
      D_POINT q3;
      vec3_lerp(&g.a3, &g.b3, t, &q3);
      if (t == 0) q3 = g.a3;
      if (t == 1) q3 = g.b3;
      int k;
      if (snap) {
        // The node is the run's point: one node per point of the table.
        const int id = snap->find_or_add(q3);
        const auto [it, fresh] = node_of_point.emplace(id, -1);
        if (fresh) it->second = nodes->add(P2{bool_u(ax, snap->at(id)), bool_v(ax, snap->at(id))}, snap->at(id));
        k = it->second;
      } else {
        k = nodes->find_or_add(P2{g.a.u + (g.b.u - g.a.u) * t, g.a.v + (g.b.v - g.a.v) * t}, q3);
      }
      if (prev >= 0 && k != prev) edge_set.insert({std::min(prev, k), std::max(prev, k)});
      prev = k;
    }
  }
  return {edge_set.begin(), edge_set.end()};
}

// The faces of the graph as node cycles, turning right at every node:
// dangling ends and bridges go first (`alive`). False when bridges were
// still being cut after the last round (the cycles are not to be trusted).
bool trace_cycles(const NodeTable& nodes, const std::vector<std::pair<int, int>>& edges, std::vector<char>& alive,
                  std::vector<std::vector<int>>* cycles) {
  const int nn = nodes.size();
  for (int round = 0; round < 8; ++round) {
    // Dangling ends go.
    std::vector<int> deg(nn, 0);
    for (std::size_t e = 0; e < edges.size(); ++e)
      if (alive[e]) ++deg[edges[e].first], ++deg[edges[e].second];
    for (bool again = true; again;) {
      again = false;
      for (std::size_t e = 0; e < edges.size(); ++e)
        if (alive[e] && (deg[edges[e].first] < 2 || deg[edges[e].second] < 2)) {
          alive[e] = 0;
          --deg[edges[e].first], --deg[edges[e].second];
          again = true;
        }
    }
    // Half-edges 2e (first -> second) and 2e + 1 back; around each node by angle.
    std::vector<std::vector<int>> around(nn);
    for (std::size_t e = 0; e < edges.size(); ++e)
      if (alive[e]) {
        around[edges[e].first].push_back(static_cast<int>(2 * e));
        around[edges[e].second].push_back(static_cast<int>(2 * e + 1));
      }
    auto from = [&](int h) { return h % 2 ? edges[h / 2].second : edges[h / 2].first; };
    auto to = [&](int h) { return h % 2 ? edges[h / 2].first : edges[h / 2].second; };
    std::vector<int> slot(2 * edges.size(), -1);
    for (int v = 0; v < nn; ++v) {
      auto& l = around[v];
      const P2& o = nodes.at(v);
      std::sort(l.begin(), l.end(), [&](int h1, int h2) {
        const P2& a = nodes.at(to(h1));
        const P2& b = nodes.at(to(h2));
        return std::atan2(a.v - o.v, a.u - o.u) < std::atan2(b.v - o.v, b.u - o.u);
      });
      for (std::size_t k = 0; k < l.size(); ++k) slot[l[k]] = static_cast<int>(k);
    }
    std::vector<int> cycle_of(2 * edges.size(), -1);
    cycles->clear();
    for (std::size_t h0 = 0; h0 < 2 * edges.size(); ++h0) {
      if (!alive[h0 / 2] || cycle_of[h0] >= 0) continue;
      std::vector<int> c;
      int h = static_cast<int>(h0);
      const int id = static_cast<int>(cycles->size());
      while (cycle_of[h] < 0) {
        cycle_of[h] = id;
        c.push_back(h);
        const int b = to(h);
        const auto& l = around[b];
        const int twin = h ^ 1;
        const int k = slot[twin];
        h = l[(k + static_cast<int>(l.size()) - 1) % l.size()];
      }
      cycles->push_back(c);
    }
    // An edge with the same cycle on both sides is a bridge: it goes, and the tracing is repeated.
    bool bridged = false;
    for (std::size_t e = 0; e < edges.size(); ++e)
      if (alive[e] && cycle_of[2 * e] == cycle_of[2 * e + 1]) alive[e] = 0, bridged = true;
    if (bridged) continue;
    // Cycles as node lists.
    for (auto& c : *cycles)
      for (int& h : c) h = from(h);
    return true;
  }
  return false;
}

// For each outer cycle (positive area) the holes it holds: the cycles of
// negative area of another component whose first point lies in it, each in
// the smallest such outer cycle.
std::vector<std::vector<int>> holes_of_cycles(const NodeTable& nodes, const std::vector<std::pair<int, int>>& edges,
                                              const std::vector<char>& alive,
                                              const std::vector<std::vector<int>>& cycles,
                                              const std::vector<double>& areas, double tiny) {
  const int nn = nodes.size();
  std::vector<int> parent(nn);
  for (int i = 0; i < nn; ++i) parent[i] = i;
  auto root = [&](int x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  for (std::size_t e = 0; e < edges.size(); ++e)
    if (alive[e]) parent[root(edges[e].first)] = root(edges[e].second);
  std::vector<std::vector<int>> holes(cycles.size());
  // Each cycle's extent, so that a hole's point is tested only against cycles around it.
  std::vector<std::array<double, 4>> extent(cycles.size(), {1e300, -1e300, 1e300, -1e300});
  for (std::size_t i = 0; i < cycles.size(); ++i)
    for (int k : cycles[i]) {
      const P2& q = nodes.at(k);
      auto& e = extent[i];
      if (q.u < e[0]) e[0] = q.u;
      if (q.u > e[1]) e[1] = q.u;
      if (q.v < e[2]) e[2] = q.v;
      if (q.v > e[3]) e[3] = q.v;
    }
  for (std::size_t i = 0; i < cycles.size(); ++i) {
    if (areas[i] >= -tiny) continue;
    const P2& p = nodes.at(cycles[i][0]);
    int best = -1;
    for (std::size_t j = 0; j < cycles.size(); ++j) {
      if (areas[j] <= tiny || root(cycles[j][0]) == root(cycles[i][0])) continue;
      const auto& e = extent[j];
      if (p.u < e[0] || p.u > e[1] || p.v < e[2] || p.v > e[3]) continue;
      if (!point_in_cycle(p, cycles[j], nodes)) continue;
      if (best < 0 || areas[j] < areas[best]) best = static_cast<int>(j);
    }
    if (best >= 0) holes[best].push_back(static_cast<int>(i));
  }
  return holes;
}

}  // namespace

int face_insert_section(const BOOL_FACE& face, const std::vector<BOOL_SEG>& segs, double tol,
                        std::vector<BOOL_FACE>* out, BOOL_SNAP* snap) {
  if (segs.empty()) {
    if (!snap) {
      out->push_back(face);
      return 1;
    }
    BOOL_FACE whole;
    if (snap_whole_face(face, snap, &whole)) out->push_back(std::move(whole));
    return 1;
  }
  const BOOL_AXES ax = bool_face_axes(face.plane);
  auto p2 = [&](const D_POINT& p) { return P2{bool_u(ax, p), bool_v(ax, p)}; };
  // On the run's points a corner may move by twice the tolerance: a point that near an edge lies on it.
  const double reach = snap ? 2 * tol : tol;
  std::vector<ArrSeg> s;
  for (const auto& ring : face.rings)
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const D_POINT& a = ring[i];
      const D_POINT& b = ring[(i + 1) % ring.size()];
      s.push_back({a, b, p2(a), p2(b), {}});
    }
  for (const BOOL_SEG& g : segs) s.push_back({g.p0, g.p1, p2(g.p0), p2(g.p1), {}});
  mark_meetings(s, tol, reach);
  NodeTable nodes(tol);
  const std::vector<std::pair<int, int>> edges = arrangement_edges(s, ax, snap, &nodes);
  std::vector<char> alive(edges.size(), 1);
  std::vector<std::vector<int>> cycles;
  if (!trace_cycles(nodes, edges, alive, &cycles)) {
    out->push_back(face);
    return 0;
  }
  std::vector<double> areas(cycles.size());
  for (std::size_t i = 0; i < cycles.size(); ++i) areas[i] = ring_area2(cycles[i], nodes);
  const double tiny = tol * tol;
  const std::vector<std::vector<int>> holes = holes_of_cycles(nodes, edges, alive, cycles, areas, tiny);
  const std::size_t before = out->size();
  auto ring3 = [&](const std::vector<int>& c) {
    std::vector<D_POINT> r;
    for (int k : c) r.push_back(nodes.at3(k));
    return r;
  };
  for (std::size_t i = 0; i < cycles.size(); ++i) {
    if (areas[i] <= tiny) continue;
    BOOL_FACE part;
    part.plane = face.plane;
    part.material = face.material;
    part.rings.push_back(ring3(cycles[i]));
    for (int h : holes[i]) part.rings.push_back(ring3(cycles[h]));
    face_box(&part);
    D_POINT inner;
    // On the run's points a thin part stays (as the driver keeps it): its neighbours have its edges.
    const double clear = snap ? tol / 16 : tol;
    if (!bool_face_inner_point(part, clear, &inner)) continue;
    if (face_point_class(face, inner, clear) != 0) continue;
    out->push_back(std::move(part));
  }
  if (out->size() == before) {
    out->push_back(face);
    return 0;
  }
  return 1;
}

int face_split_by_plane(const BOOL_FACE& face, const CNTR_PLANE& plane, double tol, std::vector<BOOL_FACE>* out) {
  D_POINT dir, p0;
  if (!plane_plane_line(&face.plane, &plane, &dir, &p0)) {
    out->push_back(face);
    return 0;
  }
  std::vector<Interval> in;
  line_face_intervals(face, plane, p0, dir, -1e301, 1e301, tol, &in);
  std::vector<BOOL_SEG> segs;
  for (const auto& [t0, t1] : in)
    if (t1 - t0 > tol) segs.push_back({on_line(p0, dir, t0), on_line(p0, dir, t1)});
  return face_insert_section(face, segs, tol, out);
}
