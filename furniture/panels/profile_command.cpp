/*
 * Creates profile objects from a parameter record and edits existing ones, either in a property
 * sheet or by numbered prompts. An edit reads the picked object's record into CurProfileDesc,
 * changes the record, and then builds a fresh object that takes the old one's place in the scene.
 * The object itself is thus not altered step by step, and the exchange forms one undo step. Most
 * functions pass on the prompt convention in which 3 means done, while other results end the
 * command.
 */
#include "furniture/panels/profile_command.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>

#include "core/app/hooks.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/builtins/profile_params.h"
#include "furniture/panels/sheet_stand_in.h"
#include "furniture/panels/ucs_keeper.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/room/placement/place_table.h"
#include "furniture/util/module_utils.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/views/ucs_history.h"
#include "render/views/view_coords.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/yesno.h"
#include "ui/select/pick_prompt.h"

// A reference to the record prof6_current returns, not a copy. Editing an object overwrites it, so
// the next created profile starts from those values.
ProfileDesc& CurProfileDesc = prof6_current();

namespace {

constexpr std::int32_t kCommand = 7073;
constexpr std::int32_t kCreate = 17217, kEdit = 17200, kSteps = 17940;
constexpr int kPrompts = 28757, kStepTexts = 28758, kStepPrompts = 28759, kKindNames = 28760, kKindValues = 28761;
constexpr int kEndTypes = 29396, kOutcome = 37650;
// Shared by the range check, its message and the turning point of the step loop; run_step must
// cover each number up to it.
constexpr int kLastStep = 26;
constexpr double kDeg = std::numbers::pi / 180;
// Values each path kind uses.
constexpr int kKindCounts[4] = {1, 2, 5, 3};

std::string fmt_text(int id, int field, const char* name, int number) {
  char line[512];
  // The resource text is the format itself and must take a string and then an integer, in that
  // order. Results longer than 511 characters are cut.
  std::snprintf(line, sizeof line, txt_res_field(id, field), name, number);
  return line;
}

void show(const std::string& text) { msg_show(13001, text.c_str(), 0); }

// A picked part is traced up to its root, so touching one piece selects the whole profile; other
// objects give null.
ENT_HEADER* profile_pick_filter(ENT_HEADER* picked) {
  ENT_HEADER* top = picked ? obj_root(picked) : nullptr;
  return top && IsObjBlob62(top) ? top : nullptr;
}

// The object must hold composite data, as a group does, because the cast does not check its type.
const MAT4& placement_of(ENT_HEADER* object) { return ent_data_as<COMPOSITE_DATA>(object)->placement; }

// The new object takes the old one's frame, colour, layer and attributes.
void take_over(ENT_HEADER* old, ENT_HEADER* made) {
  // The made object is expected fresh from ProfileDescMakeObject, since the old placement is
  // applied to it as a transform.
  obj_transform_tree(made, &placement_of(old));
  CopyMissingAttributes(old, made);
  made->colour = old->colour;
  made->layer = old->layer;
}

// ---- Steps

int step_check(double v) {
  // 0 passes as well, because it ends the step loop, although the message names 1 to 26.
  if (v >= 0 && v <= kLastStep) return 1;
  char line[256];
  std::snprintf(line, sizeof line, txt_res_field(kStepTexts, 1), 1, kLastStep);
  show(line);
  return 0;
}

// The names of a list with their numbers, after the refusal's first line.
void show_choices(int head, const char* const* names, int count) {
  std::string text = txt_res_field(kStepTexts, head);
  char line[160];
  for (int i = 0; i < count; ++i) {
    // The number shown is the list index, which is the value the user has to type.
    std::snprintf(line, sizeof line, "\n\t%s: %d", names[i], i);
    text += line;
  }
  show(text);
}

int kind_check(double v) {
  // The value arrives as a double, so the floor comparison is what refuses an entry such as 1.5.
  if (v >= 0 && v <= 3 && v == std::floor(v)) return 1;
  // txt_res_field answers one shared buffer: copy before the next call.
  const char* names[4];
  std::string copies[4];
  for (int i = 0; i < 4; ++i) copies[i] = txt_res_field(kKindNames, i), names[i] = copies[i].c_str();
  show_choices(2, names, 4);
  return 0;
}

int end_type_check(double v) {
  if (v >= 0 && v <= 2 && v == std::floor(v)) return 1;
  std::string copies[3];
  const char* names[3];
  // Each end type has a text resource of its own with its name in field 1, whereas the path kinds
  // are fields of a single resource.
  for (int i = 0; i < 3; ++i) copies[i] = txt_res_field(kEndTypes + i, 1), names[i] = copies[i].c_str();
  show_choices(5, names, 3);
  return 0;
}

int ask_real(double* value, const std::string& prompt) {
  return req_ask_double(0, nullptr, nullptr, value, prompt.c_str(), nullptr);
}

int ask_int(std::int32_t* value, const std::string& prompt, ReqCheckFn check) {
  int v = *value;
  const int r = req_ask_int(0, nullptr, nullptr, &v, prompt.c_str(), check, 0, nullptr);
  // Written back just on 3, so an abandoned prompt leaves the record's value alone.
  if (r == 3) *value = v;
  return r;
}

int ask_flag(std::int32_t* value, const std::string& prompt) {
  // Any non-zero stored flag is offered as 1, and an answer stores 0 or 1.
  int v = *value ? 1 : 0;
  const int r = req_ask_yes_no(&v, prompt.c_str(), 0, 0, 0, nullptr, 0);
  if (r == 3) *value = v;
  return r;
}

// An angle kept in radians, asked in degrees.
int ask_degrees(double* radians, const std::string& prompt) {
  double v = *radians / kDeg;
  const int r = ask_real(&v, prompt);
  // A stored pi/4 is offered as 45, and typing 90 stores pi/2. Without an answer the radians are
  // not rewritten, so they pick up no rounding from the conversion.
  if (r == 3) *radians = v * kDeg;
  return r;
}

// Path value i (0..5) of the record's kind; angles in degrees.
int ask_path_value(ProfileDesc* d, int i, const std::string& step_prompt) {
  // A kind outside 0..3 is treated as 0, which keeps the table and text lookups below in range.
  const int kind = d->path_kind >= 0 && d->path_kind <= 3 ? d->path_kind : 0;
  std::string prompt = step_prompt;
  if (i < kKindCounts[kind]) {
    // The texts lie in blocks of seven fields per kind, and the values start at the second: kind 2
    // with i = 3 reads field 18. An empty text keeps the general step prompt.
    const std::string own = txt_res_field(kKindValues, kind * 7 + 1 + i);
    if (!own.empty()) prompt = own;
  } else {
    // The name is copied first because fmt_text calls txt_res_field again, which would overwrite
    // the shared buffer. A value the kind does not use is still asked for, with a prompt that
    // tells how many it uses.
    const std::string name = txt_res_field(kKindNames, kind);
    prompt = fmt_text(kStepTexts, 3, name.c_str(), kKindCounts[kind]);
  }
  const bool angle = (kind == 2 && i == 2) || (kind == 3 && (i == 1 || i == 2));
  return angle ? ask_degrees(&d->path[i], prompt) : ask_real(&d->path[i], prompt);
}

// End cut value i (0..3): the first is its angle (degrees), the others
// follow it in the record.
int ask_end_value(ElemEnd* end, int i, const std::string& step_prompt) {
  const int type = end->mitre >= 0 && end->mitre <= 2 ? end->mitre : 0;
  // How many values an end type uses comes from its text resource; a field without a number reads
  // as 0, and then each value gets the prompt for unused ones.
  const int count = std::atoi(txt_res_field(kEndTypes + type, 2));
  std::string prompt = step_prompt;
  if (i < count) {
    const std::string own = txt_res_field(kEndTypes + type, 3 + i);
    if (!own.empty()) prompt = own;
  } else {
    const std::string name = txt_res_field(kEndTypes + type, 1);
    prompt = fmt_text(kStepTexts, 6, name.c_str(), count);
  }
  if (i == 0) return ask_degrees(&end->angle, prompt);
  double v = 0;
  // The values after the angle are kept as raw bytes, eight per value: i = 2 starts at byte 8.
  // Copying the bytes avoids relying on their alignment for a double.
  std::memcpy(&v, end->rest.data() + 8 * (i - 1), sizeof v);
  const int r = ask_real(&v, prompt);
  if (r == 3) std::memcpy(end->rest.data() + 8 * (i - 1), &v, sizeof v);
  return r;
}

// The step must be 1 to 26; the caller handles 0 before coming here. Numbers not caught earlier
// fall to the last line as values of the finishing end.
int run_step(ProfileDesc* d, int step) {
  const std::string prompt = txt_res_field(kStepPrompts, step - 1);
  switch (step) {
    case 1: return ask_int(&d->material, prompt, nullptr);
    case 2: return ask_int(&d->colour, prompt, nullptr);
    case 3: return ask_int(&d->path_kind, prompt, &kind_check);
    case 10: return ask_real(&d->trim_start, prompt);
    case 11: return ask_real(&d->trim_end, prompt);
    case 12: return ask_degrees(&d->section_angle, prompt);
    case 13: return ask_real(&d->section_offset[0], prompt);
    case 14: return ask_real(&d->section_offset[1], prompt);
    case 15: return ask_flag(&d->mirror_x, prompt);
    case 16: return ask_flag(&d->mirror_y, prompt);
    case 17: return ask_int(&d->start.mitre, prompt, &end_type_check);
    case 22: return ask_int(&d->finish.mitre, prompt, &end_type_check);
    default: break;
  }
  // Steps 4 to 9 map to path values 0 to 5, so step 6 asks for path[2].
  if (step >= 4 && step <= 9) return ask_path_value(d, step - 4, prompt);
  if (step >= 18 && step <= 21) return ask_end_value(&d->start, step - 18, prompt);
  // What remains is 23 to 26, giving values 0 to 3 of the finishing end; step 22, its type, was
  // taken by the switch.
  return ask_end_value(&d->finish, step - 23, prompt);
}

ENT_HEADER* pick_profile() {
  const HookFn saved = app_hooks[HOOK_RESOLVE_PICK];
  hook_set(HOOK_RESOLVE_PICK, &profile_pick_filter);
  ENT_HEADER* object = nullptr;
  sel_reset_request();
  const int r = inp_pick_object_ex(0, txt_res_field(kPrompts, 2), nullptr, &object);
  // The former hook goes back whatever the pick returned, or later picks in other commands would
  // accept nothing but profiles.
  app_hooks[HOOK_RESOLVE_PICK] = saved;
  // A typed reference comes past the filter.
  object = r == 3 ? profile_pick_filter(object) : nullptr;
  return object;
}

int create_at_point() {
  const int r = inp_get_point(0, 0, nullptr, nullptr, txt_res_field(kPrompts, 1), nullptr);
  if (r != 3) return r;
  ENT_HEADER* made = ProfileDescMakeObject(&CurProfileDesc);
  if (!made) {
    show(txt_res_field(kOutcome, 1));
    return 0;
  }
  // The axes come from the UCS matrix, and elements 3, 7 and 11, the translation column, are
  // replaced by the picked point.
  MAT4 frame = view_coords_state.ucs_pair[1];
  frame[3] = inp_answer.point[0];
  frame[7] = inp_answer.point[1];
  frame[11] = inp_answer.point[2];
  obj_transform_tree(made, &frame);
  // Numbered now, as placed furniture is: else the next open would number
  // it and so change the scene it reads.
  if (IsFurnitureObject(made)) furn_attr_set_number(made, FA_UnicID, NextUnicID());
  // The object is complete before the step opens, so undoing it removes the profile as a whole.
  undo_begin_step(kCommand);
  obj_add_to_scene(made);
  undo_note_added(made);
  undo_commit_step();
  return 3;
}

}  // namespace

