/*
 * Gives attribute values to objects, block definitions and the scene, and edits, copies or removes
 * them. The subcommands share one target dialogue, which returns either a single target or a
 * filled selection list, and they loop over it until the user stops. Changes go through merge_into
 * or subtract_from, which save undo data before they touch the target. A Step object around the
 * work commits or cancels the undo step when the subcommand returns. The handlers for the objects
 * tree reach the same editing code from outside these loops.
 */
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/attributes/attr_ask.h"
#include "commands/attributes/attr_commands.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_seams.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/run.h"
#include "macro/scanner.h"
#include "scene/attr/attr_defs.h"
#include "scene/blocks/blockdefs.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/prompts/yesno.h"
#include "ui/select/pick_prompt.h"
#include "ui/select/sel_prompt.h"

// Kept between commands, so the next target prompt opens in the mode last chosen.
int attr_select_mode = 0;
// Starts without a tree function, and open_tree tests for that before it calls through it.
ATTR_TREE_SEAMS attr_tree_seams{};

namespace attrobj_cmd {

constexpr std::int32_t kCommand = 89;
enum : std::int32_t {
  kExit = 17002, kBlock = 17264, kSceneSet = 17599, kAllAtOnce = 17601, kOneByOne = 17602, kSeparator = 32766,
  kModePick = 17404, kModeMember = 17405, kModeTree = 17408, kTree = 17456,
  kAttach = 17576, kEdit = 17200, kAssign = 17103, kRemove = 17530,
};
enum : int {
  kMsgNoSet = 13242, kMsgNoDefinitions = 13243, kMsgInternal = 13004,
  kPromptAction = 16131, kPromptName = 16132, kPromptAttachList = 16142, kPromptEditList = 16161,
  kPromptAssignList = 16162, kPromptValues = 16163, kPromptBlock = 16164, kPromptTarget = 16165,
  kPromptSource = 16166, kPromptEditTarget = 16167, kPromptRemoveTarget = 16168, kPromptRemoveList = 16169,
  kPromptPickMany = 16171, kPromptConfirm = 16172, kPromptRemovePick = 16176, kPromptRemoveConfirm = 16177,
  kTitleValues = 5323, kTreeTexts = 15919, kMsgNoTree = 33100,
};
constexpr std::uint32_t kKeywordFlags = 1024;

// Set while a tree item's values are shown or edited. A second item command arriving meanwhile
// returns at once, so the two dialogues don't nest.
bool tree_busy = false;

// The objects tree over one object or the scene (field n of 15919 its
// title). 3 with *chosen; 2 after the item command's tree; without the tree
// its message and 2.
int open_tree(ENT_HEADER* object, int title_field, AttrTreeHandler item_command, ENT_HEADER** chosen) {
  *chosen = nullptr;
  if (!attr_tree_seams.attr_objects_tree) {
    msg_show(kMsgNoTree, nullptr, 0);
    return 2;
  }
  const std::string title = txt_res_field(kTreeTexts, title_field);
  const int r = attr_tree_seams.attr_objects_tree(object, title.c_str(), item_command, chosen);
  // With an item command the work was done inside the tree, so its own result is dropped and there
  // is no chosen object to report.
  if (item_command) return 2;
  // A 3 without an object is turned into 2, so callers may use *chosen without a test whenever
  // they get 3.
  return r == 3 && *chosen ? 3 : r == 3 ? 2 : r;
}

std::int32_t target_set(const ATTR_TARGET& t) {
  // The object is tested first and then the block. Block index 0 is valid, hence the test for >=
  // 0, and with neither the scene's set is meant.
  if (t.object) return obj_attr_set_id(t.object);
  if (t.block >= 0) return attr_id_of_style_entry(t.block);
  return attr_state.scene_set;
}

// The chosen definitions with the values the target has for them.
std::int32_t pairs_with_values(std::int32_t chosen, std::int32_t current) {
  // The result has the definitions of chosen, with values from current where it has them. For
  // chosen {A=0, B=5} and current {B=9, C=2} it is {A=0, B=9}: C wasn't chosen, and A keeps the
  // value it came with.
  std::vector<ATTR_PAIR> pairs = attr_set_pairs(chosen);
  const std::vector<ATTR_PAIR> have = attr_set_pairs(current);
  for (ATTR_PAIR& p : pairs)
    for (const ATTR_PAIR& h : have)
      if (h.definition == p.definition) p.value = h.value;
  // An empty choice gives 0, the number for no set, and writes no record.
  if (pairs.empty()) return 0;
  ATTR_SET_REC rec{};
  rec.count = std::int16_t(pairs.size());
  return attr_store_write_set(&rec, pairs.data());
}

// Merges the set into the target (its undo data saved first). 1 or 0.
int merge_into(const ATTR_TARGET& t, std::int32_t set) {
  if (t.object) {
    // The undo data must be taken before the set is replaced, otherwise undo would restore the new
    // values.
    undo_save_object_data(UNDO_KIND_ATTR_SET, t.object);
    return obj_attr_replace_set(t.object, set);
  }
  // -1 stands for the scene's own set in the undo data.
  undo_save_block_attr_set(t.block >= 0 ? t.block : -1);
  if (t.block >= 0) return block_attr_merge(t.block, set);
  // The merge reads and writes b, so the scene keeps its old set number if the merge fails.
  std::int32_t b = attr_state.scene_set;
  if (!attr_merge_sets(set, &b)) return 0;
  attr_state.scene_set = b;
  model_mark_modified();
  return 1;
}

// The target's set replaced by the set less the definitions of remove.
int subtract_from(const ATTR_TARGET& t, std::int32_t remove) {
  const std::int32_t current = target_set(t);
  std::int32_t rest = 0;
  // A target without a set has nothing to remove, which counts as success. A failed subtraction
  // gives 0 and leaves the target and the undo data alone.
  if (!current || !attr_subtract_sets(current, remove, &rest)) return current ? 0 : 1;
  if (t.object) {
    undo_save_object_data(UNDO_KIND_ATTR_SET, t.object);
    obj_attr_assign(t.object, rest);
  } else if (t.block >= 0) {
    undo_save_block_attr_set(t.block);
    block_attr_assign(t.block, rest);
  } else {
    undo_save_block_attr_set(-1);
    // The new set gains its reference before the old one loses its own, so the count doesn't dip
    // in between if both are the same set.
    attr_add_ref(rest, 1);
    attr_add_ref(attr_state.scene_set, -1);
    attr_state.scene_set = rest;
    model_mark_modified();
  }
  return 1;
}

// The picked objects of the selection list, the list emptied.
std::vector<ENT_HEADER*> take_selection() {
  std::vector<ENT_HEADER*> out;
  // Copied first and removed afterwards, because removal changes the links being followed. The
  // caller owns the copy and can run other selections while working through it.
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) out.push_back(e);
  for (ENT_HEADER* e : out) sel_remove(e, nullptr, 1);
  return out;
}

