/*
 * Carries out five object and window commands, whose functions return 3 when done and otherwise
 * the prompt's own code, 2 or 0. Frame, place and the inserting half of browse change the scene
 * between an undo begin and a commit, and a failure on the way cancels that step. Frame and place
 * work through the selection list and empty it again, while objident keeps to one picked object
 * and marks it changed once a macro variable holds its reference. The library browser and the
 * action editor are called through pointers that may be null. The last function binds the commands
 * to their numbers and has to run before they can be started that way.
 */
#include "commands/modelling/object_service_commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/open_command.h"
#include "commands/save_update.h"
#include "commands/xform_apply.h"
#include "core/app/hooks.h"
#include "core/containers/bstream.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/autosave/autosave.h"
#include "frame/commands/cmdreg.h"
#include "frame/window/frame_layout.h"
#include "geom/curves/contour.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "input/txtlist.h"
#include "macro/cmdloop.h"
#include "macro/eval.h"
#include "macro/objnames.h"
#include "macro/run.h"
#include "macro/obj_refs.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "macro/value.h"
#include "platform/ui/ui.h"
#include "render/views/view_coords.h"
#include "scene/blocks/selection.h"
#include "scene/file/scene_file_state.h"
#include "scene/file/scene_info.h"
#include "scene/file/scene_open.h"
#include "scene/select/select.h"
#include "scene/frameobj/frame_items.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/sel_by_name.h"
#include "ui/prompts/optlist.h"
#include "ui/scene/scene_view.h"
#include "ui/select/pick_prompt.h"
#include "ui/select/sel_prompt.h"

// Written only after an insert has succeeded, so a cancelled or failed one leaves the earlier
// path.
char browse_last_inserted[260];
// The pointer starts null, and cmd_objident tests it before calling: without an editor, Enter at
// the variable question simply ends the command.
OBJIDENT_SEAMS objident_seams;

// Works in place and never lengthens the text. "LONGVARIABLENAME[3]" has its bracket at 16, so the
// tail moves down to 12 and gives "LONGVARIABLE[3]"; "ABC[3]" stays as it is.
void objident_shorten(char* text) {
  constexpr std::size_t kKept = 12;
  const char* bracket = std::strchr(text, '[');
  if (!bracket) {
    if (std::strlen(text) > kKept) text[kKept] = '\0';
    return;
  }
  const std::size_t at = static_cast<std::size_t>(bracket - text);
  // The ranges can overlap, hence memmove; the added 1 carries the terminating zero along.
  if (at > kKept) std::memmove(text + kKept, bracket, std::strlen(bracket) + 1);
}

namespace {

// The command number also labels the undo step. The other two are answers of the library browser.
constexpr std::int32_t kBrowseCommand = 1043, kBrowseOpen = 2, kBrowseInsert = 3;
constexpr int kServiceMsgNotAvailable = 5367;
constexpr std::int32_t kObjidentCommand = 1044, kFrameCommand = 1042, kPlaceCommand = 1040, kRenewCommand = 1039;
constexpr std::int32_t kIdentKwPrompt = 17393, kIdentKwWhole = 17404, kIdentKwPiece = 17405;
constexpr int kIdentTexts = 15760, kIdentPromptVariable = 15761, kIdentPromptText = 5893;
constexpr int kFramePrompt = 15709, kPlacePrompt = 15662, kServiceMsgNoObjects = 13112;
// The action editor: its title, the text's room and the name offered.
constexpr int kIdentEditorTitle = 15660, kIdentTextSize = 81, kIdentNameShown = 25;
// The variable question: a variable's name, an empty answer.
constexpr std::uint32_t kIdentVariableFlags = 33216;

// The Frames made so far; destroyed unless handed on.
struct FrameList {
  std::vector<ENT_HEADER*> frames;
  // Runs on every return of cmd_frame, so an early exit needs no clean-up of its own; whoever
  // takes the Frames over must clear the vector first.
  ~FrameList() {
    for (ENT_HEADER* f : frames) obj_destroy(f, nullptr);
  }
};

// Turns the gathered items into one Frame with the given colour and line width. An empty stream
// counts as success and makes nothing, so the closing call needs no test. The next Frame starts
// from the stream and count as frame_from_stream leaves them.
bool flush(BSTREAM* stream, std::int16_t* count, const ENT_HEADER* style, FrameList* made) {
  if (*count == 0) return true;
  ENT_HEADER* f = frame_from_stream(stream, count, style->colour, style->line_width);
  if (!f) return false;
  made->frames.push_back(f);
  return true;
}

// A Group holding the Frames as its members, with identity placement.
ENT_HEADER* group_of(std::vector<ENT_HEADER*>* frames) {
  ENT_HEADER* g = obj_alloc(OT_GROUP);
  if (!g) return nullptr;
  auto* d = ent_data_as<GROUP_DATA>(g);
  mat4_identity(&d->placement);
  for (ENT_HEADER* f : *frames) {
    lst_append_in_slot(0, &d->members, f);
    f->owner = g;
  }
  // From here the Group holds the Frames. Left in the vector, they would be destroyed a second
  // time by FrameList.
  frames->clear();
  if (!obj_extents(g, &d->box[0], &d->box[1])) {
    obj_destroy(g, nullptr);
    return nullptr;
  }
  return g;
}

}  // namespace

