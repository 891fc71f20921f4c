#include <cmath>

#include "geom/solid/cntr.h"

namespace {

// The first use of face f's ring and the walk's step limit.
template <typename Fn>
bool for_each_use(const CNTR* r, int f, Fn fn) {
  for (int ring = r->faces[f].ring; ring > 0 && ring <= r->nr; ring = r->rings[ring].next) {
    const int first = r->rings[ring].edge;
    int e = first;
    for (int steps = 0; steps <= 2 * r->ne; ++steps) {
      if (!cntr_edge_valid(r, e)) return false;
      fn(r->verts[cntr_use_start(r, e)], r->verts[cntr_use_end(r, e)]);
      e = cntr_use_next(r, e);
      if (e == first) break;
    }
    if (e != first) return false;
  }
  return true;
}

// Half-open crossing rule in the plane of coordinates (u, v): the edge counts
// when it straddles v (one end strictly above) and crosses the +u ray strictly
// beyond u. The ends are put in one order first, so that two faces sharing
// an edge compute the same crossing and a ray through the edge or its ends is
// counted on exactly one side.
inline bool crosses(double au, double av, double bu, double bv, double u, double v) {
  if ((av > v) == (bv > v)) return false;
  if (av > bv || (av == bv && au > bu)) {
    std::swap(au, bu);
    std::swap(av, bv);
  }
  return au + (v - av) * (bu - au) / (bv - av) > u;
}

// 1 when p, already within t of face f's plane, lies on the face: on a border
// within t or inside it seen along the plane's dominant axis.
int on_face(const CNTR* r, int f, const D_POINT& p, double t) {
  const CNTR_PLANE& pl = r->planes[f];
  const double ax = std::fabs(pl.a), ay = std::fabs(pl.b), az = std::fabs(pl.c);
  const int drop = ax >= ay && ax >= az ? 0 : ay >= az ? 1 : 2;
  auto u_of = [drop](const D_POINT& q) { return drop == 0 ? q.y : q.x; };
  auto v_of = [drop](const D_POINT& q) { return drop == 2 ? q.y : q.z; };
  bool border = false;
  int inside = 0;
  if (!for_each_use(r, f, [&](const D_POINT& a, const D_POINT& b) {
        if (vec3_segment_distance(&p, &a, &b) <= t) border = true;
        if (crosses(u_of(a), v_of(a), u_of(b), v_of(b), u_of(p), v_of(p))) inside ^= 1;
      }))
    return -1;
  return border || inside;
}

}  // namespace

int cntr_ray_parity(const D_POINT* point, const CNTR* r) {
  const double t = geo_tolerance;
  const D_POINT& q = *point;
  int odd = 0;
  for (int f = 1; f <= r->nf; ++f) {
    if (r->faces[f].ring == 0) continue;
    const CNTR_PLANE& pl = r->planes[f];
    const double dist = pl.a * q.x + pl.b * q.y + pl.c * q.z + pl.d;
    if (std::fabs(dist) <= t) {
      const int on = on_face(r, f, q, t);
      if (on < 0) return -1;
      if (on) return 2;
    }
    // A face parallel to the ray adds nothing: its shadow along x has no area.
    if (pl.a == 0 || -dist / pl.a <= 0) continue;
    int inside = 0;
    if (!for_each_use(r, f, [&](const D_POINT& a, const D_POINT& b) {
          if (crosses(a.y, a.z, b.y, b.z, q.y, q.z)) inside ^= 1;
        }))
      return -1;
    odd ^= inside;
  }
  return odd ? 0 : 1;
}
