/*
 * Drives the debugger of a JScript engine from the test's thread while the script runs on another.
 * A typical test sets breakpoints, starts the script with run, then alternates between waiting for
 * a stop, inspecting it and resuming, until a wait brings no stop. It then calls finish, whose
 * join must come before parsed_, the script's globals or the site's errors are read, because the
 * runner thread may still be changing them. Script lines are counted from 0.
 */
#include <thread>

#include "engine_fixture.h"
#include "engines/debugger.h"

namespace {

using engine_test::EngineTest;
using scripteng::ResumeAction;
using scripteng::StopReason;

// An upper limit, generous for slow machines. Waits that are expected to run out use short limits
// of their own, 300 or 100.
constexpr int kWait = 10000;

// The script runs on a thread of its own; the test drives the debugger.
class Debugging : public EngineTest {
 protected:
  // Breakpoints that must hold from the first line are set through engine_->debugger() before this
  // call, as debugger_ is filled in here. The text is kept in a member because the thread reads it
  // after run has returned.
  void run(std::string script) {
    debugger_ = engine_->debugger();
    ASSERT_NE(debugger_, nullptr);
    script_ = std::move(script);
    runner_ = std::thread([this] { parsed_ = engine_->parse(script_); });
  }
  // May be called twice: after the first join the thread is no longer joinable, so the call from
  // TearDown does nothing.
  void finish() {
    if (runner_.joinable()) runner_.join();
  }
  void TearDown() override {
    // The runner is inside engine_->parse, so it is joined before the base class closes the
    // engine. A thread still joinable when destroyed would also end the process.
    finish();
    EngineTest::TearDown();
  }
  // Reads a global variable of the script as a property of its dispatch object. An unknown name
  // gives the Variant as constructed, not a test failure.
  plat::Variant global(const char* name) {
    plat::ComPtr<plat::IDispatch> g = engine_->script_dispatch();
    plat::DISPID id;
    plat::Variant r;
    if (SUCCEEDED(plat::dispatch_id_of(g.get(), name, &id))) plat::dispatch_call(g.get(), id, plat::DISPATCH_PROPERTYGET, {}, &r);
    return r;
  }

  scripteng::ScriptDebugger* debugger_ = nullptr;
  std::string script_;
  std::thread runner_;
  bool parsed_ = false;
};

constexpr const char* kLoop =
    "var total = 0;\n"             // 0
    "function step(n) {\n"         // 1
    "  var x = n * 2;\n"           // 2
    "  total += x;\n"              // 3
    "  return x;\n"                // 4
    "}\n"                          // 5
    "for (var i = 0; i < 3; i++) {\n"  // 6
    "  step(i);\n"                 // 7
    "}\n"                          // 8
    "var done = true;\n";          // 9

TEST_F(Debugging, BreakpointStepsEvaluationAndAssignmentInTheStoppedFrame) {
  ASSERT_TRUE(engine_->debugger()->set_breakpoint(7));
  run(kLoop);
  auto stop = debugger_->wait_stop(kWait);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->reason, StopReason::breakpoint);
  EXPECT_EQ(stop->line, 7);
  EXPECT_TRUE(debugger_->stopped());

  ASSERT_TRUE(debugger_->resume(ResumeAction::step_into));
  stop = debugger_->wait_stop(kWait);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->reason, StopReason::step);
  EXPECT_EQ(stop->line, 2);
  EXPECT_EQ(stop->function, "step");

  ASSERT_TRUE(debugger_->resume(ResumeAction::step_over));
  stop = debugger_->wait_stop(kWait);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->line, 3);  // one line on
  // Starts as true so that the check below proves a successful evaluation clears it.
  bool failed = true;
  EXPECT_EQ(debugger_->evaluate("x + 1", &failed), "1");
  EXPECT_FALSE(failed);
  // The stop is before "total += x" runs, so this pass adds 5 instead of 0, and the final total is
  // 11 instead of 6.
  EXPECT_EQ(debugger_->evaluate("x = 5", &failed), "5");
  EXPECT_EQ(debugger_->evaluate("n + '/' + x", &failed), "0/5");
  EXPECT_EQ(debugger_->evaluate("nothing.at.all", &failed).find("ReferenceError"), 0u);
  EXPECT_TRUE(failed);

  ASSERT_TRUE(debugger_->resume(ResumeAction::step_out));
  stop = debugger_->wait_stop(kWait);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->reason, StopReason::step);
  EXPECT_EQ(stop->function, "global");

  // Without this the passes with i = 1 and i = 2 would stop again and the wait below would not
  // come back empty.
  ASSERT_TRUE(debugger_->clear_breakpoint(7));
  ASSERT_TRUE(debugger_->resume(ResumeAction::go));
  EXPECT_FALSE(debugger_->wait_stop(kWait));  // the run ended
  finish();
  EXPECT_TRUE(parsed_);
  EXPECT_EQ(global("total").integer(), 5 + 2 + 4);  // the assignment held
  EXPECT_TRUE(site_.errors.empty());
}

