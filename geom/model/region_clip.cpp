/*
 * Cuts lines, arcs, circles and splines at the boundary of a plane region and keeps the pieces on
 * the side asked for. Each worker rebuilds the region's boundary pieces in the region's own plane,
 * crosses the curve with them there, and turns the hits into positions along the curve. Without an
 * output list it stops at that point and records the cut points. Otherwise it walks the sorted
 * positions, classifies the middle of each stretch between neighbours, and emits the stretches
 * that the mode keeps. The middle decides for the whole stretch because the boundary is only met
 * at cuts.
 */
#include "geom/model/region_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/curves/contour_prim.h"
#include "geom/curves/curve_sample.h"
#include "geom/curves/spline.h"
#include "geom/curves/spline_restructure.h"
#include "geom/kernel/arc_frame.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"

namespace {

// The region's pieces in its own plane and the matrices to and from it.
struct rc_Region {
  // Borrowed, not copied: rc_classify reads the contour through it, so the caller's region must
  // outlive this object.
  const CONTOUR* c = nullptr;
  MAT4 to_plane{}, to_world{};
  std::vector<CNT_PRIM> prims;
  bool ok = false;

  // Any early return leaves ok false, and the callers test ok before they use the matrices or
  // pieces.
  explicit rc_Region(const CONTOUR* region) : c(region) {
    if (!region || region->point_count < 2 || region->contour_count < 1) return;
    to_world = region->placement;
    if (!mat4_invert(&to_world, &to_plane)) return;
    for (std::int32_t i = 0; i < region->contour_count; ++i) {
      BARR list{};
      if (!cnt_contour_prims(region, i, &list)) {
        // The failed list still owns what it holds, while release() frees the pieces already taken
        // over from earlier contours, so nothing is freed twice.
        cnt_prim_list_free(&list);
        release();
        return;
      }
      for (std::int32_t k = 0; k < list.count; ++k) {
        CNT_PRIM p;
        std::memcpy(&p, barr_at(&list, k), sizeof p);
        prims.push_back(p);  // owns the spline pieces now
      }
      // Frees the array alone. The spline pieces inside now belong to the copies in prims, so
      // cnt_prim_list_free here would leave those dangling.
      barr_free(&list);
    }
    ok = true;
  }
  ~rc_Region() { release(); }
  // A copy would hold the same spline pieces and free them a second time.
  rc_Region(const rc_Region&) = delete;
  rc_Region& operator=(const rc_Region&) = delete;
  void release() {
    for (CNT_PRIM& p : prims) cntprim_free(&p);
    // Emptying the list makes a second call harmless: the destructor runs release() again after a
    // failed constructor.
    prims.clear();
  }
  D_POINT local(const D_POINT& p) const {
    D_POINT q;
    mat4_xform_point(&to_plane, &p, &q);
    return q;
  }
  D_POINT world(const D_POINT& p) const {
    D_POINT q;
    mat4_xform_point(&to_world, &p, &q);
    return q;
  }
  // Every crossing of the primitive with the boundary, in the plane, and
  // the boundary's piece ends that lie on it (a curve running along an edge
  // or through a corner crosses nothing there but is still cut).
  bool crossings(const CNT_PRIM& curve, std::vector<D_POINT>* out) const {
    for (const CNT_PRIM& b : prims) {
      if (b.kind == CNTP_POINT) continue;
      D_POINT hit[2];
      std::int16_t n = 0;
      if (b.kind == CNTP_SPLINE) {
        if (!spline_run_crossings(curve, b, out)) return false;
      } else if (cntprim_intersect(&curve, 1, &b, 1, hit, &n)) {
        for (int k = 0; k < n && k < 2; ++k) out->push_back({hit[k].x, hit[k].y, 0});
      }
      // A corner can be reported several times, by the intersection and by both pieces that meet
      // there. The list is unsorted and may hold repeats, which the clipping workers skip or merge
      // later.
      for (int end = 0; end < 2; ++end) {
        D_POINT e;
        if (cntprim_end_point(&b, end, &e) && cntprim_point_on(&e, &curve, geo_tolerance))
          out->push_back({e.x, e.y, 0});
      }
    }
    return true;
  }
  // A spline run of the boundary as its control polygon's Bézier pieces
  // flattened into chords.
  static bool spline_run_crossings(const CNT_PRIM& curve, const CNT_PRIM& run, std::vector<D_POINT>* out) {
    // Step 0 only sets the first point, so each Bézier piece gives 32 chords from 33 points.
    constexpr int kSteps = 32;
    for (std::int32_t i = 0; i < run.g.spline.pieces.count; ++i) {
      const auto* piece = static_cast<const BEZIER_PIECE*>(barr_at(&run.g.spline.pieces, i));
      D_POINT prev{};
      for (int s = 0; s <= kSteps; ++s) {
        D_POINT p;
        bezier_piece_point(piece, static_cast<double>(s) / kSteps, &p);
        const D_POINT cur{p.x, p.y, 0};
        if (s > 0) {
          CNT_PRIM chord{};
          chord.kind = CNTP_LINE;
          chord.g.line.start = prev;
          chord.g.line.end = cur;
          D_POINT hit[2];
          std::int16_t n = 0;
          if (cntprim_intersect(&curve, 1, &chord, 1, hit, &n))
            for (int k = 0; k < n && k < 2; ++k) out->push_back({hit[k].x, hit[k].y, 0});
        }
        prev = cur;
      }
    }
    return true;
  }
};

// Dropping the height above the plane is what makes the region act as a prism: a point far above
// the region gets the class of its foot.
int rc_classify(const rc_Region& r, const D_POINT& world_point, std::int32_t* cls) {
  const D_POINT q = r.local(world_point);
  const D_POINT flat{q.x, q.y, 0};
  // Positive is inside, zero is on the boundary, -2 is a failure, and other negative values mean
  // outside.
  const int in = cnt_point_in_region_curved(r.c, &flat);
  if (in == -2) return 0;
  *cls = in > 0 ? REGION_INSIDE : in == 0 ? REGION_BOUNDARY : REGION_OUTSIDE;
  return 1;
}

// Whether the mode keeps a piece whose middle point lies there; -1 on failure.
int rc_keeps(const rc_Region& r, const CLIP_CONTEXT* ctx, const D_POINT& mid) {
  std::int32_t cls = 0;
  if (!rc_classify(r, mid, &cls)) return -1;
  // A middle point on the boundary counts as kept for the inside mode and as rejected for any
  // other mode, so the two modes never both keep one piece.
  return ctx->mode == CLIP_KEEP_INSIDE ? cls != REGION_OUTSIDE : cls == REGION_OUTSIDE;
}

// The record is copied byte by byte, so size must match the type's record. Storage the record
// points to passes to the new object on success; on a null result it stays with the caller.
ENT_HEADER* rc_emit(const ENT_HEADER* source, const CLIP_CONTEXT* ctx, int type, const void* data, std::size_t size) {
  ENT_HEADER* e = obj_alloc(type);
  if (!e) return nullptr;
  std::memcpy(ent_data(e), data, size);
  e->colour = source->colour;
  e->line_type = source->line_type;
  e->line_scale = source->line_scale;
  e->line_width = source->line_width;
  e->layer = source->layer;
  attr_share(source, e);
  lst_append(ctx->out, e);
  return e;
}

// Collecting: the points not yet in the context's list.
int rc_collect(CLIP_CONTEXT* ctx, const std::vector<CLIP_CUT_POINT>& cuts) {
  if (!ctx->points) return 0;
  for (const CLIP_CUT_POINT& c : cuts) {
    bool known = false;
    // The list is read afresh for every cut, so points added by earlier curves and by this same
    // call are both recognised as known.
    for (std::int32_t k = 0; k < ctx->points->count && !known; ++k)
      known = vec3_equal_tol(&static_cast<const CLIP_CUT_POINT*>(barr_at(ctx->points, k))->point, &c.point,
                             geo_tolerance);
    if (!known && !barr_append(ctx->points, &c)) return 0;
  }
  return 1;
}

bool rc_by_position(const CLIP_CUT_POINT& a, const CLIP_CUT_POINT& b) { return a.position < b.position; }

// The arc's frame: its point at an angle from the start along the sweep, and
// the angle of a point.
struct rc_ArcFrame {
  MAT4 to_local{}, to_world{};
  double start = 0, sign = 1, radius = 0;
  bool ok = false;
  explicit rc_ArcFrame(const ARC_DATA* arc) {
    if (!mat4_from_frame_record(arc, &to_local, &to_world)) return;
    D_POINT s;
    mat4_xform_point(&to_local, &arc->start, &s);
    // The start angle is measured from the start point in the arc's frame, so positions do not
    // depend on the stored start_angle.
    start = angle_of_xy(s.x, s.y);
    sign = arc->sweep < 0 ? -1.0 : 1.0;
    radius = arc->radius;
    ok = true;
  }
  D_POINT at(double theta) const {
    const double a = start + sign * theta;
    const D_POINT local{radius * std::cos(a), radius * std::sin(a), 0};
    D_POINT out;
    mat4_xform_point(&to_world, &local, &out);
    return out;
  }
  // The angle of p from the start along the sweep, in [0, 2π).
  double position_of(const D_POINT& p) const {
    D_POINT q;
    mat4_xform_point(&to_local, &p, &q);
    // For a start at 350° and a positive sweep, a point at 10° gives -340°, which the wrap below
    // turns into 20°. With a start at 10° and a negative sweep, a point at 350° also gives 20°.
    double d = sign * (angle_of_xy(q.x, q.y) - start);
    d = std::fmod(d, GEO_TWO_PI);
    if (d < 0) d += GEO_TWO_PI;
    // Rounding can put the start point just behind itself, at almost a full turn; it must read as
    // 0 or it would sort last.
    if (GEO_TWO_PI - d <= geo_angle_tolerance) d = 0;
    return d;
  }
};

bool rc_full_turn(const ARC_DATA* arc) {
  return std::fabs(std::fabs(arc->sweep) - GEO_TWO_PI) <= geo_angle_tolerance;
}

// The arc's crossings with the region; false when it cannot be seen in the
// region's plane.
bool rc_arc_cuts(const rc_Region& r, const ARC_DATA* arc, const rc_ArcFrame& f, std::vector<CLIP_CUT_POINT>* out) {
  D_POINT n;
  // Only the tilt against the plane's z axis matters, so a normal pointing the opposite way is
  // accepted too.
  mat4_xform_vector(&r.to_plane, &arc->normal, &n);
  const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (len <= 0 || std::hypot(n.x, n.y) > geo_angle_tolerance * len * 1e3) return false;
  const D_POINT c = r.local(arc->centre);
  CNT_PRIM prim{};
  // A full turn needs its own kind: its start and end coincide, so three points on it would not
  // fix a circle.
  if (rc_full_turn(arc)) {
    prim.kind = CNTP_CIRCLE;
    prim.g.circle.centre = {c.x, c.y, 0};
    prim.g.circle.radius = arc->radius;
    prim.g.circle.dir = 1;
  } else {
    // The middle of the sweep tells which of the two arcs between the ends is meant.
    const D_POINT s = r.local(arc->start), m = r.local(f.at(std::fabs(arc->sweep) / 2)), e = r.local(arc->end);
    prim.kind = CNTP_ARC;
    prim.g.arc[0] = {s.x, s.y, 0};
    prim.g.arc[1] = {m.x, m.y, 0};
    prim.g.arc[2] = {e.x, e.y, 0};
  }
  std::vector<D_POINT> hits;
  if (!r.crossings(prim, &hits)) return false;
  for (const D_POINT& h : hits) {
    // Crossings come back at height 0. The arc is parallel to the plane, so its centre's height
    // serves for all its points.
    const D_POINT p = r.world({h.x, h.y, c.z});
    const double pos = f.position_of(p);
    // A hit slightly before the start of a 90° arc wraps to nearly 360° and is dropped here.
    if (!rc_full_turn(arc) && pos > std::fabs(arc->sweep) + geo_angle_tolerance) continue;
    // The point is rebuilt from its angle, so it lies on the arc itself and not merely near it.
    out->push_back({f.at(pos), pos});
  }
  return true;
}

// The spline's knot intervals, each sampled in 60 + ⌊100·d⌋ steps.
std::vector<double> rc_spline_samples(const SPLINE& s) {
  std::vector<double> knots;
  for (int i = 0; i < s.knot_count; ++i) {
    const double k = std::clamp(s.knots[i], 0.0, 1.0);
    // Knots repeated for multiplicity would give empty intervals, so only distinct values are
    // kept.
    if (knots.empty() || k - knots.back() > geo_angle_tolerance) knots.push_back(k);
  }
  // Knots that do not span 0 to 1 are replaced by one interval, sampled in 160 steps.
  if (knots.size() < 2 || knots.front() > 0 || knots.back() < 1) knots = {0.0, 1.0};
  std::vector<double> t{0.0};
  for (std::size_t i = 0; i + 1 < knots.size(); ++i) {
    const double d = knots[i + 1] - knots[i];
    // Knots 0, 0.5 and 1 give 110 steps for each half, 221 parameters in all with the leading 0.
    const int n = 60 + static_cast<int>(100 * d);
    for (int k = 1; k <= n; ++k) t.push_back(knots[i] + d * k / n);
  }
  return t;
}

}  // namespace

