/*
 * Runs statements of the macro language that ask for operands through req_ask, do their work and
 * write the outcome into macro variables or the output value. The handlers pass an unexpected
 * prompt result straight back as their own in most places, and use 3 for done and 0 for failed.
 * The answer to a prompt lives in the shared inp_answer, so it has to be read before the next
 * question. Some services are reached through the function pointers in statement_neighbours.
 * Errors of an evaluated expression travel through a hook into a buffer that cmd_expression lends
 * out for the evaluation.
 */
#include "commands/statements.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "commands/readstr.h"
#include "core/alloc/alloc.h"
#include "core/app/app_record.h"
#include "core/app/appsvc.h"
#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "core/text/ftype.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "frame/window/frame_host.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "macro/cmdloop.h"
#include "macro/control.h"
#include "macro/eval.h"
#include "macro/obj_refs.h"
#include "macro/run.h"
#include "macro/scanner.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui.h"
#include "scene/undo/undo.h"
#include "ui/files/filedlg.h"
#include "ui/prompts/fileprompt.h"
#include "ui/prompts/yesno.h"

// Zero-initialised, so the service pointers start null; the code below tests a pointer before
// calling through it and reports the keyword when it is null.
STATEMENT_NEIGHBOURS statement_neighbours{};

namespace {

// The expression command's error text (kExpressionBufferSize bytes; null: none).
constexpr int kExpressionBufferSize = 256;
char* g_expression_buffer = nullptr;

constexpr std::int32_t kMacro = 37, kExpression = 167, kGet = 168, kReadstr = 201, kExecute = 165, kWait = 169;
constexpr std::int32_t kMacroMode = 1091;
constexpr std::int32_t kOem = 17624;
constexpr std::int32_t kPoint = 17307, kVector = 17277, kDistance = 17667, kAngle = 17313, kFileName = 17669,
                       kExpand = 17468;
constexpr std::int32_t kAll = 17003;
constexpr std::int32_t kTrace = 17481, kShowError = 17482, kUndo = 17007, kOn = 17031, kOff = 17032, kClear = 17082;
constexpr std::int32_t kBoth = 17902, kMaximize = 17660, kMinimize = 17661, kRestore = 17662, kWaitKey = 17953;
constexpr int kKindMacro = 3, kKindZip = 45;
constexpr int kCaptionMax = 79;
// The single-precision value nearest 1e35: a value the user did not give.
const double kMissing = static_cast<double>(1e35f);

// The registry's word of a keyword (for the message of a service not here).
const char* keyword_word(std::int32_t id) {
  const KEYWORD_RECORD* k = keyword_find(id);
  // The id is compared as well, and a record with another id gives an empty word.
  return k && k->id == id ? k->keyword : "";
}

int not_here(std::int32_t keyword) {
  msg_show(5367, keyword_word(keyword), 0);
  return 0;
}

MAC_REF answer_ref() {
  MAC_REF ref = 0;
  // The answer is raw storage; memcpy reads the reference without relying on its alignment or
  // type.
  std::memcpy(&ref, inp_answer.data, sizeof ref);
  return ref;
}

// A variable operand, given a first value: its reference, or 0 with *r the prompt's result.
MAC_REF ask_variable(int text_id, std::uint8_t tag, const void* first, int* r) {
  *r = req_ask(nullptr, nullptr, txt_load(text_id), REQ_F_VARIABLE);
  if (*r != REQ_VARIABLE) return 0;
  const MAC_REF ref = answer_ref();
  // The first value is stored at once, so the variable holds something defined even if a later
  // prompt is cancelled. If the store is refused, *r becomes 0, and a caller returning it reports
  // failure instead of REQ_VARIABLE.
  if (!mac_store_value(ref, tag, first)) {
    *r = 0;
    return 0;
  }
  return ref;
}

// Strips spaces but not tabs; null or blank text gives an empty string. For "  a b " the first
// kept index is 2 and the last is 4, so three characters remain: "a b".
std::string trimmed(const char* text) {
  std::string s = text ? text : "";
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// A point or a displacement into three variables.
int get_point(const char* caption, bool vector, bool missing_allowed) {
  const double zero = 0;
  MAC_REF refs[3];
  for (int i = 0; i < 3; ++i) {
    int r = 0;
    refs[i] = ask_variable(16231 + i, MAC_NUMBER, &zero, &r);
    if (!refs[i]) return r;
  }
  const std::int32_t word = vector ? kVector : kPoint;
  if (!statement_neighbours.point_prompt) return not_here(word);
  // The point prompt can move the current input point, which this statement must leave as it was.
  // From here to the restore the outcome is carried in result, since an early return would skip
  // the restore.
  const INP_POINT_STATE saved = inp_point_state;
  const std::uint16_t saved_word = macro_state.inp_point_word;
  double point[3] = {0, 0, 0};
  const int r = statement_neighbours.point_prompt(caption, vector ? 1 : 0, point);
  int result = 3;
  double out[3] = {kMissing, kMissing, kMissing};
  // An empty answer is taken like a given point; the coordinates are then the zeros set above
  // unless the prompt wrote others.
  if (r == 3 || r == REQ_EMPTY) {
    if (!statement_neighbours.to_coordinate_mode) {
      result = not_here(word);
    } else {
      statement_neighbours.to_coordinate_mode(point, out);
      // A displacement must not include the shift of the coordinate mode's origin, so the
      // converted origin is subtracted. If the mode adds 10 to x, a displacement of 5 converts to
      // 15 and the origin to 10, which leaves 5.
      if (vector) {
        const double origin[3] = {0, 0, 0};
        double base[3];
        statement_neighbours.to_coordinate_mode(origin, base);
        for (int i = 0; i < 3; ++i) out[i] -= base[i];
      }
    }
  } else if (!(r == REQ_DONE && missing_allowed)) {
    result = r;
  }
  inp_point_state = saved;
  macro_state.inp_point_word = saved_word;
  if (result != 3) return result;
  for (int i = 0; i < 3; ++i)
    if (!mac_store_value(refs[i], MAC_NUMBER, &out[i])) return 0;
  return 3;
}

int get_value(const char* caption, bool angle, bool missing_allowed) {
  const double zero = 0;
  int r = 0;
  const MAC_REF ref = ask_variable(16229, MAC_NUMBER, &zero, &r);
  if (!ref) return r;
  if (!statement_neighbours.value_prompt) return not_here(angle ? kAngle : kDistance);
  double value = kMissing;
  r = statement_neighbours.value_prompt(caption, angle ? 1 : 0, &value);
  if (r == REQ_DONE && missing_allowed) {
    value = kMissing;
  } else if (r != 3) {
    return r;
  } else if (angle && value != kMissing) {
    value = value * 180 / M_PI;
  }
  return mac_store_value(ref, MAC_NUMBER, &value) ? 3 : 0;
}

int get_file_name(const char* caption) {
  const std::uint32_t text_flags = REQ_F_EMPTY_STRING | REQ_F_STRING | REQ_F_LINE_EMPTY | REQ_F_COMMA_EMPTY;
  int r = req_ask(nullptr, nullptr, txt_load(16236), text_flags);
  if (r != REQ_STRING && r != REQ_EMPTY) return r;
  std::string filter = r == REQ_STRING ? req_answer_text() : "";
  if (filter.empty()) filter = "(*.*)|*.*";
  // The filter text has to end with a bar: "(*.txt)|*.txt" gets one appended, and a filter that
  // already has it is left alone.
  if (filter.back() != '|') filter += '|';
  r = req_ask(nullptr, nullptr, txt_load(16237), text_flags);
  if (r != REQ_STRING && r != REQ_EMPTY) return r;
  char path[PATH_BUFFER_SIZE] = "";
  if (r == REQ_STRING) std::snprintf(path, sizeof path, "%s", req_answer_text());
  int save = 0;
  r = req_ask_yes_no(&save, txt_load(16238), 0, 0, 0, nullptr, 0);
  if (r != 3) return r;
  const MAC_REF ref = ask_variable(16229, MAC_STRING, "", &r);
  if (!ref) return r;
  // The path buffer serves both ways, as the proposed name going in and the chosen name coming
  // out.
  const int chosen = file_dialog_filtered(filter.c_str(), 1, path, caption, save);
  if (chosen && !mac_store_value(ref, MAC_STRING, path)) return 0;
  const double number = chosen;
  // The dialog's own return value becomes the output number. When it is 0 the variable keeps its
  // empty text and the statement still ends with 3.
  return mac_store_output_value(MAC_NUMBER, &number) ? 3 : 0;
}

// The first word names a file that exists and is no program: it opens with
// the program the desktop gives its kind.
void open_documents_with_their_program(std::vector<std::string>& args) {
  if (args.empty()) return;
  // The words are in code page 1251, while the file calls below take UTF-8 names.
  const std::string native = plat::cp1251_to_utf8(args[0]);
  struct stat st {};
  // A missing path, a directory or an executable file leaves the arguments unchanged.
  if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(native.c_str(), X_OK) == 0) return;
  args.insert(args.begin(), "xdg-open");
}

}  // namespace