TEST_F(Debugging, TwentyBreakpointsHold) {
  std::string script;
  for (int i = 0; i < 24; ++i) script += "hits = (typeof hits == 'number' ? hits : 0) + 1;\n";
  for (int line = 0; line < 20; ++line) ASSERT_TRUE(engine_->debugger()->set_breakpoint(line));
  run(script);
  for (int line = 0; line < 20; ++line) {
    const auto stop = debugger_->wait_stop(kWait);
    ASSERT_TRUE(stop) << line;
    EXPECT_EQ(stop->line, line);
    EXPECT_EQ(stop->reason, StopReason::breakpoint);
    ASSERT_TRUE(debugger_->resume(ResumeAction::go));
  }
  EXPECT_FALSE(debugger_->wait_stop(kWait));
  finish();
  EXPECT_EQ(global("hits").integer(), 24);
}

TEST_F(Debugging, ABreakpointSetWhileRunningStopsAndAbortEndsTheRun) {
  run("var n = 0;\n"
      "for (;;) {\n"
      "  n++;\n"
      "}\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(debugger_->set_breakpoint(2));
  // However slow the machine, the second stop comes from a pass of the loop.
  auto stop = debugger_->wait_stop(kWait);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->line, 2);
  ASSERT_TRUE(debugger_->resume(ResumeAction::go));
  stop = debugger_->wait_stop(kWait);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->line, 2);
  bool failed = true;
  // The first stop may fall in the first pass, with n still 0, but by the second stop n++ has run
  // at least once.
  EXPECT_NE(debugger_->evaluate("n", &failed), "0");
  ASSERT_TRUE(debugger_->resume(ResumeAction::abort));
  EXPECT_FALSE(debugger_->wait_stop(kWait));
  finish();
  EXPECT_FALSE(parsed_);
  EXPECT_TRUE(site_.errors.empty());  // an abort is no script error
  // Aborting through resume ends just this run, unlike the engine's abort switch, which also
  // refuses later ones.
  EXPECT_EQ(engine_->parse("var after = 1;"), true);  // the engine runs again
}

TEST_F(Debugging, AnUncaughtErrorStopsThereAndIsReportedWhenResumed) {
  run("var a = 1;\nnothing();\n");
  const auto stop = debugger_->wait_stop(kWait);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->reason, StopReason::error);
  EXPECT_EQ(stop->line, 1);
  EXPECT_NE(stop->error.find("nothing"), std::string::npos);
  // The error reaches the site after this resume; the runner is joined before the list is read.
  ASSERT_TRUE(debugger_->resume(ResumeAction::go));
  EXPECT_FALSE(debugger_->wait_stop(kWait));
  finish();
  ASSERT_EQ(site_.errors.size(), 1u);
  EXPECT_EQ(site_.errors[0].code, 5009);
}

TEST_F(Debugging, ACompilationErrorUnderTheDebuggerEndsTheParseAndIsReported) {
  run("var a = 1;\nvar = ;\n");
  // No stop comes (compiling is no run, so waiting ends with the time); the
  // client's reading lets the engine go on.
  EXPECT_FALSE(debugger_->wait_stop(300));
  finish();
  EXPECT_FALSE(parsed_);
  ASSERT_EQ(site_.errors.size(), 1u);
  EXPECT_EQ(site_.errors[0].line, 1);
}

TEST_F(Debugging, NothingToDoOnceTheEngineCloses) {
  scripteng::ScriptDebugger* d = engine_->debugger();
  // Parsed on the test's own thread, with no breakpoint to stop it, so the run is over before the
  // debugger is asked anything.
  ASSERT_TRUE(engine_->parse("var quick = 1;"));
  EXPECT_FALSE(d->wait_stop(100));
  EXPECT_FALSE(d->resume(ResumeAction::go));  // not stopped
  // Starts as false, so the check below proves that evaluating without a stopped script sets it.
  bool failed = false;
  EXPECT_EQ(d->evaluate("quick", &failed), "");
  EXPECT_TRUE(failed);
}

}  // namespace
