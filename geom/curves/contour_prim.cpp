/*
 * Works on a contour piece held as a tagged union, where the kind selects the member that is valid
 * and what the piece owns. End points and end tangents are the two basic queries, and the touch
 * test and the join angle are built on them. Intersection first turns both pieces into elementary
 * records, so it shares the scene geometry's pair routine, and must release those records because
 * a spline record owns arrays.
 */
#include "geom/curves/contour_prim.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "core/alloc/alloc.h"
#include "geom/curves/curve_sample.h"
#include "geom/curves/intersect.h"
#include "geom/curves/nurbs_knots.h"
#include "geom/curves/spline_restructure.h"
#include "geom/kernel/arc_frame.h"
#include "geom/kernel/plane2.h"

void cntprim_clear(CNT_PRIM* p) { std::memset(p, 0, sizeof(*p)); }

// Zeroing also resets the kind to CNTP_POINT, so a second call releases nothing. The kind must be
// valid on entry, since it alone decides whether there are pieces to free.
void cntprim_free(CNT_PRIM* p) {
  if (p->kind == CNTP_SPLINE) barr_free(&p->g.spline.pieces);
  cntprim_clear(p);
}

void geo_elem_clear(GEO_ELEM* e) { std::memset(e, 0, sizeof(*e)); }

void geo_elem_free(GEO_ELEM* e) {
  if (e->type == GEO_KIND_SPLINE) spline_data_free(&e->data.spline);
  geo_elem_clear(e);
}

namespace {

// A copy of count elements of size bytes, or null when there are none.
template <typename T>
bool copy_array(const T* source, int count, T** out) {
  *out = nullptr;
  // An empty array is a success with a null pointer, even when the source is null.
  if (count == 0) return true;
  if (count < 0 || !source) return false;
  *out = spl_alloc_of<T>(count);
  if (!*out) return false;
  std::memcpy(*out, source, sizeof(T) * static_cast<std::size_t>(count));
  return true;
}

}  // namespace

int spline_data_copy(const SPLINE_DATA* source, SPLINE_DATA* destination) {
  SPLINE_DATA d = *source;
  // The struct copy still holds the source's pointers; nulling them first means a failure halfway
  // frees the new arrays and not the source's.
  d.points = nullptr;
  d.extra = nullptr;
  d.knots = nullptr;
  if (!copy_array(source->points, source->point_count, &d.points) ||
      !copy_array(source->extra, source->extra_count, &d.extra) ||
      !copy_array(source->knots, source->knot_count, &d.knots)) {
    spline_data_free(&d);
    std::memset(destination, 0, sizeof(*destination));
    return 0;
  }
  *destination = d;
  return 1;
}

namespace {

struct PolylineLength {
  D_POINT last;
  bool started = false;
  double length = 0;
};

int add_length(const D_POINT* p, int, void* context) {
  auto* l = static_cast<PolylineLength*>(context);
  // The first point sets only the place to measure from: points at x = 0, 1 and 3 add 0, 1 and 2.
  if (l->started) l->length += vec3_distance(&l->last, p);
  l->last = *p;
  l->started = true;
  return 1;
}

}  // namespace

double spline_length(const SPLINE* s) {
  if (s->degree == 1) {
    double length = 0;
    for (int i = 1; i < s->fit_count; ++i) length += vec3_distance(&s->fit_points[i - 1], &s->fit_points[i]);
    return length;
  }
  PolylineLength l;
  D_POINT p;
  if (!spline_sample_begin(s, curves_state.curve_sample_step, 0, &p)) return 0;
  // The begin call delivers the first sample, so the loop measures before it asks for the next
  // one.
  do add_length(&p, 1, &l);
  while (spline_sample_next(s, &p));
  return l.length;
}

void vec2_rotate(const D_POINT* v, double angle, D_POINT* out) {
  // Length and angle are both taken before out is written, so out may be v itself.
  const double length = std::hypot(v->x, v->y);
  const double phi = std::atan2(v->y, v->x);
  out->x = length * std::cos(angle + phi);
  out->y = length * std::sin(angle + phi);
}