// Appends the answers to the shared parameter array and returns in *start where they begin. If two
// entries are there already, start is 2 and the new ones follow from index 2; a cancelled prompt
// cuts the array back to two. Returns 3 when the list is ended normally, otherwise 0 whatever the
// prompt's result was.
int macro_ask_arguments(int* dos, std::int32_t* start) {
  *dos = 0;
  *start = static_cast<std::int32_t>(mac_run.params.size());
  std::vector<std::int32_t> keys{KW_DONE, kOem, IDLIST_END};
  for (;;) {
    const int r = req_ask(keys.data(), keys.data(), txt_load(15659), REQ_F_WHOLE | REQ_F_KEYWORD);
    if (r == REQ_DONE) return 3;
    if ((r == REQ_KEYWORD && inp_answer.chosen_id == kOem) || r == REQ_WHOLE) {
      if (r == REQ_KEYWORD) *dos = 1;
      if (r == REQ_WHOLE) mac_param_append_answer();
      // After the first answer the kOem keyword is no longer offered, so it can stand only before
      // the arguments.
      keys = {KW_DONE, IDLIST_END};
      continue;
    }
    mac_run.params.resize(static_cast<std::size_t>(*start));
    return 0;
  }
}

int cmd_macro() {
  if (!cmd_line.macro_feed) {
    msg_show(13145, nullptr, 0);
    return 0;
  }
  MacOperandWait wait;
  // Read before anything is started: a macro called from a running one does not go into the recent
  // files.
  const bool running = mac_is_running() != 0;
  char path[PATH_BUFFER_SIZE] = "";
  if (app_record) std::snprintf(path, sizeof path, "%s", app_record->macro_folder);
  static const char* const kExtensions[] = {".mac", ".zip", nullptr};
  const std::string filter = ftype_filter_build1(0, kKindMacro, kKindZip, 0);
  int index = 1;
  int r = inp_file_name_prompt_simple(&index, path, txt_load(16203), kExtensions, 0, 0, filter.c_str());
  if (r != 3) return r;
  // The chosen path is kept as the starting value of the next macro prompt.
  if (app_record) std::snprintf(app_record->macro_folder, sizeof app_record->macro_folder, "%s", path);
  if (!running && app_seams.recent_files_push && ui_record && (ui_record->pending_flag & (1 | 4)))
    app_seams.recent_files_push(path, 1);
  int dos = 0;
  std::int32_t start = 0;
  r = macro_ask_arguments(&dos, &start);
  if (r != 3) return r;
  if (mac_run_file(path, start, dos)) return 3;
  // The arguments of a macro that did not start are dropped. The size test makes sure that resize
  // can only shrink the array, in case it is already at or below start.
  if (static_cast<std::int32_t>(mac_run.params.size()) > start) mac_run.params.resize(static_cast<std::size_t>(start));
  return 0;
}

