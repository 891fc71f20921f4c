/*
 * Shows the attribute values of objects, blocks or the scene, asking for one target after another
 * until the user stops. A single target shows its set at once, and several picked objects are
 * taken from the selection list and shown in turn. A flag shared by both paths records whether
 * something was shown, which turns a later cancel into a success.
 */
#include <vector>

#include "commands/attributes/attr_ask.h"
#include "commands/attributes/attr_commands.h"
#include "commands/attributes/drawing_commands.h"
#include "commands/attributes/report_commands.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "macro/request.h"
#include "macro/run.h"
#include "macro/scanner.h"
#include "scene/objops/objops.h"
#include "ui/prompts/yesno.h"

namespace attrinfo_cmd {

constexpr std::int32_t kCommand = 96, kInfo = 17575, kOneByOne = 17602;
enum : int { kMsgNoDefinitions = 13243, kPromptAction = 16131, kPromptTarget = 16165, kPromptPick = 16294,
             kPromptConfirm = 16295, kTitleValues = 5323 };

// The picked objects' sets in turn. 3 to go on, else the result that ends.
int show_picked(std::int32_t kind, bool* shown) {
  std::vector<ENT_HEADER*> picked;
  // The list is copied before it is emptied, because removing an object changes the links this
  // loop follows.
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) picked.push_back(e);
  for (ENT_HEADER* e : picked) sel_remove(e, nullptr, 1);
  for (ENT_HEADER* e : picked) {
    obj_highlight(e);
    if (kind == kOneByOne) {
      int yes = 1;
      const int r = req_ask_yes_no(&yes, txt_load(kPromptConfirm), 0, 0, 0, nullptr, 0);
      if (r != 3) {
        obj_unhighlight_redraw(e);
        return r;
      }
      if (!yes) {
        obj_unhighlight_redraw(e);
        continue;
      }
    }
    const std::int32_t set = obj_attr_set_id(e);
    // Objects without a set, or with an empty one, are passed over without a message.
    if (set && attr_rec_get(set)->count > 0) {
      const int r = attr_show_values(kTitleValues, attr_set_pairs(set));
      if (r != 3) {
        obj_unhighlight_redraw(e);
        // Closing the display ends the walk. It counts as done if an earlier object was shown: the
        // first object closed with 2 gives 2, the second gives 3.
        return r == 2 && *shown ? 3 : r;
      }
      *shown = true;
    }
    obj_unhighlight_redraw(e);
  }
  return 3;
}

}  // namespace attrinfo_cmd
// The functions below open the helpers' namespace each for itself, so that its
// names stay out of the other units of a unity batch.

int attr_info_dialogue() {
  using namespace attrinfo_cmd;
  bool shown = false;
  for (;;) {
    ATTR_TARGET t;
    std::int32_t kind = 0;
    // The lambda fits the three-argument display function to the tree's two-argument handler, with
    // 0 as focus.
    int r = attr_target_choose(kPromptTarget, kPromptPick, 1, &t, &kind, 1,
                               [](ENT_HEADER* object, int flag) { return attr_tree_show_values(object, flag, 0); });
    if (r == 3) {
      r = attr_show_values(kTitleValues, attr_set_pairs(t.set));
      if (r != 3) return r == 2 && shown ? 3 : r;
      shown = true;
      continue;
    }
    if (r == 6) {
      r = show_picked(kind, &shown);
      if (r != 3) return r;
      continue;
    }
    return (r == 2 || r == REQ_DONE || r == REQ_END) && shown ? 3 : r;
  }
}

int cmd_attrinfo() {
  using namespace attrinfo_cmd;
  if (mac_is_running()) attr_select_mode = 0;
  if (attr_table.used.count == 0) {
    msg_show(kMsgNoDefinitions, nullptr, 0);
    return 0;
  }
  static const std::int32_t options[] = {kInfo, ATTR_LIST_END};
  const int r = req_ask(options, options, txt_load(kPromptAction), 1024);
  if (r != REQ_KEYWORD) return r;
  return inp_answer.chosen_id == kInfo ? attr_info_dialogue() : 0;
}

void attr_commands_set_handlers() {
  using namespace attrinfo_cmd;
  // Also registers the drawing commands and the report command, so this one call sets up the whole
  // group.
  cmd_set_handler(kCommand, &cmd_attrinfo);
  drawing_commands_set_handlers();
  cmd_set_handler(90, &cmd_report);
}
