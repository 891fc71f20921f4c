/*
 * Keeps a planar graph of lines and arcs that meet at shared nodes, and uses it to offset contours
 * and to combine them. egraph_intersect cuts the edges at their crossings, egraph_find_loops
 * chains them into loops, and select_candidates turns the loops into outer contours with holes, by
 * nesting depth and orientation. Loops traced before a cut have to be reset before tracing again.
 * Offsets pass moved elements through OffsetRun into a second graph that takes the same steps.
 * Links are indices into the graph's arrays, -1 for none, and the two mode switches are shared by
 * all graphs.
 */
#include "geom/curves/egraph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/objects/contour_ops.h"
#include "geom/curves/contour_bool.h"
#include "geom/curves/contour_builder.h"
#include "geom/curves/contour_path.h"
#include "geom/curves/seg2d.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/plane2.h"
#include "geom/kernel/vec.h"

namespace egraph_work {

constexpr double kAngleTol = 1e-4;
std::int32_t next_number = 0;
int equidistant_mode = 0;
int orientation_switch = 0;

EGRAPH_EDGE* edge(const EGRAPH* g, std::int32_t i) { return egraph_edge(g, i); }
D_POINT node_point(const EGRAPH* g, std::int32_t i) {
  const EGRAPH_NODE* n = egraph_node(g, i);
  return {n->x, n->y, 0};
}

D_POINT start_of(const CNT_PRIM& e) {
  D_POINT p{};
  cntprim_end_point(&e, 0, &p);
  return p;
}
D_POINT end_of(const CNT_PRIM& e) {
  D_POINT p{};
  cntprim_end_point(&e, 1, &p);
  return p;
}

bool usable(const CNT_PRIM& e) { return e.kind == CNTP_LINE || e.kind == CNTP_ARC; }

std::int32_t new_loop(EGRAPH* g, std::int32_t first, int closed) {
  EGRAPH_LOOP l{first, 0, 0, closed};
  if (!barr_append(&g->loops, &l)) return -1;
  return g->loops.count - 1;
}

std::int32_t append_edge(EGRAPH* g, const CNT_PRIM& e, std::int32_t a, std::int32_t b, double value,
                         const D_POINT shift[2]) {
  EGRAPH_EDGE r{};
  r.start = a;
  r.end = b;
  r.element = e;
  r.next = r.prev = r.loop = -1;
  r.value = value;
  if (shift) {
    r.shift[0] = shift[0];
    r.shift[1] = shift[1];
  }
  if (!barr_append(&g->edges, &r)) return -1;
  return g->edges.count - 1;
}

// The unit direction of travel at the start (end 0) or end (end 1).
D_POINT direction(const CNT_PRIM& e, int end) {
  D_POINT d{};
  seg2d_direction(&e, end, &d);
  g2_normalize(&d);
  return d;
}

// From the point at one end to the point one unit along the element from it.
D_POINT chord(const CNT_PRIM& e, int from_end) {
  CNT_PRIM p{};
  const D_POINT base = from_end ? end_of(e) : start_of(e);
  D_POINT d{};
  if (seg2d_point_along(&e, 1, from_end, &p)) d = {p.g.point.x - base.x, p.g.point.y - base.y, 0};
  g2_normalize(&d);
  return d;
}

double ccw_angle(const D_POINT& from, const D_POINT& to) {
  double a = std::atan2(to.y, to.x) - std::atan2(from.y, from.x);
  while (a <= -GEO_PI) a += 2 * GEO_PI;
  while (a > GEO_PI) a -= 2 * GEO_PI;
  return a;
}

double wrap(double a) { return a < 0 ? 2 * GEO_PI - std::fabs(a) : a; }

// The candidate's angle from the way back along e, in [0, 2π).
double candidate_angle(const EGRAPH* g, std::int32_t e, std::int32_t c, bool chords) {
  const CNT_PRIM& pe = edge(g, e)->element;
  const CNT_PRIM& pc = edge(g, c)->element;
  D_POINT back{}, out{};
  if (chords) {
    back = chord(pe, 1);
    out = chord(pc, 0);
  } else {
    const D_POINT d = direction(pe, 1);
    back = {-d.x, -d.y, 0};
    out = direction(pc, 0);
  }
  double a = ccw_angle(back, out);
  // An angle near 0 says the candidate leaves back along e. Where arcs touch tangentially that
  // hides which side it lies on, so the points one unit along decide.
  if (!chords && std::fabs(a) < kAngleTol) a = ccw_angle(chord(pe, 1), chord(pc, 0));
  return wrap(a);
}

// Edges of a loop from its first, in order (a cycle once).
std::vector<std::int32_t> loop_edges(const EGRAPH* g, std::int32_t loop) {
  std::vector<std::int32_t> out;
  const EGRAPH_LOOP* l = egraph_loop(g, loop);
  if (!l || l->removed || l->first < 0) return out;
  // The size limit ends the walk even when the links run into a cycle that does not contain the
  // first edge.
  for (std::int32_t e = l->first; e >= 0 && static_cast<std::int32_t>(out.size()) <= g->edges.count;
       e = edge(g, e)->next) {
    out.push_back(e);
    if (edge(g, e)->next == l->first) break;
  }
  return out;
}

// The successor of e by the choice rule; -1 when none.
std::int32_t successor(const EGRAPH* g, std::int32_t e) {
  const std::int32_t at = edge(g, e)->end;
  std::int32_t best = -1;
  for (std::int32_t j = 0; j < g->edges.count; ++j) {
    const EGRAPH_EDGE* c = edge(g, j);
    // An edge that already has a predecessor is taken, so only unlinked edges and the heads of
    // chains can follow e.
    if (j == e || c->flag != 0 || c->prev != -1 || c->start != at) continue;
    if (best < 0 || egraph_choose_next(g, e, best, j)) best = j;
  }
  return best;
}

// Stops at the chain's end or on meeting an edge that already carries the label, as a cycle brings
// it back; from itself is exempt, since it may carry the label at the start.
void relabel(EGRAPH* g, std::int32_t from, std::int32_t loop) {
  for (std::int32_t k = from, steps = 0; k >= 0 && steps <= g->edges.count; ++steps) {
    EGRAPH_EDGE* r = edge(g, k);
    if (r->loop == loop && k != from) break;
    r->loop = loop;
    k = r->next;
  }
}

// The last edge of the chain from e (e itself when it has no next).
std::int32_t chain_last(const EGRAPH* g, std::int32_t e) {
  std::int32_t k = e;
  for (std::int32_t steps = 0; edge(g, k)->next >= 0 && edge(g, k)->next != e && steps <= g->edges.count; ++steps)
    k = edge(g, k)->next;
  return k;
}

// Extends a chain from seed one successor at a time until it ends, closes, or is put in front of
// another chain. For a triangle A, B, C seeded at A, the loop is opened at B, goes on to C, takes
// in A and closes there, since A ends where B starts.
void walk(EGRAPH* g, std::int32_t seed) {
  std::int32_t e = seed;
  for (std::int32_t guard = 0; guard <= 4 * g->edges.count + 4; ++guard) {
    const std::int32_t s = successor(g, e);
    EGRAPH_EDGE* re = edge(g, e);
    if (s < 0) {
      // Nothing follows: a lone edge still gets an open loop of its own, so egraph_find_loops does
      // not seed it again.
      if (re->loop < 0) re->loop = new_loop(g, e, 0);
      return;
    }
    EGRAPH_EDGE* rs = edge(g, s);
    // The loop starts at the successor and e stays without one for now. If the chain does not come
    // round to e, egraph_find_loops seeds it again later.
    if (re->loop < 0 && rs->loop < 0) {
      rs->loop = new_loop(g, s, 0);
      e = s;
      continue;
    }
    // successor only returns an edge without a predecessor, so s heads its chain and e can go in
    // front as the new first edge.
    if (re->loop < 0) {
      re->next = s;
      rs->prev = e;
      re->loop = rs->loop;
      EGRAPH_LOOP* l = egraph_loop(g, rs->loop);
      l->first = e;
      l->closed = 0;
      return;
    }
    const std::int32_t L = re->loop;
    re->next = s;
    rs->prev = e;
    // The chain that s headed is absorbed; its loop entry stays in the array, marked removed, so
    // that loop numbers do not shift.
    if (rs->loop >= 0 && rs->loop != L) egraph_loop(g, rs->loop)->removed = 1;
    relabel(g, s, L);
    // A chain taken over goes on from its last edge.
    const std::int32_t t = chain_last(g, s);
    const std::int32_t first = egraph_loop(g, L)->first;
    if (edge(g, t)->end == edge(g, first)->start) {
      edge(g, t)->next = first;
      edge(g, first)->prev = t;
      egraph_loop(g, L)->closed = 1;
      return;
    }
    // Running into its own middle: the cycle from there becomes a loop.
    std::int32_t p = edge(g, first)->next;
    for (std::int32_t steps = 0; p >= 0 && p != s && steps <= g->edges.count; ++steps) {
      if (edge(g, p)->start == edge(g, t)->end) break;
      p = edge(g, p)->next;
    }
    if (p >= 0 && p != s && edge(g, p)->start == edge(g, t)->end) {
      const std::int32_t before = edge(g, p)->prev;
      const std::int32_t cycle = new_loop(g, p, 1);
      edge(g, t)->next = p;
      edge(g, p)->prev = t;
      for (std::int32_t k = p, steps = 0; steps <= g->edges.count; ++steps) {
        edge(g, k)->loop = cycle;
        if (k == t) break;
        k = edge(g, k)->next;
      }
      // Cuts the lead-in off before the cycle. The walk then looks for another successor for it,
      // and p is out of the choice because it now has a predecessor.
      if (before >= 0) edge(g, before)->next = -1;
      e = before >= 0 ? before : t;
      if (before < 0) return;
      continue;
    }
    e = t;
  }
}

// Position of p along the chord: 0 at the start, 1 at the end, outside that range beyond them; 0
// when the ends coincide.
double chord_param(const CNT_PRIM& e, const D_POINT& p) {
  const D_POINT a = start_of(e), b = end_of(e);
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  return l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
}

// The element moved sideways by d: a line along its right normal, an arc
// round its centre (radius + d when counter-clockwise). An arc shrinking onto
// its centre becomes a point there when asked; 0 when it cannot be offset.
}  // namespace egraph_work

