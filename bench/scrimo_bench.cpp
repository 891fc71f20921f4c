// JScript and VBScript through the script host library against Lua 5.4, the
// anchor, in the same run: a loop of 10^6 passes of arithmetic (with Mod) and
// one call of a host object's method each pass (through the dispatch layer;
// Lua calls a C function), goal within 10 times the anchor for each; and a
// fresh host for each DoTalkText call against a fresh Lua state that loads and
// calls the same small chunk, goal within 8 for JScript and 3 for VBScript.
// The fresh Lua state does what the host does besides: it publishes a host
// object of nine functions, each also a global name, and splits the argument
// text. Each benchmark first checks that its answer is the anchor's.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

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

// A state with the loop's chunk and its C function.
lua_State* loop_state() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_register(L, "tick", lua_tick);
  if (luaL_dostring(L, kLuaLoop) != LUA_OK) {
    lua_close(L);
    return nullptr;
  }
  return L;
}

double lua_run(lua_State* L) {
  lua_getglobal(L, "run");
  lua_call(L, 0, 1);
  const double value = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return value;
}

// The anchor's answer for the loop, once.
double lua_loop_answer() {
  static const double answer = [] {
    lua_State* L = loop_state();
    const double value = L ? lua_run(L) : -1;
    if (L) lua_close(L);
    return value;
  }();
  return answer;
}

constexpr const char* kJsSmall = "function add(a, b) { return Number(a) + Number(b); }";
constexpr const char* kVbsSmall = "Function add(a, b)\n  add = CDbl(a) + CDbl(b)\nEnd Function\n";
constexpr const char* kLuaSmall = "function add(a, b) return tonumber(a) + tonumber(b) end";
constexpr const char* kSmallArguments = "1,2";

// The host object's members, as the fresh Lua state publishes them.
constexpr const char* kHostMembers[] = {"CreateActiveX", "QuitApp",  "Display",  "ExtCall0", "ExtCall1",
                                        "ExtCall2",      "ExtCall3", "ExtCall4", "ExtCall5"};
int lua_host_member(lua_State*) { return 0; }

// A fresh state per call, doing what a fresh host does: the host object
// "J7F" with its members also as global names, the chunk, the argument text
// split at commas (empty pieces dropped) into texts, the call.
double lua_fresh_call() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_createtable(L, 0, static_cast<int>(std::size(kHostMembers)));
  for (const char* name : kHostMembers) {
    lua_pushcfunction(L, lua_host_member);
    lua_pushvalue(L, -1);
    lua_setglobal(L, name);
    lua_setfield(L, -2, name);
  }
  lua_setglobal(L, "J7F");
  double value = -1;
  if (luaL_dostring(L, kLuaSmall) == LUA_OK) {
    lua_getglobal(L, "add");
    int count = 0;
    for (std::string_view rest = kSmallArguments; !rest.empty();) {
      const std::size_t comma = std::min(rest.find(','), rest.size());
      if (comma != 0) {
        lua_pushlstring(L, rest.data(), comma);
        ++count;
      }
      rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
    lua_call(L, count, 1);
    value = lua_tonumber(L, -1);
  }
  lua_close(L);
  return value;
}

double lua_small_answer() {
  static const double answer = lua_fresh_call();
  return answer;
}

// Calls a function of a script text through DoTalkText for every iteration,
// after checking once that it answers what the anchor does.
void talk_each_iteration(benchmark::State& state, const char* script, const char* function, const char* arguments,
                         const char* language, double anchor_answer) {
  Setup& s = Setup::get();
  if (!s.talk) {
    state.SkipWithError("libScrimo.so did not load");
    return;
  }
  plat::Variant first;
  if (s.talk(script, language, function, arguments, &first) != 1 || first.to_double().value != anchor_answer) {
    state.SkipWithError("the script's answer is not the anchor's");
    return;
  }
  for (auto _ : state) {
    plat::Variant result;
    if (s.talk(script, language, function, arguments, &result) != 1) state.SkipWithError("the script failed");
    benchmark::DoNotOptimize(result.integer());
  }
}

void BM_JScriptLoop(benchmark::State& state) {
  talk_each_iteration(state, kJsLoop, "run", nullptr, "JScript", lua_loop_answer());
}
BENCHMARK(BM_JScriptLoop)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_VBScriptLoop(benchmark::State& state) {
  talk_each_iteration(state, kVbsLoop, "run", nullptr, "VBScript", lua_loop_answer());
}
BENCHMARK(BM_VBScriptLoop)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The anchor checks its answer against the script host's (JScript's) once.
bool anchor_answer_is_the_hosts(benchmark::State& state, double answer, const char* script, const char* function,
                                const char* arguments) {
  Setup& s = Setup::get();
  plat::Variant theirs;
  if (!s.talk || s.talk(script, "JScript", function, arguments, &theirs) != 1 || theirs.to_double().value != answer) {
    state.SkipWithError("the anchor's answer is not the script host's");
    return false;
  }
  return true;
}

void BM_LuaLoop(benchmark::State& state) {
  if (!anchor_answer_is_the_hosts(state, lua_loop_answer(), kJsLoop, "run", nullptr)) return;
  lua_State* L = loop_state();
  for (auto _ : state) benchmark::DoNotOptimize(lua_run(L));
  lua_close(L);
}
BENCHMARK(BM_LuaLoop)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_FreshHostPerCall(benchmark::State& state) {
  talk_each_iteration(state, kJsSmall, "add", kSmallArguments, "JScript", lua_small_answer());
}
BENCHMARK(BM_FreshHostPerCall)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_FreshVbsHostPerCall(benchmark::State& state) {
  talk_each_iteration(state, kVbsSmall, "add", kSmallArguments, "VBScript", lua_small_answer());
}
BENCHMARK(BM_FreshVbsHostPerCall)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_FreshLuaStatePerCall(benchmark::State& state) {
  if (!anchor_answer_is_the_hosts(state, lua_small_answer(), kJsSmall, "add", kSmallArguments)) return;
  for (auto _ : state) benchmark::DoNotOptimize(lua_fresh_call());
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
