/*
 * Connects the interpreter to the rest of the program by filling tables of function pointers.
 * mac_layer_init installs the built-in handlers and frame seams and registers runtime_init and
 * runtime_release as a subsystem; these later run mac_setup and mac_release, which fill and empty
 * the seams into the evaluator. The small functions at the top adapt the interpreter's calls to
 * the signatures those seams expect. They share the interpreter's global state and its pending
 * error.
 */
#include "macro/layer.h"

#include <algorithm>
#include <cstring>

#include "core/app/seams.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "frame/bars/progress.h"
#include "frame/commands/cmdreg.h"
#include "frame/seams.h"
#include "geom/model/o_seams.h"
#include "input/select/sel_req.h"
#include "input/txtlist.h"
#include "macro/adb_builtins.h"
#include "macro/array_builtins.h"
#include "macro/constants.h"
#include "macro/graph_builtins.h"
#include "macro/proto_builtins.h"
#include "macro/textfile_builtins.h"
#include "macro/attr_builtins.h"
#include "macro/calc_bay.h"
#include "macro/builtins.h"
#include "macro/cmdloop.h"
#include "macro/command_numbers.h"
#include "macro/control.h"
#include "macro/dll_builtins.h"
#include "macro/eval.h"
#include "macro/file_builtins.h"
#include "macro/geom_builtins.h"
#include "macro/handles.h"
#include "macro/layer_builtins.h"
#include "macro/line_reader.h"
#include "macro/matrix_builtins.h"
#include "macro/contour_builtins.h"
#include "macro/record_files.h"
#include "macro/number_builtins.h"
#include "macro/object_builtins.h"
#include "macro/ops.h"
#include "macro/obj_refs.h"
#include "macro/run.h"
#include "macro/scanner.h"
#include "macro/scene_builtins.h"
#include "macro/scratch/scratch.h"
#include "macro/scratch/scratch_builtins.h"
#include "macro/script_builtins.h"
#include "macro/statements.h"
#include "macro/store_check.h"
#include "macro/value.h"
#include "platform/gridkit/db/adoseams.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui.h"
#include "platform/ui/user_break.h"
#include "scene/objops/objops_seams.h"

