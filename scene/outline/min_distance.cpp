// The shortest distance of two objects: both are turned into polygons, the
// polygons that cannot beat the running bounds are dropped while they are
// collected, and the pairs are visited by ascending box distance until no
// pair left can come nearer than the best distance found.
#include "scene/outline/min_distance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/app/break_check.h"
#include "core/app/seams.h"
#include "core/containers/barr.h"
#include "geom/kernel/geo_progress.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/solid/bool_classify.h"
#include "geom/solid/face_split.h"
#include "geom/solid/plane_section.h"
#include "scene/outline/body_crossings.h"
#include "scene/outline/obj_outline.h"

namespace {

constexpr int kMindistProgressText = 13732;
// Bit in a face's flags, set and cleared by faces_interfere alone within this code, for faces
// whose plane does not pass through the other polygon's box.
constexpr std::uint8_t kFaceOnOneSide = 0x40;
// Room kept above a copied polygon's vertices for the points its faces are cut at.
constexpr int kCutRoom = 64;

// Such a segment has no usable direction; the segment tests treat it as a point.
bool point_like(const LINE_DATA* s) { return vec3_distance(&s->start, &s->end) <= geo_tolerance; }

D_POINT normal_of(const CNTR_PLANE& p) { return D_POINT{p.a, p.b, p.c}; }

double point_segment(const D_POINT* p, const D_POINT* a, const D_POINT* b, D_POINT* on) {
  const LINE_DATA s{*a, *b};
  return seg3_closest_point(p, &s, on);
}

// No point of one box is farther from a point of the other than this diagonal, so it serves as the
// upper bound of a polygon's distance, beside the lower bound from box_gap_distance.
double diagonal_of_union(const D_POINT a[2], const D_POINT b[2]) {
  const D_POINT lo{std::min(a[0].x, b[0].x), std::min(a[0].y, b[0].y), std::min(a[0].z, b[0].z)};
  const D_POINT hi{std::max(a[1].x, b[1].x), std::max(a[1].y, b[1].y), std::max(a[1].z, b[1].z)};
  return vec3_distance(&lo, &hi);
}

void edge_ends(const CNTR* r, int e, D_POINT* a, D_POINT* b) {
  *a = r->verts[cntr_use_start(r, e)];
  *b = r->verts[cntr_use_end(r, e)];
}

}  // namespace

// --- segments ---------------------------------------------------------------

int mat2_invert_pivot(const double in[4], double out[4]) {
  // Gauss-Jordan with full pivoting on the row-major matrix a, while the same row steps turn inv
  // from the identity into the inverse, its rows still out of order.
  double a[2][2] = {{in[0], in[1]}, {in[2], in[3]}};
  double inv[2][2] = {{1, 0}, {0, 1}};
  int row_of[2] = {0, 1}, col_of[2] = {0, 1};
  bool used_r[2] = {false, false}, used_c[2] = {false, false};
  // Takes the largest element left in an unused row and column. For {0, 2, 4, 0} the first pivot
  // is the 4 in row 1, column 0, the second the 2 in row 0, column 1.
  for (int step = 0; step < 2; ++step) {
    int pr = -1, pc = -1;
    double big = -1;
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c)
        if (!used_r[r] && !used_c[c] && std::fabs(a[r][c]) > big) big = std::fabs(a[r][c]), pr = r, pc = c;
    // A singular matrix: the answer is 0 and out is not written.
    if (big < 1e-35) return 0;
    used_r[pr] = used_c[pc] = true;
    row_of[step] = pr;
    col_of[step] = pc;
    const double p = a[pr][pc];
    for (int c = 0; c < 2; ++c) a[pr][c] /= p, inv[pr][c] /= p;
    const int o = 1 - pr;
    // Copied first, because the loop below overwrites this element in its first or second pass.
    const double f = a[o][pc];
    for (int c = 0; c < 2; ++c) a[o][c] -= f * a[pr][c], inv[o][c] -= f * inv[pr][c];
  }
  // Row row_of[k] now solves for unknown col_of[k]: put the rows in unknown order.
  double res[2][2];
  // For {0, 2, 4, 0} the row solved first belongs to unknown 0 and is row 1, so rows 1 and 0
  // change places and the result is {0, 0.25, 0.5, 0}.
  for (int k = 0; k < 2; ++k)
    for (int c = 0; c < 2; ++c) res[col_of[k]][c] = inv[row_of[k]][c];
  out[0] = res[0][0];
  out[1] = res[0][1];
  out[2] = res[1][0];
  out[3] = res[1][1];
  return 1;
}

void plane_project_point(const D_POINT* point, const CNTR_PLANE* plane, D_POINT* out) {
  const D_POINT n = normal_of(*plane);
  const double s = vec3_dot(&n, point) + plane->d;
  const double len = vec3_length(&n);
  // Without a normal there is no direction to project along, so the point itself is given back.
  if (len == 0) {
    *out = *point;
    return;
  }
  const double k = (s > 0 ? 1 : -1) * (std::fabs(s) / len);
  *out = D_POINT{point->x - k * n.x, point->y - k * n.y, point->z - k * n.z};
}

