/*
 * Asks for a command, runs its handler and turns the handler's result into the next step, again
 * and again until the input ends. run_loop gets an answer from req_run and gives a chosen number
 * to cmd_run, which keeps the nesting, the counted block and the undo step in order around the
 * handler. Failures and empty answers go first to mac_handler_jump and, when no macro takes them,
 * to the end reports that reset the state. Lines queued by other code and the automatic macros
 * enter through startup_next_line. All of it shares cmd_state and cmd_line, and cmd_state_reset
 * must run first because it fills the seams through which the input side calls back.
 */
#include "macro/cmdloop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "core/app/app_record.h"
#include "core/app/seams.h"
#include "core/binding/cmdline.h"
#include "core/msg/jou.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "frame/menus/menucmd.h"
#include "frame/startup.h"
#include "frame/window/frame_host.h"
#include "input/numtext.h"
#include "macro/command_numbers.h"
#include "macro/control.h"
#include "macro/line_reader.h"
#include "macro/run.h"
#include "macro/scanner.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"
#include "scene/undo/undo.h"

CMD_NEIGHBOURS cmd_neighbours{};

namespace {

constexpr std::int32_t kNone = 0x7fff;
constexpr int kStartupLines = 10;
constexpr int kLineMax = 256;

// The start-up buffer: lines queued by other parts of the program.
struct StartupBuffer {
  char lines[kStartupLines][kLineMax + 1];
  int count;
};
StartupBuffer g_startup{};

// Once-a-run marks of the automatic macros and the command-line macro.
std::int32_t g_autostart_once = 1;
std::int32_t g_macro_once = 1;
std::int32_t g_autofinish_checked = 0;
// Filled when AutoStart.mac is found and kept afterwards: startup_next_line compares the
// command-line macro with it so that the same file is not started twice.
char g_autostart_path[APP_PATH_SIZE];
bool g_wakeup_busy = false;
std::uint32_t g_wakeup_started = 0;
std::int32_t g_command_ran = 0;
bool g_cursor_update = false;

bool macro_runs() { return mac_is_running() != 0; }

void release_pending_panel() {
  if (cmd_neighbours.panel_release_pending) cmd_neighbours.panel_release_pending();
}

// The folder comes as UTF-8 and is turned into code page 1251, the form command lines are built in
// here; exists() converts back for the file system.
std::string program_file(const char* name) { return plat::utf8_to_cp1251(plat::program_folder()) + name; }

bool exists(const std::string& path_1251) { return plat::file_exists(plat::cp1251_to_utf8(path_1251)); }

// The found record's number is compared as well, so a record for another number never lends its
// name; an unknown number gives an empty word.
const char* command_word(std::int32_t number) {
  const CMD_RECORD* c = cmd_find(number);
  return c && c->number == number ? c->name : "";
}

// The macro command line of a file: macro "path";
bool macro_line(char* out, const char* path) { return cmd_line_build(out, command_word(kCommandMacro), path, 1) != 0; }

int deferred_waits() { return cmd_state.deferred_length > 0; }

// Whether the journal's open step holds a begun step or changes.
bool undo_step_held() {
  const UNDO_RECORD* r = undo_current_record();
  return r->code != 0 || r->name[0] || r->added.count || r->removed.count || r->saved || r->transformed.count ||
         r->main_kind || r->flags || r->store_changes.first;
}

// The loop of the command prompt; in a session it ends with the session's result.
int run_loop(bool session) {
  // The handler's result decides the way on: 3 asks for the next command, 2 looks for a macro's
  // empty handler, 0 for its error handler, and any other value is first reported as error 1. In a
  // session an unhandled 2 returns 2, an unhandled failure returns 0 and the macro's end returns
  // 3; outside a session the loop goes on.
  CMD_STATE& s = cmd_state;
  while (!s.end_of_input) {
    // Back at the prompt: a pick that cancelled the last command is carried out now.
    cmd_dispatch_deferred();
    if (cmd_neighbours.menu_update) cmd_neighbours.menu_update();
    if (session && cmd_neighbours.wait_redraw) cmd_neighbours.wait_redraw();
    // These marks belong to one prompt only. Left set, a transparent command or a resume from the
    // previous round would be taken for part of the next command.
    s.enter = s.transparent_asked = s.transparent_running = s.resume = 0;
    s.interrupted = kNone;
    s.depth = 0;
    req_reset();
    req_set_flags(s.put_aside ? REQ_FLAGS_COMMAND_LOOP_ASIDE : REQ_FLAGS_COMMAND_LOOP);
    if (cmd_line.macro_feed) {
      req_set_short_param(1);
      req_set_prompt(txt_load(15655));
    } else {
      req_set_short_param(9);
      req_set_prompt(txt_load(16041));
    }
    req_set_cursor(0);
    req_set_point_callback(cmd_neighbours.prompt_tracking);
    const int r = req_run();
    bool failed = false;
    switch (r) {
      case REQ_BREAK:
        release_pending_panel();
        failed = true;
        break;
      case REQ_COMMAND: {
        const std::int32_t number = inp_answer.chosen_id;
        const bool transparent = (cmd_get_flags(number) & CM_TR) != 0;
        s.transparent_running = transparent ? 1 : 0;
        // A transparent command leaves interrupted at kNone, so nothing counts as waiting to be
        // resumed behind it.
        if (!transparent) s.interrupted = number;
        req_reset();
        s.enter = 0;
        s.deferred_done = 0;
        s.depth = 0;
        // Setting the length to 0 is enough to forget deferred texts of an earlier command, since
        // deferred_waits() looks only at the length.
        s.deferred_length = 0;
        cmd_line.bracket_depth = 0;
        const int d = cmd_run(number);
        s.transparent_running = 0;
        // However the command ended, its pressed button comes up.
        release_pending_panel();
        if (d == 0) {
          failed = true;
        } else if (d == 2) {
          // When a deferred text was finished during an entered level, the empty result counts as
          // a failure, so the error handler is tried and not the empty one.
          if (s.deferred_done) {
            failed = true;
          } else if (!mac_handler_jump(0)) {
            cmd_end_report();
            if (session) return 2;
          }
        } else if (d != 3) {
          mac_report_error(1, d);
          failed = true;
        }
        break;
      }
      case REQ_DONE:
        if (!mac_handler_jump(0)) {
          cmd_end_report();
          if (session) return 2;
        }
        break;
      case REQ_REAL:
      case REQ_INTEGER:
      case REQ_OBJECT:
      case REQ_ARRAY:
      case REQ_STRING: mac_show_answer(inp_answer.head.form); break;
      case REQ_EMPTY:
        // An empty answer while a line is put aside brings that line back. The clearing must come
        // before the copy, because it empties cmd_line.line, and reading restarts at its first
        // character.
        if (s.put_aside) {
          cmd_line.macro_feed = 1;
          s.put_aside = 0;
          mac_input_clear(3);
          std::memcpy(cmd_line.line, cmd_line.remainder, sizeof cmd_line.line);
          cmd_line.pc = 0;
        }
        break;
      case REQ_MACRO_END:
        // Only a session may end with its macro; at the main prompt the same answer falls through
        // and is reported as an error.
        if (session) return 3;
        [[fallthrough]];
      default:
        mac_report_error(1, r);
        release_pending_panel();
        failed = true;
        break;
    }
    if (!failed) continue;
    // Nothing failed when the input ended (quit, or the end of the input).
    if (s.end_of_input) break;
    // A macro with an error handler goes on from there, and the failure is then neither reported
    // by cmd_end_failed nor returned from the session.
    if (mac_handler_jump(1)) continue;
    cmd_end_failed();
    if (session) return 0;
  }
  // Level 2 drops the typed line, the deferred texts and the running macros. end_of_input is
  // cleared last so that a later call of the loop does not stop at once; an outer loop around a
  // session therefore goes on.
  mac_input_clear(2);
  cmd_line.macro_feed = 1;
  s.end_of_input = 0;
  return 0;
}

}  // namespace

