/*
 * Turns the "FixHole" text of objects into marker groups made of one or two hole bodies and an
 * axis line, and adds or removes such markers as undo steps. The interactive command lets the user
 * select objects and a mode; HolesRun then edits a copy of each object, first removing old markers
 * and, in mode 0, adding new ones, and swaps the copy in only if something changed. The other
 * command walks the whole scene and adds its markers as top-level objects. Both use hole_walk,
 * steered by the return values of the visiting functions.
 */
#include "furniture/panels/hole_markers.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/modelling/prim_solids.h"
#include "core/msg/lang_text.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/frame/furn_positions.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/room/placement/place_hints.h"
#include "geom/kernel/mat4.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "macro/request.h"
#include "macro/scratch/scratch.h"
#include "scene/objops/objgroup.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/select/sel_prompt.h"

namespace {

constexpr std::int32_t kOptRebuild = 17217, kOptRemoveAll = 28663, kOptRemoveAuto = 28664;
constexpr std::int32_t kAllUndo = 1036;
constexpr int kTxtPrompt = 5823;     // field 2
constexpr int kTxtMarkerName = 29405;
constexpr int kBodySegments = 16;
const char kHoleFurnType[] = "800600";

// Index into kModes of HolesCommand: 0 rebuilds, 1 removes all markers, 2 removes the automatic
// ones. It keeps its value from one run of the command to the next.
int g_holes_mode = 0;

// A generated marker the mode takes away: "AutoPlace" and "HoleType", and
// mode 1 or a whole part of "AutoPlace" other than 0.
bool removable(const ENT_HEADER* object, int mode) {
  // A value of 0.5 truncates to 0, so such a marker goes only in mode 1. Markers built here carry
  // 1 and go in every mode.
  double automatic = 0;
  if (!elem_attr_get_number(object, "AutoPlace", &automatic) || !elem_attr_present(object, "HoleType")) return false;
  return mode == 1 || std::trunc(automatic) != 0;
}

ENT_LIST* members_of(ENT_HEADER* group) { return &ent_data_as<COMPOSITE_DATA>(group)->members; }

// The hole's parameters as a set in "ProtoParams": group "800600" with the
// three numbers.
bool attach_params(ENT_HEADER* body, const char* h, int depth, const char* d, int diameter, int type) {
  // The set is only a carrier for the values: once they are saved on the body it is deleted,
  // whether or not the saving worked.
  const std::int32_t set = scratch_init();
  if (!set) return false;
  const bool ok = scratch_set_variable(set, kHoleFurnType, h, SCRATCH_NUMBER, depth, "", "") &&
                  scratch_set_variable(set, kHoleFurnType, d, SCRATCH_NUMBER, diameter, "", "") &&
                  scratch_set_variable(set, kHoleFurnType, "TypeS", SCRATCH_NUMBER, type, "", "") &&
                  scratch_save_object_attr(set, "ProtoParams", body);
  scratch_delete_set(set);
  return ok;
}

// One hole body along +z (sign 1) or -z (sign -1) from the origin.
ENT_HEADER* hole_body(double radius, int depth, int sign, int hole_type, const char* h, const char* d, int diameter,
                      int type) {
  const D_POINT origin{0, 0, 0};
  // The sign turns only the direction; the depth passed on stays positive.
  const D_POINT toward{0, 0, static_cast<double>(sign)};
  ENT_HEADER* body = geo_make_arc_object(radius, &origin, &toward, depth, kBodySegments);
  if (!body) return nullptr;
  elem_attr_set_number(body, "HoleType", hole_type);
  elem_attr_set_text(body, "FurnType", kHoleFurnType);
  attach_params(body, h, depth, d, diameter, type);
  return body;
}

// The carrier's first two points: a line's ends, else a curve's ends.
bool carrier_points(ENT_HEADER* carrier, D_POINT* a, D_POINT* b) {
  if (carrier->type == OT_LINE) {
    const LINE_DATA* line = ent_data_as<LINE_DATA>(carrier);
    *a = line->start;
    *b = line->end;
    return true;
  }
  std::uint16_t kind = 0;
  // A group, or an object without curve ends, is refused before either point is written.
  if (carrier->type == OT_GROUP || !geo_curve_endpoints(carrier, &kind)) return false;
  geo_curve_end_point(carrier, a, 0);
  geo_curve_end_point(carrier, b, 1);
  return true;
}

// The marker's frame: z along B - A, origin A.
MAT4 marker_frame(const D_POINT& a, const D_POINT& b) {
  MAT4 m;
  mat4_identity(&m);
  const D_POINT dir{b.x - a.x, b.y - a.y, b.z - a.z};
  double angle_x = 0, angle_z = 0;
  vec3_dir_angles(&dir, &angle_x, &angle_z, 1);
  mat4_rotate_axis(&m, -1, -angle_x);
  mat4_rotate_axis(&m, -3, -angle_z);
  // Translation comes last because the rotations leave the origin fixed, so the origin lands on A.
  // With A (100, 0, 0) and B (100, 0, 50), the marker's point (0, 0, 12) ends at (100, 0, 12).
  mat4_translate(&m, &a);
  return m;
}

}  // namespace

