/*
 * Keeps groups of polylines in a store and builds offset copies of them. Groups, polylines and
 * vertices are named by numbers and linked into lists inside two pools; removed ones go to free
 * lists for reuse. An offset reads a polyline into a plain array, drops superfluous points, moves
 * it in steps no longer than the next collapse allows, and writes the result to the destination
 * store. A number that cannot be resolved marks its store as failed, and the offset refuses a
 * failed store. Edits to a closed polyline open its ring first and restore it afterwards.
 */
#include "geom/curves/poly_offset.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/msg/msg.h"

// Least distance between a corner's mitre point and its cut point for pv_offset to cut the corner;
// below it the mitre point is kept.
double poly_coincidence_distance = 0.2;

namespace {

// ---- records ---------------------------------------------------------------

// A number that names nothing is reported once and fails the store.
void ps_fail(POLY_STORE* s) {
  if (!s->failed) msg_show(13004, "poly_store", 0);
  // Only poly_store_init and poly_store_free reset this, so one bad number stays visible to later
  // calls.
  s->failed = 1;
}

POLY_VERTEX* ps_vertex(POLY_STORE* s, std::int32_t n) {
  // Number n is pool element n - 1, which leaves 0 free to mean none.
  auto* v = n > 0 ? static_cast<POLY_VERTEX*>(barr_at(&s->vertices, n - 1)) : nullptr;
  if (!v) ps_fail(s);
  return v;
}

POLY_RECORD* ps_record(POLY_STORE* s, std::int32_t n) {
  auto* r = n > 0 ? static_cast<POLY_RECORD*>(barr_at(&s->records, n - 1)) : nullptr;
  if (!r) ps_fail(s);
  return r;
}

// A cleared element, from the free list first; 0 on failure.
template <class T>
std::int32_t ps_take(POLY_STORE* s, BARR* pool, POLY_LIST* free_list) {
  std::int32_t n = free_list->first;
  if (n) {
    T* e = static_cast<T*>(barr_at(pool, n - 1));
    if (!e) return ps_fail(s), 0;
    free_list->first = e->next;
    if (!free_list->first) free_list->last = 0;
    --free_list->count;
  } else {
    if (!barr_append(pool, nullptr)) return ps_fail(s), 0;
    n = pool->count;
  }
  T* e = static_cast<T*>(barr_at(pool, n - 1));
  // A reused element still holds the links and data of its former use.
  std::memset(static_cast<void*>(e), 0, sizeof(T));
  return n;
}

template <class T>
void ps_give(BARR* pool, POLY_LIST* free_list, std::int32_t n) {
  T* e = static_cast<T*>(barr_at(pool, n - 1));
  if (!e) return;
  // Pushed at the front, so the number given back last is the first to be used again. A number a
  // caller has kept may then name something else.
  e->next = free_list->first;
  e->prev = 0;
  free_list->first = n;
  if (!free_list->last) free_list->last = n;
  ++free_list->count;
}

// Appends record n (whose links are cleared) to a list of records.
template <class T>
int ps_link(POLY_STORE* s, BARR* pool, POLY_LIST* list, std::int32_t n) {
  T* e = static_cast<T*>(barr_at(pool, n - 1));
  if (!e) return ps_fail(s), 0;
  e->prev = list->last;
  e->next = 0;
  if (list->last) {
    T* last = static_cast<T*>(barr_at(pool, list->last - 1));
    if (!last) return ps_fail(s), 0;
    last->next = n;
  } else {
    list->first = n;
  }
  list->last = n;
  ++list->count;
  return 1;
}

// Unlinks record n from a linear list.
template <class T>
int ps_unlink(POLY_STORE* s, BARR* pool, POLY_LIST* list, std::int32_t n) {
  T* e = static_cast<T*>(barr_at(pool, n - 1));
  if (!e) return ps_fail(s), 0;
  // The list has to be linear here: in a ring the first vertex has a prev, and list->first would
  // not move on.
  if (e->prev) {
    T* p = static_cast<T*>(barr_at(pool, e->prev - 1));
    if (!p) return ps_fail(s), 0;
    p->next = e->next;
  } else {
    list->first = e->next;
  }
  if (e->next) {
    T* q = static_cast<T*>(barr_at(pool, e->next - 1));
    if (!q) return ps_fail(s), 0;
    q->prev = e->prev;
  } else {
    list->last = e->prev;
  }
  --list->count;
  e->next = e->prev = 0;
  return 1;
}

// The ring of a closed polyline opened into a linear list, and closed again.
void ps_open_ring(POLY_STORE* s, POLY_RECORD* pl) {
  // The closed flag stays set while the ring is open; ps_close_ring relies on it to restore the
  // links.
  if (!(pl->flags & POLY_CLOSED) || !pl->items.first) return;
  if (POLY_VERTEX* f = ps_vertex(s, pl->items.first)) f->prev = 0;
  if (POLY_VERTEX* l = ps_vertex(s, pl->items.last)) l->next = 0;
}
void ps_close_ring(POLY_STORE* s, POLY_RECORD* pl) {
  if (!(pl->flags & POLY_CLOSED) || pl->items.count < 2) return;
  if (POLY_VERTEX* f = ps_vertex(s, pl->items.first)) f->prev = pl->items.last;
  if (POLY_VERTEX* l = ps_vertex(s, pl->items.last)) l->next = pl->items.first;
}

// answer is separate from n because callers differ: the walking ones return the vertex they read,
// poly_vertex_get the one after it. A null p or weight skips that output.
std::int32_t ps_vertex_out(POLY_STORE* s, std::int32_t n, std::int32_t answer, D_POINT* p, double* weight) {
  POLY_VERTEX* v = ps_vertex(s, n);
  if (!v) return 0;
  if (p) *p = {v->x, v->y, 0};
  if (weight) *weight = v->weight;
  return answer;
}

// ---- the offset on plain arrays -----------------------------------------------

struct PV {
  // w multiplies the offset distance at this vertex.
  double x, y, w;
};
using Poly = std::vector<PV>;

bool pv_same(const PV& a, const PV& b) {
  return std::fabs(a.x - b.x) <= geo_tolerance && std::fabs(a.y - b.y) <= geo_tolerance;
}

// The unit left normal of a→b; false for a degenerate edge.
bool pv_left_normal(const PV& a, const PV& b, double* nx, double* ny) {
  // For a = (0, 0) and b = (2, 0) the normal is (0, 1), so a positive offset moves to the left of
  // the direction of travel.
  const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  if (len < geo_tolerance) return false;
  *nx = -dy / len;
  *ny = dx / len;
  return true;
}

int ps_read(POLY_STORE* s, std::int32_t polyline, Poly* out, bool* closed) {
  POLY_RECORD* pl = ps_record(s, polyline);
  if (!pl) return 0;
  *closed = (pl->flags & POLY_CLOSED) != 0;
  out->clear();
  std::int32_t n = pl->items.first;
  // Counted rather than walked to 0, because the links of a closed polyline never end.
  for (std::int32_t k = 0; k < pl->items.count; ++k) {
    POLY_VERTEX* v = ps_vertex(s, n);
    if (!v) return 0;
    out->push_back({v->x, v->y, v->weight});
    n = v->next;
  }
  return 1;
}

std::int32_t ps_write(POLY_STORE* s, std::int32_t group, const Poly& p, bool closed) {
  const std::int32_t pl = poly_add(s, group, 0);
  if (!pl) return 0;
  for (const PV& v : p) {
    const D_POINT at{v.x, v.y, 0};
    if (!poly_add_vertex(s, pl, &at, v.w)) return 0;
  }
  if (closed) poly_close(s, pl);
  return pl;
}

// Without repeated points; a closed polyline without its last point when
// that repeats the first.
Poly pv_clean(const Poly& in, bool closed) {
  // Each point is compared with the last one kept, so a run of tiny steps still leaves a point
  // once it has moved by more than the tolerance.
  Poly out;
  for (const PV& v : in)
    if (out.empty() || !pv_same(out.back(), v)) out.push_back(v);
  while (closed && out.size() > 1 && pv_same(out.front(), out.back())) out.pop_back();
  return out;
}

double pv_line_distance(const PV& p, const PV& a, const PV& b) {
  double nx, ny;
  // When both neighbours lie at one place there is no line, and the distance to that place is
  // used; the tip of a spike between them is therefore kept.
  if (!pv_left_normal(a, b, &nx, &ny)) return std::hypot(p.x - a.x, p.y - a.y);
  return std::fabs((p.x - a.x) * nx + (p.y - a.y) * ny);
}

// The clean copy without middle vertices on the line of their neighbours;
// false when it keeps too few points (or had fewer than three).
bool pv_reduce(const Poly& in, bool closed, Poly* out) {
  *out = pv_clean(in, closed);
  if (out->size() < 3) return false;
  Poly kept;
  const std::size_t n = out->size();
  for (std::size_t i = 0; i < n; ++i) {
    const bool end = i == 0 || i + 1 == n;
    if (end && !closed) {
      kept.push_back((*out)[i]);
      continue;
    }
    // The line starts at the last vertex kept, so dropped ones no longer count. For the first
    // vertex of a closed polyline it starts at the last of the cleaned copy.
    const PV& prev = kept.empty() ? (*out)[n - 1] : kept.back();
    const PV& next = (*out)[(i + 1) % n];
    if (pv_line_distance((*out)[i], prev, next) >= geo_tolerance) kept.push_back((*out)[i]);
  }
  *out = std::move(kept);
  return out->size() >= (closed ? 3u : 2u);
}

// The edge normals around vertex i: of the edge into it and out of it (an
// open polyline's end takes its one edge's normal for both).
bool pv_normals(const Poly& p, bool closed, std::size_t i, double n_in[2], double n_out[2]) {
  const std::size_t n = p.size();
  const bool has_in = closed || i > 0, has_out = closed || i + 1 < n;
  if (has_in && !pv_left_normal(p[(i + n - 1) % n], p[i], &n_in[0], &n_in[1])) return false;
  if (has_out && !pv_left_normal(p[i], p[(i + 1) % n], &n_out[0], &n_out[1])) return false;
  if (!has_in) n_in[0] = n_out[0], n_in[1] = n_out[1];
  if (!has_out) n_out[0] = n_in[0], n_out[1] = n_in[1];
  return true;
}

// The mitre vector of a vertex: where it goes per unit of offset.
void pv_mitre(const double n_in[2], const double n_out[2], double* mx, double* my) {
  // k is 1 plus the cosine of the turn. Normals (0, 1) and (-1, 0) give k = 1 and the mitre (-1,
  // 1), which advances by 1 along each normal, as both moved edges need. Where the path turns back
  // on itself k nears 0 and the mitre would run off to infinity, so the incoming normal is used.
  const double k = 1 + n_in[0] * n_out[0] + n_in[1] * n_out[1];
  if (k < geo_angle_tolerance) {
    *mx = n_in[0], *my = n_in[1];
    return;
  }
  *mx = (n_in[0] + n_out[0]) / k;
  *my = (n_in[1] + n_out[1]) / k;
}

// Where the lines p + s·u and q + t·v meet; false when parallel.
bool pv_lines_meet(const PV& p, double ux, double uy, const PV& q, double vx, double vy, PV* out) {
  const double det = ux * vy - uy * vx;
  if (std::fabs(det) < geo_angle_tolerance * geo_angle_tolerance) return false;
  // Crossing both sides of p + s·u = q + t·v with v removes t and leaves s. The directions need
  // not have unit length.
  const double s = ((q.x - p.x) * vy - (q.y - p.y) * vx) / det;
  *out = {p.x + s * ux, p.y + s * uy, 0};
  return true;
}

constexpr double kNoLimit = std::numeric_limits<double>::max();

// The offset at which an edge's two ends meet: the distance from the edge's
// line to the crossing of the mitre lines at its ends, on the offset side.
double pv_limit_bisectors(const Poly& p, bool closed, double d) {
  double limit = kNoLimit;
  const std::size_t n = p.size(), edges = closed ? n : n - 1;
  for (std::size_t i = 0; i < edges; ++i) {
    const PV& a = p[i];
    const PV& b = p[(i + 1) % n];
    double ai[2], ao[2], bi[2], bo[2], ma[2], mb[2], en[2];
    if (!pv_normals(p, closed, i, ai, ao) || !pv_normals(p, closed, (i + 1) % n, bi, bo) ||
        !pv_left_normal(a, b, &en[0], &en[1]))
      continue;
    pv_mitre(ai, ao, &ma[0], &ma[1]);
    pv_mitre(bi, bo, &mb[0], &mb[1]);
    PV x;
    if (!pv_lines_meet(a, ma[0], ma[1], b, mb[0], mb[1], &x)) continue;
    // In a counter-clockwise square of side 10 with weights of 1, the mitre lines of an edge meet
    // at the centre, so h = 5. With d > 0 that is the limit; with d < 0 the square grows and the
    // crossing lies on the other side.
    const double h = (x.x - a.x) * en[0] + (x.y - a.y) * en[1];
    const double side = d * a.w < 0 ? -1 : 1;
    if (h * side > 0) limit = std::fmin(limit, std::fabs(h));
  }
  return limit;
}

// The offset at which a corner turning towards the offset side has used up
// one of its edges: the mitre line met by the perpendicular at the edge's far
// end, its distance from the edge divided by the far end's weight.
double pv_limit_corners(const Poly& p, bool closed, double d) {
  double limit = kNoLimit;
  const std::size_t n = p.size();
  for (std::size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i) {
    const PV& a = p[(i + n - 1) % n];
    const PV& v = p[i];
    const PV& b = p[(i + 1) % n];
    double ni[2], no[2], m[2];
    if (!pv_normals(p, closed, i, ni, no)) continue;
    // A left turn is positive. Only where its sign agrees with that of the offset do the moved
    // edges get shorter at this corner.
    const double turn = (v.x - a.x) * (b.y - v.y) - (v.y - a.y) * (b.x - v.x);
    if (turn * d * v.w <= 0) continue;
    pv_mitre(ni, no, &m[0], &m[1]);
    const struct {
      const PV& far;
      const double* normal;
    } sides[] = {{a, ni}, {b, no}};
    for (const auto& e : sides) {
      PV x;
      if (!pv_lines_meet(v, m[0], m[1], e.far, e.normal[0], e.normal[1], &x)) continue;
      // In the same square the mitre from (10, 0) meets the perpendicular at (0, 0) in (0, 10), so
      // h = 10 and the bisector limit of 5 is reached first.
      const double h = std::fabs((x.x - e.far.x) * e.normal[0] + (x.y - e.far.y) * e.normal[1]);
      // Holding the weight at the tolerance keeps a far end that hardly moves from causing a
      // division by zero.
      const double w = std::fabs(e.far.w) < geo_tolerance ? geo_tolerance : std::fabs(e.far.w);
      limit = std::fmin(limit, h / w);
    }
  }
  return limit;
}

// Every vertex moved to the crossing of its two edges' lines, each moved by
// d × its weight; the clip cuts off corners whose mitre point runs past the
// moved edges.
bool pv_offset(const Poly& p, bool closed, double d, int clip, Poly* out) {
  out->clear();
  const std::size_t n = p.size();
  bool after_clip = false;
  for (std::size_t i = 0; i < n; ++i) {
    const PV& v = p[i];
    double ni[2], no[2], m[2];
    if (!pv_normals(p, closed, i, ni, no)) return false;
    const double t = d * v.w;
    pv_mitre(ni, no, &m[0], &m[1]);
    const PV mitre{v.x + t * m[0], v.y + t * m[1], v.w};
    // The vertex moved straight out from each edge: in_end finishes the moved incoming edge,
    // out_start begins the outgoing one. They matter only for the clip.
    const PV in_end{v.x + t * ni[0], v.y + t * ni[1], v.w};
    const PV out_start{v.x + t * no[0], v.y + t * no[1], v.w};
    if (after_clip) {
      // The previous corner was cut: this one's incoming edge starts at the
      // moved outgoing edge of that vertex.
      const PV& prev = p[(i + n - 1) % n];
      double pi[2], po[2];
      if (!pv_normals(p, closed, (i + n - 1) % n, pi, po)) return false;
      const double pt = d * prev.w;
      // A cut corner takes three points. The third is added here, one vertex later, with the
      // distance of the vertex that was cut.
      out->push_back({prev.x + pt * po[0], prev.y + pt * po[1], prev.w});
      after_clip = false;
    }
    const bool inner = closed || (i > 0 && i + 1 < n);
    if (clip && inner) {
      const PV& a = p[(i + n - 1) % n];
      const PV& b = p[(i + 1) % n];
      const double ix = v.x - a.x, iy = v.y - a.y, il = std::hypot(ix, iy);
      const double ox = b.x - v.x, oy = b.y - v.y, ol = std::hypot(ox, oy);
      const double past_in = ((mitre.x - in_end.x) * ix + (mitre.y - in_end.y) * iy) / il;
      const double before_out = ((mitre.x - out_start.x) * ox + (mitre.y - out_start.y) * oy) / ol;
      // On the outer side of a bend the mitre lies past the end of one moved edge and before the
      // start of the other. On the inner side the signs are reversed and nothing is cut.
      if (past_in > geo_tolerance && before_out < -geo_tolerance) {
        const double ml = std::hypot(mitre.x - v.x, mitre.y - v.y);
        // The cut point lies towards the mitre at the plain offset distance. For a right angle and
        // |t| = 1 the mitre is 1.414 away, a gap of 0.414, so a setting of 0.2 cuts the corner;
        // |t| = 0.4 leaves a gap of 0.166 and keeps the mitre.
        const PV cut{v.x + (mitre.x - v.x) * std::fabs(t) / ml, v.y + (mitre.y - v.y) * std::fabs(t) / ml, v.w};
        if (std::hypot(cut.x - mitre.x, cut.y - mitre.y) >= poly_coincidence_distance) {
          out->push_back(in_end);
          out->push_back(cut);
          after_clip = true;
          continue;
        }
      }
    }
    out->push_back(mitre);
  }
  if (after_clip) {
    // The cut last corner of a closed polyline: its outgoing edge's start.
    const PV& v = p[n - 1];
    double ni[2], no[2];
    if (!pv_normals(p, closed, n - 1, ni, no)) return false;
    const double t = d * v.w;
    out->push_back({v.x + t * no[0], v.y + t * no[1], v.w});
  }
  return out->size() >= 3;
}

void pv_taper(Poly* p, double d0, double d1) {
  // Weights run from 1 at the first vertex to d1 / d0 at the last, by length along the path. With
  // d0 = 2 and d1 = 1 a vertex halfway gets 0.75, an offset of 1.5. The closing edge is not
  // counted, and d0 must not be 0.
  double total = 0;
  for (std::size_t i = 1; i < p->size(); ++i)
    total += std::hypot((*p)[i].x - (*p)[i - 1].x, (*p)[i].y - (*p)[i - 1].y);
  double s = 0;
  (*p)[0].w = 1;
  for (std::size_t i = 1; i < p->size(); ++i) {
    s += std::hypot((*p)[i].x - (*p)[i - 1].x, (*p)[i].y - (*p)[i - 1].y);
    (*p)[i].w = total > 0 ? 1 - (1 - d1 / d0) * s / total : 1;
  }
}

// The offset of one polyline with more than two points, in steps at the
// collapse limits; false when the polyline collapsed whole.
bool pv_offset_stepped(const Poly& source, bool closed, double d0, double d1, int clip, Poly* result) {
  Poly current = source, reduced;
  double remaining = d0;
  const int sign = num_sign_tol(d0, geo_tolerance) < 0 ? -1 : 1;
  // Bounds the loop in case ever smaller limits never use up the distance; the shape reached by
  // then is the result.
  const std::size_t max_steps = 4 * source.size() + 8;
  for (std::size_t step_no = 0; step_no < max_steps; ++step_no) {
    // Reducing first drops vertices that the previous step brought together; their edges would
    // have no normal.
    if (!pv_reduce(current, closed, &reduced) || reduced.size() < 3) return false;
    // Set once, on the first reduced copy; later steps carry the weights along with the moved
    // vertices.
    if (step_no == 0) pv_taper(&reduced, d0, d1);
    // Both limits use only the sign of d0 and answer distances without a sign.
    const double l1 = pv_limit_bisectors(reduced, closed, d0);
    const double l2 = pv_limit_corners(reduced, closed, d0);
    const double limit = std::fmin(l1, l2);
    double step = remaining;
    bool last = true;
    if (std::fabs(l1) < std::fabs(remaining) || std::fabs(l2) < std::fabs(remaining)) {
      // A limit of nothing: the reduced copy is as far as the offset goes.
      if (limit < geo_tolerance) {
        *result = std::move(reduced);
        return true;
      }
      // Stops at the collapse and leaves the rest for the next pass: d0 = -5 and a limit of 3 give
      // a step of -3 and leave -2.
      step = sign * limit;
      remaining -= step;
      last = false;
    }
    Poly moved;
    if (!pv_offset(reduced, closed, step, clip, &moved)) return false;
    current = std::move(moved);
    if (last) break;
  }
  Poly final_copy;
  if (!pv_reduce(current, closed, &final_copy)) return false;
  *result = std::move(final_copy);
  return true;
}

}  // namespace

