/*
 * Asks two kinds of question over the main window: a choice among given answers, run through
 * zwarn_run, and a name out of the block table, run through the platform's list. Both take the
 * first offer from the caller's variable and write back to it only when something was chosen.
 */
#include "ui/dialogs/warnbox.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/app/app_record.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/scene_state.h"
#include "ui/dialogs/zwarn.h"

namespace {
constexpr std::int32_t kCancel = 17001;
plat::WindowHandle box_owner() { return ui_record ? ui_record->main_window : nullptr; }
}  // namespace

int warn_dialog_two_texts(const char* title, const char* first, const char* second, const std::int32_t* answers,
                          std::int32_t* index) {
  std::string text;
  if (first) text = first;
  if (first && second) text += "\r\n\r\n";
  if (second) text += second;
  // A null or empty list gives count 0, so the cancel index below becomes -1, which matches no
  // button.
  int count = 0;
  while (answers && answers[count] != IDLIST_END) ++count;
  // Esc and the close box take the last answer, which these lists keep for "cancel".
  std::int16_t chosen = static_cast<std::int16_t>(*index & 0xFFFF);
  const int shown = zwarn_run(box_owner(), title, text.c_str(), 0, answers, chosen,
                              static_cast<std::int16_t>(count - 1), -1, 0, &chosen, 0, 0, 0);
  // Only a chosen answer counts: a box that could not run (-1, 0) leaves the index.
  if (shown != 1) return 0;
  *index = chosen;
  return 1;
}

int block_name_pick(const char* prompt, char* name, int flags) {
  plat::UiListDialog list;
  list.message = prompt ? prompt : "";
  list.ok_text = "OK";
  char cancel[64];
  zwarn_keyword_caption(kCancel, cancel, sizeof cancel);
  list.cancel_text = cancel;
  for (std::int32_t i = 0; i < scene_state.block_table.count; ++i) {
    const BLOCK_DEF* def = block_at(i);
    // A null entry gives up before the list is shown, leaving name as it was.
    if (!def) return 0;
    if (def->state != BLOCK_IN_USE || (def->flags & BLOCK_UNCOUNTED)) continue;
    // strnlen stops the read at 79 characters even if no terminator comes before that.
    std::string entry(def->name, strnlen(def->name, BLOCK_NAME_BUFFER - 1));
    if (list.selected < 0 && entry == name) list.selected = static_cast<int>(list.items.size());
    list.items.push_back({entry, i});
  }
  if (list.selected < 0 && !list.items.empty()) list.selected = 0;
  const int n = static_cast<int>(list.items.size());
  list.rows = n < BLOCK_NAME_ROWS ? n : BLOCK_NAME_ROWS;
  (void)flags;  // the list's options; none changes how it is asked here
  // The result is a row of the list, not a table index: with table entry 1 skipped, row 1 holds
  // entry 2.
  const int chosen = plat::ui().choose_list_item(box_owner(), list);
  if (chosen < 0 || chosen >= n) return 0;
  std::snprintf(name, BLOCK_NAME_BUFFER, "%s", list.items[static_cast<std::size_t>(chosen)].text.c_str());
  return 1;
}
