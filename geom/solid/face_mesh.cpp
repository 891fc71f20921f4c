/*
 * Covers the faces of a polygon record with triangles by an advancing front, each face worked in
 * its own plane. Loops are first read into lists of uses and normals are chosen by mode; each face
 * is then turned into plane coordinates, where faces of up to four vertices are cut directly and
 * larger ones get divided boundary edges, rows of inner points, a front advance and a smoothing.
 * The result is turned back into space and appended to the output, sharing boundary vertices with
 * earlier faces. FmFace carries the state between these steps, and its boundary points must come
 * before the inner ones.
 */
#include "geom/solid/face_mesh.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <new>
#include <utility>

#include "geom/solid/vertex_normals.h"

// The sign of the use does not matter, and a number outside the record counts as not sharp. Its
// address is also handed to the normal walk as the test for sharp edges.
int mesh_edge_is_sharp(const CNTR* r, int use) {
  const int e = use < 0 ? -use : use;
  return (e >= 1 && e <= r->ne && (r->edges[e].flags & CNTR_EDGE_SHARP)) ? 1 : 0;
}

// Twice the signed area of the triangle in x and y, positive when a, b, c run counterclockwise:
// (0,0), (1,0), (0,1) gives 1.
double tri_orient(const D_POINT* a, const D_POINT* b, const D_POINT* c) {
  return (c->y - a->y) * (b->x - a->x) - (b->y - a->y) * (c->x - a->x);
}

// ux is the coordinate axis least aligned with n, crossed with n, which keeps the product well
// away from zero; vy is n × ux. For n = (0,0,1) this gives ux = (0,-1,0) and vy = (1,0,0). Since
// ux × vy points along n, loops counterclockwise about n stay so in the plane. n must have length
// one for vy to have it too.
int mesh_plane_axes(const D_POINT* n, D_POINT* ux, D_POINT* vy) {
  const double ax = std::fabs(n->x), ay = std::fabs(n->y), az = std::fabs(n->z);
  const D_POINT least = ax <= ay && ax <= az ? D_POINT{1, 0, 0} : (ay <= az ? D_POINT{0, 1, 0} : D_POINT{0, 0, 1});
  *ux = D_POINT{least.y * n->z - least.z * n->y, least.z * n->x - least.x * n->z, least.x * n->y - least.y * n->x};
  if (!vec3_normalize(ux)) return 0;
  *vy = D_POINT{n->y * ux->z - n->z * ux->y, n->z * ux->x - n->x * ux->z, n->x * ux->y - n->y * ux->x};
  return 1;
}

