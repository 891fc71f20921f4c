/*
 * Implements four drawing commands: editing a picked object, selecting by an attribute expression,
 * rescaling a selection and moving objects to layers named by an attribute. They start from a
 * selection request whose root finder decides what a pick means, and then work through the shared
 * selection list. Finders and walk visitors are plain functions, so they get their context from a
 * global mode or from a pointer stored in the walk. Three of the commands change the model and do
 * it inside undo steps, while selection by attribute changes just the selection.
 */
#include "commands/attributes/drawing_commands.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "commands/drafting/note_commands.h"
#include "commands/xform_apply.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_model.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "input/point_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/sys_attrs.h"
#include "scene/layers/layers.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"
#include "ui/prompts/xform_preview.h"
#include "ui/select/pick_prompt.h"
#include "ui/select/sel_prompt.h"

// 0 takes whole objects, 1 the outermost matching owner of the hit, 2 the matching parts of the
// picked objects. It is global because the root finder gets nothing but the picked object.
int selbyattr_mode = 0;

namespace drawing_cmds {

constexpr std::int32_t kEditObject = 1085, kSelByAttr = 1082, kScaleView = 1016, kMLayer = 1074;
constexpr std::int32_t kListEnd = 32767;
enum : std::int32_t { kWhole = 17404, kOwners = 17405, kParts = 17458, kStayLit = 17457, kPromptWord = 17393 };
enum : int {
  kMsgRefused = 13111, kMsgNoObjects = 13112, kMsgPartsSelected = 13120, kMsgScaled = 12683, kMsgTooSmall = 12528,
  kTextEditPrompt = 5823, kTextViewStep = 5125, kTextZeroScale = 5126, kTextPromptPrompt = 5893,
  kPromptSelect = 16002, kPromptBase = 15524, kPromptScale = 15525, kPromptWidth = 15827, kPromptLayer = 15802,
};

// ---- EditObject ----

int edit_one(ENT_HEADER* object) {
  // Notes are handed over before a step is opened here. Other objects are edited inside a step,
  // which is cancelled unless the edit returns 3.
  if (object->type == OT_NOTE) return note_edit(object);
  undo_begin_step(kEditObject);
  const int r = omod_edit_object(object);
  if (r == 3) undo_commit_step();
  else undo_cancel_step();
  return r;
}

// ---- selbyattr ----

const char* expression() { return sel_prompt_state.sel_attr_expr_text; }

bool holds(ENT_HEADER* object) {
  int match = 0;
  // An expression that can't be evaluated counts as no match.
  return sel_eval_attr_expr(object, expression(), &match) == 3 && match;
}

bool owner_selected(const ENT_HEADER* object) {
  // Starts at the owner, so the object's own selected flag doesn't count.
  for (const ENT_HEADER* o = object->owner; o; o = o->owner)
    if (o->flags2 & ENT2_SELECTED) return true;
  return false;
}

// mode 2 after the pick: the parts of each picked object that match.
int select_parts() {
  std::vector<ENT_HEADER*> picked;
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) picked.push_back(e);
  sel_unhighlight_all();
  sel_reset_request();
  for (ENT_HEADER* e : picked) sel_remove(e, nullptr, 1);
  for (ENT_HEADER* e : picked) {
    // The picked objects serve as starting points and must not count as selected. With the flag
    // still set, owner_selected would reject their parts.
    e->flags2 &= std::uint16_t(~ENT2_SELECTED);
    OMOD_WALK walk;
    omod_walk_init(&walk);
    walk.element = &selbyattr_part_visitor;
    const int r = omod_walk_object(e, &walk);
    // These results end the search for the remaining objects too. Parts found so far stay selected
    // and are counted.
    if (r == 0 || r == 2) break;
  }
  return scene_state.scene_selection.count;
}

// ---- scaleview ----

struct ScaleWork {
  // Passed to the walk through cmd_scaleview. w multiplies the line scale, k is the inverse of the
  // scale's size, and tops collects the outermost owners so that they can be redrawn once at the
  // end.
  double w = 1, k = 1;
  int count = 0;
  std::vector<ENT_HEADER*> tops;
};

// Expects an object, not null. One without an owner is its own top.
ENT_HEADER* top_of(ENT_HEADER* e) {
  while (e->owner) e = e->owner;
  return e;
}

