// The number built-ins in a macro against Lua 5.4 in the same run: a labelled
// loop of 100,000 passes that sums round to a step, fmod and sgn and searches
// a ten-element array with FindInArray, run from a macro file through the
// command loop; against Lua loading and running each statement from its
// source on every pass, as the macro does, with math.floor and math.fmod and a
// sign and a linear search over a table written in Lua; and against the loop
// as one Lua chunk compiled once (goal: within 10 times). Before anything is timed
// each side runs its loop once and all must leave the same i, s and k; the
// run stops if not.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/bench_main.h"
#include "bench/lua_peer.h"
#include "bench/macro_interpreter.h"
#include "macro/control.h"
#include "macro/line_reader.h"
#include "macro/number_builtins.h"
#include "macro/run.h"
#include "macro/statements.h"

namespace {

constexpr int kPasses = 100000;
constexpr const char* kMacro =
    "global i s k;\n"
    "defarrays a[10];\n"
    "i=0\n"
    "s=0\n"
    "k=0\n"
    "fill: let i=i+1\n"
    "a[i]=i\n"
    "if i<10 {\n"
    "goto fill\n"
    "}\n"
    "i=0\n"
    "loop: let i=i+1\n"
    "let s=s+round(i*0.37,0.5)+fmod(i,7)+sgn(i-50000)\n"
    "let k=k+FindInArray(a,fmod(i,10)+1)\n"
    "if i<100000 {\n"
    "goto loop\n"
    "}\n";

// What Lua has no function for, written in Lua over a table.
constexpr const char* kLuaHelpers =
    "function sgn(x) if x < 0 then return -1 elseif x > 0 then return 1 else return 0 end end\n"
    "function find(t, v) for j = 1, #t do if t[j] == v then return j end end return 0 end\n"
    "function round(x, step) local s = math.abs(step) return math.floor(x / s + 0.5) * s end\n"
    "a = {} for j = 1, 10 do a[j] = j end";

constexpr const char* kLuaStatements[] = {
    "i=i+1",
    "s=s+round(i*0.37,0.5)+math.fmod(i,7)+sgn(i-50000)",
    "k=k+find(a,math.fmod(i,10)+1)",
};

constexpr const char* kLuaLoop =
    "i=0 s=0 k=0 repeat i=i+1 s=s+round(i*0.37,0.5)+math.fmod(i,7)+sgn(i-50000) "
    "k=k+find(a,math.fmod(i,10)+1) until not (i<100000)";

// The interpreter over the program's registry with the statements' and the
// number built-ins' handlers, set up once.
struct Interpreter {
  std::string path;
  Interpreter() {
    mac_number_builtins_install();
    bench_interpreter_setup();
    mac_run_reset();
    mac_control_set_handlers();
    mac_statements_set_handlers();
    path = "/tmp/ordel_macro_numbers_bench_" + std::to_string(getpid()) + ".mac";
    std::ofstream(path) << kMacro;
  }
  ~Interpreter() { std::remove(path.c_str()); }
};
Interpreter& interpreter() {
  static Interpreter i;
  return i;
}

bool run_macro(const Interpreter& in) { return bench_run_macro_file(in.path.c_str()); }

lua_State* new_lua() {
  lua_State* L = bench_new_lua();
  if (!bench_lua_run(L, kLuaHelpers, 0)) bench_differ("the Lua helpers do not load");
  return L;
}

bool run_lua_statements(lua_State* L) {
  if (!bench_lua_run(L, "i=0 s=0 k=0", 0)) return false;
  for (;;) {
    for (const char* statement : kLuaStatements)
      if (!bench_lua_run(L, statement, 0)) return false;
    if (!bench_lua_run(L, "return i<100000", 1)) return false;
    const bool again = lua_toboolean(L, -1);
    lua_pop(L, 1);
    if (!again) return true;
  }
}

void check_all_sides() {
  const bool ran = run_macro(interpreter());
  const double i = bench_macro_global("i"), s = bench_macro_global("s"), k = bench_macro_global("k");
  lua_State* L = new_lua();
  const bool statements = run_lua_statements(L);
  const double li = bench_lua_global(L, "i"), ls = bench_lua_global(L, "s"), lk = bench_lua_global(L, "k");
  const bool compiled = bench_lua_run(L, kLuaLoop, 0);
  const double ci = bench_lua_global(L, "i"), cs = bench_lua_global(L, "s"), ck = bench_lua_global(L, "k");
  lua_close(L);
  if (!ran || !statements || !compiled || i != kPasses || li != i || ls != s || lk != k || ci != i || cs != s ||
      ck != k) {
    char values[300];
    std::snprintf(values, sizeof values,
                  "macro i=%.17g s=%.17g k=%.17g, Lua statements i=%.17g s=%.17g k=%.17g, Lua loop i=%.17g "
                  "s=%.17g k=%.17g",
                  i, s, k, li, ls, lk, ci, cs, ck);
    bench_differ(std::string("the loops: ") + values);
  }
}

void checked() {
  static const bool done = (check_all_sides(), true);
  (void)done;
}

void BM_MacroNumbersLoop(benchmark::State& state) {
  checked();
  const Interpreter& in = interpreter();
  bench_time_macro_loop(state, [&in] { return run_macro(in); }, kPasses);
}
BENCHMARK(BM_MacroNumbersLoop)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_LuaNumbersStatementsLoadedEachPass(benchmark::State& state) {
  checked();
  bench_time_lua_statements(state, new_lua, run_lua_statements);
}
BENCHMARK(BM_LuaNumbersStatementsLoadedEachPass)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_LuaNumbersLoopCompiledOnce(benchmark::State& state) {
  checked();
  bench_time_lua_compiled(state, new_lua, kLuaLoop);
}
BENCHMARK(BM_LuaNumbersLoopCompiledOnce)->Unit(benchmark::kMillisecond)->Repetitions(3);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"round, fmod, sgn and FindInArray in a macro loop / Lua statements loaded each pass",
                 "BM_MacroNumbersLoop/repeats:3", "BM_LuaNumbersStatementsLoadedEachPass/repeats:3", {}, 3}),
    bench_ratio({"the macro's loop / the Lua loop compiled once", "BM_MacroNumbersLoop/repeats:3",
                 "BM_LuaNumbersLoopCompiledOnce/repeats:3", {}, 10}),
};

}  // namespace
