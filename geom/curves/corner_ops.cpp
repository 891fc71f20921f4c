/*
 * Replaces a corner of a contour by a chamfer, a rounding or a notch in two steps picked from a
 * table by the record's kind. corner_apply takes the contour apart, finds the corner and lets the
 * first step put cutting elements into a working array. These trim the two neighbours at t1 and
 * t2, after which the second step turns the same array into the replacement pieces.
 * contour_replace_between builds a new contour around them and swaps it in last, so a failure on
 * the way leaves the old one standing.
 */
#include "geom/curves/corner_ops.h"

#include <cmath>
#include <cstring>

#include "geom/curves/contour_builder.h"
#include "geom/curves/seg2d.h"

namespace {

double corner_dist(const D_POINT& a, const D_POINT& b) { return std::hypot(b.x - a.x, b.y - a.y); }
bool corner_same(const D_POINT& a, const D_POINT& b) { return corner_dist(a, b) <= geo_tolerance; }

CNT_PRIM* prim_at(const BARR* a, std::int32_t i) { return static_cast<CNT_PRIM*>(barr_at(a, i)); }

bool corner_line_or_arc(const CNT_PRIM* e) { return e->kind == CNTP_LINE || e->kind == CNTP_ARC; }

// The end point (end 1) or start point of a piece.
bool piece_end(const CNT_PRIM* p, int end, D_POINT* out) { return cntprim_end_point(p, end, out) != nullptr; }

// Leaves an empty array ready for appending, so a step must copy out the elements it still needs
// first.
void work_clear(BARR* work) {
  cnt_prim_list_free(work);
  barr_init(work, sizeof(CNT_PRIM));
}

bool work_add(BARR* work, const CNT_PRIM* p, std::uint32_t tag, std::uint8_t value) {
  CNT_PRIM q = *p;
  q.link = tag;
  q.attribute = value;
  return barr_append(work, &q) != 0;
}

// The tangent point of the circle about c on a line or arc.
bool corner_foot(const CNT_PRIM* e, const D_POINT& c, D_POINT* out) {
  if (e->kind == CNTP_LINE) {
    const D_POINT& a = e->g.line.start;
    const D_POINT& b = e->g.line.end;
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    if (l2 <= geo_tolerance * geo_tolerance) return false;
    // For a line from (0, 0) to (10, 0) and c = (4, 3), t is 40 / 100 and the foot is (4, 0). t is
    // not held to 0..1, so the foot may fall on the line's extension.
    const double t = ((c.x - a.x) * dx + (c.y - a.y) * dy) / l2;
    *out = {a.x + t * dx, a.y + t * dy, 0};
    return true;
  }
  SEG2D_CIRCLE k;
  if (!seg2d_arc_circle(e, &k)) return false;
  const double d = corner_dist(k.centre, c);
  if (d <= geo_tolerance) return false;
  *out = {k.centre.x + (c.x - k.centre.x) * k.radius / d, k.centre.y + (c.y - k.centre.y) * k.radius / d, 0};
  return true;
}

// What a first step sees. The pointers are borrowed, before and after from the primitive list, and
// the struct is built anew after each widening. The steps measure from point, the caller's point.
struct CornerCtx {
  const CONTOUR* contour;
  D_POINT point;
  const CNT_PRIM* before;
  const CNT_PRIM* after;
  const CORNER_REC* rec;
  BARR* work;
};

// First steps.
int first_cutting_lines(const CornerCtx& k) {
  D_POINT u, v;
  if (!seg2d_direction(k.before, 1, &u) || !seg2d_direction(k.after, 0, &v)) return 0;
  // The signs pick the quadrant the corner opens into. Arriving along +x and leaving along +y
  // gives -1 and +1, so with offsets 2 and 3 the corner (10, 0) puts c at (8, 3). A zero sign
  // names no quadrant and the step fails.
  const int sx = num_sign_tol(v.x - u.x, geo_tolerance);
  const int sy = num_sign_tol(v.y - u.y, geo_tolerance);
  if (!sx || !sy) return 0;
  const D_POINT c = {k.point.x + sx * k.rec->d[0], k.point.y + sy * k.rec->d[1], 0};
  D_POINT lo, hi;
  g2_bbox(k.contour->points, k.contour->point_count, &lo, &hi, 0);
  // Each line reaches one box width or height beyond the contour, so it spans the pieces it has to
  // cut. For the corner above, the first line comes up x = 8 and the second leaves along y = 3.
  const double w = hi.x - lo.x, h = hi.y - lo.y;
  D_POINT from, to;
  if (sx < 0 && sy < 0) {
    from = {hi.x + w, c.y, 0};
    to = {c.x, hi.y + h, 0};
  } else if (sx < 0) {
    from = {c.x, lo.y - h, 0};
    to = {hi.x + w, c.y, 0};
  } else if (sy < 0) {
    from = {c.x, hi.y + h, 0};
    to = {lo.x - w, c.y, 0};
  } else {
    from = {lo.x - w, c.y, 0};
    to = {c.x, lo.y - h, 0};
  }
  CNT_PRIM a, b;
  seg2d_set_line(&a, from.x, from.y, c.x, c.y);
  seg2d_set_line(&b, c.x, c.y, to.x, to.y);
  return barr_append(k.work, &a) && barr_append(k.work, &b);
}

int first_fillet_circle(const CornerCtx& k) {
  if (!corner_line_or_arc(k.before) || !corner_line_or_arc(k.after)) return 0;
  const double r = k.rec->d[0];
  int side;
  if (!(r > geo_tolerance) || !seg2d_turn_side(k.before, k.after, &side)) return 0;
  CNT_PRIM pa, pb;
  // The crossing of the two parallels is r away from both pieces, which makes it the fillet's
  // centre: for edges y = 0 and x = 10 with r = 2, the parallels y = 2 and x = 8 meet at (8, 2).
  if (!seg2d_parallel(k.before, r, side, &pa) || !seg2d_parallel(k.after, r, side, &pb)) return 0;
  D_POINT found[2];
  std::int16_t n = 0;
  cntprim_intersect(&pa, 1, &pb, 1, found, &n);
  if (n != 1) return 0;
  CNT_PRIM c;
  seg2d_set_circle(&c, found[0].x, found[0].y, r, side);
  return barr_append(k.work, &c);
}

int first_point_circle(const CornerCtx& k) {
  if (!corner_line_or_arc(k.before) || !corner_line_or_arc(k.after) || !(k.rec->d[0] > geo_tolerance)) return 0;
  // The notch runs into the corner: against the contour's turn there.
  int side = 1;
  if (!seg2d_turn_side(k.before, k.after, &side)) side = 1;
  CNT_PRIM c;
  seg2d_set_circle(&c, k.point.x, k.point.y, k.rec->d[0], side ? 0 : 1);
  return barr_append(k.work, &c);
}

// Second steps: the working array becomes the replacement.
int second_chamfer(const D_POINT* t1, const D_POINT* t2, const CORNER_REC*, BARR* work, std::uint32_t tag,
                   std::uint8_t value) {
  if (work->count != 2) return 0;
  CNT_PRIM s;
  seg2d_set_line(&s, t1->x, t1->y, t2->x, t2->y);
  work_clear(work);
  return work_add(work, &s, tag, value);
}

int second_radius(const D_POINT* t1, const D_POINT* t2, const CORNER_REC* rec, BARR* work, std::uint32_t tag,
                  std::uint8_t value) {
  if (work->count != 2) return 0;
  CNT_PRIM a, b, arc;
  seg2d_set_point(&a, t1->x, t1->y);
  seg2d_set_point(&b, t2->x, t2->y);
  // The sign of d[2] chooses the arc. The other one is built from t2 to t1 and then reversed, so
  // both travel from t1 to t2.
  const bool ccw = rec->d[2] > geo_tolerance;
  if (ccw) {
    if (!seg2d_arc_by_radius(&arc, &a, &b, rec->d[2])) return 0;
  } else {
    if (!seg2d_arc_by_radius(&arc, &b, &a, std::fabs(rec->d[2]))) return 0;
    seg2d_reverse(&arc);
  }
  work_clear(work);
  return work_add(work, &arc, tag, value);
}

int second_circle_arc(const D_POINT* t1, const D_POINT* t2, const CORNER_REC*, BARR* work, std::uint32_t tag,
                      std::uint8_t value) {
  if (work->count != 1) return 0;
  // Copied by value, because work_clear releases the array it lies in.
  const CNT_PRIM c = *prim_at(work, 0);
  if (c.kind != CNTP_CIRCLE || corner_same(*t1, *t2)) return 0;
  const D_POINT& m = c.g.circle.centre;
  const double r = c.g.circle.radius;
  const double a1 = std::atan2(t1->y - m.y, t1->x - m.x);
  // The sweep must have the sign of the circle's direction. Counter-clockwise from angle 3.0 to
  // -3.0 the difference is -6.0, and one turn added gives 0.28; half of it places the arc's middle
  // point.
  double s = std::atan2(t2->y - m.y, t2->x - m.x) - a1;
  if (c.g.circle.dir) {
    while (s <= 0) s += 2 * GEO_PI;
  } else {
    while (s >= 0) s -= 2 * GEO_PI;
  }
  const double am = a1 + s / 2;
  CNT_PRIM arc;
  seg2d_set_arc(&arc, t1->x, t1->y, t2->x, t2->y, m.x + r * std::cos(am), m.y + r * std::sin(am));
  work_clear(work);
  return work_add(work, &arc, tag, value);
}

int second_circle_line(const D_POINT* t1, const D_POINT* t2, const CORNER_REC*, BARR* work, std::uint32_t tag,
                       std::uint8_t value) {
  if (work->count != 1 || prim_at(work, 0)->kind != CNTP_CIRCLE) return 0;
  CNT_PRIM s;
  seg2d_set_line(&s, t1->x, t1->y, t2->x, t2->y);
  work_clear(work);
  return work_add(work, &s, tag, value);
}

int second_rect_notch(const D_POINT* t1, const D_POINT* t2, const CORNER_REC* rec, BARR* work, std::uint32_t tag,
                      std::uint8_t value) {
  if (work->count != 2) return 0;
  CNT_PRIM a = *prim_at(work, 0), b = *prim_at(work, 1);
  if (a.kind != CNTP_LINE || b.kind != CNTP_LINE) return 0;
  // The inner corner moves along the first line, then back along the second.
  auto shift = [rec](const D_POINT& from, const D_POINT& to, double sign, D_POINT* c) {
    const double dx = to.x - from.x, dy = to.y - from.y, l = std::hypot(dx, dy);
    if (l <= geo_tolerance) return;
    // A vertical line shifts by d[3], any other by d[2]. With these at 2 and 1, a line up to (8,
    // 3) and one leaving it along +x move the corner to (8, 5), then to (7, 5).
    const double d = std::fabs(dx) <= geo_tolerance ? rec->d[3] : rec->d[2];
    c->x += sign * d * dx / l;
    c->y += sign * d * dy / l;
  };
  D_POINT c = a.g.line.end;
  shift(a.g.line.start, a.g.line.end, 1, &c);
  shift(b.g.line.start, b.g.line.end, -1, &c);
  a.g.line.end = c;
  b.g.line.start = c;
  const bool keep_a = seg2d_set_end(&a, 0, t1) != 0;
  const bool keep_b = seg2d_set_end(&b, 1, t2) != 0;
  work_clear(work);
  if (keep_a && !work_add(work, &a, tag, value)) return 0;
  if (keep_b && !work_add(work, &b, tag, value)) return 0;
  return 1;
}

using FirstFn = int (*)(const CornerCtx&);
using SecondFn = int (*)(const D_POINT*, const D_POINT*, const CORNER_REC*, BARR*, std::uint32_t, std::uint8_t);
// One way of working a corner: a nonzero flag forbids widening in the first step, and second must
// accept what first leaves in the working array, two lines or one circle.
struct CornerRow {
  FirstFn first;
  int flag;
  SecondFn second;
};
// Indexed by the record's kind, so the order of the rows is fixed. corner_apply also tests the
// fillet's row by its number, 4.
const CornerRow kCornerRows[8] = {
    {nullptr, 1, nullptr},
    {first_cutting_lines, 0, second_chamfer},
    {first_cutting_lines, 0, corner_rounded_notch},
    {first_cutting_lines, 0, second_radius},
    {first_fillet_circle, 0, second_circle_arc},
    {first_point_circle, 0, second_circle_arc},
    {first_point_circle, 0, second_circle_line},
    {first_cutting_lines, 0, second_rect_notch},
};

// The single crossing of a contour piece with a working element; a fillet
// circle touches its pieces, so their tangent points are taken.
bool trim_point(const CNT_PRIM* piece, const CNT_PRIM* w, int tangent, D_POINT* out) {
  // At a touch, rounding can turn the one point into none or two, so an intersection cannot be
  // relied on.
  if (tangent && w->kind == CNTP_CIRCLE) return corner_foot(piece, w->g.circle.centre, out);
  D_POINT found[2];
  std::int16_t n = 0;
  cntprim_intersect(piece, 1, w, 1, found, &n);
  if (n != 1) return false;
  *out = found[0];
  return true;
}

}  // namespace