namespace {

// What the core reads of the interpreter, in the shapes its seams give.
void* eval_any_for_core(const char* text, int* type, int* size, int* more) {
  // The evaluator writes to locals, so a caller may pass null for each output it does not want.
  std::uint8_t tag = 0;
  std::int32_t n = 0;
  int form = 0;
  void* value = mac_eval_any(text, &tag, &n, &form);
  if (type) *type = tag;
  if (size) *size = n;
  if (more) *more = form != 0;
  return value;
}

// Evaluates from *position and gives back a number or a text, with its tag and the position
// reached. Only the output that matches the tag is filled. On failure position and tag keep their
// old values, and a result that is neither number nor string leaves MAC_ERR_TYPE set.
int eval_typed_for_core(const char* text, int* position, int* tag, double* number, char* text_out, int text_size) {
  std::int16_t at = static_cast<std::int16_t>(*position);
  MAC_ANSWER_HEAD head{};
  char data[MAC_STRING_MAX + 1] = {};
  std::int32_t size = 0;
  if (!mac_eval_typed(text, &at, 0, 0, &head, &size, data, sizeof data)) return 0;
  if (head.tag == MAC_NUMBER) {
    // The answer arrives as raw bytes in a char buffer, so the double is copied out rather than
    // read through a cast pointer.
    std::memcpy(number, data, 8);
  } else if (head.tag == MAC_STRING) {
    // The text is cut to leave room for the terminator. With text_size 0, n is -1: nothing is
    // copied and no terminator is written.
    const int n = std::min<int>(text_size - 1, static_cast<int>(std::strlen(data)));
    std::memcpy(text_out, data, static_cast<std::size_t>(std::max(n, 0)));
    if (text_size > 0) text_out[std::max(n, 0)] = '\0';
  } else {
    mac_set_error(MAC_ERR_TYPE, nullptr);
    return 0;
  }
  *tag = head.tag;
  *position = at;
  return 1;
}

int number_for_core(const char* text, double* value, int quiet) { return mac_eval_number(text, value, quiet); }

// A database grid's formula or assignment: a failure shows in its cell, so the
// interpreter's error is dropped rather than reported later.
int eval_for_grids(const char* text, plat::Variant* out) {
  int position = 0, tag = 0;
  double number = 0;
  char value[MAC_STRING_MAX + 1] = {};
  if (!eval_typed_for_core(text, &position, &tag, &number, value, sizeof value)) {
    mac_set_error(MAC_ERR_NONE, nullptr);
    // The output variant is left as it was; the caller has only the 0 to go by.
    return 0;
  }
  *out = tag == MAC_NUMBER ? plat::Variant::from_r8(number) : plat::Variant::from_text(plat::cp1251_to_utf16(value));
  return 1;
}

// Records how full the five interpreter stores are, so that unwind_levels_for_grids can cut them
// back after an evaluation. The order of the array is a contract between the two: array1 and
// block_a go to the first unwind call, array2, block_b and array3 to the second. Without
// interpreter state the array is not written, and the unwind does nothing either.
void note_levels_for_grids(std::int32_t levels[5]) {
  if (!mac_state) return;
  levels[0] = mac_state->array1.count, levels[1] = mac_state->block_a.count;
  levels[2] = mac_state->array2.count, levels[3] = mac_state->block_b.count, levels[4] = mac_state->array3.count;
}

void unwind_levels_for_grids(const std::int32_t levels[5]) {
  if (!mac_state) return;
  mac_state_unwind2(levels[0], levels[1]);
  mac_state_unwind3(levels[2], levels[3], levels[4]);
}

// MAC_UNSET clears the variable and never reads value; other types are stored from it. A name
// without a reference answers 0.
int assign_for_core(const char* name, int type, const void* value) {
  const MAC_REF ref = mac_lookup_var(name, 0, 0);
  if (!ref) return 0;
  if (type == MAC_UNSET) return mac_clear_value(ref);
  return mac_store_value(ref, static_cast<std::uint8_t>(type), value);
}

// Success means that the lookup gave a reference; no value is stored here.
int define_for_core(const char* name) { return mac_lookup_var(name, 0, 0) != 0; }

// The core's question: keyword ids, a prompt and flags; the keyword or the number.
int ask_for_core(const int* keywords, const char* prompt, int flags, REQ_ANSWER* answer) {
  const int r = req_ask(keywords, nullptr, prompt, static_cast<std::uint32_t>(flags));
  // The keyword is copied whatever the outcome, while the number is filled only for an integer or
  // real answer and is 0 otherwise. The returned code tells the caller which of the two to read.
  if (answer) {
    answer->keyword = inp_answer.chosen_id;
    answer->number = r == REQ_INTEGER ? req_answer_short() : r == REQ_REAL ? req_answer_number() : 0;
  }
  return r;
}

void runtime_init() {
  cmd_state_reset();
  mac_run_reset();
  mac_setup();
}

// The core's table files become text lists.
int read_text_list(BFS* stream, void* list, int dos_text, int limit) {
  // The seam passes the list untyped, so the caller must hand in a TXT_LIST; it is initialised
  // here before reading.
  auto* lines = static_cast<TXT_LIST*>(list);
  if (!txtlist_init(lines, 0)) {
    msg_show(13012, nullptr, 0);
    return 0;
  }
  // The reader takes the limit by address; a local copy keeps whatever it writes there away from
  // the caller.
  int flag = limit;
  return txtlist_read(stream, lines, dos_text, &flag);
}

// A change to the model marks the scene changed and the title with it.
void mark_scene_modified() { title_mark_modified(1); }

void* ref_object_for_core(std::int32_t reference) { return mac_ref_object(reference); }

void runtime_release() {
  mac_run_reset();
  mac_release();
}

}  // namespace

void mac_setup() {
  // Closes whatever an earlier set-up left open before the interpreter record is replaced.
  mac_handles_reset();
  // The whole record is emptied, so this has to come before the error hook is set on it; the other
  // order would lose the hook.
  mac_interp = MAC_INTERP{};
  mac_values_setup();
  mac_ops_setup();
  mac_interp.error_hook = &mac_error_report;
  mac_builtin_sort_index();
  app_seams.mac_eval_any_arg = &eval_any_for_core;
  app_seams.mac_eval_typed_arg = &eval_typed_for_core;
  app_seams.mac_eval_number_arg = &number_for_core;
  app_seams.mac_assign_var = &assign_for_core;
  app_seams.mac_define_var = &define_for_core;
  app_seams.mac_ref_object = &ref_object_for_core;
  app_seams.mac_raise_error = &mac_raise_flagged_error;
  app_seams.req_prompt = &ask_for_core;
  gridkit::db::adogrid_seams.evaluate = &eval_for_grids;
  gridkit::db::adogrid_seams.note_levels = &note_levels_for_grids;
  gridkit::db::adogrid_seams.unwind_levels = &unwind_levels_for_grids;
  gridkit::db::adogrid_seams.text = &txt_lang_string;
}

