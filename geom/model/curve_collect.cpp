/*
 * Turns curve objects into a run of flagged points, and swept contour elements into records of a
 * stream. For the points, a walk calls one collector for each curve type, and all of them append
 * through the shared state behind g_collect, which is set only while a walk runs. The first_point
 * mark in that state lets the first piece write its start, while later lines, arcs and splines
 * rely on the end already written. Each collector applies the walk's transform and follows its
 * reversed bit. The sweep part works without that state: it writes an element in two placements
 * together with the lines joining them.
 */
#include "geom/model/curve_collect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geom/curves/contour_path.h"
#include "geom/curves/contour_prim.h"
#include "geom/curves/curve_eval.h"
#include "geom/curves/curve_sample.h"
#include "geom/kernel/arc_frame.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"

namespace {

// Walk flag word bits: the piece runs backwards; its start and end are edges.
constexpr std::uint16_t kWalkReversed = 0x20;
constexpr std::uint16_t kStartEdge = 0x40;
constexpr std::uint16_t kEndEdge = 0x80;

struct CollectState {
  BARR* points;
  double tolerance;
  int first_point;  // the next piece writes its start
};
CollectState* g_collect = nullptr;

bool collect_add(const D_POINT& p, std::uint16_t flags) {
  CURVE_PT r;
  r.p = p;
  r.flags = flags;
  r.zero = 0;
  return barr_append(g_collect->points, &r) != 0;
}

D_POINT collect_map(const OMOD_WALK* w, const D_POINT& p) {
  if (!w->transform) return p;
  D_POINT q;
  mat4_xform_point(w->transform, &p, &q);
  return q;
}

bool last_point(D_POINT* out) {
  const BARR* a = g_collect->points;
  if (a->count < 1) return false;
  // The copy reads the head of the record, so it relies on p being the first field of CURVE_PT.
  std::memcpy(out, barr_at(a, a->count - 1), sizeof *out);
  return true;
}

// The edge flags of the piece's start and end in walk order.
void collect_edges(const OMOD_WALK* w, bool* start_edge, bool* end_edge) {
  // A reversed piece is entered at its own end, so the two bits change places: with 0x20 and 0x80
  // set, the start in walk order is the edge and the end is not.
  const bool rev = (w->flag_word & kWalkReversed) != 0;
  *start_edge = (w->flag_word & (rev ? kEndEdge : kStartEdge)) != 0;
  *end_edge = (w->flag_word & (rev ? kStartEdge : kEndEdge)) != 0;
}

bool collect_line(const D_POINT& a0, const D_POINT& b0, OMOD_WALK* w) {
  const bool rev = (w->flag_word & kWalkReversed) != 0;
  bool se, ee;
  collect_edges(w, &se, &ee);
  const D_POINT a = collect_map(w, rev ? b0 : a0), b = collect_map(w, rev ? a0 : b0);
  if (g_collect->first_point) {
    if (!collect_add(a, se ? CURVE_PT_EDGE : CURVE_PT_END)) return false;
    g_collect->first_point = 0;
  }
  const double len = vec3_distance(&a, &b);
  if (curves_state.curve_max_step > 0 && len > curves_state.curve_max_step) {
    // One more than the whole quotient keeps every step within the limit: length 10 with a maximum
    // of 4 gives m = 3 and inner points at 1/3 and 2/3.
    const int m = static_cast<int>(len / curves_state.curve_max_step) + 1;
    for (int i = 1; i < m; ++i) {
      D_POINT p;
      vec3_lerp(&a, &b, static_cast<double>(i) / m, &p);
      if (!collect_add(p, CURVE_PT_INNER)) return false;
    }
  }
  return collect_add(b, ee ? CURVE_PT_EDGE : CURVE_PT_END);
}

bool collect_circle(const CIRCLE_DATA* c, OMOD_WALK* w) {
  ARC_EVAL e;
  int n = arc_local_matrix(&e, c, 0, curves_state.curve_sample_step);
  if (n < 1) return false;
  // Rounded up to a multiple of 4 so that the quarter points fall on samples and n / 4 is never 0:
  // 10 becomes 12, with quarters at every third point.
  n = (n + 3) / 4 * 4;
  const bool rev = (w->flag_word & kWalkReversed) != 0;
  // Both i = 0 and i = n are written, so the circle's start appears twice and closes the run;
  // unlike an arc, it is written even after an earlier piece.
  for (int i = 0; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    D_POINT p;
    arc_point_at(&e, rev ? 1 - t : t, &p);
    const std::uint16_t f = CURVE_PT_INNER | (i % (n / 4) == 0 ? CURVE_PT_QUARTER : 0);
    if (!collect_add(collect_map(w, p), f)) return false;
  }
  g_collect->first_point = 0;
  return true;
}

bool collect_arc(const ARC_DATA* a, OMOD_WALK* w) {
  // A sweep this close to zero is collected as the straight line between the stored end points.
  if (std::fabs(a->sweep) < 1e-6) return collect_line(a->start, a->end, w);
  ARC_EVAL e;
  const int n = arc_local_matrix(&e, a, 1, curves_state.curve_sample_step);
  if (n < 1) return false;
  // At least 1, because the value is a divisor below and n may be less than 4.
  const int quarter = std::max(n / 4, 1);
  const bool rev = (w->flag_word & kWalkReversed) != 0;
  bool se, ee;
  collect_edges(w, &se, &ee);
  for (int i = 0; i <= n; ++i) {
    if (i == 0 && !g_collect->first_point) continue;
    const double t = static_cast<double>(i) / n;
    D_POINT p;
    arc_point_at(&e, rev ? 1 - t : t, &p);
    std::uint16_t f = CURVE_PT_INNER;
    if (i == 0) f = se ? CURVE_PT_EDGE : CURVE_PT_END;
    if (i == n) f = ee ? CURVE_PT_EDGE : CURVE_PT_END;
    // Quarters counted from the arc's own start, whichever way it is walked.
    if ((rev ? n - i : i) % quarter == 0) f |= CURVE_PT_QUARTER;
    if (!collect_add(collect_map(w, p), f)) return false;
  }
  g_collect->first_point = 0;
  return true;
}

bool collect_spline(const SPLINE_DATA* d, OMOD_WALK* w) {
  SPLINE s;
  if (!spline_from_object_data(d, &s)) return false;
  const bool rational = (s.flags & SPL_RATIONAL) != 0;
  const bool rev = (w->flag_word & kWalkReversed) != 0;
  bool se, ee;
  collect_edges(w, &se, &ee);
  // The ends of a rational spline count as edges whatever the walk's flags say.
  if (rational) se = ee = true;
  bool ok = true;
  D_POINT p;
  // This call sets up the walk and gives its first point, so it must precede spline_walk_next.
  if (!spline_walk_all(&s, 0.2, rev ? 1 : 0, &p)) {
    spline_free(&s);
    return false;
  }
  auto add_new = [&](const D_POINT& q, std::uint16_t f) {
    D_POINT prev;
    // A point within tolerance of the last one is dropped and still counts as success, so the walk
    // goes on.
    if (last_point(&prev) && vec3_equal_tol(&prev, &q, geo_tolerance)) return true;
    return collect_add(q, f);
  };
  if (g_collect->first_point) {
    ok = collect_add(collect_map(w, p), se ? CURVE_PT_EDGE : CURVE_PT_END);
    g_collect->first_point = 0;
  }
  int span_end = 0;
  while (ok && spline_walk_next(&s, &p, &span_end))
    ok = add_new(collect_map(w, p), CURVE_PT_INNER | (span_end ? CURVE_PT_QUARTER : 0));
  spline_free(&s);
  if (ok && g_collect->points->count > 0) {
    // Which sample is the last is known only after the walk, so its flags are replaced here by
    // those of the piece's end.
    auto* r = static_cast<CURVE_PT*>(barr_at(g_collect->points, g_collect->points->count - 1));
    r->flags = ee ? CURVE_PT_EDGE : CURVE_PT_END;
  }
  return ok;
}

bool collect_polyline(const CONTOUR* c, OMOD_WALK* w) {
  const double saved = curves_state.curve_sample_step;
  // The sampling step is shared by all curves, so the caller's tolerance replaces it only for this
  // polyline. A failure below leaves the loop by break, not by return, so that the old step is
  // restored.
  if (g_collect->tolerance > 0) curves_state.curve_sample_step = g_collect->tolerance;
  const bool rev = (w->flag_word & kWalkReversed) != 0;
  bool ok = true;
  for (std::int32_t loop = 0; ok && loop < c->contour_count; ++loop) {
    BARR chain;
    std::memset(&chain, 0, sizeof chain);
    if (!path_collect_segments(c, loop, &chain, 0)) {
      barr_free(&chain);
      ok = false;
      break;
    }
    const std::int32_t n = chain.count;
    for (std::int32_t k = 0; ok && k < n; ++k) {
      const auto* q = static_cast<const CHAIN_PT*>(barr_at(&chain, rev ? n - 1 - k : k));
      // The walk's transform already holds the contour's placement.
      D_POINT p;
      std::memcpy(&p, &q->p, sizeof p);
      // Only the first loop can share its start with the piece before; later loops are separate
      // contours and keep theirs.
      if (k == 0 && !g_collect->first_point && loop == 0) continue;
      ok = collect_add(collect_map(w, p), (q->mark & 3) == CHAIN_SAMPLE ? CURVE_PT_INNER : CURVE_PT_END);
    }
    barr_free(&chain);
    g_collect->first_point = 0;
  }
  curves_state.curve_sample_step = saved;
  return ok;
}

int collect_element(ENT_HEADER* object, OMOD_WALK* w) {
  const void* data = ent_data(object);
  bool ok = true;
  switch (w->type) {
    case OT_LINE: {
      const auto* l = static_cast<const LINE_DATA*>(data);
      ok = collect_line(l->start, l->end, w);
      break;
    }
    case OT_CIRCLE:
      ok = collect_circle(static_cast<const CIRCLE_DATA*>(data), w);
      break;
    case OT_ARC:
      ok = collect_arc(static_cast<const ARC_DATA*>(data), w);
      break;
    case OT_SPLINE:
      ok = collect_spline(static_cast<const SPLINE_DATA*>(data), w);
      break;
    case OT_POLYLINE:
      ok = collect_polyline(static_cast<const CONTOUR*>(data), w);
      break;
    // Other types add no points and do not stop the walk.
    default:
      break;
  }
  return ok ? 1 : 0;
}

}  // namespace

