/*
 * Hides scene objects by setting bits in their flags and shows them again by clearing those bits.
 * The two main commands are loops that mark the current kind and mode on the keywords, ask for
 * objects or a keyword, act on the answer and ask again. The modes live in visibility_state and so
 * carry over from one run to the next, while the mask of hiding bits is local to a run. Hiding
 * commits one undo step per batch of objects; showing opens its step at the first object shown and
 * commits it when the command ends.
 */
#include "commands/modelling/visibility_commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/seams.h"
#include "core/containers/barr.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "macro/cmdloop.h"
#include "macro/obj_refs.h"
#include "macro/objnames.h"
#include "macro/request.h"
#include "macro/run.h"
#include "macro/scanner.h"
#include "render/draw/draw.h"
#include "render/views/view_coords.h"
#include "scene/blocks/selection.h"
#include "scene/layers/layers.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/sel_by_name.h"
#include "ui/display/scan_display.h"
#include "ui/prompts/onoff_prompt.h"
#include "ui/prompts/optlist.h"
#include "ui/select/hover_pick.h"
#include "ui/select/pick_prompt.h"
#include "ui/select/sel_prompt.h"

VISIBILITY_STATE visibility_state;
// Static storage starts both dialog pointers at null, which show_filtered tests before it calls
// one.
VISIBILITY_SEAMS visibility_seams;

namespace {

// The commands' numbers are their undo steps.
constexpr std::int32_t kHideStep = 35, kShowStep = 36, kVimageCommand = 200;
constexpr std::int32_t kVisKwKindAll = 17398, kVisKwKind2 = 17399, kVisKwKind3 = 17400;
constexpr std::int32_t kVisKwObjects = 17404, kVisKwParts = 17405, kVisKwTree = 17408, kVisKwScene = 17456;
constexpr std::int32_t kVisKwByName = 17325, kVisKwEverything = 17003, kVisKwKeepByPick = 17568,
                       kVisKwExpression = 17611, kVisKwLayerFilter = 17354, kVisKwClassFilter = 17355;
constexpr int kVisPromptShow = 15589, kVisPromptSelect = 15590, kVisTreeTexts = 15919;
constexpr int kVisTitleHide = 15929, kVisTitleShow = 15928, kVisMsgNone = 12730, kVisMsgNotHidden = 5322;
constexpr int kVisMsgLocked = 12678, kVisCountTexts = 5996, kVisMsgStopped = 13003, kVisMsgShow = 13001;
constexpr int kVisMsgNotAvailable = 5367;
// Passed with each save of an object's flags; the save has to come before the flags are written,
// so that undo holds the old value.
constexpr std::uint16_t kFlagsUndoKind = 2;

// The kind's keyword is the one checked; 17398 stands for the first kind
// (invisible) or all of them (visible).
std::int32_t kind_keyword(std::uint32_t mask) {
  return mask == HIDE_KIND_2 ? kVisKwKind2 : mask == HIDE_KIND_3 ? kVisKwKind3 : kVisKwKindAll;
}

// Called at the top of every turn of both loops, so the checks follow a change of kind or mode.
// With HIDE_KIND_2 and the parts keyword, 17399 and 17405 end up checked and the other four
// unchecked.
void set_checks(std::uint32_t mask, std::int32_t mode_keyword) {
  for (std::int32_t k : {kVisKwKindAll, kVisKwKind2, kVisKwKind3}) keyword_set_checked(k, k == kind_keyword(mask));
  for (std::int32_t k : {kVisKwObjects, kVisKwParts, kVisKwTree}) keyword_set_checked(k, k == mode_keyword);
}

// Run when either command ends, so that no check outlasts the prompt it belonged to.
void clear_checks() {
  for (std::int32_t k : {kVisKwKindAll, kVisKwKind2, kVisKwKind3, kVisKwObjects, kVisKwParts, kVisKwTree})
    keyword_set_checked(k, 0);
}

// The objects tree; 0 when it is not there. Its OK makes the one undo step
// of what was changed in it (a step opened here would be dropped by it).
int run_tree(ENT_HEADER* object) {
  if (!app_seams.objects_tree_run) {
    msg_show(kVisMsgNotAvailable, nullptr, 0);
    return 0;
  }
  // A null object comes from the Scene keyword; pick_for_tree passes the object that was picked.
  app_seams.objects_tree_run(object, txt_res_field(kVisTreeTexts, 2));
  return 1;
}

// Picks one object for the tree (Groups and Panels carry one).
int pick_for_tree() {
  OMOD_TYPESET types{};
  typeset_add(&types, OT_GROUP);
  typeset_add(&types, OT_PANEL);
  ENT_HEADER* object = nullptr;
  const int r = inp_pick_object_filtered(&types, 0, txt_res_field(kVisTreeTexts, 0), nullptr, &object);
  // Anything but 3 goes back to the command's loop, where a keyword is still dispatched by the
  // switch and other results end the command.
  if (r != 3) return r;
  run_tree(object);
  return 3;
}

// Objects of the two further kinds are redrawn, not erased, so they can be picked a second time;
// returning null for one that already carries the bit turns it down.
ENT_HEADER* filter_kind(ENT_HEADER* object, std::uint32_t bit) {
  ENT_HEADER* c = visibility_state.invisible_mode == 2 ? sel_accept_picked(object) : obj_root(object);
  return c && !(c->flags & bit) ? c : nullptr;
}

// Hides the objects: one step, one redraw batch.
void hide_objects(const std::vector<ENT_HEADER*>& objects, std::uint32_t mask) {
  // Returning before the step is opened keeps a cancelled or empty choice from leaving an empty
  // undo step.
  if (objects.empty()) return;
  undo_begin_step(kHideStep);
  obj_redraw_batch_begin();
  for (ENT_HEADER* e : objects) {
    undo_save_object_data(kFlagsUndoKind, e);
    // The bits are added to whatever the object has: flags 0x1000 with mask 0x100 become 0x1100,
    // and the object must later lose both bits to count as unhidden under HIDE_ALL.
    e->flags |= mask;
    if (mask == HIDE_ERASED)
      obj_erase(e);
    else
      obj_redraw_plain(e);
  }
  obj_redraw_batch_end();
  model_mark_modified();
  undo_commit_step();
}

// The selection is chained through links[1], the scene and member lists through links[0]. The
// pointers are copied out because the caller empties the selection before it is done with the
// objects or right after.
std::vector<ENT_HEADER*> selected_objects() {
  std::vector<ENT_HEADER*> out;
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) out.push_back(e);
  return out;
}

