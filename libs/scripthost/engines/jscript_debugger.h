// The JScript debugger: Duktape's debug protocol (the commands of the shipped
// source) over two byte queues inside the process. The engine's side is the
// transport Duktape reads and writes on the engine's thread (blocking while
// the script is stopped); the client's side encodes requests and reads the
// notifications and replies on the debugging thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engines/debugger.h"
#include "engines/jscript.h"

namespace scripteng::js {

class JsDebugger final : public ScriptDebugger {
 public:
  explicit JsDebugger(JScriptEngine& engine);  // attaches; on the engine's thread
  JsDebugger(const JsDebugger&) = delete;
  JsDebugger& operator=(const JsDebugger&) = delete;
  ~JsDebugger();

  bool set_breakpoint(int line) override;
  bool clear_breakpoint(int line) override;
  bool pause() override;
  std::optional<StopInfo> wait_stop(int timeout_ms) override;
  bool resume(ResumeAction action) override;
  std::string evaluate(std::string_view expression, bool* failed) override;
  bool stopped() override;

  // The engine's thread: a run starts or ends, the engine closes.
  void run_started();
  void run_ended();
  void detach();
  // Any thread, never waiting for the client: the transport closes, so that a
  // stopped engine goes on (detached) and the client's calls end.
  void let_go();

  // One value of the protocol, as the client reads it.
  struct Value {
    enum Kind { eom, request, reply, error, notify, integer, string, number, undefined, null, boolean, other };
    Kind kind = other;
    std::int64_t i = 0;
    double d = 0;
    std::string s;
  };

 private:
  using Clock = std::chrono::steady_clock;
  enum class Run { not_started, running, ended };

  static duk_size_t read_cb(void* udata, char* buffer, duk_size_t length);
  static duk_size_t write_cb(void* udata, const char* buffer, duk_size_t length);
  static duk_size_t peek_cb(void* udata);
  static void detached_cb(duk_context* ctx, void* udata);

  // Client side; the caller holds client_lock_.
  void send(const std::vector<std::uint8_t>& message);
  std::optional<std::uint8_t> read_byte(Clock::time_point deadline);
  bool read_bytes(std::size_t n, std::string& out, Clock::time_point deadline);
  std::optional<Value> read_value(Clock::time_point deadline);
  std::optional<std::vector<Value>> read_message(Clock::time_point deadline);
  void handle_notify(const std::vector<Value>& message);
  std::optional<std::vector<Value>> await_reply(Clock::time_point deadline);
  bool alive();

  JScriptEngine& engine_;
  duk_context* ctx_;

  std::mutex lock_;  // the queues and the run state
  std::condition_variable changed_;
  std::deque<char> to_engine_;
  std::deque<char> from_engine_;
  bool closed_ = false;
  Run run_ = Run::not_started;

  std::mutex client_lock_;
  bool greeted_ = false;  // the version line was read
  std::vector<int> breakpoints_;  // in the engine's order
  int unanswered_ = 0;            // requests whose replies were not read yet
  bool paused_ = false;
  std::optional<StopInfo> stop_;  // the stop not yet handed out
  bool error_seen_ = false;
  std::string error_text_;
  ResumeAction last_action_ = ResumeAction::go;
  bool pause_asked_ = false;
};

}  // namespace scripteng::js
