// The workbench's script run without a window: the listener hears what the
// run pages and editors would show, on both engines.
#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engines/debugger.h"
#include "engines/engine.h"
#include "platform/com/dispatch.h"
#include "platform/text/numfmt.h"
#include "tesmar/core/run.h"

namespace {

using tesmar::RunEvent;
using tesmar::RunEventKind;
using tesmar::RunRequest;
using tesmar::RunResume;
using tesmar::RunStopReason;
using tesmar::ScriptRun;

constexpr auto kWait = std::chrono::seconds(10);

// Keeps every event; tests wait for the one they expect.
class Heard final : public tesmar::RunListener {
 public:
  void run_event(RunEvent event) override {
    {
      std::lock_guard<std::mutex> hold(lock_);
      events_.push_back(std::move(event));
    }
    changed_.notify_all();
  }
  // The first event from `from` on that `match` takes (its index); fails after a generous wait.
  std::size_t wait(const std::function<bool(const RunEvent&)>& match, std::size_t from = 0) {
    std::unique_lock<std::mutex> hold(lock_);
    std::size_t found = SIZE_MAX;
    changed_.wait_for(hold, kWait, [&] {
      for (std::size_t i = from; i < events_.size(); ++i)
        if (match(events_[i])) return (found = i), true;
      return false;
    });
    return found;
  }
  std::size_t wait_kind(RunEventKind kind, std::size_t from = 0) {
    return wait([kind](const RunEvent& e) { return e.kind == kind; }, from);
  }
  std::vector<RunEvent> events() {
    std::lock_guard<std::mutex> hold(lock_);
    return events_;
  }
  std::vector<RunEvent> of(RunEventKind kind) {
    std::vector<RunEvent> out;
    for (RunEvent& e : events())
      if (e.kind == kind) out.push_back(std::move(e));
    return out;
  }
  void clear() {
    std::lock_guard<std::mutex> hold(lock_);
    events_.clear();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<RunEvent> events_;
};

// One script in both languages; lines (from 0) stay the same in both.
struct Script {
  const char* js;
  const char* vbs;
};

const Script kSteps = {
    "function inner(v) {\n"  // 0
    "  var w = v + 1;\n"     // 1
    "  return w;\n"          // 2
    "}\n"                    // 3
    "function main() {\n"    // 4
    "  var x = 1;\n"         // 5
    "  x = inner(x);\n"      // 6
    "  return x;\n"          // 7
    "}\n",                   // 8
    "Function Inner(v)\n"
    "  w = v + 1\n"
    "  Inner = w\n"
    "End Function\n"
    "Function Main()\n"
    "  x = 1\n"
    "  x = Inner(x)\n"
    "  Main = x\n"
    "End Function\n"};

// An endless loop in the start function, and an expression that never ends.
const Script kEndless = {
    "function spin() { for (;;) {} }\n"  // 0
    "function main() {\n"                // 1
    "  var n = 0;\n"                     // 2
    "  for (;;) {\n"                     // 3
    "    n++;\n"                         // 4
    "  }\n"                              // 5
    "}\n",                               // 6
    "Function Spin()\n"
    "  Do : Loop\n"
    "End Function\n"
    "Function Main()\n"
    "  n = 0\n"
    "  Do\n"
    "    n = n + 1\n"
    "  Loop\n"
    "End Function\n"};
constexpr int kEndlessLoopLine[] = {4, 6};  // n++ / n = n + 1

class Run : public ::testing::TestWithParam<int> {
 protected:
  bool js() const { return GetParam() == 0; }
  int language() const { return js() ? tesmar::kRunJScript : tesmar::kRunVBScript; }
  // A text with CR LF line ends, as the documents give it.
  static std::string crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return out;
  }
  RunRequest request(const Script& s, std::string function, std::string parameters = {},
                     std::vector<int> breaks = {}) {
    RunRequest r;
    r.source_kind = js() ? tesmar::kRunJsFile : tesmar::kRunVbsFile;
    r.language = language();
    r.text = crlf(js() ? s.js : s.vbs);
    r.function = std::move(function);
    r.parameters = std::move(parameters);
    for (int line : breaks) r.breakpoints.push_back({line, true, 0, 0});
    return r;
  }
  // The run's end; fails the test when it does not come.
  RunEvent finished() {
    const std::size_t at = heard_.wait_kind(RunEventKind::finished);
    EXPECT_NE(at, SIZE_MAX) << "the run did not end";
    if (at == SIZE_MAX) {
      run_.stop();
      return {};
    }
    EXPECT_TRUE(run_.wait_idle(10000));
    EXPECT_FALSE(run_.running());
    return heard_.events()[at];
  }
  // The next stop after event `from`.
  RunEvent next_stop(std::size_t& from) {
    const std::size_t at = heard_.wait_kind(RunEventKind::stop, from);
    EXPECT_NE(at, SIZE_MAX) << "no stop";
    if (at == SIZE_MAX) return {};
    from = at + 1;
    return heard_.events()[at];
  }
  std::string main_name() const { return js() ? "main" : "Main"; }