void mac_release() {
  scratch_free_all();
  mac_close_record_files();
  mac_close_handles();
  mac_number_builtins_shutdown();
  mac_builtins_free();
  mac_builtin_handlers_restore();
  // Undoes the seams that mac_setup filled. A seam added there needs its line here too, or the
  // core would keep a pointer into a released interpreter.
  app_seams.mac_eval_any_arg = nullptr;
  app_seams.mac_eval_typed_arg = nullptr;
  app_seams.mac_eval_number_arg = nullptr;
  app_seams.mac_assign_var = nullptr;
  app_seams.mac_define_var = nullptr;
  app_seams.mac_ref_object = nullptr;
  app_seams.mac_raise_error = nullptr;
  app_seams.req_prompt = nullptr;
  // Replacing the whole structure clears the evaluation, level and text seams at once.
  gridkit::db::adogrid_seams = {};
}

void mac_set_core_handlers() {
  cmd_set_handler(kCommandCancel, &cmd_cancel);
  mac_control_set_handlers();
  mac_statements_set_handlers();
  mac_record_files_set_handlers();
  mac_dll_set_handlers();
  mac_script_set_handlers();
  mac_scratch_set_handlers();
}

void mac_layer_init() {
  mac_number_builtins_install();
  // Only the function is stored; the built-ins are registered when the frame calls it.
  frame_seams.command_loop.builtins_register = &mac_builtins_register;
  mac_file_builtins_install();
  mac_scratch_builtins_install();
  adb_builtins_set_handler();
  mac_layer_builtins_install();
  mac_attr_builtins_install();
  mac_scene_builtins_install();
  mac_calc_bay_install();
  mac_store_check_install();
  mac_geom_builtins_install();
  mac_object_builtins_install();
  mac_matrix_builtins_install();
  mac_contour_builtins_install();
  mac_array_builtins_install();
  mac_graph_builtins_install();
  mac_constants_install();
  mac_proto_builtins_install();
  mac_textfile_builtins_install();
  // Nothing in this function starts the interpreter: the core calls the first of the pair at
  // start-up and the second at shutdown.
  subsystems[SUB_MACRO_RUNTIME] = {&runtime_init, &runtime_release};
  frame_seams.scene.scratch_set_delete_one = &scratch_delete_oldest;
  frame_seams.command_loop.run = &mac_cmd_loop;
  model_seams.mark_modified = &mark_scene_modified;
  // The command is read at each call, so the selection code sees the one running then and not the
  // one at start-up.
  sel_seams.sel_running_command = [] { return cmd_state.current; };
  cmd_neighbours.wait_start = [](const char* name) { progress_wait_start(name, 0); };
  cmd_neighbours.wait_redraw = [] { progress_wait_draw(0); };
  cmd_neighbours.wait_stop = [] { progress_wait_stop(0); };
  frame_seams.command_loop.queue_line = &mac_exec_line_queue;
  frame_seams.command_loop.offer_finish_macro = &autofinish_arm;
  frame_seams.command_loop.input_ended = &read_line_input_ended;
  frame_seams.menuid.loop_at_prompt = &read_line_at_prompt;
  frame_seams.menuid.timing_command = &mac_builtin_timing_command;
  frame_seams.menuid.switch_on = &mac_builtin_switch_on;
  app_seams.text_list_read = &read_text_list;
  // Variables referring to an object follow it out of the scene and back.
  objops_seams.obj_change_event = [](ENT_HEADER* object, int code) {
    obj_tree_retag_refs(object, static_cast<std::uint8_t>(code));
  };
  // Decided once, during this call; a main window made later does not change the choice here.
  if (plat::ui().headless() || !plat::ui().main_window()) {
    // Nobody watches a message window (headless, or Qt with no main window
    // yet): the lines go to the terminal and the journal, and a failed macro
    // line says where it was.
    msg_seams.msg_window_add_line = &headless_message_line;
    macro_state.mac_position_report = 1;
    // SIGINT, which Ctrl+C sends from a terminal, becomes the way to break off a macro when there
    // is no window to do it from.
    plat::user_break_install_sigint();
  } else {
    macro_state.mac_position_report = 0;
  }
}
