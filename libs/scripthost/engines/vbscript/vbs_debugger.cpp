/*
 * Lets a debugging thread steer a script that runs on the engine's thread, with one mutex and one
 * condition variable between the two. The engine's hooks decide whether to stop; stop() then
 * publishes a StopInfo and loops, serving evaluations, until a resume or a detach. The debugging
 * thread fetches the StopInfo with wait_stop, may call evaluate while the stop lasts, and ends it
 * with resume, whose action sets the mode that later statements are tested against.
 */
#include "engines/vbscript/vbs_debugger.h"

#include <chrono>

#include "engines/vbscript/vbs_parse.h"
#include "platform/com/varops.h"
#include "platform/text/codepage.h"

namespace scripteng::vbs {
namespace {

std::string function_of(const Frame& f) {
  if (f.proc == nullptr || f.proc->kind == ProcKind::code) return "global";
  return f.proc->name;
}

// What an evaluation shows of a value.
std::string shown(const plat::Variant& v) {
  if (v.vt() == plat::VT_DISPATCH) return v.dispatch() ? "[object]" : "Nothing";
  if (v.is_array()) return "[array]";
  if (v.vt() == plat::VT_NULL) return "Null";
  if (v.vt() == plat::VT_EMPTY) return "Empty";
  std::u16string t;
  if (FAILED(plat::VarText(v, t))) return "?";
  return plat::utf16_to_cp1251(t);
}

}  // namespace

bool VbsDebugger::set_breakpoint(int line) {
  std::lock_guard<std::mutex> hold(lock_);
  if (line < 0 || closed_) return false;
  breakpoints_.insert(line);
  watching_ = true;
  return true;
}

bool VbsDebugger::clear_breakpoint(int line) {
  std::lock_guard<std::mutex> hold(lock_);
  if (closed_ || breakpoints_.erase(line) == 0) return false;
  // Clearing the last breakpoint must not switch the statement hook off while a step or a pause is
  // still due.
  watching_ = !breakpoints_.empty() || mode_ != Mode::run || pause_asked_;
  return true;
}

bool VbsDebugger::pause() {
  std::lock_guard<std::mutex> hold(lock_);
  if (closed_) return false;
  pause_asked_ = true;
  watching_ = true;
  return true;
}

std::optional<StopInfo> VbsDebugger::wait_stop(int timeout_ms) {
  std::unique_lock<std::mutex> hold(lock_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // The end of the run or a detach also wakes this wait; with nothing pending the caller gets
  // nullopt, as on a timeout. Taking a stop clears it, so each is delivered once.
  changed_.wait_until(hold, deadline, [&] { return pending_.has_value() || closed_ || run_ == Run::ended; });
  auto out = pending_;
  pending_.reset();
  return out;
}

bool VbsDebugger::resume(ResumeAction action) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!stopped_ || closed_) return false;
  action_ = action;
  resumed_ = true;
  // A stop nobody fetched must not be reported after the script has left it.
  pending_.reset();
  changed_.notify_all();
  return true;
}

std::string VbsDebugger::evaluate(std::string_view expression, bool* failed) {
  std::unique_lock<std::mutex> hold(lock_);
  // Set in advance, so that each early return below counts as a failure.
  if (failed) *failed = true;
  if (!stopped_ || closed_) return {};
  eval_text_ = std::string(expression);
  eval_asked_ = true;
  const std::uint64_t number = ++eval_asked_number_;
  changed_.notify_all();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(eval_wait_ms_.load());
  // If question 3 times out and 4 is asked while 3 still runs, the number becomes 3 first and this
  // wait goes on until it is 4.
  const auto answered = [&] { return eval_done_number_ == number; };
  if (!changed_.wait_until(hold, deadline, [&] { return answered() || closed_; }) || !answered()) return {};
  if (failed) *failed = eval_failed_;
  return eval_result_;
}

bool VbsDebugger::stopped() {
  std::lock_guard<std::mutex> hold(lock_);
  return stopped_;
}

void VbsDebugger::run_started() {
  std::lock_guard<std::mutex> hold(lock_);
  run_ = Run::running;
  // A step left over from an earlier run is dropped, but a pause asked for before the start is
  // kept and stops the first statement.
  mode_ = Mode::run;
  watching_ = !breakpoints_.empty() || pause_asked_;
  changed_.notify_all();
}

void VbsDebugger::run_ended() {
  std::lock_guard<std::mutex> hold(lock_);
  run_ = Run::ended;
  changed_.notify_all();
}

void VbsDebugger::detach() {
  std::lock_guard<std::mutex> hold(lock_);
  closed_ = true;
  watching_ = false;
  changed_.notify_all();
}

