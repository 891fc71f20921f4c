// Running a script in the workbench, always under the debugger. One run at a
// time: a worker thread owns the engine (made, parsed, breakpoints, the start
// call, closed) and a debug thread owns every debugger call, serving the
// caller's requests in the order they were put. The caller never waits for
// the script: it puts requests and hears of the run through its listener.
// Lines count from 0; texts are Windows-1251 with CR LF line ends.
//
// How it fails: nothing throws. A run that cannot go on (no engine for the
// language, an engine without a debugger) says why and finishes in order;
// requests while no run goes are ignored.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tesmar/core/project.h"

namespace plat {
class Variant;
}
namespace scripteng {
class ScriptEngine;
class ScriptSite;
class ScriptDebugger;
class AbortSwitch;
}  // namespace scripteng

namespace tesmar {

// Source kinds of a run.
enum : int { kRunProject = 0, kRunModuleSet = 1, kRunVbsFile = 2, kRunJsFile = 3 };
// Languages of a run.
enum : int { kRunVBScript = 1, kRunJScript = 2 };

// What one run runs.
struct RunRequest {
  int source_kind = kRunVbsFile;
  int language = kRunVBScript;
  std::string text;        // the whole text parsed (a project's joined text)
  std::string function;    // the start function; empty: only the global code runs
  std::string parameters;  // the parameter text (split_run_arguments)
  std::vector<RunBreakpoint> breakpoints;  // set after the global code ran
};

// 2 for a project run, 1 for one module.
inline int run_kind(const RunRequest& request) { return request.source_kind == kRunProject ? 2 : 1; }

// The start function's arguments: the text split at every ",", empty pieces
// dropped, nothing trimmed, at most the first kMaxRunArguments pieces.
inline constexpr std::size_t kMaxRunArguments = 20;
std::vector<std::string> split_run_arguments(std::string_view parameters);

// A value as the run page shows it: its text, or for a value without one its
// VBScript type name in brackets ("(Object)", "(Array)").
std::string run_value_text(const plat::Variant& value);

// The texts a run shows.
inline constexpr const char* kRunParseFailed = "Грубая ошибка в коде!";
inline constexpr const char* kRunNoDebugger = "Can't find DebugManager! Setup It!";
inline constexpr const char* kRunNoFunction = "Функция \"%s\" не найдена";
inline constexpr const char* kRunNoEngine = "Не удалось запустить исполнитель языка %s!";
// The site's text of a script error: description, source, line, code, status code.
inline constexpr const char* kRunErrorFormat = "%s\nSrc: %s\nLine:%d Error:%d Scode:%x";

enum class RunEventKind {
  reset,     // the run began: the run page is emptied (worker)
  message,   // text for the run page: a parse failure, an error's description, a missing function
  box,       // text for a message box (an engine without a debugger, an engine that cannot be made)
  stop,      // the script stopped at `line` (a step or a breakpoint), stop number `stop`
  error,     // a script error at `line`: `text` is the site's formatted text, or at an
             // error stop (`stop` > 0) the plain description; the run then ends
  answer,    // an evaluation asked at stop `stop` with `cookie`: value `text`, `failed`
  finished,  // the run ended; `has_result` with `text` the start function's value
};

enum class RunStopReason { step, breakpoint, error };

struct RunEvent {
  RunEventKind kind = RunEventKind::reset;
  int line = -1;
  int stop = 0;  // stop, error at a stop, answer: the stop's number in the run, from 1
  RunStopReason reason = RunStopReason::step;
  std::string function;  // stop: where ("global" for the global code)
  std::string text;
  int cookie = 0;
  bool failed = false;
  bool has_result = false;
};

// Hears of a run. Called on the run's own threads, never on the caller's,
// one call at a time and in order (a finished event last); it must not call
// the run back from inside (post the event to the caller's thread).
class RunListener {
 public:
  virtual void run_event(RunEvent event) = 0;