int egraph_offset_element(const CNT_PRIM* ep, double d, const D_POINT* shift, int arc_to_point, CNT_PRIM* out) {
  const CNT_PRIM& e = *ep;
  const double tol = geo_tolerance;
  *out = e;
  if (e.kind == CNTP_LINE) {
    const D_POINT a = e.g.line.start, b = e.g.line.end;
    // The right normal: (0, 0) to (10, 0) gives (0, -10), so d = 2 moves the line to y = -2.
    double nx = b.y - a.y, ny = a.x - b.x;
    const double len = std::hypot(nx, ny);
    if (len <= tol) return 0;
    nx /= len;
    ny /= len;
    out->g.line.start = {a.x + d * nx, a.y + d * ny, 0};
    out->g.line.end = {b.x + d * nx, b.y + d * ny, 0};
    if (shift) {
      out->g.line.start.x += shift[0].x;
      out->g.line.start.y += shift[0].y;
      out->g.line.end.x += shift[1].x;
      out->g.line.end.y += shift[1].y;
    }
    return 1;
  }
  if (e.kind != CNTP_ARC) return 0;
  SEG2D_CIRCLE c{};
  if (!seg2d_arc_circle(&e, &c) || c.radius <= tol) return 0;
  // Radius 5 and d = 2 give 7 for a counter-clockwise arc and 3 for a clockwise one; a result
  // below zero would turn the arc inside out and is refused.
  const double r = c.radius + (c.dir ? d : -d);
  if (std::fabs(r) <= tol) {
    if (!arc_to_point) return 0;
    CNT_PRIM p{};
    p.kind = CNTP_POINT;
    p.g.point = {c.centre.x, c.centre.y, 0};
    p.link = e.link;
    p.attribute = e.attribute;
    *out = p;
    return 1;
  }
  if (r < 0) return 0;
  for (D_POINT& q : out->g.arc)
    q = {c.centre.x + (q.x - c.centre.x) * r / c.radius, c.centre.y + (q.y - c.centre.y) * r / c.radius, 0};
  return 1;
}