void cmd_state_reset() {
  cmd_state = CMD_STATE{};
  cmd_state.current = kNone;
  cmd_state.interrupted = kNone;
  cmd_state.wakeup_interval = 5000;
  cmd_state.modified_mark = -1;
  // An offset of 0 is a valid place in cmd_line.deferred, so "no deferred text" has to be written
  // as -1 and cannot come from the zeroing above.
  for (CMD_BLOCK& b : cmd_state.blocks) b = {0, -1};
  cmd_line = CMD_LINE{};
  cmd_line.macro_feed = 1;
  g_startup = StartupBuffer{};
  g_autostart_once = g_macro_once = 1;
  g_autofinish_checked = 0;
  g_autostart_path[0] = '\0';
  g_wakeup_busy = false;
  g_command_ran = 0;
  req_loop_seams.run_command = &cmd_run;
  req_loop_seams.transparent_reader = &cmd_transparent_reader;
  req_loop_seams.check_break = &cmd_check_break;
  req_loop_seams.block_counter = &mac_block_counter;
  req_loop_seams.report_error = &mac_report_error;
  req_loop_seams.queue_line = &mac_exec_line_queue;
  req_loop_seams.startup_line = &startup_next_line;
  line_reader_seams.wakeup_set = &autowakeup_set;
  line_reader_seams.wakeup_fire = &autowakeup_fire;
}

