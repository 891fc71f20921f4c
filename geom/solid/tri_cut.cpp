#include "geom/solid/tri_cut.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

TRI_CUT_STATE tri_cut_state{};

namespace {

// One face in its own plane: u and v per point of the record, centred on the
// face's box so that the tolerance is relative to the face, not its place.
struct TcFace {
  const CNTR* r = nullptr;
  int face = 0;
  int maxv = 3;
  std::vector<double> u, v;
  double tol = 0;
  std::vector<std::vector<int>> loops;  // point numbers; every loop side is a face edge
};

// The signed distance of point p to the left of a → b; false when a and b
// are closer than the tolerance (no line).
bool tc_left(const TcFace& f, int a, int b, int p, double* d) {
  const double dx = f.u[b] - f.u[a], dy = f.v[b] - f.v[a];
  const double len = std::hypot(dx, dy);
  if (len <= f.tol) return false;
  *d = (dx * (f.v[p] - f.v[a]) - dy * (f.u[p] - f.u[a])) / len;
  return true;
}

bool tc_face_normal(const CNTR* r, int face, const std::vector<int>& outer, D_POINT* n) {
  if (r->planes) {
    const CNTR_PLANE& p = r->planes[face];
    *n = D_POINT{p.a, p.b, p.c};
    if (vec3_normalize(n)) return true;
  }
  // Newell's sum over the outer loop.
  D_POINT s{0, 0, 0};
  for (std::size_t i = 0; i < outer.size(); ++i) {
    const D_POINT& a = r->verts[outer[i]];
    const D_POINT& b = r->verts[outer[(i + 1) % outer.size()]];
    s.x += (a.y - b.y) * (a.z + b.z);
    s.y += (a.z - b.z) * (a.x + b.x);
    s.z += (a.x - b.x) * (a.y + b.y);
  }
  *n = s;
  return vec3_normalize(n) != 0;
}

// u and v of every point of the face in a right-handed frame whose third
// axis is the normal, centred; the tolerance from the larger half range.
bool tc_project(TcFace& f) {
  D_POINT n;
  if (!tc_face_normal(f.r, f.face, f.loops[0], &n)) return false;
  const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  D_POINT least = ax <= ay && ax <= az ? D_POINT{1, 0, 0} : (ay <= az ? D_POINT{0, 1, 0} : D_POINT{0, 0, 1});
  D_POINT ux{least.y * n.z - least.z * n.y, least.z * n.x - least.x * n.z, least.x * n.y - least.y * n.x};
  if (!vec3_normalize(&ux)) return false;
  const D_POINT vy{n.y * ux.z - n.z * ux.y, n.z * ux.x - n.x * ux.z, n.x * ux.y - n.y * ux.x};
  double lo_u = 1e300, hi_u = -1e300, lo_v = 1e300, hi_v = -1e300;
  for (const auto& loop : f.loops)
    for (int p : loop) {
      const D_POINT& q = f.r->verts[p];
      f.u[p] = q.x * ux.x + q.y * ux.y + q.z * ux.z;
      f.v[p] = q.x * vy.x + q.y * vy.y + q.z * vy.z;
      lo_u = std::min(lo_u, f.u[p]);
      hi_u = std::max(hi_u, f.u[p]);
      lo_v = std::min(lo_v, f.v[p]);
      hi_v = std::max(hi_v, f.v[p]);
    }
  const double cu = (lo_u + hi_u) / 2, cv = (lo_v + hi_v) / 2;
  std::vector<char> done(f.u.size(), 0);
  for (const auto& loop : f.loops)
    for (int p : loop)
      if (!done[p]) {
        done[p] = 1;
        f.u[p] -= cu;
        f.v[p] -= cv;
      }
  f.tol = std::max(hi_u - lo_u, hi_v - lo_v) / 2 * 1e-7;
  return true;
}

// The working polygon: point numbers and the flag of the side leaving each.
struct TcPoly {
  std::vector<int> pts;
  std::vector<int> flags;
};

// Whether point p lies in the angle at position k of the polygon.
bool tc_valid(const TcFace& f, const TcPoly& poly, std::size_t k, int p) {
  const std::size_t m = poly.pts.size();
  const int prev = poly.pts[(k + m - 1) % m], at = poly.pts[k], next = poly.pts[(k + 1) % m];
  const double cross = (f.u[at] - f.u[prev]) * (f.v[next] - f.v[at]) - (f.v[at] - f.v[prev]) * (f.u[next] - f.u[at]);
  double d1 = 0, d2 = 0;
  const bool in1 = tc_left(f, prev, at, p, &d1) && d1 >= -f.tol;
  const bool in2 = tc_left(f, at, next, p, &d2) && d2 >= -f.tol;
  return cross >= 0 ? in1 && in2 : in1 || in2;
}

// Whether a side of the polygon stands in the way of the bridge h → v.
bool tc_blocked(const TcFace& f, const TcPoly& poly, int h, int v) {
  const double du = f.u[v] - f.u[h], dv = f.v[v] - f.v[h];
  const double len = std::hypot(du, dv);
  if (len <= f.tol) return true;
  const double lo = f.u[h] - f.tol, hi = f.u[v] + f.tol;
  const std::size_t m = poly.pts.size();
  for (std::size_t j = 0; j < m; ++j) {
    const int a = poly.pts[j], b = poly.pts[(j + 1) % m];
    if (std::max(f.u[a], f.u[b]) < lo || std::min(f.u[a], f.u[b]) > hi) continue;
    const double da = (du * (f.v[a] - f.v[h]) - dv * (f.u[a] - f.u[h])) / len;
    const double db = (du * (f.v[b] - f.v[h]) - dv * (f.u[b] - f.u[h])) / len;
    if ((da > f.tol && db > f.tol) || (da < -f.tol && db < -f.tol)) continue;
    if (a == v || b == v) {
      const int other = a == v ? b : a;
      const double d_other = a == v ? db : da;
      if (std::fabs(d_other) <= f.tol && f.u[other] < hi) return true;
      continue;
    }
    const double eu = f.u[b] - f.u[a], ev = f.v[b] - f.v[a];
    const double elen = std::hypot(eu, ev);
    if (elen <= f.tol) continue;
    if (std::fabs((du / len) * (ev / elen) - (dv / len) * (eu / elen)) < 1e-12) continue;
    // Where the side's line meets the bridge's: a + t (b - a) with t = da / (da - db).
    const double t = da / (da - db);
    const double x = f.u[a] + t * eu;
    if (x > lo && x < hi) return true;
  }
  return false;
}

// Bridges one hole into the polygon: at a point they share, else from its
// vertex of largest u to the first polygon vertex it can reach.
bool tc_bridge(const TcFace& f, TcPoly& poly, const std::vector<int>& hole) {
  const std::size_t hm = hole.size();
  for (std::size_t j = 0; j < hm; ++j)
    for (std::size_t k = 0; k < poly.pts.size(); ++k) {
      if (poly.pts[k] != hole[j] || !tc_valid(f, poly, k, hole[(j + 1) % hm])) continue;
      std::vector<int> ins_p, ins_f;
      for (std::size_t i = 1; i < hm; ++i) {
        ins_p.push_back(hole[(j + i) % hm]);
        ins_f.push_back(1);
      }
      ins_p.push_back(poly.pts[k]);
      ins_f.push_back(poly.flags[k]);
      poly.flags[k] = 1;
      poly.pts.insert(poly.pts.begin() + static_cast<std::ptrdiff_t>(k) + 1, ins_p.begin(), ins_p.end());
      poly.flags.insert(poly.flags.begin() + static_cast<std::ptrdiff_t>(k) + 1, ins_f.begin(), ins_f.end());
      return true;
    }
  std::size_t s = 0;
  for (std::size_t j = 1; j < hm; ++j)
    if (f.u[hole[j]] > f.u[hole[s]]) s = j;
  const int h = hole[s];
  for (std::size_t k = 0; k < poly.pts.size(); ++k) {
    const int v = poly.pts[k];
    if (f.u[v] < f.u[h] + f.tol || !tc_valid(f, poly, k, h) || tc_blocked(f, poly, h, v)) continue;
    std::vector<int> ins_p, ins_f;
    for (std::size_t i = 0; i < hm; ++i) {
      ins_p.push_back(hole[(s + i) % hm]);
      ins_f.push_back(1);
    }
    ins_p.push_back(h);
    ins_f.push_back(0);
    ins_p.push_back(v);
    ins_f.push_back(poly.flags[k]);
    poly.flags[k] = 0;
    poly.pts.insert(poly.pts.begin() + static_cast<std::ptrdiff_t>(k) + 1, ins_p.begin(), ins_p.end());
    poly.flags.insert(poly.flags.begin() + static_cast<std::ptrdiff_t>(k) + 1, ins_f.begin(), ins_f.end());
    return true;
  }
  return false;
}

// (i, c, n) is an ear: c stands out of the line i → n on the polygon's
// outer side, and no other point of the polygon lies in the triangle.
bool tc_ear(const TcFace& f, const TcPoly& poly, const std::vector<int>& nxt, int i, int c, int n) {
  const int pi = poly.pts[i], pc = poly.pts[c], pn = poly.pts[n];
  double d = 0;
  if (!tc_left(f, pi, pn, pc, &d) || d >= -f.tol) return false;
  for (int q = nxt[n]; q != i; q = nxt[q]) {
    const int p = poly.pts[q];
    if (p == pi || p == pc || p == pn) continue;
    double d1 = 0, d2 = 0, d3 = 0;
    if (!tc_left(f, pi, pc, p, &d1) || !tc_left(f, pc, pn, p, &d2) || !tc_left(f, pn, pi, p, &d3)) return false;
    if (d1 >= -f.tol && d2 >= -f.tol && d3 >= -f.tol) return false;
  }
  return true;
}

int tc_emit(const TcFace& f, const std::vector<int>& pts, const std::vector<int>& flags) {
  if (!tri_cut_state.ops.polygon) return 1;
  return tri_cut_state.ops.polygon(f.r, f.face, static_cast<int>(pts.size()), pts.data(), flags.data()) != 0;
}

int tc_clip(const TcFace& f, TcPoly& poly) {
  const int m = static_cast<int>(poly.pts.size());
  std::vector<int> nxt(static_cast<std::size_t>(m)), prv(static_cast<std::size_t>(m));
  for (int k = 0; k < m; ++k) {
    nxt[k] = (k + 1) % m;
    prv[k] = (k + m - 1) % m;
  }
  int count = m, i = 0, misses = 0;
  std::vector<int> out_p, out_f;
  while (count > f.maxv) {
    const int c = nxt[i], n = nxt[c];
    if (!tc_ear(f, poly, nxt, i, c, n)) {
      i = nxt[i];
      if (++misses > count) {
        tri_cut_state.failed = 1;
        return 0;
      }
      continue;
    }
    misses = 0;
    const int n1 = nxt[n];
    const bool quad = f.maxv == 4 && n1 != i && tc_ear(f, poly, nxt, i, n, n1);
    out_p = {poly.pts[i], poly.pts[c], poly.pts[n]};
    out_f = {poly.flags[i], poly.flags[c], quad ? poly.flags[n] : 0};
    if (quad) {
      out_p.push_back(poly.pts[n1]);
      out_f.push_back(0);
    }
    if (!tc_emit(f, out_p, out_f)) return 0;
    poly.flags[i] = 0;
    const int last = quad ? n : c;
    nxt[i] = nxt[last];
    prv[nxt[last]] = i;
    count -= quad ? 2 : 1;
  }
  out_p.clear();
  out_f.clear();
  int k = i;
  for (int step = 0; step < count; ++step, k = nxt[k]) {
    out_p.push_back(poly.pts[k]);
    out_f.push_back(poly.flags[k]);
  }
  return tc_emit(f, out_p, out_f);
}

int tc_cut_face(const CNTR* r, int number, int face, int maxv) {
  TcFace f;
  f.r = r;
  f.face = face;
  f.maxv = maxv;
  int guard = 0;
  for (int k = r->faces[face].ring; k; k = r->rings[k].next) {
    std::vector<int> uses;
    if (k < 0 || k > r->nr || ++guard > r->nr || !cntr_loop_uses(r, r->rings[k].edge, &uses)) {
      tri_cut_state.failed = 1;
      return 0;
    }
    std::vector<int> loop;
    loop.reserve(uses.size());
    for (int e : uses) loop.push_back(cntr_use_end(r, e));
    f.loops.push_back(std::move(loop));
  }
  if (f.loops.empty()) {
    tri_cut_state.failed = 1;
    return 0;
  }
  if (tri_cut_state.ops.before_face && !tri_cut_state.ops.before_face(r, number, face)) return 0;
  if (f.loops.size() == 1) {
    const std::vector<int>& loop = f.loops[0];
    if (loop.size() < 2) return 0;
    if (static_cast<int>(loop.size()) <= maxv) return tc_emit(f, loop, std::vector<int>(loop.size(), 1));
  }
  f.u.assign(static_cast<std::size_t>(r->nv) + 1, 0.0);
  f.v.assign(static_cast<std::size_t>(r->nv) + 1, 0.0);
  if (!tc_project(f)) {
    tri_cut_state.failed = 1;
    return 0;
  }
  // Loops in order of their largest u; the first is the polygon.
  std::vector<std::pair<double, std::size_t>> order;
  for (std::size_t k = 0; k < f.loops.size(); ++k) {
    double top = -1e300;
    for (int p : f.loops[k]) top = std::max(top, f.u[p]);
    order.emplace_back(top, k);
  }
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  TcPoly poly;
  poly.pts = f.loops[order[0].second];
  poly.flags.assign(poly.pts.size(), 1);
  for (std::size_t k = 1; k < order.size(); ++k)
    if (!tc_bridge(f, poly, f.loops[order[k].second])) {
      tri_cut_state.failed = 1;
      return 0;
    }
  return tc_clip(f, poly);
}

}  // namespace

int tri_cut_contour(const CNTR* r, int number, int max_vertices) {
  if (!r || !r->faces || !r->rings || !r->sides || (max_vertices != 3 && max_vertices != 4)) return 0;
  const TRI_CUT_OPS& ops = tri_cut_state.ops;
  if (ops.before_contour && !ops.before_contour(r, number)) return 0;
  int result = 1;
  for (int face = 1; face <= r->nf && result; ++face) {
    if (!r->faces[face].ring) continue;  // a free slot
    int ok = 0;
    try {
      ok = tc_cut_face(r, number, face, max_vertices);
    } catch (const std::bad_alloc&) {
      tri_cut_state.failed = 1;
      ok = 0;
    }
    if (ops.after_face) ok = ops.after_face(ok, r, number);
    result = ok;
  }
  if (ops.after_contour) result = ops.after_contour(result, r, number);
  return result;
}
