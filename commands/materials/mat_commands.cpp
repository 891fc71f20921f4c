/*
 * Handles the material table, picture, render-by-attribute and material assignment commands,
 * leaving much of the work to functions in mat_seams. A command that finds its slot empty shows a
 * message and answers 0. The selecting commands share the render_attr filters, which decide what
 * may be picked, and clear the highlighting when they finish. The last two functions stand apart:
 * they fill a MAPSET_WORK record, one from another record's variant and one from typed parameter
 * and value pairs.
 */
#include "commands/materials/mat_commands.h"

#include <string>

#include "commands/materials/mat_data.h"
#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_model.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/run.h"
#include "macro/scanner.h"
#include "render/displist/displist.h"
#include "render/views/view_gl.h"
#include "scene/blocks/selection.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/prompts/number_ask.h"
#include "ui/select/sel_modes.h"
#include "ui/select/sel_prompt.h"

MAT_SEAMS mat_seams;

namespace {

constexpr std::int32_t kMatKwMerge = 17528, kMatKwLoad = 17712, kMatKwTableDone = 17530;
constexpr std::int32_t kMatKwObjectMaterial = 17721, kMatKwByParameters = 17733, kMatKwMaterialDialog = 17734,
                       kMatKwMaterialSets = 17922, kMatKwCopyByFaces = 17923;
constexpr int kMatTablePrompt = 15807, kMatFilePrompt = 15658, kMatPickPrompt = 15646;
constexpr std::uint32_t kMatTableFlags = 1248, kMatFileFlags = 8192;
constexpr int kMatMsgNotBuilt = 5367, kMatMsgNothingToShow = 13409, kMatMsgRefused = 5987;
constexpr int kMatAssignTexts = 13954;
constexpr int kMatParamPrompt = 16364, kMatValuePrompt = 16365;
constexpr std::uint32_t kMatValueFlags = 2105350, kMatConfirmFlags = 496;
constexpr int kMatRenderFailed = 200;
constexpr std::int32_t kMatUndoStep = 34;
constexpr std::uint32_t kMatKeptChanges = 0x200 | 0x20000 | 0x40000;

int mat_not_available() {
  msg_show(kMatMsgNotBuilt, nullptr, 1);
  return 0;
}

// A file name typed at the prompt (an empty answer typed asks again): 3
// with it, else the prompt's result.
int mat_ask_file_name(std::string* path) {
  for (;;) {
    const int r = req_ask(nullptr, nullptr, txt_load(kMatFilePrompt), kMatFileFlags);
    // A macro gives no second answer: its empty one ends the command.
    if (r == REQ_EMPTY && !mac_is_running()) continue;
    // A macro's empty answer also leaves here, as REQ_EMPTY, and cmd_mattable passes it on as its
    // result.
    if (r != REQ_STRING) return r;
    *path = req_answer_text();
    if (!path->empty()) return 3;
  }
}

}  // namespace

int cmd_mattable() {
  static const std::int32_t options[] = {kMatKwMerge, kMatKwLoad, kMatKwTableDone, IDLIST_END};
  const int r = req_ask(options, options, txt_load(kMatTablePrompt), kMatTableFlags);
  if (r == REQ_EMPTY) {
    RunMatTableDialog();
    view_prepare_all_gl();
    return 3;
  }
  if (r != REQ_KEYWORD) return r;
  const std::int32_t chosen = inp_answer.chosen_id;
  if (chosen == kMatKwTableDone) return 3;
  // Checked before the file prompt, so nobody types a name that no function can use. The dialog
  // and the table-done keyword above do not need this slot.
  if (!mat_seams.table_file) return mat_not_available();
  std::string path;
  const int asked = mat_ask_file_name(&path);
  if (asked != 3) return asked;
  return mat_seams.table_file(path.c_str(), chosen == kMatKwMerge ? 1 : 0) ? 3 : 0;
}

int cmd_photo() {
  if (!mat_seams.render_picture) return mat_not_available();
  const int r = mat_seams.render_picture();
  // The slot answers 0 for success and 2 for nothing to show, which still counts as done; any
  // other value is reported as an error.
  if (r == 0) return 3;
  if (r == 2) {
    msg_show(kMatMsgNothingToShow, nullptr, 1);
    return 3;
  }
  cntr_error_message(kMatRenderFailed);
  return 0;
}

