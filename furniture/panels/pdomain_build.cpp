// The figure editor's load and build: a figure record unpacked into world
// contours, contours from other curves, and the contours packed back through
// the process-wide contour builder.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "furniture/panels/pdomain.h"
#include "geom/curves/contour_bool.h"
#include "geom/curves/contour_builder.h"
#include "geom/curves/contour_prim.h"
#include "geom/kernel/arc_frame.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/proj_curves.h"
#include "macro/cmdloop.h"
#include "macro/obj_refs.h"
#include "render/draw/draw.h"
#include "scene/drafting/outline.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"

namespace {

constexpr int kMsgNotContours = 12722, kMsgBuild = 13001, kBuildTexts = 12738;
// CommitToScene picks between these by create_mode, so a new figure and an edited one open their
// undo steps under different ids.
constexpr std::int32_t kStepCreate = 1024, kStepEdit = 1033;
// The bits pdomain_set_object_flags writes into an object's flags; the object's other bits pass
// through it unchanged.
constexpr std::uint32_t kFigureMark = 0x0008, kFigureClosed = 0x0010, kFigureRegion = 0x1000;
// Samples of a spline's chain per control point, and their bounds.
constexpr int kSplineSamplesPer = 8, kSplineSamplesMin = 8, kSplineSamplesMax = 512;

// Takes a point through the matrix and flattens it. The builder works in the figure's own plane,
// so a small height left by rounding in the world-to-local transform must not reach it.
D_POINT to_local(const MAT4& m, const D_POINT& p) {
  D_POINT out;
  mat4_xform_point(&m, &p, &out);
  out.z = 0;
  return out;
}

// Asks for the contour with nowhere to put it. The builder is shared by the whole process, so each
// failing return of AddContourToBuilder comes through here first.
void release_builder() { cntb_get_contour(nullptr, 0); }

// Field 0 gets the result code appended, so code 7 ends the text with " (7)". Field 4 is used when
// the boolean itself finished, where the code would tell the user nothing.
void show_build_problem(int field, int code) {
  std::string text = txt_res_field(kBuildTexts, field);
  if (field == 0) text += " (" + std::to_string(code) + ")";
  msg_show(kMsgBuild, text.c_str(), 0);
}

}  // namespace

// The spline's points along the curve: its first and last exactly.
int pdomain_spline_points(const SPLINE_DATA& data, std::vector<D_POINT>* out) {
  // Appends to out without clearing it, and may have added some points before failing, so a caller
  // must drop the chain when this returns 0. The temporary spline is freed on both paths.
  SPLINE s{};
  if (!spline_from_object_data(&data, &s)) {
    spline_free(&s);
    return 0;
  }
  // Five control points and no fit points give n = 40, hence 41 samples; one point is raised to 8
  // steps, and a hundred, asking for 800, are held at 512.
  const int n = std::clamp(kSplineSamplesPer * std::max<int>(s.ctrl_count, s.fit_count), kSplineSamplesMin,
                           kSplineSamplesMax);
  int ok = 1;
  // The loop includes k = n, so the parameter is exactly 0 at the first sample and exactly 1 at
  // the last.
  for (int k = 0; k <= n && ok; ++k) {
    double p[3];
    ok = curve_point_at(&s, static_cast<double>(k) / n, p, 0);
    out->push_back({p[0], p[1], p[2]});
  }
  spline_free(&s);
  return ok;
}

// A region record sets both optional bits. PDOMAIN_KEPT alone sets only the region bit and
// PDOMAIN_CLOSED alone only the closed bit. Bits that don't apply are cleared, so an object can be
// marked again after its record changes.
void pdomain_set_object_flags(ENT_HEADER* object, std::uint16_t record_flags) {
  object->flags |= kFigureMark;
  if (record_flags & (PDOMAIN_REGION | PDOMAIN_KEPT))
    object->flags |= kFigureRegion;
  else
    object->flags &= ~kFigureRegion;
  if (record_flags & (PDOMAIN_REGION | PDOMAIN_CLOSED))
    object->flags |= kFigureClosed;
  else
    object->flags &= ~kFigureClosed;
}

