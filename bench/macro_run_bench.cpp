// A macro program against Lua 5.4 in the same run: a labelled loop of one
// million passes (let i=i+1, let s=s+i*2, if i<1000000 { goto loop }) run
// from a macro file through the command loop, against Lua loading and
// running each statement from its source on every pass, as the macro does
// (luaL_loadbuffer + lua_pcall; the jump taken on the condition chunk's
// result); and against the loop as one Lua chunk compiled once (reported only).
// Before anything is timed each side runs its loop once and all must leave the
// same i and s; the run stops if not.
#include <benchmark/benchmark.h>

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/bench_main.h"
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

int no_more_input(const char*, const std::int32_t*, const std::int32_t*, const char*, ReqLineFn, int) {
  return REQ_END;
}

double global_number(const char* name) {
  double x = 0;
  return mac_get_number(mac_lookup_var(name, 1, 0), &x) ? x : -1;
}

// One run of the macro through the command loop; false when it did not start.
bool run_macro(const Interpreter& in) {
  read_line = &no_more_input;
  const bool started = mac_run_file(in.path.c_str(), 0, 0);
  if (started) mac_cmd_loop();
  read_line = &read_line_headless;
  return started;
}

lua_State* new_lua() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  return L;
}

bool run_source(lua_State* L, const char* text, int results) {
  return luaL_loadbuffer(L, text, std::strlen(text), "s") == LUA_OK && lua_pcall(L, 0, results, 0) == LUA_OK;
}

// The loop with each statement loaded from its source on every pass; false when one failed.
bool run_lua_statements(lua_State* L) {
  if (!run_source(L, "i=0 s=0", 0)) return false;
  for (;;) {
    if (!run_source(L, "i=i+1", 0) || !run_source(L, "s=s+i*2", 0) || !run_source(L, "return i<1000000", 1))
      return false;
    const bool again = lua_toboolean(L, -1);
    lua_pop(L, 1);
    if (!again) return true;
  }
}

constexpr const char* kLuaLoop = "i=0 s=0 repeat i=i+1 s=s+i*2 until not (i<1000000)";

double lua_global(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  const double x = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -1;
  lua_pop(L, 1);
  return x;
}

// The macro and both Lua forms must end with the same i and s before their
// times mean anything.
void check_both_sides() {
  const bool ran = run_macro(interpreter());
  const double i = global_number("i"), s = global_number("s");
  lua_State* L = new_lua();
  const bool statements = run_lua_statements(L);
  const double li = lua_global(L, "i"), ls = lua_global(L, "s");
  const bool compiled = run_source(L, kLuaLoop, 0);
  const double ci = lua_global(L, "i"), cs = lua_global(L, "s");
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
  for (auto _ : state) {
    if (!run_macro(in)) state.SkipWithError("the macro did not start");
    if (global_number("i") != kPasses) state.SkipWithError("the loop did not run to its end");
  }
}
BENCHMARK(BM_MacroLoop)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_LuaStatementsLoadedEachPass(benchmark::State& state) {
  checked();
  lua_State* L = new_lua();
  for (auto _ : state)
    if (!run_lua_statements(L)) state.SkipWithError("a statement failed");
  lua_close(L);
}
BENCHMARK(BM_LuaStatementsLoadedEachPass)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_LuaLoopCompiledOnce(benchmark::State& state) {
  checked();
  lua_State* L = new_lua();
  luaL_loadbuffer(L, kLuaLoop, std::strlen(kLuaLoop), "loop");
  for (auto _ : state) {
    lua_pushvalue(L, -1);
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) state.SkipWithError("the loop failed");
  }
  lua_close(L);
}
BENCHMARK(BM_LuaLoopCompiledOnce)->Unit(benchmark::kMillisecond)->Repetitions(3);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"a macro's labelled loop through the command loop / Lua statements loaded each pass",
                 "BM_MacroLoop/repeats:3", "BM_LuaStatementsLoadedEachPass/repeats:3", {}, 3}),
    bench_ratio({"the macro's loop / the Lua loop compiled once", "BM_MacroLoop/repeats:3",
                 "BM_LuaLoopCompiledOnce/repeats:3"}),
};

}  // namespace