// Builds the record's object for a slot. An empty slot receives it, a filled one has its object
// replaced, and without a slot the build is just a trial whose object is destroyed. No undo step
// is recorded, and the replaced object is destroyed at once. If the build fails, a filled slot
// keeps its old object.
void ProfileDescBuildBody(ProfileDesc* d, ENT_HEADER** slot) {
  ENT_HEADER* made = ProfileDescMakeObject(d);
  ENT_HEADER* old = slot ? *slot : nullptr;
  if (made && !old) {
    if (slot) *slot = made;
    else obj_destroy(made, nullptr);
    return;
  }
  if (made) {
    take_over(old, made);
    // The record is read back from the new object before the old one is touched, so d holds what
    // was actually built and a failed read can still drop the new object.
    if (ObjBlob62Read(made, d)) {
      // The old object must leave the selection before it is destroyed, or the selection would
      // keep a dangling pointer.
      sel_remove(old, nullptr, 1);
      const bool in_scene = obj_swap_in_scene(old, made);
      obj_destroy(old, nullptr);
      *slot = made;
      if (in_scene) sel_add(made, 1);
      show(txt_res_field(kOutcome, 0));
      return;
    }
    obj_destroy(made, nullptr);
  }
  show(txt_res_field(kOutcome, 1));
}

