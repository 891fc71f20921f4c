// Vector and matrix built-ins in a macro against Lua 5.4 in the same run: a
// labelled loop of 100,000 passes that adds two vectors with addv, sums their
// dot product with scalarv, moves a matrix by the sum with otdtran and
// multiplies it by a second matrix with ohcmult, run from a macro file
// through the command loop; against Lua loading and running each statement
// from its source on every pass, as the macro does, with the same vector
// and 4x4 arithmetic written in Lua over tables of 3 and 16 numbers (row
// order); and against the loop as one Lua chunk compiled once (reported
// only). Before anything is timed each side runs its loop once and all must
// leave the same i, s and product matrix; the run stops if not.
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
#include "macro/geom_builtins.h"
#include "macro/line_reader.h"
#include "macro/matrix_builtins.h"
#include "macro/run.h"
#include "macro/statements.h"

namespace {

constexpr int kPasses = 100000;
// B doubles x, y and z and shifts x by 1: every number stays exact on both sides.
constexpr const char* kMacro =
    "global i s u c;\n"
    "defarrays p[3] q[3] r[3] a[16] b[16] c[16];\n"
    "i=0\n"
    "s=0\n"
    "p[1]=1\n"
    "p[2]=2\n"
    "p[3]=3\n"
    "q[1]=0.5\n"
    "q[2]=-1\n"
    "q[3]=2\n"
    "u=ohcunit(a)\n"
    "u=ohcunit(b)\n"
    "b[1]=2\n"
    "b[6]=2\n"
    "b[11]=2\n"
    "b[4]=1\n"
    "loop: let i=i+1\n"
    "let u=addv(p,q,r)\n"
    "let s=s+scalarv(r,q)\n"
    "let u=otdtran(a,r)\n"
    "let u=ohcmult(a,b,c)\n"
    "if i<100000 {\n"
    "goto loop\n"
    "}\n";

// The built-ins written in Lua over tables, as a Lua user would write them
// fast (no table made inside the loop); a matrix is 16 numbers in row order
// and both products put the new transform after the old one (B x A).
constexpr const char* kLuaHelpers =
    "function addv(x, y, out) out[1] = x[1] + y[1] out[2] = x[2] + y[2] out[3] = x[3] + y[3] return 1 end\n"
    "function scalarv(x, y) return x[1] * y[1] + x[2] * y[2] + x[3] * y[3] end\n"
    "function unit() return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} end\n"
    // The translation only changes the first three rows: row i gains v[i] times the last row.
    "function otdtran(m, v)\n"
    "  local v1, v2, v3 = v[1], v[2], v[3]\n"
    "  for j = 1, 4 do\n"
    "    local w = m[12 + j]\n"
    "    m[j] = m[j] + v1 * w m[4 + j] = m[4 + j] + v2 * w m[8 + j] = m[8 + j] + v3 * w\n"
    "  end\n"
    "  return 1\n"
    "end\n"
    // y x x written straight into out, x read into locals first.
    "function ohcmult(x, y, out)\n"
    "  local x1, x2, x3, x4, x5, x6, x7, x8, x9, x10, x11, x12, x13, x14, x15, x16 =\n"
    "    x[1], x[2], x[3], x[4], x[5], x[6], x[7], x[8], x[9], x[10], x[11], x[12], x[13], x[14], x[15], x[16]\n"
    "  for i = 0, 12, 4 do\n"
    "    local a, b, c, d = y[i + 1], y[i + 2], y[i + 3], y[i + 4]\n"
    "    out[i + 1] = a * x1 + b * x5 + c * x9 + d * x13 out[i + 2] = a * x2 + b * x6 + c * x10 + d * x14\n"
    "    out[i + 3] = a * x3 + b * x7 + c * x11 + d * x15 out[i + 4] = a * x4 + b * x8 + c * x12 + d * x16\n"
    "  end\n"
    "  return 1\n"
    "end\n"
    "p = {1, 2, 3} q = {0.5, -1, 2} r = {0, 0, 0} c = unit()\n"
    "b = unit() b[1] = 2 b[6] = 2 b[11] = 2 b[4] = 1";

constexpr const char* kLuaStart = "i=0 s=0 a=unit()";
constexpr const char* kLuaStatements[] = {
    "i=i+1",
    "u=addv(p,q,r)",
    "s=s+scalarv(r,q)",
    "u=otdtran(a,r)",
    "u=ohcmult(a,b,c)",
};

constexpr const char* kLuaLoop =
    "i=0 s=0 a=unit() repeat i=i+1 u=addv(p,q,r) s=s+scalarv(r,q) u=otdtran(a,r) u=ohcmult(a,b,c) "
    "until not (i<100000)";

// The interpreter over the program's registry with the statements', the
// vector and the matrix built-ins' handlers, set up once.
struct Interpreter {
  std::string path;
  Interpreter() {
    bench_interpreter_setup();
    mac_geom_builtins_install();
    mac_matrix_builtins_install();
    mac_run_reset();
    mac_control_set_handlers();
    mac_statements_set_handlers();
    path = "/tmp/ordel_macro_math_bench_" + std::to_string(getpid()) + ".mac";
    std::ofstream(path) << kMacro;
  }
  ~Interpreter() { std::remove(path.c_str()); }
};
Interpreter& interpreter() {
  static Interpreter i;
  return i;
}

bool run_macro(const Interpreter& in) { return bench_run_macro_file(in.path.c_str()); }

// Element k (1-based) of a macro array of numbers; -1 when it has none.
double macro_element(const char* name, int k) {
  MAC_ARRAY a{};
  double x = 0;
  if (!mac_get_array_arg(mac_lookup_var(name, 1, 0), &a)) return -1;
  const MAC_REF e = mac_array_elem_ptr(a, k, 0);
  return e && mac_get_number(e, &x) ? x : -1;
}

double lua_element(lua_State* L, const char* name, int k) {
  lua_getglobal(L, name);
  lua_rawgeti(L, -1, k);
  const double x = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -1;
  lua_pop(L, 2);
  return x;
}

lua_State* new_lua() {
  lua_State* L = bench_new_lua();
  if (!bench_lua_run(L, kLuaHelpers, 0)) bench_differ("the Lua helpers do not load");
  return L;
}

bool run_lua_statements(lua_State* L) {
  if (!bench_lua_run(L, kLuaStart, 0)) return false;
  for (;;) {
    for (const char* statement : kLuaStatements)
      if (!bench_lua_run(L, statement, 0)) return false;
    if (!bench_lua_run(L, "return i<100000", 1)) return false;
    const bool again = lua_toboolean(L, -1);
    lua_pop(L, 1);
    if (!again) return true;
  }
}

// i, s and the product's 16 numbers.
struct Outcome {
  double v[18];
  bool operator==(const Outcome& o) const { return std::memcmp(v, o.v, sizeof v) == 0; }
};

Outcome lua_outcome(lua_State* L) {
  Outcome o{};
  o.v[0] = bench_lua_global(L, "i");
  o.v[1] = bench_lua_global(L, "s");
  for (int k = 1; k <= 16; ++k) o.v[k + 1] = lua_element(L, "c", k);
  return o;
}

void check_all_sides() {
  const bool ran = run_macro(interpreter());
  Outcome macro{};
  macro.v[0] = bench_macro_global("i");
  macro.v[1] = bench_macro_global("s");
  for (int k = 1; k <= 16; ++k) macro.v[k + 1] = macro_element("c", k);
  lua_State* L = new_lua();
  const bool statements = run_lua_statements(L);
  const Outcome loaded = lua_outcome(L);
  const bool compiled = bench_lua_run(L, kLuaLoop, 0);
  const Outcome once = lua_outcome(L);
  lua_close(L);
  if (!ran || !statements || !compiled || macro.v[0] != kPasses || !(loaded == macro) || !(once == macro)) {
    char values[400];
    std::snprintf(values, sizeof values,
                  "macro i=%.17g s=%.17g c[4]=%.17g, Lua statements i=%.17g s=%.17g c[4]=%.17g, Lua loop "
                  "i=%.17g s=%.17g c[4]=%.17g",
                  macro.v[0], macro.v[1], macro.v[5], loaded.v[0], loaded.v[1], loaded.v[5], once.v[0], once.v[1],
                  once.v[5]);
    bench_differ(std::string("the loops: ") + values);
  }
}

void checked() {
  static const bool done = (check_all_sides(), true);
  (void)done;
}

void BM_MacroMathLoop(benchmark::State& state) {
  checked();
  const Interpreter& in = interpreter();
  bench_time_macro_loop(state, [&in] { return run_macro(in); }, kPasses);
}
BENCHMARK(BM_MacroMathLoop)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_LuaMathStatementsLoadedEachPass(benchmark::State& state) {
  checked();
  bench_time_lua_statements(state, new_lua, run_lua_statements);
}
BENCHMARK(BM_LuaMathStatementsLoadedEachPass)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_LuaMathLoopCompiledOnce(benchmark::State& state) {
  checked();
  bench_time_lua_compiled(state, new_lua, kLuaLoop);
}
BENCHMARK(BM_LuaMathLoopCompiledOnce)->Unit(benchmark::kMillisecond)->Repetitions(3);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"addv, scalarv, otdtran and ohcmult in a macro loop / Lua statements loaded each pass",
                 "BM_MacroMathLoop/repeats:3", "BM_LuaMathStatementsLoadedEachPass/repeats:3", {}, 3}),
    bench_ratio({"the macro's loop / the Lua loop compiled once", "BM_MacroMathLoop/repeats:3",
                 "BM_LuaMathLoopCompiledOnce/repeats:3"}),
};

}  // namespace