// ---- the store ---------------------------------------------------------------

void poly_store_init(POLY_STORE* s, double value) {
  // Overwrites what the store held without freeing it, so a store in use has to go through
  // poly_store_free first.
  std::memset(static_cast<void*>(s), 0, sizeof *s);
  barr_init(&s->vertices, sizeof(POLY_VERTEX));
  barr_init(&s->records, sizeof(POLY_RECORD));
  s->value = value;
}

void poly_store_free(POLY_STORE* s) {
  barr_free(&s->vertices);
  barr_free(&s->records);
  // The element sizes are gone as well, so the store needs poly_store_init before it is used
  // again.
  std::memset(static_cast<void*>(s), 0, sizeof *s);
}

std::int32_t poly_store_first_group(const POLY_STORE* s) { return s->groups.first; }

std::int32_t poly_group_add(POLY_STORE* s, std::uint8_t flags) {
  // Groups and polylines share one pool and so one range of numbers.
  const std::int32_t g = ps_take<POLY_RECORD>(s, &s->records, &s->free_records);
  if (!g || !ps_link<POLY_RECORD>(s, &s->records, &s->groups, g)) return 0;
  ps_record(s, g)->flags = flags;
  return g;
}

std::int32_t poly_add(POLY_STORE* s, std::int32_t group, std::uint8_t flags) {
  if (!ps_record(s, group)) return 0;
  const std::int32_t pl = ps_take<POLY_RECORD>(s, &s->records, &s->free_records);
  // The group is looked up again because ps_take may have added to the pool it lives in.
  if (!pl || !ps_link<POLY_RECORD>(s, &s->records, &ps_record(s, group)->items, pl)) return 0;
  POLY_RECORD* r = ps_record(s, pl);
  r->flags = flags;
  r->owner = group;
  return pl;
}

