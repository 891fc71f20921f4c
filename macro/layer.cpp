#include "macro/layer.h"

#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "input/txtlist.h"
#include "frame/commands/cmdreg.h"
#include "frame/seams.h"
#include "macro/builtins.h"
#include "macro/cmdloop.h"
#include "macro/command_numbers.h"
#include "macro/control.h"
#include "macro/run.h"
#include "macro/statements.h"
#include "macro/line_reader.h"
#include "macro/value.h"
#include "platform/ui/ui.h"
#include "platform/ui/user_break.h"

namespace {


void runtime_init() {
  cmd_state_reset();
  mac_run_reset();
  mac_setup();
}

// The core's table files become text lists.
int read_text_list(BFS* stream, void* list, int dos_text, int limit) {
  auto* lines = static_cast<TXT_LIST*>(list);
  if (!txtlist_init(lines, 0)) {
    msg_show(13012, nullptr, 0);
    return 0;
  }
  int flag = limit;
  return txtlist_read(stream, lines, dos_text, &flag);
}

void runtime_release() {
  mac_run_reset();
  mac_release();
}

}  // namespace

void mac_set_core_handlers() {
  cmd_set_handler(kCommandCancel, &cmd_cancel);
  mac_control_set_handlers();
  mac_statements_set_handlers();
}

void mac_layer_init() {
  frame_seams.command_loop.builtins_register = &mac_builtins_register;
  subsystems[SUB_MACRO_RUNTIME] = {&runtime_init, &runtime_release};
  frame_seams.command_loop.run = &mac_cmd_loop;
  frame_seams.command_loop.queue_line = &mac_exec_line_queue;
  frame_seams.command_loop.offer_finish_macro = &autofinish_arm;
  read_line = &read_line_headless;
  text_list_read = &read_text_list;
  if (plat::ui().headless()) {
    // Nobody watches a message window: the lines go to the terminal and the
    // journal, and a failed macro line says where it was.
    msg_window_add_line = &headless_message_line;
    mac_position_report = 1;
    plat::user_break_install_sigint();
  } else {
    mac_position_report = 0;
  }
}