// 1 when the object is to be worked on (17602 asks, highlighted); 0 skip; -r to stop.
int confirm(ENT_HEADER* e, int prompt, bool ask) {
  if (!ask) return 1;
  obj_highlight(e);
  int yes = 1;
  const int r = req_ask_yes_no(&yes, txt_load(prompt), 0, 0, 0, nullptr, 0);
  obj_unhighlight_redraw(e);
  // A stop is returned as a negative number to keep it apart from the answers 0 and 1. Since 0
  // can't be negated, 100 stands in for it: a failure 0 becomes -100, which callers turn back into
  // 0, and a cancel 2 becomes -2.
  if (r != 3) return -(r ? r : 100);
  return yes;
}

// Opens the command's undo step; closes it by what was done.
class Step {
 public:
  // The step opens here and is closed by the destructor on whichever return the function takes.
  // Set changed as soon as a target has been altered: a failure on the third object then still
  // commits the first two, so they can be undone.
  Step() { undo_begin_step(kCommand); }
  ~Step() {
    if (changed) undo_commit_step();
    else undo_cancel_step();
  }
  // A copy would close the same undo step a second time.
  Step(const Step&) = delete;
  Step& operator=(const Step&) = delete;
  bool changed = false;
};

int ask_values_into(Step& step, const ATTR_TARGET& t, std::int32_t chosen) {
  // The values the target already has are filled in, so the user edits these instead of starting
  // from the chosen set's values.
  const std::int32_t asked = pairs_with_values(chosen, target_set(t));
  std::int32_t given = 0;
  const int r = attr_values_ask(kPromptValues, asked, &given, 0, t.object, 0);
  if (r != 3) return r;
  if (!merge_into(t, given)) return 0;
  // Set after the merge, so a cancelled or failed question alone doesn't commit the step.
  step.changed = true;
  return 3;
}