  Heard heard_;
  ScriptRun run_{heard_};
};

// The start function's arguments: every piece of the parameter text a string,
// empty pieces dropped, blanks kept, at most 20.
TEST_P(Run, TheParameterTextReachesTheStartFunctionAsItsArguments) {
  struct Case {
    const char* parameters;
    int count;  // the function's parameters
    const char* seen;
  };
  const Case cases[] = {
      {"a,b", 2, "[a][b]"},
      {",,a,,b,", 2, "[a][b]"},
      {" a, b", 2, "[ a][ b]"},
      {"7", 1, "[7]"},
      {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25", 20,
       "[1][2][3][4][5][6][7][8][9][10][11][12][13][14][15][16][17][18][19][20]"},
      {"", 0, ""},
      {",,,", 0, ""},
  };
  for (const Case& c : cases) {
    // F(a1..an) gives each argument in brackets, then the kind of its first and how many came.
    std::string params, body;
    for (int i = 1; i <= c.count; ++i) {
      const std::string a = "a" + std::to_string(i);
      params += (i > 1 ? ", " : "") + a;
      body += (i > 1 ? (js() ? " + " : " & ") : "") + ("\"[\" " + std::string(js() ? "+ " : "& ") + a +
                                                      (js() ? " + " : " & ") + "\"]\"");
    }
    if (body.empty()) body = "\"\"";
    std::string text;
    if (js()) {
      text = "function F(" + params + ") { return " + body + " + '/' + " + (c.count ? "typeof a1" : "''") +
             " + '/' + arguments.length; }\n";
    } else {
      text = "Function F(" + params + ")\nF = " + body + " & \"/\" & " + (c.count ? "TypeName(a1)" : "\"\"") +
             " & \"/" + std::to_string(c.count) + "\"\nEnd Function\n";
    }
    heard_.clear();
    ASSERT_TRUE(run_.start(request(Script{text.c_str(), text.c_str()}, "F", c.parameters)));
    const RunEvent end = finished();
    const std::string kind = c.count == 0 ? "" : js() ? "string" : "String";
    EXPECT_TRUE(end.has_result) << c.parameters;
    EXPECT_EQ(end.text, std::string(c.seen) + "/" + kind + "/" + std::to_string(c.count)) << c.parameters;
    EXPECT_TRUE(heard_.of(RunEventKind::message).empty()) << c.parameters;
  }
}

// Breakpoints are set after the global code: one there is not hit; twenty in
// the start function stop twenty times in line order, numbered from 1.
TEST_P(Run, BreakpointsHoldInTheStartFunctionOnlyInLineOrder) {
  std::string text = js() ? "var hits = 0;\nfunction main() {\n" : "hits = 0\nFunction Main()\n";
  std::vector<int> breaks{0};
  for (int i = 0; i < 20; ++i) {
    breaks.push_back(2 + i);
    text += js() ? "  hits++;\n" : "  hits = hits + 1\n";
  }
  text += js() ? "  return hits;\n}\n" : "  Main = hits\nEnd Function\n";
  ASSERT_TRUE(run_.start(request(Script{text.c_str(), text.c_str()}, main_name(), "", breaks)));
  std::size_t from = 0;
  for (int i = 0; i < 20; ++i) {
    const RunEvent stop = next_stop(from);
    ASSERT_EQ(stop.line, 2 + i);
    EXPECT_EQ(stop.stop, i + 1);
    EXPECT_EQ(stop.reason, RunStopReason::breakpoint);
    EXPECT_EQ(run_.last_stop(), i + 1);
    run_.resume(RunResume::go);
  }
  const RunEvent end = finished();
  EXPECT_EQ(end.text, "20");
  EXPECT_EQ(heard_.of(RunEventKind::stop).size(), 20u);
  EXPECT_EQ(heard_.events().front().kind, RunEventKind::reset);
  EXPECT_EQ(heard_.events().back().kind, RunEventKind::finished);
}

// Stepping over and into; evaluating and assigning at a stop; an answer asked
// at an earlier stop is dropped.
TEST_P(Run, StepsEvaluationsAndAssignmentAtAStop) {
  ASSERT_TRUE(run_.start(request(kSteps, main_name(), "", {5})));
  std::size_t from = 0;
  RunEvent stop = next_stop(from);
  EXPECT_EQ(stop.line, 5);
  EXPECT_EQ(stop.function, main_name());
  run_.resume(RunResume::step_over);
  stop = next_stop(from);
  EXPECT_EQ(stop.line, 6);
  EXPECT_EQ(stop.reason, RunStopReason::step);

  run_.evaluate(stop.stop - 1, "x", 1);  // too late: that stop is gone
  run_.evaluate(stop.stop, "x + 1", 2);
  run_.assign(stop.stop, "x", "4", 3);
  const std::size_t answered = heard_.wait([](const RunEvent& e) { return e.kind == RunEventKind::answer && e.cookie == 3; });
  ASSERT_NE(answered, SIZE_MAX);
  const auto answers = heard_.of(RunEventKind::answer);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].cookie, 2);
  EXPECT_EQ(answers[0].text, "2");
  EXPECT_FALSE(answers[0].failed);
  EXPECT_EQ(answers[0].stop, stop.stop);

  run_.resume(RunResume::step_into);
  stop = next_stop(from);
  EXPECT_EQ(stop.line, 1);
  EXPECT_EQ(stop.function, js() ? "inner" : "Inner");
  run_.resume(RunResume::step_over);
  EXPECT_EQ(next_stop(from).line, 2);
  run_.resume(RunResume::go);
  run_.evaluate(stop.stop + 1, "w", 4);  // asked after the resume
  EXPECT_EQ(finished().text, "5");      // inner(4): the assignment held
  EXPECT_EQ(heard_.of(RunEventKind::answer).size(), 2u);
}