ENT_HEADER* render_attr_test(ENT_HEADER* object) {
  std::int32_t flag = 0;
  if (!object) return nullptr;
  // Only the flag set by the call decides; its return value is not used.
  omod_object_closure(object, &flag);
  return flag ? object : nullptr;
}

ENT_HEADER* render_attr_find(ENT_HEADER* object) {
  if (!object) return nullptr;
  if (render_attr_test(object)) return object;
  // Blocks are not searched: an insert counts only if it passes the test itself, and the loop
  // below skips inserts among the members.
  if (object->type == OT_INSERT || !omod_is_composite(object->type)) return nullptr;
  // A match deep inside returns the object asked about, not the member: if A holds B and B holds a
  // matching C, the search on A answers A.
  for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(object)->members.first; m; m = m->links[0].next)
    if (m->type != OT_INSERT && render_attr_find(m)) return object;
  return nullptr;
}

ENT_HEADER* render_attr_root_filter(ENT_HEADER* object) { return object ? render_attr_find(obj_root(object)) : nullptr; }

int cmd_rendbyattr() {
  if (!mat_seams.render_by_attr) return mat_not_available();
  sel_reset_request();
  // Set after the reset and before the selection, so the request runs with this filter in place.
  sel_req.root_finder = &render_attr_root_filter;
  const int r = inp_select_objects_default(txt_load(kMatPickPrompt));
  if (r != 3) return r;
  sel_unhighlight_all();
  // The step opens only after the selection succeeded, so the early return above leaves no step
  // open.
  undo_begin_step(CMD_REND_BY_ATTR);
  if (mat_seams.render_by_attr()) {
    undo_commit_step();
    return 3;
  }
  undo_cancel_step();
  return 0;
}

int mat_command_dispatch(std::int32_t keyword) {
  switch (keyword) {
    case kMatKwObjectMaterial:
    case kMatKwByParameters:
    case kMatKwMaterialDialog:
    case kMatKwMaterialSets: return mat_assign_to_selection(keyword);
    case kMatKwCopyByFaces: return mat_copy_by_faces();
    default: return 0;
  }
}

namespace {

// The object material dialog on the selection's material data; on OK the
// records go back on the objects in one undo step (34, the command's own).
int mat_assign_by_dialog() {
  MATDATA* data = matdata_collect(&scene_state.scene_selection, 1);
  // From here on the data must reach matdata_free, whether the dialog is confirmed or not.
  if (!data) return 0;
  const int ok = RunObjMatDialog(0, data->records.data(), static_cast<int>(data->records.size()),
                                 &scene_state.scene_selection, scene_state.scene_selection.count, nullptr);
  if (ok) {
    undo_begin_step(kMatUndoStep);
    matdata_apply(data, 1);
    undo_commit_step();
  }
  matdata_free(data);
  return ok ? 3 : 0;
}

}  // namespace

int mat_assign_to_selection(std::int32_t keyword) {
  // The object material keyword runs its own dialog and works without the slot; the other keywords
  // need it.
  if (keyword != kMatKwObjectMaterial && !mat_seams.assign) return mat_not_available();
  const std::string prompt = txt_res_field(kMatAssignTexts, 2);
  const int r = sel_select_with_modes(prompt.c_str(), nullptr, &render_attr_root_filter, &render_attr_test, kMatMsgRefused,
                                      keyword != kMatKwByParameters, nullptr, nullptr, 0);
  if (r != 3) return r;
  if (keyword != kMatKwByParameters) {
    // A last word before applying: an answer ended by ';' drops the selection.
    const int last = req_ask(nullptr, nullptr, "", kMatConfirmFlags);
    if (last == REQ_EMPTY && inp_answer.empty_reason == REQ_EMPTY_SEMI) {
      sel_unhighlight_all();
      sel_empty();
      return 2;
    }
  }
  const int applied = keyword == kMatKwObjectMaterial ? mat_assign_by_dialog() : mat_seams.assign(keyword);
  // The selection is emptied whether or not anything was applied, so the next command starts
  // without it.
  sel_unhighlight_all();
  sel_empty();
  return applied;
}

int mat_copy_by_faces() {
  if (!mat_seams.copy_by_faces) return mat_not_available();
  return mat_seams.copy_by_faces();
}