void VbsDebugger::on_statement(int line, Frame& f) {
  // Read without the lock because this runs at every statement; the real decision is made again
  // under the lock.
  if (!watching_.load(std::memory_order_relaxed)) return;
  StopInfo info{StopReason::step, line, function_of(f), {}};
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Script code run by an evaluation comes through this hook too, on the same thread; stopping
    // there would nest a stop inside the stop.
    if (evaluating_ || closed_) return;
    bool stop_now = false;
    if (pause_asked_) {
      stop_now = true;
      pause_asked_ = false;
    } else if (mode_ == Mode::into || (mode_ == Mode::over && f.depth <= step_depth_) ||
               (mode_ == Mode::out && f.depth < step_depth_)) {
      // Stepping over from depth 2 passes a callee's statements at depth 3 and stops at 2 or less;
      // stepping out needs less than 2. A step that lands on a breakpoint is reported as a step,
      // since this test comes first.
      stop_now = true;
    } else if (breakpoints_.count(line)) {
      stop_now = true;
      info.reason = StopReason::breakpoint;
    }
    if (!stop_now) return;
  }
  // Called after the block has released lock_, which stop() takes itself and which is not
  // recursive.
  stop(std::move(info), f);
}

void VbsDebugger::on_error(const VbsError& e, Frame& f) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (evaluating_ || closed_) return;
  }
  stop(StopInfo{StopReason::error, e.line >= 0 ? e.line : f.line, function_of(f), e.description}, f);
}

void VbsDebugger::on_stop_statement(Frame& f) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (evaluating_ || closed_) return;
  }
  stop(StopInfo{StopReason::breakpoint, f.line, function_of(f), {}}, f);
}

void VbsDebugger::stop(StopInfo info, Frame& f) {
  std::unique_lock<std::mutex> hold(lock_);
  stopped_ = true;
  resumed_ = false;
  pending_ = std::move(info);
  changed_.notify_all();
  while (!resumed_ && !closed_) {
    if (eval_asked_) {
      eval_asked_ = false;
      const std::string text = eval_text_;
      const std::uint64_t number = eval_asked_number_;
      evaluating_ = true;
      // The lock is free while script code runs, since the hooks take it and evaluate() and
      // detach() need it. The text and number were copied first because a new question may
      // overwrite them meanwhile.
      hold.unlock();
      bool failed = false;
      std::string result;
      try {
        std::unique_ptr<Unit> unit;
        try {
          // Tried as a statement first, because x = 5 is an assignment there but a comparison as
          // an expression. Only a lone assignment is run, and it answers with the target's new
          // value.
          unit = parse_unit(text);
        } catch (const VbsError&) {
          // not a statement: an expression
        }
        const bool assignment = unit && unit->procs.empty() && unit->classes.empty() && unit->code.body.size() == 1 &&
                                unit->code.body[0]->kind == SK::assign;
        if (assignment) {
          engine_.compile(*unit, &f);
          engine_.run_code(*unit, &f, &f);
          result = shown(engine_.eval_in(*unit->code.body[0]->target, *unit, f));
        } else {
          result = shown(engine_.eval_text(text, f));
        }
      } catch (const VbsError& e) {
        failed = true;
        result = e.description;
      } catch (...) {
        // An abort or a user break inside the evaluation becomes a failed answer here instead of
        // unwinding the stop.
        failed = true;
        result = error_text(kInvalidCall);
      }
      hold.lock();
      evaluating_ = false;
      eval_result_ = std::move(result);
      eval_failed_ = failed;
      eval_done_number_ = number;
      changed_.notify_all();
      // Goes back to the loop's tests without waiting: a resume or a new question may have come
      // while the lock was free, and its notification would be missed.
      continue;
    }
    changed_.wait(hold);
  }
  stopped_ = false;
  if (closed_) {
    hold.unlock();
    engine_.tick();  // an abort that let the stop go ends the script here
    return;
  }
  switch (action_) {
    case ResumeAction::go: mode_ = Mode::run; break;
    case ResumeAction::step_into: mode_ = Mode::into; break;
    case ResumeAction::step_over: mode_ = Mode::over; step_depth_ = f.depth; break;
    case ResumeAction::step_out: mode_ = Mode::out; step_depth_ = f.depth; break;
    case ResumeAction::abort: engine_.abort_run(); break;
  }
  watching_ = !breakpoints_.empty() || mode_ != Mode::run || pause_asked_;
  hold.unlock();
  if (action_ == ResumeAction::abort) throw VbsAbort{};
}

}  // namespace scripteng::vbs