int cmd_expression() {
  std::string text;
  // Paired with the call with 0 that stands on every way out of this loop.
  mac_block_counter(1);
  for (;;) {
    const int r = req_ask(nullptr, nullptr, txt_load(16196), REQ_F_STRING);
    if (r != REQ_STRING) {
      mac_block_counter(0);
      return r;
    }
    text = trimmed(req_answer_text());
    if (!text.empty()) break;
    msg_show(13275, nullptr, 0);
    // Blank text asks again, so a pending break has to be checked here to get out of the loop.
    if (cmd_check_break()) {
      mac_block_counter(0);
      return 0;
    }
  }
  mac_block_counter(0);
  const double zero = 0;
  int r = 0;
  const MAC_REF result = ask_variable(16229, MAC_NUMBER, &zero, &r);
  if (!result) return r;
  MAC_REF error = 0;
  // The error variable is optional. Without it, error stays 0 and a failed evaluation shows its
  // text as a message.
  r = req_ask(nullptr, nullptr, txt_load(16230), REQ_F_VARIABLE | REQ_F_KEYWORD);
  if (r == REQ_VARIABLE) {
    error = answer_ref();
    if (!mac_store_value(error, MAC_STRING, "")) return 0;
  } else if (r != REQ_DONE) {
    return r;
  }
  char message[256] = "";
  // The hook is shared by users of the evaluator, so the previous one is put back. The buffer is a
  // local array and is withdrawn as well, before this function can return.
  void (*saved)(const char*) = mac_interp.error_hook;
  expression_error_buffer(message);
  mac_interp.error_hook = &expression_error_hook;
  std::uint8_t tag = 0;
  std::int32_t size = 0;
  int form = 0;
  void* value = mac_eval_any(text.c_str(), &tag, &size, &form);
  // A call with null makes the hook build its text from the recorded error code, unless the
  // evaluation has already left a text in the buffer.
  if (!value) mac_call_error_hook(nullptr);
  mac_interp.error_hook = saved;
  expression_error_buffer(nullptr);
  if (value) {
    // The value belongs to this function, so it is freed after the store has read it, whether or
    // not the store worked.
    const int stored = mac_store_value(result, tag, value);
    VFree(value);
    return stored ? 3 : 0;
  }
  if (error) return mac_store_value(error, MAC_STRING, message) ? 3 : 0;
  msg_show(13001, message, 0);
  return 0;
}