void mac_cmd_loop() { run_loop(false); }

// Runs a nested loop inside a command and returns its result, 0 also when an exception escapes.
// Everything is caught so that the session mark, its floor, the two folders and the wait indicator
// are put back on every way out. While the mark is set, startup_next_line gives no lines, so
// queued commands wait until the session is over.
int cmd_session_loop() {
  CMD_STATE& s = cmd_state;
  // What commands change and the outer command expects back.
  char macro_folder[APP_PATH_SIZE] = "", scene_folder[APP_PATH_SIZE] = "";
  if (app_record) {
    std::memcpy(macro_folder, app_record->macro_folder, sizeof macro_folder);
    std::memcpy(scene_folder, app_record->scene_folder, sizeof scene_folder);
  }
  const std::uint8_t session = s.session;
  const std::int32_t floor = s.session_floor;
  s.session = 1;
  if (cmd_neighbours.wait_start) cmd_neighbours.wait_start("hello");
  int result = 0;
  try {
    result = run_loop(true);
  } catch (...) {
    result = 0;
  }
  s.session = session;
  s.session_floor = floor;
  if (cmd_neighbours.wait_stop) cmd_neighbours.wait_stop();
  if (app_record) {
    std::memcpy(app_record->macro_folder, macro_folder, sizeof macro_folder);
    std::memcpy(app_record->scene_folder, scene_folder, sizeof scene_folder);
  }
  return result;
}

