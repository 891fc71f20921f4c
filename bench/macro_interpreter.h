// The macro interpreter over the program's command registry, set up as the
// program's start-up leaves it, for the benchmarks that run macro text.
#pragma once

#include "core/containers/macstate.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "frame/commands/vocabulary.h"
#include "frame/panels/panel_store.h"
#include "frame/registration/ui_register.h"
#include "frame/seams.h"
#include "frame/window/frame_state.h"
#include "macro/builtins.h"
#include "macro/cmdloop.h"
#include "macro/layer.h"

inline void bench_interpreter_setup() {
  text_init_tables();
  panel_store_init();
  frame_seams.command_loop.builtins_register = &mac_builtins_register;
  ui_registration_open = 1;
  vocab_register_core();
  ui_registration_open = 0;
  cmdreg_build_command_index();
  cmdreg_build_keyword_index();
  cmdreg_build_function_index();
  mac_state_create();
  mac_setup();
  cmd_state_reset();
  frame_state.command_loop_flag = 1;
}