// The scale: a number, or a picked point measured from the base point along
// the selection's box, not nearly 0. 3 with it.
int ask_scale(double* s) {
  for (;;) {
    D_POINT point{};
    double value = 1;
    xform_state.xform_first_call = 1;
    const int r = req_get_point_ex(0, nullptr, nullptr, txt_load(kPromptScale), RPX_NO_BLOCK, nullptr,
                                   &dyn_scale_preview, &point, &value);
    // A picked point gives no number by itself; view_dyn_step works it out from the preview's box.
    // A typed number arrives in value directly.
    if (r == REQ_POINT) {
      if (view_dyn_update()) {
        view_dyn_step(&point, &value, nullptr);
      } else {
        // The box lies on the base point: nothing to measure a point by.
        msg_show(TXT_ID_BARE, txt_load(kTextViewStep), 0);
        if (cmd_check_break()) return 0;
        continue;
      }
    } else if (r != 3) {
      return r;
    }
    // The caller divides by the scale, so values near 0 are refused. A negative scale passes, as
    // its absolute value is tested.
    if (std::fabs(value) < geo_angle_tolerance) {
      msg_show(TXT_ID_BARE, txt_load(kTextZeroScale), 0);
    } else {
      *s = value;
      return 3;
    }
    if (cmd_check_break()) return 0;
  }
}

int ask_width_factor(double* w) {
  for (;;) {
    D_POINT point{};
    double value = 1;
    const int r = req_get_point_ex(0, nullptr, nullptr, txt_load(kPromptWidth), 0, nullptr, nullptr, &point, &value);
    // Anything but a number gives 0 here, so cancelling the width ends the command as a failure.
    if (r != 3) return 0;
    // Unlike the scale, the factor must be positive: -1 is asked again.
    if (value >= geo_tolerance) {
      *w = value;
      return 3;
    }
    msg_show(kMsgTooSmall, nullptr, 0);
    if (cmd_check_break()) return 0;
  }
}

// The object defaults' look of a new layer for mlayer.
int layer_for(const char* name) {
  const ENT_DEFAULTS& d = scene_state.ent_defaults;
  // The count before the call tells a new layer from one that already existed, and a new one alone
  // gets an undo note.
  const int before = layer_table.count;
  const int index = layer_add(name, d.colour, d.line_type, d.line_scale, d.line_width);
  // A layer that can't be added falls back to layer 0.
  if (index < 0) return 0;
  if (layer_table.count > before) layer_undo_note_append(index);
  return index;
}

}  // namespace drawing_cmds
// The functions below open the helpers' namespace each for itself, so that its
// names stay out of the other units of a unity batch.

int cmd_editobject() {
  using namespace drawing_cmds;
  const std::string prompt = txt_res_field(kTextEditPrompt, 0);
  for (;;) {
    sel_reset_request();
    sel_req.root_finder = &sel_accept_picked;
    ENT_HEADER* object = nullptr;
    const int r = inp_pick_object_ex(0, prompt.c_str(), nullptr, &object);
    if (r != 3 || !object) return r;
    const int edited = edit_one(object);
    // -1 means the object refused the edit: the user is told and may pick another. Other results
    // end the command.
    if (edited != -1) return edited;
    msg_show(kMsgRefused, nullptr, 0);
    obj_unhighlight_redraw(object);
    if (cmd_check_break()) return 0;
  }
}

ENT_HEADER* selbyattr_root_finder(ENT_HEADER* picked) {
  using namespace drawing_cmds;
  if (!picked) return nullptr;
  if (selbyattr_mode == 1) {
    ENT_HEADER* best = nullptr;
    // Climbs from the hit to its top owner and keeps the last match. If the part and the outer
    // group match but the group between them doesn't, the outer group is taken. An evaluation
    // error stops the climb with the best match so far.
    for (ENT_HEADER* e = picked; e; e = e->owner) {
      int match = 0;
      if (sel_eval_attr_expr(e, expression(), &match) != 3) break;
      if (match) best = e;
    }
    return best;
  }
  // In mode 0 the expression is tested on the top object alone; a matching part inside it doesn't
  // help.
  ENT_HEADER* root = obj_root(picked);
  return root && holds(root) ? root : nullptr;
}

int selbyattr_part_visitor(ENT_HEADER* object, OMOD_WALK*) {
  using namespace drawing_cmds;
  int match = 0;
  const int r = sel_eval_attr_expr(object, expression(), &match);
  // Both results end the loop in select_parts; a user break gives 0.
  if (r == 1) return cmd_check_break() ? 0 : 2;
  if (r != 3) return 0;
  // A part inside a selected owner isn't added, since the owner already stands for it.
  if (!match || owner_selected(object)) return 1;
  if (object->flags2 & ENT2_SELECTED) return 3;
  sel_add(object, 1);
  return 3;
}