namespace {

const HPOINT* run_end(const CNT_PRIM* p, int end) {
  const BARR* run = &p->g.spline.pieces;
  if (run->count < 1) return nullptr;
  const auto* piece = static_cast<const BEZIER_PIECE*>(barr_at(run, end ? run->count - 1 : 0));
  // The degree is also the index of the last control point, so it must stay below
  // BEZIER_MAX_POINTS before it is used as one.
  if (!piece || piece->degree < 0 || piece->degree >= BEZIER_MAX_POINTS) return nullptr;
  return &piece->points[end ? piece->degree : 0];
}

// The plane coordinates (and the radius) of a point, line, arc or circle are finite.
bool prim_finite(const CNT_PRIM* p) {
  switch (p->kind) {
    case CNTP_POINT: return pt2_is_finite(&p->g.point);
    case CNTP_LINE: return pt2_is_finite(&p->g.line.start) && pt2_is_finite(&p->g.line.end);
    case CNTP_ARC: return pt2_is_finite(&p->g.arc[0]) && pt2_is_finite(&p->g.arc[1]) && pt2_is_finite(&p->g.arc[2]);
    case CNTP_CIRCLE: return pt2_is_finite(&p->g.circle.centre) && std::isfinite(p->g.circle.radius);
    // A spline run passes unchecked; cntprim_point_on then answers 0 for it.
    default: return true;
  }
}

}  // namespace

const double* cntprim_end_point_ref(const CNT_PRIM* p, int end) {
  switch (p->kind) {
    case CNTP_POINT:
      return &p->g.point.x;
    case CNTP_LINE:
      return end ? &p->g.line.end.x : &p->g.line.start.x;
    case CNTP_ARC:
      return &p->g.arc[end ? 2 : 0].x;
    case CNTP_SPLINE: {
      const HPOINT* h = run_end(p, end);
      return h ? &h->x : nullptr;
    }
    default:
      return nullptr;
  }
}

D_POINT* cntprim_end_point(const CNT_PRIM* p, int end, D_POINT* out) {
  const double* xy = cntprim_end_point_ref(p, end);
  if (!xy) return nullptr;
  *out = {xy[0], xy[1], 0};
  return out;
}

int cntprim_touches(const CNT_PRIM* p, const D_POINT* q, double tol, int end) {
  D_POINT e;
  return cntprim_end_point(p, end, &e) && pt2_equal_tol(&e, q, tol);
}

int cntprim_point_on(const D_POINT* q, const CNT_PRIM* p, double tol) {
  if (!pt2_is_finite(q) || !prim_finite(p)) return 0;
  switch (p->kind) {
    case CNTP_POINT:
      return g2_distance(q, &p->g.point) < tol;
    case CNTP_LINE: {
      // On an end, or seeing the two ends in opposite directions.
      D_POINT a, b;
      // Seen from q = (4, 0), the ends of a line from (0, 0) to (10, 0) lie along -x and +x, so q
      // is between them; from (12, 0) both lie along -x.
      pt2_sub(&p->g.line.start, q, &a);
      pt2_sub(&p->g.line.end, q, &b);
      if (pt2_equal_tol(q, &p->g.line.start, tol) || pt2_equal_tol(q, &p->g.line.end, tol)) return 1;
      if (!g2_normalize(&a) || !g2_normalize(&b)) return 1;
      return vec2_parallel(&a, &b) == -1;
    }
    case CNTP_ARC: {
      G2_CIRCLE c;
      double start = 0, sweep = 0;
      if (!g2_arc_3points_rec(p->g.arc, &c, &start, &sweep)) return 0;
      const D_POINT centre = {c.cx, c.cy, 0};
      if (std::fabs(g2_distance(q, &centre) - c.r) >= tol) return 0;
      // The sweep from the start to q in the arc's direction; q on the start
      // itself would read as a full turn.
      if (pt2_equal_tol(q, &p->g.arc[0], tol)) return 1;
      double unused = 0, s = 0;
      g2_arc_angles(&p->g.arc[0], q, &centre, c.dir, &unused, &s);
      // The sweep is signed: with tol 0.01, a counter-clockwise sweep of 1.57 takes s between
      // -0.01 and 1.58, a clockwise one of -1.57 takes s between -1.58 and 0.01.
      return c.dir ? (-tol < s && s < sweep + tol) : (sweep - tol < s && s < tol);
    }
    case CNTP_CIRCLE: {
      return std::fabs(g2_distance(q, &p->g.circle.centre) - p->g.circle.radius) < tol;
    }
    default:
      return 0;
  }
}