// Splits at each comma and keeps empty fields, which read as 0: "10,5,,,2" gives 10, 5, 0, 0, 2.
// Any other number of fields is refused, and the caller's values then stay untouched.
int ReadFixHole(const ENT_HEADER* object, int values[5]) {
  std::string text;
  if (!object || !elem_attr_get_text(object, "FixHole", &text)) return 0;
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == ',')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  if (parts.size() != 5) return 0;
  for (int i = 0; i < 5; ++i) values[i] = std::atoi(parts[static_cast<std::size_t>(i)].c_str());
  return 1;
}

ENT_HEADER* MakeHoleMarker(const int values[5], ENT_HEADER* carrier, HoleMarkerVariant variant) {
  const int h1 = values[0], d1 = values[1], h2 = values[2], d2 = values[3], type = values[4];
  // A side needs both a depth and a diameter of at least the tolerance, otherwise it is left out.
  // With neither side there is no marker.
  const bool first = h1 >= geo_tolerance && d1 >= geo_tolerance;
  const bool second = h2 >= geo_tolerance && d2 >= geo_tolerance;
  D_POINT a{}, b{};
  if ((!first && !second) || !carrier || !carrier_points(carrier, &a, &b)) return nullptr;
  // For HOLE_MARKER_HOLES a value of 8 gives a radius of 4; in the other variant the value is used
  // as the radius unchanged. The parameters stored on the body hold 8 in both cases.
  const double divisor = variant == HOLE_MARKER_HOLES ? 2.0 : 1.0;
  // The list owns the finished pieces until the group takes them, so each failure after the first
  // append must destroy it.
  ENT_LIST work{};
  if (first) {
    ENT_HEADER* body = hole_body(d1 / divisor, h1, 1, 2, "h1", "d1", d1, type);
    if (!body) return nullptr;
    lst_append(&work, body);
  }
  if (second) {
    ENT_HEADER* body = hole_body(d2 / divisor, h2, -1, 3, "h2", "d2", d2, type);
    if (!body) {
      obj_destroy_list(&work);
      return nullptr;
    }
    lst_append(&work, body);
  }
  // The line runs through both holes: h1 = 12 and h2 = 30 give z from -30 to 12.
  const LINE_DATA axis{{0, 0, -static_cast<double>(h2)}, {0, 0, static_cast<double>(h1)}};
  ENT_HEADER* line = ent_alloc_typed(OT_LINE, &axis);
  if (!line) {
    obj_destroy_list(&work);
    return nullptr;
  }
  omod_set_default_attrs(line);
  lst_append(&work, line);
  ENT_HEADER* group = omod_group_take(&work);
  if (!group) {
    obj_destroy_list(&work);
    return nullptr;
  }
  // These two attributes on the group are what removable looks for; without them a later run could
  // not find the marker again.
  elem_attr_set_number(group, "HoleType", 1);
  elem_attr_set_number(group, "AutoPlace", 1);
  if (variant == HOLE_MARKER_HOLES) {
    elem_attr_set_text(group, "ElemName", txt_load(kTxtMarkerName));
    elem_attr_set_number(group, "ObjType", 0);
  }
  // All pieces were built around the origin, so one transform of the whole group puts them in
  // place.
  const MAT4 frame = marker_frame(a, b);
  obj_transform_tree(group, &frame);
  return group;
}

