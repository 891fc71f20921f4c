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

// One face against the +x ray from q, its uses handed to fn by each(fn)
// (false for a broken ring): 2 when q lies on the face within t (on a border
// within t, or within t of its plane and inside it seen along the plane's
// dominant axis), 1 when the ray crosses it, 0 when not, -1 a broken ring. A
// face parallel to the ray adds nothing: its shadow along x has no area.
template <typename Each>
int face_ray(const CNTR_PLANE& pl, const D_POINT& q, double t, Each each) {
  const double dist = pl.a * q.x + pl.b * q.y + pl.c * q.z + pl.d;
  if (std::fabs(dist) <= t) {
    const double ax = std::fabs(pl.a), ay = std::fabs(pl.b), az = std::fabs(pl.c);
    const int drop = ax >= ay && ax >= az ? 0 : ay >= az ? 1 : 2;
    auto u_of = [drop](const D_POINT& p) { return drop == 0 ? p.y : p.x; };
    auto v_of = [drop](const D_POINT& p) { return drop == 2 ? p.y : p.z; };
    bool border = false;
    int inside = 0;
    if (!each([&](const D_POINT& a, const D_POINT& b) {
          if (vec3_segment_distance(&q, &a, &b) <= t) border = true;
          if (crosses(u_of(a), v_of(a), u_of(b), v_of(b), u_of(q), v_of(q))) inside ^= 1;
        }))
      return -1;
    if (border || inside) return 2;
  }
  if (pl.a == 0 || -dist / pl.a <= 0) return 0;
  int inside = 0;
  if (!each([&](const D_POINT& a, const D_POINT& b) {
        if (crosses(a.y, a.z, b.y, b.z, q.y, q.z)) inside ^= 1;
      }))
    return -1;
  return inside;
}

}  // namespace

int cntr_ray_parity(const D_POINT* point, const CNTR* r) {
  const double t = geo_tolerance;
  int odd = 0;
  for (int f = 1; f <= r->nf; ++f) {
    if (r->faces[f].ring == 0) continue;
    const int c = face_ray(r->planes[f], *point, t, [r, f](auto fn) { return for_each_use(r, f, fn); });
    if (c < 0) return -1;
    if (c == 2) return 2;
    odd ^= c;
  }
  return odd ? 0 : 1;
}

int cntr_face_ray(const CNTR_PLANE* plane, const D_POINT* ends, int uses, const D_POINT* point, double t) {
  return face_ray(*plane, *point, t, [ends, uses](auto fn) {
    for (int i = 0; i < uses; ++i) fn(ends[2 * i], ends[2 * i + 1]);
    return true;
  });
}

bool cntr_face_ends(const CNTR* r, int f, std::vector<D_POINT>* ends) {
  return for_each_use(r, f, [ends](const D_POINT& a, const D_POINT& b) {
    ends->push_back(a);
    ends->push_back(b);
  });
}