namespace egraph_work {

void add_out(EGRAPH* out, const CNT_PRIM& e) {
  if (usable(e)) egraph_add_element(out, &e, 1, 0);
}

// One run of offset elements with their source corners: joined and added.
// Outside the equidistant mode an element is added once its successor has
// been joined to it (joins may move its end); a closed run holds its first
// element back until the last has been joined to it.
struct OffsetRun {
  EGRAPH* out;
  double distance;
  bool closed;
  // has_prev: prev waits for its successor; prev_is_first: prev is the run's first element;
  // holding_first: first still has to be joined and added in finish.
  bool has_prev = false, prev_is_first = false, holding_first = false;
  CNT_PRIM first{}, prev{};
  D_POINT first_corner{};

  void start(const CNT_PRIM& e, const D_POINT& corner) {
    prev = e;
    has_prev = true;
    prev_is_first = true;
    holding_first = closed;
    first = e;
    first_corner = corner;
  }

  void take(const CNT_PRIM& e, const D_POINT& corner) {
    CNT_PRIM next = e;
    if (equidistant_mode) {
      // In this mode the join adds a connecting element and the elements go out at once, so finish
      // only has the closing connection to add.
      if (has_prev && !egraph_join_offsets(&prev, &next, distance, &corner, out)) return;
      add_out(out, next);
      if (!has_prev) {
        first = next;
        first_corner = corner;
      }
      prev = next;
      has_prev = true;
      return;
    }
    if (!has_prev) {
      start(next, corner);
      return;
    }
    if (!egraph_join_offsets(&prev, &next, distance, &corner, out)) {
      // The run goes on from this element as if it were the first.
      add_out(out, prev);
      // A held first element is released too, because the broken run can no longer be closed onto
      // it.
      if (holding_first && !prev_is_first) add_out(out, first);
      start(next, corner);
      holding_first = false;
      return;
    }
    // prev is the first element with its end now settled by the join; it is kept so that finish
    // can still move its start.
    if (prev_is_first && holding_first)
      first = prev;
    else
      add_out(out, prev);
    prev = next;
    prev_is_first = false;
  }