// The search starts with the object itself, which may therefore be its own answer.
ENT_HEADER* NearestFurnitureOwner(ENT_HEADER* object) {
  for (ENT_HEADER* o = object; o; o = o->owner)
    if (IsFurnTypeNotBase(o)) return o;
  return nullptr;
}

// A visit answers 0 to stop the whole walk and 3 to skip what lies below the object; other values
// go on into a group's members. A change of 2 also ends the descent, because the top object is
// then to be dropped whole.
int hole_walk(ENT_HEADER* object, HOLE_WALK* walk, int (*visit)(ENT_HEADER*, HOLE_WALK*)) {
  const int r = visit(object, walk);
  if (r == 0) return 0;
  if (r == 3 || walk->change == 2 || object->type != OT_GROUP) return 1;
  // Taken before going down: a visit may add members (not to be visited) or take some away.
  std::vector<ENT_HEADER*> members;
  for (ENT_HEADER* m = members_of(object)->first; m; m = m->links[0].next) members.push_back(m);
  for (ENT_HEADER* m : members)
    if (!hole_walk(m, walk, visit)) return 0;
  return 1;
}

int HoleMarkerRemoveCallback(ENT_HEADER* object, HOLE_WALK* walk) {
  if (object->type != OT_GROUP || !IsFurnitureObject(object)) return 1;
  // The top object is the copy itself and is not taken out of any group here, so it is only
  // flagged with 2, and HolesRun destroys it.
  if (object == walk->top && removable(object, walk->mode)) {
    walk->change = 2;
    return 3;
  }
  ENT_LIST* members = members_of(object);
  for (ENT_HEADER* m = members->first; m;) {
    // Read before the member is destroyed, since its links go with it.
    ENT_HEADER* next = m->links[0].next;
    if (removable(m, walk->mode)) {
      // The member leaves the group's list first, so the list never points at a destroyed object.
      omod_member_take_out(object, m);
      obj_destroy(m, nullptr);
      walk->change = 1;
    }
    m = next;
  }
  // Going on lets the walk reach nested groups; their list is read after this visit and so holds
  // only the members that remain.
  return 1;
}

int HoleMarkerAddCallback(ENT_HEADER* object, HOLE_WALK* walk) {
  int values[5];
  if (!ReadFixHole(object, values)) return 1;
  ENT_HEADER* owner = NearestFurnitureOwner(object);
  // A carrier with no furniture group around it has nowhere to put a marker.
  if (!owner || owner->type != OT_GROUP) return 3;
  ENT_HEADER* marker = MakeHoleMarker(values, object, HOLE_MARKER_HOLES);
  if (!marker) return 3;
  // The marker joins the furniture group and not the carrier. The walk listed that group's members
  // beforehand, so it does not visit the new marker.
  obj_attach_to_group(owner, marker);
  walk->change = 1;
  return 3;
}

int HolesRun(int mode) {
  ENT_LIST& scene = scene_state.scene_objects;
  std::vector<ENT_HEADER*> work;
  // Copied first, because sel_remove changes the selection that this loop follows.
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) work.push_back(e);
  for (ENT_HEADER* e : work) sel_remove(e, nullptr, 1);
  undo_begin_step(HOLES_COMMAND);
  obj_redraw_batch_begin();
  std::vector<ENT_HEADER*> selected;
  bool changed = false;
  int result = 3;
  std::size_t n = 0;
  for (; n < work.size(); ++n) {
    ENT_HEADER* e = work[n];
    obj_unhighlight_redraw(e);
    ENT_HEADER* copy = nullptr;
    // The edits go to a copy, so the original can be handed to undo unchanged. If copying fails
    // the loop ends, and this object and the ones after it are selected again below.
    if (!obj_copy_tree(e, &copy, 0, nullptr) || !copy) break;
    HOLE_WALK walk{mode, copy, 0, nullptr};
    hole_walk(copy, &walk, &HoleMarkerRemoveCallback);
    // Old markers are gone by now, so a rebuild does not double them. Nothing is added when the
    // object was itself a marker to be dropped.
    if (mode == 0 && walk.change != 2) result = hole_walk(copy, &walk, &HoleMarkerAddCallback) ? 3 : 0;
    // Nothing was removed or added, so the copy is thrown away and the original stays in the scene
    // and in the selection.
    if (!walk.change) {
      obj_destroy(copy, nullptr);
      selected.push_back(e);
      continue;
    }
    changed = true;
    obj_erase(e);
    if (walk.change == 1) {
      // The copy goes in while the original is still in the list, which gives it the same place in
      // the scene order.
      lst_insert_before(&scene, e, copy);
      undo_note_added(copy);
      selected.push_back(copy);
    } else {
      obj_destroy(copy, nullptr);
    }
    lst_remove(&scene, e);
    // The original is unlinked but not destroyed, as the undo step now refers to it.
    undo_note_removed(e);
    if (walk.change == 1) obj_draw_tree(copy, 0);
  }
  obj_redraw_batch_end();
  for (; n < work.size(); ++n) selected.push_back(work[n]);
  for (ENT_HEADER* e : selected) sel_add(e, 1);
  // A run without changes leaves no step in the undo history.
  if (changed)
    undo_commit_step();
  else
    undo_cancel_step();
  return result;
}