int corner_rounded_notch(const D_POINT* t1, const D_POINT* t2, const CORNER_REC* rec, BARR* work, std::uint32_t tag,
                         std::uint8_t value) {
  if (work->count != 2) return 0;
  CNT_PRIM a = *prim_at(work, 0), b = *prim_at(work, 1);
  if (a.kind != CNTP_LINE || b.kind != CNTP_LINE) return 0;
  if (!seg2d_set_end(&a, 0, t1) || !seg2d_set_end(&b, 1, t2)) return 0;
  a.link = b.link = tag;
  a.attribute = b.attribute = value;
  work_clear(work);
  CNT_PRIM arc;
  if (!(rec->d[2] > geo_tolerance) || !seg2d_fillet_arc(&a, &b, rec->d[2], &arc)) {
    // No room for the rounding: the notch stays square.
    return work_add(work, &a, tag, value) && work_add(work, &b, tag, value);
  }
  D_POINT s, e;
  seg2d_end_points(&arc, &s, &e);
  // The arc's ends become the inner ends of the sides; a side that cannot take its new end drops
  // out.
  const bool keep_a = seg2d_set_end(&a, 1, &s) != 0;
  const bool keep_b = seg2d_set_end(&b, 0, &e) != 0;
  if (keep_a && !work_add(work, &a, tag, value)) return 0;
  if (!work_add(work, &arc, tag, value)) return 0;
  if (keep_b && !work_add(work, &b, tag, value)) return 0;
  return 1;
}

