/*
 * Turns a panel outline into its offset, moving each line or arc by a distance looked up from the
 * treatment assigned to its code. The outline is split into elements, their signed distances are
 * handed to the graph offset through a callback, and the resulting pieces get back the codes of
 * the elements they came from, so later lookups by code still work. The contour is replaced only
 * when exactly one contour results. The inward band pass then builds edge bodies along the new
 * contour and reorders the panel's attached objects. A separate routine trims or lengthens the
 * ends of an open run in place.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/containers/barr.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "furniture/drawing/edge_contours.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_prim.h"
#include "geom/curves/egraph.h"
#include "geom/curves/seg2d.h"
#include "geom/model/o_list.h"
#include "geom/model/o_types.h"
#include "scene/named/named_tables.h"
#include "scene/panel/pnl_codes.h"
#include "scene/panel/pnl_registry.h"
#include "scene/panel/pnl_work.h"

int edge_bodies_reentry = 0;

namespace {

constexpr const char* kAllowanceFailed = "Эквидистанта для припуска не построена !";
constexpr const char* kBandFailed = "Эквидистанта для кромки не построена !";

// An arc is held as three points in running order: start, a point on it, end.
D_POINT eo_start(const CNT_PRIM& e) { return e.kind == CNTP_ARC ? e.g.arc[0] : e.g.line.start; }
D_POINT eo_end(const CNT_PRIM& e) { return e.kind == CNTP_ARC ? e.g.arc[2] : e.g.line.end; }
double eo_dist(const D_POINT& a, const D_POINT& b) { return std::hypot(b.x - a.x, b.y - a.y); }
// For an arc this is the stored middle point, which lies on the curve, not the midpoint of its
// chord.
D_POINT eo_mid(const CNT_PRIM& e) {
  if (e.kind == CNTP_ARC) return e.g.arc[1];
  return {(e.g.line.start.x + e.g.line.end.x) / 2, (e.g.line.start.y + e.g.line.end.y) / 2, 0};
}

// Twice the signed area of the elements (arcs through their middle points).
double eo_area2(const std::vector<EDGE_ELEMENT>& elements) {
  double a = 0;
  for (const EDGE_ELEMENT& e : elements) {
    const D_POINT s = eo_start(e.prim), t = eo_end(e.prim);
    if (e.prim.kind == CNTP_ARC) {
      const D_POINT m = e.prim.g.arc[1];
      a += s.x * m.y - m.x * s.y + m.x * t.y - t.x * m.y;
    } else {
      a += s.x * t.y - t.x * s.y;
    }
  }
  return a;
}

// The offset's element table: each source element with its signed distance
// in the graph's terms (right-hand positive).
struct OffsetSources {
  std::vector<EDGE_ELEMENT> elements;
  std::vector<double> distances;
};

// The graph asks by geometry, not by index, so the element is found again by kind and by both ends
// within tolerance, in the same running direction. The first match wins; a primitive that matches
// nothing stays where it is, at distance 0.
double eo_value_of(const CNT_PRIM* p, void* data) {
  const auto* s = static_cast<const OffsetSources*>(data);
  const D_POINT a = eo_start(*p), b = eo_end(*p);
  for (std::size_t i = 0; i < s->elements.size(); ++i) {
    const CNT_PRIM& e = s->elements[i].prim;
    if (e.kind == p->kind && eo_dist(eo_start(e), a) <= geo_tolerance && eo_dist(eo_end(e), b) <= geo_tolerance)
      return s->distances[i];
  }
  return 0;
}

// How far the point lies from the piece.
double eo_distance_to(const CNT_PRIM& e, const D_POINT& p) {
  const D_POINT a = eo_start(e), b = eo_end(e);
  if (e.kind == CNTP_ARC) {
    SEG2D_CIRCLE c{};
    if (seg2d_arc_circle(&e, &c)) {
      // At the centre the point has no direction to place it along the arc, so that case, like a
      // point outside the arc's span or an arc without a circle, falls through to the nearer end.
      const double from = eo_dist(c.centre, p);
      const double u = seg2d_param_of_point(&e, &p);
      if (from > geo_tolerance && u >= 0 && u <= 1) return std::fabs(from - c.radius);
    }
    return std::min(eo_dist(p, a), eo_dist(p, b));
  }
  const double len2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
  // Position of the foot of the perpendicular along the line, 0 at the start and 1 at the end. For
  // (0,0) to (10,0) and the point (12,0) it is 120 / 100 = 1.2, clamped to 1, so the distance is 2
  // from the end. A line of no length uses its start.
  double u = len2 > 0 ? ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / len2 : 0;
  u = std::clamp(u, 0.0, 1.0);
  return eo_dist(p, D_POINT{a.x + u * (b.x - a.x), a.y + u * (b.y - a.y), 0});
}

// Each piece of the result takes the code and attribute of the source whose
// own offset it lies on (the nearest one for a connecting piece).
void eo_retag(CONTOUR* result, const OffsetSources& s) {
  // Kept parallel to the sources, so an offset that cannot be made leaves a blank in its place
  // rather than shifting the indices.
  std::vector<CNT_PRIM> offsets(s.elements.size());
  for (std::size_t j = 0; j < s.elements.size(); ++j)
    if (!egraph_offset_element(&s.elements[j].prim, s.distances[j], nullptr, 1, &offsets[j])) offsets[j] = CNT_PRIM{};
  for (std::int32_t c = 0; c < result->contour_count; ++c)
    for (const EDGE_ELEMENT& piece : edge_elements_of(result, c)) {
      // The middle is compared because the ends of a piece may lie on the offsets of two
      // neighbours at once.
      const D_POINT m = eo_mid(piece.prim);
      std::int32_t best = -1;
      double score = 0;
      for (std::size_t j = 0; j < offsets.size(); ++j) {
        if (offsets[j].kind != CNTP_LINE && offsets[j].kind != CNTP_ARC) continue;
        const double d = eo_distance_to(offsets[j], m);
        // Strictly less, so on a tie the earlier source keeps the piece.
        if (best < 0 || d < score) best = static_cast<std::int32_t>(j), score = d;
      }
      if (best < 0) continue;
      const EDGE_ELEMENT& from = s.elements[static_cast<std::size_t>(best)];
      // Pieces carry no point index, so the piece's first point is looked up by position among
      // points that begin a line or arc.
      std::int32_t start = -1;
      for (std::int32_t k = 0; k < result->point_count; ++k) {
        const CNT_PT& q = result->points[k];
        if (std::fabs(q.x - eo_start(piece.prim).x) <= geo_tolerance &&
            std::fabs(q.y - eo_start(piece.prim).y) <= geo_tolerance && (q.flags & (CNT_PT_LINE | CNT_PT_ARC))) {
          start = k;
          break;
        }
      }
      if (start < 0) continue;
      const std::int32_t last = std::min(start + (piece.prim.kind == CNTP_ARC ? 2 : 1), result->point_count - 1);
      // The end point is written too, although it may begin the next piece. Pieces are handled in
      // running order, so the next one then overwrites its own start with its own code.
      for (std::int32_t k = start; k <= last; ++k) {
        result->points[k].tag = from.code;
        result->points[k].attribute = from.attribute;
      }
    }
}

// Shows the message of a refused offset and frees the list.
int eo_refuse(BARR* list, const char* message) {
  msg_show(TXT_ID_BARE, message, 0);
  cnt_list_free_points(list);
  barr_free(list);
  return 0;
}

// Replaces the contour by the one offset, keeping its placement.
int eo_offset_contour(CONTOUR* c, PNL_WORK* panel, EdgeDistanceFn distance, const char* message) {
  if (!c || !c->points || c->point_count <= 0) return 0;
  BARR list{};
  // Covers no contour, several contours and the -1 of a failed offset alike; the source contour
  // has not been touched yet.
  if (edge_offset_by_element(c, &list, panel, distance) != 1) return eo_refuse(&list, message);
  // The record is taken over with its points, so only the array is freed afterwards and the points
  // now belong to the contour.
  CONTOUR taken = *static_cast<CONTOUR*>(barr_at(&list, 0));
  barr_free(&list);
  // Must be read before the old contour is overwritten below.
  taken.placement = c->placement;
  cnt_free_points(c);
  *c = taken;
  return 1;
}

}  // namespace

// The assignment is looked up by code and kind, and the treatment's own kind is checked again. An
// allowance record shorter than 8 bytes or a non-finite value still counts as found, with value 0.
// For bands and butts the value comes from the section's extents, not from the record.
int edge_prop_get(const PNL_WORK* panel, std::uint32_t code, std::int32_t kind, EDGE_PROP* out) {
  *out = EDGE_PROP{};
  if (!panel) return 0;
  const std::int32_t id = pnl_assign_find_by_code(panel, static_cast<std::int32_t>(code), kind, 0);
  const NAMED_BODY* t = id > 0 ? pnl_treatment_find_by_id(id, nullptr) : nullptr;
  if (!t || t->kind != kind) return 0;
  std::int32_t length = 0;
  const std::uint8_t* bytes = nullptr;
  if (!pnl_treatment_get(id, nullptr, &length, &bytes, nullptr, nullptr)) return 0;
  out->id = id;
  if (kind == EDGE_PROP_ALLOWANCE) {
    if (length >= 8) std::memcpy(&out->value, bytes, 8);
    if (!std::isfinite(out->value)) out->value = 0;
  } else {
    if (length >= EDGE_BODY_RECORD_BYTES) {
      std::int32_t word = 0;
      std::memcpy(&word, bytes + 16, 4);
      // Only the low byte is kept: a word of 0x105 gives 0x05, inward and other face.
      out->flags = static_cast<std::uint8_t>(word & 0xFF);
    }
    pnl_treatment_extents(id, nullptr, &out->value, nullptr);
  }
  edbuf_clear();
  return 1;
}

// Fields are copied byte by byte at offsets 0, 8, 16 and 20, which needs no alignment of the
// source. A short record or a non-finite factor or offset clears everything, so a caller never
// sees half a record.
int edge_body_record_get(std::int32_t treatment, EDGE_BODY_RECORD* out) {
  *out = EDGE_BODY_RECORD{};
  std::int32_t length = 0;
  const std::uint8_t* bytes = nullptr;
  if (treatment <= 0 || !pnl_treatment_get(treatment, nullptr, &length, &bytes, nullptr, nullptr)) return 0;
  const bool whole = length >= EDGE_BODY_RECORD_BYTES;
  if (whole) {
    std::memcpy(&out->factor, bytes, 8);
    std::memcpy(&out->offset, bytes + 8, 8);
    std::memcpy(&out->flags, bytes + 16, 4);
    std::memcpy(&out->section, bytes + 20, 4);
  }
  // The bytes must not be read after this, hence the length test is kept in a flag.
  edbuf_clear();
  if (!whole || !std::isfinite(out->factor) || !std::isfinite(out->offset)) {
    *out = EDGE_BODY_RECORD{};
    return 0;
  }
  return 1;
}

double AllowanceOffset(const PNL_WORK* panel, std::uint32_t code) {
  EDGE_PROP p;
  return edge_prop_get(panel, code, EDGE_PROP_ALLOWANCE, &p) ? p.value : 0;
}

// An outward band gives 0 here and an inward one gives 0 in the outward callback, so each band
// moves the outline in just one of the two passes.
double EdgeOffsetInward(const PNL_WORK* panel, std::uint32_t code) {
  EDGE_PROP p;
  if (!edge_prop_get(panel, code, EDGE_PROP_BAND, &p)) return 0;
  return (p.flags & EDGE_FLAG_INWARD) ? -p.value : 0;
}

double EdgeOffsetOutward(const PNL_WORK* panel, std::uint32_t code) {
  EDGE_PROP p;
  if (!edge_prop_get(panel, code, EDGE_PROP_BAND, &p)) return 0;
  return (p.flags & EDGE_FLAG_INWARD) ? 0 : p.value;
}

std::vector<EDGE_ELEMENT> edge_elements_of(const CONTOUR* c, std::int32_t i) {
  std::vector<EDGE_ELEMENT> out;
  // A contour count of 0 is read as one contour covering all points.
  if (!c || !c->points || i < 0 || i >= std::max(c->contour_count, 1)) return out;
  const std::int32_t first = c->starts && c->contour_count > 0 ? c->starts[i] : 0;
  const std::int32_t end =
      c->starts && i + 1 < c->contour_count ? c->starts[i + 1] : c->point_count;
  for (std::int32_t k = first; k < end; ++k) {
    const CNT_PT& p = c->points[k];
    EDGE_ELEMENT e;
    e.code = p.tag;
    e.attribute = p.attribute;
    if ((p.flags & CNT_PT_LINE) && k + 1 < end) {
      e.prim.kind = CNTP_LINE;
      e.prim.g.line = {{p.x, p.y, 0}, {c->points[k + 1].x, c->points[k + 1].y, 0}};
    } else if ((p.flags & CNT_PT_ARC) && k + 2 < end) {
      e.prim.kind = CNTP_ARC;
      for (int j = 0; j < 3; ++j) e.prim.g.arc[j] = {c->points[k + j].x, c->points[k + j].y, 0};
      // Together with the loop's own step this lands on the arc's end point, which begins the next
      // element: an arc on points 4, 5, 6 is followed by reading point 6.
      k += 1;
    } else {
      continue;
    }
    e.prim.link = p.tag;
    e.prim.attribute = p.attribute;
    out.push_back(e);
  }
  return out;
}

// The list is initialised before any check, so the caller can free it whatever is returned. On
// success the caller owns the points of every record in it.
std::int32_t edge_offset_by_element(const CONTOUR* c, BARR* out, const PNL_WORK* panel, EdgeDistanceFn distance) {
  barr_init(out, sizeof(CONTOUR));
  if (!c || !c->points || !distance) return -1;
  OffsetSources s;
  for (std::int32_t i = 0; i < std::max(c->contour_count, 1); ++i) {
    std::vector<EDGE_ELEMENT> loop = edge_elements_of(c, i);
    s.elements.insert(s.elements.end(), loop.begin(), loop.end());
  }
  // The graph offsets to the right of each element: out of a
  // counter-clockwise outline, into a clockwise one.
  std::vector<EDGE_ELEMENT> first = edge_elements_of(c, 0);
  // Taken from the first contour and used for all. With -2, a counter-clockwise outline gets -2
  // (to the left) and a clockwise one +2 (to the right), both into the panel. A hole running
  // against the outer contour has the material on the same hand, so the one sign suits it too.
  const double sense = eo_area2(first) >= 0 ? 1 : -1;
  bool any = false;
  for (const EDGE_ELEMENT& e : s.elements) {
    double d = distance(panel, e.code);
    if (!std::isfinite(d)) d = 0;
    s.distances.push_back(sense * d);
    // Moves within tolerance do not count, so an outline without real offsets skips the graph and
    // is copied.
    any = any || std::fabs(d) > geo_tolerance;
  }
  if (!any) {
    CONTOUR copy{};
    if (!cnt_copy(c, &copy) || !barr_append(out, &copy)) {
      cnt_free_points(&copy);
      return -1;
    }
    return 1;
  }
  EGRAPH graph, offset;
  egraph_init(&graph);
  egraph_init(&offset);
  bool ok = egraph_add_contour_values(&graph, c, &s, &eo_value_of) != 0;
  if (ok) {
    egraph_offset_loops(&graph, &offset);
    ok = egraph_result_contours(&offset, out) != 0;
  }
  egraph_free(&graph);
  egraph_free(&offset);
  if (!ok) {
    cnt_list_free_points(out);
    barr_free(out);
    // Left empty but usable, because the caller frees the list again when it refuses the result.
    barr_init(out, sizeof(CONTOUR));
    return -1;
  }
  for (std::int32_t i = 0; i < out->count; ++i) eo_retag(static_cast<CONTOUR*>(barr_at(out, i)), s);
  return out->count;
}

int OffsetByAllowance(CONTOUR* c, PNL_WORK* panel) {
  return eo_offset_contour(c, panel, &AllowanceOffset, kAllowanceFailed);
}

// Any kind other than 2 is the inward pass. The bodies are built along the contour already offset,
// and only when the offset succeeded.
int OffsetByEdgeBand(CONTOUR* c, PNL_WORK* panel, int kind) {
  const int done = eo_offset_contour(c, panel, kind == 2 ? &EdgeOffsetOutward : &EdgeOffsetInward, kBandFailed);
  if (done && kind != 2 && !edge_bodies_reentry && panel) {
    const double thickness = panel->thickness;
    for (std::int32_t i = 0; i < std::max(c->contour_count, 1); ++i)
      BuildEdgeBodies(panel, c, i, EDGE_PROP_BAND, thickness, nullptr, &panel->attached);
    // Bodies first, then the other attached objects, each group in its order.
    std::vector<ENT_HEADER*> bodies, rest;
    // Collected first, since moving an object to another list while walking would change the links
    // being followed.
    for (ENT_HEADER* e = panel->attached.first; e; e = e->links[0].next)
      (e->type == OT_BREP ? bodies : rest).push_back(e);
    ENT_LIST sorted{};
    lst_init(&sorted);
    for (ENT_HEADER* e : bodies) lst_remove_in_slot(0, &panel->attached, e), lst_append_in_slot(0, &sorted, e);
    for (ENT_HEADER* e : rest) lst_remove_in_slot(0, &panel->attached, e), lst_append_in_slot(0, &sorted, e);
    panel->attached = sorted;
  }
  return done;
}

// Works in place, start before end, so after a 0 the run may already be altered and should not be
// used. Lengths within tolerance leave their end alone.
int ExtendOpenEnds(std::vector<EDGE_ELEMENT>* elements, double start, double end) {
  if (!elements || elements->empty()) return 0;
  const double t = geo_tolerance;
  for (int side = 0; side < 2; ++side) {
    const double length = side == 0 ? start : end;
    if (!std::isfinite(length)) return 0;
    if (std::fabs(length) <= t) continue;
    std::vector<EDGE_ELEMENT>& v = *elements;
    if (v.empty()) return 0;
    EDGE_ELEMENT& e = side == 0 ? v.front() : v.back();
    // The end point and the direction pointing out of the run there.
    D_POINT at = side == 0 ? eo_start(e.prim) : eo_end(e.prim), out{};
    if (!seg2d_direction(&e.prim, side == 0 ? 0 : 1, &out)) return 0;
    // The direction follows the run, so at the start it points inwards and is reversed.
    if (side == 0) out = {-out.x, -out.y, 0};
    if (length > t) {
      const D_POINT far{at.x + out.x * length, at.y + out.y * length, 0};
      if (e.prim.kind == CNTP_LINE) {
        seg2d_set_end(&e.prim, side, &far);
        continue;
      }
      // Copied before the insertion, which may move the storage and leave the reference dangling.
      // The added line keeps the arc's code and attribute, so it is treated as part of the same
      // side.
      EDGE_ELEMENT line = e;
      line.prim = CNT_PRIM{};
      line.prim.kind = CNTP_LINE;
      line.prim.g.line = side == 0 ? decltype(line.prim.g.line){far, at} : decltype(line.prim.g.line){at, far};
      line.prim.link = e.code;
      line.prim.attribute = e.attribute;
      if (side == 0) v.insert(v.begin(), line);
      else v.push_back(line);
      continue;
    }
    // Shortening: the line square to the end direction at that distance in.
    const D_POINT p{at.x + out.x * length, at.y + out.y * length, 0};
    const D_POINT q{p.x - out.y, p.y + out.x, 0};
    CNT_PRIM cut{};
    cut.kind = CNTP_LINE;
    cut.g.line = {p, q};
    bool done = false;
    while (!v.empty() && !done) {
      EDGE_ELEMENT& x = side == 0 ? v.front() : v.back();
      D_POINT hits[2] = {};
      std::int16_t count = 0;
      cntprim_intersect(&x.prim, 1, &cut, 0, hits, &count);
      // The cut does not reach this element, so it goes whole and the next one inwards is tried
      // against the same cut.
      if (count <= 0) {
        if (side == 0) v.erase(v.begin());
        else v.pop_back();
        continue;
      }
      // The crossing nearest the end being cut.
      const D_POINT from = side == 0 ? eo_start(x.prim) : eo_end(x.prim);
      D_POINT h = hits[0];
      if (count > 1 && eo_dist(from, hits[1]) < eo_dist(from, h)) h = hits[1];
      // With two lines of 50 and an end of -50 the cut falls on their joint: the last line would
      // shrink to nothing, so it is removed and the first stays whole.
      if (eo_dist(h, side == 0 ? eo_end(x.prim) : eo_start(x.prim)) <= t) {
        // Cut at its far end: nothing of it is left.
        if (side == 0) v.erase(v.begin());
        else v.pop_back();
        done = true;
        break;
      }
      seg2d_set_end(&x.prim, side, &h);
      done = true;
    }
    if (!done || v.empty()) return 0;
  }
  return 1;
}
