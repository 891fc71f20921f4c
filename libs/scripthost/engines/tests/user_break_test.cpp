// The user's break reaches a running script in either language: endless
// loops and runaway backtracking end with the engine's "interrupted" error,
// which neither On Error nor catch keeps going; the break is then cleared and
// the engine runs the next text as before.
#include <chrono>
#include <thread>

#include "engine_fixture.h"
#include "engines/jscript.h"
#include "engines/vbscript/vbscript.h"
#include "platform/ui/user_break.h"

namespace {

using namespace std::chrono_literals;

// Latches the break from another thread a little after a script starts
// running. Should the script not end soon after, it is aborted, so that an
// engine deaf to the break fails the test rather than hanging it.
class BreakWhileRunning {
 public:
  explicit BreakWhileRunning(scripteng::ScriptEngine& engine)
      : thread_([&engine](std::stop_token stop) {
          while (!plat::user_break_watched()) {
            if (stop.stop_requested()) return;
            std::this_thread::yield();
          }
          std::this_thread::sleep_for(20ms);
          plat::user_break_latch();
          for (int i = 0; i < 1000 && plat::user_break_watched(); ++i) std::this_thread::sleep_for(10ms);
          if (!plat::user_break_watched() || stop.stop_requested()) return;
          if (auto* vbs = dynamic_cast<scripteng::vbs::VbsEngine*>(&engine)) vbs->abort_run();
          if (auto* js = dynamic_cast<scripteng::js::JScriptEngine*>(&engine)) js->heap_state().abort = true;
        }) {}

 private:
  std::jthread thread_;
};

struct Case {
  const char* what;
  const char* language;
  const char* text;
  const char* function;  // called from outside after the text ran, when given
};

TEST(UserBreak, EndsEndlessScriptsWithTheInterruptedErrorAndIsCleared) {
  const Case cases[] = {
      {"an empty endless loop", "JScript", "while (true) {}", nullptr},
      {"a loop whose break a catch takes", "JScript", "try { for (;;) {} } catch (e) {} for (;;) {}", nullptr},
      {"a function called from outside", "JScript", "function f() { var n = 0; for (;;) n++; }", "f"},
      {"backtracking", "JScript", "var s = ''; for (var i = 0; i < 39; i++) s += 'a'; /^(a+)+$/.test(s + 'b');",
       nullptr},
      {"an empty endless loop", "VBScript", "Do : Loop", nullptr},
      {"a loop under On Error Resume Next", "VBScript", "On Error Resume Next\r\nDo\r\n  x = x + 1\r\nLoop", nullptr},
      {"a function called from outside", "VBScript", "Function F()\r\n  While True: Wend\r\nEnd Function", "F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + ": " + c.what);
    engine_test::TestSite site;
    auto engine = scripteng::create_engine(c.language, site);
    ASSERT_TRUE(engine);
    plat::ComPtr<plat::IDispatch> global;
    plat::DISPID id = plat::DISPID_UNKNOWN;
    if (c.function != nullptr) {
      ASSERT_TRUE(engine->parse(c.text));
      global = engine->script_dispatch();
      ASSERT_EQ(plat::dispatch_id_of(global.get(), c.function, &id), S_OK);
    }
    {
      BreakWhileRunning breaker(*engine);
      plat::Variant result;
      if (c.function == nullptr) EXPECT_FALSE(engine->parse(c.text));
      else EXPECT_EQ(plat::dispatch_call(global.get(), id, plat::DISPATCH_METHOD, {}, &result), DISP_E_EXCEPTION);
    }
    ASSERT_EQ(site.errors.size(), 1u);
    EXPECT_EQ(site.errors[0].code, 18);
    EXPECT_EQ(site.errors[0].scode, static_cast<HRESULT>(0x800A0012u));
    EXPECT_EQ(site.errors[0].description, "User interrupt occurred");
    EXPECT_EQ(site.errors[0].source, std::string(c.language) + " runtime error");
    EXPECT_FALSE(plat::user_break_pending());
    EXPECT_TRUE(engine->parse(std::string(c.language) == "JScript" ? "var after = 1;" : "after = 1"));
    EXPECT_EQ(site.errors.size(), 1u);
    engine->close();
  }
}

}  // namespace