// Replaces the whole figure. A null record is valid and leaves an empty, unmodified figure; a
// contour that cannot be loaded empties it again and returns 0. The frame and its inverse must be
// set before LoadContours, which carries each element through local_to_world.
int PDomain::LoadPDomain(const CONTOUR* record) {
  ClearContours();
  if (!record) {
    flags = 0;
    modified = 0;
    return 1;
  }
  flags = record->flags & (PDOMAIN_REGION | PDOMAIN_CLOSED | PDOMAIN_KEPT);
  local_to_world = record->placement;
  mirrored = mat4_is_mirror(&local_to_world) ? 1 : 0;
  mat4_invert(&local_to_world, &world_to_local);
  D_POINT origin{0, 0, 0}, normal{0, 0, 1};
  mat4_xform_point_dir(&local_to_world, &origin, &normal);
  plane_normal = normal;
  vec3_normalize(&plane_normal);
  D_POINT last{};
  if (!LoadContours(record, &last, &record->placement, 0, 0)) {
    ClearContours();
    return 0;
  }
  // The plane is kept as normal · p + offset = 0, so any point on it fixes the offset: normal (0,
  // 0, 1) and a point at z = 30 give -30.
  plane_offset = -vec3_dot(&plane_normal, &last);
  plane_set = 1;
  modified = 0;
  return 1;
}

// Appends each of the record's contours as world segments, reading through local_to_world; frame
// is only handed on to the preview. On failure the contour in hand is released, but those already
// appended stay, and LoadPDomain clears them itself. point_out receives the start of the last
// segment read.
int PDomain::LoadContours(const CONTOUR* record, D_POINT* point_out, const MAT4* frame, int subtract,
                          int record_steps) {
  D_POINT last{};
  const std::int32_t count = cnt_index_count(record);
  for (std::int32_t i = 0; i < count; ++i) {
    _PDOMAIN_CONTOUR contour;
    contour.subtract = subtract;
    std::int32_t cursor = 0;
    CNT_PRIM prim{};
    // The cursor walks the elements of contour i, and -1 means that the element just read was the
    // last.
    while (cursor != -1 && cnt_next_element_args(record, &prim, i, &cursor)) {
      GEO_ELEM elem{};
      const int made = cntprim_to_elem(&prim, &elem);
      // Tag and code are copied out before the primitive is freed; they travel with the segment
      // and go back into the builder in AddContourToBuilder.
      const std::uint32_t tag = prim.link;
      const std::uint8_t code = prim.attribute;
      cntprim_free(&prim);
      if (!made || (elem.type != GEO_KIND_LINE && elem.type != GEO_KIND_ARC && elem.type != GEO_KIND_SPLINE)) {
        geo_elem_free(&elem);
        ReleaseContour(contour);
        return 0;
      }
      // The arc transform turns the normal with a mirror frame, so the
      // arc keeps its turning sense without a sweep of its own changing.
      omod_call_transform(elem.type, elem.data.bytes, &local_to_world);
      _PDOMAIN_ITEM item;
      if (elem.type == GEO_KIND_LINE) {
        item = _PDOMAIN_ITEM::Line(elem.data.line.start, elem.data.line.end);
      } else if (elem.type == GEO_KIND_ARC) {
        item = _PDOMAIN_ITEM::Arc(elem.data.arc);
      } else {
        // The segment takes over the element's lists.
        item.kind = GEO_KIND_SPLINE;
        // A bytewise copy moves the list pointers too, so the element must not be freed after
        // this; from here ReleaseContour answers for them.
        std::memcpy(item.geometry.bytes, elem.data.bytes, sizeof item.geometry.bytes);
        std::vector<D_POINT> chain;
        if (pdomain_spline_points(item.geometry.spline, &chain) && !chain.empty()) {
          item.start = chain.front();
          item.end = chain.back();
        }
      }
      item.tag = static_cast<std::int32_t>(tag);
      item.code = code;
      last = item.start;
      contour.segments.push_back(std::move(item));
    }
    cntprim_free(&prim);
    // The first contour gets no preview object because the list is still empty when it arrives.
    // AskContour depends on this when it sets that contour aside.
    if (!contours.empty() && !AttachContourPreview(contour, frame)) {
      ReleaseContour(contour);
      return 0;
    }
    contours.push_back(std::move(contour));
    // Set when contours are added during editing, so each becomes a step of its own; the initial
    // load passes 0 and records none.
    if (record_steps) {
      step.contour_added = 1;
      CommitStep(1);
    }
  }
  if (point_out) *point_out = last;
  return 1;
}