  void finish() {
    if (!has_prev) return;
    if (equidistant_mode) {
      CNT_PRIM f = first;
      if (closed) egraph_join_offsets(&prev, &f, distance, &first_corner, out);
      return;
    }
    // The closing corner moves the end of prev and the start of the first element, so both go out
    // only now. A closed run of one element has nothing to join and is added as it is.
    if (holding_first && !prev_is_first) {
      CNT_PRIM f = first;
      egraph_join_offsets(&prev, &f, distance, &first_corner, out);
      add_out(out, prev);
      add_out(out, f);
      return;
    }
    add_out(out, prev);
  }
};

void contour_of_loop_pieces(const CONTOUR* c, std::int32_t i, std::vector<CNT_PRIM>* pieces) {
  std::int32_t cursor = 0;
  CNT_PRIM p{};
  while (cursor >= 0 && cnt_next_element(c, &p, i, &cursor, nullptr, nullptr)) {
    if (usable(p)) pieces->push_back(p);
    cntprim_free(&p);
  }
}

bool has_spline(const CONTOUR* c) {
  for (std::int32_t i = 0; i < c->point_count; ++i)
    if (c->points[i].flags & CNT_PT_SPLINE) return true;
  return false;
}

// A contour as the list of its loops' pieces, spline runs flattened.
bool contour_pieces(const CONTOUR* c, std::vector<std::vector<CNT_PRIM>>* loops) {
  CONTOUR flat{};
  const CONTOUR* src = c;
  // The pieces are read from the flattened copy, so it can be freed only after the loop.
  if (has_spline(c)) {
    if (!path_flatten_curves(c, &flat)) return false;
    src = &flat;
  }
  for (std::int32_t i = 0; i < src->contour_count; ++i) {
    loops->emplace_back();
    contour_of_loop_pieces(src, i, &loops->back());
  }
  cnt_free_points(&flat);
  return true;
}

// A traced loop under selection: depth counts the closed candidates around it, cover adds their
// orientations to its own, and containers holds their positions in the vector. It owns the points
// of c until free_candidates.
struct Candidate {
  std::int32_t loop;
  CONTOUR c{};
  int orientation = 0;
  bool closed = true;
  int depth = 0;
  int cover = 0;
  bool used = false;
  std::vector<std::size_t> containers;
};

// Outer contours with their holes by depth and cover (kind 3: the parts
// covered twice), appended to the list; false when a build fails.
bool select_candidates(std::vector<Candidate>* cands, int kind, BARR* list) {
  std::vector<Candidate>& cs = *cands;
  for (std::size_t i = 0; i < cs.size(); ++i) {
    // Orientation 1 inside one other of orientation 1 gives cover 2, a part covered twice;
    // orientation -1 there gives 0, a hole in it.
    cs[i].cover = cs[i].orientation;
    if (!cs[i].closed) continue;
    for (std::size_t m = 0; m < cs.size(); ++m) {
      if (m == i || !cs[m].closed) continue;
      if (cnt_inside_region(&cs[i].c, &cs[m].c) == 1) {
        cs[i].containers.push_back(m);
        ++cs[i].depth;
        cs[i].cover += cs[m].orientation;
      }
    }
  }
  int deepest = 0;
  for (Candidate& c : cs) {
    if (c.depth == 0) {
      if (c.orientation == -1)
        c.used = true;
      else
        c.cover = 1;
    }
    deepest = std::max(deepest, c.depth);
  }
  // Kind 3 wants area covered twice, with holes that drop to 1; the other kinds want 1 and 0.
  const int outer_cover = kind == 3 ? 2 : 1, hole_cover = kind == 3 ? 1 : 0;
  for (int depth = 0; depth <= deepest; ++depth)
    for (std::size_t i = 0; i < cs.size(); ++i) {
      Candidate& c = cs[i];
      if (c.used || c.depth != depth || c.orientation != 1) continue;
      if (kind == 3 && !c.closed) continue;
      if (c.closed && c.cover != outer_cover) continue;
      CNT_BUILDER b{};
      cntb_init(&b, c.closed ? 1 : 0, nullptr, 0);
      bool ok = cntb_add_contour(&b, &c.c, nullptr) && (!c.closed || cntb_close(&b, 1, geo_tolerance, 0));
      c.used = true;
      if (c.closed)
        for (Candidate& h : cs) {
          if (!ok) break;
          // A hole belongs to the outer contour exactly one level above it, and used keeps it from
          // going into two.
          if (h.used || h.depth != depth + 1 || h.orientation != -1 || h.cover != hole_cover) continue;
          if (std::find(h.containers.begin(), h.containers.end(), i) == h.containers.end()) continue;
          ok = cntb_add_contour(&b, &h.c, nullptr) && cntb_close(&b, 1, geo_tolerance, 0);
          h.used = true;
        }
      CONTOUR r{};
      // A failed step is passed on to cntb_take as 0. A null answer ends the selection, with the
      // contours appended before it left in the list.
      if (!cntb_take(&b, &r, ok ? 1 : 0)) return false;
      // Once appended, the points belong to the list; until then they have to be freed here.
      if (!barr_append(list, &r)) {
        cnt_free_points(&r);
        return false;
      }
    }
  return true;
}

void free_candidates(std::vector<Candidate>* cs) {
  for (Candidate& c : *cs) cnt_free_points(&c.c);
}

// The traced loops as candidates: closed ones with their orientation; open
// chains (when taken) with orientation 1.
std::vector<Candidate> candidates(EGRAPH* g, bool open_too) {
  std::vector<Candidate> cs;
  for (std::int32_t l = 0; l < g->loops.count; ++l) {
    Candidate c;
    c.loop = l;
    if (!egraph_loop_contour(g, l, &c.c)) continue;
    // Read after egraph_loop_contour, which sets the flag when the links come round to the first
    // edge.
    c.closed = egraph_loop(g, l)->closed == 1;
    if (c.closed) {
      c.orientation = cnt_first_loop_sign(&c.c);
      if (c.orientation != 1 && c.orientation != -1) {
        cnt_free_points(&c.c);
        continue;
      }
    } else if (open_too) {
      c.orientation = 1;
    } else {
      cnt_free_points(&c.c);
      continue;
    }
    // The copy shares the points and takes them over, so c is not freed here.
    cs.push_back(c);
  }
  return cs;
}

}  // namespace egraph_work

void egraph_init(EGRAPH* g) {
  std::memset(g, 0, sizeof *g);
  barr_init(&g->nodes, sizeof(EGRAPH_NODE));
  barr_init(&g->edges, sizeof(EGRAPH_EDGE));
  barr_init(&g->loops, sizeof(EGRAPH_LOOP));
  g->number = egraph_work::next_number++;
}

void egraph_free(EGRAPH* g) {
  barr_free(&g->nodes);
  barr_free(&g->edges);
  barr_free(&g->loops);
  std::memset(g, 0, sizeof *g);
  g->number = -1;
}

void egraph_set_equidistant_mode(int mode) { egraph_work::equidistant_mode = mode; }
void egraph_set_orientation(int flag) { egraph_work::orientation_switch = flag; }

// Returns the first node within the tolerance in x and in y, so elements whose ends nearly meet
// share it; the node keeps the coordinates it was made with.
std::int32_t egraph_add_node(EGRAPH* g, const D_POINT* p) {
  for (std::int32_t i = 0; i < g->nodes.count; ++i) {
    const EGRAPH_NODE* n = egraph_node(g, i);
    if (std::fabs(n->x - p->x) <= geo_tolerance && std::fabs(n->y - p->y) <= geo_tolerance) return i;
  }
  EGRAPH_NODE n{};
  n.x = p->x;
  n.y = p->y;
  if (!barr_append(&g->nodes, &n)) return -1;
  return g->nodes.count - 1;
}

std::int32_t egraph_add_element(EGRAPH* g, const CNT_PRIM* e, int keep_direction, double value) {
  using namespace egraph_work;
  if (!usable(*e)) return -1;
  CNT_PRIM p = *e;
  if (!keep_direction) cntprim_reverse(&p);
  const D_POINT a = start_of(p), b = end_of(p);
  const std::int32_t na = egraph_add_node(g, &a), nb = egraph_add_node(g, &b);
  // An element whose ends fall on one node, too short or closed on itself, makes no edge.
  if (na < 0 || nb < 0 || na == nb) return -1;
  return append_edge(g, p, na, nb, value, nullptr);
}

std::int32_t egraph_add_polyline(EGRAPH* g, const D_POINT* points, std::int32_t count, int keep_direction,
                                 double value) {
  std::int32_t last = -1;
  std::int32_t from = 0;
  // from moves on only when an edge was made: a point too close to the last one is skipped and the
  // next line runs from the earlier point.
  for (std::int32_t i = 1; i < count; ++i) {
    CNT_PRIM l{};
    l.kind = CNTP_LINE;
    l.g.line = {points[from], points[i]};
    const std::int32_t e = egraph_add_element(g, &l, keep_direction, value);
    if (e >= 0) {
      last = e;
      from = i;
    }
  }
  return last;
}