int cmd_get() {
  int r = req_ask(nullptr, nullptr, txt_load(16207), REQ_F_STRING | REQ_F_EMPTY_STRING);
  if (r != REQ_STRING) {
    cmd_state.state = 2;
    return r;
  }
  const std::string caption = std::string(req_answer_text()).substr(0, kCaptionMax);
  bool missing_allowed = false;
  // Goes round once more after expand, which is then left out of the list; any other answer ends
  // the loop.
  for (;;) {
    std::vector<std::int32_t> kinds{kPoint, kVector, kDistance, kAngle, kFileName};
    if (!missing_allowed) kinds.push_back(kExpand);
    kinds.push_back(IDLIST_END);
    r = req_ask(kinds.data(), kinds.data(), txt_load(16234), REQ_F_KEYWORD);
    if (r != REQ_KEYWORD) break;
    const std::int32_t kind = inp_answer.chosen_id;
    if (kind == kExpand) {
      missing_allowed = true;
      continue;
    }
    if (kind == kPoint || kind == kVector)
      r = get_point(caption.c_str(), kind == kVector, missing_allowed);
    else if (kind == kDistance || kind == kAngle)
      r = get_value(caption.c_str(), kind == kAngle, missing_allowed);
    else
      r = get_file_name(caption.c_str());
    break;
  }
  // An outcome other than 3 also sets the command state to 2, as at the caption prompt.
  if (r != 3) cmd_state.state = 2;
  return r;
}

