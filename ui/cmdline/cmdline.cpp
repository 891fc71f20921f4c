/*
 * Asks the user for one line at the prompt and returns how the asking ended. cmdline_read sets up
 * the prompt, then wait_loop alternates between testing the hand-over fields of ui_record and
 * calling cmdline_wait, which lets events, script steps or input lines in. Input arrives as a
 * pending flag, and the accepted text is left in cmd_line.line. Macro code reaches the reader
 * through macro_seams once cmdline_install has run, and the command window has to be created
 * before a read. Messages go out separately, through cmdline_message_line.
 */
#include "ui/cmdline/cmdline.h"

#include <cstdio>
#include <cstring>

#include "core/app/app_record.h"
#include "core/app/break_check.h"
#include "core/app/post_input.h"
#include "core/msg/jou.h"
#include "core/msg/msg.h"
#include "frame/commands/cmdreg.h"
#include "frame/menus/frame_steps.h"
#include "frame/window/frame_state.h"
#include "macro/cmdloop.h"
#include "macro/line_reader.h"
#include "macro/run.h"
#include "macro/scanner.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui.h"
#include "ui/cmdwnd/cmdwnd.h"

// Hooks into other parts of the program. Each may stay null, and the code here tests it before the
// call.
CMDLINE_SEAMS cmdline_seams{};
// wait_loop waits through this pointer, so the way of waiting can be replaced; a replacement must
// answer with the CMDLINE_WAIT_ codes.
int (*cmdline_wait)(const char* prompt, unsigned flags) = &cmdline_wait_default;
CMDLINE_STATE cmdline_state{};

void cmdline_state_reset() { cmdline_state = CMDLINE_STATE{}; }