int obj_collect_curves(BARR* points, ENT_HEADER* object, double tolerance) {
  // The array is set up before the null test, so the caller can free it after a failure too.
  barr_init(points, sizeof(CURVE_PT));
  if (!object) return 0;
  CollectState state{points, tolerance, 1};
  // The previous state is put back after the walk, so a collection started inside another one does
  // not disturb it.
  CollectState* saved = g_collect;
  g_collect = &state;
  OMOD_WALK w;
  omod_walk_init(&w);
  w.element = &collect_element;
  const int r = omod_walk_object(object, &w);
  g_collect = saved;
  // After a failed walk the partial points are dropped and the array is set up again, leaving it
  // empty but usable.
  if (r != 1 && r != 3) {
    barr_free(points);
    barr_init(points, sizeof(CURVE_PT));
    return 0;
  }
  // A run that comes back to its start closes exactly there.
  if (points->count > 2) {
    auto* first = static_cast<CURVE_PT*>(barr_at(points, 0));
    auto* last = static_cast<CURVE_PT*>(barr_at(points, points->count - 1));
    D_POINT a, b;
    std::memcpy(&a, &first->p, sizeof a);
    std::memcpy(&b, &last->p, sizeof b);
    if (vec3_equal_tol(&a, &b, geo_tolerance)) std::memcpy(&last->p, &a, sizeof a);
  }
  return 1;
}