int cmd_execute() {
  bool both = false, wait = false;
  const std::int32_t keys[] = {kBoth, kMaximize, kMinimize, kRestore, kWaitKey, IDLIST_END};
  for (;;) {
    int r = req_ask(keys, keys, txt_load(both ? 16702 : 16224), REQ_F_STRING | REQ_F_KEYWORD);
    if (r == REQ_KEYWORD) {
      const std::int32_t id = inp_answer.chosen_id;
      if (id == kBoth) both = !both;
      if (id == kWaitKey) wait = true;
      // Restore takes back both earlier choices, the separate argument prompt and the waiting.
      if (id == kRestore) both = wait = false;
      // The show modes have no meaning for programs started here.
      continue;
    }
    if (r != REQ_STRING) return r;
    std::string text = req_answer_text();
    std::vector<std::string> args = proc_split_command_line(text.c_str());
    // In this mode the first text is the program name as a whole, so it may contain spaces: "my
    // tool" stays one word, where the normal mode would split it in two. The arguments come from a
    // second prompt, and text is extended to show the full line if the start fails.
    if (both) {
      args = {text};
      r = req_ask(nullptr, nullptr, txt_load(16703), REQ_F_STRING | REQ_F_EMPTY_STRING);
      if (r != REQ_STRING) return r;
      for (const std::string& a : proc_split_command_line(req_answer_text())) args.push_back(a);
      text += std::string(" ") + req_answer_text();
    }
    open_documents_with_their_program(args);
    bool started;
    if (wait) {
      if (!statement_neighbours.wait_run) return not_here(kWaitKey);
      // A return of -1 means not started; other values count as success. An empty command line
      // fails without a call.
      started = !args.empty() && statement_neighbours.wait_run(args) != -1;
    } else {
      started = !args.empty() && proc_start_args(args, nullptr);
    }
    if (started) return 3;
    msg_show(4209, text.c_str(), 0);
    return 0;
  }
}

int cmd_wait() {
  // Headless, or with no main window yet, there is no other application to
  // return from.
  for (;;) {
    // Events are pumped on each round so that the interface stays alive while waiting; when the
    // pump returns false the command ends with REQ_END. The short sleep below keeps the loop from
    // spinning.
    if (!plat::ui().pump_events(100)) return REQ_END;
    if (plat::ui().headless() || !plat::ui().main_window() || frame_host().active_child()) return 3;
    usleep(20000);
  }
}

namespace {

ENT_HEADER* answered_object() {
  std::int32_t reference = 0;
  std::memcpy(&reference, inp_answer.data, sizeof reference);
  return mac_ref_object(reference);
}

// After `undo on`: an optional step name, then the object the macro added
// (or `all`: every selected object) and one it takes out of the scene, made
// one step that undo takes back as a whole. The name and the objects stand on
// the statement's line: macros end `MacroMode undo on` with the line alone.
int journal_named_step() {
  int r = req_ask(nullptr, nullptr, txt_res_field(5896, 4),
                  REQ_F_STRING | REQ_F_COMMA_EMPTY | REQ_F_LINE_EMPTY | REQ_F_SEMI_EMPTY | REQ_F_END_EMPTY);
  // Nothing more on the line is a normal ending: the journal has been switched on and no step is
  // made.
  if (r == REQ_EMPTY || r == REQ_DONE) return 3;
  if (r != REQ_STRING) return r;
  const std::string name = req_answer_text();
  const std::int32_t all[] = {kAll, IDLIST_END};
  r = req_ask(all, all, txt_res_field(5896, 5), REQ_F_OBJECT | REQ_F_KEYWORD | REQ_F_END_EMPTY);
  // Resolved right away, because the question for the second object overwrites the answer.
  ENT_HEADER* added = r == REQ_OBJECT ? answered_object() : nullptr;
  if (r != REQ_OBJECT && r != REQ_KEYWORD && r != REQ_EMPTY && r != REQ_DONE) return r;
  ENT_HEADER* removed = nullptr;
  if (r == REQ_OBJECT) {
    r = req_ask(nullptr, nullptr, txt_res_field(5896, 6), REQ_F_OBJECT | REQ_F_KEYWORD | REQ_F_END_EMPTY);
    if (r == REQ_OBJECT) removed = answered_object();
    else if (r != REQ_EMPTY && r != REQ_DONE) return r;
  }
  if (added && added == removed) removed = nullptr;  // added and gone: nothing to take back
  undo_begin_named_step(name.c_str());
  if (added) {
    // REQ_KEYWORD can only stem from the answer all here: a keyword at the second object prompt
    // has already returned. The selection is chained through slot 1.
    undo_note_added(added);
  } else if (r == REQ_KEYWORD) {
    for (ENT_HEADER* e = scene_state.scene_selection.first; e;) {
      undo_note_added(e);
      lst_next_in_slot(1, e, &e);
    }
  }
  // If the object cannot be taken out, the whole step is cancelled and no partial one is
  // committed.
  if (removed && !obj_delete_from_scene(removed)) {
    undo_cancel_step();
    return 0;
  }
  undo_commit_step();
  return 3;
}

}  // namespace