std::int32_t poly_add_vertex(POLY_STORE* s, std::int32_t polyline, const D_POINT* p, double weight) {
  if (!ps_record(s, polyline)) return 0;
  const std::int32_t v = ps_take<POLY_VERTEX>(s, &s->vertices, &s->free_vertices);
  if (!v) return 0;
  POLY_RECORD* pl = ps_record(s, polyline);
  // ps_link ends the list at the new vertex, so the ring is opened for it and then closed round
  // the new last vertex.
  ps_open_ring(s, pl);
  if (!ps_link<POLY_VERTEX>(s, &s->vertices, &pl->items, v)) return 0;
  ps_close_ring(s, pl);
  POLY_VERTEX* vr = ps_vertex(s, v);
  vr->x = p->x;
  vr->y = p->y;
  vr->weight = weight;
  return polyline;
}

void poly_close(POLY_STORE* s, std::int32_t polyline) {
  POLY_RECORD* pl = ps_record(s, polyline);
  if (!pl || pl->items.count < 2) return;
  pl->flags |= POLY_CLOSED;
  ps_close_ring(s, pl);
}

std::uint8_t poly_flags(POLY_STORE* s, std::int32_t record) {
  const POLY_RECORD* r = ps_record(s, record);
  return r ? r->flags : 0;
}