// A run-time error stops with its line and plain description, which the run
// page shows too, and the run then ends without a result.
TEST_P(Run, AnErrorStopGivesItsLineAndDescriptionAndEndsTheRun) {
  const char* text = js() ? "function main() {\n  var a = 1;\n  nothing();\n  return a;\n}\n"
                          : "Function Main()\n  a = 1\n  a = a / 0\n  Main = a\nEnd Function\n";
  ASSERT_TRUE(run_.start(request(Script{text, text}, main_name())));
  const RunEvent end = finished();
  EXPECT_FALSE(end.has_result);
  const auto errors = heard_.of(RunEventKind::error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].line, 2);
  EXPECT_EQ(errors[0].stop, 1);
  EXPECT_FALSE(errors[0].text.empty());
  EXPECT_EQ(errors[0].text.find("Src:"), std::string::npos);
  const auto messages = heard_.of(RunEventKind::message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, errors[0].text);
  EXPECT_TRUE(heard_.of(RunEventKind::stop).empty());
}

// Stop ends the run at a stop, in an endless loop, and while an evaluation
// never ends; a breakpoint set and cleared during the run takes effect.
TEST_P(Run, StopEndsTheRunWhereverTheScriptIs) {
  const int loop = kEndlessLoopLine[GetParam()];
  enum When { at_stop, running, evaluating };
  for (When when : {at_stop, running, evaluating}) {
    SCOPED_TRACE(when);
    heard_.clear();
    ASSERT_TRUE(run_.start(request(kEndless, main_name())));
    EXPECT_FALSE(run_.start(request(kEndless, main_name())));  // one run at a time
    run_.set_breakpoint(loop, true);
    std::size_t from = 0;
    const RunEvent stop = next_stop(from);
    EXPECT_EQ(stop.line, loop);
    if (when == running) {
      run_.set_breakpoint(loop, false);
      run_.resume(RunResume::go);
    }
    if (when == evaluating) run_.evaluate(stop.stop, js() ? "spin()" : "Spin()", 1);
    // Let the loop, or the evaluation, get under way (either way Stop must end the run).
    if (when != at_stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    run_.stop();
    const RunEvent end = finished();
    EXPECT_FALSE(end.has_result);
    EXPECT_TRUE(heard_.of(RunEventKind::error).empty());  // an abort is no script error
    EXPECT_EQ(heard_.of(RunEventKind::stop).size(), 1u);
  }
}

// What the run page says when the start call cannot be made, a parse error,
// and an empty function name that lets only the global code run.
TEST_P(Run, MissingFunctionParseErrorAndEmptyName) {
  const char* good = js() ? "var g = 1;\nfunction main() { return g; }\n" : "g = 1\nFunction Main()\nMain = g\nEnd Function\n";
  const char* broken = js() ? "function main() {\n  return (;\n}\n" : "Function Main()\n  Main = (\nEnd Function\n";
  struct Case {
    const char* text;
    const char* function;
    std::string message;  // empty: none
    bool site_error;
  };
  const Case cases[] = {
      {good, "Nope", plat::c_format(tesmar::kRunNoFunction, "Nope"), false},
      {good, "", "", false},
      {broken, "main", tesmar::kRunParseFailed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    heard_.clear();
    ASSERT_TRUE(run_.start(request(Script{c.text, c.text}, c.function)));
    const RunEvent end = finished();
    EXPECT_FALSE(end.has_result);
    const auto messages = heard_.of(RunEventKind::message);
    if (c.message.empty()) {
      EXPECT_TRUE(messages.empty());
    } else {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].text, c.message);
    }
    const auto errors = heard_.of(RunEventKind::error);
    ASSERT_EQ(errors.size(), c.site_error ? 1u : 0u);
    if (c.site_error) {
      EXPECT_EQ(errors[0].line, 1);
      EXPECT_EQ(errors[0].stop, 0);
      EXPECT_NE(errors[0].text.find("\nSrc: "), std::string::npos) << errors[0].text;
      EXPECT_NE(errors[0].text.find("\nLine:1 Error:"), std::string::npos) << errors[0].text;
    }
  }
}