int egraph_add_contour(EGRAPH* g, const CONTOUR* c) {
  std::vector<std::vector<CNT_PRIM>> loops;
  if (!egraph_work::contour_pieces(c, &loops)) return 0;
  for (const auto& l : loops)
    for (const CNT_PRIM& p : l) egraph_add_element(g, &p, 1, 0);
  return 1;
}

// Returns the edge's index, -1 on failure or -2 when the edge closes the loop. previous is the
// answer of the call before; passing -1 or -2, or an edge that ends at another node, opens a new
// loop and writes its number to loop_slot.
std::int32_t egraph_add_element_to_loop(EGRAPH* g, const CNT_PRIM* e, std::int32_t* loop_slot,
                                        std::int32_t previous, double value, const D_POINT shift[2]) {
  using namespace egraph_work;
  if (!usable(*e)) return -1;
  const D_POINT a = start_of(*e), b = end_of(*e);
  const std::int32_t na = egraph_add_node(g, &a), nb = egraph_add_node(g, &b);
  if (na < 0 || nb < 0 || na == nb) return -1;
  if (previous < 0 || edge(g, previous)->end != na) {
    const std::int32_t l = new_loop(g, -1, 0);
    if (l < 0) return -1;
    *loop_slot = l;
    previous = -1;
  }
  const std::int32_t k = append_edge(g, *e, na, nb, value, shift);
  if (k < 0) return -1;
  EGRAPH_EDGE* r = edge(g, k);
  r->loop = *loop_slot;
  EGRAPH_LOOP* l = egraph_loop(g, *loop_slot);
  if (previous >= 0) {
    edge(g, previous)->next = k;
    r->prev = previous;
  }
  if (l->first < 0) l->first = k;
  // Closing sets only the flag: the last edge's next stays -1, which is where loop_edges stops.
  if (nb == edge(g, l->first)->start && k != l->first) {
    l->closed = 1;
    return -2;
  }
  return k;
}

// Works on a validated copy and starts a new graph loop for each loop of the contour. Elements
// added before a failure stay in g.
int egraph_add_contour_values(EGRAPH* g, const CONTOUR* c, void* data,
                              double (*value_of)(const CNT_PRIM* e, void* data)) {
  CONTOUR copy{};
  if (!cnt_copy(c, &copy)) return 0;
  std::int32_t message = 0;
  if (!cnt_validate(&copy, 1, &message)) {
    cnt_free_points(&copy);
    return 0;
  }
  std::vector<std::vector<CNT_PRIM>> loops;
  const bool read = egraph_work::contour_pieces(&copy, &loops);
  cnt_free_points(&copy);
  if (!read) return 0;
  for (const auto& l : loops) {
    std::int32_t slot = -1, prev = -1;
    for (const CNT_PRIM& p : l) {
      const std::int32_t k = egraph_add_element_to_loop(g, &p, &slot, prev, value_of ? value_of(&p, data) : 0, nullptr);
      if (k == -1) return 0;
      prev = k;
    }
  }
  return 1;
}

// Values and shifts go along with the elements. slot stays -1 when the source loop is removed or
// empty, and the answer is then 0.
int egraph_copy_loop(EGRAPH* g, const EGRAPH* source, std::int32_t loop) {
  std::int32_t slot = -1, prev = -1;
  for (std::int32_t e : egraph_work::loop_edges(source, loop)) {
    const EGRAPH_EDGE* r = egraph_edge(source, e);
    const std::int32_t k = egraph_add_element_to_loop(g, &r->element, &slot, prev, r->value, r->shift);
    if (k == -1) return 0;
    prev = k;
  }
  return slot >= 0;
}

// Cuts edges at their crossings and puts a shared node there. The edge keeps the part up to the
// crossing and a new edge takes the rest; the edge count is read anew on each turn, so added
// pieces are tested too. Callers that have traced loops before must reset them, as the new pieces
// carry no links.
void egraph_intersect(EGRAPH* g) {
  using namespace egraph_work;
  const double tol = geo_tolerance;
  for (std::int32_t i = 0; i < g->edges.count; ++i)
    for (std::int32_t j = 0; j < g->edges.count; ++j) {
      if (j == i) continue;
      EGRAPH_EDGE* ei = edge(g, i);
      EGRAPH_EDGE* ej = edge(g, j);
      D_POINT ai{}, bi{}, aj{}, bj{};
      seg2d_bbox(&ei->element, &ai, &bi);
      seg2d_bbox(&ej->element, &aj, &bj);
      if (ai.x > bj.x + tol || aj.x > bi.x + tol || ai.y > bj.y + tol || aj.y > bi.y + tol) continue;
      D_POINT xs[2];
      std::int16_t n = 0;
      cntprim_intersect(&ei->element, 1, &ej->element, 1, xs, &n);
      if (n <= 0) continue;
      std::vector<D_POINT> pts(xs, xs + std::min<int>(n, 2));
      if (pts.size() == 2 &&
          seg2d_param_of_point(&ei->element, &pts[0]) > seg2d_param_of_point(&ei->element, &pts[1]))
        std::swap(pts[0], pts[1]);
      for (const D_POINT& x : pts) {
        for (std::int32_t k : {i, j}) {
          EGRAPH_EDGE* r = edge(g, k);
          const D_POINT s = node_point(g, r->start), t = node_point(g, r->end);
          if (pt2_equal_tol(&x, &s, tol) || pt2_equal_tol(&x, &t, tol)) continue;
          CNT_PRIM rest{};
          CNT_PRIM keep = r->element;
          if (!seg2d_trim_to_point(&keep, &x, &rest)) continue;
          if (keep.kind == CNTP_POINT || rest.kind == CNTP_POINT) continue;
          const std::int32_t nx = egraph_add_node(g, &x);
          if (nx < 0) continue;
          const std::int32_t old_end = r->end;
          r->element = keep;
          r->end = nx;
          // Copied first, since append_edge adds to the array that r points into.
          const double value = r->value;
          D_POINT shift[2] = {r->shift[0], r->shift[1]};
          append_edge(g, rest, nx, old_end, value, shift);
        }
      }
    }
}