std::int32_t poly_count(POLY_STORE* s, std::int32_t polyline) {
  const POLY_RECORD* r = ps_record(s, polyline);
  return r ? r->items.count : 0;
}

std::int32_t poly_first(POLY_STORE* s, std::int32_t group) {
  const POLY_RECORD* r = ps_record(s, group);
  return r ? r->items.first : 0;
}

std::int32_t poly_next(POLY_STORE* s, std::int32_t polyline) {
  const POLY_RECORD* r = ps_record(s, polyline);
  return r ? r->next : 0;
}

std::int32_t poly_vertex_first(POLY_STORE* s, std::int32_t polyline, D_POINT* p, double* weight) {
  const POLY_RECORD* r = ps_record(s, polyline);
  if (!r || !r->items.first) return 0;
  return ps_vertex_out(s, r->items.first, r->items.first, p, weight);
}

std::int32_t poly_vertex_next(POLY_STORE* s, std::int32_t vertex, D_POINT* p, double* weight) {
  const POLY_VERTEX* v = ps_vertex(s, vertex);
  // On an open polyline 0 marks the end. A closed one goes on round its ring, so a caller has to
  // stop by the count or at the vertex it began with.
  if (!v || !v->next) return 0;
  return ps_vertex_out(s, v->next, v->next, p, weight);
}