// The names of the objects that carry (sense 1) or lack (0) the mask's bits,
// listed; the chosen ones. Message 12730 when there are none.
std::vector<ENT_HEADER*> choose_by_name(std::uint32_t mask, int sense, int title) {
  std::vector<ENT_HEADER*> out;
  BARR names{};
  objnames_collect(&names, nullptr, mask, sense);
  if (names.count == 0) {
    msg_show(kVisMsgNone, nullptr, 1);
  } else if (const std::string caption = txt_load(title); sel_by_name_run(&names, caption.c_str()) == 3) {
    // A cancelled dialog skips this loop, so callers get the same empty vector as when nothing was
    // chosen or listed.
    for (std::int32_t i = 0; i < names.count; ++i) {
      const auto* item = static_cast<const OBJNAME_ITEM*>(barr_at(&names, i));
      if (item->selected && item->object) out.push_back(item->object);
    }
  }
  // The items belong to names, so the object pointers have to be copied out before it is freed.
  barr_free(&names);
  return out;
}

}  // namespace

// The selection request takes a plain function pointer with no room for a mask, hence one wrapper
// for each bit.
ENT_HEADER* hide_filter_0x1000(ENT_HEADER* object) { return filter_kind(object, HIDE_KIND_2); }
ENT_HEADER* hide_filter_0x2000(ENT_HEADER* object) { return filter_kind(object, HIDE_KIND_3); }

