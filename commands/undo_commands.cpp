/*
 * Runs the undo and redo commands and connects the undo journal to the rest of the program. Both
 * commands ask through one helper that sets up a request and clears it afterwards; a number moves
 * that many steps, while undo's keywords switch the journal, clear it or set its limit. The
 * functions at the end register the record kinds, the two command handlers and the hooks other
 * modules call.
 */
#include "commands/undo_commands.h"

#include <cstdio>

#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "frame/registration/ui_register.h"
#include "frame/seams.h"
#include "macro/cmdloop.h"
#include "macro/scanner.h"
#include "scene/blocks/selection.h"
#include "render/views/ucs_named.h"
#include "scene/undo/undo.h"

namespace {

constexpr std::int32_t kUndoWord = 27, kRedoWord = 28;
constexpr std::int32_t kJournalOn = 17031, kJournalOff = 17032, kHistoryClear = 17082, kHistoryLimit = 17083;
constexpr int kOptionsPageUndo = 22;
// A positive integer, a keyword or an empty answer; redo: a positive integer or an empty answer.
constexpr std::uint32_t kUndoFlags = REQ_F_POSITIVE | REQ_F_KEYWORD | REQ_F_LINE_EMPTY | REQ_F_COMMA_EMPTY | REQ_F_NUMBER;
constexpr std::uint32_t kRedoFlags = REQ_F_POSITIVE | REQ_F_END_EMPTY | REQ_F_SEMI_EMPTY | REQ_F_LINE_EMPTY |
                                     REQ_F_COMMA_EMPTY | REQ_F_NUMBER;

// The reset comes first so that it cannot wipe the settings made after it. The result is kept in r
// while the lists and the default text are taken out of the request again.
int ask_steps(const std::int32_t* keywords, const std::int32_t* options, int prompt, const char* default_text,
        std::uint32_t flags) {
  req_reset();
  req_set_keyword_list(keywords);
  req_set_option_list(options);
  req_set_prompt(txt_load(prompt));
  req_set_default_text(default_text);
  req_set_flags(flags);
  const int r = req_run();
  // The lists and the text live only here.
  req_set_default_text("");
  req_set_option_list(nullptr);
  req_set_keyword_list(nullptr);
  return r;
}

void command_name_of(std::int32_t code, char* out, int size) {
  const CMD_RECORD* c = cmd_find(code);
  // The number is compared as well, so a record found under another number is not used. Without a
  // matching name the code itself is written, such as "151".
  if (c && c->number == code && c->name)
    std::snprintf(out, static_cast<std::size_t>(size), "%s", c->name);
  else
    std::snprintf(out, static_cast<std::size_t>(size), "%d", static_cast<int>(code));
}

}  // namespace

int cmd_undo() {
  static const std::int32_t kKeywords[] = {kJournalOn, kJournalOff, kHistoryClear, kHistoryLimit, IDLIST_END};
  static const std::int32_t kWhenOn[] = {kJournalOff, kHistoryClear, kHistoryLimit, IDLIST_END};
  // While the journal is off only switching it on is listed plainly; the other two ids are
  // negated.
  static const std::int32_t kWhenOff[] = {kJournalOn, -kHistoryClear, -kHistoryLimit, IDLIST_END};
  for (;;) {
    const bool on = undo_journal_on() != 0;
    const int r = ask_steps(kKeywords, on ? kWhenOn : kWhenOff, on ? 16076 : 16075, on ? "1" : "", kUndoFlags);
    const std::int32_t id = r == REQ_KEYWORD ? inp_answer.chosen_id : 0;
    if (r == REQ_INTEGER && on) {
      // The selection is emptied before stepping back, since the steps may remove objects it
      // holds.
      sel_empty();
      return undo_steps_back(req_answer_short()) ? 3 : 0;
    }
    if (r == REQ_KEYWORD && on) {
      switch (id) {
        case kJournalOn: msg_show(13136, nullptr, 1); return 3;
        case kJournalOff:
          undo_free_history();
          msg_show(13137, nullptr, 1);
          return 3;
        case kHistoryClear:
          undo_clear_history();
          msg_show(13138, nullptr, 1);
          return 3;
        case kHistoryLimit: return undo_limit_dialogue();
        default: break;
      }
    }
    if (r == REQ_KEYWORD && !on && id == kJournalOn) {
      undo_start_journal();
      msg_show(13135, nullptr, 1);
      return 3;
    }
    // Gives 0 when the options dialog is not installed or does not confirm.
    if (r == REQ_EMPTY) return app_seams.options_dialog_run && app_seams.options_dialog_run(kOptionsPageUndo) ? 3 : 0;
    if (r != REQ_INTEGER && r != REQ_KEYWORD) return r;
    // Reached while the journal is off by a number or by a keyword other than the one that starts
    // it. The message is shown and the question repeated until a break.
    msg_show(13134, nullptr, 0);
    if (cmd_check_break()) return 0;
  }
}

int undo_limit_dialogue() {
  char current[16];
  std::snprintf(current, sizeof current, "%d", undo_capacity());
  const int r = ask_steps(nullptr, nullptr, 16078, current, REQ_F_POSITIVE | REQ_F_NUMBER);
  if (r != REQ_INTEGER) return r;
  const int wanted = req_answer_short();
  // The returned limit may differ from the one typed. If 80 were typed and 50 came back, both
  // messages below would show 50.
  const int set = undo_set_limit(wanted);
  char text[16];
  std::snprintf(text, sizeof text, "%d", set);
  if (set != wanted) msg_show(13139, text, 1);
  // The limit in force, not the number typed.
  msg_show(13140, text, 1);
  return 3;
}

int cmd_redo() {
  const int r = ask_steps(nullptr, nullptr, 16077, "1", kRedoFlags);
  if (r == REQ_INTEGER) return undo_steps_forward(req_answer_short()) ? 3 : 0;
  // An empty answer repeats one step, matching the default "1" shown in the prompt.
  if (r == REQ_EMPTY) return undo_steps_forward(1) ? 3 : 0;
  return r;
}

void undo_kinds_register() {
  int count = 0;
  const UNDO_KIND_ROW* rows = undo_core_kinds(&count);
  // Only the handler is exchanged; the size and redraw flags still come from the core table.
  for (int i = 0; i < count; ++i) {
    // The global UCS pair's kind is handled where the pair lives.
    const UndoKindHandler handler = rows[i].code == UCS_UNDO_KIND ? &ucs_undo_kind : rows[i].handler;
    ui_register_undo_kind(rows[i].code, rows[i].size, rows[i].redraw_flags, handler);
  }
}

void undo_commands_set_handlers() {
  cmd_set_handler(kUndoWord, &cmd_undo);
  cmd_set_handler(kRedoWord, &cmd_redo);
}

void undo_commands_layer_init() {
  frame_seams.undo.kinds_register = &undo_kinds_register;
  // The menu's redo item is enabled while the journal holds a step to repeat.
  frame_seams.menuid.redo_available = &undo_redo_count;
  // Lets the undo code name a step's command without looking it up in the command table itself.
  undo_neighbours.command_name = &command_name_of;
}