namespace {

// The tangent of an arc through three points at a point of it.
int arc_tangent(const D_POINT pts[3], const D_POINT* at, D_POINT* out) {
  G2_CIRCLE c;
  double s, sw;
  if (!g2_arc_3points_rec(pts, &c, &s, &sw)) return 0;
  // The radius turned a quarter, to the left for a counter-clockwise arc and to the right
  // otherwise: at (1, 0) about the origin this gives (0, 1) or (0, -1), along the travel.
  const D_POINT radial = {at->x - c.cx, at->y - c.cy, 0};
  *out = c.dir ? D_POINT{-radial.y, radial.x, 0} : D_POINT{radial.y, -radial.x, 0};
  return g2_normalize(out);
}

// From the run's end towards its nearest distinct control point (or away
// from it at the start).
int run_tangent(const CNT_PRIM* p, int end, D_POINT* out) {
  const BARR* run = &p->g.spline.pieces;
  if (run->count < 1) return 0;
  const auto* piece = static_cast<const BEZIER_PIECE*>(barr_at(run, end ? run->count - 1 : 0));
  const int n = piece->degree;
  if (n < 1 || n >= BEZIER_MAX_POINTS) return 0;
  const HPOINT& e = piece->points[end ? n : 0];
  // Control points within the tolerance of the end give no direction, so the search goes inward:
  // at the end of a cubic it tries points 2, 1 and 0. It stays inside the one end piece.
  for (int k = 1; k <= n; ++k) {
    const HPOINT& o = piece->points[end ? n - k : k];
    D_POINT d = end ? D_POINT{e.x - o.x, e.y - o.y, 0} : D_POINT{o.x - e.x, o.y - e.y, 0};
    if (std::hypot(d.x, d.y) > geo_tolerance) {
      *out = d;
      return g2_normalize(out);
    }
  }
  return 0;
}

}  // namespace

int seg2d_direction(const CNT_PRIM* p, int end, D_POINT* out) {
  switch (p->kind) {
    case CNTP_LINE:
      return g2_direction(&p->g.line.start, &p->g.line.end, out) && g2_normalize(out);
    case CNTP_ARC:
      return arc_tangent(p->g.arc, &p->g.arc[end ? 2 : 0], out);
    case CNTP_SPLINE:
      return run_tangent(p, end, out);
    default:
      return 0;
  }
}

int cntprim_join_angle(const CNT_PRIM* a, const CNT_PRIM* b, double* angle) {
  *angle = 0;
  D_POINT da, db;
  if (!seg2d_direction(a, 1, &da) || !seg2d_direction(b, 0, &db)) return 0;
  // Both directions now point away from the joint, so pieces that run straight on give a half
  // turn, not 0.
  g2_negate(&da, &da);
  *angle = vec2_signed_angle(&da, &db);
  return 1;
}