// Runs one handler and returns its result: 3 done, 2 empty, 0 failed. Unknown commands, commands
// without a handler, those refused by the hook and those nested too deep return 0 before any state
// is saved, so nothing has to be restored for them.
int cmd_run(std::int32_t number) {
  CMD_STATE& s = cmd_state;
  const CMD_RECORD* record = cmd_find(number);
  const bool known = record && record->number == number;
  if (!known || !record->handler) {
    msg_show(5367, known ? record->name : nullptr, 0);
    return 0;
  }
  if (cmd_neighbours.before_command) {
    if (const int refused = cmd_neighbours.before_command(number)) {
      msg_show(refused, record->name, 0);
      return 0;
    }
  }
  g_command_ran = 1;
  if (s.nesting >= CMD_MAX_NESTING) {
    mac_report_error(4, 0);
    return 0;
  }
  // The index is held to the last slot so that it stays inside the array: depth 2 takes slot 2 and
  // makes the depth 3, while depth 10 takes slot 9 again.
  const int slot = std::min(s.depth, CMD_MAX_NESTING - 1);
  s.blocks[slot] = {0, -1};
  s.depth = slot + 1;
  const std::int32_t saved_current = s.current;
  const std::uint16_t saved_flags = s.flags;
  const std::uint32_t saved_help = s.help_id;
  // The running command's number, flags and help id are visible to the code the handler calls. The
  // outer command's values are put back below, after exceptions too, because both catch blocks
  // continue there.
  s.current = number;
  s.flags = record->flags;
  s.help_id = record->help_id;
  ++s.nesting;
  // A step the command opened and left open when it failed would let the next
  // step keep its half-made changes without history: it is cancelled.
  const bool step_before = undo_step_held();
  int result;
  try {
    result = record->handler();
  } catch (const std::exception&) {
    mac_report_error(1, number);
    result = 0;
  } catch (...) {
    mac_report_error(1, number);
    result = 0;
  }
  // A step that was already open before the handler belongs to an outer command and is left alone,
  // even if this command fails.
  if (result == 0 && !step_before && undo_step_held()) undo_cancel_step();
  --s.nesting;
  ++s.executed;
  s.current = saved_current;
  s.flags = saved_flags;
  s.help_id = saved_help;
  s.startup_line = 0;
  // The depth may already be 0 here: a session loop or an end report run by the handler resets it,
  // and then there is no block to take off.
  if (s.depth > 0) {
    const CMD_BLOCK b = s.blocks[--s.depth];
    // A command that reports success with prompt levels still open is turned into a failure with
    // error 2. One that already failed or was empty keeps its result and gets no second message.
    if (b.count != 0 && result == 3) {
      mac_report_error(2, 0);
      result = 0;
    }
    if (b.deferred >= 0) {
      // Gives back the unused text's bytes with its terminator: a text of 6 characters takes 7 off
      // the length. The maximum with 0 covers a length that was cleared in the meantime.
      const int n = static_cast<int>(std::strlen(cmd_line.deferred + b.deferred)) + 1;
      s.deferred_length = std::max(0, s.deferred_length - n);
    }
  }
  if (!s.put_aside && !deferred_waits()) cmd_line.macro_feed = 1;
  if (result == 3 && cmd_neighbours.after_command) cmd_neighbours.after_command(number);
  return result;
}

// Reads and runs a transparent command while another command waits for input. A level is opened
// around the prompt and closed before the command runs, so that the command starts with a balanced
// count. REQ_LABEL means the outer prompt can go on; a failed command's result or a failed
// request's code is passed up.
int cmd_transparent_reader() {
  CMD_STATE& s = cmd_state;
  if (s.transparent_asked) {
    msg_show(13016, nullptr, 2);
    s.transparent_asked = 0;
  }
  mac_block_counter(1);
  for (;;) {
    req_reset();
    req_set_prompt(txt_load(15656));
    req_set_flags(REQ_F_COMMAND | REQ_F_NO_BLOCK);
    const int r = req_run();
    if (r == REQ_DONE) {
      mac_block_counter(0);
      return REQ_LABEL;
    }
    if (r != REQ_COMMAND) return r;
    const std::int32_t number = inp_answer.chosen_id;
    if (!(cmd_get_flags(number) & CM_TR)) {
      msg_show(13015, command_word(number), 0);
      // A command that is not transparent is refused. With typed input the line is dropped and the
      // prompt comes again; when the input comes from a macro or the start-up lines, asking again
      // would read on in the wrong place, so it breaks.
      if (cmd_check_break()) return REQ_BREAK;
      continue;
    }
    mac_block_counter(0);
    req_reset();
    const std::uint8_t outer = s.transparent_running;
    s.transparent_running = 1;
    s.transparent_asked = 0;
    const int d = cmd_run(number);
    // Must be read after cmd_run, which may set the mark, as it was cleared just before the call.
    const bool quoted = s.transparent_asked != 0;
    s.transparent_running = outer;
    if (d == 2 || d == 3) {
      if (!quoted && s.interrupted != kNone) s.resume = 1;
      return REQ_LABEL;
    }
    return d;
  }
}