namespace {

// Turning a point to the plane drops its distance along n, so a vertex slightly off the plane
// comes back projected onto the plane through o.
struct FmFrame {
  D_POINT o, ux, vy, n;
  D_POINT to2d(const D_POINT& p) const {
    const D_POINT d{p.x - o.x, p.y - o.y, p.z - o.z};
    return D_POINT{d.x * ux.x + d.y * ux.y + d.z * ux.z, d.x * vy.x + d.y * vy.y + d.z * vy.z, 0};
  }
  D_POINT to3d(const D_POINT& q) const {
    return D_POINT{o.x + q.x * ux.x + q.y * vy.x, o.y + q.x * ux.y + q.y * vy.y, o.z + q.x * ux.z + q.y * vy.z};
  }
};

bool fm_frame(const CNTR* r, int f, const D_POINT& origin, FmFrame* fr) {
  fr->o = origin;
  fr->n = D_POINT{r->planes[f].a, r->planes[f].b, r->planes[f].c};
  if (!vec3_normalize(&fr->n)) return false;
  return mesh_plane_axes(&fr->n, &fr->ux, &fr->vy) != 0;
}

double fm_dist(const D_POINT& a, const D_POINT& b) {
  return std::sqrt(std::pow(a.x - b.x, 2) + std::pow(a.y - b.y, 2) + std::pow(a.z - b.z, 2));
}

D_POINT fm_lerp(const D_POINT& a, const D_POINT& b, double t) {
  return D_POINT{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

// One face in its plane: points (boundary first), their marks and normals.
struct FmFace {
  // pts, mark and normals run in parallel and must grow together.
  std::vector<D_POINT> pts;
  std::vector<int> mark;  // < 0 on the front, > 0 free inside, 0 used up
  std::vector<D_POINT> normals;
  // Points numbered below this lie on the rings; inner points follow them, and smoothing moves
  // only those.
  int boundary = 0;
  std::vector<std::vector<D_POINT>> rings;  // the ring vertices in face coordinates
  std::vector<MESH_TRI> tris;               // face point numbers
};

void fm_scan(FmFace& fc, double e, const D_POINT& face_normal, bool line_stops) {
  double lo_y = 1e300, hi_y = -1e300, lo_x = 1e300, hi_x = -1e300;
  for (const auto& ring : fc.rings)
    for (const D_POINT& p : ring) {
      lo_x = std::min(lo_x, p.x);
      hi_x = std::max(hi_x, p.x);
      lo_y = std::min(lo_y, p.y);
      hi_y = std::max(hi_y, p.y);
    }
  // Both counts are rounded to the nearest whole: a box 10 wide and 4 high with e = 2 gives u = 2
  // and v = 5, hence one row at half height. u is tested by itself because u = 0 and v = 0 would
  // make the product (-1)(-1) = 1 and slip through.
  const int u = static_cast<int>((hi_y - lo_y) / e + 0.5), v = static_cast<int>(0.5 + (hi_x - lo_x) / e);
  if (u < 1 || (u - 1) * (v - 1) < 1) return;
  const double dy = (hi_y - lo_y) / u;
  int next_free = 1;
  std::vector<double> xs;
  for (int k = 1; k < u; ++k) {
    const double y = lo_y + k * dy;
    xs.clear();
    for (const auto& ring : fc.rings)
      for (std::size_t i = 0; i < ring.size(); ++i) {
        const D_POINT &a = ring[i], &b = ring[(i + 1) % ring.size()];
        // An end lying exactly on the row counts as below it, so a ring passing through the row at
        // a vertex is counted once and each ring adds an even number of crossings. Level edges
        // fail the test, which keeps the division from meeting zero.
        if ((a.y > y) != (b.y > y)) xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
      }
    std::sort(xs.begin(), xs.end());
    bool stopped = false;
    // Sorted crossings taken in pairs are the stretches inside the face; the gaps between pairs
    // are holes or outside.
    for (std::size_t i = 0; i + 1 < xs.size() && !stopped; i += 2) {
      // A stretch of 7 with e = 2 gives n = 4, so three points 1.75 apart; the ends are left out
      // because they lie on the boundary.
      const int n = static_cast<int>((xs[i + 1] - xs[i]) / e + 0.5);
      for (int j = 1; j < n; ++j) {
        const D_POINT c{xs[i] + j * (xs[i + 1] - xs[i]) / n, y, 0};
        bool near = false;
        for (int b = 0; b < fc.boundary && !near; ++b) {
          const double ddx = fc.pts[b].x - c.x, ddy = fc.pts[b].y - c.y;
          // 0.49 is 0.7 squared: a point closer than 0.7 e to a boundary point would force thin
          // triangles and is not added.
          near = ddx * ddx + ddy * ddy < 0.49 * e * e;
        }
        // With line_stops the first such point ends the whole row, later stretches included;
        // without it only that point is skipped.
        if (near && line_stops) {
          stopped = true;
          break;
        }
        if (near) continue;
        fc.pts.push_back(c);
        fc.mark.push_back(next_free++);
        fc.normals.push_back(face_normal);
      }
    }
  }
}

using FmFront = std::list<std::pair<int, int>>;

// Direction is ignored, since a new triangle meets an old front edge from the opposite end.
bool fm_joined(const FmFront& front, int a, int b) {
  for (const auto& [p, q] : front)
    if ((p == a && q == b) || (p == b && q == a)) return true;
  return false;
}

void fm_remove(FmFront& front, int a, int b) {
  for (auto it = front.begin(); it != front.end(); ++it)
    if ((it->first == a && it->second == b) || (it->first == b && it->second == a)) {
      front.erase(it);
      return;
    }
}

// A point that no front edge touches is closed in by triangles. Mark 0 takes it out of the search,
// so this has to run after the front has been updated.
void fm_leave(FmFace& fc, const FmFront& front, int x) {
  for (const auto& [p, q] : front)
    if (p == x || q == x) return;
  fc.mark[x] = 0;
}

// -1 rejected, else the case: 0 no edge to P on the front, 1 P-v, 2 P-e,
// 3 both.
int fm_cross_test(const FmFace& fc, const FmFront& front, int p, int e, int v, double tol) {
  const bool pv = fm_joined(front, p, v), pe = fm_joined(front, p, e);
  // All three sides are already front edges, so the triangle fills the last gap between them and
  // adds no edge that could cross anything.
  if (pv && pe) return 3;
  const D_POINT &P = fc.pts[p], &E = fc.pts[e], &V = fc.pts[v];
  // No live point inside the new triangle.
  const double lo_x = std::min({P.x, E.x, V.x}) - tol, hi_x = std::max({P.x, E.x, V.x}) + tol;
  const double lo_y = std::min({P.y, E.y, V.y}) - tol, hi_y = std::max({P.y, E.y, V.y}) + tol;
  for (std::size_t k = 0; k < fc.pts.size(); ++k) {
    const int q = static_cast<int>(k);
    const D_POINT& K = fc.pts[k];
    if (K.x < lo_x || K.x > hi_x || K.y < lo_y || K.y > hi_y) continue;
    if (q == p || q == e || q == v || fc.mark[k] == 0) continue;
    // tri_orient gives twice an area, so tol is an area here. A point on a side of the triangle
    // does not count as inside.
    if (tri_orient(&E, &V, &K) > tol && tri_orient(&V, &P, &K) > tol && tri_orient(&P, &E, &K) > tol) return -1;
  }
  for (int side = 0; side < 2; ++side) {
    // A side already on the front is not a new edge and needs no crossing test.
    if ((side == 0 && pe) || (side == 1 && pv)) continue;
    const int s = side == 0 ? e : v;
    const D_POINT& S = fc.pts[s];
    const double dx = P.x - S.x, dy = P.y - S.y, len = std::hypot(dx, dy);
    if (len <= tol) return -1;
    const double sl_x = std::min(S.x, P.x) - tol, sh_x = std::max(S.x, P.x) + tol;
    const double sl_y = std::min(S.y, P.y) - tol, sh_y = std::max(S.y, P.y) + tol;
    for (const auto& [a, b] : front) {
      const D_POINT &A = fc.pts[a], &B = fc.pts[b];
      // Edges whose boxes miss the new edge's cannot meet it.
      if (std::max(A.x, B.x) < sl_x || std::min(A.x, B.x) > sh_x || std::max(A.y, B.y) < sl_y ||
          std::min(A.y, B.y) > sh_y)
        continue;
      // The base edge and front edges joining P to E or V belong to the triangle itself; touching
      // them is no crossing.
      if ((a == e && b == v) || ((a == p || b == p) && (a == e || b == e || a == v || b == v))) continue;
      const double fx = B.x - A.x, fy = B.y - A.y;
      const double den = dx * fy - dy * fx;
      // den is the product of both lengths and the sine of the angle between the edges, so this
      // passes over parallel edges and front edges of no length before the division.
      if (std::fabs(den) <= 1e-12 * len * std::hypot(fx, fy)) continue;
      // Solves S + t(P - S) = A + w(B - A). For S = (0,0), P = (4,0), A = (1,-1), B = (1,1), den
      // is 8, t is 0.25 and w is 0.5. Scaled to lengths, tl = 1 lies well inside 0 to 4, so the
      // candidate is rejected.
      const double t = ((A.x - S.x) * fy - (A.y - S.y) * fx) / den;  // along S → P
      const double w = ((A.x - S.x) * dy - (A.y - S.y) * dx) / den;  // along A → B
      const double tl = t * len, wl = w * std::hypot(fx, fy), fl = std::hypot(fx, fy);
      if (tl < -tol || tl > len + tol || wl < -tol || wl > fl + tol) continue;
      if (tl > tol && tl < len - tol) return -1;  // through the new edge
      // At an end of the new edge: the front edge's far vertex must lie
      // outside.
      const int k = (wl <= tol) ? b : a;
      const D_POINT& K = fc.pts[k];
      if (k == e || k == v || k == p) continue;
      // Here the border counts as inside: a front edge that starts at a corner of the triangle and
      // runs into it or along its side rejects the candidate.
      if (tri_orient(&E, &V, &K) >= -tol && tri_orient(&V, &P, &K) >= -tol && tri_orient(&P, &E, &K) >= -tol) return -1;
    }
  }
  return pv ? 1 : (pe ? 2 : 0);
}

void fm_advance(FmFace& fc, FmFront& front, std::size_t capacity, double tol) {
  // Each pass either adds a triangle or drops a front edge, so the loop ends even when no point
  // fits.
  while (fc.boundary >= 2 && !front.empty() && fc.tris.size() < capacity) {
    // e and v are copies, which matters because the head of the front is overwritten below.
    const auto [e, v] = front.front();
    std::vector<std::pair<int, int>> rejected;
    int p = -1, kind = -1;
    for (;;) {
      p = -1;
      double best = 1e34;
      for (std::size_t k = 0; k < fc.pts.size(); ++k) {
        const int q = static_cast<int>(k);
        if (fc.mark[k] == 0 || q == e || q == v) continue;
        // Only points to the left of e → v qualify, since the part still to be filled lies on that
        // side of each front edge.
        if (tri_orient(&fc.pts[k], &fc.pts[e], &fc.pts[v]) <= tol) continue;
        const double ex = fc.pts[k].x - fc.pts[e].x, ey = fc.pts[k].y - fc.pts[e].y;
        const double vx = fc.pts[k].x - fc.pts[v].x, vy = fc.pts[k].y - fc.pts[v].y;
        // For e = (0,0) and v = (2,0), a point at (1,1) scores 4 and one at (1,2) scores 10, so
        // the nearer one is tried first.
        const double d = ex * ex + ey * ey + vx * vx + vy * vy;  // the square of the key
        if (d < best) {
          best = d;
          p = q;
        }
      }
      if (p < 0) break;
      kind = fm_cross_test(fc, front, p, e, v, tol);
      if (kind >= 0) break;
      rejected.emplace_back(p, fc.mark[p]);
      // Hiding the rejected point lets the next search find the second best; the marks are put
      // back once the search for this edge is over.
      fc.mark[p] = 0;
    }
    for (const auto& [q, m] : rejected) fc.mark[q] = m;
    if (p < 0) {
      front.pop_front();
      fm_leave(fc, front, e);
      fm_leave(fc, front, v);
      continue;
    }
    fc.tris.push_back({e, v, p});
    // An inner point now on the front takes a negative mark; points already there keep theirs.
    if (fc.mark[p] > 0) fc.mark[p] = -fc.mark[p];
    switch (kind) {
      case 0:
        // The new edges run e → p and p → v, so the unfilled part stays on their left. One
        // replaces the head and is worked next, the other waits at the back.
        front.front() = {e, p};
        front.emplace_back(p, v);
        break;
      // p-v was a front edge and now has triangles on both sides, so it goes and only e → p is
      // new. Case 2 is the mirror image with p-e.
      case 1:
        front.front() = {e, p};
        fm_remove(front, p, v);
        fm_leave(fc, front, v);
        break;
      case 2:
        front.front() = {p, v};
        fm_remove(front, p, e);
        fm_leave(fc, front, e);
        break;
      default:
        front.pop_front();
        fm_remove(front, p, e);
        fm_remove(front, p, v);
        fm_leave(fc, front, e);
        fm_leave(fc, front, v);
        fm_leave(fc, front, p);
        break;
    }
  }
}

void fm_smooth(FmFace& fc) {
  const std::size_t n = fc.pts.size(), nb = static_cast<std::size_t>(fc.boundary);
  if (n <= nb) return;
  std::vector<std::vector<int>> nbrs(n - nb);
  for (const MESH_TRI& t : fc.tris) {
    const int c[3] = {t.a, t.b, t.c};
    for (int i = 0; i < 3; ++i) {
      if (static_cast<std::size_t>(c[i]) < nb) continue;
      auto& list = nbrs[static_cast<std::size_t>(c[i]) - nb];
      for (int j = 1; j < 3; ++j) {
        const int o = c[(i + j) % 3];
        // An inner edge belongs to two triangles, so without this test most neighbours would be
        // counted twice in the mean.
        if (std::find(list.begin(), list.end(), o) == list.end()) list.push_back(o);
      }
    }
  }
  // Points move in place, so later ones in a pass already see the new positions of earlier ones.
  for (int pass = 0; pass < 3; ++pass)
    for (std::size_t i = nb; i < n; ++i) {
      const auto& list = nbrs[i - nb];
      if (list.empty()) continue;
      double mx = 0, my = 0;
      for (int o : list) {
        mx += fc.pts[static_cast<std::size_t>(o)].x;
        my += fc.pts[static_cast<std::size_t>(o)].y;
      }
      mx /= static_cast<double>(list.size());
      my /= static_cast<double>(list.size());
      // A point moves 0.7 of the way to the mean of its neighbours: from 0 towards a fixed mean of
      // 10 it goes to 7, 9.1 and 9.73 in the three passes.
      fc.pts[i].x += 0.7 * (mx - fc.pts[i].x);
      fc.pts[i].y += 0.7 * (my - fc.pts[i].y);
    }
}

void fm_emit(const FmFace& fc, const FmFrame& fr, std::size_t base, bool first_face, int mode, MESH_FACES* out) {
  std::vector<std::int32_t> map(fc.pts.size());
  for (std::size_t k = 0; k < fc.pts.size(); ++k) {
    const D_POINT p = fr.to3d(fc.pts[k]);
    std::int32_t at = -1;
    // Only boundary points can meet those of another face, so inner points get a new vertex
    // without a search. The search starts at base and leaves alone what the output held before
    // this call.
    if (!first_face && static_cast<int>(k) < fc.boundary)
      for (std::size_t j = base; j < out->verts.size(); ++j)
        if (vec3_equal_tol(&out->verts[j], &p, geo_tolerance)) at = static_cast<std::int32_t>(j);
    if (at < 0) {
      at = static_cast<std::int32_t>(out->verts.size());
      out->verts.push_back(p);
      // Pushed only together with a new vertex, which keeps mode 0 normals parallel to the
      // vertices; a shared vertex keeps the normal it first got.
      if (mode == 0) out->normals.push_back(fc.normals[k]);
    }
    map[k] = at;
  }
  for (const MESH_TRI& t : fc.tris) {
    out->tris.push_back(
        {map[static_cast<std::size_t>(t.a)], map[static_cast<std::size_t>(t.b)], map[static_cast<std::size_t>(t.c)]});
    // Mode 1 stores three normals per triangle, in corner order, so faces meeting at a shared
    // vertex can differ there.
    if (mode == 1)
      for (int c : {t.a, t.b, t.c}) out->normals.push_back(fc.normals[static_cast<std::size_t>(c)]);
  }
}

// Boundary points along the rings (normals interpolated), rows of inner
// points, the front advance and the smoothing of one face in its plane.
void fm_plane(FmFace& fc, const std::vector<std::vector<D_POINT>>& ring_normals, double e, const D_POINT& face_normal,
              bool line_stops) {
  FmFront front;
  for (std::size_t k = 0; k < fc.rings.size(); ++k) {
    const auto& ring = fc.rings[k];
    const int first = static_cast<int>(fc.pts.size());
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const D_POINT &a = ring[i], &b = ring[(i + 1) % ring.size()];
      const D_POINT &na = ring_normals[k][i], &nb = ring_normals[k][(i + 1) % ring.size()];
      fc.pts.push_back(a);
      fc.normals.push_back(na);
      const double len = std::hypot(b.x - a.x, b.y - a.y);
      // An edge of length 7 with e = 2 is cut into 4 pieces by 3 points; one of length 2.9 rounds
      // to a single piece and stays whole.
      const int pieces = static_cast<int>(len / e + 0.5);
      if (len > e && pieces >= 2)
        for (int j = 1; j < pieces; ++j) {
          const double t = static_cast<double>(j) / pieces;
          fc.pts.push_back(fm_lerp(a, b, t));
          D_POINT nt = fm_lerp(na, nb, t);
          // Opposite normals cancel halfway along the edge and leave no direction, so the face's
          // own normal stands in.
          if (!vec3_normalize(&nt)) nt = face_normal;
          fc.normals.push_back(nt);
        }
    }
    const int last = static_cast<int>(fc.pts.size()) - 1;
    // The front follows the direction of the ring, so outer rings must run counterclockwise and
    // holes clockwise for the face to lie on its left.
    for (int i = first; i < last; ++i) front.emplace_back(i, i + 1);
    front.emplace_back(last, first);
  }
  fc.boundary = static_cast<int>(fc.pts.size());
  // ~i is -1 for point 0 and -2 for point 1; plain -i would mark point 0 as used up.
  for (int i = 0; i < fc.boundary; ++i) fc.mark.push_back(~i);
  fm_scan(fc, e, face_normal, line_stops);
  const std::size_t inner = fc.pts.size() - static_cast<std::size_t>(fc.boundary);
  // This is the number of triangles that fill a region with these points and holes. A square with
  // a square hole and no inner points gives 8 + 0 + 2 - 2 = 8.
  const std::size_t capacity = static_cast<std::size_t>(fc.boundary) + 2 * inner + 2 * (fc.rings.size() - 1) - 2;
  // tol is compared with doubled areas, which grow with the square of the step, hence e * e.
  const double tol = geo_tolerance * std::max(1.0, e * e);
  fm_advance(fc, front, capacity, tol);
  fm_smooth(fc);
}

int fm_faces(CNTR_SET* set, CNTR* r, double e_caller, MESH_FACES* out, int mode) {
  const std::size_t base = out->verts.size();
  // Mode 0: one smoothed normal per vertex of the record.
  std::vector<D_POINT> vertex_normal;
  // Indexed by face number, with slot 0 unused. A broken loop ends the reading of that face's
  // rings, and the rings read before it are kept.
  std::vector<std::vector<std::vector<int>>> face_uses(static_cast<std::size_t>(r->nf) + 1);
  for (int f = 1; f <= r->nf; ++f) {
    int guard = 0;
    for (int k = r->faces[f].ring; k > 0 && k <= r->nr && ++guard <= r->nr; k = r->rings[k].next) {
      std::vector<int> uses;
      if (!cntr_loop_uses(r, r->rings[k].edge, &uses)) break;
      face_uses[static_cast<std::size_t>(f)].push_back(std::move(uses));
    }
  }
  // use_in is the use that arrives at the vertex. If the walk yields no normal, the plane of f
  // supplies it.
  auto smoothed = [&](int use_in, int f) {
    D_POINT n{};
    if (vertex_normal_walk(set, r, use_in, &n, mesh_edge_is_sharp, 0)) return n;
    return D_POINT{r->planes[f].a, r->planes[f].b, r->planes[f].c};
  };
  if (mode == 0) {
    // Vertices that no loop reaches keep (0,0,1). Where several uses end at a vertex, the last one
    // visited sets its normal.
    vertex_normal.assign(static_cast<std::size_t>(r->nv) + 1, D_POINT{0, 0, 1});
    for (int f = 1; f <= r->nf; ++f)
      for (const auto& uses : face_uses[static_cast<std::size_t>(f)])
        for (std::size_t i = 0; i < uses.size(); ++i)
          vertex_normal[static_cast<std::size_t>(cntr_use_end(r, uses[i]))] = smoothed(uses[i], f);
  }
  bool first_face = true;
  for (int f = 1; f <= r->nf; ++f) {
    const auto& rings = face_uses[static_cast<std::size_t>(f)];
    if (rings.empty() || rings[0].size() < 3) continue;
    FmFrame fr;
    if (!fm_frame(r, f, r->verts[cntr_use_start(r, rings[0][0])], &fr)) continue;
    // The normal at each ring vertex (the start of each use).
    std::vector<std::vector<D_POINT>> ring_normals;
    for (const auto& uses : rings) {
      std::vector<D_POINT> ns;
      for (std::size_t i = 0; i < uses.size(); ++i) {
        // The use arriving at the start of uses[i] is the one before it; for i = 0 this wraps
        // round to the last.
        const int into = uses[(i + uses.size() - 1) % uses.size()];
        if (mode == 0)
          ns.push_back(vertex_normal[static_cast<std::size_t>(cntr_use_start(r, uses[i]))]);
        else if (mode == 1)
          ns.push_back(smoothed(into, f));
        else
          ns.push_back(fr.n);
      }
      ring_normals.push_back(std::move(ns));
    }
    // Measure: vertices, shortest and longest edge, box (from ±1e35, so
    // that faces at negative coordinates get their own box).
    std::size_t n = 0;
    double shortest = 1e300, longest = 0;
    D_POINT lo{1e35, 1e35, 1e35}, hi{-1e35, -1e35, -1e35};
    FmFace fc;
    for (const auto& uses : rings) {
      std::vector<D_POINT> ring2;
      for (int u : uses) {
        const D_POINT& a = r->verts[cntr_use_start(r, u)];
        const D_POINT& b = r->verts[cntr_use_end(r, u)];
        const double len = fm_dist(a, b);
        shortest = std::min(shortest, len);
        longest = std::max(longest, len);
        lo = D_POINT{std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
        hi = D_POINT{std::max(hi.x, a.x), std::max(hi.y, a.y), std::max(hi.z, a.z)};
        ring2.push_back(fr.to2d(a));
      }
      n += uses.size();
      fc.rings.push_back(std::move(ring2));
    }
    double e = e_caller;
    if (n >= 5) {
      const double d = fm_dist(lo, hi);
      // The step is a fifth of the box diagonal, or a seventh when the longest edge is at least
      // ten times the shortest and the record has more than two rings. For a diagonal of 14 that
      // is 2.8 or 2. The test on shortest comes first, so the division never meets zero.
      e = (shortest >= 1e-6 && static_cast<int>(longest / shortest) >= 10 && r->nr > 2) ? d / 7 : d / 5;
    }
    if (n <= 4) {
      for (std::size_t i = 0; i < fc.rings[0].size(); ++i) {
        fc.pts.push_back(fc.rings[0][i]);
        fc.mark.push_back(~static_cast<int>(i));
        fc.normals.push_back(ring_normals[0][i]);
      }
      fc.boundary = static_cast<int>(fc.pts.size());
      // No inner points and no front are needed here: a triangle is taken as it is and four
      // corners are cut from the first to the third.
      fc.tris.push_back({0, 1, 2});
      if (n == 4) fc.tris.push_back({0, 2, 3});
    } else if (e > 0) {
      // A step of zero, from vertices that all coincide, must not get here because lengths are
      // divided by it.
      fm_plane(fc, ring_normals, e, fr.n, false);
    }
    fm_emit(fc, fr, base, first_face, mode, out);
    first_face = false;
  }
  return 1;
}

}  // namespace

int mesh_face_plane(const std::vector<std::vector<D_POINT>>& rings, double step, int line_stops,
                    std::vector<D_POINT>* points, std::vector<MESH_TRI>* tris) {
  // The first ring is taken as the outer one and needs at least three corners; the step is a
  // divisor and must be positive.
  if (step <= 0 || rings.empty() || rings[0].size() < 3) return 0;
  try {
    FmFace fc;
    fc.rings = rings;
    std::vector<std::vector<D_POINT>> normals;
    // The plane routine interpolates normals along the rings, so it needs one per corner; these
    // are constant and are not handed back.
    for (const auto& ring : rings) normals.emplace_back(ring.size(), D_POINT{0, 0, 1});
    fm_plane(fc, normals, step, D_POINT{0, 0, 1}, line_stops != 0);
    *points = std::move(fc.pts);
    *tris = std::move(fc.tris);
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int mesh_cntr_faces(CNTR_SET* set, CNTR* r, double e, MESH_FACES* out, int mode) {
  if (!r || !out || !r->planes || !r->sides || !r->faces || !r->rings) return 0;
  try {
    // Faces are appended to the output as they are finished, so after a failed allocation it may
    // hold part of the mesh.
    return fm_faces(set, r, e, out, mode);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}
