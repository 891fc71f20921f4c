#include <chrono>
#include <future>
#include <thread>

#include "engine_fixture.h"
#include "engines/debugger.h"

namespace {

using scripteng::StopReason;

constexpr int kAbortWait = 10000;

// An endless loop in the global code and a function that never returns, for
// an evaluation that hangs.
struct AbortScript {
  const char* name;
  const char* script;
  int loop_line;     // inside the endless loop
  const char* spin;  // an expression that never ends
};
const AbortScript kAbortScripts[] = {
    {"JScript",
     "function spin() { for (;;) {} }\n"
     "var n = 0;\n"
     "for (;;) {\n"
     "  n++;\n"
     "}\n",
     3, "spin()"},
    {"VBScript",
     "Function Spin()\n"
     "  Do\n"
     "  Loop\n"
     "End Function\n"
     "n = 0\n"
     "Do\n"
     "  n = n + 1\n"
     "Loop\n",
     6, "Spin()"},
};

// Where the script is when the switch fires.
enum class When { running, stopped, evaluating };

class AbortSwitch : public ::testing::TestWithParam<std::tuple<int, When>> {
 protected:
  const AbortScript& language() const { return kAbortScripts[std::get<0>(GetParam())]; }
  void SetUp() override {
    engine_ = scripteng::create_engine(language().name, site_);
    ASSERT_TRUE(engine_);
  }
  void TearDown() override {
    if (runner_.joinable()) runner_.join();
    engine_->close();
  }

  engine_test::TestSite site_;
  std::unique_ptr<scripteng::ScriptEngine> engine_;
  std::thread runner_;
};

// The switch ends the run wherever the script is, without the debugger's
// client: even while that client waits for an evaluation that never ends.
TEST_P(AbortSwitch, EndsTheRunWithoutWaitingForTheDebuggerClient) {
  const When when = std::get<1>(GetParam());
  scripteng::ScriptDebugger* debugger = engine_->debugger();
  ASSERT_NE(debugger, nullptr);
  if (when != When::running) {
    ASSERT_TRUE(debugger->set_breakpoint(language().loop_line));
  }
  std::promise<bool> parsed;
  auto ran = parsed.get_future();
  runner_ = std::thread([&] { parsed.set_value(engine_->parse(language().script)); });

  std::future<std::pair<std::string, bool>> answer;
  if (when == When::running) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } else {
    const auto stop = debugger->wait_stop(kAbortWait);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->line, language().loop_line);
    EXPECT_EQ(stop->reason, StopReason::breakpoint);
  }
  if (when == When::evaluating) {
    answer = std::async(std::launch::async, [&] {
      bool failed = false;
      std::string value = debugger->evaluate(language().spin, &failed);
      return std::make_pair(value, failed);
    });
    // The evaluation is under way (or about to be): either way it must fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  engine_->abort_switch()->fire();

  ASSERT_EQ(ran.wait_for(std::chrono::milliseconds(kAbortWait)), std::future_status::ready) << "the run goes on";
  EXPECT_FALSE(ran.get());
  if (when == When::evaluating) {
    ASSERT_EQ(answer.wait_for(std::chrono::milliseconds(kAbortWait)), std::future_status::ready) << "the evaluation hangs";
    EXPECT_TRUE(answer.get().second);
  }
  EXPECT_TRUE(site_.errors.empty());  // an abort is no script error
  EXPECT_FALSE(debugger->wait_stop(100));
  // The switch holds for later runs of the engine.
  EXPECT_FALSE(engine_->parse(std::string(language().name) == "JScript" ? "var later = 1;\n" : "later = 1\n"));
  EXPECT_TRUE(site_.errors.empty());
}

std::string abort_case_name(const ::testing::TestParamInfo<std::tuple<int, When>>& info) {
  static const char* const kWhen[] = {"Running", "Stopped", "Evaluating"};
  return std::string(kAbortScripts[std::get<0>(info.param)].name) + kWhen[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(BothEngines, AbortSwitch,
                         ::testing::Combine(::testing::Values(0, 1),
                                            ::testing::Values(When::running, When::stopped, When::evaluating)),
                         abort_case_name);

// Fired before any run: the first run ends at once, and firing after the
// engine closed does nothing.
TEST(AbortSwitchAlone, FiredBeforeTheRunAndAfterTheClose) {
  for (const AbortScript& l : kAbortScripts) {
    engine_test::TestSite site;
    auto engine = scripteng::create_engine(l.name, site);
    ASSERT_TRUE(engine);
    const auto abort = engine->abort_switch();
    abort->fire();
    EXPECT_FALSE(engine->parse(l.script)) << l.name;
    EXPECT_TRUE(site.errors.empty()) << l.name;
    engine->close();
    engine.reset();
    abort->fire();
    EXPECT_TRUE(abort->fired());
  }
}

}  // namespace