void mat_record_fill_slot(int mode, int index, MAPSET_WORK* record, const MAPSET_WORK* source, int slot) {
  if (!record) return;
  if (source && source != record) *record = *source;
  const bool in_range = slot >= 0 && slot < MAPSET_MAX_VARIANTS;
  // A slot outside the range gives an all-zero variant, so material and mapping are then written
  // as zero.
  const MAPSET_WORK_VARIANT from = in_range ? record->variants[slot] : MAPSET_WORK_VARIANT{};
  // A nonzero mode marks every bit except the three in kMatKeptChanges: ~0x60200 is 0xFFF9FDFF.
  // Mode 0 marks none.
  record->change_mask = mode != 0 ? static_cast<std::int32_t>(~kMatKeptChanges) : 0;
  if (mode < 0) {
    record->variant_count = 0;
    return;
  }
  const auto take = [&](MAPSET_WORK_VARIANT& v) {
    v.mask = -1;
    v.set = 1;
    v.material = from.material;
    v.mapping = from.mapping;
  };
  // A negative index puts the source variant in place 0, empties the others and still sets the
  // full count.
  if (index < 0) {
    take(record->variants[0]);
    for (int k = 1; k < MAPSET_MAX_VARIANTS; ++k) {
      record->variants[k].mask = MAPSET_EMPTY_CODE;
      record->variants[k].set = 0;
    }
    record->variant_count = MAPSET_MAX_VARIANTS;
    return;
  }
  if (index >= MAPSET_MAX_VARIANTS) return;
  // Index 2 gives a count of 3: variants 0 and 1 get mask 0 and variant 2 takes the source. An
  // index past the table has already returned, with the count unchanged.
  record->variant_count = index + 1;
  for (int k = 0; k < index; ++k) record->variants[k].mask = 0;
  take(record->variants[index]);
}

int mat_edit_params(MAPSET_WORK* record) {
  static const std::int32_t done[] = {17002, IDLIST_END};
  // Chosen by parameter 0 and kept between rounds, so it applies to every value typed after it
  // until changed.
  int colour = 0;
  for (;;) {
    int number = 0;
    int r = req_ask_int(0, done, done, &number, txt_load(kMatParamPrompt), nullptr, 1, nullptr);
    if (r == REQ_DONE || (r == REQ_KEYWORD && inp_answer.chosen_id == 17002)) return 3;
    if (r != 3) return 0;
    r = req_ask(nullptr, nullptr, txt_load(kMatValuePrompt), kMatValueFlags);
    // Ending at the value prompt also counts as done; the parameter number just typed is dropped.
    if (r == REQ_DONE) return 3;
    double value = 0;
    if (r == REQ_REAL || r == REQ_INTEGER) {
      value = req_answer_number();
      // Parameter 1 is a look: a number goes through the resolver if there is one, with its
      // fraction cut off, and a name is searched in the library, giving 0 without a name or a
      // search function.
      if (number == 1 && model_seams.matlib_resolve_look_id)
        value = static_cast<double>(model_seams.matlib_resolve_look_id(static_cast<std::int32_t>(value)));
    } else if (r == REQ_STRING && number == 1) {
      const char* name = req_answer_text();
      value = name && *name && app_seams.mat_lib_find_look_by_name ? app_seams.mat_lib_find_look_by_name(name) : 0;
    } else {
      // Values stored in earlier rounds stay in the record; nothing is rolled back.
      return 0;
    }
    if (number == 0) {
      // Only the low byte counts: 300 selects colour 44. A negative number selects 255, while a
      // typed 255 leaves the colour as it was.
      const int byte = value < 0 ? 255 : (static_cast<int>(value) & 0xFF);
      if (value < 0) colour = 255;
      else if (byte != 255) colour = byte;
      continue;
    }
    if (number == 16) continue;
    // Typed as a percentage and stored as a fraction: 50 becomes 0.5.
    if (number == 11) value *= 0.01;
    // Without a record the questions still run, but their answers are dropped.
    if (record) mapset_work_set_value(record, colour, number, static_cast<float>(value));
  }
}

void mat_commands_set_handlers() {
  cmd_set_handler(CMD_MAT_TABLE, &cmd_mattable);
  cmd_set_handler(CMD_PHOTO, &cmd_photo);
  cmd_set_handler(CMD_REND_BY_ATTR, &cmd_rendbyattr);
}