int obj_unhide(std::uint32_t mask, int* changed, ENT_HEADER* object) {
  // Null and objects without a bit of the mask return early, before a step is opened or the count
  // raised.
  if (!object || !(object->flags & mask)) return 3;
  // The count also tells whether the step is open, so it must not be lowered or reset during a
  // run; a second begin would follow. The caller commits the step once the count is above 0.
  if (*changed == 0) undo_begin_step(kShowStep);
  ++*changed;
  undo_save_object_data(kFlagsUndoKind, object);
  // Bits outside the mask stay: flags 0x1100 with mask 0x1000 become 0x100.
  object->flags &= ~mask;
  D_POINT lo, hi;
  if (obj_extents(object, &lo, &hi)) scene_extents_add(&lo, &hi);
  obj_redraw_refresh(object);
  return 3;
}

int tree_toggle_hidden(ENT_HEADER* object, std::uint32_t mask) {
  if (ent_on_flagged_layer(object, 0)) {
    msg_show(kVisMsgLocked, nullptr, 0);
    return 0;
  }
  // No step is opened here; the save relies on the one the objects tree provides.
  undo_save_object_data(kFlagsUndoKind, object);
  // Decided before the flags are flipped, since the same test afterwards would give the opposite
  // answer. With mask 0x100, flags 0 give erase and become 0x100; the next call clears the bit and
  // redraws.
  const bool erase = !(object->flags & mask);
  if (erase) obj_erase(object);
  object->flags ^= mask;
  if (!erase) obj_redraw_refresh(object);
  return 1;
}

// Each turn either hides a finished selection, changes mask or mode through a keyword, or ends the
// command. The mask starts at HIDE_ERASED on every run; the mode is the one last used, except that
// a running macro sets it to 1 and leaves it there.
int cmd_invisible() {
  std::uint32_t mask = HIDE_ERASED;
  if (mac_is_running()) visibility_state.invisible_mode = 1;
  const std::int32_t options[] = {kVisKwByName, kVisKwObjects, kVisKwParts, kVisKwTree, kVisKwScene, IDLIST_END};
  const std::int32_t keys[] = {kVisKwByName, kVisKwObjects, kVisKwParts,  kVisKwTree, kVisKwScene,
                               kVisKwKindAll, kVisKwKind2,   kVisKwKind3, IDLIST_END};
  for (;;) {
    const int mode = visibility_state.invisible_mode;
    set_checks(mask, mode == 1 ? kVisKwObjects : mode == 2 ? kVisKwParts : kVisKwTree);
    int r = 0;
    if (mode == 3) {
      r = pick_for_tree();
      if (r == 3) continue;
    } else {
      // The request is reset first and the root finder set afterwards, so nothing from an earlier
      // selection is left in it.
      sel_reset_request();
      if (mask == HIDE_KIND_2)
        sel_req.root_finder = &hide_filter_0x1000;
      else if (mask == HIDE_KIND_3)
        sel_req.root_finder = &hide_filter_0x2000;
      else
        sel_req.root_finder = mode == 2 ? &sel_accept_picked : &obj_root;
      r = sel_select_objects(0, keys, options, txt_load(kVisPromptSelect), 0);
      if (r == REQ_LABEL) {
        // Copied before sel_empty; each finished selection becomes its own undo step, so several
        // rounds are undone one at a time.
        const std::vector<ENT_HEADER*> objects = selected_objects();
        sel_unhighlight_all();
        hide_objects(objects, mask);
        sel_empty();
        continue;
      }
    }
    if (r != REQ_KEYWORD) {
      clear_checks();
      // An empty answer or the end of the line ends the command as done.
      return r == REQ_DONE || r == REQ_EMPTY ? 3 : r;
    }
    switch (inp_answer.chosen_id) {
      case kVisKwKindAll: mask = HIDE_ERASED; break;
      case kVisKwKind2: mask = HIDE_KIND_2; break;
      case kVisKwKind3: mask = HIDE_KIND_3; break;
      case kVisKwObjects: visibility_state.invisible_mode = 1; break;
      case kVisKwParts: visibility_state.invisible_mode = 2; break;
      case kVisKwTree: visibility_state.invisible_mode = 3; break;
      case kVisKwScene: run_tree(nullptr); break;
      // Sense 0 lists the objects that lack the mask's bits, those that can still be hidden this
      // way.
      case kVisKwByName: hide_objects(choose_by_name(mask, 0, kVisTitleHide), mask); break;
      default: break;
    }
  }
}