namespace {

bool put_item(BSTREAM* s, std::int32_t* counter, int type, const void* data, std::size_t size) {
  // The payload has a fixed size: shorter data is padded with zeros, longer data is cut.
  std::uint8_t payload[BSTREAM_RECORD_PAYLOAD] = {};
  std::memcpy(payload, data, std::min(size, sizeof payload));
  return bstream_put_record(s, counter, omod_table.codes[type], payload, 0, 0, 1.0f, 0) != 0;
}

// Each end has its own matrix, so one call can draw an edge within a placement (ma equal to mb) or
// join the two placements.
bool put_line(BSTREAM* s, std::int32_t* counter, const MAT4* ma, const D_POINT& a, const MAT4* mb, const D_POINT& b) {
  LINE_DATA l;
  mat4_xform_point(ma, &a, &l.start);
  mat4_xform_point(mb, &b, &l.end);
  return put_item(s, counter, OT_LINE, &l, sizeof l);
}

}  // namespace

int frame_add_swept_element(std::int32_t kind, const void* data, BSTREAM* stream, std::int32_t* counter,
                            const MAT4* a, const MAT4* b, int mirror) {
  GEO_ELEM g;
  geo_elem_clear(&g);
  if (!cntprim_to_geo_elem(kind, static_cast<const CNT_PRIM*>(data), &g.type, g.data.bytes)) return 0;
  bool ok = true;
  switch (g.type) {
    case GEO_KIND_LINE: {
      const LINE_DATA& l = g.data.line;
      LINE_DATA lb, la;
      mat4_xform_point(b, &l.start, &lb.start);
      mat4_xform_point(b, &l.end, &lb.end);
      mat4_xform_point(a, &l.start, &la.start);
      mat4_xform_point(a, &l.end, &la.end);
      // The line in both placements and the two lines joining its ends give the four sides of the
      // swept face.
      ok = put_item(stream, counter, OT_LINE, &lb, sizeof lb) && put_item(stream, counter, OT_LINE, &la, sizeof la) &&
           put_line(stream, counter, b, l.start, a, l.start) && put_line(stream, counter, b, l.end, a, l.end);
      break;
    }
    case GEO_KIND_ARC: {
      ARC_DATA arc = g.data.arc;
      // The sweep is negated before the copies are made, so both placements get the same mirrored
      // arc. The joining lines use the untransformed arc, because put_line applies the matrices
      // itself.
      if (mirror) arc.sweep = -arc.sweep;
      ARC_DATA ab = arc, aa = arc;
      ok = arc_record_transform(&ab, b, 1) && arc_record_transform(&aa, a, 1) &&
           put_item(stream, counter, OT_ARC, &ab, sizeof ab) && put_item(stream, counter, OT_ARC, &aa, sizeof aa) &&
           put_line(stream, counter, b, arc.start, a, arc.start) && put_line(stream, counter, b, arc.end, a, arc.end);
      break;
    }
    case GEO_KIND_SPLINE: {
      SPLINE s;
      if (!spline_from_object_data(&g.data.spline, &s)) {
        ok = false;
        break;
      }
      D_POINT v, next;
      // The first joining line is drawn at the spline's start; each step then adds a chord in both
      // placements, and v, by then the last point, gives the closing one.
      ok = spline_walk_all(&s, 0.2, 0, &v) && put_line(stream, counter, b, v, a, v);
      int span_end;
      while (ok && spline_walk_next(&s, &next, &span_end)) {
        ok = put_line(stream, counter, b, v, b, next) && put_line(stream, counter, a, v, a, next);
        v = next;
      }
      ok = ok && put_line(stream, counter, b, v, a, v);
      spline_free(&s);
      break;
    }
    // Other kinds write nothing and still return 1.
    default:
      break;
  }
  geo_elem_free(&g);
  return ok ? 1 : 0;
}
