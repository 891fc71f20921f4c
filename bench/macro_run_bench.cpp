// A macro program against Lua 5.4 in the same run: a labelled loop of one
// million passes (let i=i+1, let s=s+i*2, if i<1000000 { goto loop }) run
// from a macro file through the command loop, against Lua loading and
// running each statement from its source on every pass, as the macro does
// (luaL_loadbuffer + lua_pcall; the jump taken on the condition chunk's
// result); and against the loop as one Lua chunk compiled once (reported only).
// Before anything is timed each side runs its loop once and all must leave the
// same i and s; the run stops if not.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/bench_main.h"
#include "bench/lua_peer.h"
#include "bench/macro_interpreter.h"
#include "macro/control.h"
#include "macro/eval.h"
#include "macro/line_reader.h"
#include "macro/run.h"
#include "macro/statements.h"

namespace {

constexpr int kPasses = 1000000;
constexpr const char* kMacro =
    "global i s;\n"
    "i=0\n"
    "s=0\n"
    "loop: let i=i+1\n"
    "let s=s+i*2\n"
    "if i<1000000 {\n"
    "goto loop\n"
    "}\n";

// The interpreter over the program's registry with the statements' handlers, set up once.
struct Interpreter {
  std::string path;
  Interpreter() {
    bench_interpreter_setup();
    mac_run_reset();
    mac_control_set_handlers();
    mac_statements_set_handlers();
    path = "/tmp/ordel_macro_run_bench_" + std::to_string(getpid()) + ".mac";
    std::ofstream(path) << kMacro;
  }
  ~Interpreter() { std::remove(path.c_str()); }
};
Interpreter& interpreter() {
  static Interpreter i;
  return i;
}

bool run_macro(const Interpreter& in) { return bench_run_macro_file(in.path.c_str()); }

// The loop with each statement loaded from its source on every pass; false when one failed.
bool run_lua_statements(lua_State* L) {
  if (!bench_lua_run(L, "i=0 s=0", 0)) return false;
  for (;;) {
    if (!bench_lua_run(L, "i=i+1", 0) || !bench_lua_run(L, "s=s+i*2", 0) ||
        !bench_lua_run(L, "return i<1000000", 1))
      return false;
    const bool again = lua_toboolean(L, -1);
    lua_pop(L, 1);
    if (!again) return true;
  }
}

constexpr const char* kLuaLoop = "i=0 s=0 repeat i=i+1 s=s+i*2 until not (i<1000000)";

// The macro and both Lua forms must end with the same i and s before their
// times mean anything.
void check_both_sides() {
  const bool ran = run_macro(interpreter());
  const double i = bench_macro_global("i"), s = bench_macro_global("s");
  lua_State* L = bench_new_lua();
  const bool statements = run_lua_statements(L);
  const double li = bench_lua_global(L, "i"), ls = bench_lua_global(L, "s");
  const bool compiled = bench_lua_run(L, kLuaLoop, 0);
  const double ci = bench_lua_global(L, "i"), cs = bench_lua_global(L, "s");
  lua_close(L);
  if (!ran || !statements || !compiled || i != kPasses || li != i || ls != s || ci != i || cs != s) {
    char values[200];
    std::snprintf(values, sizeof values, "macro i=%.17g s=%.17g, Lua statements i=%.17g s=%.17g, Lua loop i=%.17g s=%.17g",
                  i, s, li, ls, ci, cs);
    bench_differ(std::string("the loops: ") + values);
  }
}

void checked() {
  static const bool done = (check_both_sides(), true);
  (void)done;
}

void BM_MacroLoop(benchmark::State& state) {
  checked();
  const Interpreter& in = interpreter();
  bench_time_macro_loop(state, [&in] { return run_macro(in); }, kPasses);
}
BENCHMARK(BM_MacroLoop)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_LuaStatementsLoadedEachPass(benchmark::State& state) {
  checked();
  bench_time_lua_statements(state, bench_new_lua, run_lua_statements);
}
BENCHMARK(BM_LuaStatementsLoadedEachPass)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_LuaLoopCompiledOnce(benchmark::State& state) {
  checked();
  bench_time_lua_compiled(state, bench_new_lua, kLuaLoop);
}
BENCHMARK(BM_LuaLoopCompiledOnce)->Unit(benchmark::kMillisecond)->Repetitions(3);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"a macro's labelled loop through the command loop / Lua statements loaded each pass",
                 "BM_MacroLoop/repeats:3", "BM_LuaStatementsLoadedEachPass/repeats:3", {}, 3}),
    bench_ratio({"the macro's loop / the Lua loop compiled once", "BM_MacroLoop/repeats:3",
                 "BM_LuaLoopCompiledOnce/repeats:3"}),
};

}  // namespace