int attach_values() {
  std::int32_t chosen = 0;
  // The definitions are chosen once, before the undo step opens, and then used for each target of
  // the loop.
  int r = attr_set_choose(kPromptName, kPromptAttachList, 0, &chosen, 0);
  if (r != 3) return r;
  Step step;
  bool handled = false;
  for (;;) {
    ATTR_TARGET t;
    std::int32_t kind = 0;
    // Exit is offered once something has been handled. The last argument lets through targets
    // without a set, as this command may give them their first one.
    r = attr_target_choose(kPromptTarget, kPromptPickMany, handled, &t, &kind, 1, nullptr, 0);
    if (r == 3) {
      r = ask_values_into(step, t, chosen);
      if (r == 0) return 0;
      handled = handled || r == 3;
      continue;
    }
    if (r != 6) break;
    const std::vector<ENT_HEADER*> picked = take_selection();
    std::int32_t once = 0;
    if (kind == kAllAtOnce) {
      r = attr_values_ask(kPromptValues, chosen, &once, 0, nullptr, 0);
      // Cancelling the shared values goes back to the target prompt. The picked objects are
      // already out of the selection list and have to be picked again.
      if (r != 3) continue;
    }
    for (ENT_HEADER* e : picked) {
      ATTR_TARGET one;
      one.object = e;
      // All at once merges the one set of answers into the objects without looking at their
      // present values. One by one asks for values again per object, starting from those it has.
      if (kind == kAllAtOnce) {
        if (!merge_into(one, once)) return 0;
        step.changed = handled = true;
        continue;
      }
      const int go = confirm(e, kPromptConfirm, true);
      // Undoes the coding of confirm: -100 returns 0, and -2 returns 2.
      if (go < 0) return -go == 100 ? 0 : -go;
      if (!go) continue;
      r = ask_values_into(step, one, chosen);
      if (r == 0) return 0;
      handled = handled || r == 3;
    }
  }
  if (r == REQ_KEYWORD || r == 2 || r == REQ_DONE || r == REQ_END) return handled ? 3 : 2;
  return r;
}

int edit_values() {
  Step step;
  bool handled = false;
  for (;;) {
    ATTR_TARGET t;
    std::int32_t kind = 0;
    const int r = attr_target_choose(kPromptEditTarget, 0, handled, &t, &kind, 0, &attr_tree_edit_values);
    if (r != 3) return handled && (r == 2 || r == REQ_DONE || r == REQ_END) ? 3 : r;
    // An edit that ends unchanged still counts as handled, so Exit is offered afterwards, but it
    // doesn't mark the undo step.
    const int e = attr_target_values_edit(t, 0, t.object, 0);
    if (e == 0) return 0;
    if (e == 3) step.changed = true;
    handled = true;
  }
}

int assign_set() {
  ATTR_TARGET source;
  std::int32_t kind = 0;
  // The source has to have a set, since the definitions to copy are chosen from it. No undo step
  // is open yet, so cancelling here or at the next question leaves none behind.
  int r = attr_target_choose(kPromptSource, 0, 0, &source, &kind, 0, nullptr);
  if (r != 3) return r;
  std::int32_t chosen = 0;
  r = attr_set_choose(kPromptName, kPromptAssignList, source.set, &chosen, 0);
  if (r != 3) return r;
  std::int32_t assigned = 0;
  // Cuts the source's set down to the chosen definitions. The result is merged into the targets as
  // it is, with no question about values.
  if (!attr_intersect_sets(source.set, chosen, &assigned)) return 0;
  Step step;
  bool handled = false;
  for (;;) {
    ATTR_TARGET t;
    r = attr_target_choose(kPromptTarget, kPromptPickMany, handled, &t, &kind, 1, nullptr, 0);
    if (r == 3) {
      if (!merge_into(t, assigned)) return 0;
      step.changed = handled = true;
      continue;
    }
    if (r != 6) break;
    for (ENT_HEADER* e : take_selection()) {
      // The question is put when the user chose one by one; otherwise confirm returns 1 at once.
      const int go = confirm(e, kPromptConfirm, kind == kOneByOne);
      if (go < 0) return -go == 100 ? 0 : -go;
      ATTR_TARGET one;
      one.object = e;
      if (go && !merge_into(one, assigned)) return 0;
      if (go) step.changed = handled = true;
    }
  }
  return handled && (r == 2 || r == REQ_DONE || r == REQ_END || r == REQ_KEYWORD) ? 3 : r;
}