std::int32_t poly_vertex_prev(POLY_STORE* s, std::int32_t vertex, D_POINT* p, double* weight) {
  const POLY_VERTEX* v = ps_vertex(s, vertex);
  if (!v || !v->prev) return 0;
  return ps_vertex_out(s, v->prev, v->prev, p, weight);
}

std::int32_t poly_vertex_get(POLY_STORE* s, std::int32_t vertex, D_POINT* p, double* weight) {
  const POLY_VERTEX* v = ps_vertex(s, vertex);
  if (!v) return 0;
  return ps_vertex_out(s, vertex, v->next, p, weight);
}

int poly_vertex_set(POLY_STORE* s, std::int32_t vertex, const D_POINT* p, double weight) {
  POLY_VERTEX* v = ps_vertex(s, vertex);
  if (!v) return 0;
  v->x = p->x;
  v->y = p->y;
  v->weight = weight;
  return 1;
}

int poly_remove_vertex(POLY_STORE* s, std::int32_t polyline, std::int32_t vertex) {
  POLY_RECORD* pl = ps_record(s, polyline);
  if (!pl || !ps_vertex(s, vertex)) return 0;
  ps_open_ring(s, pl);
  // The vertex must belong to this polyline, since it is this list's ends and count that change.
  if (!ps_unlink<POLY_VERTEX>(s, &s->vertices, &pl->items, vertex)) return 0;
  ps_give<POLY_VERTEX>(&s->vertices, &s->free_vertices, vertex);
  // One vertex cannot form a ring, so the polyline turns open.
  if (pl->items.count <= 1) pl->flags &= static_cast<std::uint8_t>(~POLY_CLOSED);
  ps_close_ring(s, pl);
  return 1;
}