int HolesCommand() {
  // The order of the ids defines the mode numbers, so it must agree with the tests on mode in
  // HolesRun and removable.
  static const std::int32_t kModes[3] = {kOptRebuild, kOptRemoveAll, kOptRemoveAuto};
  SEL_REQ_SAVE saved;
  sel_request_save(&saved);
  int r = 0;
  for (;;) {
    // Every mode stays open to the keyboard, the one in force too (a
    // negative id would grey it out of the keywords as well).
    const std::int32_t options[5] = {SEL_OPT_FINISH, kOptRemoveAll, kOptRemoveAuto, kOptRebuild, 32767};
    // The picked object itself is worked on: a request may sit on any
    // object, furniture or not, that has a furniture group around it.
    sel_reset_request();
    sel_set_pick_filter(&PlacementHintDisplay);
    r = sel_select_objects(0, options, options, txt_res_field(kTxtPrompt, 2), 0);
    // Answer 6 means that an option was chosen: the mode is stored and the selection is asked for
    // again. Any other answer ends the loop.
    if (r != 6) break;
    for (int k = 0; k < 3; ++k)
      if (inp_answer.chosen_id == kModes[k]) g_holes_mode = k;
  }
  // The caller's request is put back before the work starts, and also when the command ends
  // without it.
  sel_request_restore(&saved);
  return r == 3 ? HolesRun(g_holes_mode) : r;
}

int BuildAllHoleMarkers() {
  undo_begin_step(kAllUndo);
  obj_redraw_batch_begin();
  std::vector<ENT_HEADER*> tops;
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) tops.push_back(e);
  std::vector<ENT_HEADER*> made;
  // The visitor captures nothing, so that it converts to the plain function pointer hole_walk
  // expects; the list it fills travels in walk->user. It answers 1 even for a carrier, so members
  // below it are searched too.
  auto visit = [](ENT_HEADER* object, HOLE_WALK* walk) {
    int values[5];
    if (!ReadFixHole(object, values)) return 1;
    if (ENT_HEADER* marker = MakeHoleMarker(values, object, HOLE_MARKER_ALL))
      static_cast<std::vector<ENT_HEADER*>*>(walk->user)->push_back(marker);
    return 1;
  };
  bool ok = true;
  for (ENT_HEADER* e : tops) {
    HOLE_WALK walk{0, e, 0, &made};
    if (!hole_walk(e, &walk, visit)) {
      ok = false;
      break;
    }
  }
  if (!ok) {
    // Nothing of a failed pass stays: the batch is closed and the step cancelled.
    for (ENT_HEADER* marker : made) obj_destroy(marker, nullptr);
    obj_redraw_batch_end();
    undo_cancel_step();
    return 0;
  }
  // Markers enter the scene only after all objects have been walked, and so are never searched for
  // holes themselves.
  for (ENT_HEADER* marker : made) {
    lst_append(&scene_state.scene_objects, marker);
    undo_note_added(marker);
    obj_draw_tree(marker, 0);
  }
  obj_redraw_batch_end();
  // If no object carried a usable "FixHole", the step is cancelled, yet the command still answers
  // 3.
  if (made.empty())
    undo_cancel_step();
  else
    undo_commit_step();
  return 3;
}

// Until this has run, neither command is bound to its handler here.
void hole_markers_install() {
  cmd_set_handler(HOLES_COMMAND, &HolesCommand);
  cmd_set_handler(HOLES_ALL_COMMAND, &BuildAllHoleMarkers);
}