int ProfileRebuild(ENT_HEADER* object) {
  // take_over reads the placement as composite data, so other types are turned away before
  // anything is built.
  if (!object || object->type != OT_GROUP) return 0;
  ENT_HEADER* made = ProfileDescMakeObject(&CurProfileDesc);
  if (!made) {
    show(txt_res_field(kOutcome, 1));
    // The sheet may have erased it for its working copy.
    if (lst_contains_in_slot(0, &scene_state.scene_objects, object)) obj_draw_back(object);
    return 0;
  }
  take_over(object, made);
  undo_begin_step(kCommand);
  const bool in_scene = lst_contains_in_slot(0, &scene_state.scene_objects, object);
  if (!in_scene) {
    // Without a place in the scene there is nothing to swap: the opened step is cancelled and the
    // unused new object destroyed.
    undo_cancel_step();
    obj_destroy(made, nullptr);
    return 0;
  }
  sel_remove(object, nullptr, 1);
  obj_swap_in_scene(object, made);
  // The old object is handed to the undo step and not destroyed, unlike in ProfileDescBuildBody,
  // because undoing has to bring it back.
  undo_note_removed(object);
  undo_note_added(made);
  undo_commit_step();
  return 3;
}

// On 1 just the record has changed and the object is still erased from the views. The callers
// therefore go straight on to ProfileRebuild, which swaps it or, if the build fails, draws it
// back.
int ProfileEditInDialog(ENT_HEADER* object, ProfileDesc* d) {
  if (!object || !d) return 0;
  // The sheet edits a copy of the record and rebuilds a working copy of the
  // object in its place, so its changes show while the profile itself stays
  // hidden and unchanged until it is rebuilt after the sheet was accepted.
  ProfileDesc edited = *d;
  // Saved before the working copy takes over and put back after it ends, so hiding the object
  // leaves no trace in its flags.
  const std::uint32_t flags = object->flags;
  ENT_HEADER* working = SheetStandInBegin(object, false);
  const int accepted = RunProfilePropertySheet(&edited, &working) >= 1;
  // The working copy may have been replaced by each rebuild: whatever the slot holds goes.
  SheetStandInEnd(working);
  object->flags = flags;
  if (!accepted) {
    // Erased for the working copy: back into the views' lists.
    obj_draw_back(object);
    return 0;
  }
  *d = edited;
  return 1;
}