void egraph_reset_loops(EGRAPH* g) {
  barr_truncate(&g->loops, 0);
  for (std::int32_t i = 0; i < g->edges.count; ++i) {
    EGRAPH_EDGE* r = egraph_edge(g, i);
    r->next = r->prev = r->loop = -1;
  }
}

// Answers 1 when c2 is the better successor of e, 0 when c1 is. The larger angle from the way back
// wins, which is the sharpest left turn: heading east, a candidate going north has 3π/2, straight
// on π and south π/2, so north is chosen. A candidate that goes straight back loses, or wins with
// the orientation switch set.
int egraph_choose_next(const EGRAPH* g, std::int32_t e, std::int32_t c1, std::int32_t c2) {
  using namespace egraph_work;
  double a1 = candidate_angle(g, e, c1, false), a2 = candidate_angle(g, e, c2, false);
  const bool lines = edge(g, c1)->element.kind == CNTP_LINE && edge(g, c2)->element.kind == CNTP_LINE;
  // Equal tangents leave arcs undecided, so their chords are compared; for two lines the chords
  // would say the same.
  if (std::fabs(a1 - a2) < kAngleTol && !lines) {
    a1 = candidate_angle(g, e, c1, true);
    a2 = candidate_angle(g, e, c2, true);
  }
  const bool back1 = a1 < kAngleTol || a1 > 2 * GEO_PI - kAngleTol, back2 = a2 < kAngleTol || a2 > 2 * GEO_PI - kAngleTol;
  if (back1) return orientation_switch ? 0 : 1;
  if (back2) return orientation_switch ? 1 : 0;
  return a2 > a1 ? 1 : 0;
}

// Seeds a walk at the first unflagged edge without a loop until there is none left. Edges that
// still carry a loop from an earlier search would not be seeded, hence egraph_reset_loops.
void egraph_find_loops(EGRAPH* g) {
  for (;;) {
    std::int32_t seed = -1;
    for (std::int32_t i = 0; i < g->edges.count && seed < 0; ++i) {
      const EGRAPH_EDGE* r = egraph_edge(g, i);
      if (r->flag == 0 && r->loop < 0) seed = i;
    }
    if (seed < 0) return;
    egraph_work::walk(g, seed);
  }
}

// The caller frees the points of out. The contour is closed only when the last edge links back to
// the first, and then the loop's closed flag is set in the graph too.
int egraph_loop_contour(EGRAPH* g, std::int32_t loop, CONTOUR* out) {
  using namespace egraph_work;
  EGRAPH_LOOP* l = egraph_loop(g, loop);
  if (!l || l->removed || l->first < 0) return 0;
  const std::vector<std::int32_t> es = loop_edges(g, loop);
  CNT_BUILDER b{};
  cntb_init(&b, 0, nullptr, 0);
  bool ok = !es.empty();
  for (std::int32_t e : es) ok = ok && cntb_add_primitive(&b, &edge(g, e)->element, geo_tolerance, 0);
  const bool round = ok && edge(g, es.back())->next == l->first;
  if (round) {
    l->closed = 1;
    ok = cntb_close(&b, 0, geo_tolerance, 0) != 0;
  }
  return cntb_take(&b, out, ok ? 1 : 0) != nullptr;
}

// Finds the lowest-numbered closed loop around p, which need not be the innermost; -1 when there
// is none.
std::int32_t egraph_loop_by_point(EGRAPH* g, const D_POINT* p) {
  for (std::int32_t l = 0; l < g->loops.count; ++l) {
    CONTOUR c{};
    if (!egraph_loop_contour(g, l, &c)) continue;
    const int inside = (c.flags & CNT_CLOSED) ? cnt_point_in_region_curved(&c, p) : -1;
    cnt_free_points(&c);
    if (inside == 1) return l;
  }
  return -1;
}

int egraph_loop_flag(const EGRAPH* g, std::int32_t loop) {
  const EGRAPH_LOOP* l = egraph_loop(g, loop);
  return l ? l->closed : 0;
}
void egraph_set_loop_flag(EGRAPH* g, std::int32_t loop, int value) {
  if (EGRAPH_LOOP* l = egraph_loop(g, loop)) l->closed = value;
}
std::int32_t egraph_loop_first(const EGRAPH* g, std::int32_t loop) {
  const EGRAPH_LOOP* l = egraph_loop(g, loop);
  return l && !l->removed ? l->first : -1;
}
void egraph_set_loop_first(EGRAPH* g, std::int32_t loop, std::int32_t edge) {
  if (EGRAPH_LOOP* l = egraph_loop(g, loop)) l->first = edge;
}

// Start with cursor -2; each 1 gives an element and moves the cursor on, to -1 after the last. A
// removed or missing loop has first edge -1 and answers 0 at once.
int egraph_loop_next_element(const EGRAPH* g, std::int32_t loop, std::int32_t* cursor, CNT_PRIM* element,
                             double* value, D_POINT shift[2]) {
  if (*cursor == -2) *cursor = egraph_loop_first(g, loop);
  if (*cursor < 0 || *cursor >= g->edges.count) return 0;
  const EGRAPH_EDGE* r = egraph_edge(g, *cursor);
  if (element) *element = r->element;
  if (value) *value = r->value;
  if (shift) {
    shift[0] = r->shift[0];
    shift[1] = r->shift[1];
  }
  *cursor = r->next == egraph_loop_first(g, loop) ? -1 : r->next;
  return 1;
}