int remove_attributes() {
  ATTR_TARGET t;
  std::int32_t kind = 0;
  int r = attr_target_choose(kPromptRemoveTarget, kPromptRemovePick, 0, &t, &kind, 1, nullptr);
  if (r != 3 && r != 6) return r;
  std::int32_t chosen = 0;
  Step step;
  if (r == 3) {
    // For a single target the list is taken from its own set, so it offers what can be removed.
    r = attr_set_choose(kPromptName, kPromptRemoveList, t.set, &chosen, 0);
    if (r != 3) return r;
    if (!subtract_from(t, chosen)) return 0;
    step.changed = true;
    return 3;
  }
  const std::vector<ENT_HEADER*> picked = take_selection();
  // Several objects have no one set in common, so the choice is made without a source set.
  // Definitions that an object lacks don't matter to the subtraction.
  r = attr_set_choose(kPromptName, kPromptRemoveList, 0, &chosen, 0);
  if (r != 3) return r;
  for (ENT_HEADER* e : picked) {
    const int go = confirm(e, kPromptRemoveConfirm, kind == kOneByOne);
    if (go < 0) return -go == 100 ? 0 : -go;
    ATTR_TARGET one;
    one.object = e;
    if (go && !subtract_from(one, chosen)) return 0;
    step.changed = step.changed || go;
  }
  return 3;
}

}  // namespace attrobj_cmd
// The functions below open the helpers' namespace each for itself, so that its
// names stay out of the other units of a unity batch.

int attr_target_choose(int prompt, int pick_prompt, int allow_exit, ATTR_TARGET* target, std::int32_t* kind_out,
                       int allow_many, AttrTreeHandler tree_handler, int need_set) {
  using namespace attrobj_cmd;
  for (;;) {
    // Mode and options are worked out anew in each round, because a mode keyword changes them and
    // comes back here.
    const int mode = attr_select_mode;
    std::vector<std::int32_t> options = {allow_exit ? kExit : -kExit,
                                         scene_state.block_table.count > 0 ? kBlock : -kBlock,
                                         attr_state.scene_set ? kSceneSet : -kSceneSet};
    const bool picks = mode != 2;
    // All at once serves two purposes: in the pick modes it starts a multiple selection, and in
    // tree mode it opens the tree with the handler. One by one exists in the pick modes alone.
    if ((pick_prompt && allow_many && picks) || (mode == 2 && tree_handler)) options.push_back(kAllAtOnce);
    if (pick_prompt && allow_many && picks) options.push_back(kOneByOne);
    options.insert(options.end(), {kSeparator, kModePick, kModeMember, kModeTree, mode == 2 ? kTree : -kTree,
                                   ATTR_LIST_END});
    int type = 0, picked = 0;
    ENT_HEADER* object = nullptr;
    // Clears the finder left by an earlier round, so leaving mode 1 brings back the normal pick of
    // whole groups.
    sel_reset_request();
    // Mode 1 takes the member hit, not its group.
    if (mode == 1) sel_req.root_finder = [](ENT_HEADER* e) { return e; };
    // In tree mode the pick names the object whose tree to open.
    const std::string shown = mode == 2 ? std::string(txt_res_field(kTreeTexts, 0)) : std::string(txt_load(prompt));
    // Raised for the pick and lowered straight after it, before the result is looked at, so no
    // return path leaves the counter raised.
    mac_block_counter(1);
    int r = inp_pick_object(1, shown.c_str(), options.data(), options.data(), 0, 0, nullptr, &type, &object, &picked);
    mac_block_counter(0);
    ATTR_TARGET t;
    if (r == 3 && object && mode == 2) {
      // The picked object's tree opens, and the item chosen in it becomes the target. Without a
      // choice the prompt comes again, unless the user has broken off.
      const int tree = open_tree(object, 1, nullptr, &t.object);
      if (tree == 0) return 0;
      if (tree != 3) {
        if (cmd_check_break()) return 0;
        continue;
      }
    } else if (r == 3 && object) {
      t.object = object;
    } else if (r == REQ_KEYWORD) {
      const std::int32_t k = inp_answer.chosen_id;
      if (k == kExit) return 2;
      if (k == kModePick || k == kModeMember || k == kModeTree) {
        attr_select_mode = k == kModePick ? 0 : k == kModeMember ? 1 : 2;
        continue;
      }
      if (k == kAllAtOnce || k == kOneByOne) {
        // In tree mode the user works on the tree's items with the handler there.
        if (mode == 2) {
          ENT_HEADER* none = nullptr;
          return open_tree(nullptr, 5, tree_handler, &none);
        }
        // Drops the finder of mode 1 before the multiple selection starts.
        sel_reset_request();
        if (sel_select_objects(0, nullptr, nullptr, txt_load(pick_prompt), 1) != 3) return 2;
        *kind_out = k;
        // The objects are left in the selection list and *target isn't written, so the caller must
        // take them from the list.
        return 6;
      }
      if (k == kBlock) {
        r = text_line_ask(nullptr, nullptr, txt_load(kPromptBlock), 0, 0);
        if (r != 3) return r;
        std::int32_t index = 0;
        // An unknown block name ends the dialogue with 0 and isn't asked again.
        if (!blockdef_find(req_answer_text(), &index)) {
          msg_show(kMsgInternal, "C_ATTRIB", 0);
          return 0;
        }
        t.block = index;
      } else if (k == kSceneSet) {
        // the scene's own set: neither object nor block
      } else if (k == kTree) {
        const int tree = open_tree(nullptr, 5, nullptr, &t.object);
        if (tree == 0) return 0;
        if (tree != 3) {
          if (cmd_check_break()) return 0;
          continue;
        }
      } else {
        return 2;
      }
    } else {
      return r;
    }
    // Read after the target is settled, so the three kinds of target share this one lookup. A
    // refused target leaves *target as it was.
    t.set = target_set(t);
    if (need_set && !t.set) {
      msg_show(kMsgNoSet, nullptr, 0);
      if (cmd_check_break()) return 0;
      continue;
    }
    *target = t;
    return 3;
  }
}

