/*
 * Builds the side faces of a panel from the elements of its outline, draws them as rubber lines
 * and finds the side under a view point. An outline element becomes a scene object, bent with the
 * panel if need be, and the object is cut into chains of points that drawing, hit testing and face
 * building share. Faces are gathered in one file-wide collection by SideFaceObject calls in the
 * order start, add, finish; the finish hands them over as a Frame. Objects made for a preview or a
 * test are destroyed once used.
 */
#include "furniture/panels/side_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/containers/bstream.h"
#include "furniture/elements/section_shapes.h"
#include "furniture/panels/panel_desc.h"
#include "geom/curves/contour.h"
#include "geom/curves/curve_eval.h"
#include "geom/curves/spline.h"
#include "geom/kernel/arc_frame.h"
#include "geom/model/conv_walk.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/surface/surf_state.h"
#include "input/rubber.h"
#include "render/aux/aux_draw.h"
#include "render/redraw/redraw.h"
#include "render/views/view_coords.h"
#include "render/views/view_pick.h"
#include "scene/objops/objops.h"
#include "scene/panel/pnl_codes.h"

double side_arc_tolerance = 0.5;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The collection of side faces between a start and a finish.
struct SideFaces {
  BSTREAM items{};
  // True while items holds a stream that this collection has to free or hand over.
  bool open = false;
  std::int32_t count = 0;
  MAT4 bottom{}, top{};
};
// There is only one collection, so a new start drops the faces of an unfinished one.
SideFaces faces;

void faces_reset() {
  if (faces.open) bstream_free(&faces.items);
  bstream_init(&faces.items);
  faces.open = true;
  faces.count = 0;
}

void arc_chain(const ARC_DATA* arc, SideChain* chain) {
  ARC_EVAL eval{};
  // The answer is the number of equal steps along the arc. With 4 steps the chain has five points:
  // the start, those at 0.25, 0.5 and 0.75, and the end. Both ends are copied from the record, so
  // neighbouring elements meet without rounding gaps.
  const int n = arc_local_matrix(&eval, arc, 1, side_arc_tolerance);
  chain->push_back(arc->start);
  for (int i = 1; i < n; ++i) {
    D_POINT p;
    arc_point_at(&eval, static_cast<double>(i) / n, &p);
    chain->push_back(p);
  }
  chain->push_back(arc->end);
}

// Each curve gives its own chain, so separate curves are not joined by a stray segment. Paths and
// groups are searched at any depth, and other types add nothing.
void object_chains(ENT_HEADER* object, std::vector<SideChain>* chains) {
  switch (object->type) {
    case OT_LINE: {
      const auto* l = ent_data_as<LINE_DATA>(object);
      chains->push_back({l->start, l->end});
      break;
    }
    case OT_ARC: {
      SideChain chain;
      arc_chain(ent_data_as<ARC_DATA>(object), &chain);
      chains->push_back(std::move(chain));
      break;
    }
    case OT_SPLINE: {
      SPLINE s;
      if (!spline_from_object_data(ent_data_as<SPLINE_DATA>(object), &s)) break;
      // The first point has its place ready because spline_walk_all writes it there; the loop
      // appends the rest. A chain of one point has no segment and is dropped.
      SideChain chain(1);
      if (spline_walk_all(&s, 0, 0, &chain[0])) {
        D_POINT p;
        int span_end = 0;
        while (spline_walk_next(&s, &p, &span_end)) chain.push_back(p);
        if (chain.size() > 1) chains->push_back(std::move(chain));
      }
      spline_free(&s);
      break;
    }
    case OT_PATH:
    case OT_GROUP:
      for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(object)->members.first; m; m = m->links[0].next)
        object_chains(m, chains);
      break;
    default:
      break;
  }
}