int region_classify_point(const D_POINT* point, const CONTOUR* region, std::int32_t* cls) {
  const rc_Region r(region);
  if (!r.ok || !point || !cls) return 0;
  return rc_classify(r, *point, cls);
}

// Crossings are appended as found, repeats included. If an append fails, those already added stay
// in out.
int arc_region_intersect(const ARC_DATA* arc, const CONTOUR* region, BARR* out) {
  const rc_Region r(region);
  const rc_ArcFrame f(arc);
  if (!r.ok || !f.ok || !out) return 0;
  std::vector<CLIP_CUT_POINT> cuts;
  if (!rc_arc_cuts(r, arc, f, &cuts)) return 0;
  for (const CLIP_CUT_POINT& c : cuts)
    if (!barr_append(out, &c)) return 0;
  return 1;
}

// The clamped t is a share of the sweep's size, and the frame applies its direction: t = 0.25 on a
// sweep of -90° is 22.5° from the start, turning negatively.
int ClipCurvePointAt(const ARC_DATA* arc, double t, D_POINT* out) {
  const rc_ArcFrame f(arc);
  if (!f.ok || !out) return 0;
  *out = f.at(std::clamp(t, 0.0, 1.0) * std::fabs(arc->sweep));
  return 1;
}

int ClipCurveByRegion(const ENT_HEADER* source, const LINE_DATA* line, CLIP_CONTEXT* ctx) {
  const rc_Region r(ctx->region);
  if (!r.ok) return 0;
  const D_POINT a = r.local(line->start), b = r.local(line->end);
  std::vector<CLIP_CUT_POINT> cuts;
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  // A line along the region's normal shrinks to a point in the plane. It gets no cuts and is kept
  // or dropped whole.
  if (len2 > geo_tolerance * geo_tolerance) {
    CNT_PRIM prim{};
    prim.kind = CNTP_LINE;
    prim.g.line.start = {a.x, a.y, 0};
    prim.g.line.end = {b.x, b.y, 0};
    std::vector<D_POINT> hits;
    if (!r.crossings(prim, &hits)) return 0;
    for (const D_POINT& h : hits) {
      // The share of the length is the same in the plane and in space, so t found here places the
      // cut on the original line. From (0,0) to (10,0), a hit at (4,0) gives 0.4.
      const double t = std::clamp(((h.x - a.x) * dx + (h.y - a.y) * dy) / len2, 0.0, 1.0);
      D_POINT p;
      vec3_lerp(&line->start, &line->end, t, &p);
      cuts.push_back({p, t});
    }
  }
  if (!ctx->out) return rc_collect(ctx, cuts);
  std::sort(cuts.begin(), cuts.end(), rc_by_position);
  // Added after the sort, and after the collecting return, so the line's own end closes the last
  // piece but is never recorded as a cut.
  cuts.push_back({line->end, 1.0});
  D_POINT prev = line->start;
  for (const CLIP_CUT_POINT& c : cuts) {
    // prev stays put on a skip, so repeated cuts make no empty pieces. With cuts at 0.2 and 0.6
    // the pieces run 0 to 0.2, 0.2 to 0.6 and 0.6 to 1.
    if (vec3_distance(&prev, &c.point) < geo_tolerance) continue;
    D_POINT mid;
    vec3_lerp(&prev, &c.point, 0.5, &mid);
    const int keep = rc_keeps(r, ctx, mid);
    if (keep < 0) return 0;
    if (keep) {
      const LINE_DATA piece{prev, c.point};
      if (!rc_emit(source, ctx, OT_LINE, &piece, sizeof piece)) return 0;
    }
    prev = c.point;
  }
  return 1;
}