// Tells whether wrong input has to end the request: 1 for a start-up line, or when the macro feed
// is on and there is a line put aside, a deferred text or a running macro. Otherwise the rest of
// the typed line is thrown away and 0 lets the caller ask again.
int cmd_check_break() {
  if (cmd_state.startup_line) return 1;
  if (cmd_line.macro_feed && (cmd_state.put_aside || deferred_waits() || macro_runs())) return 1;
  mac_input_clear(3);
  return 0;
}

// The 0 sends the loop down its failure path, while state 2 keeps cmd_end_report from showing the
// macro position and is not overwritten by cmd_end_failed.
int cmd_cancel() {
  cmd_state.state = 2;
  cmd_state.put_aside = 0;
  return 0;
}

// Counts prompt levels in the innermost block. Closing one too many is only noted in block_error.
// When the last level closes and the block has a deferred text, that text becomes the input: with
// count 2 the first close does nothing more, the second releases it.
void mac_block_counter(int open) {
  CMD_STATE& s = cmd_state;
  if (s.depth == 0) return;
  CMD_BLOCK& b = s.blocks[s.depth - 1];
  if (open) {
    ++b.count;
    return;
  }
  if (b.count == 0) {
    s.block_error = 3;
    return;
  }
  if (--b.count != 0 || b.deferred < 0) return;
  char text[sizeof cmd_line.deferred];
  std::snprintf(text, sizeof text, "%s", cmd_line.deferred + b.deferred);
  const int n = static_cast<int>(std::strlen(text)) + 1;
  // Level 3 looks at the typed line alone. If nothing but blanks is left there, the deferred text
  // can replace it without losing input.
  if (!mac_input_pending(3)) {
    std::memcpy(cmd_line.line, text, static_cast<std::size_t>(n));
    cmd_line.pc = 0;
    if (s.enter) s.deferred_done = 1;
    s.deferred_length = std::max(0, s.deferred_length - n);
    b.deferred = -1;
    if (!deferred_waits() && !s.put_aside) cmd_line.macro_feed = 1;
  } else if (macro_runs()) {
    // The line still has unread text and a macro runs: the rest is saved as the due text, which
    // mac_handler_jump queues later, and the line is emptied before the macro reads on. The
    // block's own deferred text is dropped.
    std::snprintf(s.due_text, sizeof s.due_text, "%s", cmd_line.line + cmd_line.pc);
    s.due = 1;
    cmd_line.line[0] = '\0';
    cmd_line.pc = 0;
    s.put_aside = 0;
    s.deferred_length = 0;
    b.deferred = -1;
  } else {
    msg_show(13025, text, 1);
    mac_input_clear(4);
  }
}

void mac_block_counter_if(int skip, int open) {
  if (!skip) mac_block_counter(open);
}

void mac_report_error(int code, int number) {
  msg_show(13294, nullptr, 0);
  char text[16];
  std::snprintf(text, sizeof text, "%d", number);
  msg_show(13294 + code, number ? text : nullptr, 0);
}

// Level 3 empties the typed line, level 4 the deferred texts, the line put aside and the running
// macros, and level 2 does both. Other levels change nothing.
void mac_input_clear(int level) {
  CMD_STATE& s = cmd_state;
  if (level == 3 || level == 2) {
    cmd_line.line[0] = '\0';
    cmd_line.pc = 0;
  }
  if (level == 4 || level == 2) {
    cmd_line.deferred[0] = '\0';
    s.deferred_length = 0;
    for (CMD_BLOCK& b : s.blocks) b.deferred = -1;
    s.put_aside = 0;
    macro_state.mac_else_allowed = 0;
    mac_stop_all();
  }
}

