/*
 * Turns menu commands into geometry calls and puts what comes back into the scene. A command
 * gathers its input through the selection layer or fc_pick_body, whose filters narrow a pick to a
 * BRep root, and then hands it to a geometry routine. Where a result enters the scene, the undo
 * step opens after that routine has returned an object, so a cancelled prompt or an empty result
 * leaves the journal untouched. Handlers return 3 when done, 0 on failure, or the code of the
 * prompt that ended them. The selection list, preview slot 1 and offset_settings are shared and
 * outlive a call.
 */
#include "commands/modelling/face_commands.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/modelling/mass_commands.h"
#include "commands/modelling/profile_select.h"
#include "commands/modelling/sweep_common.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/import/body_offset.h"
#include "geom/kernel/lines.h"
#include "geom/model/body_check.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_mass_props.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "geom/solid/cntr.h"
#include "geom/solid/solid_state.h"
#include "geom/surface/surf_faces.h"
#include "input/drawq.h"
#include "input/rubber.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/obj_refs.h"
#include "macro/scanner.h"
#include "macro/value.h"
#include "render/draw/draw.h"
#include "render/views/view_coords.h"
#include "scene/undo/undo.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/yesno.h"
#include "ui/select/pick_prompt.h"
#include "ui/select/sel_prompt.h"

OFFSET_SETTINGS offset_settings;

namespace {

constexpr std::int32_t kFcFace = 1038, kFcSew = 1026, kFcEquidistant = 1027, kFcCheck = 1017, kFcSquare = 1030;
constexpr int kFcPromptObjects = 16002, kFcPromptOffsetBody = 15767, kFcPromptDistance = 15768, kFcAskClosed = 15769;
constexpr int kFcPromptCheckBody = 15643;
constexpr int kFcMsgText = 13001, kFcTextTooSmall = 5334, kFcMsgBodyCorrect = 12615;
constexpr int kFcOptionArea = 17233;
constexpr int kFcPreviewSlot = 1;
constexpr double kFcAreaScale = 0.001;

// Answers -1 for null and for objects that are not BReps, so callers can compare kinds without a
// null or type test of their own; the data is read as BREP_DATA once the type is known.
std::int16_t fc_brep_kind(const ENT_HEADER* e) { return e && e->type == OT_BREP ? ent_data_as<BREP_DATA>(e)->open : -1; }

// The selection list emptied: its objects unlinked from slot 1 and unmarked.
std::vector<ENT_HEADER*> fc_take_selection() {
  std::vector<ENT_HEADER*> out;
  // Takes the head each time, so clearing the links of the removed object cannot lose the rest of
  // the list. The returned pointers let cmd_sew delete the objects after the list is gone.
  while (ENT_HEADER* e = scene_state.scene_selection.first) {
    lst_remove_in_slot(1, &scene_state.scene_selection, e);
    e->links[1] = ENT_LINKS{};
    e->flags2 &= static_cast<std::uint16_t>(~ENT2_SELECTED);
    out.push_back(e);
  }
  return out;
}

// The made object enters the scene in one committed step of the command.
void fc_add_in_step(std::int32_t code, ENT_HEADER* made) {
  // The step must be open before undo_note_added runs, and the object becomes the macro output
  // after the commit.
  undo_begin_step(code);
  obj_set_modified(made);
  obj_add_to_scene(made);
  undo_note_added(made);
  undo_commit_step();
  obj_store_output(made);
}

// One body picked under the filter; 3 with it.
int fc_pick_body(int prompt, SelRootFinderFn filter, ENT_HEADER** body) {
  sel_reset_request();
  // The filter serves twice: as the root finder during the pick, and again below to turn the
  // returned object into the body handed out.
  sel_req.root_finder = filter;
  bitset_add(&sel_req.allowed_types, omod_table.none);
  bitset_add(&sel_req.allowed_types, OT_BREP);
  int type = 0, picked = 0;
  ENT_HEADER* object = nullptr;
  const int r = inp_pick_object(0, txt_load(prompt), nullptr, nullptr, 0, PICK_HIGHLIGHT, nullptr, &type, &object,
                                &picked);
  // Prompt codes other than an object pass through unchanged and leave *body unwritten, so callers
  // test for REQ_LABEL before using it.
  if (r != REQ_LABEL) return r;
  *body = object ? filter(object) : nullptr;
  // Done before the refusal test, so a rejected object loses its highlight too.
  if (object) obj_unhighlight_redraw(object);
  if (!*body) {
    msg_show(MSG_PICK_REFUSED, nullptr, 0);
    return 0;
  }
  return REQ_LABEL;
}

struct FcOffsetPreview {
  double length;
};

// Ends the segment at point + normal * length: normal (0,0,1), length 5 and point (1,2,3) give a
// tip at (1,2,8). The marker has the wanted length when the normal is a unit vector.
void offset_normal_marker(double length, const D_POINT* normal, const D_POINT* point) {
  D_POINT tip;
  D_POINT step;
  vec3_scale(normal, length, &step);
  vec3_add(point, &step, &tip);
  inp_rubber_segment(kFcPreviewSlot, point, &tip);
}

// The offset preview: a marker along its face's normal at both ends of every
// visible edge.
int offset_preview_cb(ENT_HEADER*, OMOD_WALK* walk) {
  CNTR* r = solid_state.cntr_work;
  if (!r) return 1;
  // Vertices count from 1 and are moved in place in the shared work contour. This comes before
  // cntr_check, so that the check and the markers both see the transformed coordinates.
  if (walk->transform)
    for (int i = 1; i <= r->nv; ++i) mat4_xform_point(walk->transform, &r->verts[i], &r->verts[i]);
  if (!cntr_check(r)) return 0;
  const auto* preview = reinterpret_cast<const FcOffsetPreview*>(walk->user[0]);
  for (int e = 1; e <= r->ne; ++e) {
    if (r->edges[e].flags & (CNTR_EDGE_SMOOTH | CNTR_EDGE_FLAT)) continue;
    // Side a is preferred and side b is the fallback. Face numbers start at 1, so an edge with
    // neither side positive has no normal to draw and is skipped.
    const int face = r->sides[e].face_a > 0 ? r->sides[e].face_a : r->sides[e].face_b;
    if (face <= 0 || !r->planes) continue;
    const D_POINT n{r->planes[face].a, r->planes[face].b, r->planes[face].c};
    offset_normal_marker(preview->length, &n, &r->verts[r->edges[e].vstart]);
    offset_normal_marker(preview->length, &n, &r->verts[r->edges[e].vend]);
  }
  return 1;
}

// The model length of 30 pixels of the current view.
double fc_marker_length() {
  // Measuring in the current view ties the markers to the screen: where one pixel spans 2 model
  // units, the result is 60.
  D_POINT a, b;
  view_screen_to_ucs_point(0, 0, &a);
  view_screen_to_ucs_point(30, 0, &b);
  return vec3_distance(&a, &b);
}

int fc_offset_preview(ENT_HEADER* body) {
  // The walk gets the address of this local through user[0]; that holds because the walk ends
  // before the function returns.
  FcOffsetPreview preview{fc_marker_length()};
  OMOD_WALK w;
  omod_walk_init(&w);
  w.element = &offset_preview_cb;
  w.user[0] = reinterpret_cast<std::intptr_t>(&preview);
  return omod_walk_object(body, &w) > 0;
}

// The distance: a number at least the length tolerance becomes the
// remembered one, Enter keeps it. 3 to go on, else the command's result.
int fc_ask_distance() {
  for (;;) {
    double value = offset_settings.distance;
    const int r = req_ask_double(1, nullptr, nullptr, &value, txt_load(kFcPromptDistance), nullptr);
    if (r == REQ_EMPTY) return REQ_LABEL;
    if (r != REQ_LABEL) return r;
    // The test takes the magnitude, so a negative distance passes. With a tolerance of 0.001, -5
    // is kept while 0.0005 is refused and asked again, unless a break is pending.
    if (std::fabs(value) >= geo_tolerance) {
      offset_settings.distance = value;
      return REQ_LABEL;
    }
    msg_show(kFcMsgText, txt_load(kFcTextTooSmall), 0);
    if (cmd_check_break()) return REQ_BREAK;
  }
}

}  // namespace