int cmd_frame() {
  // The step is open before the prompt, so each exit below must cancel or commit it.
  undo_begin_step(kFrameCommand);
  sel_reset_request();
  for (int t : {OT_LINE, OT_CIRCLE, OT_ARC}) bitset_add(&sel_req.allowed_types, t);
  const int r = inp_select_objects_default(txt_load(kFramePrompt));
  if (r != 3) {
    undo_cancel_step();
    return r;
  }
  // The selection is copied first because emptying it takes away the chain the loop would follow.
  std::vector<ENT_HEADER*> picked;
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) picked.push_back(e);
  sel_unhighlight_all();
  sel_empty();
  if (picked.empty()) {
    undo_cancel_step();
    return 3;
  }
  const ENT_HEADER* first = nullptr;
  for (ENT_HEADER* e : picked)
    if (!first && (e->type == OT_LINE || e->type == OT_CIRCLE || e->type == OT_ARC)) first = e;
  if (!first) {
    undo_cancel_step();
    return 3;
  }
  // A copy by value: the object it comes from is deleted from the scene in the loop below, but
  // later Frames still need its colour and width.
  const ENT_HEADER style = *first;
  BSTREAM stream;
  bstream_init(&stream);
  std::int16_t count = 0;
  FrameList made;
  bool ok = true;
  obj_redraw_batch_begin();
  for (ENT_HEADER* e : picked) {
    // The test comes before the append, so a full stream becomes a Frame before another object
    // goes in.
    if (count >= FRAME_ITEM_LIMIT && !flush(&stream, &count, &style, &made)) {
      ok = false;
      break;
    }
    // Only what a Frame can hold leaves the scene: an object of another
    // type that came into the selection stays as it is.
    if (e->type != OT_LINE && e->type != OT_CIRCLE && e->type != OT_ARC) continue;
    if (!frame_append_object(&stream, e, &count)) {
      ok = false;
      break;
    }
    obj_delete_from_scene(e);
  }
  obj_redraw_batch_end();
  // Packs the remainder that never reached the limit.
  ok = ok && flush(&stream, &count, &style, &made);
  bstream_free(&stream);
  // Cancelling the step also covers the objects already deleted in the loop; the Frames made are
  // destroyed by FrameList.
  if (!ok || made.frames.empty()) {
    undo_cancel_step();
    return 0;
  }
  ENT_HEADER* result = made.frames.size() == 1 ? made.frames.front() : group_of(&made.frames);
  if (!result) {
    undo_cancel_step();
    return 0;
  }
  // Gives up ownership of a single Frame; group_of has already emptied the vector in the other
  // case.
  made.frames.clear();
  obj_set_modified(result);
  obj_add_to_scene(result);
  undo_note_added(result);
  undo_commit_step();
  return 3;
}