int cmd_macromode() {
  const std::int32_t keys[] = {kTrace, kShowError, kUndo, IDLIST_END};
  const int r = req_ask(keys, keys, txt_res_field(5896, 0), REQ_F_KEYWORD);
  if (r != REQ_KEYWORD) return r;
  const std::int32_t id = inp_answer.chosen_id;
  if (id == kUndo) {
    const std::int32_t ways[] = {kOn, kOff, IDLIST_END};
    int w = req_ask(ways, ways, txt_res_field(5896, 3), REQ_F_KEYWORD);
    if (w != REQ_KEYWORD) return w;
    if (inp_answer.chosen_id == kOn) {
      // Started before the name is asked, so the journal is on even when the rest of the statement
      // is absent or cancelled.
      undo_start_journal();
      return journal_named_step();
    }
    const std::int32_t clear[] = {kClear, IDLIST_END};
    w = req_ask(clear, clear, txt_res_field(5896, 7), REQ_F_KEYWORD | REQ_F_SEMI_EMPTY);
    if (w != REQ_KEYWORD && w != REQ_EMPTY && w != REQ_DONE) return w;
    // The journal's previous switch.
    const double was = w == REQ_KEYWORD ? undo_free_history() : undo_stop_journal();
    return mac_store_output_value(MAC_NUMBER, &was) ? 3 : 0;
  }
  // Trace and error display share the rest of the code through this reference. The present setting
  // is the preset answer, with any non-zero value shown as 1.
  std::int32_t& setting = id == kTrace ? macro_state.mac_echo : macro_state.mac_position_report;
  int value = setting ? 1 : 0;
  const int answered = req_ask_yes_no(&value, txt_res_field(5896, id == kTrace ? 1 : 2), 0, 0, 0, nullptr, 0);
  if (answered != 3) return answered;
  // Changed after a complete answer, so a cancelled prompt keeps the old setting. The output
  // number is the new value here, whereas undo off puts out the previous one.
  setting = value;
  const double stored = value;
  return mac_store_output_value(MAC_NUMBER, &stored) ? 3 : 0;
}

void statements_set_handlers() {
  cmd_set_handler(kMacro, &cmd_macro);
  cmd_set_handler(kExpression, &cmd_expression);
  cmd_set_handler(kGet, &cmd_get);
  cmd_set_handler(kReadstr, &cmd_readstr);
  cmd_set_handler(kExecute, &cmd_execute);
  cmd_set_handler(kWait, &cmd_wait);
  cmd_set_handler(kMacroMode, &cmd_macromode);
}

// The buffer must hold at least kExpressionBufferSize bytes, the bound the hook writes with, and
// must start empty, since the hook does not overwrite a text.
void expression_error_buffer(char* buffer) { g_expression_buffer = buffer; }

void expression_error_hook(const char* text) {
  char* out = g_expression_buffer;
  // The first error text wins; later calls leave it alone. Without a buffer the hook does nothing.
  if (!out || out[0]) return;
  if (text) {
    std::snprintf(out, kExpressionBufferSize, "%s", text);
    return;
  }
  if (app_state.mac_error_code == MAC_ERR_NONE) {
    out[0] = '\0';
    return;
  }
  const int n = std::snprintf(out, kExpressionBufferSize, "%s",
                              txt_load_or_unknown(mac_error_text_id(app_state.mac_error_code))->text);
  // snprintf returns the length the full text needs, so n below 256 means it fitted. With n at 20
  // the detail has 236 bytes left, including its colon and the closing zero.
  if (app_state.mac_error_detail[0] && n >= 0 && n < kExpressionBufferSize)
    std::snprintf(out + n, static_cast<std::size_t>(kExpressionBufferSize - n), ":%s", app_state.mac_error_detail);
  // The error now lives on as text, so the recorded code is cleared.
  mac_set_error(MAC_ERR_NONE, nullptr);
}