 protected:
  ~RunListener() = default;
};

enum class RunResume { go, step_into, step_over };

// Makes the engine of a language ("VBScript", "JScript"); null when it cannot.
using EngineMaker = std::function<std::unique_ptr<scripteng::ScriptEngine>(std::string_view language,
                                                                            scripteng::ScriptSite& site)>;

class ScriptRun {
 public:
  // `make` defaults to the engines library's own.
  explicit ScriptRun(RunListener& listener, EngineMaker make = {});
  ~ScriptRun();  // stops a run still going and waits for its threads
  ScriptRun(const ScriptRun&) = delete;
  ScriptRun& operator=(const ScriptRun&) = delete;

  // Starts a run; false (nothing done) while one goes. The running flag is
  // set before the worker starts and cleared just before the finished event.
  bool start(RunRequest request);
  bool running() const { return running_.load(); }
  // The number of the last stop of the run (0 before the first).
  int last_stop() const { return last_stop_.load(); }

  // Requests, served in order on the debug thread. A resume while the script
  // is not stopped does nothing.
  void resume(RunResume how);
  // Ends the run: at a stop, while the script runs, while an evaluation
  // hangs, while the script shows a box (the box ends, answered as closed).
  // Never waits.
  void stop();
  // A breakpoint of the running text set or cleared (a project's joined-text line).
  void set_breakpoint(int line, bool on);
  // Evaluates at stop `stop` (answered with it and `cookie`); dropped when the
  // script no longer stands at that stop when the request is served.
  void evaluate(int stop, std::string expression, int cookie);
  // Runs "expression = value" at stop `stop`; answered like an evaluation.
  void assign(int stop, const std::string& expression, const std::string& value, int cookie);

  // Waits until no run goes and its threads are gone; false when the time ran out.
  bool wait_idle(int timeout_ms);

 private:
  struct Request {
    enum Kind { resume, abort, breakpoint, evaluate, sync } kind;
    explicit Request(Kind k) : kind(k) {}
    RunResume how = RunResume::go;
    int line = 0;
    bool on = false;
    int stop = 0;
    int cookie = 0;
    std::string text;
  };
  // What the debug thread knows of the script.
  struct DebugState {
    bool at_stop = false;
    int stop = 0;
  };
  class Site;

  void put(Request request);
  void deliver(RunEvent event);
  // The worker thread's run in its steps: the engine's debug thread started,
  // the text parsed, the request's breakpoints set, the start function
  // called, the end told.
  void worker(RunRequest request);
  void say(RunEventKind kind, std::string text);
  std::thread start_debugging(scripteng::ScriptEngine* engine, const char* language);
  void run_text(scripteng::ScriptEngine& engine, const RunRequest& request, RunEvent& end);
  bool parse_text(scripteng::ScriptEngine& engine, const std::string& text);
  void set_breakpoints(const std::vector<RunBreakpoint>& breakpoints);
  void call_start_function(scripteng::ScriptEngine& engine, const RunRequest& request, RunEvent& end);
  void end_run(RunEvent end);
  void debug_loop(scripteng::ScriptDebugger& debugger);
  void serve(scripteng::ScriptDebugger& debugger, DebugState& state, Request& request);
  void join_worker();

  RunListener& listener_;
  EngineMaker make_;
  std::atomic<bool> running_{false};
  std::atomic<int> last_stop_{0};
  std::thread worker_;

  std::mutex deliver_lock_;  // one listener call at a time

  std::mutex lock_;  // what follows
  std::condition_variable changed_;
  std::deque<Request> queue_;
  bool stop_asked_ = false;
  bool worker_done_ = false;    // the start call returned: the debug thread may end
  bool worker_exited_ = false;  // the finished event was given
  bool breaks_served_ = true;   // the debug thread set the breakpoints of the request
  bool error_stopped_ = false;  // the script stopped at an error
  bool boxes_released_ = true;  // the worker asks no more boxes: Stop has none of its to end
  std::shared_ptr<scripteng::AbortSwitch> abort_;
};

}  // namespace tesmar