// Level 3 asks only about the typed line, level 4 only about what waits behind it, and other
// levels about both. Blanks and tabs do not count as input.
int mac_input_pending(int level) {
  const char* p = cmd_line.line + cmd_line.pc;
  while (*p == ' ' || *p == '\t') ++p;
  if (level != 4 && *p) return 1;
  if (level == 3) return 0;
  return cmd_state.put_aside || deferred_waits() || macro_runs() ? 1 : 0;
}

int mac_handler_jump(int after_error) {
  CMD_STATE& s = cmd_state;
  // The due text is queued before the handler is looked for, and even when no macro feeds, so it
  // is not lost. The mark is cleared first, which keeps it from being queued twice.
  if (s.due) {
    s.due = 0;
    if (!mac_exec_line_queue(s.due_text, nullptr)) msg_show(13027, s.due_text, 0);
  }
  if (!cmd_macro_feeds()) return 0;
  return mac_take_handler(after_error);
}

void cmd_end_report() {
  CMD_STATE& s = cmd_state;
  // The position must be asked for here, before mac_input_clear(4) below stops the macros.
  if (cmd_macro_feeds() && s.state != 2 && macro_state.mac_position_report) {
    std::int32_t number = 0;
    std::string text, path;
    if (mac_position(&number, &text, &path) && number > 0) {
      char line[512];
      std::snprintf(line, sizeof line, txt_load(5869), static_cast<int>(number), text.c_str());
      msg_show(13001, line, 0);
      msg_show(5870, path.c_str(), 0);
    }
  }
  if (cmd_neighbours.redraw_pending) cmd_neighbours.redraw_pending();
  s.state = 0;
  s.depth = 0;
  s.deferred_length = 0;
  // With a line put aside the macros and deferred texts stay, because the prompt still has to
  // return to that line on an empty answer.
  if (!s.put_aside) {
    cmd_line.macro_feed = 1;
    mac_input_clear(4);
  }
}

void cmd_end_failed() {
  if (cmd_state.state != 2) cmd_state.state = 1;
  cmd_end_report();
  mac_input_clear(3);
}

// Measures the line before building it, counting one more for each quote or backslash in the
// argument. For macro with the argument a"b and a semicolon that is 5 + 1 + 3 + 3 + 1 = 13. At
// most 256 bytes fit, so out needs 257. On failure out is untouched, and a message is shown only
// if there is an argument.
int cmd_line_build(char* out, const char* text, const char* argument, int semicolon) {
  const std::size_t text_length = std::strlen(text ? text : "");
  std::size_t needed = text_length + (semicolon ? 1 : 0);
  if (argument) {
    needed += 3 + std::strlen(argument);  // a blank and the quotes
    for (const char* p = argument; *p; ++p) needed += *p == '"' || *p == '\\';
  }
  if (needed <= kLineMax) {
    std::string line = text ? text : "";
    if (argument) {
      char quoted[TEXT_QUOTE_SIZE];
      text_quote(argument, quoted);
      line += ' ';
      line += quoted;
    }
    if (semicolon) line += ';';
    std::memcpy(out, line.c_str(), line.size() + 1);
    return 1;
  }
  if (argument) {
    const int room = 251 - static_cast<int>(text_length) - (semicolon ? 1 : 0);
    char said[512];
    std::snprintf(said, sizeof said, txt_load(13973), static_cast<int>(std::strlen(argument)), room);
    msg_show(13001, said, 0);
    std::string shown = std::string(text ? text : "") + " \"" + std::string(argument).substr(0, 120) + "\"";
    if (semicolon) shown += ';';
    msg_show(13001, shown.c_str(), 0);
  }
  return 0;
}