// A start call that fails without stopping at an error (VBScript: arguments
// the function cannot take; JScript: a name that is no function) ends as
// failed: no result, and the run page says why.
TEST_P(Run, AStartCallThatFailsWithoutAnErrorStopSaysWhy) {
  const char* text = js() ? "var notcallable = 5;\n" : "Function Two(a, b)\nTwo = a & b\nEnd Function\n";
  ASSERT_TRUE(run_.start(request(Script{text, text}, js() ? "notcallable" : "Two", "1")));
  const RunEvent end = finished();
  EXPECT_FALSE(end.has_result);
  EXPECT_TRUE(heard_.of(RunEventKind::error).empty());
  const auto messages = heard_.of(RunEventKind::message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, js() ? "Object doesn't support this property or method"
                                   : "Wrong number of arguments or invalid property assignment");
}

std::size_t thread_count() {
  std::size_t n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n;
}

// A script failing at once, run a hundred times: every run starts, ends and
// leaves no thread behind.
TEST_P(Run, AHundredFailingRunsLeaveNothingBehind) {
  const char* broken = js() ? "var = ;\n" : "x = = 1\n";
  const std::size_t threads = thread_count();
  for (int i = 0; i < 100; ++i) {
    heard_.clear();
    ASSERT_TRUE(run_.start(request(Script{broken, broken}, main_name()))) << i;
    ASSERT_NE(heard_.wait_kind(RunEventKind::finished), SIZE_MAX) << i;
    ASSERT_TRUE(run_.wait_idle(10000)) << i;
    ASSERT_FALSE(run_.running()) << i;
  }
  EXPECT_EQ(thread_count(), threads);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, Run, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == 0 ? "JScript" : "VBScript");
                         });