// Closes the gap between two offset neighbours; corner is their common source point. Answers 1
// when they meet or were joined, 0 when they cannot be. Outside the equidistant mode the ends of
// prev and next may be moved; in either mode a bridging element may go into out.
int egraph_join_offsets(CNT_PRIM* prev, CNT_PRIM* next, double distance, const D_POINT* corner, EGRAPH* out) {
  using namespace egraph_work;
  const double tol = geo_tolerance;
  D_POINT pe{}, ns{};
  if (!cntprim_end_point(prev, 1, &pe) || !cntprim_end_point(next, 0, &ns)) return 0;
  if (pt2_equal_tol(&pe, &ns, tol)) return 1;
  if (equidistant_mode) {
    double la, lb, lc;
    // When the corner lies on the line through both ends, an arc round it could go to either side;
    // seg2d_connect settles that case.
    const bool off_line = !line2_from_points(&pe, &ns, &la, &lb, &lc) ||
                          std::fabs(la * corner->x + lb * corner->y + lc) / std::hypot(la, lb) > tol;
    CNT_PRIM c{};
    if (off_line) {
      const double r = std::hypot(pe.x - corner->x, pe.y - corner->y);
      const double a0 = std::atan2(pe.y - corner->y, pe.x - corner->x);
      double sweep = std::atan2(ns.y - corner->y, ns.x - corner->x) - a0;
      while (sweep <= -GEO_PI) sweep += 2 * GEO_PI;
      while (sweep > GEO_PI) sweep -= 2 * GEO_PI;
      // Corner (0, 0) with ends (2, 0) and (0, 2): a0 = 0, sweep = π/2, so the arc's middle point
      // is at 45 degrees, about (1.414, 1.414).
      const double am = a0 + sweep / 2;
      seg2d_set_arc(&c, pe.x, pe.y, ns.x, ns.y, corner->x + r * std::cos(am), corner->y + r * std::sin(am));
    } else if (!seg2d_connect(&c, prev, next, distance, nullptr)) {
      return 0;
    }
    add_out(out, c);
    return 1;
  }
  D_POINT xs[2];
  std::int16_t n = 0;
  cntprim_intersect(prev, 0, next, 0, xs, &n);
  if (n > 0) {
    int bp = 0, bn = 0;
    for (int k = 1; k < std::min<int>(n, 2); ++k) {
      if (std::fabs(chord_param(*prev, xs[k]) - 1) < std::fabs(chord_param(*prev, xs[bp]) - 1)) bp = k;
      if (std::fabs(chord_param(*next, xs[k])) < std::fabs(chord_param(*next, xs[bn]))) bn = k;
    }
    // Accepted only when one crossing is the nearest to both ends and leaves each element some
    // length. Lines (0, -2) to (10, -2) and (12, 0) to (12, 10) cross at (12, -2), at 1.2 along
    // prev and -0.2 along next, so both are extended to it.
    if (bp == bn && chord_param(*prev, xs[bp]) > 0 && chord_param(*next, xs[bn]) < 1) {
      seg2d_set_end(prev, 1, &xs[bp]);
      seg2d_set_end(next, 0, &xs[bp]);
      return 1;
    }
  }
  CNT_PRIM l{};
  l.kind = CNTP_LINE;
  l.g.line = {pe, ns};
  add_out(out, l);
  return 1;
}

// Whether runs close follows from the contour's flags, for all its loops alike. The joins follow
// the mode that egraph_set_equidistant_mode or egraph_offset_loops last set.
void egraph_offset_contour(EGRAPH* g, const CONTOUR* c, double distance) {
  using namespace egraph_work;
  std::vector<std::vector<CNT_PRIM>> loops;
  if (!contour_pieces(c, &loops)) return;
  const bool closed = (c->flags & (CNT_CLOSED | CNT_REGION)) != 0;
  for (const auto& l : loops) {
    OffsetRun run{g, distance, closed};
    for (const CNT_PRIM& p : l) {
      CNT_PRIM o{};
      if (!egraph_offset_element(&p, distance, nullptr, 1, &o)) continue;
      if (o.kind == CNTP_POINT) {
        // An arc shrunk onto its centre: a point element there, nothing to join.
        continue;
      }
      run.take(o, start_of(p));
    }
    run.finish();
  }
}

void egraph_offset_loops(EGRAPH* g, EGRAPH* out) {
  using namespace egraph_work;
  // The mode stays off after the call; it is not put back.
  equidistant_mode = 0;
  for (std::int32_t l = 0; l < g->loops.count; ++l) {
    const EGRAPH_LOOP* rl = egraph_loop(g, l);
    if (rl->removed) continue;
    OffsetRun run{out, 0, rl->closed == 1};
    for (std::int32_t e : loop_edges(g, l)) {
      const EGRAPH_EDGE* r = edge(g, e);
      CNT_PRIM o{};
      // The shift applies to lines only. An arc that shrinks onto or past its centre is left out,
      // and its neighbours are joined to each other.
      if (!egraph_offset_element(&r->element, r->value, r->element.kind == CNTP_LINE ? r->shift : nullptr, 0, &o))
        continue;
      run.distance = r->value;
      run.take(o, start_of(r->element));
    }
    run.finish();
  }
}

// Alters g: its edges are cut and its loops traced anew. Open chains are taken too and come out as
// open contours.
int egraph_result_contours(EGRAPH* g, BARR* list) {
  using namespace egraph_work;
  if (list->element_size == 0) barr_init(list, sizeof(CONTOUR));
  egraph_intersect(g);
  egraph_reset_loops(g);
  egraph_find_loops(g);
  std::vector<Candidate> cs = candidates(g, true);
  const bool ok = select_candidates(&cs, 2, list);
  free_candidates(&cs);
  return ok ? 1 : 0;
}

