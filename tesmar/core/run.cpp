/*
 * Runs a script on a worker thread while a second, debug thread talks to the engine's debugger.
 * The caller's requests go into queue_ under lock_, and the debug thread takes them in batches
 * between short waits for a stop. The worker creates the engine, parses the text, has the
 * breakpoints set, calls the start function and tears everything down. Both threads report through
 * deliver, which passes one event at a time to the listener. One run exists at a time, guarded by
 * running_, and the worker is joined before the next run or destruction.
 */
#include "tesmar/core/run.h"

#include <chrono>
#include <system_error>

#include "engines/debugger.h"
#include "engines/engine.h"
#include "engines/jscript_errors.h"
#include "engines/vbscript/vbs_errors.h"
#include "engines/vbscript/vbscript.h"
#include "platform/com/varops.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"

namespace tesmar {
namespace {

// How long the debug thread waits for a stop before it looks at its queue.
constexpr int kStopPollMs = 10;

RunStopReason reason_of(scripteng::StopReason r) {
  switch (r) {
    case scripteng::StopReason::breakpoint: return RunStopReason::breakpoint;
    case scripteng::StopReason::error: return RunStopReason::error;
    case scripteng::StopReason::step: break;
  }
  // A step, or a value outside the enumeration, is reported as a step.
  return RunStopReason::step;
}

RunEvent event_of(RunEventKind kind) {
  RunEvent e;
  e.kind = kind;
  return e;
}

scripteng::ResumeAction action_of(RunResume how) {
  switch (how) {
    case RunResume::step_into: return scripteng::ResumeAction::step_into;
    case RunResume::step_over: return scripteng::ResumeAction::step_over;
    case RunResume::go: break;
  }
  return scripteng::ResumeAction::go;
}

// What the run page says of a start call that failed without stopping at an
// error: the callee's own description, else the language's text for the status.
std::string call_failure_text(bool jscript, HRESULT hr, const plat::EXCEPINFO& excep) {
  // An empty description counts as none and falls through to the language's own text.
  if (excep.bstrDescription != nullptr && SysStringLen(excep.bstrDescription) > 0)
    return plat::utf16_to_cp1251(std::u16string_view(excep.bstrDescription, SysStringLen(excep.bstrDescription)));
  if (jscript) return plat::utf8_to_cp1251(scripteng::js::dispatch_error_of(hr).description);
  return scripteng::vbs::dispatch_error(hr).description;
}

}  // namespace

// Empty pieces vanish and later arguments move up: "1,,3" gives "1" and "3", so 3 arrives as the
// second argument. Spaces stay: "1, 2" gives "1" and " 2". Pieces beyond kMaxRunArguments are
// ignored.
std::vector<std::string> split_run_arguments(std::string_view parameters) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from <= parameters.size() && out.size() < kMaxRunArguments) {
    std::size_t comma = parameters.find(',', from);
    if (comma == std::string_view::npos) comma = parameters.size();
    if (comma > from) out.emplace_back(parameters.substr(from, comma - from));
    from = comma + 1;
  }
  return out;
}

// Objects, arrays and values that do not convert are shown as their type name in parentheses.
std::string run_value_text(const plat::Variant& value) {
  const bool object = value.vt() == plat::VT_DISPATCH || value.vt() == plat::VT_UNKNOWN;
  std::u16string text;
  if (object || value.is_array() || FAILED(plat::VarText(value, text)))
    return "(" + scripteng::vbs::type_name_of(value) + ")";
  return plat::utf16_to_cp1251(text);
}

// The run's script site: no host objects, no window; errors go to the listener
// in the site's text.
class ScriptRun::Site final : public scripteng::ScriptSite {
 public:
  explicit Site(ScriptRun& run) : run_(run) {}
  plat::LCID lcid() override { return plat::LOCALE_SYSTEM_DEFAULT; }
  HRESULT item_info(std::string_view, scripteng::NamedItem&) override { return E_NOTIMPL; }
  plat::WindowHandle window() override { return nullptr; }
  void on_error(const scripteng::ScriptError& e) override {
    RunEvent ev;
    ev.kind = RunEventKind::error;
    ev.line = e.line;
    ev.text = plat::c_format(kRunErrorFormat, e.description.c_str(), e.source.c_str(), e.line,
                             static_cast<int>(e.code), static_cast<unsigned>(e.scode));
    run_.deliver(std::move(ev));
  }

 private:
  ScriptRun& run_;
};

// The listener is held by reference and is called from the run's threads, so it must outlive this
// object. An empty maker means the standard engines.
ScriptRun::ScriptRun(RunListener& listener, EngineMaker make) : listener_(listener), make_(std::move(make)) {
  if (!make_) make_ = [](std::string_view language, scripteng::ScriptSite& site) {
    return scripteng::create_engine(language, site);
  };
}

