/*
 * Debugs VBScript from two threads: run() parses the script on a thread of its own, while the test
 * waits for stops, evaluates and resumes. wait_stop gives an empty result once the run has ended,
 * which is how the tests tell a finished script from a stopped one. finish() joins the thread and
 * has to come before parsed_, the script's globals or the reported errors are read. Breakpoints
 * meant for the first pass are set before run(), and lines count from 0.
 */
#include <thread>

#include "engines/debugger.h"
#include "engines/vbscript/vbs_debugger.h"
#include "vbs_fixture.h"

namespace {

using scripteng::ResumeAction;
using scripteng::StopReason;
using vbs_test::VbsTest;

constexpr int kVbsWait = 10000;

// The script runs on a thread of its own; the test drives the debugger.
class VbsDebugging : public VbsTest {
 protected:
  void run(std::string script) {
    debugger_ = engine_->debugger();
    ASSERT_NE(debugger_, nullptr);
    // Kept in a member because the new thread still reads the text after run() has returned.
    script_ = std::move(script);
    runner_ = std::thread([this] { parsed_ = engine_->parse(script_); });
  }
  void finish() {
    // Returns only when parse does, so the last stop must have been resumed before. The joinable
    // check lets TearDown call this again after a test already did.
    if (runner_.joinable()) runner_.join();
  }
  void TearDown() override {
    // Joined before the base class shuts down, so the engine isn't taken away from a running
    // parse.
    finish();
    VbsTest::TearDown();
  }

  scripteng::ScriptDebugger* debugger_ = nullptr;
  std::string script_;
  std::thread runner_;
  bool parsed_ = false;
};

// Left alone, the three passes add 0, 2 and 4 to total, which makes 6.
constexpr const char* kVbsLoop =
    "total = 0\n"                  // 0
    "Function Stp(n)\n"            // 1
    "  x = n * 2\n"                // 2
    "  total = total + x\n"        // 3
    "  Stp = x\n"                  // 4
    "End Function\n"               // 5
    "For i = 0 To 2\n"             // 6
    "  Stp i\n"                    // 7
    "Next\n"                       // 8
    "done = True\n";               // 9

TEST_F(VbsDebugging, BreakpointStepsEvaluationAndAssignmentInTheStoppedFrame) {
  ASSERT_TRUE(engine_->debugger()->set_breakpoint(7));
  run(kVbsLoop);
  auto stop = debugger_->wait_stop(kVbsWait);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->reason, StopReason::breakpoint);
  EXPECT_EQ(stop->line, 7);
  EXPECT_EQ(stop->function, "global");
  EXPECT_TRUE(debugger_->stopped());

  ASSERT_TRUE(debugger_->resume(ResumeAction::step_into));
  stop = debugger_->wait_stop(kVbsWait);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->reason, StopReason::step);
  EXPECT_EQ(stop->line, 2);
  EXPECT_EQ(stop->function, "Stp");

  // Runs x = n * 2 with n at 0, so x is 0 at the next stop.
  ASSERT_TRUE(debugger_->resume(ResumeAction::step_over));
  stop = debugger_->wait_stop(kVbsWait);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->line, 3);
  // Starts as true so that the check below shows evaluate cleared it.
  bool failed = true;
  EXPECT_EQ(debugger_->evaluate("x + 1", &failed), "1");
  EXPECT_FALSE(failed);
  EXPECT_EQ(debugger_->evaluate("x = 5", &failed), "5");  // an assignment in the stopped frame
  // Reads both locals back: n is still 0, and x holds the 5 just assigned.
  EXPECT_EQ(debugger_->evaluate("n & \"/\" & x", &failed), "0/5");
  // A failed evaluation answers with the error's text and sets the flag. It is not reported to the
  // site, whose error list is still empty at the end.
  EXPECT_EQ(debugger_->evaluate("1 / 0", &failed), "Division by zero");
  EXPECT_TRUE(failed);

  ASSERT_TRUE(debugger_->resume(ResumeAction::step_out));
  stop = debugger_->wait_stop(kVbsWait);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->reason, StopReason::step);
  EXPECT_EQ(stop->function, "global");

  ASSERT_TRUE(debugger_->clear_breakpoint(7));
  ASSERT_TRUE(debugger_->resume(ResumeAction::go));
  EXPECT_FALSE(debugger_->wait_stop(kVbsWait));  // the run ended
  finish();
  EXPECT_TRUE(parsed_);
  // The first pass adds the assigned 5 instead of 0, so the sum is 11 rather than 6.
  EXPECT_EQ(global("total").integer(), 5 + 2 + 4);  // the assignment held
  EXPECT_TRUE(site_.errors.empty());
}

TEST_F(VbsDebugging, TwentyBreakpointsHold) {
  std::string script;
  for (int i = 0; i < 24; ++i) script += "hits = hits + 1\n";
  // Breakpoints go by line number and can be set before there is any text. The last four of the 24
  // lines have none and run through after the final resume.
  for (int line = 0; line < 20; ++line) ASSERT_TRUE(engine_->debugger()->set_breakpoint(line));
  run(script);
  for (int line = 0; line < 20; ++line) {
    const auto stop = debugger_->wait_stop(kVbsWait);
    ASSERT_TRUE(stop) << line;
    EXPECT_EQ(stop->line, line);
    EXPECT_EQ(stop->reason, StopReason::breakpoint);
    ASSERT_TRUE(debugger_->resume(ResumeAction::go));
  }
  EXPECT_FALSE(debugger_->wait_stop(kVbsWait));
  finish();
  EXPECT_EQ(global("hits").integer(), 24);
}