// Projects the object onto the figure's plane, reads the result as a contour record and appends
// its contours. The projected copy belongs to this method and is destroyed on success and failure
// alike, while the caller's object is left to the caller.
int PDomain::AddContoursFromObject(ENT_HEADER* object, int subtract) {
  if (!object) return 0;
  PROJ_REQUEST request{};
  request.normal = plane_normal;
  request.d = plane_offset;
  // Without a chosen projection direction the object drops straight along the plane's normal.
  request.direction = use_projection ? projection_direction : plane_normal;
  ENT_HEADER* projected = nullptr;
  if (!proj_object_to_plane(object, &projected, &request) || !projected) return 0;
  CONTOUR record{};
  const CONTOUR_ITEM item{projected, 0};
  if (!contour_entity_prepare(&item, &record, 0)) {
    obj_destroy(projected, nullptr);
    msg_show(kMsgNotContours, nullptr, 0);
    return 0;
  }
  // LoadContours reads through local_to_world, and this record has a placement of its own, so the
  // two are swapped for the call. The figure's frame goes in as the preview frame and must be
  // restored whatever the result. world_to_local stays on the figure throughout.
  const MAT4 saved = local_to_world;
  local_to_world = record.placement;
  const int result = LoadContours(&record, nullptr, &saved, subtract, 1);
  local_to_world = saved;
  obj_destroy(projected, nullptr);
  cnt_free_points(&record);
  if (result) modified = 1;
  return result;
}

// Feeds one contour's world segments into the builder in figure coordinates and closes it. The
// caller resets the builder first, which lets BuildPDomain gather several contours between resets.
// On 0 the builder has already been released.
int PDomain::AddContourToBuilder(const _PDOMAIN_CONTOUR& contour) {
  for (const _PDOMAIN_ITEM& s : contour.segments) {
    // A spline may end where it began and still enclose an area, so matching ends don't make it
    // empty.
    if (s.kind != GEO_KIND_SPLINE && vec3_equal_tol(&s.start, &s.end, geo_tolerance)) continue;
    CNT_PRIM prim{};
    prim.link = static_cast<std::uint32_t>(s.tag);
    prim.attribute = s.code;
    std::vector<D_POINT> chain;
    if (s.kind == GEO_KIND_LINE) {
      chain = {to_local(world_to_local, s.geometry.line.start), to_local(world_to_local, s.geometry.line.end)};
    } else if (s.kind == GEO_KIND_ARC) {
      const ARC_DATA& arc = s.geometry.arc;
      // An arc with almost no sweep has no usable bend, so it goes in as a straight line between
      // its ends.
      if (std::fabs(arc.sweep) < geo_angle_tolerance) {
        chain = {to_local(world_to_local, arc.start), to_local(world_to_local, arc.end)};
      } else {
        ARC_EVAL eval{};
        if (arc_local_matrix(&eval, &arc, 1, 0.2) < 0) {
          release_builder();
          return 0;
        }
        D_POINT p[3];
        // Parameters 0, 0.5 and 1 give start, middle and end. Three points fix the arc without a
        // normal or a turning sense, so a mirrored frame needs no special handling.
        for (int k = 0; k < 3; ++k) arc_point_at(&eval, k * 0.5, &p[k]);
        prim.kind = CNTP_ARC;
        for (int k = 0; k < 3; ++k) prim.g.arc[k] = to_local(world_to_local, p[k]);
      }
    } else if (s.kind == GEO_KIND_SPLINE) {
      std::vector<D_POINT> world;
      if (!pdomain_spline_points(s.geometry.spline, &world)) {
        release_builder();
        return 0;
      }
      for (const D_POINT& p : world) chain.push_back(to_local(world_to_local, p));
    } else {
      release_builder();
      return 0;
    }
    if (prim.kind == CNTP_ARC) {
      if (!cntb_global_add(&prim, geo_tolerance)) {
        release_builder();
        return 0;
      }
      continue;
    }
    // Lines, and a spline's chain as its run of straight pieces.
    for (std::size_t k = 1; k < chain.size(); ++k) {
      // Repeated samples in a longer chain are dropped, but a chain of two is sent as it is. Every
      // piece reuses the same primitive, so all pieces of a spline carry its tag and code.
      if (chain.size() > 2 && vec3_equal_tol(&chain[k - 1], &chain[k], geo_tolerance)) continue;
      prim.kind = CNTP_LINE;
      prim.g.line.start = chain[k - 1];
      prim.g.line.end = chain[k];
      if (!cntb_global_add(&prim, geo_tolerance)) {
        release_builder();
        return 0;
      }
    }
  }
  if (!cntb_close_contour(0, geo_tolerance)) {
    release_builder();
    return 0;
  }
  return 1;
}