namespace {

// The objects shown: one line "shown: n object(s)".
void report_shown(int count) {
  char text[128];
  // Field 0 is used as the format and has to take exactly one int.
  std::snprintf(text, sizeof text, txt_res_field(kVisCountTexts, 0), count);
  std::string line = text;
  // Field 1 is the ending for a count of 1, field 2 for all others, 0 included.
  line += txt_res_field(kVisCountTexts, count == 1 ? 1 : 2);
  msg_show(kVisMsgShow, line.c_str(), 1);
}

// The objects that carry a bit of the mask: the scene's, with parts also
// the members of composites (the hidden ones' too).
void collect_hidden(ENT_LIST* list, std::uint32_t mask, bool parts, std::vector<ENT_HEADER*>* out) {
  // A composite is listed before its members, and the descent does not depend on its own flags, so
  // a hidden part inside a visible group is found too.
  for (ENT_HEADER* e = list->first; e; e = e->links[0].next) {
    if (e->flags & mask) out->push_back(e);
    if (parts && omod_is_composite(e->type)) collect_hidden(&ent_data_as<COMPOSITE_DATA>(e)->members, mask, true, out);
  }
}

// Returns a snapshot, so callers can change flags while they walk it. Members are included when
// visible_mode is 0.
std::vector<ENT_HEADER*> hidden_objects(std::uint32_t mask) {
  std::vector<ENT_HEADER*> out;
  collect_hidden(&scene_state.scene_objects, mask, visibility_state.visible_mode == 0, &out);
  return out;
}

// Every hidden object of the scene shown (in parts mode its hidden parts
// too); false after a user break.
bool show_everything(std::uint32_t mask, int* changed) {
  for (ENT_HEADER* e : hidden_objects(mask)) {
    // The break is tested between objects: those already shown stay shown and counted, and
    // cmd_visible commits them at its end.
    if (cmd_check_break()) {
      msg_show(kVisMsgStopped, nullptr, 0);
      return false;
    }
    obj_unhide(mask, changed, e);
  }
  return true;
}

// The hidden objects for which the expression holds are shown; an error in
// it asks again unless a break is pending.
void show_by_expression(std::uint32_t mask, int* changed) {
  // Declared outside the loop so that after an error the prompt is handed the text typed before.
  char text[SEL_EXPR_MAX + 1] = "";
  for (;;) {
    if (inp_attr_expr_prompt(text) != 3) return;
    const std::vector<ENT_HEADER*> hidden = hidden_objects(mask);
    std::vector<ENT_HEADER*> passing;
    bool failed = false;
    // All objects are evaluated before the first is shown, so an expression that fails halfway
    // changes nothing.
    for (ENT_HEADER* e : hidden) {
      int match = 0;
      if (sel_eval_attr_expr(e, text, &match) != 3) {
        failed = true;
        break;
      }
      if (match) passing.push_back(e);
    }
    if (!failed) {
      for (ENT_HEADER* e : passing) obj_unhide(mask, changed, e);
      return;
    }
    if (cmd_check_break()) return;
  }
}

// The hidden objects a filter dialog passes are shown.
void show_filtered(int (*dialog)(VisibilityPassFn*), std::uint32_t mask, int* changed) {
  if (!dialog) {
    msg_show(kVisMsgNotAvailable, nullptr, 0);
    return;
  }
  VisibilityPassFn passes = nullptr;
  // A result other than 1, or a test left null, shows nothing.
  if (dialog(&passes) != 1 || !passes) return;
  for (ENT_HEADER* e : hidden_objects(mask))
    if (passes(e)) obj_unhide(mask, changed, e);
}

// Every hidden object is shown for the moment; those picked then get the
// mask's bits (also one that was visible), the others stay shown. A
// cancelled pick hides the listed ones again as they were. Each change is
// saved in the step; *rehidden counts the listed objects hidden again (no
// longer counted as shown).
void keep_hidden_by_pick(std::uint32_t mask, int* changed, int* rehidden) {
  const std::vector<ENT_HEADER*> listed = hidden_objects(mask);
  if (listed.empty()) {
    msg_show(kVisMsgNone, nullptr, 1);
    return;
  }
  // What each listed object carried, to hide it again as it was.
  std::vector<std::uint32_t> bits;
  // bits runs parallel to listed and is read before obj_unhide clears the flags. Under HIDE_ALL an
  // object with 0x1000 records 0x1000, so a cancelled pick gives it back that bit and not all
  // three. As listed is not empty here, these calls also make sure the undo step is open for the
  // saves further down.
  for (ENT_HEADER* e : listed) {
    bits.push_back(e->flags & mask);
    obj_unhide(mask, changed, e);
  }
  sel_reset_request();
  if (visibility_state.visible_mode == 0) sel_req.root_finder = &sel_accept_picked;
  const int r = sel_select_objects(0, nullptr, nullptr, txt_load(kVisPromptSelect), 0);
  std::vector<ENT_HEADER*> keep;
  std::vector<std::uint32_t> keep_bits;
  if (r == REQ_LABEL) {
    keep = selected_objects();
    // Picked objects get the whole mask, whatever they carried before: 0x3100 under HIDE_ALL.
    keep_bits.assign(keep.size(), mask);
    sel_unhighlight_all();
    sel_empty();
  } else {
    keep = listed;
    keep_bits = bits;
  }
  obj_redraw_batch_begin();
  for (std::size_t i = 0; i < keep.size(); ++i) {
    ENT_HEADER* e = keep[i];
    undo_save_object_data(kFlagsUndoKind, e);
    const bool was_shown = !(e->flags & HIDE_ERASED);
    e->flags |= keep_bits[i];
    if ((keep_bits[i] & HIDE_ERASED) && was_shown)
      obj_erase(e);
    else
      obj_redraw_plain(e);
    // Objects that were visible from the start are not in listed and must not lower the count.
    // With five listed, and two of them picked along with one other, changed is 5, rehidden 2 and
    // the report says 3.
    for (ENT_HEADER* l : listed)
      if (l == e) ++*rehidden;
  }
  obj_redraw_batch_end();
}

// A REQ_OBJECT answer carries a macro reference in its data bytes, copied out with memcpy; a point
// is looked up on screen within the pick size. The caller tests the result for null.
ENT_HEADER* answered_object(int r) {
  if (r == REQ_OBJECT) {
    std::int32_t reference = 0;
    std::memcpy(&reference, inp_answer.data, sizeof reference);
    return mac_ref_object(reference);
  }
  int sub = -1;
  return hover_pick_one(inp_answer.screen_x, inp_answer.screen_y, view_coords_state.pick_size, &sub);
}

}  // namespace