// An engine that cannot be made, and one without a debugger: a box says so
// and the run finishes in order.
class NoDebugger final : public scripteng::ScriptEngine {
 public:
  const std::string& language() const override { return name_; }
  bool add_named_item(std::string_view, bool) override { return false; }
  bool parse(std::string_view) override { return true; }
  plat::ComPtr<plat::IDispatch> script_dispatch() override { return {}; }
  std::vector<std::string> function_names() override { return {}; }
  scripteng::ScriptDebugger* debugger() override { return nullptr; }
  void close() override {}

 private:
  std::string name_ = "VBScript";
};

TEST(RunWithoutEngine, ABoxSaysWhyAndTheRunFinishes) {
  struct Case {
    bool make;
    std::string box;
  };
  const Case cases[] = {
      {false, plat::c_format(tesmar::kRunNoEngine, "VBScript")},
      {true, tesmar::kRunNoDebugger},
  };
  for (const Case& c : cases) {
    Heard heard;
    ScriptRun run(heard, [&](std::string_view, scripteng::ScriptSite&) -> std::unique_ptr<scripteng::ScriptEngine> {
      if (!c.make) return nullptr;
      return std::make_unique<NoDebugger>();
    });
    RunRequest r;
    r.text = "x = 1\r\n";
    r.function = "Main";
    ASSERT_TRUE(run.start(r));
    ASSERT_NE(heard.wait_kind(RunEventKind::finished), SIZE_MAX);
    ASSERT_TRUE(run.wait_idle(10000));
    const auto events = heard.events();
    ASSERT_EQ(events.size(), 3u) << c.box;
    EXPECT_EQ(events[0].kind, RunEventKind::reset);
    EXPECT_EQ(events[1].kind, RunEventKind::box);
    EXPECT_EQ(events[1].text, c.box);
    EXPECT_FALSE(events[2].has_result);
    EXPECT_FALSE(run.running());
    // Requests while no run goes are ignored.
    run.resume(RunResume::go);
    run.stop();
    EXPECT_TRUE(run.start(r));
    EXPECT_TRUE(run.wait_idle(10000));
  }
}

// The run page's text of a value: its text, else its type in brackets.
TEST(RunValueText, TextOrTypeName) {
  struct Case {
    plat::Variant value;
    const char* shown;
  };
  const Case cases[] = {
      {plat::Variant::from_utf8("abc"), "abc"},
      {plat::Variant::from_i4(42), "42"},
      {plat::Variant::from_bool(true), "True"},
      {plat::Variant(), ""},
      {plat::Variant::from_dispatch(nullptr), "(Nothing)"},
  };
  for (const Case& c : cases) EXPECT_EQ(tesmar::run_value_text(c.value), c.shown);
}

}  // namespace
