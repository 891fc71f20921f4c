// The macro language against Lua 5.4 in the same run.
// (a) One million evaluations of an arithmetic text with built-in calls
//     through mac_eval, against Lua loading and running the same text as a
//     chunk each time (luaL_loadbuffer + lua_pcall: both read source every
//     time); and against Lua running that chunk compiled once (reported only).
// (b) One million assignment lines through the command loop (read, scanned,
//     evaluated, assigned), against Lua loading and running each line; and
//     against the line compiled once.
// Before anything is timed both sides compute once and must agree (the
// expression's value, what the lines leave in v); the run stops if not.
#include <benchmark/benchmark.h>

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/bench_main.h"
#include "bench/macro_interpreter.h"
#include "macro/eval.h"
#include "macro/line_reader.h"
#include "macro/scanner.h"

namespace {

constexpr int kCount = 1000000;
constexpr const char* kExpression = "3*sin(x)+2/7-abs(y-4)*1.5";
constexpr const char* kLuaExpression = "return 3*sin(x)+2/7-abs(y-4)*1.5";
constexpr const char* kLine = "v=v+1";

// The interpreter over the program's registry, set up once.
struct Interpreter {
  Interpreter() {
    bench_interpreter_setup();
    for (const char* s : {"x=0.5", "y=1", "v=0"}) {
      mac_interp.pc = s;
      int form = 0;
      mac_eval(&form);
    }
  }
};
Interpreter& interpreter() {
  static Interpreter i;
  return i;
}

lua_State* new_lua() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luaL_dostring(L, "x=0.5 y=1 v=0 sin=math.sin abs=math.abs");
  return L;
}

double mac_value(const char* expression) {
  mac_interp.pc = expression;
  int form = 0;
  double x = 0;
  return mac_eval(&form) && mac_get_number(mac_pop(), &x) ? x : std::nan("");
}

double lua_value(lua_State* L, const char* chunk) {
  if (luaL_loadbuffer(L, chunk, std::strlen(chunk), "c") != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) return std::nan("");
  const double x = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return x;
}

// The command loop's reader: a number of assignment lines, then the end of input.
int g_lines_left = 0;
int memory_line(const char*, const std::int32_t*, const std::int32_t*, const char*, ReqLineFn, int) {
  if (g_lines_left-- <= 0) return REQ_END;
  std::memcpy(cmd_line.line, kLine, std::strlen(kLine) + 1);
  cmd_line.pc = 0;
  return 3;
}

[[noreturn]] void fail_check(const char* what, double ours, double lua) {
  char values[80];
  std::snprintf(values, sizeof values, ": %.17g here, %.17g in Lua", ours, lua);
  bench_differ(what + std::string(values));
}

// Both sides must compute the same before their times mean anything: the
// expression's value, and what a thousand assignment lines leave in v.
void check_both_sides() {
  interpreter();
  lua_State* L = new_lua();
  const double ours = mac_value(kExpression), theirs = lua_value(L, kLuaExpression);
  if (!(std::fabs(ours - theirs) <= 1e-12 * std::fabs(theirs))) fail_check("the expression's values", ours, theirs);

  constexpr int kLines = 1000;
  const double before = mac_value("v");
  macro_seams.read_line = &memory_line;
  g_lines_left = kLines;
  mac_cmd_loop();
  macro_seams.read_line = &read_line_headless;
  for (int i = 0; i < kLines; ++i) luaL_dostring(L, kLine);
  const double added = mac_value("v") - before, lua_added = lua_value(L, "return v");
  if (added != lua_added || added != kLines) fail_check("the values the lines left", added, lua_added);
  lua_close(L);
}

void checked() {
  static const bool done = (check_both_sides(), true);
  (void)done;
}

void BM_MacEval(benchmark::State& state) {
  checked();
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kCount; ++i) {
      mac_interp.pc = kExpression;
      int form = 0;
      double x = 0;
      if (!mac_eval(&form) || !mac_get_number(mac_pop(), &x)) state.SkipWithError("evaluation failed");
      sum += x;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_MacEval)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_LuaLoadAndRun(benchmark::State& state) {
  checked();
  lua_State* L = new_lua();
  const std::size_t length = std::strlen(kLuaExpression);
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kCount; ++i) {
      if (luaL_loadbuffer(L, kLuaExpression, length, "e") != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK)
        state.SkipWithError("the chunk failed");
      sum += lua_tonumber(L, -1);
      lua_pop(L, 1);
    }
    benchmark::DoNotOptimize(sum);
  }
  lua_close(L);
}
BENCHMARK(BM_LuaLoadAndRun)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_LuaCompiledOnce(benchmark::State& state) {
  checked();
  lua_State* L = new_lua();
  luaL_loadbuffer(L, kLuaExpression, std::strlen(kLuaExpression), "e");
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kCount; ++i) {
      lua_pushvalue(L, -1);
      if (lua_pcall(L, 0, 1, 0) != LUA_OK) state.SkipWithError("the chunk failed");
      sum += lua_tonumber(L, -1);
      lua_pop(L, 1);
    }
    benchmark::DoNotOptimize(sum);
  }
  lua_close(L);
}
BENCHMARK(BM_LuaCompiledOnce)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_CommandLoopLines(benchmark::State& state) {
  checked();
  macro_seams.read_line = &memory_line;
  for (auto _ : state) {
    g_lines_left = kCount;
    mac_cmd_loop();
  }
  macro_seams.read_line = &read_line_headless;
}
BENCHMARK(BM_CommandLoopLines)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_LuaLinesLoadAndRun(benchmark::State& state) {
  checked();
  lua_State* L = new_lua();
  const std::size_t length = std::strlen(kLine);
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i)
      if (luaL_loadbuffer(L, kLine, length, "line") != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK)
        state.SkipWithError("the line failed");
  }
  lua_close(L);
}
BENCHMARK(BM_LuaLinesLoadAndRun)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_LuaLineCompiledOnce(benchmark::State& state) {
  checked();
  lua_State* L = new_lua();
  luaL_loadbuffer(L, kLine, std::strlen(kLine), "line");
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) {
      lua_pushvalue(L, -1);
      if (lua_pcall(L, 0, 0, 0) != LUA_OK) state.SkipWithError("the line failed");
    }
  }
  lua_close(L);
}
BENCHMARK(BM_LuaLineCompiledOnce)->Unit(benchmark::kMillisecond)->Repetitions(3);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"mac_eval of an expression with built-in calls / Lua load and run", "BM_MacEval/repeats:3",
                 "BM_LuaLoadAndRun/repeats:3", {}, 2}),
    bench_ratio({"mac_eval / Lua chunk compiled once", "BM_MacEval/repeats:3", "BM_LuaCompiledOnce/repeats:3"}),
    bench_ratio({"assignment lines through the command loop / Lua load and run per line",
                 "BM_CommandLoopLines/repeats:3", "BM_LuaLinesLoadAndRun/repeats:3", {}, 2}),
    bench_ratio({"command loop lines / Lua line compiled once", "BM_CommandLoopLines/repeats:3",
                 "BM_LuaLineCompiledOnce/repeats:3"}),
};

}  // namespace