ScriptRun::~ScriptRun() {
  // Stopping comes first: joining alone would wait for the script to end by itself.
  stop();
  join_worker();
}

bool ScriptRun::start(RunRequest request) {
  // The exchange tests and claims the run in one step, so of two simultaneous starts one gets
  // false.
  if (running_.exchange(true)) return false;
  // The old thread object must be joined before worker_ is assigned again, since assigning over a
  // joinable thread ends the program. The finished event arrives on that same worker with running_
  // already false, so a listener must not call start from inside it: the thread would join itself.
  join_worker();  // the last run's worker is past its end already
  {
    std::lock_guard<std::mutex> hold(lock_);
    queue_.clear();
    stop_asked_ = false;
    worker_done_ = false;
    worker_exited_ = false;
    error_stopped_ = false;
    boxes_released_ = false;
    abort_.reset();
  }
  // Stop numbers begin at 1 again in each run.
  last_stop_ = 0;
  try {
    worker_ = std::thread([this, r = std::move(request)]() mutable { worker(std::move(r)); });
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> hold(lock_);
    boxes_released_ = true;
    // Gives the claim back, so a later start can succeed.
    running_ = false;
    return false;
  }
  return true;
}

void ScriptRun::put(Request request) {
  // Without a run there is nobody to serve the request, so it is dropped.
  if (!running_) return;
  {
    std::lock_guard<std::mutex> hold(lock_);
    queue_.push_back(std::move(request));
  }
  changed_.notify_all();
}

void ScriptRun::resume(RunResume how) {
  Request r(Request::resume);
  r.how = how;
  put(std::move(r));
}

// Reaches the script in whichever state it is: the queued abort frees one standing at a stop, the
// switch interrupts one that is running, and stop_asked_ catches a run whose engine is not ready
// yet.
void ScriptRun::stop() {
  if (!running_) return;
  std::shared_ptr<scripteng::AbortSwitch> abort;
  {
    std::lock_guard<std::mutex> hold(lock_);
    stop_asked_ = true;
    // The copy keeps the switch alive after the lock is released, even if end_run drops abort_
    // meanwhile.
    abort = abort_;
    queue_.push_back(Request(Request::abort));
    // A box the script waits on would hold it past the abort: it ends, and so
    // does every box the script asks until the worker is gone.
    if (!boxes_released_) plat::ui().end_boxes_of(worker_.get_id(), true);
  }
  changed_.notify_all();
  // Not through the debug thread: it may be waiting for an evaluation that never ends.
  if (abort) abort->fire();
}

void ScriptRun::set_breakpoint(int line, bool on) {
  Request r(Request::breakpoint);
  r.line = line;
  r.on = on;
  put(std::move(r));
}

// The caller passes the number of the stop it is looking at, and the cookie comes back with the
// answer to match it to the question.
void ScriptRun::evaluate(int stop, std::string expression, int cookie) {
  Request r(Request::evaluate);
  r.stop = stop;
  r.cookie = cookie;
  r.text = std::move(expression);
  put(std::move(r));
}

// An assignment is evaluated as script text: expression "x" and value "5" become "x = 5". The
// answer comes as for evaluate.
void ScriptRun::assign(int stop, const std::string& expression, const std::string& value, int cookie) {
  evaluate(stop, plat::c_format("%s = %s", expression.c_str(), value.c_str()), cookie);
}

bool ScriptRun::wait_idle(int timeout_ms) {
  {
    std::unique_lock<std::mutex> hold(lock_);
    // A thread join has no timeout, so the wait is for the flag the worker sets last; the join
    // after it is then short. If no run was started, this returns at once. On a timeout the run
    // goes on.
    if (!changed_.wait_for(hold, std::chrono::milliseconds(timeout_ms),
                           [&] { return worker_exited_ || !worker_.joinable(); }))
      return false;
  }
  join_worker();
  return true;
}

void ScriptRun::join_worker() {
  if (worker_.joinable()) worker_.join();
}

void ScriptRun::deliver(RunEvent event) {
  // This lock is separate from lock_, and callers do not hold lock_ here, so a listener can queue
  // requests from inside an event without a deadlock.
  std::lock_guard<std::mutex> hold(deliver_lock_);
  listener_.run_event(std::move(event));
}