int cmd_selbyattr() {
  using namespace drawing_cmds;
  if (!scene_state.scene_objects.first) {
    msg_show(kMsgNoObjects, nullptr, 1);
    return 0;
  }
  sel_unhighlight_all();
  int r = inp_attr_expr_prompt(sel_prompt_state.sel_attr_expr_text);
  bool light = false;
  if (r == 3) {
    // An empty expression ends the command without a selection prompt, and still counts as done.
    if (!expression()[0]) return 3;
    mac_block_counter(1);
    std::string prompt = txt_load(kPromptSelect);
    bool prompt_changed = false;
    // Reset, so that the mode of an earlier run doesn't carry over.
    selbyattr_mode = 0;
    for (;;) {
      const bool parts = selbyattr_mode == 2;
      const std::int32_t shown[] = {parts ? -kWhole : kWhole, parts ? -kOwners : kOwners, kListEnd};
      // This list also accepts the parts mode, which the shown list leaves out. The prompt and
      // stay-lit words are negated once used, so they can be given one time per run.
      const std::int32_t full[] = {kWhole, kOwners, kParts, prompt_changed ? -kPromptWord : kPromptWord,
                                   light ? -kStayLit : kStayLit, kListEnd};
      sel_reset_request();
      // In parts mode the pick takes the top object whether it matches or not, because the
      // expression is applied to its parts afterwards.
      sel_req.root_finder = parts ? &obj_root : &selbyattr_root_finder;
      sel_req.check_owners = selbyattr_mode == 1 ? 1 : 0;
      r = sel_select_objects(0, full, shown, prompt.c_str(), 1);
      if (r != REQ_KEYWORD) break;
      const std::int32_t k = inp_answer.chosen_id;
      if (k == kWhole || k == kOwners || k == kParts) {
        selbyattr_mode = k == kWhole ? 0 : k == kOwners ? 1 : 2;
      } else if (k == kStayLit) {
        light = true;
      } else if (k == kPromptWord) {
        // The present prompt is offered as a quoted string, the form in which the new one is asked
        // for.
        const std::string quoted = "\"" + prompt + "\"";
        req_reset();
        req_set_prompt(txt_load(kTextPromptPrompt));
        req_set_default_text(quoted.c_str());
        req_set_flags(REQ_F_STRING);
        r = req_run();
        if (r != REQ_STRING) break;
        prompt = req_answer_text();
        prompt_changed = true;
      } else {
        r = 0;
        break;
      }
    }
    // Must come after the loop, when the picks are complete. It replaces the picked objects in the
    // selection by their matching parts.
    if (r == 3 && selbyattr_mode == 2) msg_show_number(kMsgPartsSelected, select_parts());
    mac_block_counter(0);
    sel_unhighlight_all();
  }
  if (r == 3) {
    if (light)
      for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) obj_highlight(e);
    return 3;
  }
  if (r == 2) {
    while (ENT_HEADER* e = scene_state.scene_selection.first) sel_remove(e, nullptr, 1);
    return 3;
  }
  return r;
}

int scaleview_adjust_object(ENT_HEADER* object, OMOD_WALK* walk) {
  using namespace drawing_cmds;
  auto* work = reinterpret_cast<ScaleWork*>(walk->user[0]);
  // Types in this trait set are left as they are and don't add to the count.
  if (typeset_test(&omod_table.trait_sets[0], object->type)) return 1;
  ENT_HEADER* top = top_of(object);
  bool met = false;
  for (ENT_HEADER* t : work->tops) met = met || t == top;
  if (!met) work->tops.push_back(top);
  undo_save_object_data(10, object);
  object->line_scale = float(object->line_scale * work->w);
  // Text gets both factors. With scale 2, k is 0.5, so a line scale of 1 and a width factor of 1
  // end at 0.5.
  if (object->type == OT_TEXT) object->line_scale = float(object->line_scale * work->k);
  if (object->type == OT_DIM) {
    // The factor lies in the object's data, not its header, so it needs an undo record besides the
    // one above.
    undo_save_object_data(8, object);
    const std::int32_t n = omod_type_memory_size(object->type);
    double factor = 0;
    // The factor is the double in the last 8 bytes of the type's data. It is copied out and back
    // because that address need not be aligned for a double.
    auto* at = static_cast<std::uint8_t*>(ent_data(object)) + n - 8;
    std::memcpy(&factor, at, sizeof factor);
    factor *= work->k;
    std::memcpy(at, &factor, sizeof factor);
  }
  ++work->count;
  return 1;
}