int poly_clear(POLY_STORE* s, std::int32_t polyline) {
  POLY_RECORD* pl = ps_record(s, polyline);
  if (!pl) return 0;
  ps_open_ring(s, pl);
  // Cleared after the ring is opened, as ps_open_ring does nothing without the flag. In a ring
  // left closed the last vertex would still lead back to the first, and the loop below would not
  // end at 0.
  pl->flags &= static_cast<std::uint8_t>(~POLY_CLOSED);
  while (pl->items.first) {
    const std::int32_t v = pl->items.first;
    if (!ps_unlink<POLY_VERTEX>(s, &s->vertices, &pl->items, v)) return 0;
    // Given back only after unlinking, because ps_give reuses next for the free list.
    ps_give<POLY_VERTEX>(&s->vertices, &s->free_vertices, v);
  }
  return 1;
}

int poly_delete(POLY_STORE* s, std::int32_t group, std::int32_t polyline) {
  POLY_RECORD* g = ps_record(s, group);
  if (!g || !poly_clear(s, polyline)) return 0;
  if (!ps_unlink<POLY_RECORD>(s, &s->records, &g->items, polyline)) return 0;
  ps_give<POLY_RECORD>(&s->records, &s->free_records, polyline);
  return 1;
}

std::int32_t poly_offset_group(POLY_STORE* source, POLY_STORE* destination, std::int32_t group, double d0, double d1,
                               int clip) {
  if (source->failed || destination->failed) return 0;
  const POLY_RECORD* g = ps_record(source, group);
  if (!g) return 0;
  const std::int32_t made = poly_group_add(destination, g->flags);
  // The group exists before its polylines. Those that collapse are left out, so it may stay empty,
  // and after a failure what was written remains in the destination although the answer is 0.
  if (!made) return 0;
  Poly p, result;
  bool closed = false;
  for (std::int32_t pl = g->items.first; pl; pl = poly_next(source, pl)) {
    if (!ps_read(source, pl, &p, &closed)) return 0;
    // pv_taper divides by d0, so zero is dealt with here by a cleaned copy that keeps its weights.
    if (d0 == 0) {
      if (!ps_write(destination, made, pv_clean(p, closed), closed)) return 0;
      continue;
    }
    if (p.size() == 2) {
      double nx, ny;
      if (!pv_left_normal(p[0], p[1], &nx, &ny)) continue;
      // Two points have no corner, so each end moves along the one normal by its own distance: (0,
      // 0) to (10, 0) with d0 = 1 and d1 = 3 gives (0, 1) and (10, 3). The weights hold the
      // distances themselves, and the result is open.
      const Poly seg{{p[0].x + d0 * nx, p[0].y + d0 * ny, d0}, {p[1].x + d1 * nx, p[1].y + d1 * ny, d1}};
      if (!ps_write(destination, made, seg, false)) return 0;
      continue;
    }
    if (!pv_offset_stepped(p, closed, d0, d1, clip, &result)) continue;
    if (!ps_write(destination, made, result, closed)) return 0;
  }
  // A number that fails in poly_next ends the loop just as the end of the list does, so the flags
  // are asked once more.
  return destination->failed || source->failed ? 0 : made;
}