namespace {

// Stays between wait_loop and cmdline_read, which asks again instead of returning it, so it must
// differ from the other results.
constexpr int kAskAgain = -1;
constexpr std::int32_t kKeywordDone = 17002;

CmdlineCursorFn g_cursor_status = nullptr;
bool g_prompted = false;  // the terminal saw this read's prompt

// No ui_record reads as no flag. A flag other than 0 therefore proves that the record exists, and
// wait_loop uses pending_command without testing again.
std::uint8_t pending() { return ui_record ? ui_record->pending_flag : 0; }
void clear_pending() {
  if (ui_record) ui_record->pending_flag = 0;
}

// Back to an unanswered prompt. The wake-up is stopped in any case and set again only at the
// command prompt, with a macro feed present and no macro running.
void reset(bool top) {
  clear_pending();
  autowakeup_stop();
  if (top && !mac_is_running() && cmd_line.macro_feed) autowakeup_set(-1);
}

void print_prompt(const char* prompt) {
  if (cmdline_seams.status_clear_cell) cmdline_seams.status_clear_cell(0);
  // The copy in the record is cut to its field; the window gets the whole prompt.
  if (ui_record) std::snprintf(ui_record->prompt_text, sizeof ui_record->prompt_text, "%s", prompt ? prompt : "");
  cmdwnd_print_line(nullptr, prompt ? prompt : "", CMDWND_STYLE_PROMPT);
}

// A request that the main frame come to the front, served while nothing else waits.
void serve_frame_activation() {
  if (!ui_record || !ui_record->activate_frame) return;
  // Cleared before the activation, so one request is served once even if activating leads back
  // here.
  ui_record->activate_frame = 0;
  if (plat::WindowHandle frame = plat::ui().main_window()) plat::ui().window_activate(frame);
}

// The newest line's input into the reader buffer; false when it is empty.
bool fetch_line() {
  cmd_line.line[0] = '\0';
  cmd_line.pc = 0;
  cmdwnd_set_line(cmd_line.line);
  return cmd_line.line[0] != '\0';
}

// Undoes what the read set up. The waiting mark goes back to its earlier value, not to 0, because
// a read can run inside another.
void finish(int saved_waiting) {
  autowakeup_stop();
  cmdline_state.cmdline_waiting = saved_waiting;
  if (cmdline_seams.cursor_track_stop) cmdline_seams.cursor_track_stop(1);
  g_cursor_status = nullptr;
  // The next read subtracts this from its start time: an end at 5000 and a start at 7500 show 2500
  // ticks for the work between the prompts.
  cmdline_state.cmdline_end_time = plat::ui().tick_count();
  if (cmdline_seams.status_clear_cell) cmdline_seams.status_clear_cell(1);
  if (cmdline_seams.prompt_options_clear) cmdline_seams.prompt_options_clear();
  user_break_resume();
  msg_state.msg_13003_shown = 0;
}

// One pass over the hand-over fields after another: the result, or
// kAskAgain for pending flag 0x20.
int wait_loop(const char* prompt, const std::int32_t* options, const std::int32_t* sub_options, unsigned flags) {
  const bool top = (flags & CMDLINE_TOP) != 0;
  // Inside a command an empty Enter or Esc ends the read; at the command prompt it does so only
  // with CMDLINE_EMPTY_ENDS.
  const bool empty_ends = !top || (flags & CMDLINE_EMPTY_ENDS);
  for (;;) {
    // Tested on every pass, since the events let in by the wait may have ended the command loop.
    if (!frame_state.command_loop_flag) return REQ_END;
    if (ui_record && ui_record->deferred_kind) {
      if (!(flags & CMDLINE_MODAL)) {
        // deferred_kind stays set here, so enclosing reads that are not modal end as well, until
        // the command prompt clears it.
        if (!top) return REQ_DONE;
        ui_record->deferred_kind = 0;
        reset(top);
        continue;
      }
      // A modal read does not end empty-handed: it takes the value and passes it on as the raw
      // bytes of an int.
      int value = 0;
      txtparam_take_value(&value);
      std::memcpy(inp_answer.data, &value, sizeof value);
      inp_answer.size = sizeof value;
      return REQ_POSTED;
    }
    const std::uint8_t flag = pending();
    // Tested as a bit, while the flags below are compared whole, so text is recognised even when
    // other bits are set with it.
    if (flag & CMDLINE_PENDING_TEXT) {
      if (top && std::strcmp(ui_record->pending_command, ";") == 0) {
        reset(top);
        continue;
      }
      // A local copy, so the text no longer depends on the record while the window functions run.
      char text[UI_PENDING_SIZE];
      std::snprintf(text, sizeof text, "%s", ui_record->pending_command);
      clear_pending();
      cmdwnd_new_line();
      cmdwnd_type_text(text);
      cmdwnd_paint_lines();
      // The text is read back from the window, so what is journalled and returned is the line as
      // the window holds it.
      if (!fetch_line()) return REQ_DONE;
      jou_append(cmd_line.line, 1, 0);
      return 3;
    }
    // Gives 3 with an empty line, which the caller can tell from the REQ_DONE of an empty Enter.
    if (flag == CMDLINE_PENDING_PICK) {
      clear_pending();
      cmdwnd_new_line();
      cmd_line.line[0] = '\0';
      return 3;
    }
    if (flag == CMDWND_PENDING_ENTER) {
      const bool text = fetch_line();
      // A lone ';' at the command prompt ends nothing.
      if (text && !(top && std::strcmp(cmd_line.line, ";") == 0)) {
        clear_pending();
        jou_append(cmd_line.line, 1, 0);
        cmdwnd_history_add(cmd_line.line, 0);
        return 3;
      }
      if (!text && empty_ends) {
        clear_pending();
        return REQ_DONE;
      }
      // A lone ';' is dropped with its line.
      if (text) cmdwnd_new_line();
      cmd_line.line[0] = '\0';
      reset(top);
      continue;
    }
    // Esc drops typed text. Where an empty line does not end the read, it only starts the line
    // afresh.
    if (flag == CMDWND_PENDING_ESC) {
      if (fetch_line()) cmdwnd_new_line();
      if (!empty_ends) {
        cmd_line.line[0] = '\0';
        reset(top);
        continue;
      }
      clear_pending();
      // Without the exit switch Esc cancels: "cancel" goes to the journal and the result is 0.
      // With it, Esc counts as an answer, made up below.
      if (!cmdline_state.cmdline_exit_switch) {
        cmd_line.line[0] = '\0';
        jou_append("cancel", 1, 0);
        return 0;
      }
      if (cmdline_seams.panel_release_pending_cmd) cmdline_seams.panel_release_pending_cmd();
      // The keyword is used only if this prompt offers it in either list; otherwise, or if it has
      // no text, the answer is ";".
      const bool done = (options && idlist_contains(options, kKeywordDone)) ||
                        (sub_options && idlist_contains(sub_options, kKeywordDone));
      const KEYWORD_RECORD* word = done ? keyword_find(kKeywordDone) : nullptr;
      std::snprintf(cmd_line.line, sizeof cmd_line.line, "%s", word && word->keyword ? word->keyword : ";");
      cmd_line.pc = 0;
      return 3;
    }
    // The flag is left set; cmdline_read clears it after finish and prompts anew.
    if (flag == CMDLINE_PENDING_ASK_AGAIN) return kAskAgain;
    if (flag) clear_pending();  // a value nobody answers
    serve_frame_activation();
    switch (cmdline_wait(prompt, flags)) {
      case CMDLINE_WAIT_QUIT: return REQ_END;
      case CMDLINE_WAIT_ASK_AGAIN:
        // Only the command prompt hands this on as REQ_POSTED; other reads look at the hand-over
        // fields again.
        if (top) return REQ_POSTED;
        break;
      default: break;
    }
  }
}

// Plays a key as the keyboard would, WM_KEYDOWN and then WM_CHAR where the key types a character.
// A key hook, if set, replaces both messages.
void press(const plat::KeyChord& key) {
  if (cmdline_seams.cmdline_input.key) {
    cmdline_seams.cmdline_input.key(key);
    return;
  }
  const unsigned mods = (key.ctrl ? plat::KEYMOD_CTRL : 0u) | (key.shift ? plat::KEYMOD_SHIFT : 0u) |
                        (key.alt ? plat::KEYMOD_ALT : 0u);
  cmdwnd_wnd_proc(nullptr, plat::WM_KEYDOWN, static_cast<std::uintptr_t>(key.vk), mods);
  // The keys that type a control character give it as well.
  if (!key.ctrl && !key.alt) {
    if (key.vk == static_cast<int>(plat::VK_RETURN)) cmdwnd_wnd_proc(nullptr, plat::WM_CHAR, 13, 0);
    else if (key.vk == static_cast<int>(plat::VK_ESCAPE)) cmdwnd_wnd_proc(nullptr, plat::WM_CHAR, 27, 0);
    else if (key.vk == static_cast<int>(plat::VK_BACK)) cmdwnd_wnd_proc(nullptr, plat::WM_CHAR, 8, 0);
  }
}

void type(const std::string& text) {
  if (cmdline_seams.cmdline_input.text) cmdline_seams.cmdline_input.text(text);
  else cmdwnd_type_text(text.c_str());
}

// The answer script's steps for the command window. A typed line that no key,
// typing or clipboard step follows is ended with Enter, as a line of the input is.
bool deliver_window_step() {
  plat::FrameStep step;
  // Only peeked at, so a step not meant for the command window stays in the script for
  // frame_step_deliver.
  if (!plat::ui().peek_frame_step(step)) return false;
  switch (step.kind) {
    case plat::FrameStep::Type: {
      plat::ui().take_frame_step(step);
      type(step.text);
      plat::FrameStep next;
      // Looks at the step after the one just taken: typing followed by a Post step gets Enter,
      // typing followed by a CmdKey step is left open for that key.
      const bool more = plat::ui().peek_frame_step(next) &&
                        (next.kind == plat::FrameStep::CmdKey || next.kind == plat::FrameStep::Type ||
                         next.kind == plat::FrameStep::Clipboard);
      if (!more) press({static_cast<int>(plat::VK_RETURN)});
      return true;
    }
    case plat::FrameStep::CmdKey:
      plat::ui().take_frame_step(step);
      press(step.key);
      return true;
    case plat::FrameStep::Clipboard:
      plat::ui().take_frame_step(step);
      plat::ui().set_clipboard_text(step.text);
      return true;
    case plat::FrameStep::Post:
      plat::ui().take_frame_step(step);
      txtparam_set_value(step.id);
      return true;
    default: {
      std::string typed;
      bool has_typed = false;
      return frame_step_deliver(&typed, &has_typed);
    }
  }
}

}  // namespace