int attr_target_values_edit(const ATTR_TARGET& target, int allow_many, ENT_HEADER* dialog_object, int flag) {
  using namespace attrobj_cmd;
  (void)allow_many;
  // A target without a set has nothing to edit and returns as done, without a question.
  if (!target.set) return 3;
  std::int32_t chosen = 0;
  int r = attr_set_choose(kPromptName, kPromptEditList, target.set, &chosen, 0);
  if (r != 3) return r;
  const std::int32_t asked = pairs_with_values(chosen, target.set);
  std::int32_t given = 0;
  r = attr_values_ask(kPromptValues, asked, &given, 0, dialog_object, flag);
  if (r != 3) return r;
  // Opens no undo step itself. merge_into saves the undo data, and edit_values holds the step
  // around the call.
  return merge_into(target, given) ? 3 : 0;
}

int attr_tree_show_values(ENT_HEADER* object, int, int) {
  using namespace attrobj_cmd;
  if (tree_busy) return 1;
  tree_busy = true;
  const std::int32_t set = obj_attr_set_id(object);
  if (set) attr_show_values(kTitleValues, attr_set_pairs(set));
  else msg_show(kMsgNoSet, nullptr, 0);
  tree_busy = false;
  return 1;
}

int attr_tree_edit_values(ENT_HEADER* object, int flag) {
  using namespace attrobj_cmd;
  if (tree_busy) return 1;
  tree_busy = true;
  ATTR_TARGET t;
  // The block index keeps its default of -1, so the merge goes to the object.
  t.object = object;
  t.set = obj_attr_set_id(object);
  if (t.set) attr_target_values_edit(t, 0, object, flag);
  else msg_show(kMsgNoSet, nullptr, 0);
  tree_busy = false;
  return 1;
}

// Tests a single bit: 0x101 gives 1 and 0x0FF gives 0.
int attr_tree_item_chosen(std::uint32_t item_flags) { return item_flags & 0x100 ? 1 : 0; }

void obj_attr_remove(ENT_HEADER* object, std::int32_t definition) {
  using namespace attrobj_cmd;
  const std::int32_t current = obj_attr_set_id(object);
  if (!current) return;
  // Subtraction works on sets, so the definition is wrapped in a set of its own. If that or the
  // subtraction fails, the object keeps its set. No undo data is saved here, unlike in
  // subtract_from.
  const std::int32_t one = attr_set_of_definitions({definition});
  std::int32_t rest = 0;
  if (one && attr_subtract_sets(current, one, &rest)) obj_attr_assign(object, rest);
}

int cmd_attrobj() {
  using namespace attrobj_cmd;
  // A macro's answers were written for picks in a view.
  if (mac_is_running()) attr_select_mode = 0;
  if (attr_table.used.count == 0) {
    msg_show(kMsgNoDefinitions, nullptr, 0);
    return 0;
  }
  static const std::int32_t options[] = {kAttach, kEdit, kAssign, kRemove, ATTR_LIST_END};
  const int r = req_ask(options, options, txt_load(kPromptAction), kKeywordFlags);
  if (r != REQ_KEYWORD) return r;
  switch (inp_answer.chosen_id) {
    case kAttach: return attach_values();
    case kEdit: return edit_values();
    case kAssign: return assign_set();
    case kRemove: return remove_attributes();
    default: return r;
  }
}