int contour_replace_between(CONTOUR* c, const BARR* prims, std::int32_t first, std::int32_t last, const D_POINT* t1,
                            const D_POINT* t2, const BARR* work) {
  const std::int32_t n = prims->count;
  const bool closed = (c->flags & CNT_CLOSED) != 0;
  if (first < 0 || last < 0 || first >= n || last >= n || first == last) return 0;
  // last before first means going round the seam, which an open contour does not have.
  if (!closed && last < first) return 0;
  const double tol = geo_tolerance;
  CNT_BUILDER b;
  cntb_init(&b, 0, &c->placement, 0);
  bool ok = true;
  // A failure sticks: later additions do nothing, and ok is looked at once at the end.
  auto add = [&](const CNT_PRIM* p) {
    if (ok && !cntb_add_primitive(&b, p, tol, 0)) ok = false;
  };
  // A piece cut to end at t (end 1) or start at t; nothing when it vanishes.
  auto add_trimmed = [&](const CNT_PRIM* p, int end, const D_POINT* t) {
    D_POINT s, e;
    if (!piece_end(p, 0, &s) || !piece_end(p, 1, &e)) {
      ok = false;
      return;
    }
    if (corner_same(end ? e : s, *t)) {
      add(p);
      return;
    }
    // Cut at its far end, nothing of the piece remains, and that is no failure. This also lets a
    // spline be dropped whole, though it cannot be cut.
    if (corner_same(end ? s : e, *t)) return;
    if (p->kind != CNTP_LINE && p->kind != CNTP_ARC) {
      ok = false;
      return;
    }
    CNT_PRIM q = *p;
    if (seg2d_set_end(&q, end, t)) add(&q);
  };
  auto add_work = [&]() {
    for (std::int32_t i = 0; i < work->count; ++i) add(prim_at(work, i));
  };
  // Pieces between first and last are dropped. With five pieces, first 1 and last 3, a closed
  // contour becomes 1, work, 3, 4, 0 and an open one 0, 1, work, 3, 4.
  if (last > first) {
    if (!closed)
      for (std::int32_t i = 0; i < first; ++i) add(prim_at(prims, i));
    add_trimmed(prim_at(prims, first), 1, t1);
    add_work();
    add_trimmed(prim_at(prims, last), 0, t2);
    for (std::int32_t i = last + 1; i < n; ++i) add(prim_at(prims, i));
    if (closed)
      for (std::int32_t i = 0; i < first; ++i) add(prim_at(prims, i));
  } else {
    // Round the seam of a closed contour: start after the corner.
    add_trimmed(prim_at(prims, last), 0, t2);
    // With five pieces, first 4 and last 0, the order is 0, 1, 2, 3, 4, work, and closing joins
    // the end to the start.
    for (std::int32_t i = last + 1; i < first; ++i) add(prim_at(prims, i));
    add_trimmed(prim_at(prims, first), 1, t1);
    add_work();
  }
  if (ok && closed && !cntb_close(&b, 0, tol, 0)) ok = false;
  CONTOUR out{};
  if (!ok || !cntb_take(&b, &out, 1)) {
    if (ok) return 0;
    cntb_take(&b, nullptr, 0);
    return 0;
  }
  if (closed && !(out.flags & CNT_CLOSED)) {
    cnt_free_points(&out);
    return 0;
  }
  out.placement = c->placement;
  cnt_free_points(c);
  *c = out;
  return 1;
}

