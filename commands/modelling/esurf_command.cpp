/*
 * Turns a picked body's surface into an editable definition and swaps the body for the edited
 * result, and places Points where a curve crosses a body. Both commands pick through one helper,
 * which leaves the accepted object highlighted for the command to clear. The surface edit works
 * under a temporarily changed construction frame that must be restored on every way out. The
 * segment helpers at the end collect the ends of lines and arcs in path direction during an object
 * walk.
 */
#include "commands/modelling/esurf_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/containers/barr.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/curves/curve_eval.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/curve_collect.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/surface/prim_make.h"
#include "geom/surface/surf_builder.h"
#include "geom/surface/surf_record.h"
#include "geom/surface/surf_revolve.h"
#include "geom/surface/surf_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/obj_refs.h"
#include "macro/scanner.h"
#include "scene/objops/objops.h"
#include "scene/outline/body_crossings.h"
#include "scene/undo/undo.h"
#include "ui/select/pick_prompt.h"

namespace {

constexpr std::int32_t kEsurf = 1070, kPtint = 1067;
constexpr int kEsPrompt = 15591, kEsNoSurface = 5982, kEsMsg = 13001;
constexpr int kPtCurvePrompt = 15513, kPtBodyPrompt = 15514, kPtNoCrossing = 12658;

// One object of the types under the filter: 3 with the resolved object.
int es_pick(int prompt, std::initializer_list<int> types, SelRootFinderFn filter, ENT_HEADER** out) {
  sel_reset_request();
  // The filter serves twice: here while picking, and below on the returned object to get the one
  // the caller receives. Without a filter the result is the object's root.
  sel_req.root_finder = filter;
  bitset_add(&sel_req.allowed_types, omod_table.none);
  bitset_add_list(&sel_req.allowed_types, types);
  int type = 0, picked = 0;
  ENT_HEADER* object = nullptr;
  const int r =
      inp_pick_object(0, txt_load(prompt), nullptr, nullptr, 0, PICK_HIGHLIGHT, nullptr, &type, &object, &picked);
  if (r != REQ_LABEL) return r;
  *out = object ? (filter ? filter(object) : obj_root(object)) : nullptr;
  if (!*out) {
    // A refused pick is still highlighted and the caller never gets to see it, so the highlight is
    // cleared here.
    if (object) obj_unhighlight_redraw(object);
    msg_show(MSG_PICK_REFUSED, nullptr, 0);
    return 0;
  }
  return REQ_LABEL;
}

ENT_HEADER* es_brep_filter(ENT_HEADER* object) {
  ENT_HEADER* root = obj_root(object);
  return root && root->type == OT_BREP ? root : nullptr;
}

// The numbers a primitive body keeps: its first three dimensions.
bool es_primitive_numbers(const ENT_HEADER* body, double abc[3]) {
  const std::uint8_t* blob = prim_body_blob(body);
  if (!blob) return false;
  // The blob starts with its length in bytes, low byte first, followed by doubles. A length of 16
  // fills the first two numbers and leaves the third 0. The doubles start at offset 2, hence the
  // memcpy instead of a cast.
  const int length = blob[0] | blob[1] << 8;
  for (int i = 0; i < 3; ++i) {
    abc[i] = 0;
    if (8 * (i + 1) <= length) std::memcpy(&abc[i], blob + 2 + 8 * i, sizeof(double));
  }
  return true;
}

}  // namespace

ENT_HEADER* esurf_pick_filter(ENT_HEADER* object) {
  ENT_HEADER* root = obj_root(object);
  if (!root || root->type != OT_BREP) return nullptr;
  // Primitive bodies pass without a stored definition, since cmd_esurf can build a surface from
  // their numbers.
  if (prim_body_kind(root)) return root;
  SURF_DEF def{};
  const int kept = surf_body_definition(root, &def);
  surf_record_free(&def);
  return kept ? root : nullptr;
}

// Simpler kinds reuse a general maker with repeated numbers: kind 3 passes a three times to the
// maker that kind 8 gives a, b and c. Null means an unlisted kind or a maker that failed; the
// caller tells them apart by k.
ENT_HEADER* esurf_primitive_surface(int k, double a, double b, double c) {
  switch (k) {
    case 2: return surf_make_cone(a, a, a, a, b);
    case 3: return surf_make_ellipsoid(a, a, a);
    case 4: return surf_make_cone(a, a, b, b, c);
    case 5: return surf_make_torus(a, a, b, b);
    case 8: return surf_make_ellipsoid(a, b, c);
    case 9: return surf_make_sphere_zone(a, b, c);
    default: return nullptr;
  }
}