ENT_HEADER* sel_filter_surface_body(ENT_HEADER* object) {
  ENT_HEADER* root = obj_root(object);
  return fc_brep_kind(root) == 1 ? root : nullptr;
}

ENT_HEADER* sel_filter_body_check(ENT_HEADER* object) {
  ENT_HEADER* root = obj_root(object);
  const std::int16_t kind = fc_brep_kind(root);
  // The lower bound matters: without it the -1 of a null or non-BRep root would pass as "not 2".
  return kind >= 0 && kind != 2 ? root : nullptr;
}

int cmd_face() {
  ENT_LIST list{};
  int planar = 0;
  double plane[4] = {};
  const int r = profile_select(1, 0, &list, &planar, plane);
  if (r == REQ_KEYWORD) return REQ_DONE;
  // Runs before the result is tested, so a cancelled selection loses its highlight as well.
  for (ENT_HEADER* e = list.first; e; e = e->links[1].next) obj_unhighlight_redraw(e);
  if (r != REQ_LABEL) {
    sweep_list_clear(&list);
    return r;
  }
  ENT_HEADER* face = nullptr;
  const int built = face_from_contours(list.first, &face);
  // The contours are released once the face has been built from them, whether or not that worked.
  sweep_list_clear(&list);
  if (face) fc_add_in_step(kFcFace, face);
  return built ? 3 : 0;
}

