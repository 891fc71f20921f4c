/*
 * Shows the undo journal's state and lets its buttons and limit edit act on it. show_state reads
 * everything from the journal itself, so it is called again after each button action instead of
 * tracking changes here. The limit is parsed by read_limit both after a button and in ApplyPage.
 */
#include "settings/options/opts_undo_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/msg/txt.h"
#include "platform/ui/ui.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/dlgrun.h"

namespace {
constexpr int kState = 101, kLimit = 102, kClear = 201, kSwitch = 202;
constexpr int kOffText = 13137, kOnText = 13215, kSwitchOn = 17031, kSwitchOff = 17032, kDropQuestion = 16719;
}  // namespace

bool COptsUndoPage::OnInitDialog() {
  window()->set_text(kLimit, std::to_string(undo_capacity()).c_str());
  show_state();
  return true;
}

void COptsUndoPage::show_state() {
  plat::TmplDialog& w = *window();
  const bool on = undo_journal_on() != 0;
  char text[600];
  // Undone steps that can still be redone count as well.
  if (on) std::snprintf(text, sizeof text, "%s%d", txt_load(kOnText), undo_count() + undo_redo_count());
  else std::snprintf(text, sizeof text, "%s", txt_load(kOffText));
  w.set_text(kState, text);
  w.enable(kClear, on && !undo_history_empty());
  w.set_text(kSwitch, txt_load(on ? kSwitchOff : kSwitchOn));
}

bool COptsUndoPage::read_limit(int* limit) {
  double v = 0;
  std::string message;
  if (!opts_eval_edit(window()->text(kLimit), &v, &message)) return false;
  *limit = int(std::clamp(std::trunc(v), 1.0, 1000.0));
  return true;
}

bool COptsUndoPage::may_drop_steps() {
  if (undo_history_empty()) return true;
  return ui_message_box(window()->handle(), txt_load(kDropQuestion), nullptr, plat::MB_YESNO | plat::MB_ICONQUESTION,
                        1) == plat::IDYES;
}

std::intptr_t COptsUndoPage::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t) {
  if (message != plat::WM_COMMAND) return 0;
  const int id = int(plat::lo_word(wparam)), code = int(plat::hi_word(wparam));
  int limit = 0;
  if (id == kLimit && code == plat::EN_KILLFOCUS) {
    double v = 0;
    std::string words;
    // Rewrites the edit only when clamping changed the number: 5000 becomes 1000, while 12.7 stays
    // as typed although 12 is used.
    if (opts_eval_edit(window()->text(kLimit), &v, &words) && read_limit(&limit) && double(limit) != std::trunc(v))
      window()->set_text(kLimit, std::to_string(limit).c_str());
    return 1;
  }
  if (code != plat::BN_CLICKED || (id != kClear && id != kSwitch)) return 0;
  const bool on = undo_journal_on() != 0;
  // Clearing asks in either state, switching only when it turns the journal off. A refusal leaves
  // before mark_changed, with nothing altered.
  if ((id == kClear || on) && !may_drop_steps()) return 1;
  mark_changed();
  if (id == kClear) undo_clear_history();
  else if (on) undo_free_history();
  else undo_start_journal();
  // Puts the edit's limit in force with the button's action, without waiting for OK.
  if (read_limit(&limit)) undo_set_limit(limit);
  show_state();
  return 1;
}

bool COptsUndoPage::ApplyPage() {
  int limit = 0;
  if (was_shown() && read_limit(&limit) && limit != undo_capacity()) {
    undo_set_limit(limit);
    mark_changed();
  }
  return true;
}