// On 0 the output is left untouched, so callers must test the result before using the matrix.
int obj_own_frame(ENT_HEADER* object, MAT4* out) {
  switch (object->type) {
    case OT_BREP:
    case OT_GROUP:
    case OT_PATH:
    case OT_PANEL:
    case OT_INSERT:
    case OT_FRAME:
    // These types share one copy because their data begins with the placement matrix; a new type
    // may join the list only if its data does too.
    case OT_TEXT: std::memcpy(out, ent_data(object), sizeof *out); return 1;
    case OT_POLYLINE: *out = ent_data_as<CONTOUR>(object)->placement; return 1;
    default: return 0;
  }
}

int cmd_place() {
  ENT_HEADER* object = nullptr;
  const int r = inp_pick_object_filtered(nullptr, 0, txt_load(kPlacePrompt), nullptr, &object);
  if (r != 3) return r;
  MAT4 own, back;
  // A frame that cannot be inverted has no way back to the origin, so the object is refused before
  // anything changes.
  if (!object || !obj_own_frame(object, &own) || !mat4_invert(&own, &back)) {
    if (object) obj_unhighlight_redraw(object);
    return 0;
  }
  // U · F⁻¹: the object's frame onto the user coordinate system.
  MAT4 m = back;
  // With pure shifts, an object frame at x = 5 and a user system at x = 2 give -5 + 2, a move of
  // -3.
  mat4_premultiply(&m, &view_coords_state.ucs_pair[1]);
  sel_unhighlight_all();
  sel_empty();
  // The transform acts on the whole selection, so the object has to be alone in it.
  sel_add(object, 1);
  undo_begin_step(kPlaceCommand);
  const int ok = sel_transform_all(&m, 0, 0);
  sel_unhighlight_all();
  sel_empty();
  if (!ok) {
    undo_cancel_step();
    return 0;
  }
  undo_commit_step();
  return 3;
}

int cmd_objident() {
  if (!scene_state.scene_objects.first) {
    msg_show(kServiceMsgNoObjects, nullptr, 1);
    return 0;
  }
  std::string prompt = txt_res_field(kIdentTexts, 0);
  bool pieces = false;
  ENT_HEADER* object = nullptr;
  int r = 0;
  // Repeats the pick until something other than a keyword ends it; a keyword switches between
  // whole and piece or asks for a new prompt text.
  for (;;) {
    const std::int32_t options[] = {kIdentKwPrompt, kIdentKwWhole, kIdentKwPiece, IDLIST_END};
    keyword_set_checked(kIdentKwWhole, !pieces);
    keyword_set_checked(kIdentKwPiece, pieces);
    sel_reset_request();
    // The request is reset on each turn, so the root finder has to be set again; it makes the pick
    // return the piece itself.
    if (pieces) sel_req.root_finder = &sel_accept_picked;
    int type = 0, picked = 0;
    r = inp_pick_object(0, prompt.c_str(), options, options, 0, PICK_HIGHLIGHT, nullptr, &type, &object, &picked);
    if (r != REQ_KEYWORD) break;
    if (inp_answer.chosen_id == kIdentKwWhole || inp_answer.chosen_id == kIdentKwPiece) {
      pieces = inp_answer.chosen_id == kIdentKwPiece;
      continue;
    }
    // A prompt text of the user's own.
    const std::string quoted = "\"" + prompt + "\"";
    req_reset();
    req_set_prompt(txt_load(kIdentPromptText));
    req_set_default_text(quoted.c_str());
    req_set_flags(REQ_F_STRING);
    const int t = req_run();
    if (t != REQ_STRING) {
      r = t;
      break;
    }
    prompt = req_answer_text();
  }
  // The check marks belong to shared keywords and are cleared however the loop ended.
  keyword_set_checked(kIdentKwWhole, 0);
  keyword_set_checked(kIdentKwPiece, 0);
  if (r != 3 || !object) {
    if (object) obj_unhighlight_redraw(object);
    return r == 3 ? 0 : r;
  }
  // The identification list: the names macro variables give the object.
  TXT_LIST names{};
  if (!objnames_to_list(&names, object, 0)) {
    txtlist_free(&names);
    obj_unhighlight_redraw(object);
    return 0;
  }
  const std::int32_t reference = mac_ref_number(object);
  int result = 3;
  // Comes round again only when the editor's name could not be stored and the user did not break
  // off.
  for (;;) {
    req_reset();
    req_set_prompt(txt_load(kIdentPromptVariable));
    req_set_flags(kIdentVariableFlags);
    r = req_run();
    if (r == REQ_VARIABLE) {
      MAC_REF slot = 0;
      // The answer holds the variable's reference as raw bytes.
      std::memcpy(&slot, inp_answer.data, sizeof slot);
      if (!slot || !mac_store_value(slot, MAC_OBJECT, &reference))
        result = 0;
      else
        object->flags2 |= ENT2_CHANGED;
      break;
    }
    // Enter typed at the prompt (not a macro's empty answer) offers the action editor.
    if (r != REQ_EMPTY) result = r;
    if (r != REQ_EMPTY || mac_is_running() || !objident_seams.action_edit) break;
    char text[TXTLIST_LINE_MAX + 1] = "";
    txtlist_get(&names, 1, text);
    text[kIdentNameShown] = '\0';
    const std::string title = txt_load(kIdentEditorTitle);
    if (objident_seams.action_edit(title.c_str(), &names, text, kIdentTextSize) != 1) break;
    objident_shorten(text);
    if (!*text) break;
    // Storing by text lets the entry be evaluated, so a subscripted name can be the target.
    if (mac_eval_and_store(text, MAC_OBJECT, &reference)) {
      object->flags2 |= ENT2_CHANGED;
      break;
    }
    if (cmd_check_break()) {
      result = 0;
      break;
    }
  }
  txtlist_free(&names);
  obj_unhighlight_redraw(object);
  return result;
}