int cmd_esurf() {
  // The step is open from before the pick, so each exit below has to cancel or commit it.
  undo_begin_step(kEsurf);
  ENT_HEADER* body = nullptr;
  int r = es_pick(kEsPrompt, {OT_BREP}, &esurf_pick_filter, &body);
  if (r != REQ_LABEL) {
    undo_cancel_step();
    return r;
  }
  obj_unhighlight_redraw(body);
  // Copied now because it is needed after the edit, to place the new surface where the old body
  // stands.
  const MAT4 placement = ent_data_as<BREP_DATA>(body)->xform;
  // The net is built and edited where the body stands, so that picked and
  // typed points are the scene's: the surface's definition is carried out of
  // this frame into the builder, and its samples back into it.
  const MAT4 kept_frame = surf_state.construction_frame;
  surf_state.construction_frame = placement;
  ENT_HEADER* temp = nullptr;
  SURF_DEF def{};
  // Common way out after a failure. It does not know about the edited surface, so that one must be
  // destroyed before calling it.
  const auto fail = [&](int result) {
    surf_state.construction_frame = kept_frame;
    surf_record_free(&def);
    if (temp) obj_destroy(temp, nullptr);
    undo_cancel_step();
    return result;
  };
  if (!surf_body_definition(body, &def)) {
    // The failed attempt's record is released and zeroed before it is filled a second time.
    surf_record_free(&def);
    def = SURF_DEF{};
    const int k = prim_body_kind(body);
    double abc[3] = {};
    if (!es_primitive_numbers(body, abc)) return fail(0);
    temp = esurf_primitive_surface(k, abc[0], abc[1], abc[2]);
    if (!temp) {
      // Only a kind with no matching surface gets the message; a listed kind whose maker failed
      // ends without one.
      if (k != 2 && k != 3 && k != 4 && k != 5 && k != 8 && k != 9) {
        char text[256];
        std::snprintf(text, sizeof text, txt_res_field(kEsNoSurface, 0), k);
        msg_show(kEsMsg, text, 0);
      }
      return fail(0);
    }
    if (!surf_body_definition(temp, &def)) return fail(0);
  }
  ENT_HEADER* made = nullptr;
  r = surf_edit(&def, &made);
  if (r != REQ_LABEL || !made) {
    if (made) obj_destroy(made, nullptr);
    // A successful edit that produced no surface counts as a failure; other results are passed on
    // unchanged.
    return fail(r == REQ_LABEL ? 0 : r);
  }
  omod_inherit_attrs(body, made);
  made->flags2 &= static_cast<std::uint16_t>(~(ENT2_SELECTED | ENT2_MARKER));
  attr_share(body, made);
  // The definition was carried through the construction frame, so the new surface is still in the
  // body's own frame and needs the placement to stand in the scene.
  if (!obj_transform_tree(made, &placement)) {
    obj_destroy(made, nullptr);
    return fail(0);
  }
  surf_state.construction_frame = kept_frame;
  surf_record_free(&def);
  if (temp) obj_destroy(temp, nullptr);
  // The old body goes only after the last step that can fail, so a failed edit leaves the scene as
  // it was.
  obj_delete_from_scene(body);
  obj_set_modified(made);
  obj_add_to_scene(made);
  undo_note_added(made);
  undo_commit_step();
  obj_store_output(made);
  return 3;
}