// The element bent round the panel's bend axis, or null (the flat one is
// kept by the caller then).
ENT_HEADER* bend_element(ENT_HEADER* flat, const PanelBent* b, double thickness) {
  MAT4 identity;
  mat4_identity(&identity);
  D_POINT axis[3];
  double angle = 0, radius = 0;
  if (!BendAxis(thickness, &identity, axis, b, &angle, &radius)) return nullptr;
  const D_POINT across = BendRunDirection(b);
  const D_POINT foot = axis[2];
  const D_POINT towards{foot.x + across.x, foot.y + across.y, foot.z + across.z};
  // The foot on the axis, a point one step along the run direction, the foot again and the axis's
  // other point, in the order conv_walk takes them.
  const D_POINT points[4] = {foot, towards, foot, axis[0]};
  // The segment count is a shared setting, so it is saved here and put back after the walk,
  // whether or not that succeeded.
  const std::int16_t steps = surf_state.segment_count_setting;
  if (b->shape == PANEL_BENT_ARC && radius > 0) {
    // The step angle e is the one at which r * (1 - cos e) equals 5 % of the rise. Radius 1000 and
    // rise 100 give acos(0.995), about 0.1, and so 1 + 62 = 63 segments. A rise of zero gives e =
    // 0, and the setting stays as it was.
    const double e = std::acos((radius - 0.05 * std::fabs(b->rise)) / radius);
    if (e > 0) segment_count_set(static_cast<int>(std::clamp(1 + std::floor(2 * kPi / e), 3.0, 32766.0)));
  }
  CONV_RESULT result;
  ENT_HEADER* bent = nullptr;
  if (conv_walk(flat, points, radius, angle, 0, &result)) {
    auto* top = static_cast<CONV_ENTRY*>(barr_at(&result.entries, 0));
    // Taken off the entry's list first, so that freeing the result does not take the object along.
    if (top && (bent = top->objects.first)) lst_remove_in_slot(0, &top->objects, bent);
    conv_result_free(&result);
  }
  surf_state.segment_count_setting = steps;
  if (!bent) return nullptr;
  MAT4 local;
  mat4_identity(&local);
  if (b->shape == PANEL_BENT_ARC) {
    // A panel bent the negative way is first lowered by its thickness; the turn is premultiplied
    // and so acts after this move.
    if (b->rise < -0.1) {
      const D_POINT down{0, 0, -thickness};
      mat4_translate(&local, &down);
    }
    // Turning back by half the bend angle shares the slope between both ends. With angle 0.2 and
    // rise 50, a becomes -0.1: the turn is -0.1 about y, or +0.1 about x when axis is set, as the
    // sign flips there.
    double a = angle / 2;
    if (!(b->rise < 0.1)) a = -a;
    MAT4 turn;
    mat4_identity(&turn);
    const D_POINT origin{0, 0, 0};
    const D_POINT about = b->axis ? D_POINT{1, 0, 0} : D_POINT{0, 1, 0};
    mat4_rotate_about_line(&turn, &origin, &about, b->axis ? -a : a);
    mat4_premultiply(&local, &turn);
  } else if (b->shape == PANEL_BENT_RUNS && b->spare) {
    // A run bend with spare set is mirrored by a scale of -1 along one axis.
    mat4_scale_axis(&local, BendMirrorScaleAxis(b), -1);
  }
  obj_transform_tree(bent, &local);
  return bent;
}

void put_line(const D_POINT& a, const D_POINT& b) {
  // The payload has the stream's fixed record size, so what follows the line data is zero.
  std::uint8_t payload[BSTREAM_RECORD_PAYLOAD] = {};
  const LINE_DATA line{a, b};
  std::memcpy(payload, &line, sizeof line);
  bstream_put_record(&faces.items, &faces.count, omod_table.codes[OT_LINE], payload, 0, 0, 0, 0);
}

