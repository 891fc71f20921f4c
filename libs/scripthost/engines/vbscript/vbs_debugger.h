// The VBScript debugger: the engine calls it at every statement's start; a
// stop blocks the engine's thread until the debugging thread resumes it, and
// evaluations asked for meanwhile run on the engine's thread in the stopped
// frame. Errors stop only where no On Error handler takes them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "engines/debugger.h"
#include "engines/vbscript/vbscript.h"

namespace scripteng::vbs {

class VbsDebugger final : public ScriptDebugger {
 public:
  explicit VbsDebugger(VbsEngine& engine) : engine_(engine) {}

  bool set_breakpoint(int line) override;
  bool clear_breakpoint(int line) override;
  bool pause() override;
  std::optional<StopInfo> wait_stop(int timeout_ms) override;
  bool resume(ResumeAction action) override;
  std::string evaluate(std::string_view expression, bool* failed) override;
  bool stopped() override;

  // The engine's thread.
  void on_statement(int line, Frame& f);
  void on_error(const VbsError& e, Frame& f);
  void on_stop_statement(Frame& f);
  void run_started();
  void run_ended();
  void detach();

  // How long evaluate() waits for its answer (tests shorten it).
  void set_eval_wait(int ms) { eval_wait_ms_ = ms; }

 private:
  enum class Run { not_started, running, ended };
  enum class Mode { run, into, over, out };
  void stop(StopInfo info, Frame& f);  // blocks until resumed

  VbsEngine& engine_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::set<int> breakpoints_;
  std::atomic<bool> watching_{false};  // anything that may stop the next statement
  std::atomic<bool> pause_asked_{false};
  Mode mode_ = Mode::run;
  int step_depth_ = 0;
  Run run_ = Run::not_started;
  bool closed_ = false;
  bool stopped_ = false;
  bool resumed_ = false;
  ResumeAction action_ = ResumeAction::go;
  std::optional<StopInfo> pending_;
  bool evaluating_ = false;
  bool eval_asked_ = false;
  // Each evaluation's number: an answer that comes after its asker gave up
  // must not stand for the next question.
  std::uint64_t eval_asked_number_ = 0;
  std::uint64_t eval_done_number_ = 0;
  std::atomic<int> eval_wait_ms_{10000};
  std::string eval_text_;
  std::string eval_result_;
  bool eval_failed_ = false;
};

}  // namespace scripteng::vbs