int ProfileEditInDialogOf(ENT_HEADER* object) {
  // In place before ucs_set_current changes the coordinate system, and alive until the rebuild is
  // over.
  UcsKeeper keeper;
  sel_unhighlight_all();
  if (!ObjBlob62Read(object, &CurProfileDesc)) return 0;
  ucs_set_current(&placement_of(object));
  return ProfileEditInDialog(object, &CurProfileDesc) ? ProfileRebuild(object) : 0;
}

int ProfileDescPromptEdit(ProfileDesc* d) {
  // The proposed step moves one on in the current direction. After 26 the direction turns and 25
  // is offered next; after 1 it turns forward again and offers 2. Jumping to step 10 while going
  // forward offers 11.
  int direction = 1, proposed = 1;
  for (;;) {
    int step = proposed;
    const int r = req_ask_int(0, nullptr, nullptr, &step, txt_res_field(kStepTexts, 0), &step_check, 0, nullptr);
    // Leaving here or from a step's own prompt keeps the values already entered in the record, but
    // the caller sees a result other than 3 and does not rebuild. Step 0 is the way to finish and
    // apply them.
    if (r != 3) return r;
    if (step == 0) return 3;
    const int done = run_step(d, step);
    if (done != 3) return done;
    if (step == 1) direction = 1;
    if (step == kLastStep) direction = -1;
    proposed = step + direction;
  }
}

int CmdObProfile() {
  UcsKeeper keeper;
  const std::int32_t options[] = {kCreate, kEdit, kSteps, IDLIST_END};
  const int asked = req_ask(options, options, txt_res_field(kPrompts, 0), 1024);
  if (asked != REQ_KEYWORD) return asked;
  const std::int32_t option = inp_answer.chosen_id;
  // Creating needs no picked object, so it branches off before the pick and builds from whatever
  // CurProfileDesc holds.
  if (option == kCreate) return create_at_point();
  ENT_HEADER* object = pick_profile();
  if (!object || !ObjBlob62Read(object, &CurProfileDesc)) return 0;
  // The prompts and the sheet then work in the profile's own frame.
  ucs_set_current(&placement_of(object));
  if (option == kSteps) {
    const int r = ProfileDescPromptEdit(&CurProfileDesc);
    return r == 3 ? ProfileRebuild(object) : r;
  }
  return ProfileEditInDialog(object, &CurProfileDesc) ? ProfileRebuild(object) : 0;
}