// Destruction order matters. The site is declared before the engine that refers to it, and the
// debug thread is joined before the engine closes because it uses the engine's debugger. If the
// engine or its debugger is missing, the listener still gets reset, a box and finished.
void ScriptRun::worker(RunRequest request) {
  deliver(event_of(RunEventKind::reset));
  RunEvent end = event_of(RunEventKind::finished);
  const char* language = request.language == kRunJScript ? "JScript" : "VBScript";
  Site site(*this);
  std::unique_ptr<scripteng::ScriptEngine> engine = make_(language, site);
  std::thread debug = start_debugging(engine.get(), language);
  if (debug.joinable()) {
    run_text(*engine, request, end);
    {
      std::lock_guard<std::mutex> hold(lock_);
      // Lets the debug loop end once its queue is empty; without it the join below would wait
      // forever.
      worker_done_ = true;
    }
    changed_.notify_all();
    debug.join();
  }
  if (engine) engine->close();
  engine.reset();
  end_run(std::move(end));
}

void ScriptRun::say(RunEventKind kind, std::string text) {
  RunEvent event = event_of(kind);
  event.text = std::move(text);
  deliver(std::move(event));
}

// A thread that is not joinable means failure, and the user has been told why by then.
std::thread ScriptRun::start_debugging(scripteng::ScriptEngine* engine, const char* language) {
  scripteng::ScriptDebugger* debugger = engine ? engine->debugger() : nullptr;
  if (!engine) {
    say(RunEventKind::box, plat::c_format(kRunNoEngine, language));
    return {};
  }
  if (!debugger) {
    say(RunEventKind::box, kRunNoDebugger);
    return {};
  }
  try {
    return std::thread([this, debugger] { debug_loop(*debugger); });
  } catch (const std::system_error&) {
    say(RunEventKind::box, plat::c_format(kRunNoEngine, language));
    return {};
  }
}

void ScriptRun::run_text(scripteng::ScriptEngine& engine, const RunRequest& request, RunEvent& end) {
  {
    // Publishing the switch and testing stop_asked_ under one lock closes the gap with stop():
    // either stop() finds the switch and fires it, or the request is seen here.
    std::lock_guard<std::mutex> hold(lock_);
    abort_ = engine.abort_switch();
    if (stop_asked_) abort_->fire();
  }
  const bool parsed = parse_text(engine, request.text);
  set_breakpoints(request.breakpoints);
  // After a failed parse the page keeps its message: nothing of the text can be called.
  if (parsed && !request.function.empty() && !engine.abort_switch()->fired())
    call_start_function(engine, request, end);
}

// The general parse message is for failures nobody has explained yet; an abort or an error stop
// keeps it back.
bool ScriptRun::parse_text(scripteng::ScriptEngine& engine, const std::string& text) {
  const bool parsed = engine.parse(text);
  bool aborted = engine.abort_switch()->fired();
  if (!parsed && !aborted) {
    std::lock_guard<std::mutex> hold(lock_);
    aborted = error_stopped_;  // a run-time error of the global code was shown already
  }
  if (!parsed && !aborted) say(RunEventKind::message, kRunParseFailed);
  return parsed;
}

// Breakpoints after the global code, set by the debug thread before the start call.
void ScriptRun::set_breakpoints(const std::vector<RunBreakpoint>& breakpoints) {
  std::unique_lock<std::mutex> hold(lock_);
  for (const RunBreakpoint& b : breakpoints) {
    if (!b.enabled) continue;
    Request r(Request::breakpoint);
    r.line = b.line;
    r.on = true;
    queue_.push_back(r);
  }
  breaks_served_ = false;
  queue_.push_back(Request(Request::sync));
  changed_.notify_all();
  // Waiting releases the lock, which the debug thread needs to take the batch. That thread cannot
  // have left, since worker_done_ is set after run_text returns.
  changed_.wait(hold, [&] { return breaks_served_; });
}

void ScriptRun::call_start_function(scripteng::ScriptEngine& engine, const RunRequest& request, RunEvent& end) {
  plat::ComPtr<plat::IDispatch> global = engine.script_dispatch();
  plat::DISPID id = plat::DISPID_UNKNOWN;
  if (!global || FAILED(plat::dispatch_id_of(global.get(), request.function, &id, plat::LOCALE_SYSTEM_DEFAULT))) {
    say(RunEventKind::message, plat::c_format(kRunNoFunction, request.function.c_str()));
    return;
  }
  std::vector<plat::Variant> args;
  // Arguments are passed as text: 5 reaches the function as the string "5", and converting it is
  // the script's business.
  for (const std::string& a : split_run_arguments(request.parameters))
    args.push_back(plat::Variant::from_text(plat::cp1251_to_utf16(a)));
  plat::Variant result;
  plat::EXCEPINFO excep{};
  const HRESULT hr = plat::dispatch_call(global.get(), id, plat::DISPATCH_METHOD, args, &result, &excep);
  if (SUCCEEDED(hr)) {
    end.has_result = true;
    // E_ABORT or a fired switch means the run was stopped on purpose, so neither produces a
    // message.
    end.text = run_value_text(result);  // here, while the engine's objects still answer
  } else if (hr != E_ABORT && !engine.abort_switch()->fired()) {
    // An error stop has shown its description already; any other failure says why here.
    bool shown = false;
    {
      std::lock_guard<std::mutex> hold(lock_);
      shown = error_stopped_;
    }
    if (!shown) say(RunEventKind::message, call_failure_text(request.language == kRunJScript, hr, excep));
  }
  plat::excepinfo_clear(&excep);
}