int cmd_sew() {
  sel_reset_request();
  sel_req.root_finder = &sel_filter_surface_body;
  bitset_add(&sel_req.allowed_types, omod_table.none);
  bitset_add(&sel_req.allowed_types, OT_BREP);
  const int r = sel_select_objects_simple(0, nullptr, txt_load(kFcPromptObjects));
  if (r != REQ_LABEL) return r;
  sel_unhighlight_all();
  ENT_HEADER* body = nullptr;
  const int sewn = body_sew(scene_state.scene_selection.first, &body, geo_tolerance);
  // Emptied before the result is tested, so a failed sew also leaves no selection behind.
  const std::vector<ENT_HEADER*> picked = fc_take_selection();
  if (!body) return 0;
  undo_begin_step(kFcSew);
  const int batch = view_redraw_begin();
  // Objects flagged ENT2_KEEP stay in the scene; the others are deleted in the same step that adds
  // the sewn body, so one undo brings them back.
  for (ENT_HEADER* e : picked)
    if (!(e->flags2 & ENT2_KEEP)) obj_delete_from_scene(e);
  if (batch) view_redraw_end();
  obj_set_modified(body);
  obj_add_to_scene(body);
  undo_note_added(body);
  undo_commit_step();
  obj_store_output(body);
  return sewn ? 3 : 0;
}

int cmd_equidistant() {
  ENT_HEADER* body = nullptr;
  int r = fc_pick_body(kFcPromptOffsetBody, &sel_filter_surface_body, &body);
  if (r != REQ_LABEL) return r;
  // The tolerance fits the body for this command only.
  GeoToleranceScope tolerance(geo_tolerance);
  D_POINT box[2];
  // Without extents the tolerance in force stays as it was.
  if (obj_extents(body, &box[0], &box[1])) geo_set_tolerance_by_extents(&box[0], &box[1]);
  if (!fc_offset_preview(body)) {
    // Markers may already have been drawn when the walk fails, so the slot is cleared here too.
    drawq_clear(kFcPreviewSlot);
    return 0;
  }
  r = fc_ask_distance();
  if (r == REQ_LABEL) r = req_ask_yes_no(&offset_settings.flag, txt_load(kFcAskClosed), 0, 0, 0, nullptr, 0);
  // Cleared before r is examined, so that a cancel at either question removes the markers.
  drawq_clear(kFcPreviewSlot);
  if (r != REQ_LABEL) return r;
  ENT_HEADER* made = nullptr;
  const int built = body_offset(body, offset_settings.distance, offset_settings.flag, &made);
  if (made) fc_add_in_step(kFcEquidistant, made);
  return built ? 3 : 0;
}

int cmd_check() {
  ENT_HEADER* body = nullptr;
  const int r = fc_pick_body(kFcPromptCheckBody, &sel_filter_body_check, &body);
  if (r != REQ_LABEL) return r;
  GeoToleranceScope tolerance(geo_tolerance);
  ENT_HEADER* repaired = nullptr;
  int clean = 1;
  const int checked = body_check(body, &repaired, &clean);
  drawq_clear(kFcPreviewSlot);
  if (!checked) return 0;
  // A correct body returns before the undo step opens, so testing alone writes nothing to the
  // journal.
  if (clean) {
    msg_show(kFcMsgBodyCorrect, nullptr, 1);
    return 3;
  }
  if (!repaired) return 0;
  undo_begin_step(kFcCheck);
  // Removal and replacement share one step, so a single undo swaps the original body back.
  obj_delete_from_scene(body);
  obj_set_modified(repaired);
  obj_add_to_scene(repaired);
  undo_note_added(repaired);
  undo_commit_step();
  return 3;
}

int cmd_square() {
  static const std::int32_t options[] = {17404, 17405, 17408, IDLIST_END};
  sel_reset_request();
  const int r = sel_select_objects(0, nullptr, options, txt_load(kFcPromptObjects), 0);
  if (r != REQ_LABEL) return r;
  std::vector<double> weights;
  // One weight of 1.0 per selected object, in list order, so the objects count equally in the sum.
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) weights.push_back(1.0);
  int request[MP_COUNT] = {};
  request[MP_AREA] = 1;
  double values[MP_COUNT] = {};
  // Keeps weights.data() pointing at a real element when the selection is empty.
  if (weights.empty()) weights.push_back(1.0);
  mass_props_sum(scene_state.scene_selection.first, weights.data(), kFcAreaScale, request, values);
  const double area = values[MP_AREA];
  mac_store_output_value(MAC_NUMBER, &area);
  char text[256];
  // An area of 1.5 is printed as "1.5000000000e+00", padded to 17 characters after the equals
  // sign; snprintf cuts a name too long for the buffer.
  std::snprintf(text, sizeof text, "%s=%17.10le", mass_option_name(kFcOptionArea).c_str(), area);
  msg_show(kFcMsgText, text, 1);
  sel_unhighlight_all();
  // The returned pointers are dropped on purpose: the call is made for its effect of emptying the
  // selection. The scene does not change, so no undo step is opened.
  fc_take_selection();
  return 3;
}

void face_commands_set_handlers() {
  cmd_set_handler(kFcFace, &cmd_face);
  cmd_set_handler(kFcSew, &cmd_sew);
  cmd_set_handler(kFcEquidistant, &cmd_equidistant);
  cmd_set_handler(kFcCheck, &cmd_check);
  cmd_set_handler(kFcSquare, &cmd_square);
}