// g has to hold traced loops and is not changed, as the loop is copied into a graph of its own.
int egraph_offset_loop(EGRAPH* g, std::int32_t loop, BARR* list) {
  EGRAPH one, off;
  egraph_init(&one);
  egraph_init(&off);
  int ok = egraph_copy_loop(&one, g, loop);
  if (ok) {
    egraph_offset_loops(&one, &off);
    ok = egraph_result_contours(&off, list);
  }
  egraph_free(&one);
  egraph_free(&off);
  return ok;
}

// Offsets source by its edges' own values and adds the result to g. source is cut and traced in
// place; g's loops are rebuilt only on success.
int egraph_offset(EGRAPH* g, EGRAPH* source) {
  egraph_intersect(source);
  egraph_reset_loops(source);
  egraph_find_loops(source);
  EGRAPH off;
  egraph_init(&off);
  egraph_offset_loops(source, &off);
  BARR list{};
  barr_init(&list, sizeof(CONTOUR));
  int ok = egraph_result_contours(&off, &list);
  for (std::int32_t i = 0; ok && i < list.count; ++i) ok = egraph_add_contour(g, static_cast<CONTOUR*>(barr_at(&list, i)));
  cnt_list_free_points(&list);
  barr_free(&list);
  egraph_free(&off);
  if (ok) {
    egraph_reset_loops(g);
    egraph_find_loops(g);
  }
  return ok;
}

// Orients copies of a and b and appends the combined contours to list. The graph is used only when
// the boxes overlap: apart, kind 3 yields nothing, kind 2 both contours, and any other kind the
// first alone.
int egraph_contour_boolean(const CONTOUR* a, const CONTOUR* b, BARR* list, int kind, int check_a, int check_b) {
  using namespace egraph_work;
  if (list->element_size == 0) barr_init(list, sizeof(CONTOUR));
  CONTOUR ca{}, cb{};
  std::int32_t message = 0;
  int code = EGRAPH_DONE;
  if (!cnt_copy(a, &ca) || (check_a && !cnt_validate(&ca, 1, &message)) || !cnt_orient_for_boolean(&ca, 1, kind))
    code = EGRAPH_BAD_A;
  else if (!cnt_copy(b, &cb) || (check_b && !cnt_validate(&cb, 1, &message)) || !cnt_orient_for_boolean(&cb, 2, kind))
    code = EGRAPH_BAD_B;
  if (code == EGRAPH_DONE && !cnt_boxes_overlap(&ca, &cb)) {
    if (kind == 3) {
      code = EGRAPH_NOTHING;
    } else {
      CONTOUR x{};
      if (cnt_copy(&ca, &x)) barr_append(list, &x);
      if (kind == 2 && cnt_copy(&cb, &x)) barr_append(list, &x);
    }
  } else if (code == EGRAPH_DONE) {
    EGRAPH g;
    egraph_init(&g);
    if (!egraph_add_contour(&g, &ca) || !egraph_add_contour(&g, &cb)) {
      code = EGRAPH_FAILED;
    } else {
      // No reset is needed here, because the graph's edges are all new and unlinked.
      egraph_intersect(&g);
      egraph_find_loops(&g);
      std::vector<Candidate> cs = candidates(&g, false);
      const std::int32_t before = list->count;
      if (!select_candidates(&cs, kind, list)) code = EGRAPH_FAILED;
      else if (list->count == before) code = EGRAPH_NOTHING;
      free_candidates(&cs);
    }
    egraph_free(&g);
  }
  cnt_free_points(&ca);
  cnt_free_points(&cb);
  return code;
}

namespace egraph_work {

void* seam_copy(const void* contour) {
  if (!contour) return nullptr;
  auto* c = static_cast<CONTOUR*>(std::calloc(1, sizeof(CONTOUR)));
  if (c && !cnt_copy(static_cast<const CONTOUR*>(contour), c)) {
    std::free(c);
    return nullptr;
  }
  return c;
}

void seam_free_work(void* work) {
  if (!work) return;
  cnt_free_points(static_cast<CONTOUR*>(work));
  std::free(work);
}

void* seam_offset_graph(const void* work, double distance) {
  auto* g = static_cast<EGRAPH*>(std::calloc(1, sizeof(EGRAPH)));
  if (!g) return nullptr;
  egraph_init(g);
  egraph_offset_contour(g, static_cast<const CONTOUR*>(work), distance);
  return g;
}

void seam_free_graph(void* graph) {
  if (!graph) return;
  egraph_free(static_cast<EGRAPH*>(graph));
  std::free(graph);
}

// The graph's result contours appended to the output list; the count added.
int seam_write_graph(void* graph, void* output) {
  auto* list = static_cast<BARR*>(output);
  int written = 0;
  if (list) {
    const std::int32_t before = list->element_size ? list->count : 0;
    if (egraph_result_contours(static_cast<EGRAPH*>(graph), list)) written = list->count - before;
  }
  // The graph is used up here in either case and must not be freed again by the caller.
  seam_free_graph(graph);
  return written;
}

}  // namespace egraph_work

void egraph_contour_seams_install() {
  contour_seams.copy = &egraph_work::seam_copy;
  contour_seams.offset_graph = &egraph_work::seam_offset_graph;
  contour_seams.write_graph = &egraph_work::seam_write_graph;
  contour_seams.free_work = &egraph_work::seam_free_work;
  contour_seams.free_graph = &egraph_work::seam_free_graph;
}

// Clears only the slots that still hold these functions, so that routines installed since by
// someone else stay.
void egraph_contour_seams_remove() {
  if (contour_seams.copy == &egraph_work::seam_copy) contour_seams.copy = nullptr;
  if (contour_seams.offset_graph == &egraph_work::seam_offset_graph) contour_seams.offset_graph = nullptr;
  if (contour_seams.write_graph == &egraph_work::seam_write_graph) contour_seams.write_graph = nullptr;
  if (contour_seams.free_work == &egraph_work::seam_free_work) contour_seams.free_work = nullptr;
  if (contour_seams.free_graph == &egraph_work::seam_free_graph) contour_seams.free_graph = nullptr;
}
