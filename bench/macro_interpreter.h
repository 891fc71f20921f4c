// The macro interpreter over the program's command registry, set up as the
// program's start-up leaves it, for the benchmarks that run macro text.
#pragma once

#include <benchmark/benchmark.h>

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
#include "macro/line_reader.h"
#include "macro/run.h"
#include "macro/scanner.h"
#include "macro/value.h"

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

// A macro file run through the command loop with no terminal input behind it;
// false when it did not start.
inline int bench_no_more_input(const char*, const std::int32_t*, const std::int32_t*, const char*, ReqLineFn, int) {
  return REQ_END;
}
inline bool bench_run_macro_file(const char* path) {
  macro_seams.read_line = &bench_no_more_input;
  const bool started = mac_run_file(path, 0, 0);
  if (started) mac_cmd_loop();
  macro_seams.read_line = &read_line_headless;
  return started;
}

// A global number of the macro; -1 when it has none.
inline double bench_macro_global(const char* name) {
  double x = 0;
  return mac_get_number(mac_lookup_var(name, 1, 0), &x) ? x : -1;
}

// The timed loop of a macro benchmark: the macro file run through the command
// loop; its global i must reach passes.
template <typename RunMacro>
void bench_time_macro_loop(benchmark::State& state, RunMacro run_macro, double passes) {
  for (auto _ : state) {
    if (!run_macro()) state.SkipWithError("the macro did not start");
    if (bench_macro_global("i") != passes) state.SkipWithError("the loop did not run to its end");
  }
}