int ptint_points(ENT_HEADER* curve, ENT_HEADER* body, std::vector<D_POINT>* out) {
  BARR pts;
  if (!obj_collect_curves(&pts, curve, 0)) return 0;
  BARR hits;
  barr_init(&hits, sizeof(BODY_CROSSING));
  bool ok = true;
  // Neighbouring points form straight segments: four points give three tests, a single point none.
  for (std::int32_t i = 0; ok && i + 1 < pts.count; ++i) {
    const D_POINT a = curve_pt_at(&pts, i).p, b = curve_pt_at(&pts, i + 1).p;
    barr_truncate(&hits, 0);
    ok = body_segment_crossings_obj(&a, &b, body, &hits) != 0;
    // Along the segment, each point once (a crossing at a joint is met twice).
    std::vector<D_POINT> found;
    for (std::int32_t k = 0; ok && k < hits.count; ++k) found.push_back(static_cast<BODY_CROSSING*>(barr_at(&hits, k))->x);
    // Sorted by distance from the segment's start, so the points come out in the order the curve
    // meets them.
    std::sort(found.begin(), found.end(), [&](const D_POINT& p, const D_POINT& q) {
      return vec3_distance(&a, &p) < vec3_distance(&a, &q);
    });
    for (const D_POINT& p : found) {
      bool seen = false;
      // Compared with all points found so far, so a curve that passes through the same crossing
      // twice still yields one point.
      for (const D_POINT& q : *out) seen = seen || vec3_equal_tol(&p, &q, geo_tolerance);
      if (!seen) out->push_back(p);
    }
  }
  barr_free(&hits);
  barr_free(&pts);
  return ok ? 1 : 0;
}

int cmd_ptint() {
  ENT_HEADER* curve = nullptr;
  int r = es_pick(kPtCurvePrompt, {OT_LINE, OT_ARC, OT_CIRCLE, OT_SPLINE, OT_PATH, OT_FRAME, OT_GROUP}, nullptr, &curve);
  if (r != REQ_LABEL) return r;
  ENT_HEADER* body = nullptr;
  r = es_pick(kPtBodyPrompt, {OT_BREP}, &es_brep_filter, &body);
  // Cleared before the result is tested, so the curve does not stay highlighted when the second
  // pick is abandoned.
  obj_unhighlight_redraw(curve);
  if (r != REQ_LABEL) return r;
  obj_unhighlight_redraw(body);
  std::vector<D_POINT> points;
  if (!ptint_points(curve, body, &points)) return 0;
  if (points.empty()) {
    msg_show(kPtNoCrossing, nullptr, 1);
    return 3;
  }
  // Opened only now, so a search without crossings leaves no empty undo step.
  undo_begin_step(kPtint);
  for (const D_POINT& p : points) {
    ENT_HEADER* e = ent_create_in_scene(OT_POINT, &p);
    if (!e) break;
    undo_note_added(e);
  }
  // The Points made stay one step even when one could not be made.
  undo_commit_step();
  return 3;
}

void segment_piece_oriented(int type, void* data, int reversed) {
  if (!reversed) return;
  if (type == OT_LINE) {
    auto* l = static_cast<LINE_DATA*>(data);
    std::swap(l->start, l->end);
  } else if (type == OT_ARC) {
    auto* a = static_cast<ARC_DATA*>(data);
    std::swap(a->start, a->end);
    // Swapped ends need the opposite turn to stay on the same arc: A to B by +90 degrees becomes B
    // to A by -90.
    a->sweep = -a->sweep;
    arc_update_angle(a);
  }
}

int segment_collect_cb(ENT_HEADER* object, OMOD_WALK* walk) {
  if (object->type == OT_SPLINE) return 2;
  if (object->type != OT_LINE && object->type != OT_ARC) return 1;
  alignas(8) std::uint8_t data[sizeof(ARC_DATA)];
  // Works on a copy, so turning the piece round does not change the object itself.
  obj_copy_geo(object, data);
  segment_piece_oriented(object->type, data, (walk->flag_word & ENT2_REVERSED_PATH) != 0);
  D_POINT ends[2];
  if (object->type == OT_LINE) {
    const auto* l = reinterpret_cast<const LINE_DATA*>(data);
    ends[0] = l->start;
    ends[1] = l->end;
  } else {
    const auto* a = reinterpret_cast<const ARC_DATA*>(data);
    ends[0] = a->start;
    ends[1] = a->end;
  }
  // The walk's starter must put a point array into user[0]. Each piece adds both its ends, so
  // joints appear twice: A-B-C gives A, B, B, C.
  auto* out = reinterpret_cast<BARR*>(walk->user[0]);
  return barr_append(out, &ends[0]) && barr_append(out, &ends[1]) ? 1 : 0;
}

void esurf_commands_set_handlers() {
  cmd_set_handler(kEsurf, &cmd_esurf);
  cmd_set_handler(kPtint, &cmd_ptint);
}
