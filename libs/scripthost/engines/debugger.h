// Debugging a running script from another thread: breakpoints by line (also
// while the script runs), the stops (a step, a breakpoint, an error), resuming
// (continue, into, over, out, abort), and evaluating an expression — or an
// assignment such as "x = 5" — in the stopped frame. The engine's thread waits
// while the script is stopped. Lines count from 0; texts are Windows-1251.
//
// How its functions fail: false or nothing once the run has ended or the
// engine is closed; evaluate() reports the script's error text with failed set.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace scripteng {

enum class StopReason { step, breakpoint, error };
enum class ResumeAction { go, step_into, step_over, step_out, abort };

struct StopInfo {
  StopReason reason;
  int line;              // from 0
  std::string function;  // "global" for the global code
  std::string error;     // the error's text for an error stop
};

class ScriptDebugger {
 public:
  virtual bool set_breakpoint(int line) = 0;
  virtual bool clear_breakpoint(int line) = 0;
  // Asks a running script to stop at its next statement.
  virtual bool pause() = 0;
  // Waits until the script stops (its description) or the run ends or the
  // time runs out (nothing).
  virtual std::optional<StopInfo> wait_stop(int timeout_ms) = 0;
  virtual bool resume(ResumeAction action) = 0;
  virtual std::string evaluate(std::string_view expression, bool* failed) = 0;
  virtual bool stopped() = 0;

 protected:
  ~ScriptDebugger() = default;
};

}  // namespace scripteng