int cmd_scaleview() {
  using namespace drawing_cmds;
  // The prompts move the last point, so it is kept here and put back when the command ends after a
  // selection.
  const D_POINT last = inp_point_state.last_point;
  sel_reset_request();
  int r = inp_select_objects_default(txt_load(kPromptSelect));
  if (r == 2) return 2;
  // For exits after undo_begin_step. The earlier exits must not use it, as they have no step to
  // cancel.
  const auto fail = [&](int result) {
    sel_unhighlight_all();
    undo_cancel_step();
    inp_point_state.last_point = last;
    return result;
  };
  if (r != 3) {
    sel_unhighlight_all();
    inp_point_state.last_point = last;
    return r;
  }
  undo_begin_step(kScaleView);
  // The selection's box for the preview and for a factor given by a point.
  D_POINT low, high;
  // Without extents the box shrinks to the last point; the scale can then still be typed as a
  // number.
  if (!sel_extents_center(0, &low, &high)) low = high = last;
  inp_set_ref_points(&low, &high);
  D_POINT base = last;
  r = inp_get_point(0, 1, nullptr, nullptr, txt_load(kPromptBase), nullptr);
  // Cancel or an empty answer keeps the last point as the base; other results end the command.
  if (r == 3) base = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
  else if (r != 2 && r != REQ_EMPTY) return fail(r);
  xform_state.xform_base_point = base;
  mac_block_counter(1);
  double s = 1;
  r = ask_scale(&s);
  mac_block_counter(0);
  if (r != 3) return fail(r);
  ScaleWork work;
  // The absolute value keeps the factor positive for a mirroring scale: -4 gives 0.25.
  work.k = 1 / std::fabs(s);
  if (ask_width_factor(&work.w) != 3) return fail(0);
  // Moves the base to the origin, scales, and moves it back, in that order. With base x 10 and
  // scale 2, a point at x 13 goes to 3, then 6, then 16.
  MAT4 m, step;
  mat4_identity(&m);
  const D_POINT minus{-base.x, -base.y, -base.z};
  mat4_translate(&m, &minus);
  mat4_identity(&step);
  mat4_scale_uniform(&step, s);
  mat4_premultiply(&m, &step);
  mat4_identity(&step);
  mat4_translate(&step, &base);
  mat4_premultiply(&m, &step);
  if (!sel_transform_all(&m, 0, 0)) return fail(0);
  std::vector<ENT_HEADER*> picked;
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) picked.push_back(e);
  obj_redraw_batch_begin();
  for (ENT_HEADER* e : picked) {
    OMOD_WALK walk;
    omod_walk_init(&walk);
    // The pointer is to a local, which is fine because the walk ends before this function returns.
    walk.user[0] = reinterpret_cast<std::intptr_t>(&work);
    walk.pre = &scaleview_adjust_object;
    omod_walk_object(e, &walk);
  }
  // Redrawn after the walks, once per top object, however many of its parts were changed.
  for (ENT_HEADER* t : work.tops) obj_redraw_plain(t);
  obj_redraw_batch_end();
  msg_show(kMsgScaled, std::to_string(work.count).c_str(), 1);
  undo_commit_step();
  sel_unhighlight_all();
  inp_point_state.last_point = last;
  return 3;
}

ENT_HEADER* mlayer_root_finder(ENT_HEADER* picked) {
  using namespace drawing_cmds;
  ENT_HEADER* root = picked ? obj_root(picked) : nullptr;
  const std::int32_t layer_def = sys_attrs_state.sys_attr_defs[SYS_ATTR_LAYER];
  // Objects without the layer attribute can't be picked at all, nor can anything while no such
  // definition exists.
  return root && layer_def && obj_has_subobject(root, layer_def) ? root : nullptr;
}

int cmd_mlayer() {
  using namespace drawing_cmds;
  sel_reset_request();
  sel_req.root_finder = &mlayer_root_finder;
  const int r = inp_select_objects_default(txt_load(kPromptLayer));
  if (r != 3) return r;
  const std::int32_t layer_def = sys_attrs_state.sys_attr_defs[SYS_ATTR_LAYER];
  std::vector<char> text(ATTR_VALUE_MAX + 1, '\0');
  undo_begin_step(kMLayer);
  bool changed = false;
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) {
    text[0] = '\0';
    // The buffer is emptied again after a failed read, so no part of a value is taken for a layer
    // name.
    if (!layer_def || !obj_get_attr(layer_def, e, text.data())) text[0] = '\0';
    const int index = layer_for(text.data());
    // An object already on its layer needs no undo data. If that holds for the whole selection,
    // the step is cancelled and the model isn't marked as modified.
    if (e->layer == index) continue;
    undo_save_object_data(6, e);
    e->layer = std::uint8_t(index);
    changed = true;
  }
  if (changed) {
    model_mark_modified();
    undo_commit_step();
  } else {
    undo_cancel_step();
  }
  sel_unhighlight_all();
  return 3;
}

void drawing_commands_set_handlers() {
  using namespace drawing_cmds;
  cmd_set_handler(kEditObject, &cmd_editobject);
  cmd_set_handler(kSelByAttr, &cmd_selbyattr);
  cmd_set_handler(kScaleView, &cmd_scaleview);
  cmd_set_handler(kMLayer, &cmd_mlayer);
}