// On an axis where the boxes overlap the gap is 0. Gaps of 3 in x and 4 in y give 5. Nothing
// inside the boxes can be nearer than this, which is what allows pairs to be skipped by it.
double box_gap_distance(const D_POINT a[2], const D_POINT b[2]) {
  const double dx = std::max({a[0].x - b[1].x, b[0].x - a[1].x, 0.0});
  const double dy = std::max({a[0].y - b[1].y, b[0].y - a[1].y, 0.0});
  const double dz = std::max({a[0].z - b[1].z, b[0].z - a[1].z, 0.0});
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void cntr_face_box(const CNTR* polygon, int face, D_POINT box[2]) {
  box[0] = {GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
  box[1] = {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
  std::vector<int> uses;
  const int ring = polygon->faces[face].ring;
  // The box is built from the face's first ring alone. A missing or broken ring leaves it in its
  // empty starting state.
  if (ring <= 0 || !cntr_loop_uses(polygon, polygon->rings[ring].edge, &uses)) return;
  // The start of each use is enough: on a closed ring the end of one use is the start of the next.
  for (int e : uses) vec3_bbox_extend(&polygon->verts[cntr_use_start(polygon, e)], &box[0], &box[1]);
}

// Answers 1 when both lie in one plane, -1 when they do not, and 0 when they span no plane, as
// with two points or two segments on one line. The plane is written for 1 and for -1.
int seg3_coplanar(const LINE_DATA* a, const LINE_DATA* b, CNTR_PLANE* plane) {
  const bool a_point = point_like(a), b_point = point_like(b);
  if (a_point && b_point) return 0;
  // Swaps the local pointers only, so that a is the segment with a direction; the caller's order
  // is untouched.
  if (a_point) std::swap(a, b);
  D_POINT u;
  vec3_sub(&a->end, &a->start, &u);
  if (!vec3_normalize(&u)) return 0;
  // The end of the other segment farther from the first's line spans the plane.
  const auto off_line = [&](const D_POINT* p) {
    D_POINT w, c;
    vec3_sub(p, &a->start, &w);
    vec3_cross(&w, &u, &c);
    return vec3_length(&c);
  };
  // The farther end gives the steadier plane. If even that end is on the first line, no plane can
  // be made and the answer is 0.
  const bool end_farther = off_line(&b->end) > off_line(&b->start);
  const D_POINT* far_end = end_farther ? &b->end : &b->start;
  const D_POINT* other = end_farther ? &b->start : &b->end;
  D_POINT n;
  double d = 0;
  if (!plane_from_3_points(&a->start, &a->end, far_end, &n, &d)) return 0;
  *plane = CNTR_PLANE{n.x, n.y, n.z, d};
  // Three of the four ends define the plane, so testing the remaining one decides.
  return std::fabs(plane_signed_distance(&n, other, d)) <= geo_tolerance ? 1 : -1;
}

// Answers 1 for segments on one line, 2 parallel, 3 in one plane with directions that meet, 4
// skew, and 0 when a direction cannot be normalised. Two point-like segments also answer 1, since
// they span no plane.
int seg3_relation(const LINE_DATA* a, const LINE_DATA* b) {
  CNTR_PLANE plane{};
  const int c = seg3_coplanar(a, b, &plane);
  if (c == -1) return 4;
  if (c == 0) return 1;
  D_POINT u, v, x;
  vec3_sub(&a->end, &a->start, &u);
  vec3_sub(&b->end, &b->start, &v);
  if (!vec3_normalize(&u) || !vec3_normalize(&v)) return 0;
  vec3_cross(&u, &v, &x);
  const D_POINT zero{0, 0, 0};
  // The cross product of two unit vectors has the sine of their angle as its length, so a nearly
  // zero vector means parallel.
  return vec3_equal_tol(&x, &zero, geo_tolerance) ? 2 : 3;
}

// Tries the four ends against the opposite segment. That is enough for two segments in one plane
// that do not cross, and for skew ones whose common perpendicular misses either segment, since the
// nearest pair then has an end in it.
double seg3_endpoint_distance(const LINE_DATA* a, const LINE_DATA* b, D_POINT* on_a, D_POINT* on_b) {
  D_POINT q0, q1;
  const double d0 = seg3_closest_point(&a->start, b, &q0);
  const double d1 = seg3_closest_point(&a->end, b, &q1);
  double best = d0;
  D_POINT pa = a->start, pb = q0;
  if (d1 < d0) best = d1, pa = a->end, pb = q1;
  const double e0 = seg3_closest_point(&b->start, a, &q0);
  const double e1 = seg3_closest_point(&b->end, a, &q1);
  const bool second = e1 < e0;
  const double e = second ? e1 : e0;
  // On a tie the pair found from an end of B replaces the one found from an end of A.
  if (e <= best) {
    best = e;
    pa = second ? q1 : q0;
    pb = second ? b->end : b->start;
  }
  *on_a = pa;
  *on_b = pb;
  return best;
}

// Gives the distance with a nearest point on each segment, or -1 when the segments overlap or
// cross; with -1 the two points are not meaningful. Point-like segments go first, because they
// have no direction for the cases below and would spoil the division by the length.
double seg3_segment_distance(const LINE_DATA* a, const LINE_DATA* b, D_POINT* on_a, D_POINT* on_b) {
  if (point_like(a)) {
    *on_a = a->start;
    return seg3_closest_point(&a->start, b, on_b);
  }
  if (point_like(b)) {
    *on_b = b->start;
    return seg3_closest_point(&b->start, a, on_a);
  }
  switch (seg3_relation(a, b)) {
    case 1: {
      // Positions along A, with the length tolerance as slack at both ends.
      const double t0 = seg3_param_of_point(&a->start, &a->end, &b->start);
      const double t1 = seg3_param_of_point(&a->start, &a->end, &b->end);
      // Turns the length tolerance into a share of A's length: 0.01 on a segment of length 2 is
      // 0.005.
      const double slack = geo_tolerance / vec3_distance(&a->start, &a->end);
      const auto inside = [slack](double t) { return t >= -slack && t <= 1 + slack; };
      // They overlap when an end of B falls on A, or when B's ends lie beyond both ends of A.
      if (inside(t0) || inside(t1) || (t0 < 0 && t1 > 1) || (t1 < 0 && t0 > 1)) return -1;
      const D_POINT* end = nullptr;
      // B is now wholly to one side of A. Before the start the larger position is nearer: with t0
      // = -3 and t1 = -1 it is B's end. Beyond the end the smaller one is.
      if (t0 < 0) end = t0 > t1 ? &b->start : &b->end;
      else end = t0 < t1 ? &b->start : &b->end;
      *on_b = *end;
      return seg3_closest_point(end, a, on_a);
    }
    case 3: {
      D_POINT x;
      if (segment_intersection_3d(&a->start, &a->end, &b->start, &b->end, &x) == 1) return -1;
      return seg3_endpoint_distance(a, b, on_a, on_b);
    }
    case 2: return seg3_endpoint_distance(a, b, on_a, on_b);
    case 4: {
      D_POINT u, v, w;
      vec3_sub(&a->end, &a->start, &u);
      vec3_sub(&b->end, &b->start, &v);
      vec3_sub(&b->start, &a->start, &w);
      // A0 + sA u and B0 + sB v with the joining vector normal to u and v.
      const double m[4] = {vec3_dot(&u, &u), -vec3_dot(&u, &v), vec3_dot(&u, &v), -vec3_dot(&v, &v)};
      double inv[4];
      if (!mat2_invert_pivot(m, inv)) return seg3_endpoint_distance(a, b, on_a, on_b);
      // With A from (0,0,0) to (2,0,0) and B from (1,-1,3) to (1,1,3), the matrix is {4, 0, 0,
      // -4}, r0 = 2 and r1 = -2. Both positions come out as 0.5, the middles of the segments, and
      // the distance below is 3.
      const double r0 = vec3_dot(&w, &u), r1 = vec3_dot(&w, &v);
      const double sa = inv[0] * r0 + inv[1] * r1, sb = inv[2] * r0 + inv[3] * r1;
      const bool in_a = sa >= 0 && sa <= 1, in_b = sb >= 0 && sb <= 1;
      if (in_a && in_b) {
        D_POINT n, to_b1;
        vec3_cross(&u, &v, &n);
        vec3_normalize(&n);
        // Any point of B would do, since B runs at right angles to n and its points have the same
        // height along it.
        vec3_sub(&b->end, &a->start, &to_b1);
        vec3_lerp(&a->start, &a->end, sa, on_a);
        vec3_lerp(&b->start, &b->end, sb, on_b);
        return std::fabs(vec3_dot(&to_b1, &n));
      }
      const double e = seg3_endpoint_distance(a, b, on_a, on_b);
      if (!in_a && !in_b) return e;
      D_POINT q;
      // One foot of the common perpendicular is on its segment, the other is not. The end result
      // is tried once more from its point on that segment, and changed if this comes nearer.
      if (in_a) {
        const double d = seg3_closest_point(on_a, b, &q);
        if (d < e) {
          *on_b = q;
          return d;
        }
      } else {
        const double d = seg3_closest_point(on_b, a, &q);
        if (d < e) {
          *on_a = q;
          return d;
        }
      }
      return e;
    }
    default: return -1;
  }
}

// Answers 1 for the same direction, -1 for opposite ones and 0 for anything else. A segment no
// longer than the tolerance has no direction and counts as the same.
int seg3_direction_relation(const D_POINT* a0, const D_POINT* a1, const D_POINT* b0, const D_POINT* b1) {
  const double t = geo_tolerance;
  if (vec3_distance(a0, a1) <= t || vec3_distance(b0, b1) <= t) return 1;
  D_POINT u, v;
  vec3_sub(a1, a0, &u);
  vec3_sub(b1, b0, &v);
  if (!vec3_normalize(&u) || !vec3_normalize(&v)) return 1;
  if (vec3_equal_tol(&u, &v, t)) return 1;
  D_POINT minus_v;
  vec3_negate(&v, &minus_v);
  return vec3_equal_tol(&u, &minus_v, t) ? -1 : 0;
}

// --- two polygons -------------------------------------------------------------

namespace {

// Per vertex of the other polygon and face: the foot on the face's plane and
// whether it lies inside the face; per vertex its signed distance to the face.
struct FaceFoot {
  D_POINT foot;
  std::int32_t inside;
};
struct FaceWorkspace {
  // Holds the distances to the face being worked on; the next face overwrites them.
  std::vector<double> side;
  // Kept for all faces at once, because the pairs are visited in order of distance and jump
  // between faces.
  std::vector<FaceFoot> feet;
  std::vector<FACE_EDGE_PAIR> pairs;
  std::vector<D_POINT> face_box;
};
// Kept between calls to save allocations and emptied at the end of obj_min_distance. Being shared,
// it allows one poly_face_distance at a time.
FaceWorkspace g_face_ws;

struct Nearest {
  double best;
  D_POINT on_first, on_second;
  void offer(double d, const D_POINT& p, const D_POINT& q) {
    // A tie keeps the pair found first.
    if (d < best) best = d, on_first = p, on_second = q;
  }
};

// Compares the edges pair by pair, for two polygons without usable faces. A touch sets *best to -1
// and answers 0, which ends the run; otherwise the points change along with *best.
int poly_edge_distance(double* best, const CNTR* p, const CNTR* q, D_POINT* on_p, D_POINT* on_q) {
  for (int i = 1; i <= p->ne; ++i) {
    LINE_DATA a;
    edge_ends(p, i, &a.start, &a.end);
    for (int j = 1; j <= q->ne; ++j) {
      LINE_DATA b;
      edge_ends(q, j, &b.start, &b.end);
      D_POINT x, y;
      const double d = seg3_segment_distance(&a, &b, &x, &y);
      if (d < 0) {
        *best = -1;
        return 0;
      }
      if (d <= *best) *best = d, *on_p = x, *on_q = y;
    }
  }
  return 1;
}

// F has faces with planes; the points come back as (on F, on O).
int poly_face_distance(double* best, const CNTR* f, const CNTR* o, D_POINT* on_f, D_POINT* on_o) {
  const double tol = geo_tolerance;
  FaceWorkspace& ws = g_face_ws;
  const int nv = o->nv;
  ws.side.resize(static_cast<std::size_t>(nv) + 1);
  ws.feet.resize((static_cast<std::size_t>(nv) + 1) * (static_cast<std::size_t>(f->nf) + 1));
  ws.face_box.resize(2 * (static_cast<std::size_t>(f->nf) + 1));
  ws.pairs.clear();
  const auto foot_at = [&](int v, int face) -> FaceFoot& {
    // One row per face and one column per vertex, both numbered from 1. With 8 vertices, vertex 3
    // of face 2 is at 2 * 9 + 3 = 21.
    return ws.feet[static_cast<std::size_t>(face) * (static_cast<std::size_t>(nv) + 1) + static_cast<std::size_t>(v)];
  };
  for (int i = 1; i <= f->nf; ++i) {
    if (f->faces[i].ring == 0) continue;
    D_POINT* fbox = &ws.face_box[2 * static_cast<std::size_t>(i)];
    cntr_face_box(f, i, fbox);
    const CNTR_PLANE& pl = f->planes[i];
    const D_POINT n = normal_of(pl);
    for (int v = 1; v <= nv; ++v) {
      ws.side[static_cast<std::size_t>(v)] = vec3_dot(&n, &o->verts[v]) + pl.d;
      FaceFoot& ff = foot_at(v, i);
      plane_project_point(&o->verts[v], &pl, &ff.foot);
      ff.inside = loop_point_inside(f, &ff.foot, i);
    }
    for (int e = 1; e <= o->ne; ++e) {
      const int v0 = o->edges[e].vstart, v1 = o->edges[e].vend;
      // An edge whose two ends are both behind the face, or within the tolerance of its plane,
      // makes no pair with it; one end in front is enough to keep it.
      if (ws.side[static_cast<std::size_t>(v0)] < tol && ws.side[static_cast<std::size_t>(v1)] < tol) continue;
      D_POINT ebox[2] = {{GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN},
                         {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX}};
      vec3_bbox_extend(&o->verts[v0], &ebox[0], &ebox[1]);
      vec3_bbox_extend(&o->verts[v1], &ebox[0], &ebox[1]);
      const double d = box_gap_distance(fbox, ebox);
      // The box gap is a lower bound, so an edge that cannot beat the distance found by earlier
      // polygon pairs is left out here.
      if (d < *best)
        ws.pairs.push_back(FACE_EDGE_PAIR{static_cast<std::int16_t>(i), static_cast<std::int16_t>(e), d});
    }
  }
  // Ascending order lets the loop below stop at the first pair that is too far. Equal distances
  // keep their face and edge order, so the same input gives the same points.
  std::stable_sort(ws.pairs.begin(), ws.pairs.end(),
                   [](const FACE_EDGE_PAIR& x, const FACE_EDGE_PAIR& y) { return x.d < y.d; });
  // Starts from the distance already known, so the caller's points are replaced by a real
  // improvement alone.
  Nearest n{*best, {}, {}};
  std::vector<int> uses;
  int go_on = 1;
  for (const FACE_EDGE_PAIR& pr : ws.pairs) {
    if (pr.d > n.best) break;
    if (user_break_check()) {
      // A break leaves the loop without returning, so the best pair found so far is still handed
      // over below.
      go_on = 0;
      break;
    }
    const int v0 = o->edges[pr.edge].vstart, v1 = o->edges[pr.edge].vend;
    const D_POINT& p0 = o->verts[v0];
    const D_POINT& p1 = o->verts[v1];
    const FaceFoot& f0 = foot_at(v0, pr.face);
    const FaceFoot& f1 = foot_at(v1, pr.face);
    // Goes through the inner rings as well, since the nearest point may be on the edge of a hole.
    for (int ring = f->faces[pr.face].ring; ring > 0; ring = f->rings[ring].next) {
      if (!cntr_loop_uses(f, f->rings[ring].edge, &uses)) return 0;
      for (int use : uses) {
        D_POINT a, b, x, q;
        edge_ends(f, use, &a, &b);
        // The line between the two feet is the edge's projection onto the face's plane. Where it
        // crosses the ring it enters or leaves the face, and that point may be nearer than either
        // foot.
        if (segment_intersection_3d(&a, &b, &f0.foot, &f1.foot, &x) == 1) n.offer(point_segment(&x, &p0, &p1, &q), x, q);
        if (f0.inside) n.offer(point_segment(&f0.foot, &p0, &p1, &q), f0.foot, q);
        if (f1.inside) n.offer(point_segment(&f1.foot, &p0, &p1, &q), f1.foot, q);
        // With neither foot inside the face, the nearest point may be on its outline, so ring edge
        // and edge are measured directly.
        if (!f0.inside && !f1.inside) {
          const LINE_DATA s{a, b}, t{p0, p1};
          D_POINT y;
          const double d = seg3_segment_distance(&s, &t, &x, &y);
          if (d < 0) {
            *best = -1;
            return 0;
          }
          n.offer(d, x, y);
        }
      }
    }
  }
  if (n.best < *best) *best = n.best, *on_f = n.on_first, *on_o = n.on_second;
  return go_on;
}

// Merges the two sorted cut lists along axis k; 1 when the stretches inside
// both faces overlap by more than the length tolerance.
int cut_lists_overlap(const CNTR* p, const CNTR_CROSS_LIST& lp, const CNTR* q, const CNTR_CROSS_LIST& lq, int k) {
  struct Walk {
    int state = -1, pending = -1, saved = -1, out = 0;
  } wp, wq;
  int ip = 0, iq = 0;
  const auto vp = [&](int i) { return &p->verts[lp.items[i].vertex]; };
  const auto vq = [&](int i) { return &q->verts[lq.items[i].vertex]; };
  while (ip < lp.count && iq < lq.count) {
    // Steps through both lists in the order of coordinate k, updating the state of the list it
    // steps in; on equal positions Q goes first.
    if (vec3_coord(vq(iq), k) <= vec3_coord(vp(ip), k))
      cntr_cross_parity(lq.items[iq++].code, &wq.state, &wq.pending, &wq.saved, &wq.out);
    else
      cntr_cross_parity(lp.items[ip++].code, &wp.state, &wp.pending, &wp.saved, &wp.out);
    // The test needs both walks in state 1, with a cut already passed and another to come in each
    // list, because it reads the cuts on both sides.
    if (wp.state != 1 || wq.state != 1 || ip == 0 || iq == 0 || ip >= lp.count || iq >= lq.count) continue;
    const double tol = geo_tolerance;
    // P's stretch runs from ip - 1 to ip and Q's from iq - 1 to iq. For P 0..5 and Q 3..8 the
    // distances are 5 - 3 = 2 and 8 - 0 = 8, an overlap. For Q 5..8 the first is 0: they merely
    // touch.
    if (vec3_distance(vp(ip), vq(iq - 1)) > tol && vec3_distance(vp(ip - 1), vq(iq)) > tol) return 1;
  }
  return 0;
}

bool planes_parallel(const CNTR_PLANE& a, const CNTR_PLANE& b) {
  // Comparing components works for normals of length 1, where a small difference is close to the
  // angle in radians. Opposite normals count as parallel too.
  const double t = geo_angle_tolerance;
  const bool same = std::fabs(a.a - b.a) < t && std::fabs(a.b - b.b) < t && std::fabs(a.c - b.c) < t;
  const bool opposite = std::fabs(a.a + b.a) < t && std::fabs(a.b + b.b) < t && std::fabs(a.c + b.c) < t;
  return same || opposite;
}

void polygon_box(const CNTR* r, D_POINT box[2]) { vec3_bbox(&r->verts[1], r->nv, &box[0], &box[1]); }

// Answers 1 when a face of P and a face of Q cut through each other. Both planes share a line;
// each face is cut by the other's plane, which gives stretches on that line, and the faces meet
// where the stretches overlap.
int faces_interfere(CNTR* p, CNTR* q) {
  D_POINT box_p[2], box_q[2];
  polygon_box(p, box_p);
  polygon_box(q, box_q);
  const double tol = geo_tolerance;
  bool all_marked = true;
  for (int g = 1; g <= q->nf; ++g) {
    const bool aside = q->faces[g].ring == 0 || bbox_plane_side(box_p, &q->planes[g], tol) != 0;
    // The bit is cleared as well as set, because the same polygon comes back in later pairs and
    // may carry the mark from another partner.
    q->faces[g].flags = static_cast<std::uint8_t>(aside ? q->faces[g].flags | kFaceOnOneSide
                                                        : q->faces[g].flags & ~kFaceOnOneSide);
    all_marked = all_marked && aside;
  }
  // No face of Q has a plane passing through P's box, so none can cut P.
  if (all_marked) return 0;
  CNTR_CROSS_LIST lp{}, lq{};
  if (!cntr_index_grow(&lp) || !cntr_index_grow(&lq)) {
    cntr_index_free(&lp);
    cntr_index_free(&lq);
    return 0;
  }
  int result = 0;
  for (int f = 1; f <= p->nf && !result; ++f) {
    if (p->faces[f].ring == 0 || bbox_plane_side(box_q, &p->planes[f], tol) != 0) continue;
    for (int g = 1; g <= q->nf && !result; ++g) {
      // Parallel planes have no single common line to compare the cuts on, so faces lying in one
      // plane are passed over as well.
      if ((q->faces[g].flags & kFaceOnOneSide) || planes_parallel(p->planes[f], q->planes[g])) continue;
      lp.count = lq.count = 0;
      // Gives back the vertex room taken by the cut points of the previous pair. The list items
      // refer to those points by number, so the counts are set to 0 at the same time.
      p->vtop = p->cap_v;
      q->vtop = q->cap_v;
      if (!cntr_face_plane_cross(p, f, &lp, &q->planes[g])) break;
      if (lp.count == 0) continue;
      if (!cntr_face_plane_cross(q, g, &lq, &p->planes[f])) break;
      if (lq.count == 0) continue;
      const D_POINT nf = normal_of(p->planes[f]), ng = normal_of(q->planes[g]);
      // The cut points of both lists are on one line, so a single coordinate orders them; both
      // lists must use the same one, or the merge would compare unrelated values.
      const int k = vec3_dominant_axis(&nf, &ng);
      cntr_sort_entries(p->verts, &lp, k);
      cntr_sort_entries(q->verts, &lq, k);
      const auto at = [k](const CNTR* r, const CNTR_CROSS_LIST& l, int i) {
        return vec3_coord(&r->verts[l.items[i].vertex], k);
      };
      // The cuts of one face end before those of the other begin, so no stretch can be shared.
      if (at(p, lp, lp.count - 1) < at(q, lq, 0) || at(q, lq, lq.count - 1) < at(p, lp, 0)) continue;
      result = cut_lists_overlap(p, lp, q, lq, k);
    }
  }
  // Both polygons are used again by the distance search and later pairs, so the cut points are
  // dropped here whatever the result.
  p->vtop = p->cap_v;
  q->vtop = q->cap_v;
  cntr_index_free(&lp);
  cntr_index_free(&lq);
  return result;
}

// Takes any hit as interference, including an edge that just ends on a face. The array is emptied
// between edges and its storage used again.
int edges_through_faces(const CNTR* wire, const CNTR* body) {
  BARR hits{};
  barr_init(&hits, sizeof(BODY_CROSSING));
  int result = 0;
  for (int e = 1; e <= wire->ne && !result; ++e) {
    barr_truncate(&hits, 0);
    const D_POINT& a = wire->verts[wire->edges[e].vstart];
    const D_POINT& b = wire->verts[wire->edges[e].vend];
    if (body_segment_crossings(body, &a, &b, &hits) && hits.count > 0) result = 1;
  }
  barr_free(&hits);
  return result;
}

int edges_cross(const CNTR* p, const CNTR* q) {
  for (int i = 1; i <= p->ne; ++i)
    for (int j = 1; j <= q->ne; ++j) {
      D_POINT x;
      if (segment_intersection_3d(&p->verts[p->edges[i].vstart], &p->verts[p->edges[i].vend],
                                  &q->verts[q->edges[j].vstart], &q->verts[q->edges[j].vend], &x))
        return 1;
    }
  return 0;
}

// The face methods read planes, so a full record without them is handled by its edges like a wire.
bool has_faces(const CNTR* r) { return r->type == CNTR_TYPE_FULL && r->nf > 0 && r->planes; }

}  // namespace

// Measures P's faces against Q's edges and then the other way round, because the nearest spot may
// be inside a face of either one. The second call swaps the output points too, so on_p stays on P.
// *best carries over, and 0 from the first call skips the second.
int poly_distance(double* best, CNTR* p, CNTR* q, D_POINT* on_p, D_POINT* on_q) {
  const bool fp = has_faces(p), fq = has_faces(q);
  if (!fp && !fq) return poly_edge_distance(best, p, q, on_p, on_q);
  if (fp && !poly_face_distance(best, p, q, on_p, on_q)) return 0;
  if (fq && !poly_face_distance(best, q, p, on_q, on_p)) return 0;
  return 1;
}

// Uses the strictest test the two records allow: faces with faces, edges through faces, or edges
// with edges.
int poly_interfere(CNTR* p, CNTR* q) {
  const bool fp = has_faces(p), fq = has_faces(q);
  if (fp && fq) return faces_interfere(p, q);
  if (fp) return edges_through_faces(q, p);
  if (fq) return edges_through_faces(p, q);
  return edges_cross(p, q);
}

// --- the run ------------------------------------------------------------------

namespace {

// The polygons of one object kept for pairing, in memory.
struct FaceSet {
  std::vector<CNTR*> polygons;
  // Sorted after collecting; index still leads to the right polygon, because polygons itself keeps
  // its order.
  std::vector<MINDIST_CANDIDATE> candidates;
  // The box of the other object, which the distance bounds are measured to.
  D_POINT reference[2]{};
  double lo = 0, hi = 0;
  bool failed = false;
  bool whole = false;  // every polygon kept, none thinned by the window
  // The set owns its polygons, so it is handed on by pointer or reference: a copied set would free
  // them twice.
  ~FaceSet() {
    for (CNTR*& r : polygons) cntr_free(&r);
  }
};

// A copy of the record carried into the walk's coordinates (planes made again).
CNTR* polygon_copy(const CNTR* r, const MAT4* transform) {
  const bool full = r->type == CNTR_TYPE_FULL && r->nf > 0;
  // Adds the cut room to the vertex capacity, so 8 vertices get space for 72. Edge, ring and face
  // capacities are at least 1 where the type has them.
  CNTR* c = cntr_new(full ? CNTR_TYPE_FULL : CNTR_TYPE_WIRE, r->nv + kCutRoom, std::max<int>(r->ne, 1),
                     full ? std::max<int>(r->nr, 1) : 0, full ? std::max<int>(r->nf, 1) : 0, 0);
  if (!c) return nullptr;
  c->id = r->id;
  c->nv = r->nv;
  c->ne = r->ne;
  // Entries are numbered from 1, so slot 0 is left out. The planes are not copied, since they
  // would belong to the coordinates before the transform.
  std::memcpy(c->verts + 1, r->verts + 1, sizeof(D_POINT) * static_cast<std::size_t>(r->nv));
  std::memcpy(c->edges + 1, r->edges + 1, sizeof(CNTR_EDGE) * static_cast<std::size_t>(r->ne));
  if (full) {
    c->nf = r->nf;
    c->nr = r->nr;
    std::memcpy(c->sides + 1, r->sides + 1, sizeof(CNTR_SIDES) * static_cast<std::size_t>(r->ne));
    std::memcpy(c->faces + 1, r->faces + 1, sizeof(CNTR_FACE) * static_cast<std::size_t>(r->nf));
    std::memcpy(c->rings + 1, r->rings + 1, sizeof(CNTR_RING) * static_cast<std::size_t>(r->nr));
  }
  if (transform)
    for (int i = 1; i <= c->nv; ++i) mat4_xform_point(transform, &c->verts[i], &c->verts[i]);
  return c;
}

// Whether a polygon with box distance d and reach b can still matter, and
// the object's running window [lo, hi] after it. hi is the least reach seen,
// so no polygon farther than it can hold the nearest point. A polygon inside
// the window that reaches beyond it is kept as well: it may hold the nearest
// point all the same, and dropping it gave distances above the true one.
bool window_takes(FaceSet* s, double d, double b) {
  // The first polygon sets the window: d = 5 and b = 9 give 5..9. One with d = 10 is then refused,
  // as the first is certain to have a point within 9.
  if (s->candidates.empty()) return s->lo = d, s->hi = b, true;
  if (d > s->hi) return false;
  // With the window at 5..9, a polygon with d = 2 and b = 4 is nearer throughout and the window
  // becomes 2..4. Polygons kept earlier stay in the set; the order of the pairs deals with them
  // later.
  if (b <= s->lo) return s->lo = d, s->hi = b, true;
  if (d > s->lo && d < s->hi && b >= s->hi) return true;
  if (d < s->lo && s->lo <= b && b < s->hi) return s->lo = d, s->hi = b, true;
  // Inside the window with a shorter reach: d = 6 and b = 8 narrow 5..9 to 5..8.
  if (d >= s->lo && b <= s->hi) return s->hi = b, true;
  if (d <= s->lo && b >= s->hi) return s->lo = d, s->hi = b, true;
  return false;
}

int collect_record(FaceSet* s, const CNTR* r, const MAT4* transform) {
  // A record without vertices or edges has nothing to measure and is no failure.
  if (r->nv <= 0 || r->ne <= 0) return 1;
  CNTR* c = polygon_copy(r, transform);
  if (!c) return s->failed = true, 0;
  // Done on the copy after the transform, so the check sees the faces where they will be compared.
  if (c->type == CNTR_TYPE_FULL && !cntr_check(c)) {
    cntr_free(&c);
    return s->failed = true, 0;
  }
  MINDIST_CANDIDATE k{};
  polygon_box(c, k.box);
  // Lower and upper bound of the distance to the other object, both taken from boxes alone.
  k.d = box_gap_distance(k.box, s->reference);
  k.b = diagonal_of_union(k.box, s->reference);
  if ((!s->whole && !window_takes(s, k.d, k.b)) || s->polygons.size() >= static_cast<std::size_t>(CNTR_COUNT_MAX)) {
    cntr_free(&c);
    return 1;
  }
  // Read before the push, so it is the place the polygon is about to take.
  k.index = static_cast<std::int16_t>(s->polygons.size());
  s->polygons.push_back(c);
  s->candidates.push_back(k);
  return 1;
}

FaceSet* walk_set(OMOD_WALK* walk) { return reinterpret_cast<FaceSet*>(walk->user[0]); }

int mindist_collect_polygon(OMOD_WALK* walk, std::int16_t*) {
  const int r = collect_record(walk_set(walk), cntr_current(), walk->transform);
  // The current record is shared by the walk, so it is emptied after the copy, also when
  // collecting failed.
  cntr_reset_current();
  return r;
}

// A Point as a segment of length 0 from the point to itself.
int point_outline_contour(ENT_HEADER* object, OMOD_WALK* walk) {
  const D_POINT p = *ent_data_as<D_POINT>(object);
  CNTR* r = cntr_new(CNTR_TYPE_WIRE, 2, 1, 0, 0, 0);
  if (!r) return walk_set(walk)->failed = true, 0;
  r->verts[1] = r->verts[2] = p;
  r->nv = 2;
  r->edges[1] = CNTR_EDGE{1, 2, 0};
  r->ne = 1;
  const int result = collect_record(walk_set(walk), r, walk->transform);
  // collect_record keeps a copy of its own, so the small record is freed here in both cases.
  cntr_free(&r);
  return result;
}

int mindist_walk_part(ENT_HEADER* object, OMOD_WALK* walk) {
  if (user_break_check()) return 1;
  if (object->flags & ENT_HIDDEN) return 3;
  if (walk->type == OT_POINT) return point_outline_contour(object, walk);
  const int r = objtype_contour_op(object, walk, &mindist_collect_polygon);
  // Recorded in the set as well, because collect_object checks both the walk's answer and this
  // mark.
  if (!r) walk_set(walk)->failed = true;
  return r;
}

bool collect_object(ENT_HEADER* object, const D_POINT other_box[2], FaceSet* s) {
  s->reference[0] = other_box[0];
  s->reference[1] = other_box[1];
  OMOD_WALK w;
  omod_walk_init(&w);
  w.user[0] = reinterpret_cast<std::intptr_t>(s);
  w.element = &mindist_walk_part;
  if (omod_walk_object(object, &w) == 0 || s->failed) return false;
  // Nearest first, so pairs with equal box distance are later visited in a settled order.
  std::stable_sort(s->candidates.begin(), s->candidates.end(),
                   [](const MINDIST_CANDIDATE& a, const MINDIST_CANDIDATE& b) { return a.d < b.d; });
  return true;
}

bool box_within(const D_POINT inner[2], const D_POINT outer[2]) {
  const double t = geo_tolerance;
  return inner[0].x >= outer[0].x - t && inner[0].y >= outer[0].y - t && inner[0].z >= outer[0].z - t &&
         inner[1].x <= outer[1].x + t && inner[1].y <= outer[1].y + t && inner[1].z <= outer[1].z + t;
}

// Whether an object that neither touches nor crosses the other lies inside
// it: a point of the inner one against the other's faces, all of them.
bool lies_inside(const FaceSet& inner, const D_POINT inner_box[2], ENT_HEADER* outer, const D_POINT outer_box[2]) {
  // One vertex can speak for the whole inner object, because the caller has already ruled out
  // touching and crossing. The box test comes first, as it is cheap and refuses most unrelated
  // positions.
  if (inner.polygons.empty() || inner.polygons[0]->nv < 1 || !box_within(inner_box, outer_box)) return false;
  FaceSet all;
  // Turns the window off: a body missing its far faces would not be closed, and the inside test
  // would be wrong.
  all.whole = true;
  if (!collect_object(outer, inner_box, &all)) return false;
  BOOL_BODY body;
  body.box[0] = {GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
  body.box[1] = {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
  for (const CNTR* r : all.polygons)
    if (r->type == CNTR_TYPE_FULL && !bool_read_faces(r, &body)) return false;
  // A closed solid with flat faces needs at least four, as a tetrahedron has.
  if (body.faces.size() < 4) return false;  // no room to lie in
  return body_point_class(inner.polygons[0]->verts[1], body, geo_tolerance, nullptr) == BOOL_POINT_INSIDE;
}

}  // namespace

double obj_min_distance(ENT_HEADER* first, ENT_HEADER* second, D_POINT* on_first, D_POINT* on_second, int* failed) {
  // Set at the start so that the early returns report failure without further care; it is cleared
  // near the end.
  if (failed) *failed = 1;
  D_POINT box_a[2], box_b[2];
  if (!first || !second || !obj_extents(first, &box_a[0], &box_a[1]) || !obj_extents(second, &box_b[0], &box_b[1]))
    return MINDIST_NONE;
  // The box around both objects, so that one tolerance, fitted to their joint size, serves both.
  D_POINT all[2] = {box_a[0], box_a[1]};
  vec3_bbox_extend(&box_b[0], &all[0], &all[1]);
  vec3_bbox_extend(&box_b[1], &all[0], &all[1]);
  GeoToleranceScope tolerance(geo_tolerance);
  geo_set_tolerance_by_extents(&all[0], &all[1]);
  objtype_bind_contour_ops();

  FaceSet a, b;
  // Each object is thinned against the box of the other, so both boxes must be known before
  // collecting starts.
  if (!collect_object(first, box_b, &a) || !collect_object(second, box_a, &b)) return MINDIST_NONE;
  std::vector<MINDIST_PAIR> pairs;
  pairs.reserve(a.candidates.size() * b.candidates.size());
  for (const MINDIST_CANDIDATE& x : a.candidates)
    for (const MINDIST_CANDIDATE& y : b.candidates)
      pairs.push_back(MINDIST_PAIR{x.index, y.index, box_gap_distance(x.box, y.box)});
  std::stable_sort(pairs.begin(), pairs.end(), [](const MINDIST_PAIR& x, const MINDIST_PAIR& y) { return x.d < y.d; });

  // Still MINDIST_NONE after the loop means that no pair gave a distance, and the call then
  // reports failure.
  double best = MINDIST_NONE;
  D_POINT pa{}, pb{};
  {
    GeoProgressRun progress(kMindistProgressText, static_cast<std::int64_t>(pairs.size()));
    for (const MINDIST_PAIR& pr : pairs) {
      progress.advance();
      // The pairs are sorted, so those left have a box gap at least as large and cannot improve
      // the result.
      if (pr.d > best) break;
      CNTR* p = a.polygons[static_cast<std::size_t>(pr.first)];
      CNTR* q = b.polygons[static_cast<std::size_t>(pr.second)];
      // Polygons whose boxes are farther apart than the tolerance cannot meet, so the costly test
      // is kept for close ones.
      if (pr.d <= geo_tolerance && poly_interfere(p, q)) {
        best = -1;
        break;
      }
      // Answers 0 for touching polygons as well, with best at -1; no later pair could change that.
      if (!poly_distance(&best, p, q, &pa, &pb)) break;
    }
  }
  // Frees the memory of the shared buffers, which have grown to the largest pair of this run.
  g_face_ws = FaceWorkspace{};
  // Wholly inside the other body the object takes its room as a crossing does.
  if (best > 0 && best != MINDIST_NONE && (lies_inside(a, box_a, second, box_b) || lies_inside(b, box_b, first, box_a)))
    best = -1;
  if (best == MINDIST_NONE) return best;
  if (failed) *failed = 0;
  // With -1 there is no nearest pair, and the caller's points are left unwritten.
  if (best >= 0) *on_first = pa, *on_second = pb;
  return best;
}

// --- the application's slots ----------------------------------------------------

namespace {

// Passes obj_min_distance on through plain pointers and arrays. On failure it answers 0 before
// writing any output; for objects that touch or contain one another it answers 1 with distance -1.
int distance_seam(void* first, void* second, double at_first[3], double at_second[3], double* distance) {
  D_POINT p{}, q{};
  int failed = 0;
  const double d = obj_min_distance(static_cast<ENT_HEADER*>(first), static_cast<ENT_HEADER*>(second), &p, &q, &failed);
  if (failed) return 0;
  // Touching objects have no nearest points: the caller still gets defined ones.
  if (d < 0) p = q = D_POINT{0, 0, 0};
  at_first[0] = p.x, at_first[1] = p.y, at_first[2] = p.z;
  at_second[0] = q.x, at_second[1] = q.y, at_second[2] = q.z;
  *distance = d;
  return 1;
}

// Hands out the code of seg3_relation, 0 to 4, for the segments p1-p2 and p3-p4; the return value
// is 1 whatever the code.
int segment_seam(const double p1[3], const double p2[3], const double p3[3], const double p4[3], std::int16_t* code) {
  const LINE_DATA a{{p1[0], p1[1], p1[2]}, {p2[0], p2[1], p2[2]}};
  const LINE_DATA b{{p3[0], p3[1], p3[2]}, {p4[0], p4[1], p4[2]}};
  *code = static_cast<std::int16_t>(seg3_relation(&a, &b));
  return 1;
}

}  // namespace

// Must run before the application uses these two slots, since this is where they are pointed at
// the functions above.
void min_distance_install() {
  app_seams.obj_distance = &distance_seam;
  app_seams.segment_pair_test = &segment_seam;
}