// Each segment of each chain as a face: under the bottom and the top matrix,
// its four edges.
void write_side_faces(ENT_HEADER* object) {
  std::vector<SideChain> chains;
  object_chains(object, &chains);
  for (const SideChain& c : chains)
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
      D_POINT a0, b0, a1, b1;
      mat4_xform_point(&faces.bottom, &c[i], &a0);
      mat4_xform_point(&faces.bottom, &c[i + 1], &b0);
      mat4_xform_point(&faces.top, &c[i], &a1);
      mat4_xform_point(&faces.top, &c[i + 1], &b1);
      // The edges go round the face: along the bottom, up, back along the top, down. A chain of
      // three points gives two faces and eight lines, the upright between them being written
      // twice.
      put_line(a0, b0);
      put_line(b0, b1);
      put_line(b1, a1);
      put_line(a1, a0);
    }
}

// The arcs stay as the outline has them: the placement carries them over
// mirrored, just as it carries the panel's own body.
bool element_object_of(const CNT_PRIM* p, const PanelBent* bent, double thickness, const MAT4* placement,
                       ENT_HEADER** out) {
  GEO_ELEM e{};
  // A refused element leaves out as the caller set it, so callers start with null.
  if (!SidePrimElem(p, 0, &e)) return false;
  *out = SideElementObject(bent, thickness, placement, e.type, &e.data);
  // The new object has its own copy of any spline arrays, so the element can be freed here.
  geo_elem_free(&e);
  return *out != nullptr;
}

}  // namespace

int SidePrimElem(const CNT_PRIM* element, int mirrored, GEO_ELEM* out) {
  // Cleared before any test, so out can be freed even after a 0.
  geo_elem_clear(out);
  // The bulge is turned in a copy; the outline's own element stays as it is.
  CNT_PRIM p = *element;
  if (p.kind == CNTP_ARC && mirrored) {
    // The middle point reflected across the chord turns the bulge.
    const D_POINT& s = p.g.arc[0];
    const D_POINT& e = p.g.arc[2];
    D_POINT& m = p.g.arc[1];
    const double dx = e.x - s.x, dy = e.y - s.y, len2 = dx * dx + dy * dy;
    if (len2 > 0) {
      // t is the middle point's share along the chord. For an arc from (0, 0) to (10, 0) through
      // (5, 2), t is 0.5, the foot is (5, 0) and the middle point becomes (5, -2). A chord of zero
      // length has no direction and is left alone.
      const double t = ((m.x - s.x) * dx + (m.y - s.y) * dy) / len2;
      const D_POINT foot{s.x + t * dx, s.y + t * dy, 0};
      m = {2 * foot.x - m.x, 2 * foot.y - m.y, 0};
    }
  }
  if (p.kind != CNTP_LINE && p.kind != CNTP_ARC && p.kind != CNTP_SPLINE) return 0;
  return cntprim_to_elem(&p, out);
}

ENT_HEADER* SideElementObject(const PanelBent* bent, double thickness, const MAT4* placement, std::int32_t kind,
                              const void* points) {
  // A spline object takes its arrays over; it gets its own copy so that the
  // caller's record stays the caller's.
  ENT_HEADER* flat = nullptr;
  if (kind == OT_SPLINE) {
    SPLINE_DATA copy{};
    if (!spline_data_copy(static_cast<const SPLINE_DATA*>(points), &copy)) return nullptr;
    flat = ent_alloc_typed(kind, &copy);
    // Without an object nothing has taken the copied arrays over, so they are freed here.
    if (!flat) spline_data_free(&copy);
  } else {
    flat = ent_alloc_typed(kind, points);
  }
  if (!flat) return nullptr;
  // Bending needs one of the two bent shapes and sizes that PanelBentSizes accepts; otherwise the
  // element is only placed.
  const bool bends = bent && (bent->shape == PANEL_BENT_ARC || bent->shape == PANEL_BENT_RUNS) &&
                     PanelBentSizes(bent, nullptr, nullptr);
  if (!bends) {
    if (placement) obj_transform_tree(flat, placement);
    return flat;
  }
  ENT_HEADER* made = bend_element(flat, bent, thickness);
  if (!made) return flat;
  obj_destroy(flat, nullptr);
  if (placement) obj_transform_tree(made, placement);
  return made;
}

