// The plain polygon bodies the differential tests hand to every side: the
// same facets for our driver, Open CASCADE and CGAL, and the measures taken
// of them the same way whoever made them.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <tuple>
#include <vector>

#include "geom/kernel/vec.h"

namespace diff {

using Ring = std::vector<D_POINT>;

// A planar face: its outer ring counter-clockwise seen from outside, holes clockwise.
struct PolyFace {
  std::vector<Ring> rings;
};

using PolyBody = std::vector<PolyFace>;

inline D_POINT sub(const D_POINT& a, const D_POINT& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The ring's area vector (Newell), taken about o so that far coordinates keep their digits.
inline D_POINT newell(const Ring& r, const D_POINT& o) {
  D_POINT n{0, 0, 0};
  for (std::size_t i = 0; i < r.size(); ++i) {
    const D_POINT a = sub(r[i], o), b = sub(r[(i + 1) % r.size()], o);
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return {n.x / 2, n.y / 2, n.z / 2};
}

inline D_POINT origin_of(const PolyBody& b) {
  for (const PolyFace& f : b)
    for (const Ring& r : f.rings)
      if (!r.empty()) return r[0];
  return {0, 0, 0};
}

// Volume by the divergence theorem over the faces' area vectors.
inline double volume(const PolyBody& b) {
  const D_POINT o = origin_of(b);
  double v = 0;
  for (const PolyFace& f : b)
    for (const Ring& r : f.rings) {
      if (r.empty()) continue;
      const D_POINT n = newell(r, o), p = sub(r[0], o);
      v += n.x * p.x + n.y * p.y + n.z * p.z;
    }
  return v / 3;
}

inline double area(const PolyBody& b) {
  const D_POINT o = origin_of(b);
  double s = 0;
  for (const PolyFace& f : b) {
    D_POINT n{0, 0, 0};
    for (const Ring& r : f.rings) {
      const D_POINT m = newell(r, o);
      n = {n.x + m.x, n.y + m.y, n.z + m.z};
    }
    s += std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  }
  return s;
}

// The length of every ring's edges (an edge between two faces counts twice).
inline double edge_length(const PolyBody& b) {
  double s = 0;
  for (const PolyFace& f : b)
    for (const Ring& r : f.rings)
      for (std::size_t i = 0; i < r.size(); ++i) {
        const D_POINT d = sub(r[(i + 1) % r.size()], r[i]);
        s += std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      }
  return s;
}

using Key = std::tuple<double, double, double>;
inline Key key(const D_POINT& p) { return {p.x, p.y, p.z}; }

// Topology over the vertex positions: V - E + F - holes (2 per shell of genus
// 0), the shells (faces joined through shared edges) and the edges used by
// other than two face sides.
struct Topology {
  int euler = 0;
  int shells = 0;
  int odd_edges = 0;
};

inline Topology topology(const PolyBody& b) {
  std::map<Key, int> verts;
  std::map<std::pair<int, int>, std::vector<int>> edges;
  int faces = 0, holes = 0;
  for (std::size_t f = 0; f < b.size(); ++f) {
    ++faces;
    holes += static_cast<int>(b[f].rings.size()) - 1;
    for (const Ring& r : b[f].rings)
      for (std::size_t i = 0; i < r.size(); ++i) {
        const int u = verts.emplace(key(r[i]), static_cast<int>(verts.size())).first->second;
        const int w = verts.emplace(key(r[(i + 1) % r.size()]), static_cast<int>(verts.size())).first->second;
        edges[{std::min(u, w), std::max(u, w)}].push_back(static_cast<int>(f));
      }
  }
  Topology t;
  t.euler = static_cast<int>(verts.size()) - static_cast<int>(edges.size()) + faces - holes;
  std::vector<int> parent(b.size());
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&](int x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  for (const auto& [e, users] : edges) {
    if (users.size() != 2) ++t.odd_edges;
    for (std::size_t i = 1; i < users.size(); ++i) parent[find(users[i])] = find(users[0]);
  }
  for (std::size_t f = 0; f < b.size(); ++f) t.shells += find(static_cast<int>(f)) == static_cast<int>(f);
  return t;
}

inline void box_of(const PolyBody& b, D_POINT* lo, D_POINT* hi) {
  *lo = {1e300, 1e300, 1e300};
  *hi = {-1e300, -1e300, -1e300};
  for (const PolyFace& f : b)
    for (const Ring& r : f.rings)
      for (const D_POINT& p : r) {
        lo->x = std::min(lo->x, p.x), lo->y = std::min(lo->y, p.y), lo->z = std::min(lo->z, p.z);
        hi->x = std::max(hi->x, p.x), hi->y = std::max(hi->y, p.y), hi->z = std::max(hi->z, p.z);
      }
}

// Whether a face of a has a face of b lying within d of it: every corner of
// b's face within d of a's plane, and the two faces' boxes within d.
inline bool faces_within(const PolyBody& a, const PolyBody& b, double d) {
  auto face_box = [](const PolyFace& f, D_POINT* lo, D_POINT* hi) { box_of({f}, lo, hi); };
  for (const PolyFace& f : a) {
    if (f.rings.empty() || f.rings[0].size() < 3) continue;
    const D_POINT o = f.rings[0][0];
    D_POINT n = newell(f.rings[0], o);
    const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (len <= 0) continue;
    n = {n.x / len, n.y / len, n.z / len};
    D_POINT flo, fhi;
    face_box(f, &flo, &fhi);
    for (const PolyFace& g : b) {
      if (g.rings.empty() || g.rings[0].empty()) continue;
      D_POINT glo, ghi;
      face_box(g, &glo, &ghi);
      if (glo.x > fhi.x + d || glo.y > fhi.y + d || glo.z > fhi.z + d || flo.x > ghi.x + d || flo.y > ghi.y + d ||
          flo.z > ghi.z + d)
        continue;
      bool on = true;
      for (const D_POINT& p : g.rings[0]) {
        const D_POINT v = sub(p, o);
        on = on && std::fabs(v.x * n.x + v.y * n.y + v.z * n.z) <= d;
      }
      if (on) return true;
    }
  }
  return false;
}

// What an outside kernel made of one operation.
struct OracleFacts {
  bool ok = false;  // the kernel gave a result
  double volume = 0, area = 0;
  int shells = 0;
  int euler = 0;
  bool closed = false;  // every shell closed (and, for the analyser, valid)
};

enum PointSide : int { SIDE_IN = 0, SIDE_OUT = 1, SIDE_ON = 2, SIDE_UNKNOWN = -1 };

}  // namespace diff