// Asks until an empty answer, the end of the line or another ending result, and shows objects as
// they are named. All changes of the run share the step opened by the first obj_unhide, so every
// way out of the loop leads to the commit below it.
int cmd_visible() {
  std::uint32_t mask = HIDE_ALL;
  if (mac_is_running()) visibility_state.visible_mode = 1;
  // rehidden is kept apart from changed because changed has to stay above 0 while the step is
  // open.
  int changed = 0, rehidden = 0, result = 3;
  for (;;) {
    const int mode = visibility_state.visible_mode;
    set_checks(mask, mode == 1 ? kVisKwObjects : mode == 0 ? kVisKwParts : kVisKwTree);
    if (mode == 2) {
      const int r = pick_for_tree();
      if (r == 3) continue;
      // A keyword given at the tree's pick falls through to the switch below, where r is set to
      // REQ_KEYWORD without asking again.
      if (r != REQ_KEYWORD) {
        result = r == REQ_DONE ? 3 : r;
        break;
      }
    }
    const std::int32_t options[] = {kVisKwKeepByPick, kVisKwExpression, kVisKwLayerFilter, kVisKwClassFilter,
                                    kVisKwByName,     kVisKwEverything, kVisKwObjects,     kVisKwParts,
                                    kVisKwTree,       kVisKwScene,      IDLIST_END};
    const std::int32_t keys[] = {kVisKwKeepByPick, kVisKwExpression, kVisKwLayerFilter, kVisKwClassFilter,
                                 kVisKwByName,     kVisKwEverything, kVisKwObjects,     kVisKwParts,
                                 kVisKwTree,       kVisKwScene,      kVisKwKindAll,     kVisKwKind2,
                                 kVisKwKind3,      IDLIST_END};
    const int r = mode == 2 ? REQ_KEYWORD : req_ask(keys, options, txt_load(kVisPromptShow), 1128);
    if (r == REQ_OBJECT || r == REQ_POINT) {
      ENT_HEADER* object = answered_object(r);
      // In objects mode a picked part stands for its root; in parts mode the part itself is tested
      // and shown.
      if (object && mode == 1) object = obj_root(object);
      if (object && (object->flags & mask))
        obj_unhide(mask, &changed, object);
      else if (object)
        msg_show(kVisMsgShow, txt_load(kVisMsgNotHidden), 1);
      continue;
    }
    // Once something has been shown an empty answer ends the command. Before that it offers the
    // list of names, and choosing none there ends it as well.
    if (r == REQ_EMPTY) {
      if (changed) break;
      // Nothing shown yet: the list of the hidden objects' names.
      const std::vector<ENT_HEADER*> chosen = choose_by_name(mask, 1, kVisTitleShow);
      for (ENT_HEADER* e : chosen) obj_unhide(mask, &changed, e);
      if (chosen.empty()) break;
      continue;
    }
    if (r != REQ_KEYWORD) {
      if (r != REQ_DONE) result = r;
      break;
    }
    switch (inp_answer.chosen_id) {
      case kVisKwKindAll: mask = HIDE_ALL; break;
      case kVisKwKind2: mask = HIDE_KIND_2; break;
      case kVisKwKind3: mask = HIDE_KIND_3; break;
      case kVisKwObjects: visibility_state.visible_mode = 1; break;
      case kVisKwParts: visibility_state.visible_mode = 0; break;
      case kVisKwTree: visibility_state.visible_mode = 2; break;
      case kVisKwScene: run_tree(nullptr); break;
      case kVisKwEverything: show_everything(mask, &changed); break;
      case kVisKwByName:
        for (ENT_HEADER* e : choose_by_name(mask, 1, kVisTitleShow)) obj_unhide(mask, &changed, e);
        break;
      case kVisKwExpression: show_by_expression(mask, &changed); break;
      case kVisKwLayerFilter: show_filtered(visibility_seams.object_filter_dialog, mask, &changed); break;
      case kVisKwClassFilter: show_filtered(visibility_seams.params_filter_dialog, mask, &changed); break;
      case kVisKwKeepByPick: keep_hidden_by_pick(mask, &changed, &rehidden); break;
      default: break;
    }
  }
  clear_checks();
  // With nothing shown no step was opened, so there is none to commit.
  if (changed) {
    model_mark_modified();
    undo_commit_step();
  }
  report_shown(changed - rehidden);
  return result;
}

int cmd_vimage() {
  // The prompt starts from on when both switches are set; a mixed pair reads as off. The answer is
  // written to both, and any result but 3 leaves them as they were.
  int on = scan_state.scan_switches[0] && scan_state.scan_switches[1];
  const int r = prompt_on_off(&on);
  if (r != 3) return r;
  scan_state.scan_switches[0] = scan_state.scan_switches[1] = on ? 1 : 0;
  return 3;
}

// Ties the words 35, 36 and 200 to their functions; 35 and 36 double as undo step numbers, while
// 200 opens no step.
void visibility_commands_set_handlers() {
  cmd_set_handler(kHideStep, &cmd_invisible);
  cmd_set_handler(kShowStep, &cmd_visible);
  cmd_set_handler(kVimageCommand, &cmd_vimage);
}
