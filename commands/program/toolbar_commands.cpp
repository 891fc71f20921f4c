/*
 * Collects panels by caption, then shows, hides or docks them together. The panel marks are the
 * state shared between the two steps: the caption loop leaves them set for its caller, the apply
 * call works on them, and cmd_toolbars clears them afterwards. A keyword given during the loop
 * skips the separate action question.
 */
#include "commands/program/toolbar_commands.h"

#include <string>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "frame/panels/panel_registry.h"
#include "macro/request.h"
#include "macro/scanner.h"

namespace {

constexpr std::int32_t kDone = 17002, kShow = 17705, kHide = 17704, kTop = 17706, kFloat = 17710, kEnd = 32767;
constexpr std::int32_t kToolbarWords[] = {kDone, kShow, kHide, kTop, 17707, 17708, 17709, kFloat, kEnd};
constexpr std::int32_t kActionWords[] = {kShow, kHide, kTop, 17707, 17708, 17709, kFloat, kEnd};
constexpr int kFirstPrompt = 16337, kNextPrompt = 16338, kActionPrompt = 16339, kMsgNoPanel = 13400;
constexpr std::uint32_t kTextFlags = 8192, kTextOrWordFlags = 9216, kWordFlags = 1024;

void panels_clear_marks() { panels_set_bits(PANEL_MARKED, 1); }

}  // namespace

int panels_select_by_name(const std::int32_t* keywords) {
  for (bool first = true;; first = false) {
    // The first question passes no keyword list, so an action word can come only after one caption
    // was accepted.
    const int r = first ? req_ask(nullptr, nullptr, txt_load(kFirstPrompt), kTextFlags)
                        : req_ask(keywords, keywords, txt_load(kNextPrompt), kTextOrWordFlags);
    if (r == REQ_STRING) {
      const std::string caption = req_answer_text();
      const std::int32_t panel = panel_find_by_text(caption.c_str());
      if (panel == 0) {
        msg_show(kMsgNoPanel, caption.c_str(), 0);
        panels_clear_marks();
        return 0;
      }
      panel_open_default(panel);
      continue;
    }
    if (r == REQ_KEYWORD) return r;
    if (r == REQ_DONE && !first) return 3;
    panels_clear_marks();
    return r;
  }
}

int cmd_toolbars() {
  int r = panels_select_by_name(kToolbarWords);
  if (r == 3) {
    r = req_ask(kActionWords, kActionWords, txt_load(kActionPrompt), kWordFlags);
    if (r != REQ_KEYWORD) return r;
  } else if (r != REQ_KEYWORD) {
    return r;
  }
  const std::int32_t word = inp_answer.chosen_id;
  // Hiding has its own call; for the other words the distance from kTop is the argument: 17705
  // gives -1, 17706 gives 0, 17710 gives 4.
  const int applied = word == kHide ? panels_apply_menus() : panels_apply_layout(word - kTop);
  panels_clear_marks();
  return applied ? 3 : 0;
}

void toolbar_commands_set_handlers() { cmd_set_handler(CMD_TOOLBARS, &cmd_toolbars); }