int SideObjectChains(ENT_HEADER* object, std::vector<SideChain>* chains) {
  // The caller's old chains are dropped even when object is null, which then answers 0.
  chains->clear();
  if (object) object_chains(object, chains);
  return chains->empty() ? 0 : 1;
}

ENT_HEADER* SideFaceObject(const PanelBent* bent, const CNT_PRIM* element, double thickness, const MAT4* placement,
                           int flags) {
  // The flags can be combined in one call. A start may carry the first element, and an element
  // given without start or add is ignored.
  if (flags & SIDE_FACES_START) {
    faces_reset();
    faces.bottom = placement ? *placement : MAT4{};
    if (!placement) mat4_identity(&faces.bottom);
    // Moved along the panel's own z, then placed.
    const D_POINT up{0, 0, thickness};
    mat4_identity(&faces.top);
    mat4_translate(&faces.top, &up);
    // The top matrix lifts by the thickness in the panel's own z and then applies the bottom one,
    // so a tilted panel gets sides along its own normal.
    mat4_premultiply(&faces.top, &faces.bottom);
  }
  if ((flags & (SIDE_FACES_START | SIDE_FACES_ADD)) && element && faces.open) {
    ENT_HEADER* e = nullptr;
    // Built without a placement, because the bottom and top matrices already contain it; passing
    // it here would place the element twice.
    if (element_object_of(element, bent, thickness, nullptr, &e)) {
      write_side_faces(e);
      obj_destroy(e, nullptr);
    }
  }
  if (!(flags & SIDE_FACES_FINISH) || !faces.open) return nullptr;
  // A collection without faces makes no Frame, but its stream must still be freed and closed.
  if (faces.count == 0) {
    bstream_free(&faces.items);
    faces.open = false;
    return nullptr;
  }
  ENT_HEADER* frame = obj_alloc(OT_FRAME);
  auto* data = ent_data_as<FRAME_DATA>(frame);
  mat4_identity(&data->placement);
  data->items = faces.items;  // the Frame takes the stream over
  // The stream now belongs to the Frame; with the record cleared and open false, the next start
  // does not free it.
  faces.items = BSTREAM{};
  faces.open = false;
  faces.count = 0;
  return frame;
}

// Answers 2 as soon as a redraw break is pending, else 1 after the last segment. The object must
// not be null.
int RubberPrimitive(ENT_HEADER* object) {
  std::vector<SideChain> chains;
  object_chains(object, &chains);
  for (const SideChain& c : chains)
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
      inp_rubber_segment(1, &c[i], &c[i + 1]);
      if (redraw_break_pending()) return 2;
    }
  return 1;
}

int RubberFaceStream(ENT_HEADER* object) {
  if (!object || object->type != OT_FRAME) return 1;
  auto* data = ent_data_as<FRAME_DATA>(object);
  const std::int32_t line = omod_table.codes[OT_LINE];
  BstreamReaderScope keep;
  bstream_reader_open(BSTREAM_POS{data->items.chunks.first, BSTREAM_HEAD});
  for (;;) {
    std::int32_t kind = 0;
    std::uint8_t attrs[8] = {};
    bstream_read(sizeof kind, &kind);
    // Reading ends at the first record that is not a Line, the one kind put_line writes.
    if (kind != line) break;
    // Steps over the eight bytes of attributes between the kind and the line's points.
    bstream_read(2 + 1 + 4 + 1, attrs);
    LINE_DATA l{};
    bstream_read(sizeof l, &l);
    view_mark_segment_all(-1, &l.start, &l.end, 16);
    if (redraw_break_pending()) return 2;
  }
  return 1;
}