// Takes at most 10 lines and cuts each to 256 bytes. 0 means that the text was null or the buffer
// full; nothing is written to the journal then.
int AddStrToStartupBuffer(const char* text) {
  if (!text || g_startup.count >= kStartupLines) return 0;
  std::snprintf(g_startup.lines[g_startup.count++], kLineMax + 1, "%s", text);
  jou_append(text, 1, 0);
  jou_append(" // AddStrToStartupBuffer", 1, 0);
  return 1;
}

int mac_exec_line_queue(const char* text, const char* argument) {
  char line[kLineMax + 1];
  return cmd_line_build(line, text, argument, 0) && AddStrToStartupBuffer(line);
}

int startup_add_command(std::int32_t number, const char* argument) {
  return mac_exec_line_queue(command_word(number), argument);
}

int cmd_line_set(const char* argument, std::int32_t number) {
  char line[kLineMax + 1];
  // Built in a local buffer first, so a line that does not fit leaves the current input as it was.
  if (!cmd_line_build(line, command_word(number), argument, 1)) return 0;
  std::memcpy(cmd_line.line, line, std::strlen(line) + 1);
  cmd_line.pc = 0;
  return 1;
}

// The mark is used up by the first call, whether or not the file exists, so the disk is searched
// once. A path already in out is kept and gives 0, as does one with no room for its terminator.
int startup_file_path(std::int32_t* once, char* out, const char* file_name) {
  if (!*once) return 0;
  *once = 0;
  if (out[0]) return 0;
  const std::string path = program_file(file_name);
  if (path.size() >= APP_PATH_SIZE || !exists(path)) return 0;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return 1;
}

// Gives one line per call, in a fixed order: AutoStart.mac, the command line's macro, the queued
// lines, AutoFinish.mac, quit. Nothing is given while a macro runs, the macro feed is off or a
// session is open, so each macro finishes before the next line starts.
int startup_next_line(char* line) {
  CMD_STATE& s = cmd_state;
  if (macro_runs() || !cmd_line.macro_feed || s.session) return 0;
  bool made = false;
  if (startup_file_path(&g_autostart_once, g_autostart_path, "AutoStart.mac")) made = macro_line(line, g_autostart_path);
  // When AutoStart.mac has just given a line, this mark stays set and the command line's macro
  // follows on a later call.
  if (!made && g_macro_once) {
    g_macro_once = 0;
    const char* macro = app_command_line_files().macro;
    if (macro[0] && std::strcmp(macro, g_autostart_path) != 0) made = macro_line(line, macro);
  }
  if (made) {
    // The automatic lines go to the journal as the typed ones do.
    jou_append(line, 1, 0);
    return 1;
  }
  if (g_startup.count > 0) {
    std::snprintf(line, kLineMax + 1, "%s", g_startup.lines[0]);
    // The count is lowered inside the size: with 3 lines queued, 2 are moved down and the count
    // becomes 2; with 1 line nothing is moved.
    std::memmove(g_startup.lines[0], g_startup.lines[1], sizeof g_startup.lines[0] * (--g_startup.count));
    jou_append(line, 1, 0);
    return 1;
  }
  if (s.autofinish == 1) {
    // Moved on before the line is built, so that quit still follows on the next call if the
    // macro's line does not fit.
    s.autofinish = 2;
    if (!macro_line(line, program_file("AutoFinish.mac").c_str())) return 0;
    jou_append(line, 1, 0);
    return 1;
  }
  if (s.autofinish == 2) {
    s.autofinish = 0;
    // Clears the scene-changed flag before quit is given out, so the command finds the scene
    // marked as unchanged.
    title_mark_modified(0);
    std::snprintf(line, kLineMax + 1, "%s;", command_word(kCommandQuit));
    jou_append(line, 1, 0);
    return 1;
  }
  return 0;
}

int autofinish_arm() {
  if (g_autofinish_checked) return 0;
  g_autofinish_checked = 1;
  if (!exists(program_file("AutoFinish.mac"))) return 0;
  cmd_state.autofinish = 1;
  return 1;
}

