/*
 * Takes a panel's outline in where edge bands stand out of it and makes a strip body for the
 * bands. band_offset splits the outline into lines and arcs, looks up the band on each, offsets
 * the outline through an edge graph with one distance per element, and traces the resulting pieces
 * back to their source elements. That match carries the point codes over to the new outline and
 * gives each strip its two long sides. The PNL_WORK record supplies the assignments and receives
 * the bodies in its attached list, while the outline is replaced in place.
 */
#include "furniture/panels/panel_bands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/containers/barr.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "furniture/panels/section_bodies.h"
#include "geom/curves/arc_construct.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_prim.h"
#include "geom/curves/egraph.h"
#include "geom/curves/seg2d.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/surface/extrude_prism.h"
#include "geom/surface/outline_steps.h"
#include "scene/named/named_tables.h"
#include "scene/panel/pnl_codes.h"
#include "scene/panel/pnl_registry.h"
#include "scene/panel/pnl_work.h"

namespace {

constexpr const char* kOffsetFailed = "Эквидистанта для кромки не построена !";
constexpr std::int32_t kAppliedRecord = 12;

// One line or arc of the outline with what its band asks of it.
struct Element {
  CNT_PRIM prim{};
  std::int32_t start = 0;  // its first point in the outline
  std::uint32_t tag = 0;
  std::uint8_t attribute = 0;
  std::int32_t band = 0;
  double distance = 0;  // signed: the right-hand offset that takes the sheet in
};

D_POINT xy(const CNT_PT& p) { return D_POINT{p.x, p.y, 0}; }
double dist(const D_POINT& a, const D_POINT& b) { return std::hypot(b.x - a.x, b.y - a.y); }
double cross(const D_POINT& o, const D_POINT& a, const D_POINT& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// An arc is held as start, middle and end points, so its end is the third entry, not the second.
D_POINT prim_start(const CNT_PRIM& e) { return e.kind == CNTP_ARC ? e.g.arc[0] : e.g.line.start; }
D_POINT prim_end(const CNT_PRIM& e) { return e.kind == CNTP_ARC ? e.g.arc[2] : e.g.line.end; }
D_POINT prim_mid(const CNT_PRIM& e) {
  if (e.kind == CNTP_ARC) return e.g.arc[1];
  return {(e.g.line.start.x + e.g.line.end.x) / 2, (e.g.line.start.y + e.g.line.end.y) / 2, 0};
}

// The lines and arcs of every contour of the outline, in order.
std::vector<Element> elements_of(const CONTOUR* c) {
  std::vector<Element> out;
  const std::int32_t n = c->point_count;
  for (std::int32_t i = 0; i < n; ++i) {
    const CNT_PT p = c->points[i];
    Element e;
    e.start = i;
    e.tag = p.tag;
    e.attribute = p.attribute;
    // A line needs one point after its first and an arc needs two. A point with neither flag, or
    // too close to the end of the array, starts no element.
    if ((p.flags & CNT_PT_LINE) && i + 1 < n) {
      e.prim.kind = CNTP_LINE;
      e.prim.g.line = {xy(p), xy(c->points[i + 1])};
    } else if ((p.flags & CNT_PT_ARC) && i + 2 < n) {
      e.prim.kind = CNTP_ARC;
      e.prim.g.arc[0] = xy(p);
      e.prim.g.arc[1] = xy(c->points[i + 1]);
      e.prim.g.arc[2] = xy(c->points[i + 2]);
    } else {
      continue;
    }
    out.push_back(e);
  }
  return out;
}

// Twice the signed area of the first contour's pieces (arcs through their
// middle points): enough for its turning sense.
double first_contour_area(const CONTOUR* c, const std::vector<Element>& elements) {
  // Elements come in point order, so the walk can stop at the first one that begins in the second
  // contour.
  const std::int32_t end = c->contour_count > 1 && c->starts ? c->starts[1] : c->point_count;
  double a = 0;
  for (const Element& e : elements) {
    if (e.start >= end) break;
    const D_POINT s = prim_start(e.prim), t = prim_end(e.prim);
    if (e.prim.kind == CNTP_ARC) {
      // The arc counts as two chords, start to middle and middle to end. A circle made of two arcs
      // would otherwise sum to 0, because its end-to-end chords cancel out.
      const D_POINT m = e.prim.g.arc[1];
      a += s.x * m.y - m.x * s.y + m.x * t.y - t.x * m.y;
    } else {
      a += s.x * t.y - t.x * s.y;
    }
  }
  return a;
}

// Called by the edge graph for the offset distance of a piece, which is found by kind and by both
// end points in the same direction. A piece that matches no element gets 0. data must be the
// element vector that band_offset passes in.
double value_of(const CNT_PRIM* p, void* data) {
  const auto* elements = static_cast<const std::vector<Element>*>(data);
  const D_POINT s = prim_start(*p), t = prim_end(*p);
  for (const Element& e : *elements)
    if (e.prim.kind == p->kind && dist(prim_start(e.prim), s) <= geo_tolerance && dist(prim_end(e.prim), t) <= geo_tolerance)
      return e.distance;
  return 0;
}

// How far the point lies from the piece.
double distance_to(const CNT_PRIM& e, const D_POINT& p) {
  const D_POINT a = prim_start(e), b = prim_end(e);
  if (e.kind == CNTP_ARC) {
    D_POINT c{};
    if (circle_through_3_points(e.g.arc, &c)) {
      // The circle comes back with its centre in x and y and its radius in z.
      const double r = c.z, from = dist(c, p);
      if (from > geo_tolerance) {
        const D_POINT on{c.x + (p.x - c.x) * r / from, c.y + (p.y - c.y) * r / from, 0};
        // On the arc when it lies on the middle point's side of the chord.
        if (cross(a, b, on) * cross(a, b, e.g.arc[1]) > 0) return std::fabs(from - r);
      }
    }
    // Reached when the nearest point of the circle is off the arc, when p lies at the centre, or
    // when no circle passes through the three points.
    return std::min(dist(p, a), dist(p, b));
  }
  const double len2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
  // Foot of the perpendicular as a fraction of the line, 0 at a and 1 at b. The clamp makes a
  // point past an end measure to that end, and a line of no length measures to a.
  double u = len2 > 0 ? ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / len2 : 0;
  u = std::clamp(u, 0.0, 1.0);
  return dist(p, D_POINT{a.x + u * (b.x - a.x), a.y + u * (b.y - a.y), 0});
}

// The source element whose offset the piece lies on; -1 when none is near.
std::int32_t source_of(const CNT_PRIM& piece, const std::vector<Element>& elements,
                       const std::vector<CNT_PRIM>& offsets) {
  // The middle is compared rather than the ends, because the offset moves the ends when corners
  // are trimmed.
  const D_POINT m = prim_mid(piece);
  std::int32_t best = -1;
  double score = 0;
  for (std::size_t j = 0; j < elements.size(); ++j) {
    if (offsets[j].kind != CNTP_LINE && offsets[j].kind != CNTP_ARC) continue;
    const double s = distance_to(offsets[j], m);
    if (best < 0 || s < score) best = static_cast<std::int32_t>(j), score = s;
  }
  return best >= 0 && score <= 10 * geo_tolerance ? best : -1;
}

// The pieces of the offset outline as elements, each with the source it came from.
std::vector<std::pair<Element, std::int32_t>> matched_pieces(const CONTOUR* offset, const std::vector<Element>& sources) {
  std::vector<CNT_PRIM> offsets(sources.size());
  // An element whose offset fails keeps its place as an empty piece, so that offsets and sources
  // share their indices.
  for (std::size_t j = 0; j < sources.size(); ++j)
    if (!egraph_offset_element(&sources[j].prim, sources[j].distance, nullptr, 0, &offsets[j])) offsets[j] = CNT_PRIM{};
  std::vector<std::pair<Element, std::int32_t>> out;
  for (const Element& piece : elements_of(offset)) out.emplace_back(piece, source_of(piece.prim, sources, offsets));
  return out;
}

double piece_length(const CNT_PRIM& e) {
  return e.kind == CNTP_ARC ? seg2d_arc_length(&e) : dist(e.g.line.start, e.g.line.end);
}

// The strip between the source element and its offset piece, as high as
// the panel; null when it has no width or cannot be made.
ENT_HEADER* band_body(const Element& source, CNT_PRIM piece, const MAT4& placement, double height) {
  if (std::fabs(source.distance) <= geo_tolerance) return nullptr;
  const D_POINT a = prim_start(source.prim), b = prim_end(source.prim);
  D_POINT pa = prim_start(piece), pb = prim_end(piece);
  // pa must lie beside a and pb beside b, or the strip would cross itself. For a source (0,0) to
  // (100,0) and a piece (98,2) to (2,2) the product is -9600, so the ends are swapped and the
  // strip runs (0,0), (100,0), (98,2), (2,2).
  if ((pb.x - pa.x) * (b.x - a.x) + (pb.y - pa.y) * (b.y - a.y) < 0) std::swap(pa, pb);
  OutlineSteps o(geo_tolerance, 0, 0);
  o.move(a.x, a.y);
  if (source.prim.kind == CNTP_ARC) o.arc(source.prim.g.arc[1].x, source.prim.g.arc[1].y, b.x, b.y);
  else o.line(b.x, b.y);
  o.line(pb.x, pb.y);
  if (piece.kind == CNTP_ARC) o.arc(piece.g.arc[1].x, piece.g.arc[1].y, pa.x, pa.y);
  else o.line(pa.x, pa.y);
  o.line(a.x, a.y);
  CONTOUR strip{};
  if (!o.take(&strip)) return nullptr;
  strip.placement = placement;
  D_POINT along{0, 0, height};
  ENT_HEADER* body = nullptr;
  if (!cntr_extrude_prism(&strip, nullptr, &along, 1, 1, &body, nullptr)) body = nullptr;
  cnt_free_points(&strip);
  return body;
}

// Stores the length rounded to a whole number and the two leading numbers of the treatment's name.
// A name beginning 15#3 with length 600.4 gives 600, 15, 3; an unreadable treatment leaves both
// ids at 0.
void tag_band(ENT_HEADER* body, std::int32_t treatment, double length) {
  char name[256] = {};
  int material = 0, colour = 0;
  if (pnl_treatment_get(treatment, nullptr, nullptr, nullptr, name, nullptr))
    std::sscanf(name, "%d#%d", &material, &colour);
  const std::int32_t values[3] = {static_cast<std::int32_t>(std::lround(length)), material, colour};
  pnl_tag_values_set(body, values);
}

// The record's thickness serves while there is no body or its extents cannot be taken.
double panel_height(const PNL_WORK* w) {
  D_POINT lo{}, hi{};
  if (w->body && obj_extents(w->body, &lo, &hi)) return hi.z - lo.z;
  return w->thickness;
}

}  // namespace

// An assignment with side -1 fits every side of its item, so code 2005 is served by item 5 with
// side 2 or -1. *top stays 0 when no band is found.
std::int32_t panel_band_on_element(const PNL_WORK* w, std::int32_t code, double* top) {
  *top = 0;
  std::int32_t found = 0;
  for (std::int32_t i = 0; i < w->assigns.count; ++i) {
    const PNL_ASSIGN* a = pnl_assign_at(w, i);
    if (a->kind != SECTION_BAND || a->item != code_low3(code) || (a->side != -1 && a->side != code_high(code)))
      continue;
    found = a->treatment;  // the last one assigned counts
  }
  if (found) pnl_treatment_extents(found, nullptr, top, nullptr);
  return found;
}

// The result is 0 on every path; what was done shows in the outline and the attached list. On
// success the old points are freed, so pointers into them must not be kept across the call.
int band_offset(void* work, void* first, void*, int) {
  auto* w = static_cast<PNL_WORK*>(work);
  auto* outline = static_cast<CONTOUR*>(first);
  if (!w || !outline || !outline->points) return 0;
  std::vector<Element> elements = elements_of(outline);
  // A positive area means the contour runs counter-clockwise with its inside on the left, and
  // positive distances go right, hence -1. The rectangle (0,0), (100,0), (100,50), (0,50) sums to
  // 10000, so a band standing out by 2 gets distance -2.
  const double inward = first_contour_area(outline, elements) >= 0 ? -1 : 1;
  bool any = false;
  for (Element& e : elements) {
    double top = 0;
    e.band = panel_band_on_element(w, static_cast<std::int32_t>(e.tag), &top);
    e.distance = e.band ? inward * top : 0;
    any = any || std::fabs(e.distance) > geo_tolerance;
  }
  if (!any) return 0;

  EGRAPH graph, offset;
  egraph_init(&graph);
  egraph_init(&offset);
  BARR results{};
  barr_init(&results, sizeof(CONTOUR));
  bool ok = egraph_add_contour_values(&graph, outline, &elements, &value_of) != 0;
  if (ok) {
    egraph_offset_loops(&graph, &offset);
    ok = egraph_result_contours(&offset, &results) && results.count == 1;
  }
  egraph_free(&graph);
  egraph_free(&offset);
  if (!ok) {
    msg_show(TXT_ID_BARE, kOffsetFailed, 0);
    cnt_list_free_points(&results);
    barr_free(&results);
    return 0;
  }
  // The copy takes over the points, so only the array of results is freed here, unlike in the
  // failure branch.
  CONTOUR taken = *static_cast<CONTOUR*>(barr_at(&results, 0));
  barr_free(&results);

  // The pieces keep their element's code and face code; each band gets its body.
  const double height = panel_height(w);
  std::vector<bool> banded(elements.size(), false);
  for (const auto& [piece, source] : matched_pieces(&taken, elements)) {
    if (source < 0) continue;
    const Element& from = elements[static_cast<std::size_t>(source)];
    // Neighbouring pieces share a point. The next matched piece overwrites it, so the first point
    // of each matched piece ends up with that piece's own code.
    const std::int32_t last = piece.start + (piece.prim.kind == CNTP_ARC ? 2 : 1);
    for (std::int32_t k = piece.start; k <= last; ++k) {
      taken.points[k].tag = from.tag;
      taken.points[k].attribute = from.attribute;
    }
    // The offset may split an element into several pieces; only the first one makes a body, so a
    // band is not made twice.
    if (!from.band || banded[static_cast<std::size_t>(source)]) continue;
    banded[static_cast<std::size_t>(source)] = true;
    if (ENT_HEADER* body = band_body(from, piece.prim, outline->placement, height)) {
      // The length is that of the outline's element before the offset, not of the taken-in piece.
      tag_band(body, from.band, piece_length(from.prim));
      lst_prepend(&w->attached, body);
    }
  }
  taken.placement = outline->placement;
  cnt_free_points(outline);
  *outline = taken;
  return 0;
}

// Only the length of the buffer is tested, not its content, and a buffer of another length is left
// as it is.
int band_bodies_apply(void*, void*, void*, int) {
  if (edbuf_length() != kAppliedRecord) return 0;
  edbuf_clear();
  return 1;
}

// Butts share the second-phase routine with bands, so a change to band_bodies_apply affects both.
void panel_bands_install() {
  body_class_slots.band_offset = &band_offset;
  body_class_slots.band_bodies_apply = &band_bodies_apply;
  body_class_slots.butt_bodies_apply = &band_bodies_apply;
}

void panel_bands_uninstall() {
  body_class_slots.band_offset = nullptr;
  body_class_slots.band_bodies_apply = nullptr;
  body_class_slots.butt_bodies_apply = nullptr;
}