// The engine is gone: nothing may wait for it any more; then the end is told.
void ScriptRun::end_run(RunEvent end) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    abort_.reset();
    queue_.clear();
  }
  // Cleared before the finished event, so from here put and stop do nothing.
  running_ = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // A stop() that passed its running_ test earlier may take the lock after this; the flag keeps
    // it from ending boxes for a worker that is already leaving.
    boxes_released_ = true;
    plat::ui().end_boxes_of(std::this_thread::get_id(), false);
  }
  deliver(std::move(end));
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Set after the finished event, so a true from wait_idle means the listener has had that
    // event.
    worker_exited_ = true;
  }
  changed_.notify_all();
}

void ScriptRun::debug_loop(scripteng::ScriptDebugger& debugger) {
  DebugState state;
  for (;;) {
    std::deque<Request> batch;
    {
      std::lock_guard<std::mutex> hold(lock_);
      // Both conditions are needed: the worker may still queue breakpoints and a sync, and
      // requests left in the queue are served before leaving.
      if (worker_done_ && queue_.empty()) break;
      // Taking the whole queue lets requests be served without the lock, so put does not block
      // during a long evaluation and the sync can take the lock itself.
      batch.swap(queue_);
    }
    for (Request& r : batch) serve(debugger, state, r);
    if (const auto stop = debugger.wait_stop(kStopPollMs)) {
      state.at_stop = true;
      // Each stop gets a new number, by which serve recognises questions about an earlier one.
      state.stop = ++last_stop_;
      RunEvent ev = event_of(stop->reason == scripteng::StopReason::error ? RunEventKind::error : RunEventKind::stop);
      ev.line = stop->line;
      ev.stop = state.stop;
      ev.reason = reason_of(stop->reason);
      ev.function = stop->function;
      ev.text = stop->error;
      deliver(ev);
      if (stop->reason == scripteng::StopReason::error) {
        {
          std::lock_guard<std::mutex> hold(lock_);
          // Must be set before the script is resumed: the worker then returns from its parse or
          // call and reads this flag to avoid showing the same error twice.
          error_stopped_ = true;
        }
        RunEvent message = event_of(RunEventKind::message);
        message.text = stop->error;
        deliver(std::move(message));
        // A script is not continued after an error; the stop serves to report it, and questions
        // arriving later find at_stop false.
        debugger.resume(scripteng::ResumeAction::abort);
        state.at_stop = false;
      }
    } else {
      // The run may be between its texts (no stop can come): do not spin.
      std::unique_lock<std::mutex> hold(lock_);
      changed_.wait_for(hold, std::chrono::milliseconds(5), [&] { return !queue_.empty() || worker_done_; });
    }
  }
}

void ScriptRun::serve(scripteng::ScriptDebugger& debugger, DebugState& state, Request& r) {
  switch (r.kind) {
    case Request::resume:
      // If the debugger refuses, the script still counts as stopped and can be asked again.
      if (state.at_stop && debugger.resume(action_of(r.how))) state.at_stop = false;
      break;
    case Request::abort:
      // When the script is not at a stop there is nothing to resume; the abort switch fired by
      // stop() handles that case.
      if (state.at_stop) debugger.resume(scripteng::ResumeAction::abort);
      state.at_stop = false;
      break;
    case Request::breakpoint:
      if (r.on) debugger.set_breakpoint(r.line);
      else debugger.clear_breakpoint(r.line);
      break;
    case Request::evaluate: {
      // With the script at stop 2, a question about stop 1 is dropped without an answer event,
      // since its variables may have changed.
      if (!state.at_stop || r.stop != state.stop) break;  // asked at an earlier stop
      RunEvent ev = event_of(RunEventKind::answer);
      ev.stop = r.stop;
      ev.cookie = r.cookie;
      ev.text = debugger.evaluate(r.text, &ev.failed);
      deliver(std::move(ev));
      break;
    }
    case Request::sync: {
      {
        std::lock_guard<std::mutex> hold(lock_);
        // Set under the lock that set_breakpoints holds while testing it, so the wake-up cannot be
        // missed.
        breaks_served_ = true;
      }
      changed_.notify_all();
      break;
    }
  }
}

}  // namespace tesmar
