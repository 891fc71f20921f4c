#include "commands/arcs_path_command.h"

#include <cstdint>
#include <string>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/path_joints.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/geom_builtins.h"
#include "macro/obj_refs.h"
#include "macro/scanner.h"
#include "scene/undo/undo.h"
#include "ui/prompts/point_value.h"
#include "ui/select/pick_prompt.h"

namespace {

constexpr std::int32_t kArcsPath = 3002;
constexpr std::int32_t kLengthOption = 17716, kAngleOption = 17717;

// Only paths whose top-level object is a Path may be picked; an open one is
// taken so that the user is told why it cannot be replaced.
ENT_HEADER* ap_path_root(ENT_HEADER* object) {
  ENT_HEADER* top = obj_root(object);
  return top && top->type == OT_PATH ? top : nullptr;
}

// A tolerance asked with its current value as the default; 0 and negatives
// are refused by the request itself.
int ap_ask_tolerance(int prompt, double* tolerance) {
  double value = *tolerance;
  const int r =
      req_get_point_ex(0, nullptr, nullptr, txt_load(prompt), 0x20 | RPX_POSITIVE, nullptr, nullptr, nullptr, &value);
  if (r == REQ_LABEL) *tolerance = value;
  return r;
}

// The first part of the tree that is not a Path; null when none.
const ENT_HEADER* ap_first_leaf(const ENT_HEADER* object) {
  while (object && object->type == OT_PATH) object = ent_data_as<PATH_DATA>(object)->members.first;
  return object;
}

// The picked path's display properties; where the path has a property's
// special value (no layer, colour and line type by layer, no width or
// weight) and the new object is no path, its first part's value is taken.
void ap_copy_display(const ENT_HEADER* path, ENT_HEADER* made) {
  const ENT_HEADER* leaf = made->type == OT_PATH ? nullptr : ap_first_leaf(path);
  const auto pick = [&](bool special) { return special && leaf ? leaf : path; };
  made->layer = pick(path->layer == LAYER_NONE)->layer;
  made->colour = pick(path->colour == COLOUR_BY_LAYER)->colour;
  made->line_type = pick(path->line_type == LAYER_NONE)->line_type;
  made->line_scale = pick(path->line_scale == 0)->line_scale;
  made->line_width = pick(path->line_width == 0)->line_width;
}

}  // namespace

int cmd_arcs_path() {
  static const std::int32_t options[] = {kLengthOption, kAngleOption, IDLIST_END};
  for (;;) {
    sel_reset_request();
    bitset_add(&sel_req.allowed_types, omod_table.none);
    bitset_add(&sel_req.allowed_types, OT_PATH);
    sel_req.root_finder = &ap_path_root;
    int type = 0, picked = 0;
    ENT_HEADER* path = nullptr;
    const std::string prompt = txt_load(15819);
    const int r = inp_pick_object_same_list(0, prompt.c_str(), options, 0, PICK_HIGHLIGHT, nullptr, &type, &path,
                                            &picked);
    if (r == REQ_KEYWORD) {
      const int asked = inp_answer.chosen_id == kLengthOption
                            ? ap_ask_tolerance(15549, &macro_state.arcs_path_tolerances.length)
                            : ap_ask_tolerance(15879, &macro_state.arcs_path_tolerances.angle);
      if (asked != REQ_LABEL) return asked;
      continue;
    }
    if (r != REQ_LABEL || !path) return r;
    obj_unhighlight_redraw(path);
    if (arcs_path_check(path) != 0) {
      msg_show(13001, text_field_of(txt_load(5981), 0), 0);
      return 0;
    }
    ENT_HEADER* made = nullptr;
    std::int32_t count = 0;
    // An approximation that answers without an object has failed all the same.
    if (!arcs_path_approximate(path, &made, &count) || !made) return 0;
    if (count == 0) {
      obj_destroy(made, nullptr);
      msg_show(12699, nullptr, 0);
      if (cmd_check_break()) return 0;
      continue;
    }
    made = arcs_path_tidy(made);
    ap_copy_display(path, made);
    undo_begin_step(kArcsPath);
    obj_add_to_scene(made);
    undo_note_added(made);
    // The path may be refused (a locked layer, a furniture item using it):
    // the step is then taken back with the new object.
    if (!obj_delete_from_scene(path)) {
      undo_cancel_step();
      return 0;
    }
    obj_store_output(made);
    undo_commit_step();
    return 3;
  }
}

void arcs_path_set_handlers() { cmd_set_handler(kArcsPath, &cmd_arcs_path); }
