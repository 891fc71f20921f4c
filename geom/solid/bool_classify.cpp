#include "geom/solid/bool_classify.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "core/msg/msg.h"

namespace {

bool box_holds(const D_POINT box[2], const D_POINT& p, double g) {
  return p.x >= box[0].x - g && p.x <= box[1].x + g && p.y >= box[0].y - g && p.y <= box[1].y + g &&
         p.z >= box[0].z - g && p.z <= box[1].z + g;
}

// The ring's extent in the face's (u, v): minimum u, maximum u, minimum v, maximum v.
struct RingBox {
  double u0, u1, v0, v1;
};

RingBox ring_box(const BOOL_AXES& ax, const std::vector<D_POINT>& ring) {
  RingBox b{1e300, -1e300, 1e300, -1e300};
  for (const D_POINT& p : ring) {
    const double u = bool_u(ax, p), v = bool_v(ax, p);
    if (u < b.u0) b.u0 = u;
    if (u > b.u1) b.u1 = u;
    if (v < b.v0) b.v0 = v;
    if (v > b.v1) b.v1 = v;
  }
  return b;
}

// How far (u, v) lies outside the box (0 inside): never more than the point's
// distance from the ring in space, as dropping a coordinate shortens no distance.
double ring_box_gap(const RingBox& b, double u, double v) {
  const double du = u < b.u0 ? b.u0 - u : (u > b.u1 ? u - b.u1 : 0);
  const double dv = v < b.v0 ? b.v0 - v : (v > b.v1 ? v - b.v1 : 0);
  return std::max(du, dv);
}

// Even-odd count of the ring's edges crossed by the +u ray from (u, v).
bool inside_ring(const BOOL_AXES& ax, const std::vector<D_POINT>& ring, double u, double v) {
  bool in = false;
  const std::size_t n = ring.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const double ui = bool_u(ax, ring[i]), vi = bool_v(ax, ring[i]);
    const double uj = bool_u(ax, ring[j]), vj = bool_v(ax, ring[j]);
    if ((vi > v) != (vj > v) && u < uj + (v - vj) * (ui - uj) / (vi - vj)) in = !in;
  }
  return in;
}

double boundary_distance(const BOOL_FACE& f, const D_POINT& p) {
  const BOOL_AXES ax = bool_face_axes(f.plane);
  const double u = bool_u(ax, p), v = bool_v(ax, p);
  double best = 1e300;
  for (const auto& ring : f.rings) {
    if (ring_box_gap(ring_box(ax, ring), u, v) >= best) continue;
    for (std::size_t i = 0; i < ring.size(); ++i)
      best = std::min(best, vec3_segment_distance(&p, &ring[i], &ring[(i + 1) % ring.size()]));
  }
  return best;
}

}  // namespace

BOOL_AXES bool_face_axes(const CNTR_PLANE& pl) {
  const double n[3] = {pl.a, pl.b, pl.c};
  int k = 2;
  if (std::fabs(n[0]) >= std::fabs(n[1]) && std::fabs(n[0]) >= std::fabs(n[2]))
    k = 0;
  else if (std::fabs(n[1]) >= std::fabs(n[2]))
    k = 1;
  BOOL_AXES a{k, (k + 1) % 3, (k + 2) % 3};
  if (n[k] < 0) std::swap(a.u, a.v);
  return a;
}

D_POINT bool_lift(const BOOL_AXES& a, const CNTR_PLANE& pl, double u, double v) {
  double c[3] = {0, 0, 0};
  const double n[3] = {pl.a, pl.b, pl.c};
  c[a.u] = u;
  c[a.v] = v;
  c[a.drop] = -(pl.d + n[a.u] * u + n[a.v] * v) / n[a.drop];
  return D_POINT{c[0], c[1], c[2]};
}

int bool_keep_rule(int op, int operand, int c) {
  if (c < 0 || c > 2) return 0;
  static const int table[4][3] = {{-1, 1, 0}, {1, -1, 0}, {-1, 1, -1}, {1, -1, 1}};
  switch (op) {
    case BOOL_OP_UNION: return table[0][c];
    case BOOL_OP_INTERSECTION: return table[1][c];
    case BOOL_OP_DIFFERENCE: return table[operand == 1 ? 2 : 3][c];
    default: return 0;
  }
}