int ClipCurveByRegion(const ENT_HEADER* source, const ARC_DATA* arc, CLIP_CONTEXT* ctx) {
  const rc_Region r(ctx->region);
  const rc_ArcFrame f(arc);
  if (!r.ok || !f.ok) return 0;
  std::vector<CLIP_CUT_POINT> cuts;
  if (!rc_arc_cuts(r, arc, f, &cuts)) return 0;
  if (!ctx->out) return rc_collect(ctx, cuts);
  const bool full = rc_full_turn(arc);
  const double sweep = std::fabs(arc->sweep);
  std::sort(cuts.begin(), cuts.end(), rc_by_position);
  std::vector<double> pos;
  for (const CLIP_CUT_POINT& c : cuts) {
    // Cuts at the ends of an open arc split nothing. On a full turn a cut at 0 is a real one and
    // must stay.
    if (!full && (c.position < geo_angle_tolerance || c.position > sweep - geo_angle_tolerance)) continue;
    if (pos.empty() || c.position - pos.back() >= geo_angle_tolerance) pos.push_back(c.position);
  }
  // A full turn is walked from its first cut, once round, so that no piece
  // ends at the circle's own seam; an arc from its start to its end.
  double from = 0;
  // Cuts at 90° and 270° give the pieces 90° to 270° and 270° to 450°; the second runs through the
  // seam unbroken.
  if (full && !pos.empty()) {
    from = pos.front();
    pos.erase(pos.begin());
    pos.push_back(from + sweep);
  } else {
    pos.push_back(sweep);
  }
  // A single cut away from the seam leaves from above 0, so the circle becomes a full-turn arc
  // beginning at that cut.
  const bool whole = pos.size() == 1 && from == 0;
  for (const double to : pos) {
    const double a = from, b = to;
    from = to;
    if (b - a < geo_angle_tolerance) continue;
    const D_POINT mid = f.at(b - (b - a) / 2);
    const int keep = rc_keeps(r, ctx, mid);
    if (keep < 0) return 0;
    if (!keep) continue;
    if (whole && full && source->type == OT_CIRCLE) {
      const CIRCLE_DATA c = *arc;
      if (!rc_emit(source, ctx, OT_CIRCLE, &c, sizeof c)) return 0;
      continue;
    }
    // Centre, radius and normal carry over from the source; a split piece gets new ends, a signed
    // sweep and a start angle measured in the arc's frame.
    ARC_DATA piece = *arc;
    if (!whole) {
      piece.start = f.at(a);
      piece.end = f.at(b);
      piece.sweep = f.sign * (b - a);
      D_POINT q;
      mat4_xform_point(&f.to_local, &piece.start, &q);
      piece.start_angle = angle_of_xy(q.x, q.y);
    }
    if (!rc_emit(source, ctx, OT_ARC, &piece, sizeof piece)) return 0;
  }
  return 1;
}