TEST_F(VbsDebugging, ABreakpointSetWhileRunningStopsAndAbortEndsTheRun) {
  run("n = 0\n"
      "On Error Resume Next\n"
      "Do\n"
      "  n = n + 1\n"
      "Loop\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Set from this thread while the loop is running, so the engine has to notice it without a
  // restart.
  ASSERT_TRUE(debugger_->set_breakpoint(3));
  // However slow the machine, the second stop comes from a pass of the loop.
  auto stop = debugger_->wait_stop(kVbsWait);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->line, 3);
  ASSERT_TRUE(debugger_->resume(ResumeAction::go));
  stop = debugger_->wait_stop(kVbsWait);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->line, 3);
  bool failed = true;
  // A stop comes before its line runs, so at least one n = n + 1 was done between the two stops.
  EXPECT_NE(debugger_->evaluate("n", &failed), "0");
  ASSERT_TRUE(debugger_->resume(ResumeAction::abort));  // On Error does not catch it
  EXPECT_FALSE(debugger_->wait_stop(kVbsWait));
  finish();
  EXPECT_FALSE(parsed_);
  EXPECT_TRUE(site_.errors.empty());  // an abort is no script error
  EXPECT_TRUE(engine_->parse("after = 1"));  // the engine runs again
}

TEST_F(VbsDebugging, AnErrorStopsOnlyWhereNoHandlerTakesItAndIsReportedWhenResumed) {
  run("Function Guarded()\n"         // 0
      "  On Error Resume Next\n"     // 1
      "  Guarded = 1 / 0\n"          // 2: handled, no stop
      "End Function\n"               // 3
      "Function Inner()\n"           // 4
      "  Inner = 1 / 0\n"            // 5: its caller handles it, no stop
      "End Function\n"               // 6
      "Function Outer()\n"           // 7
      "  On Error Resume Next\n"     // 8
      "  Outer = Inner()\n"          // 9
      "End Function\n"               // 10
      "a = Guarded() & Outer()\n"    // 11
      "b = 1 / 0\n");                // 12: nothing handles it
  const auto stop = debugger_->wait_stop(kVbsWait);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->reason, StopReason::error);
  EXPECT_EQ(stop->line, 12);
  EXPECT_EQ(stop->error, "Division by zero");
  // Going on from an error stop doesn't skip the error: the run ends and the site gets it, once.
  ASSERT_TRUE(debugger_->resume(ResumeAction::go));
  EXPECT_FALSE(debugger_->wait_stop(kVbsWait));
  finish();
  ASSERT_EQ(site_.errors.size(), 1u);
  EXPECT_EQ(site_.errors[0].code, 11);
  EXPECT_EQ(site_.errors[0].line, 12);
}

TEST_F(VbsDebugging, PauseAndTheStopStatement) {
  run("Stop\nx = 1\n");
  auto stop = debugger_->wait_stop(kVbsWait);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->line, 0);
  ASSERT_TRUE(debugger_->pause());
  ASSERT_TRUE(debugger_->resume(ResumeAction::go));
  stop = debugger_->wait_stop(kVbsWait);  // the pause takes the next statement
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->line, 1);
  ASSERT_TRUE(debugger_->resume(ResumeAction::go));
  finish();
  EXPECT_TRUE(parsed_);
}

// An evaluation that outlasts its wait answers nothing, and its late value
// never stands for the question asked after it.
TEST_F(VbsDebugging, ALateAnswerDoesNotAnswerTheNextEvaluation) {
  run("Function Slow()\n"
      "  For i = 1 To 300000\n"
      "  Next\n"
      "  Slow = \"slow\"\n"
      "End Function\n"
      "Stop\n"
      "x = 1\n");
  const auto stop = debugger_->wait_stop(kVbsWait);
  ASSERT_TRUE(stop);
  // The evaluation wait is set through the VBScript debugger's own class, hence the cast.
  auto* vbs = dynamic_cast<scripteng::vbs::VbsDebugger*>(debugger_);
  ASSERT_NE(vbs, nullptr);
  vbs->set_eval_wait(1);
  bool failed = false;
  // 300000 passes outlast a wait of 1, so the answer is empty and the flag is set, while the
  // function may still be running on the script's thread.
  EXPECT_EQ(debugger_->evaluate("Slow()", &failed), "");
  EXPECT_TRUE(failed);
  vbs->set_eval_wait(kVbsWait);
  // The longer wait leaves time for the abandoned call to end. Its "slow" must be dropped, not
  // taken as the answer to 1 + 1.
  EXPECT_EQ(debugger_->evaluate("1 + 1", &failed), "2");
  EXPECT_FALSE(failed);
  EXPECT_EQ(debugger_->evaluate("Slow()", &failed), "slow");
  ASSERT_TRUE(debugger_->resume(ResumeAction::go));
  finish();
  EXPECT_TRUE(parsed_);
}

TEST_F(VbsDebugging, NothingToDoOnceTheEngineCloses) {
  scripteng::ScriptDebugger* d = engine_->debugger();
  // Parsed on the test's own thread: with no breakpoint set, nothing stops and the call returns.
  ASSERT_TRUE(engine_->parse("quick = 1"));
  EXPECT_FALSE(d->wait_stop(100));
  EXPECT_FALSE(d->resume(ResumeAction::go));  // not stopped
  bool failed = false;
  // The variable exists, but evaluating needs a stopped script, so the answer is empty and counts
  // as failed.
  EXPECT_EQ(d->evaluate("quick", &failed), "");
  EXPECT_TRUE(failed);
  engine_->close();
  // A closed engine has no debugger any more, so the pointer taken at the start isn't used past
  // the close.
  EXPECT_EQ(engine_->debugger(), nullptr);
}

}  // namespace