int ClipPrimitive(ENT_HEADER* object, const float low[2], const float high[2]) {
  std::vector<SideChain> chains;
  object_chains(object, &chains);
  for (const SideChain& c : chains)
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
      D_POINT a, b;
      // The aperture is in view coordinates, so both ends are converted before the clip.
      view_world_to_view(&c[i], &a);
      view_world_to_view(&c[i + 1], &b);
      const float p1[2] = {static_cast<float>(a.x), static_cast<float>(a.y)};
      const float p2[2] = {static_cast<float>(b.x), static_cast<float>(b.y)};
      if (rectf_clip_segment(low, high, p1, p2)) return 1;
    }
  return 0;
}

int PanelSidesPreview(PanelBent* bent, double* thickness, MAT4* placement, ENT_HEADER* panel, CONTOUR* outline) {
  inp_marker_redraw(1);
  PanelDesc d;
  if (!panel || !PanelDescFromObject(panel, &d, 1)) return 0;
  *bent = d.bent;
  *outline = CONTOUR{};
  if (!pnl_outline_build_simple(&d.section, outline)) return 0;
  *thickness = d.thickness;
  *placement = d.placement;
  for (std::int32_t list = 0; list < outline->contour_count; ++list) {
    CNT_PRIM p{};
    for (std::int32_t cursor = 0; cnt_next_element_args(outline, &p, list, &cursor);) {
      ENT_HEADER* e = nullptr;
      if (element_object_of(&p, bent, *thickness, placement, &e)) {
        const int r = RubberPrimitive(e);
        obj_destroy(e, nullptr);
        if (r == 2) break;
      }
      // A negative cursor marks the element just used as the last, so it is tested after the work
      // and not before.
      if (cursor < 0) break;
    }
    cntprim_free(&p);
  }
  return 1;
}

void PreviewSidesWithCode(const CONTOUR* outline, double thickness, std::int32_t code, const MAT4* placement,
                          std::int32_t list, const PanelBent* bent) {
  // The first matching element opens the collection and later ones add to it. If flags still holds
  // the start value after the loop, no element had the code and there is nothing to finish.
  int flags = SIDE_FACES_START;
  CNT_PRIM p{};
  for (std::int32_t cursor = 0; cnt_next_element_args(outline, &p, list, &cursor);) {
    if (static_cast<std::int32_t>(p.link) == code) {
      SideFaceObject(bent, &p, thickness, placement, flags);
      flags = SIDE_FACES_ADD;
    }
    if (cursor < 0) break;
  }
  cntprim_free(&p);
  if (flags == SIDE_FACES_START) return;
  ENT_HEADER* frame = SideFaceObject(bent, nullptr, thickness, placement, SIDE_FACES_FINISH);
  if (!frame) return;
  RubberFaceStream(frame);
  obj_destroy(frame, nullptr);
}

int SideHitTest(const D_POINT* view_point, const CONTOUR* outline, double thickness, const PanelBent* bent,
                std::int32_t* code, const MAT4* placement, std::int32_t* list) {
  float low[2], high[2];
  view_pick_aperture(view_point->x, view_point->y, low, high);
  // The first hit in outline order wins, and code and list are written only then. The element's
  // own curve is tested, not the upright edges of its face.
  for (std::int32_t i = 0; i < outline->contour_count; ++i) {
    CNT_PRIM p{};
    for (std::int32_t cursor = 0; cnt_next_element_args(outline, &p, i, &cursor);) {
      ENT_HEADER* e = nullptr;
      if (element_object_of(&p, bent, thickness, placement, &e)) {
        const int hit = ClipPrimitive(e, low, high);
        obj_destroy(e, nullptr);
        if (hit) {
          *code = static_cast<std::int32_t>(p.link);
          *list = i;
          // This return skips the free after the loop, so the element is freed here.
          cntprim_free(&p);
          return 1;
        }
      }
      if (cursor < 0) break;
    }
    cntprim_free(&p);
  }
  return 0;
}