void* cntprim_to_geo_elem(std::int32_t kind, const CNT_PRIM* p, std::int32_t* type, void* data) {
  switch (kind) {
    case CNTP_POINT: {
      D_POINT* d = static_cast<D_POINT*>(data);
      vec3_from_xy(&p->g.point, d);
      *type = GEO_KIND_POINT;
      return data;
    }
    case CNTP_LINE: {
      auto* d = static_cast<LINE_DATA*>(data);
      vec3_from_xy(&p->g.line.start, &d->start);
      vec3_from_xy(&p->g.line.end, &d->end);
      *type = GEO_KIND_LINE;
      return data;
    }
    case CNTP_ARC: {
      ARC_DATA arc;
      // Built in a local first, so data and the type stay untouched when the points have no
      // circle.
      if (!arc_from_3points(&p->g.arc[0], &p->g.arc[1], &p->g.arc[2], &arc)) return nullptr;
      std::memcpy(data, &arc, sizeof(arc));
      *type = GEO_KIND_ARC;
      return data;
    }
    case CNTP_CIRCLE: {
      CIRCLE_DATA c;
      c.radius = p->g.circle.radius;
      // The direction of travel survives only as the side the normal points to.
      c.normal = {0, 0, p->g.circle.dir ? 1.0 : -1.0};
      vec3_from_xy(&p->g.circle.centre, &c.centre);
      std::memcpy(data, &c, sizeof(c));
      *type = GEO_KIND_CIRCLE;
      return data;
    }
    case CNTP_SPLINE: {
      SPLINE s;
      // The joining reads the run; it does not change it.
      if (!spline_from_bezier_list(&s, const_cast<BARR*>(&p->g.spline.pieces))) return nullptr;
      SPLINE_DATA d;
      const int ok = spline_to_object_data(&s, &d);
      // The joined spline is a temporary and goes on both outcomes. The bytes copied below carry
      // the array pointers, so the holder of data becomes their owner.
      spline_free(&s);
      if (!ok) return nullptr;
      std::memcpy(data, &d, sizeof(d));
      *type = GEO_KIND_SPLINE;
      return data;
    }
    default:
      return data;
  }
}

int cntprim_to_elem(const CNT_PRIM* p, GEO_ELEM* out) {
  geo_elem_clear(out);
  // The kind is tested here because cntprim_to_geo_elem answers data, which reads as success, for
  // a kind it does not know.
  if (p->kind < CNTP_POINT || p->kind > CNTP_SPLINE) return 0;
  return cntprim_to_geo_elem(p->kind, p, &out->type, out->data.bytes) != nullptr;
}

int cntprim_intersect(const CNT_PRIM* a, int bounded_a, const CNT_PRIM* b, int bounded_b, D_POINT out[2],
                      std::int16_t* count) {
  *count = 0;
  GEO_ELEM ea, eb;
  if (!cntprim_to_elem(a, &ea)) return 0;
  if (!cntprim_to_elem(b, &eb)) {
    geo_elem_free(&ea);
    return 0;
  }
  D_POINT found[2] = {};
  const int result = geo_intersect_pair(ea.type, ea.data.bytes, bounded_a, eb.type, eb.data.bytes, bounded_b, found,
                                        count);
  // At most two points are copied, whatever the count says, since both arrays hold two.
  for (int i = 0; i < *count && i < 2; ++i) out[i] = {found[i].x, found[i].y, 0};
  geo_elem_free(&ea);
  geo_elem_free(&eb);
  return result;
}

int cntprim_reverse(CNT_PRIM* p) {
  switch (p->kind) {
    case CNTP_LINE:
      std::swap(p->g.line.start, p->g.line.end);
      return 1;
    case CNTP_ARC:
      // The middle point stays, so the same curve is travelled the other way.
      std::swap(p->g.arc[0], p->g.arc[2]);
      return 1;
    case CNTP_SPLINE: {
      BARR* run = &p->g.spline.pieces;
      const std::int32_t n = run->count;
      for (std::int32_t i = 0; i < n; ++i) {
        auto* piece = static_cast<BEZIER_PIECE*>(barr_at(run, i));
        const int d = piece->degree;
        // A cubic swaps points 0 with 3 and 1 with 2; a quadratic swaps 0 with 2 and keeps 1.
        for (int k = 0; k < d - k; ++k) std::swap(piece->points[k], piece->points[d - k]);
      }
      // Turning each piece is not enough: AB, BC has become BA, CB, and only swapping the pieces
      // gives the connected run CB, BA.
      for (std::int32_t i = 0; i < n - 1 - i; ++i) {
        auto* x = static_cast<BEZIER_PIECE*>(barr_at(run, i));
        auto* y = static_cast<BEZIER_PIECE*>(barr_at(run, n - 1 - i));
        std::swap(*x, *y);
      }
      return 1;
    }
    default:
      return 0;
  }
}