int corner_apply(const D_POINT* point, CONTOUR* c, const CORNER_REC* rec, double search, int widen, std::uint32_t tag,
                 std::uint8_t value) {
  if (rec->kind < 0 || rec->kind > 7) return 1;
  const CornerRow& row = kCornerRows[rec->kind];
  // Row 0 has no steps: nothing to do counts as success, and c has not been looked at yet.
  if (!row.first || !row.second) return 1;
  if (!c || c->contour_count != 1) return 0;
  BARR prims;
  if (!cnt_contour_prims(c, 0, &prims) || prims.count < 1) {
    cnt_prim_list_free(&prims);
    return 0;
  }
  const std::int32_t n = prims.count;
  const bool closed = (c->flags & CNT_CLOSED) != 0;
  // The nearest corner: the end of piece i (before) and the start of the next
  // (after); an open contour's ends are corners without a neighbour.
  std::int32_t before = -1, after = -1;
  double best = search;
  bool found = false;
  // Index -1 stands for the start of an open contour. Such an end can win the search and is then
  // refused, instead of a farther corner being taken in its place.
  for (std::int32_t i = -1; i < n; ++i) {
    D_POINT v;
    if (i < 0) {
      if (closed || !piece_end(prim_at(&prims, 0), 0, &v)) continue;
    } else if (!piece_end(prim_at(&prims, i), 1, &v)) {
      continue;
    }
    const double d = corner_dist(v, *point);
    // At equal distance the later corner wins, and nothing beyond search is taken.
    if (d <= best) {
      best = d;
      found = true;
      before = i;
      after = i + 1 < n ? i + 1 : (closed ? 0 : -1);
    }
  }
  BARR work;
  barr_init(&work, sizeof(CNT_PRIM));
  auto fail = [&]() {
    cnt_prim_list_free(&work);
    cnt_prim_list_free(&prims);
    return 0;
  };
  if (!found || before < 0 || after < 0 || before == after) return fail();
  auto prev = [&](std::int32_t i) { return i > 0 ? i - 1 : (closed ? n - 1 : -1); };
  auto next = [&](std::int32_t i) { return i + 1 < n ? i + 1 : (closed ? 0 : -1); };
  auto far_vertex = [&](std::int32_t i, int end, D_POINT* v) { return piece_end(prim_at(&prims, i), end, v); };
  // Widening moves the neighbours outwards, never further than the contour goes round.
  std::int32_t moves = 0;
  for (;;) {
    CornerCtx k{c, *point, prim_at(&prims, before), prim_at(&prims, after), rec, &work};
    work_clear(&work);
    if (row.first(k)) break;
    D_POINT fb, fa;
    if (!widen || row.flag || !far_vertex(before, 0, &fb) || !far_vertex(after, 1, &fa) || corner_same(fb, fa) ||
        ++moves >= n)
      return fail();
    // The side whose far vertex is nearer to the point gives way first.
    if (corner_dist(fa, *point) > corner_dist(fb, *point)) {
      before = prev(before);
    } else {
      after = next(after);
    }
    if (before < 0 || after < 0 || before == after) return fail();
  }
  const int tangent = rec->kind == 4;
  D_POINT t1, t2;
  // A neighbour that misses the first working element yields to the one further out. moves carries
  // on from the loop above, so all widening together stays below n steps.
  for (;;) {
    if (trim_point(prim_at(&prims, before), prim_at(&work, 0), tangent, &t1)) break;
    D_POINT fb;
    if (!widen || ++moves >= n || !far_vertex(before, 0, &fb) || corner_dist(fb, *point) <= search) return fail();
    before = prev(before);
    if (before < 0 || before == after) return fail();
  }
  for (;;) {
    if (trim_point(prim_at(&prims, after), prim_at(&work, work.count - 1), tangent, &t2)) break;
    D_POINT fa;
    if (!widen || ++moves >= n || !far_vertex(after, 1, &fa) || corner_dist(fa, *point) <= search) return fail();
    after = next(after);
    if (after < 0 || before == after) return fail();
  }
  // A trim point next to the far vertex takes the whole neighbour: the
  // replacement then starts (ends) at that vertex.
  D_POINT far_before, far_after;
  if (far_vertex(before, 0, &far_before) && corner_dist(t1, far_before) <= search) t1 = far_before;
  if (far_vertex(after, 1, &far_after) && corner_dist(t2, far_after) <= search) t2 = far_after;
  // The trims had to come first, because this step overwrites the cutting elements.
  if (!row.second(&t1, &t2, rec, &work, tag, value)) return fail();
  const int ok = contour_replace_between(c, &prims, before, after, &t1, &t2, &work);
  cnt_prim_list_free(&work);
  cnt_prim_list_free(&prims);
  return ok;
}
