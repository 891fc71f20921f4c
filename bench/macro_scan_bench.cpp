// A macro that lists a scene of 10,000 lines into an array (scanscene) and
// then reads one attribute of each element (getattr) in a labelled loop run
// through the command loop, against Lua 5.4 walking a table of 10,000 tables
// and reading one field of each, every statement loaded from its source on
// each pass as the macro's are read; and against that Lua loop compiled once
// (goal: within 20 times). Both sides must reach the same count and sum first.
// Like for like, each Lua pass lists its table of objects into a fresh array
// first, as the macro's pass lists the scene into its array (defarrays and
// scanscene), and reads the field through that array.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/bench_main.h"
#include "bench/lua_peer.h"
#include "bench/macro_interpreter.h"
#include "geom/model/geo_work.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "macro/attr_builtins.h"
#include "macro/control.h"
#include "macro/scene_builtins.h"
#include "macro/statements.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/model/scene_model.h"

namespace {

constexpr int kObjects = 10000;
// The attribute of object k (from 1): a small cycle of values, so that the
// value list stays short.
double quantity(int k) { return k % 97 + 1; }

constexpr const char* kMacro =
    "global n i s;\n"
    "defarrays a[10000];\n"
    "n=scanscene(a)\n"
    "i=0\n"
    "s=0\n"
    "loop: let i=i+1\n"
    "let s=s+getattr(a[i],\"Qty\",0)\n"
    "if i<n {\n"
    "goto loop\n"
    "}\n";

struct ScanScene {
  std::string path;
  ScanScene() {
    bench_interpreter_setup();
    mac_run_reset();
    mac_control_set_handlers();
    mac_statements_set_handlers();
    mac_attr_builtins_install();
    mac_scene_builtins_install();
    ext_pools_init();
    geo_work_init();
    omod_build_tables();
    scene_state_init();
    blk_create_stores();
    attr_seams_install();
    const std::int32_t qty = blk_create("Qty", "Quantity", ATTR_NUMBER, 10, 3, 0, nullptr);
    for (int k = 1; k <= kObjects; ++k) {
      ENT_HEADER* e = obj_alloc(OT_LINE);
      *ent_data_as<LINE_DATA>(e) = LINE_DATA{{1.0 * k, 0, 0}, {k + 1.0, 0, 0}};
      lst_append_in_slot(0, &scene_state.scene_objects, e);
      const double x = quantity(k);
      obj_set_attr(qty, e, reinterpret_cast<const char*>(&x));
    }
    path = "/tmp/ordel_macro_scan_bench_" + std::to_string(getpid()) + ".mac";
    std::ofstream(path) << kMacro;
  }
  ~ScanScene() { std::remove(path.c_str()); }
};
ScanScene& scene() {
  static ScanScene s;
  return s;
}

// The table of tables, made once in the state.
void lua_make_table(lua_State* L) {
  bench_lua_run(L, "t={} for k=1,10000 do t[k]={Qty=k%97+1, Name='line'} end", 0);
}

// The pass's listing of the objects into a fresh array, and its count.
constexpr const char* kLuaList = "a={} n=0 for k=1,#t do n=n+1 a[n]=t[k] end";

bool run_lua_statements(lua_State* L) {
  if (!bench_lua_run(L, kLuaList, 0) || !bench_lua_run(L, "i=0 s=0", 0)) return false;
  for (;;) {
    if (!bench_lua_run(L, "i=i+1", 0) || !bench_lua_run(L, "s=s+a[i].Qty", 0) || !bench_lua_run(L, "return i<n", 1))
      return false;
    const bool again = lua_toboolean(L, -1);
    lua_pop(L, 1);
    if (!again) return true;
  }
}

constexpr const char* kLuaLoop =
    "a={} n=0 for k=1,#t do n=n+1 a[n]=t[k] end i=0 s=0 repeat i=i+1 s=s+a[i].Qty until not (i<n)";

void check_both_sides() {
  double expected = 0;
  for (int k = 1; k <= kObjects; ++k) expected += quantity(k);
  const bool ran = bench_run_macro_file(scene().path.c_str());
  const double n = bench_macro_global("n"), s = bench_macro_global("s");
  lua_State* L = bench_new_lua();
  lua_make_table(L);
  const bool statements = run_lua_statements(L);
  const double ls = bench_lua_global(L, "s");
  const bool compiled = bench_lua_run(L, kLuaLoop, 0);
  const double cs = bench_lua_global(L, "s");
  lua_close(L);
  if (!ran || !statements || !compiled || n != kObjects || s != expected || ls != s || cs != s) {
    char values[200];
    std::snprintf(values, sizeof values, "macro n=%.17g s=%.17g, Lua statements s=%.17g, Lua loop s=%.17g, sum %.17g",
                  n, s, ls, cs, expected);
    bench_differ(std::string("the scans: ") + values);
  }
}

void checked() {
  static const bool done = (check_both_sides(), true);
  (void)done;
}

void BM_MacroScanAndGetAttr(benchmark::State& state) {
  checked();
  const ScanScene& s = scene();
  for (auto _ : state) {
    if (!bench_run_macro_file(s.path.c_str())) state.SkipWithError("the macro did not start");
    if (bench_macro_global("i") != kObjects) state.SkipWithError("the loop did not run to its end");
  }
}
BENCHMARK(BM_MacroScanAndGetAttr)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_LuaTableStatementsLoadedEachPass(benchmark::State& state) {
  checked();
  lua_State* L = bench_new_lua();
  lua_make_table(L);
  for (auto _ : state)
    if (!run_lua_statements(L)) state.SkipWithError("a statement failed");
  lua_close(L);
}
BENCHMARK(BM_LuaTableStatementsLoadedEachPass)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_LuaTableLoopCompiledOnce(benchmark::State& state) {
  checked();
  lua_State* L = bench_new_lua();
  lua_make_table(L);
  luaL_loadbuffer(L, kLuaLoop, std::strlen(kLuaLoop), "loop");
  for (auto _ : state) {
    lua_pushvalue(L, -1);
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) state.SkipWithError("the loop failed");
  }
  lua_close(L);
}
BENCHMARK(BM_LuaTableLoopCompiledOnce)->Unit(benchmark::kMillisecond)->Repetitions(3);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"scanscene and getattr over 10,000 objects / Lua statements loaded each pass over a table",
                 "BM_MacroScanAndGetAttr/repeats:3", "BM_LuaTableStatementsLoadedEachPass/repeats:3", {}, 3}),
    bench_ratio({"the macro's scan / the Lua loop compiled once", "BM_MacroScanAndGetAttr/repeats:3",
                 "BM_LuaTableLoopCompiledOnce/repeats:3", {}, 20}),
};

}  // namespace
