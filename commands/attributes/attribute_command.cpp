/*
 * Runs the dialogues that create, change and delete attribute definitions, which the definition
 * table holds by number. Creation gathers its answers in a local record and stores it once the
 * questions are answered, so a cancelled prompt leaves nothing behind. Editing works in rounds on
 * the stored definition until the user ends the prompt, and deletion takes definitions out of the
 * sets before freeing them. The steps pass on the prompt's result when it isn't 3, so the caller
 * can tell a cancel from a failure.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/attributes/attr_ask.h"
#include "commands/attributes/attr_commands.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "geom/model/o_seams.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"
#include "ui/dialogs/attrdef.h"

namespace attribute_cmd {

enum : std::int32_t {
  kDefine = 17217, kEdit = 17200, kDelete = 17530, kDialog = 17603, kRename = 17650, kLabel = 17651,
  kKind = 17652, kSizes = 17653, kListFlag = 17577, kDefault = 17578,
};
enum : int { kPromptAction = 16131, kPromptName = 16132, kPromptEdit = 16220, kPromptDeleteList = 16169,
             kMsgDefined = 13240 };
constexpr std::uint32_t kKeywordFlags = 1024;

// A switch's two value names (no, yes), read from its values.
void switch_names(std::int32_t number, char names[2][ATTR_SWITCH_NAME_MAX + 1]) {
  // Both names are emptied first, so a switch whose values can't be read gives two empty strings
  // instead of stale text. The name starts at the second byte of a value, and the print stops
  // after 8 characters even if no terminator is found.
  names[0][0] = names[1][0] = '\0';
  std::int32_t ids[2] = {};
  if (!attr_yesno_values(number, nullptr, nullptr, &ids[0], &ids[1])) return;
  for (int i = 0; i < 2; ++i) {
    std::uint8_t bytes[ATTR_YESNO_SIZE] = {};
    if (attr_value_get(ids[i], bytes, sizeof bytes))
      std::snprintf(names[i], ATTR_SWITCH_NAME_MAX + 1, "%.8s", reinterpret_cast<const char*>(bytes + 1));
  }
}

// The label asked; an empty one becomes the name.
int ask_label(ATTR_DEF* d, int no_default) {
  const int r = attr_label_ask(d->prompt, no_default);
  if (r == 3 && !d->prompt[0]) std::snprintf(d->prompt, sizeof d->prompt, "%s", d->name);
  return r;
}

}  // namespace attribute_cmd
// The functions below open the helpers' namespace each for itself, so that its
// names stay out of the other units of a unity batch.

int attribute_define() {
  using namespace attribute_cmd;
  // Nothing is stored before blk_define. From there on a failure has to delete the new definition
  // again, or a half-made one would stay in the table.
  ATTR_DEF d{};
  int r = attr_def_name_ask(0, 0, nullptr, nullptr, txt_load(kPromptName), d.name, nullptr, 1);
  if (r != 3) return r;
  // The name is put in as the label beforehand, so the label prompt can offer it as its default.
  std::snprintf(d.prompt, sizeof d.prompt, "%s", d.name);
  if ((r = ask_label(&d, 0)) != 3) return r;
  if ((r = attr_kind_ask(&d.type)) != 3) return r;
  char names[2][ATTR_SWITCH_NAME_MAX + 1] = {};
  if ((r = attr_sizes_ask(&d, 1, names)) != 3) return r;
  if (d.type == ATTR_YESNO) d.flags |= ATTR_FLAG_LIST;
  std::int32_t number = 0;
  std::uint8_t existing = 0;
  if (!blk_define(&d, &number, &existing) || number <= 0) return 0;
  // The two value names need the definition's number, so they can't be stored until blk_define has
  // given one.
  if (d.type == ATTR_YESNO && !attr_yesno_values(number, names[0], names[1], nullptr, nullptr)) {
    blk_delete(number);
    return 0;
  }
  if (d.type != ATTR_LINES && attr_value_list_edit(number) == 0) {
    blk_delete(number);
    return 0;
  }
  msg_show(kMsgDefined, d.name, 1);
  return 3;
}

int attribute_edit() {
  using namespace attribute_cmd;
  char name[ATTR_NAME_MAX + 1] = "";
  std::int32_t number = 0;
  int r = attr_def_name_ask(0, 0, nullptr, nullptr, txt_load(kPromptName), name, &number, 0);
  if (r != 3) return r;
  // The definition is looked up by number in each round and again after a prompt, so no pointer
  // into the table is kept across a call that may change it.
  for (;;) {
    const ATTR_DEF* d = blk_at(number);
    const bool system = (d->flags & ATTR_FLAG_SYSTEM) != 0;
    const bool is_switch = d->type == ATTR_YESNO, lines = d->type == ATTR_LINES;
    // A negated id marks an option that isn't available in this state. A system definition gets
    // -17650 and -17652, so its name and kind stay fixed, while its label and sizes can still be
    // edited.
    const std::int32_t options[] = {system ? -kRename : kRename, kLabel, system ? -kKind : kKind, kSizes,
                                    is_switch || lines ? -kListFlag : kListFlag, lines ? -kDefault : kDefault,
                                    ATTR_LIST_END};
    r = req_ask(options, options, txt_load(kPromptEdit), kKeywordFlags);
    if (r != REQ_KEYWORD) break;
    // The prompts write to this copy. The stored definition gets the answers when the prompt
    // returns 3, so a cancelled question changes nothing in it.
    ATTR_DEF work = *blk_at(number);
    switch (inp_answer.chosen_id) {
      case kRename: {
        char fresh[ATTR_NAME_MAX + 1] = "";
        r = attr_def_name_ask(0, 0, nullptr, nullptr, txt_load(kPromptName), fresh, nullptr, 1);
        if (r == 3) std::memcpy(blk_at(number)->name, fresh, sizeof fresh);
        break;
      }
      case kLabel:
        r = ask_label(&work, 0);
        if (r == 3) std::memcpy(blk_at(number)->prompt, work.prompt, sizeof work.prompt);
        break;
      case kKind: {
        std::uint8_t kind = work.type;
        r = attr_kind_ask(&kind);
        if (r == 3 && kind != work.type && !blk_change_type(number, kind)) return 0;
        break;
      }
      case kSizes: {
        char names[2][ATTR_SWITCH_NAME_MAX + 1];
        if (work.type == ATTR_YESNO) switch_names(number, names);
        r = attr_sizes_ask(&work, 0, names);
        if (r != 3) break;
        ATTR_DEF* stored = blk_at(number);
        stored->width = work.width;
        stored->precision = work.precision;
        if (work.type == ATTR_YESNO && !attr_yesno_values(number, names[0], names[1], nullptr, nullptr)) return 0;
        break;
      }
      case kListFlag: r = attr_list_flag_ask(number); break;
      case kDefault: r = attr_default_value_edit(number); break;
      default: break;
    }
    if (r == 0) return 0;
    model_mark_modified();
  }
  // Ending the prompt normally counts as done, even if no option was chosen.
  return r == REQ_DONE || r == REQ_EMPTY || r == REQ_END ? 3 : r;
}

int attribute_delete() {
  using namespace attribute_cmd;
  std::int32_t set = 0;
  const int r = attr_set_choose(kPromptName, kPromptDeleteList, 0, &set, 0);
  if (r != 3) return r;
  std::vector<std::int32_t> chosen;
  for (const ATTR_PAIR& p : attr_set_pairs(set)) chosen.push_back(p.definition);
  if (chosen.empty()) return 0;
  attr_drop_definitions(chosen.data(), int(chosen.size()));
  // System definitions are dropped from the sets along with the others, but their table entries
  // are kept.
  for (std::int32_t d : chosen)
    if (!(blk_at(d)->flags & ATTR_FLAG_SYSTEM)) blk_delete(d);
  model_mark_modified();
  return 3;
}

int cmd_attribute() {
  using namespace attribute_cmd;
  static const std::int32_t options[] = {kDefine, kEdit, kDelete, kDialog, ATTR_LIST_END};
  const int r = req_ask(options, options, txt_load(kPromptAction), kKeywordFlags);
  if (r != REQ_KEYWORD) return r;
  switch (inp_answer.chosen_id) {
    case kDefine: return attribute_define();
    case kEdit: return attribute_edit();
    case kDelete: return attribute_delete();
    case kDialog: return attrdef_dialog_run();
    default: return r;
  }
}