int bool_side_keep(int op, int operand, int c) {
  const bool a = operand == 1;
  switch (op) {
    case BOOL_OP_UNION: return c == BOOL_SIDE_OUTSIDE || (a && c == BOOL_SIDE_ON_SAME);
    case BOOL_OP_INTERSECTION: return c == BOOL_SIDE_INSIDE || (a && c == BOOL_SIDE_ON_SAME);
    case BOOL_OP_DIFFERENCE:
      return a ? (c == BOOL_SIDE_OUTSIDE || c == BOOL_SIDE_ON_OPPOSITE) : c == BOOL_SIDE_INSIDE;
    default: return 0;
  }
}

int bool_face_finish(BOOL_FACE* f) {
  if (f->rings.empty() || f->rings[0].size() < 3) return 0;
  // Newell's normal of the outer ring; the plane through its centroid.
  D_POINT n{0, 0, 0}, c{0, 0, 0};
  const auto& r = f->rings[0];
  for (std::size_t i = 0; i < r.size(); ++i) {
    const D_POINT& p = r[i];
    const D_POINT& q = r[(i + 1) % r.size()];
    n.x += (p.y - q.y) * (p.z + q.z);
    n.y += (p.z - q.z) * (p.x + q.x);
    n.z += (p.x - q.x) * (p.y + q.y);
    c.x += p.x, c.y += p.y, c.z += p.z;
  }
  if (!vec3_normalize(&n)) return 0;
  const double k = 1.0 / static_cast<double>(r.size());
  c = {c.x * k, c.y * k, c.z * k};
  f->plane = CNTR_PLANE{n.x, n.y, n.z, -vec3_dot(&n, &c)};
  f->box[0] = {GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
  f->box[1] = {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
  for (const auto& ring : f->rings)
    for (const D_POINT& p : ring) vec3_bbox_extend(&p, &f->box[0], &f->box[1]);
  return 1;
}

int face_point_class(const BOOL_FACE& f, const D_POINT& p, double tol) {
  if (!box_holds(f.box, p, tol)) return 1;
  // Only the rings whose box the point lies in (or within tol of) can hold it or pass near it.
  const BOOL_AXES ax = bool_face_axes(f.plane);
  const double u = bool_u(ax, p), v = bool_v(ax, p);
  bool in = false;
  for (const auto& ring : f.rings) {
    const double gap = ring_box_gap(ring_box(ax, ring), u, v);
    if (gap > tol) continue;
    for (std::size_t i = 0; i < ring.size(); ++i)
      if (vec3_segment_distance(&p, &ring[i], &ring[(i + 1) % ring.size()]) <= tol) return 2;
    if (gap == 0 && inside_ring(ax, ring, u, v)) in = !in;
  }
  return in ? 0 : 1;
}

int bool_face_inner_point(const BOOL_FACE& f, double tol, D_POINT* out) {
  const BOOL_AXES ax = bool_face_axes(f.plane);
  std::vector<double> vs;
  for (const auto& ring : f.rings)
    for (const D_POINT& p : ring) vs.push_back(bool_v(ax, p));
  std::sort(vs.begin(), vs.end());
  // Scan lines halfway between neighbouring vertex levels, the widest gaps first.
  std::vector<std::pair<double, double>> gaps;  // (gap, v)
  for (std::size_t i = 1; i < vs.size(); ++i)
    if (vs[i] - vs[i - 1] > 0) gaps.push_back({vs[i] - vs[i - 1], (vs[i] + vs[i - 1]) / 2});
  std::sort(gaps.begin(), gaps.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
  if (gaps.size() > 24) gaps.resize(24);
  double best = -1;
  std::vector<double> us;
  for (const auto& [gap, v] : gaps) {
    us.clear();
    for (const auto& ring : f.rings) {
      const std::size_t n = ring.size();
      for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const double ui = bool_u(ax, ring[i]), vi = bool_v(ax, ring[i]);
        const double uj = bool_u(ax, ring[j]), vj = bool_v(ax, ring[j]);
        if ((vi > v) != (vj > v)) us.push_back(uj + (v - vj) * (ui - uj) / (vi - vj));
      }
    }
    std::sort(us.begin(), us.end());
    for (std::size_t i = 0; i + 1 < us.size(); i += 2) {
      const double w = us[i + 1] - us[i];
      if (std::min(w, gap) / 2 <= best) continue;
      const D_POINT p = bool_lift(ax, f.plane, (us[i] + us[i + 1]) / 2, v);
      // The true clearance: the scan line may pass near a vertex of another level.
      const double d = boundary_distance(f, p);
      if (d > best) {
        best = d;
        *out = p;
      }
    }
  }
  return best > tol ? 1 : 0;
}

int body_point_class(const D_POINT& p, const BOOL_BODY& body, double tol, D_POINT* normal_on) {
  if (!box_holds(body.box, p, tol)) return BOOL_POINT_OUTSIDE;
  // On a face: a face in whose plane the point lies and that holds it.
  for (const BOOL_FACE& f : body.faces) {
    if (!box_holds(f.box, p, tol) || std::fabs(bool_plane_distance(f.plane, p)) > tol) continue;
    if (face_point_class(f, p, tol) != 1) {
      if (normal_on) *normal_on = {f.plane.a, f.plane.b, f.plane.c};
      return BOOL_POINT_ON;
    }
  }
  // Rays in directions unlikely to meet edges; a ray that passes within the
  // tolerance of an edge or runs in a face's plane is given up for the next.
  static const D_POINT dirs[] = {{0.8017, 0.4621, 0.3793},   {-0.3411, 0.8632, -0.3722},
                                 {0.2139, -0.4478, 0.8682},  {-0.7071, -0.5913, 0.3878},
                                 {0.5521, 0.1133, -0.8261},  {-0.1249, -0.9012, -0.4152}};
  constexpr int kFixed = static_cast<int>(std::size(dirs));
  // Past the fixed ones, directions drawn from a sequence seeded by the point,
  // so that the same point always gets the same answer.
  std::uint64_t seed = 0x9E3779B97F4A7C15ull;
  for (double c : {p.x, p.y, p.z}) seed = (seed ^ std::bit_cast<std::uint64_t>(c)) * 0xBF58476D1CE4E5B9ull;
  auto next = [&seed] {
    seed += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = seed;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1.0p-53 * 2 - 1;
  };
  for (int k = 0; k < kFixed + 64; ++k) {
    D_POINT d = k < kFixed ? dirs[k] : D_POINT{next(), next(), next()};
    if (!vec3_normalize(&d)) continue;
    int count = 0;
    bool clean = true;
    for (const BOOL_FACE& f : body.faces) {
      const double den = f.plane.a * d.x + f.plane.b * d.y + f.plane.c * d.z;
      const double dist = bool_plane_distance(f.plane, p);
      if (std::fabs(den) < 1e-9) {
        if (std::fabs(dist) <= tol) clean = false;
        if (!clean) break;
        continue;
      }
      const double t = -dist / den;
      if (t <= 0) continue;
      const D_POINT q{p.x + d.x * t, p.y + d.y * t, p.z + d.z * t};
      const int c = face_point_class(f, q, tol);
      if (c == 2) {
        clean = false;
        break;
      }
      if (c == 0) ++count;
    }
    if (clean) return count % 2 ? BOOL_POINT_INSIDE : BOOL_POINT_OUTSIDE;
  }
  msg_show(13004, "body_point_class", 0);
  return BOOL_POINT_UNDECIDED;
}

int bool_face_side_class(const BOOL_FACE& part, const D_POINT& p, const BOOL_BODY& other, double tol) {
  const D_POINT m{part.plane.a, part.plane.b, part.plane.c};
  // A point on the other surface where that surface only touches the part (a
  // vertex or edge of it, the planes apart) says nothing: try points between
  // it and the part's corners.
  std::vector<D_POINT> tries{p};
  if (!part.rings.empty())
    for (const D_POINT& c : part.rings[0]) tries.push_back({(p.x + c.x) / 2, (p.y + c.y) / 2, (p.z + c.z) / 2});
  for (const D_POINT& q : tries) {
    if (&q != &tries[0] && face_point_class(part, q, tol) != 0) continue;
    D_POINT n{0, 0, 0};
    switch (body_point_class(q, other, tol, &n)) {
      case BOOL_POINT_INSIDE: return BOOL_SIDE_INSIDE;
      case BOOL_POINT_OUTSIDE: return BOOL_SIDE_OUTSIDE;
      case BOOL_POINT_UNDECIDED: return BOOL_SIDE_UNDECIDED;
      default: {
        const double dot = vec3_dot(&m, &n);
        if (std::fabs(dot) < 1 - geo_angle_tolerance) continue;
        return dot > 0 ? BOOL_SIDE_ON_SAME : BOOL_SIDE_ON_OPPOSITE;
      }
    }
  }
  // Touching everywhere tried: the first answer as it stands.
  D_POINT n{0, 0, 0};
  const int c = body_point_class(p, other, tol, &n);
  if (c == BOOL_POINT_UNDECIDED) return BOOL_SIDE_UNDECIDED;
  if (c != BOOL_POINT_ON) return BOOL_SIDE_OUTSIDE;
  const double dot = vec3_dot(&m, &n);
  if (std::fabs(dot) < 1 - geo_angle_tolerance) {
    // A part thinner than the tolerance against a face across it: it lies
    // on one side of that face, the side its farthest corner is on. Near an
    // edge of the other body p lies on more than one face; the part lies
    // along the one whose plane all its corners are within tol of.
    const BOOL_FACE* along = nullptr;
    double along_worst = tol;
    for (const BOOL_FACE& g : other.faces) {
      if (g.rings.empty() || std::fabs(bool_plane_distance(g.plane, p)) > tol || face_point_class(g, p, tol) == 1)
        continue;
      double worst = 0;
      for (const auto& ring : part.rings)
        for (const D_POINT& q : ring) worst = std::max(worst, std::fabs(bool_plane_distance(g.plane, q)));
      if (worst <= along_worst) along = &g, along_worst = worst;
    }
    D_POINT gn = n;
    if (along) {
      gn = {along->plane.a, along->plane.b, along->plane.c};
      const double along_dot = vec3_dot(&m, &gn);
      if (std::fabs(along_dot) >= 1 - geo_angle_tolerance)
        return along_dot > 0 ? BOOL_SIDE_ON_SAME : BOOL_SIDE_ON_OPPOSITE;
    }
    double far = 0;
    for (const auto& ring : part.rings)
      for (const D_POINT& q : ring) {
        const double d = gn.x * (q.x - p.x) + gn.y * (q.y - p.y) + gn.z * (q.z - p.z);
        if (std::fabs(d) > std::fabs(far)) far = d;
      }
    if (far != 0) return far > 0 ? BOOL_SIDE_OUTSIDE : BOOL_SIDE_INSIDE;
  }
  return dot > 0 ? BOOL_SIDE_ON_SAME : BOOL_SIDE_ON_OPPOSITE;
}

int body_faces_connected(CNTR* r) {
  if (r->nf < 1) return 1;
  for (int f = 1; f <= r->nf; ++f) r->faces[f].flags &= 0x7f;
  r->faces[1].flags |= 0x80;
  for (bool grew = true; grew;) {
    grew = false;
    for (int e = 1; e <= r->ne; ++e) {
      const int a = r->sides[e].face_a, b = r->sides[e].face_b;
      if (a < 1 || b < 1 || a > r->nf || b > r->nf) continue;
      const bool ma = r->faces[a].flags & 0x80, mb = r->faces[b].flags & 0x80;
      if (ma != mb) {
        r->faces[ma ? b : a].flags |= 0x80;
        grew = true;
      }
    }
  }
  for (int f = 1; f <= r->nf; ++f)
    if (r->faces[f].ring != 0 && !(r->faces[f].flags & 0x80)) return 0;
  return 1;
}

void face_split_plane(const BOOL_FACE& f, CNTR_PLANE* out) {
  const double ex = f.box[1].x - f.box[0].x, ey = f.box[1].y - f.box[0].y, ez = f.box[1].z - f.box[0].z;
  if (ex > ey && ex > ez)
    *out = CNTR_PLANE{1, 0, 0, -(f.box[0].x + f.box[1].x) / 2};
  else if (ey > ez)
    *out = CNTR_PLANE{0, 1, 0, -(f.box[0].y + f.box[1].y) / 2};
  else
    *out = CNTR_PLANE{0, 0, 1, -(f.box[0].z + f.box[1].z) / 2};
}
