/*
 * Turns the edge properties of a panel outline into solid bodies swept along its edges.
 * BuildEdgeBodiesAll goes over the outline and the items touching it, and BuildEdgeBodies handles
 * one contour at a time. ClassifyCorners decides where neighbouring bodies part; BuildEdgeBodyRuns
 * then splits the contour there and works out each end's cut. EdgeBodyFromRecord reads section and
 * height, lengthens the run, and has EdgeBodyAlong sweep it and trim the ends. The slot functions
 * at the end connect this to the panel build, and edge_bodies_reentry is set in one step and
 * cleared in another.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#include "core/app/app_record.h"
#include "core/containers/barr.h"
#include "furniture/drawing/edge_contours.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_builder.h"
#include "geom/curves/contour_prim.h"
#include "geom/curves/egraph.h"
#include "geom/curves/seg2d.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/plane2.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/surface/outline_steps.h"
#include "geom/surface/profile_sweep.h"
#include "geom/surface/section_shape.h"
#include "scene/panel/pnl_codes.h"
#include "scene/panel/pnl_query.h"
#include "scene/named/named_tables.h"
#include "scene/objops/objops.h"
#include "scene/panel/pnl_registry.h"
#include "scene/panel/pnl_work.h"

namespace {

constexpr double kStraightBand = 0.1745329251994329478;  // 10 degrees
// Size of the three 32-bit values that BuildEdgeBodiesAll appends; the two must change together.
constexpr std::int32_t kHandOnBytes = 12;

// An arc is held as three points: start, a point on the way, and end.
D_POINT eb_start(const CNT_PRIM& e) { return e.kind == CNTP_ARC ? e.g.arc[0] : e.g.line.start; }
D_POINT eb_end(const CNT_PRIM& e) { return e.kind == CNTP_ARC ? e.g.arc[2] : e.g.line.end; }
double eb_cross(const D_POINT& a, const D_POINT& b) { return a.x * b.y - a.y * b.x; }
D_POINT eb_add(const D_POINT& a, const D_POINT& b, double s) { return {a.x + b.x * s, a.y + b.y * s, 0}; }
// The outward normal: right of the direction on a counter-clockwise outline.
D_POINT eb_normal(const D_POINT& d, double sense) { return {sense * d.y, -sense * d.x, 0}; }

// Sums twice the signed area of contour 0, taking an arc as two chords through its middle point. A
// square of side 10 run counter-clockwise from the origin sums to 200 and gives 1; clockwise gives
// -1, and a zero area counts as 1.
double eb_sense(const CONTOUR* outline) {
  double a = 0;
  for (const EDGE_ELEMENT& e : edge_elements_of(outline, 0)) {
    const D_POINT s = eb_start(e.prim), t = eb_end(e.prim);
    if (e.prim.kind == CNTP_ARC) {
      const D_POINT m = e.prim.g.arc[1];
      a += s.x * m.y - m.x * s.y + m.x * t.y - t.x * m.y;
    } else {
      a += s.x * t.y - t.x * s.y;
    }
  }
  return a >= 0 ? 1 : -1;
}

double eb_length(const std::vector<EDGE_ELEMENT>& run) {
  double l = 0;
  for (const EDGE_ELEMENT& e : run)
    l += e.prim.kind == CNTP_ARC ? seg2d_arc_length(&e.prim)
                                 : std::hypot(e.prim.g.line.end.x - e.prim.g.line.start.x,
                                              e.prim.g.line.end.y - e.prim.g.line.start.y);
  return l;
}

// Where an end of a run stops at a taken corner: the cut line (through p
// along l), the direction out of the run there, and how far the run is
// lengthened first so that the cut goes through it everywhere.
struct CornerEnd {
  // While this stays false the end is neither lengthened nor trimmed.
  bool cut = false;
  D_POINT p{}, l{}, out{};
  double extend = 0;
};

// The line on which the two offset lines of the corner meet; false when
// they are parallel.
bool eb_meet(const D_POINT& p1, const D_POINT& d1, const D_POINT& p2, const D_POINT& d2, D_POINT* q) {
  // For unit directions this is the sine of the angle between them, hence the angle tolerance.
  const double den = eb_cross(d1, d2);
  if (std::fabs(den) <= geo_angle_tolerance) return false;
  // The step along d1 is cross(w, d2) / den. With a corner at (10,0), directions (1,0) and (0,1)
  // and widths 2 and 3, the offset lines start at (10,-2) and (13,0), the step is 3 and they meet
  // at (13,-2).
  const D_POINT w{p2.x - p1.x, p2.y - p1.y, 0};
  *q = eb_add(p1, d1, eb_cross(w, d2) / den);
  return true;
}

// The end of the run before the corner (second false) or after it (second
// true). The mitres (kinds 2 and 5) cut along the line from the corner to
// where the two bodies' outer faces meet; otherwise the body that runs
// through reaches the other's outer face on an outer corner and the other's
// edge on an inner one, and the other stops at the edge, or at the outer
// face on an inner corner.
CornerEnd eb_corner_end(const EDGE_CORNER& c, const D_POINT& d2, bool second, double sense) {
  CornerEnd r;
  const D_POINT d1 = c.direction, at = c.point;
  // A side without a property has no body, so its width counts as 0.
  const double a = c.first.id ? c.first.value : 0, b = c.second.id ? c.second.value : 0;
  const D_POINT n1 = eb_normal(d1, sense), n2 = eb_normal(d2, sense);
  // True on a convex corner, whichever way round the outline runs.
  const bool outer = sense * eb_cross(d1, d2) > 0;
  // The run after the corner leaves it backwards, so its outward direction is the reverse of its
  // own.
  r.out = second ? D_POINT{-d2.x, -d2.y, 0} : d1;
  const D_POINT n = second ? n2 : n1;
  const double own = second ? b : a;
  // In kind 1 the side that has the property runs through; kind 3 lets the second one through.
  bool first_through = c.kind == 4 || (c.kind == 1 && c.first.id);
  switch (c.kind) {
    case 2:
    case 5: {
      D_POINT q{};
      r.p = at;
      r.l = eb_meet(eb_add(at, n1, a), d1, eb_add(at, n2, b), d2, &q) ? D_POINT{q.x - at.x, q.y - at.y, 0} : n1;
      // With both widths 0 the faces meet in the corner itself and give no direction, so the cut
      // falls back to the first normal.
      if (std::hypot(r.l.x, r.l.y) <= geo_tolerance) r.l = n1;
      break;
    }
    case 1:
    case 3:
    case 4: {
      const bool through = second ? !first_through : first_through;
      const D_POINT od = second ? d1 : d2;           // the other element's direction
      const D_POINT on = second ? n1 : n2;           // and outer side
      const double other = second ? a : b;
      const bool to_face = through == outer;  // through on an outer corner, stopping on an inner one
      // On an outer corner at (10,0) with the first body through and a second width of 3, the
      // first is cut along x = 13 and the second along y = 0.
      r.p = to_face ? eb_add(at, on, other) : at;
      r.l = od;
      break;
    }
    default:
      return r;
  }
  // A cut line parallel to the run would never cross it, so such an end is left uncut.
  const double across = eb_cross(r.l, r.out);
  if (std::fabs(across) <= geo_angle_tolerance * std::hypot(r.l.x, r.l.y)) return CornerEnd{};
  r.cut = true;
  // Measures from the edge (0) and from the outer face (own) how far the run must go to reach the
  // cut line, and keeps the larger. For the mitre direction (3,-2) with own width 2 these are 0
  // and 3, so the final extension is 3 + 1 + 2 = 6.
  for (double s : {0.0, own}) {
    const D_POINT x = eb_add(at, n, s);
    const D_POINT w{r.p.x - x.x, r.p.y - x.y, 0};
    r.extend = std::max(r.extend, eb_cross(r.l, w) / eb_cross(r.l, r.out));
  }
  // Always a little past the line, so that the cut goes through the body.
  r.extend = std::max(0.0, r.extend + 1 + own);
  return r;
}

// Turns the cut line into the form ApplyEndCut reads: kind 1, with the angle measured from the
// line square to the run.
EDGE_END_CUT eb_cut_record(const CornerEnd& e) {
  EDGE_END_CUT cut;
  if (!e.cut) return cut;
  const double len = std::hypot(e.l.x, e.l.y);
  const D_POINT square{-e.out.y, e.out.x, 0};
  D_POINT l{e.l.x / len, e.l.y / len, 0};
  // A line has no sense of its own; pointing it the same way as the square keeps the angle within
  // 90 degrees either side.
  if (l.x * square.x + l.y * square.y < 0) l = {-l.x, -l.y, 0};
  cut.kind = 1;
  // For out (1,0) the square is (0,1). The mitre direction (3,-2) is flipped to (-3,2), which
  // gives about 56.3 degrees, and ApplyEndCut turns the square back by the same angle.
  cut.value = std::atan2(eb_cross(square, l), square.x * l.x + square.y * l.y);
  cut.point = e.p;
  cut.direction = e.out;
  return cut;
}

// The band ids (material, colour) a band treatment's name carries.
void eb_tag(ENT_HEADER* body, const EDGE_PROP* prop, std::int32_t k, double length) {
  if (k != EDGE_PROP_BAND) return;
  char name[NAMED_NAME_SIZE] = {};
  // Both stay 0 when the treatment is not found or its name does not parse; "12#5" gives material
  // 12 and colour 5.
  int material = 0, colour = 0;
  if (pnl_treatment_get(prop->id, nullptr, nullptr, nullptr, name, nullptr))
    std::sscanf(name, "%d#%d", &material, &colour);
  edbuf_clear();
  // The order of length, material, colour is what readers of the tag depend on; the length is
  // rounded to a whole number.
  const std::int32_t values[3] = {static_cast<std::int32_t>(std::lround(length)), material, colour};
  pnl_tag_values_set(body, values);
}

// How far p lies from the piece (a line; an arc by its end points and circle).
double eb_distance_to(const CNT_PRIM& e, const D_POINT& p) {
  const D_POINT a = eb_start(e), b = eb_end(e);
  const double to_ends = std::min(std::hypot(p.x - a.x, p.y - a.y), std::hypot(p.x - b.x, p.y - b.y));
  if (e.kind == CNTP_ARC) {
    SEG2D_CIRCLE c{};
    // Three points that give no circle leave only the distance to the ends.
    if (!seg2d_arc_circle(&e, &c)) return to_ends;
    const double u = seg2d_param_of_point(&e, &p);
    // Within the arc's sweep the nearest point lies on the radius through p; outside it, one of
    // the ends is nearest.
    return u >= 0 && u <= 1 ? std::fabs(std::hypot(p.x - c.centre.x, p.y - c.centre.y) - c.radius) : to_ends;
  }
  const double len2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
  // Clamping keeps the foot point on the piece, and a piece of no length uses its start. From
  // (0,0)-(10,0) the point (13,4) has u = 1.3, clamped to 1, so the distance is 5.
  const double u = len2 > 0 ? std::clamp(((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / len2, 0.0, 1.0) : 0;
  return std::hypot(p.x - (a.x + u * (b.x - a.x)), p.y - (a.y + u * (b.y - a.y)));
}

// Whether any piece of one outline crosses or touches a piece of the other.
bool eb_outlines_meet(const CONTOUR* a, const CONTOUR* b) {
  // Collects the pieces of all contours on both sides; a contour count of 0 still reads contour 0.
  std::vector<EDGE_ELEMENT> ea, eb;
  for (std::int32_t i = 0; i < std::max(a->contour_count, 1); ++i)
    for (const EDGE_ELEMENT& e : edge_elements_of(a, i)) ea.push_back(e);
  for (std::int32_t i = 0; i < std::max(b->contour_count, 1); ++i)
    for (const EDGE_ELEMENT& e : edge_elements_of(b, i)) eb.push_back(e);
  for (const EDGE_ELEMENT& x : ea)
    for (const EDGE_ELEMENT& y : eb) {
      D_POINT at[2] = {};
      std::int16_t count = 0;
      if (cntprim_intersect(&x.prim, 1, &y.prim, 1, at, &count) && count > 0) return true;
      // Touching and overlapping pieces, which the crossing test may not report.
      for (const D_POINT& p : {eb_start(x.prim), eb_end(x.prim)})
        if (eb_distance_to(y.prim, p) <= geo_tolerance) return true;
      for (const D_POINT& p : {eb_start(y.prim), eb_end(y.prim)})
        if (eb_distance_to(x.prim, p) <= geo_tolerance) return true;
    }
  return false;
}

// The outline of an item that neither cuts nor adds to the panel outline,
// when it lies in the panel plane: in panel coordinates, its elements coded
// by item and side as the properties are found. False otherwise.
bool eb_item_outline(PNL_WORK* panel, const PNL_OP& op, CONTOUR* out) {
  // Items that cut or add are left out here, as their sides are already part of the panel outline.
  if (op.cls != PNL_OP_IDLE) return false;
  CONTOUR c{};
  D_POINT normal{};
  if (!pnl_op_outline_placed(panel, op.item, &c, &normal, nullptr)) return false;
  // Only a normal along the panel's z, up or down, passes: its x and y must both vanish.
  if (std::fabs(normal.x) > geo_tolerance || std::fabs(normal.y) > geo_tolerance || !c.points) {
    cnt_free_points(&c);
    return false;
  }
  // Bakes the placement into the points, so that they can be compared directly with the panel
  // outline.
  cnt_bake_placement(&c);
  // The side number in each tag becomes a code of item and side, which edge_prop_get needs to find
  // the item's own properties. On success the caller owns the points and must free them.
  for (std::int32_t i = 0; i < c.point_count; ++i)
    c.points[i].tag = static_cast<std::uint32_t>(pnl_code_make(op.item, static_cast<std::int32_t>(c.points[i].tag)));
  *out = c;
  return true;
}

// Whether a property of the item's elements, of the kinds asked, wants the
// item itself among the results.
bool eb_item_copied(const PNL_WORK* panel, const CONTOUR* item, std::int32_t k) {
  for (std::int32_t i = 0; i < std::max(item->contour_count, 1); ++i)
    for (const EDGE_ELEMENT& e : edge_elements_of(item, i))
      for (std::int32_t kind : {EDGE_PROP_BUTT, EDGE_PROP_BAND}) {
        EDGE_PROP prop;
        // A k of 0 asks for both kinds; one flagged element is enough.
        if ((!k || kind == k) && edge_prop_get(panel, e.code, kind, &prop) && (prop.flags & EDGE_FLAG_COPY_ITEM))
          return true;
      }
  return false;
}

// The item's outline as a PolyLine of its own after the bodies, moved as they are.
void eb_copy_item(const CONTOUR* item, const MAT4* move, ENT_LIST* out) {
  CONTOUR copy{};
  if (!cnt_copy(item, &copy)) return;
  // The entity takes over the copied points, so they are freed here only when it could not be
  // made.
  ENT_HEADER* e = ent_alloc_typed(OT_POLYLINE, &copy);
  if (!e) {
    cnt_free_points(&copy);
    return;
  }
  if (move) obj_transform_tree(e, move);
  lst_append_in_slot(0, out, e);
}

}  // namespace

std::vector<EDGE_CORNER> ClassifyCorners(const PNL_WORK* panel, const std::vector<EDGE_ELEMENT>& elements,
                                         int closed, std::int32_t k) {
  std::vector<EDGE_CORNER> out;
  const std::size_t n = elements.size();
  const double t = geo_tolerance;
  // A closed contour also pairs its last element with its first: four elements give four corners
  // when closed and three when open.
  const std::size_t pairs = closed ? n : (n > 0 ? n - 1 : 0);
  for (std::size_t i = 0; i < pairs && n > 1; ++i) {
    const EDGE_ELEMENT& e1 = elements[i];
    const EDGE_ELEMENT& e2 = elements[(i + 1) % n];
    EDGE_CORNER c;
    // Corners must be matched by this index and not by their place in the list, because pairs
    // without a direction are skipped.
    c.element = static_cast<std::int32_t>(i);
    D_POINT d2{};
    if (!seg2d_direction(&e1.prim, 1, &c.direction) || !seg2d_direction(&e2.prim, 0, &d2)) continue;
    c.point = eb_end(e1.prim);
    const D_POINT back{-c.direction.x, -c.direction.y, 0};
    // Measured between the way back and the way on, so going straight on gives 180 degrees in size
    // and a square corner 90.
    c.angle = vec2_signed_angle(&back, &d2);
    edge_prop_get(panel, e1.code, k, &c.first);
    edge_prop_get(panel, e2.code, k, &c.second);
    const bool has_a = c.first.id != 0, has_b = c.second.id != 0;
    // 0: neither side has a property; 1: only the first; 2: only the second; 3: both the same one;
    // 4: two different ones.
    int relation = 0;
    if (c.first.id == c.second.id) relation = has_a ? 3 : 0;
    else if (!has_a) relation = 2;
    else relation = has_b ? 4 : 1;
    switch (relation) {
      case 1:
        // Kinds 4 and 1 both let the first body run through here; in the next case 3 and 1 do so
        // for the second.
        c.take = 1, c.kind = k == 2 ? 4 : 1;
        break;
      case 2:
        c.take = 1, c.kind = k == 2 ? 3 : 1;
        break;
      case 3:
        c.kind = 2;
        // One body runs on through a gentle bend: at 175 degrees the corner is 5 degrees off
        // straight and is not taken, at 90 it is. With k 1 the same property is never parted.
        c.take = k != 1 && std::fabs(std::fabs(c.angle) - std::numbers::pi) > t + kStraightBand;
        break;
      case 4: {
        // Equal widths are mitred, as are unequal ones at a positive angle. Otherwise the wider
        // body runs through: widths 2 and 3 give kind 3, widths 3 and 2 kind 4.
        const double a = c.first.value, b = c.second.value;
        c.take = 1;
        if (std::fabs(a - b) <= t) c.kind = 2;
        else if (c.angle > t) c.kind = 5;
        else if (a < b - t) c.kind = 3;
        else c.kind = 4;
        break;
      }
      default:
        break;
    }
    out.push_back(c);
  }
  return out;
}

// Answers 1 when there is nothing to cut and 0 when the cut fails, so callers can treat 0 as an
// error.
int ApplyEndCut(ENT_HEADER** body, const EDGE_END_CUT* cut, double size) {
  if (!body || !*body || !cut || (cut->kind != 1 && cut->kind != 2)) return 1;
  const double len = std::hypot(cut->direction.x, cut->direction.y);
  // Written as a negated comparison so that a size that is not a number is refused too.
  if (len <= geo_tolerance || !(size > geo_tolerance) || !std::isfinite(cut->value)) return 0;
  const D_POINT u{cut->direction.x / len, cut->direction.y / len, 0};
  D_POINT p = cut->point, l{-u.y, u.x, 0};
  if (cut->kind == 1) {
    const double c = std::cos(cut->value), s = std::sin(cut->value);
    l = {l.x * c - l.y * s, l.x * s + l.y * c, 0};
  } else {
    // Kind 2 keeps the cut square and moves it along the direction by the value, where kind 1
    // turns it.
    p = eb_add(p, u, cut->value);
  }
  // The far side of the line, whichever way the line points.
  D_POINT r{-l.y, l.x, 0};
  if (r.x * u.x + r.y * u.y < 0) r = {-r.x, -r.y, 0};
  // The cutter is a rectangle two sizes long and one deep, starting at the line. A square cut at
  // (13,0) along (1,0) with size 100 covers x from 13 to 113 and y from -100 to 100.
  const D_POINT a = eb_add(p, l, -size), b = eb_add(p, l, size);
  const D_POINT c = eb_add(b, r, size), d = eb_add(a, r, size);
  OutlineSteps o(geo_tolerance, 0, 0);
  o.polygon({a, b, c, d});
  CONTOUR cutter{};
  if (!o.take(&cutter)) return 0;
  const int done = profile_cut(body, &cutter, nullptr, 0, size, nullptr, 0);
  cnt_free_points(&cutter);
  return done;
}

// Gives a body the caller owns, or null when the path, the sweep or an end cut fails. The section
// stays the caller's.
ENT_HEADER* EdgeBodyAlong(const CONTOUR* section, const std::vector<EDGE_ELEMENT>& run, int closed, double sense,
                          double height, const EDGE_END_CUT cuts[2]) {
  if (!section || !section->points || run.empty()) return nullptr;
  // The path: the run's pieces, arcs sampled.
  CNT_BUILDER b{};
  cntb_init(&b, 0, nullptr, 0);
  bool ok = true;
  for (const EDGE_ELEMENT& e : run) ok = ok && cntb_add_primitive(&b, &e.prim, geo_tolerance, 0);
  BARR path{};
  ok = ok && cntb_contour_chain(&b, 0, &path) && path.count >= 2;
  // The builder's remaining contour is taken only to be freed, and this happens even when the path
  // failed.
  CONTOUR scrap{};
  cntb_take(&b, &scrap, 0);
  cnt_free_points(&scrap);
  D_POINT d{};
  if (!ok || !seg2d_direction(&run.front().prim, 0, &d)) {
    barr_free(&path);
    return nullptr;
  }
  // The section's x up the panel, its y out of the edge, square to the run at its start.
  const D_POINT n = eb_normal(d, sense), o = eb_start(run.front().prim);
  const D_POINT z{-n.y, n.x, 0};
  MAT4 m;
  mat4_identity(&m);
  // The columns are where the section's x, y and z go. z is x cross y, which keeps the frame
  // right-handed; it follows the run on a counter-clockwise outline and opposes it on a clockwise
  // one.
  const double cols[3][3] = {{0, 0, 1}, {n.x, n.y, 0}, {z.x, z.y, 0}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[4 * r + c] = cols[c][r];
  // The matrix is row by row, so the origin sits in the fourth entry of each row.
  m[3] = o.x, m[7] = o.y, m[11] = height;
  const bool closed_section = (section->flags & (CNT_CLOSED | CNT_REGION)) != 0;
  ENT_HEADER* body = nullptr;
  if (!sweep_profile_along_path(section, &m, &path, closed ? 1 : 0, 0, 0, 0, nullptr, closed_section ? 1 : 0, &body,
                                nullptr))
    body = nullptr;
  barr_free(&path);
  // A closed sweep has no ends to trim.
  if (!body || closed) return body;
  D_POINT lo{}, hi{};
  g2_bbox(section->points, section->point_count, &lo, &hi, 0);
  // Larger than section, height and run length together, so the cutter reaches past the body on
  // every side.
  const double size = 2 * (std::max(hi.x - lo.x, hi.y - lo.y) + std::fabs(height) + eb_length(run) + 1);
  for (int end = 0; end < 2; ++end)
    if (cuts && !ApplyEndCut(&body, &cuts[end], size)) {
      // A body with a failed cut is given up whole, not handed on untrimmed.
      obj_destroy(body, nullptr);
      return nullptr;
    }
  return body;
}

// Answers the number of bodies made, 1 or 0. The run comes by value because its ends are
// lengthened in place.
int EdgeBodyFromRecord(const EDGE_PROP* prop, std::vector<EDGE_ELEMENT> run, int closed, double sense,
                       double thickness, const double extend[2], const EDGE_END_CUT cuts[2], const MAT4* move,
                       std::int32_t k, ENT_LIST* out) {
  EDGE_BODY_RECORD record;
  if (!prop || !prop->id || !edge_body_record_get(prop->id, &record)) return 0;
  // With factor 0.5, offset 2 and thickness 18 the height is 11; measured from the other face it
  // becomes 7.
  double height = record.factor * thickness + record.offset;
  if (record.flags & EDGE_FLAG_OTHER_FACE) height = thickness - height;
  CONTOUR section{};
  // A record without a section of its own uses the property's id to find one.
  const std::int32_t from = record.section > 0 ? record.section : prop->id;
  const int read = pnl_treatment_get(from, &section, nullptr, nullptr, nullptr, nullptr);
  edbuf_clear();
  if (!read || !section.points) {
    cnt_free_points(&section);
    return 0;
  }
  // Measured before the ends are lengthened, so the tag carries the length of the edge and not
  // that of the uncut body.
  const double length = eb_length(run);
  ENT_HEADER* body = nullptr;
  if (closed || !extend || ExtendOpenEnds(&run, extend[0], extend[1]))
    body = EdgeBodyAlong(&section, run, closed, sense, height, cuts);
  cnt_free_points(&section);
  if (!body) return 0;
  if (move) obj_transform_tree(body, move);
  eb_tag(body, prop, k, length);
  if (out) lst_append_in_slot(0, out, body);
  return 1;
}

std::int32_t BuildEdgeBodyRuns(const PNL_WORK* panel, const std::vector<EDGE_ELEMENT>& elements,
                               const std::vector<EDGE_CORNER>& corners, int closed, double sense, double thickness,
                               const MAT4* move, std::int32_t k, ENT_LIST* out) {
  const std::int32_t n = static_cast<std::int32_t>(elements.size());
  // The corner ending at each element (after element i), taken ones only.
  std::vector<const EDGE_CORNER*> after(static_cast<std::size_t>(n), nullptr);
  // Corners that are not taken leave a null, and the run continues across them.
  for (const EDGE_CORNER& c : corners)
    if (c.take && c.element >= 0 && c.element < n) after[static_cast<std::size_t>(c.element)] = &c;
  std::int32_t first = 0;
  if (closed) {
    // Starts just behind a taken corner, so that no run is split where the list begins. With four
    // elements and only the corner after element 1 taken, the single run is 2, 3, 0, 1.
    first = -1;
    for (std::int32_t i = 0; i < n && first < 0; ++i)
      if (after[static_cast<std::size_t>(i)]) first = (i + 1) % n;
    if (first < 0) return 0;
  }
  std::int32_t made = 0;
  std::int32_t i = first;
  const std::int32_t limit = closed ? n : n;
  // Counts elements used, not runs, so the walk stops after each element has been in exactly one
  // run.
  std::int32_t walked = 0;
  while (walked < limit) {
    std::vector<EDGE_ELEMENT> run;
    const EDGE_CORNER* before = nullptr;
    // The first run of an open contour has no corner before it. On a closed one with a single
    // taken corner, this and the end corner are the same.
    if (closed || i > 0) before = after[static_cast<std::size_t>((i + n - 1) % n)];
    std::int32_t j = i;
    while (walked < limit) {
      run.push_back(elements[static_cast<std::size_t>(j)]);
      ++walked;
      if (after[static_cast<std::size_t>(j)] || (!closed && j == n - 1)) break;
      j = (j + 1) % n;
    }
    const EDGE_CORNER* end = after[static_cast<std::size_t>(j)];
    EDGE_PROP prop;
    // The first element speaks for the whole run, since classified corners between differing
    // properties are always taken. A run without a property makes no body, but the walk still
    // moves on.
    if (edge_prop_get(panel, run.front().code, k, &prop)) {
      double extend[2] = {0, 0};
      EDGE_END_CUT cuts[2];
      if (before) {
        D_POINT d2{};
        seg2d_direction(&run.front().prim, 0, &d2);
        const CornerEnd e = eb_corner_end(*before, d2, true, sense);
        extend[0] = e.extend, cuts[0] = eb_cut_record(e);
      }
      if (end) {
        D_POINT d2{};
        // The end corner needs the direction of the element after it, which wraps to the start on
        // a closed contour.
        seg2d_direction(&elements[static_cast<std::size_t>((j + 1) % n)].prim, 0, &d2);
        const CornerEnd e = eb_corner_end(*end, d2, false, sense);
        extend[1] = e.extend, cuts[1] = eb_cut_record(e);
      }
      // Passed as open even on a closed contour, because the run ends at its corners.
      made += EdgeBodyFromRecord(&prop, run, 0, sense, thickness, extend, cuts, move, k, out);
    }
    i = (j + 1) % n;
  }
  return made;
}

void edge_elements_gather(std::vector<EDGE_ELEMENT>* elements, int closed) {
  if (!elements || elements->size() < 2) return;
  // Whether b continues a straight on from a's end.
  auto straight_on = [](const EDGE_ELEMENT& a, const EDGE_ELEMENT& b) {
    if (a.prim.kind != CNTP_LINE || b.prim.kind != CNTP_LINE) return false;
    const D_POINT e = a.prim.g.line.end, s = b.prim.g.line.start;
    if (std::hypot(e.x - s.x, e.y - s.y) > geo_tolerance) return false;
    D_POINT da{}, db{};
    if (!seg2d_direction(&a.prim, 1, &da) || !seg2d_direction(&b.prim, 0, &db)) return false;
    // Parallel is not enough: the positive dot product refuses a line that folds back on itself.
    return std::fabs(eb_cross(da, db)) <= geo_angle_tolerance && da.x * db.x + da.y * db.y > 0;
  };
  // Lines (0,0)-(5,0) and (5,0)-(10,0) become one from (0,0) to (10,0). The joined line keeps the
  // first one's code, so corners must be classified before this.
  std::vector<EDGE_ELEMENT> joined;
  for (const EDGE_ELEMENT& e : *elements) {
    if (!joined.empty() && straight_on(joined.back(), e)) joined.back().prim.g.line.end = e.prim.g.line.end;
    else joined.push_back(e);
  }
  // A closed run may start in the middle of a straight side.
  if (closed && joined.size() > 2 && straight_on(joined.back(), joined.front())) {
    // The last line takes in the first, which is then dropped, so the contour starts at the next
    // real corner.
    joined.back().prim.g.line.end = joined.front().prim.g.line.end;
    joined.erase(joined.begin());
  }
  *elements = std::move(joined);
}

std::int32_t BuildEdgeBodies(const PNL_WORK* panel, const CONTOUR* outline, std::int32_t i, std::int32_t k,
                             double thickness, const MAT4* move, ENT_LIST* out, int gather) {
  const std::vector<EDGE_ELEMENT> elements = edge_elements_of(outline, i);
  if (elements.empty()) return 0;
  // Taken from contour 0 for each i, so a contour running the other way round gets normals
  // pointing to its inside, as a hole needs.
  const double sense = eb_sense(outline);
  const D_POINT s = eb_start(elements.front().prim), e = eb_end(elements.back().prim);
  // Ends that meet close the contour even when the flags do not say so.
  const int closed = (outline->flags & (CNT_CLOSED | CNT_REGION)) || std::hypot(s.x - e.x, s.y - e.y) <= geo_tolerance;
  const std::vector<EDGE_CORNER> corners = ClassifyCorners(panel, elements, closed, k);
  const bool any = std::any_of(corners.begin(), corners.end(), [](const EDGE_CORNER& c) { return c.take != 0; });
  if (any) return BuildEdgeBodyRuns(panel, elements, corners, closed, sense, thickness, move, k, out);
  EDGE_PROP prop;
  // With no corner taken, the first element's property covers the contour, which is swept in one
  // piece without end cuts.
  if (!edge_prop_get(panel, elements.front().code, k, &prop)) return 0;
  std::vector<EDGE_ELEMENT> along = elements;
  if (gather) edge_elements_gather(&along, closed);
  return EdgeBodyFromRecord(&prop, std::move(along), closed, sense, thickness, nullptr, nullptr, move, k, out);
}

std::int32_t BuildEdgeBodiesAll(PNL_WORK* panel, const CONTOUR* outline, std::int32_t k, const MAT4* move,
                                ENT_LIST* out, int gather) {
  if (!panel || !outline || !outline->points) return 0;
  auto along = [&](const CONTOUR* c) {
    std::int32_t n = 0;
    for (std::int32_t kind : {EDGE_PROP_BUTT, EDGE_PROP_BAND}) {
      if (k && kind != k) continue;
      for (std::int32_t i = 0; i < std::max(c->contour_count, 1); ++i)
        n += BuildEdgeBodies(panel, c, i, kind, panel->thickness, move, out, gather);
    }
    return n;
  };
  std::int32_t made = along(outline);
  // Items lying on the panel that reach its outline carry bodies along their own outlines.
  for (std::int32_t idx = 0; idx < panel->ops.count; ++idx) {
    // Works on a copy of the operation, while the outline made from it is freed at the end of the
    // pass.
    const PNL_OP op = *pnl_op_at(panel, idx);
    CONTOUR item{};
    if (!eb_item_outline(panel, op, &item)) continue;
    // An item lying wholly inside or outside the outline without touching it gets no bodies.
    if (eb_outlines_meet(outline, &item)) {
      made += along(&item);
      if (out && eb_item_copied(panel, &item, k)) eb_copy_item(&item, move, out);
    }
    cnt_free_points(&item);
  }
  edbuf_clear();
  if (made > 0) {
    // Stays set for the caller; butt_bodies_build clears it after its own call.
    edge_bodies_reentry = 1;
    if (ui_record) ui_record->pending_flag = 0;
    const std::int32_t record[3] = {made, k, 0};
    edbuf_append(kHandOnBytes, record);
  }
  return made;
}

// Answers how many contours changed, counting each once however many cutters altered it. Cutters
// work in turn, each on the result of the one before.
std::int32_t ApplyItemCuts(CONTOUR* c, std::vector<EDGE_ITEM>* items, const std::vector<CONTOUR>& cuts, int kind) {
  std::int32_t replaced = 0;
  auto cut_one = [&](CONTOUR* target) {
    bool changed = false;
    for (const CONTOUR& cutter : cuts) {
      BARR list{};
      barr_init(&list, sizeof(CONTOUR));
      const int r = egraph_contour_boolean(target, &cutter, &list, 1, 0, 0);
      // Only a single resulting piece is accepted; if the cut leaves nothing or several pieces,
      // the target stays as it was.
      if (r == EGRAPH_DONE && list.count == 1) {
        CONTOUR piece = *static_cast<CONTOUR*>(barr_at(&list, 0));
        // The piece takes over the target's placement before the old points are freed. The list is
        // then freed without its points, which now belong to the target.
        piece.placement = target->placement;
        cnt_free_points(target);
        *target = piece;
        changed = true;
      } else {
        cnt_list_free_points(&list);
      }
      barr_free(&list);
    }
    if (changed) ++replaced;
  };
  // Kind 2 spares the main contour and cuts only the flagged items.
  if (c && c->points && kind != 2) cut_one(c);
  if (items)
    for (EDGE_ITEM& item : *items)
      if ((item.flags & EDGE_FLAG_CUT_ITEM) && item.outline.points) cut_one(&item.outline);
  return replaced;
}

int butt_bodies_build(void* work, void* outline, void*, int) {
  auto* w = static_cast<PNL_WORK*>(work);
  const auto* c = static_cast<const CONTOUR*>(outline);
  if (!w || !c) return 0;
  ENT_LIST made{};
  lst_init(&made);
  const std::int32_t n = BuildEdgeBodiesAll(w, c, EDGE_PROP_BUTT, nullptr, &made, 1);
  edge_bodies_reentry = 0;
  // Taking from the end and putting in front keeps the order: a, b, c arrive as a, b, c ahead of
  // what was attached before.
  while (ENT_HEADER* e = made.last) {
    lst_remove_in_slot(0, &made, e);
    lst_prepend(&w->attached, e);
  }
  return n > 0 ? 1 : 0;
}

// Answers 0 whatever the offset did, so the result tells the caller nothing.
int allowance_offset(void* work, void* outline, void*, int) {
  OffsetByAllowance(static_cast<CONTOUR*>(outline), static_cast<PNL_WORK*>(work));
  edbuf_clear();
  return 0;
}

// Both slots are filled together, and edge_contours_uninstall empties the same two; a new slot
// belongs in both.
void edge_contours_install() {
  body_class_slots.butt_bodies_build = &butt_bodies_build;
  body_class_slots.allowance_offset = &allowance_offset;
}

void edge_contours_uninstall() {
  body_class_slots.butt_bodies_build = nullptr;
  body_class_slots.allowance_offset = nullptr;
}
