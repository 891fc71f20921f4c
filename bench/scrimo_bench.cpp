// JScript and VBScript through the script host library against Lua 5.4, the
// anchor, in the same run: a loop of 10^6 passes of arithmetic (with Mod) and
// one call of a host object's method each pass (through the dispatch layer;
// Lua calls a C function), goal within 10 times the anchor for each; and a
// fresh host for each DoTalkText call against a fresh Lua state that loads and
// calls the same small chunk, goal within 8 for JScript and 3 for VBScript.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "bench/bench_main.h"
#include "platform/com/classes.h"
#include "platform/com/table_dispatch.h"
#include "platform/files/paths.h"
#include "platform/libraries/dynlib.h"
#include "platform/settings/registry.h"
#include "platform/ui/ui_headless.h"
#include "scrimo/scrimo.h"

namespace {

constexpr plat::CLSID kTickClass{0xBE7C0001, 0x5C21, 0x4D0A, {0x90, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}};
constexpr int kModulus = 1000003;

// The host object the loop calls: Tick(s) = (s + 1) mod 1000003.
class Tick final : public plat::TableDispatch {
 public:
  Tick() : TableDispatch(kTickClass, {{"Tick", 1, plat::MemberKind::method, 1}}) {}

 protected:
  HRESULT invoke_member(const plat::Member&, std::uint16_t, plat::DISPPARAMS& p, plat::Variant* result,
                        plat::EXCEPINFO*, std::uint32_t*) override {
    const auto s = p.rgvarg[0].to_int32();
    if (!s) return s.hr;
    if (result) *result = plat::Variant::from_i4((s.value + 1) % kModulus);
    return S_OK;
  }
};

class TickFactory final : public plat::FixedClassFactory {
 protected:
  plat::IUnknown* make() override { return new Tick; }
};

// The library bound as the program binds it, the test class registered in a
// registry file of its own.
struct Setup {
  plat::DynLib lib;
  DoTalkTextProc talk = nullptr;
  TickFactory factory;
  std::string folder;

  static Setup& get() {
    static Setup s;
    return s;
  }
  Setup() {
    char pattern[] = "/tmp/scrimo_bench_XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder = pattern;
    plat::set_registry_file(folder + "/registry.reg");
    plat::headless_ui().set_echo_to_stderr(false);
    plat::set_program_folder(SCRIMO_BENCH_PROGRAM_DIR);
    lib = plat::DynLib::load("Scrimo.dll");
    talk = lib.function<DoTalkTextProc>("DoTalkText");
    std::uint32_t cookie = 0;
    plat::register_class("Bench.Tick", kTickClass, "");
    plat::CoRegisterClassObject(kTickClass, &factory, plat::CLSCTX_LOCAL_SERVER, &cookie);
  }
  ~Setup() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
};

constexpr const char* kJsLoop =
    "function run() {\n"
    "  var t = CreateActiveX('Bench.Tick'), s = 0;\n"
    "  for (var i = 0; i < 1000000; i++) { s = (s + i * 3) % 1000003; s = t.Tick(s); }\n"
    "  return s;\n"
    "}\n";

constexpr const char* kLuaLoop =
    "function run()\n"
    "  local s = 0\n"
    "  for i = 0, 999999 do s = (s + i * 3) % 1000003; s = tick(s) end\n"
    "  return s\n"
    "end\n";

int lua_tick(lua_State* L) {
  lua_pushinteger(L, (luaL_checkinteger(L, 1) + 1) % kModulus);
  return 1;
}

constexpr const char* kVbsLoop =
    "Function run()\n"
    "  Dim t, s, i\n"
    "  Set t = CreateActiveX(\"Bench.Tick\")\n"
    "  s = 0\n"
    "  For i = 0 To 999999\n"
    "    s = (s + i * 3) Mod 1000003\n"
    "    s = t.Tick(s)\n"
    "  Next\n"
    "  run = s\n"
    "End Function\n";

// Calls a function of a script text through DoTalkText for every iteration.
void talk_each_iteration(benchmark::State& state, const char* script, const char* function, const char* arguments,
                         const char* language = "JScript") {
  Setup& s = Setup::get();
  if (!s.talk) {
    state.SkipWithError("libScrimo.so did not load");
    return;
  }
  for (auto _ : state) {
    plat::Variant result;
    if (s.talk(script, language, function, arguments, &result) != 1) state.SkipWithError("the script failed");
    benchmark::DoNotOptimize(result.integer());
  }
}

void BM_JScriptLoop(benchmark::State& state) { talk_each_iteration(state, kJsLoop, "run", nullptr); }
BENCHMARK(BM_JScriptLoop)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_VBScriptLoop(benchmark::State& state) { talk_each_iteration(state, kVbsLoop, "run", nullptr, "VBScript"); }
BENCHMARK(BM_VBScriptLoop)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_LuaLoop(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_register(L, "tick", lua_tick);
  if (luaL_dostring(L, kLuaLoop) != LUA_OK) state.SkipWithError("the chunk failed");
  for (auto _ : state) {
    lua_getglobal(L, "run");
    lua_call(L, 0, 1);
    benchmark::DoNotOptimize(lua_tointeger(L, -1));
    lua_pop(L, 1);
  }
  lua_close(L);
}
BENCHMARK(BM_LuaLoop)->Unit(benchmark::kMillisecond)->Repetitions(5);

constexpr const char* kJsSmall = "function add(a, b) { return Number(a) + Number(b); }";
constexpr const char* kLuaSmall = "function add(a, b) return tonumber(a) + tonumber(b) end";

void BM_FreshHostPerCall(benchmark::State& state) { talk_each_iteration(state, kJsSmall, "add", "1,2"); }
BENCHMARK(BM_FreshHostPerCall)->Unit(benchmark::kMicrosecond)->Repetitions(5);

constexpr const char* kVbsSmall = "Function add(a, b)\n  add = CDbl(a) + CDbl(b)\nEnd Function\n";

void BM_FreshVbsHostPerCall(benchmark::State& state) { talk_each_iteration(state, kVbsSmall, "add", "1,2", "VBScript"); }
BENCHMARK(BM_FreshVbsHostPerCall)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_FreshLuaStatePerCall(benchmark::State& state) {
  for (auto _ : state) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, kLuaSmall);
    lua_getglobal(L, "add");
    lua_pushstring(L, "1");
    lua_pushstring(L, "2");
    lua_call(L, 2, 1);
    benchmark::DoNotOptimize(lua_tointeger(L, -1));
    lua_close(L);
  }
}
BENCHMARK(BM_FreshLuaStatePerCall)->Unit(benchmark::kMicrosecond)->Repetitions(5);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"JScript loop with host calls / Lua loop with C calls", "BM_JScriptLoop/repeats:5", "BM_LuaLoop/repeats:5", {}, 10}),
    bench_ratio({"fresh host per DoTalkText / fresh Lua state per call", "BM_FreshHostPerCall/repeats:5",
                 "BM_FreshLuaStatePerCall/repeats:5", {}, 8}),
    bench_ratio({"VBScript loop with host calls / Lua loop with C calls", "BM_VBScriptLoop/repeats:5",
                 "BM_LuaLoop/repeats:5", {}, 10}),
    bench_ratio({"fresh VBScript host per DoTalkText / fresh Lua state per call", "BM_FreshVbsHostPerCall/repeats:5",
                 "BM_FreshLuaStatePerCall/repeats:5", {}, 3}),
};

}  // namespace