int ClipCurveByRegion(const ENT_HEADER* source, const SPLINE_DATA* spline, CLIP_CONTEXT* ctx) {
  const rc_Region r(ctx->region);
  if (!r.ok) return 0;
  SPLINE s;
  if (!spline_from_object_data(spline, &s)) return 0;
  // Frees the working spline on every return below, including the failures inside the loops.
  struct Free {
    SPLINE* s;
    ~Free() { spline_free(s); }
  } release{&s};
  // The clamp matters because the searches below probe up to a step beyond either end.
  auto at = [&s](double t) {
    double p[3];
    curve_point_at(&s, std::clamp(t, 0.0, 1.0), p, 0);
    return D_POINT{p[0], p[1], p[2]};
  };
  auto flat = [&r](const D_POINT& p) {
    const D_POINT q = r.local(p);
    return D_POINT{q.x, q.y, 0};
  };
  // Chords of the sampled curve crossed with the boundary; each hit moved
  // onto the curve by a search near its chord at a tenth of the step.
  const std::vector<double> t = rc_spline_samples(s);
  std::vector<double> params;
  D_POINT prev = flat(at(t[0]));
  for (std::size_t i = 1; i < t.size(); ++i) {
    const D_POINT cur = flat(at(t[i]));
    if (vec3_distance(&prev, &cur) > 0) {
      CNT_PRIM chord{};
      chord.kind = CNTP_LINE;
      chord.g.line.start = prev;
      chord.g.line.end = cur;
      std::vector<D_POINT> hits;
      if (!r.crossings(chord, &hits)) return 0;
      const double h = (t[i] - t[i - 1]) / 10;
      for (const D_POINT& hit : hits) {
        auto dist = [&](double u) {
          const D_POINT p = flat(at(u));
          return std::hypot(p.x - hit.x, p.y - hit.y);
        };
        double best = t[i - 1], bd = dist(best);
        // A coarse scan of the chord's span, one small step wider on each side, picks the
        // neighbourhood of the nearest point; the tiny allowance keeps rounding from losing the
        // last probe.
        for (double u = t[i - 1] - h; u <= t[i] + h + 1e-15; u += h)
          if (const double d = dist(u); d < bd) {
            bd = d;
            best = u;
          }
        double lo = best - h, hi = best + h;
        // Each round discards the third of the bracket beyond the farther probe, which works while
        // the distance has a single minimum in it.
        for (int k = 0; k < 60 && hi - lo > 1e-15; ++k) {
          const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
          if (dist(m1) < dist(m2))
            hi = m2;
          else
            lo = m1;
        }
        double u = (lo + hi) / 2;
        // Where the bracket's ends lie on the two sides, the crossing itself
        // is found by halving: the nearest point to a chord's hit is off by
        // the chord's sag.
        lo = std::max(0.0, u - h);
        hi = std::min(1.0, u + h);
        std::int32_t clo = 0, chi = 0;
        // Where the curve only touches the boundary, both sides have the same class and the
        // nearest point stands as the cut.
        if (rc_classify(r, at(lo), &clo) && rc_classify(r, at(hi), &chi) && clo != REGION_BOUNDARY &&
            chi != REGION_BOUNDARY && clo != chi) {
          for (int k = 0; k < 60 && hi - lo > 1e-15; ++k) {
            const double m = (lo + hi) / 2;
            std::int32_t cm = 0;
            if (!rc_classify(r, at(m), &cm)) break;
            if (cm == REGION_BOUNDARY) {
              lo = hi = m;
              break;
            }
            (cm == clo ? lo : hi) = m;
          }
          u = (lo + hi) / 2;
        }
        // The search can end just below 0, where the clamp holds the curve at its start. The piece
        // walk begins at 0 anyway.
        if (u < 0) continue;
        params.push_back(std::min(u, 1.0));
      }
    }
    prev = cur;
  }
  // The list grows with the cuts: a spline crossed many times keeps every piece.
  std::sort(params.begin(), params.end());
  // Neighbouring chords can both report a crossing at their shared end, so parameters closer than
  // the tolerance become one cut.
  std::vector<double> kept;
  for (const double u : params)
    if (kept.empty() || u - kept.back() > geo_angle_tolerance) kept.push_back(u);
  if (!ctx->out) {
    std::vector<CLIP_CUT_POINT> cuts;
    for (const double u : kept) cuts.push_back({at(u), u});
    return rc_collect(ctx, cuts);
  }
  // The list must run from exactly 0 to exactly 1: cuts at 0.3 and 0.7 become 0, 0.3, 0.7, 1, and
  // an empty list becomes 0, 1. The test for an uncut spline below relies on these exact ends.
  if (kept.empty() || kept.front() > geo_angle_tolerance) kept.insert(kept.begin(), 0.0);
  if (kept.back() < 1 - geo_angle_tolerance) kept.push_back(1.0);
  else kept.back() = 1.0;
  kept.front() = 0.0;
  for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
    const double a = kept[i], b = kept[i + 1];
    const int keep = rc_keeps(r, ctx, at((a + b) / 2));
    if (keep < 0) return 0;
    if (!keep) continue;
    SPLINE_DATA piece{};
    if (a <= 0 && b >= 1) {
      if (!spline_to_object_data(&s, &piece)) return 0;
    } else if (!spline_sub_curve_data(&s, a, b, &piece)) {
      return 0;
    }
    if (!rc_emit(source, ctx, OT_SPLINE, &piece, sizeof piece)) {
      // The piece still owns its arrays when no object took them over; after a successful emit
      // they must not be freed here.
      spline_data_free(&piece);
      return 0;
    }
  }
  return 1;
}