CmdlineCursorFn cmdline_cursor_status() { return g_cursor_status; }

// With a real user it blocks until events come. With a scripted one it never blocks on events:
// script steps come first, then a line of the input. It delivers one item a call, so wait_loop
// handles each before the next.
int cmdline_wait_default(const char* prompt, unsigned flags) {
  if (!plat::ui().scripted_user()) return plat::ui().wait_events() ? CMDLINE_WAIT_GO_ON : CMDLINE_WAIT_QUIT;
  if (!plat::ui().pump_events(0)) return CMDLINE_WAIT_QUIT;
  if (deliver_window_step()) return CMDLINE_WAIT_GO_ON;
  std::string line;
  switch (read_line_headless_wait(prompt, static_cast<int>(flags), &g_prompted, line)) {
    case HeadlessInput::Line:
      // Typed into the window and ended with Enter, so an input line takes the same path as the
      // keyboard.
      type(line);
      press({static_cast<int>(plat::VK_RETURN)});
      return CMDLINE_WAIT_GO_ON;
    case HeadlessInput::End: return CMDLINE_WAIT_QUIT;
    case HeadlessInput::Posted: return CMDLINE_WAIT_ASK_AGAIN;
    case HeadlessInput::Again: return CMDLINE_WAIT_GO_ON;
  }
  return CMDLINE_WAIT_GO_ON;
}