// -1 keeps the interval and only starts the timer if it can run. A new interval stops it first, so
// that it starts afresh: from 5000 to 2000 the timer is stopped, 2000 stored and the start time
// taken again. The same interval leaves a running timer undisturbed.
int autowakeup_set(std::int32_t interval) {
  CMD_STATE& s = cmd_state;
  if (interval != -1 && interval != s.wakeup_interval) {
    autowakeup_stop();
    s.wakeup_interval = interval;
  }
  if (interval == 0) autowakeup_stop();
  if (s.wakeup_interval > 0 && !s.wakeup_off && !s.wakeup_running && exists(program_file("AutoWakeUp.mac"))) {
    s.wakeup_running = 1;
    g_wakeup_started = plat::ui().tick_count();
  }
  return s.wakeup_running;
}

void autowakeup_fire() {
  if (g_wakeup_busy || !ui_record) return;
  g_wakeup_busy = true;
  // The timer does not go on by itself after firing; the next autowakeup_set starts it again.
  autowakeup_stop();
  char line[kLineMax + 1];
  if (macro_line(line, program_file("AutoWakeUp.mac").c_str())) {
    std::snprintf(ui_record->pending_command, UI_PENDING_SIZE, "%s", line);
    ui_record->pending_flag |= 1;
  }
  g_wakeup_busy = false;
}

int title_mark_modified(int modified) {
  CMD_STATE& s = cmd_state;
  modified = modified ? 1 : 0;
  // The flag follows every call: a new scene or a save may have cleared it
  // while the title kept its mark.
  app_state.scene_changed = modified;
  if (modified == s.modified_mark) return 1;
  // The mark is -1 after a reset, so the first call always reaches the title. The ending is tested
  // before it is changed: "Plan" becomes "Plan *" once and goes back to "Plan" without losing
  // other characters.
  s.modified_mark = modified;
  std::string title = frame_host().frame_title().substr(0, 270);
  const bool marked = title.size() >= 2 && title.compare(title.size() - 2, 2, " *") == 0;
  if (modified && !marked) title += " *";
  if (!modified && marked) title.erase(title.size() - 2);
  frame_host().set_frame_title(title.c_str());
  return 1;
}

void cursor_pos_request() { g_cursor_update = true; }

void cursor_pos_update() {
  if (!g_cursor_update) return;
  // Several requests before an update lead to one tracking call. The mark is cleared before that
  // call, so a request made inside it is kept for the next update.
  g_cursor_update = false;
  int x = 0, y = 0;
  plat::ui().cursor_position(&x, &y);
  if (cmd_neighbours.cursor_track) cmd_neighbours.cursor_track(x, y);
}

int cmd_nesting_depth() { return cmd_state.nesting; }
int cmd_line_counter() { return 0; }

// An assignment shows nothing. The named and show forms print a number or a quoted string, and for
// another type its tag. Any other form prints no value, only message 13024 unless the answer is
// void.
void mac_show_answer(int form) {
  const std::uint8_t tag = inp_answer.head.tag;
  if (form == MAC_FORM_ASSIGN) return;
  if (form == MAC_FORM_NAMED || form == MAC_FORM_SHOW) {
    char text[TEXT_QUOTE_SIZE];
    if (tag == MAC_NUMBER) {
      double x = 0;
      // Copied bytewise because the answer's data is a plain buffer that need not be aligned for a
      // double.
      std::memcpy(&x, inp_answer.data, 8);
      msg_show(13001, num_text_auto(x, text), 1);
    } else if (tag == MAC_STRING) {
      text_quote(reinterpret_cast<const char*>(inp_answer.data), text);
      msg_show(13001, text, 1);
    } else {
      std::snprintf(text, sizeof text, "%d", tag);
      msg_show(13022, text, 0);
    }
    return;
  }
  if (tag != MAC_VOID) msg_show(13024, nullptr, cmd_line.macro_feed ? 3 : 1);
}