// Builds a standalone polyline from one contour. The points are local under an identity placement,
// and frame then carries the object into place; with a null frame it stays in figure coordinates.
// The caller owns the result.
ENT_HEADER* PDomain::MakeContourObject(const _PDOMAIN_CONTOUR& contour, const MAT4* frame) {
  cntb_reset(0);
  if (!AddContourToBuilder(contour)) return nullptr;
  CONTOUR record{};
  if (!cntb_get_contour(&record, 1)) {
    release_builder();
    return nullptr;
  }
  mat4_identity(&record.placement);
  ENT_HEADER* object = ent_alloc_typed(OT_POLYLINE, &record);
  // The record's points are freed here only when no object was made to hold them.
  if (!object) {
    cnt_free_points(&record);
    return nullptr;
  }
  if (frame) obj_transform_tree(object, frame);
  pdomain_set_object_flags(object, record.flags);
  return object;
}

// Gathers the added contours into one record, then cuts the subtracted ones from it one at a time.
// With abort_on_error a failure among the added contours returns 0 or 2; without it the result may
// still be 3, so problem has to be read as well.
int PDomain::BuildPDomain(int abort_on_error, CONTOUR* out, int* problem) {
  if (problem) *problem = 0;
  if (contours.size() > 1) flags |= PDOMAIN_REGION;
  // The region flag must be settled before the reset, which passes it to the builder.
  cntb_reset(flags & PDOMAIN_REGION);
  for (const _PDOMAIN_CONTOUR& c : contours) {
    if (c.subtract) continue;
    if (!AddContourToBuilder(c)) {
      if (last_token_kind == 8) return abort_on_error ? 2 : 0;
      if (problem) *problem = 1;
      return abort_on_error ? 0 : 3;
    }
  }
  if (!cntb_get_contour(out, 1)) {
    release_builder();
    if (abort_on_error || cmd_check_break()) return 0;
    if (problem) *problem = 1;
    return 3;
  }
  // The figure's own frame: its points are local.
  out->placement = MAT4{};
  mat4_identity(&out->placement);
  for (const _PDOMAIN_CONTOUR& c : contours) {
    if (!c.subtract) continue;
    cntb_reset(flags & PDOMAIN_REGION);
    CONTOUR cut{};
    if (!AddContourToBuilder(c) || !cntb_get_contour(&cut, 1)) {
      release_builder();
      if (problem) *problem = 1;
      // A cut that cannot be built is skipped and reported through problem; the remaining cuts
      // still apply.
      continue;
    }
    mat4_identity(&cut.placement);
    BARR results{};
    barr_init(&results, sizeof(CONTOUR));
    const int code = cnt_boolean(out, &cut, &results, CNT_BOOL_DIFFERENCE, 0, 0);
    if (code != CNT_BOOL_DONE) {
      show_build_problem(0, code);
      if (problem) *problem = 1;
    } else if (results.count == 1) {
      cnt_free_points(out);
      std::memcpy(out, barr_at(&results, 0), sizeof(CONTOUR));
      // The single result was copied bytewise into out, which now holds its lists. Zeroing the
      // count keeps the cleanup below from freeing them.
      results.count = 0;
    } else {
      // The cut left no contour record or several, and out can hold just one, so it stays as it
      // was before this cut.
      show_build_problem(4, code);
      if (problem) *problem = 1;
    }
    cnt_free_points(&cut);
    cnt_list_free_points(&results);
    barr_free(&results);
  }
  return 3;
}

// Turns the built record into a scene object inside one undo step. If no object can be made, the
// step is cancelled, the source stays in the scene and the record's points are freed.
int PDomain::CommitToScene(CONTOUR* record) {
  undo_begin_step(create_mode ? kStepCreate : kStepEdit);
  record->placement = MAT4{};
  mat4_identity(&record->placement);
  ENT_HEADER* object = ent_alloc_typed(OT_POLYLINE, record);
  if (!object) {
    undo_cancel_step();
    if (source_object) obj_redraw(source_object, 0);
    cnt_free_points(record);
    return 0;
  }
  pdomain_set_object_flags(object, record->flags);
  if (source_object) {
    // Attributes must be taken over before the source is deleted from the scene.
    omod_inherit_attrs(source_object, object);
    obj_delete_from_scene(source_object);
    source_object = nullptr;
  }
  obj_transform_tree(object, &local_to_world);
  obj_set_modified(object);
  obj_add_to_scene(object);
  undo_note_added(object);
  undo_commit_step();
  // A macro's "#name" takes the new figure.
  obj_store_output(object);
  return 3;
}