int cmdline_read(const char* prompt, const std::int32_t* options, const std::int32_t* sub_options,
                 const char* default_text, CmdlineCursorFn cursor_status, unsigned flags) {
  if (!frame_state.command_loop_flag) return REQ_END;
  const bool top = (flags & CMDLINE_TOP) != 0;
  const ReadLinePromptWait at_prompt(top);
  // Kept for an enclosing read, whose prompt mark this one overwrites; the returns below put it
  // back.
  const bool outer_prompted = g_prompted;
  for (;;) {
    cmdline_state.cmdline_start_time = plat::ui().tick_count();
    if (cmdline_seams.status_show_duration)
      cmdline_seams.status_show_duration(cmdline_state.cmdline_start_time - cmdline_state.cmdline_end_time);
    cmd_line.line[0] = '\0';
    cmd_line.pc = 0;
    msg_state.msg_13003_shown = 0;
    // No break while the user is asked: Ctrl+C typed at the prompt is no
    // request to stop the work that follows.
    user_break_prompt();
    g_prompted = false;
    if (cmdwnd_is_missing()) {
      g_prompted = outer_prompted;
      return REQ_END;
    }
    const int saved_waiting = cmdline_state.cmdline_waiting;
    // With a deferred request waiting no prompt is shown, as wait_loop turns to that request
    // first.
    if (!ui_record || !ui_record->deferred_kind) {
      ++cmdline_state.cmdline_read_serial;
      if (ui_record) {
        ui_record->first_row = (flags & CMDLINE_VALUE_ENTRY) ? 1 : 0;
        ui_record->option_ids = options;
        ui_record->last_row = sub_options;
      }
      bool repeated = false;
      if (top && cmdline_state.cmdline_repeat_switch) {
        // Cleared before the hook and not after it, so what the hook leaves pending reaches
        // wait_loop. The reset below is skipped for the same reason.
        clear_pending();
        repeated = cmdline_seams.panel_repeat_pending_cmd && cmdline_seams.panel_repeat_pending_cmd();
        if (repeated) print_prompt(prompt);
      }
      if (!repeated) {
        if (cmdline_seams.prompt_options_update) cmdline_seams.prompt_options_update();
        print_prompt(prompt);
        if (default_text && *default_text) {
          cmdwnd_type_text(default_text);
          // Selects the whole default by first and last position: "600" gives 0 to 2.
          cmdwnd_select(-1, 0, static_cast<int>(std::strlen(default_text)) - 1);
        }
        if (cmdline_seams.views_invalidate) cmdline_seams.views_invalidate();
        if (!plat::ui().pump_events(1000)) {
          g_prompted = outer_prompted;
          return REQ_END;
        }
        cmdline_state.cmdline_waiting = 1;
        if (cmdline_seams.panels_refresh_all) cmdline_seams.panels_refresh_all();
        g_cursor_status = cursor_status;
        if (cmdline_seams.cursor_track_start) cmdline_seams.cursor_track_start(cursor_status);
        // Comes after the events were pumped, so a flag raised before the prompt was ready is
        // dropped.
        reset(top);
      }
    }
    const int result = wait_loop(prompt, options, sub_options, flags);
    // Runs before the result is looked at, so asking again also starts from a finished read.
    finish(saved_waiting);
    if (result == kAskAgain) {
      clear_pending();
      continue;
    }
    ++cmdline_state.cmdline_read_serial;
    // These point to the caller's arrays, which may not outlive the call.
    if (ui_record) ui_record->option_ids = ui_record->last_row = nullptr;
    g_prompted = outer_prompted;
    return result;
  }
}

namespace {

// The reader in the shape of macro's read_line.
int cmdline_read_line(const char* prompt, const std::int32_t* option_list, const std::int32_t* int_list,
                      const char* default_text, ReqLineFn, int mode) {
  return cmdline_read(prompt, option_list, int_list, default_text, nullptr, static_cast<unsigned>(mode));
}

}  // namespace

void cmdline_install() { macro_seams.read_line = &cmdline_read_line; }

void cmdline_message_line(const char* text, int mode) {
  // A scripted run on widgets is read by its caller as a headless one is: the
  // lines also reach the standard streams.
  if (plat::ui().headless() || !plat::ui().main_window() || plat::ui().scripted_user()) {
    headless_message_line(text, mode);
    cmdwnd_print_line_ex(nullptr, text, mode, 0);
  } else {
    cmdwnd_print_line(nullptr, text, mode);
  }
}

void cmdline_headless_window_create() {
  // Only its address matters, as the window's handle; static keeps that address valid after the
  // return.
  static int tag;
  // A second call creates no second window but installs the seams again.
  if (cmdwnd_is_missing()) {
    cmdwnd_wnd_proc(&tag, CMDWND_WM_CREATE, 0, 0);
    // Width in the low word and height in the high word, as WM_SIZE packs them: 640 by 100 is
    // 0x00640280.
    cmdwnd_wnd_proc(&tag, plat::WM_SIZE, 0, 640 | (100 << 16));
  }
  msg_seams.msg_window_add_line = &cmdline_message_line;
  cmdline_install();
}