int cmd_browse() {
  if (!browse_seams.library_browse) {
    msg_show(kServiceMsgNotAvailable, nullptr, 0);
    return 0;
  }
  // Serves both ways: it gives the browser its starting place and brings back the chosen path.
  char path[sizeof browse_folder];
  const SCENE_INFO* info = scene_file_state.scene_info_current;
  std::snprintf(path, sizeof path, "%s", browse_folder[0] ? browse_folder : info ? scene_info_path(info) : "");
  const int answer = browse_seams.library_browse(path);
  if (answer == kBrowseOpen) {
    // A refused save question ends here, before the current scene is touched; the folder is
    // remembered only after a successful open.
    if (!scene_ask_save() || scene_open_file(path, kBrowseCommand) != 3) return 0;
    std::snprintf(browse_folder, sizeof browse_folder, "%s", path);
    autosave_restart();
    return 3;
  }
  // An answer of 0 without a break means cancelled and gives 2; other answers give 0.
  if (answer != kBrowseInsert) return answer == 0 && !cmd_check_break() ? 2 : 0;
  undo_begin_step(kBrowseCommand);
  const MAT4 placed = view_coords_state.ucs_pair[1];
  // Noted before loading: whatever the insert appends follows this object, which is how the hook
  // and the final selection find it.
  ENT_HEADER* last = scene_state.scene_objects.last;
  int r = maclib_load_info(path, 0, &placed, 0, nullptr);
  if (r == 3 && scene_file_state.scene_load_failed) r = 0;
  if (r == 3)
    if (auto hook = hook_get<int (*)(ENT_HEADER*)>(HOOK_AFTER_SCENE_APPEND); hook && !hook(last)) r = 0;
  if (r != 3) {
    undo_cancel_step();
    return 0;
  }
  std::snprintf(browse_folder, sizeof browse_folder, "%s", path);
  std::snprintf(browse_last_inserted, sizeof browse_last_inserted, "%s", path);
  sel_select_list(last);
  undo_commit_step();
  return 3;
}

int cmd_renew() {
  // Without a main window only the scene's own frame is laid out.
  if (plat::ui().main_window())
    frame_layout();
  else
    scene_frame_layout();
  return 3;
}

void object_service_commands_set_handlers() {
  cmd_set_handler(kObjidentCommand, &cmd_objident);
  cmd_set_handler(kFrameCommand, &cmd_frame);
  cmd_set_handler(kPlaceCommand, &cmd_place);
  cmd_set_handler(kRenewCommand, &cmd_renew);
  cmd_set_handler(kBrowseCommand, &cmd_browse);
}
