/*
 * Drives Duktape's debug protocol inside one process. Requests are encoded into to_engine_, which
 * Duktape drains through read_cb, and the bytes it passes to write_cb land in from_engine_, which
 * the client decodes into values and messages. lock_ guards the two queues, closed_ and run_, with
 * changed_ waking whichever side waits; client_lock_ guards the client's state and is taken before
 * lock_, not after it. Of the requests, only evaluate waits for its reply; the others just add to
 * unanswered_, which is settled as later messages are read. A pause becomes known to the client
 * when wait_stop reads its status notification, and lasts until resume.
 */
#include "engines/jscript_debugger.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/text/numfmt.h"

namespace scripteng::js {
namespace {

// Initial bytes and commands of the protocol.
enum : std::uint8_t {
  kEom = 0x00, kReq = 0x01, kRep = 0x02, kErr = 0x03, kNfy = 0x04,
  kInt4 = 0x10, kStr4 = 0x11, kStr2 = 0x12, kBuf4 = 0x13, kBuf2 = 0x14, kUnused = 0x15, kUndefined = 0x16,
  kNull = 0x17, kTrue = 0x18, kFalse = 0x19, kNumber = 0x1a, kObject = 0x1b, kPointer = 0x1c, kLightFunc = 0x1d,
  kHeapPtr = 0x1e,
};
enum : int {
  kCmdStatus = 0x01, kCmdThrow = 0x05, kCmdDetaching = 0x06,
  kCmdPause = 0x12, kCmdResume = 0x13, kCmdStepInto = 0x14, kCmdStepOver = 0x15, kCmdStepOut = 0x16,
  kCmdAddBreak = 0x18, kCmdDelBreak = 0x19, kCmdEval = 0x1e,
};
// Bounds the wait for an evaluation's reply, and is also the least time given to finish a value or
// message already begun.
constexpr int kReplyWaitMs = 10000;

// Uses the one-byte form where the value fits: 0 to 63 become 0x80 to 0xbf, so 18 goes out as
// 0x92. Other values, negative ones included, take a marker and four bytes, the high byte first:
// -1 is 10 ff ff ff ff.
void put_int(std::vector<std::uint8_t>& out, std::int32_t v) {
  if (v >= 0 && v <= 63) {
    out.push_back(static_cast<std::uint8_t>(0x80 + v));
    return;
  }
  const auto u = static_cast<std::uint32_t>(v);
  out.insert(out.end(), {kInt4, static_cast<std::uint8_t>(u >> 24), static_cast<std::uint8_t>(u >> 16),
                         static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)});
}

// The length counts bytes, so text must be in its final encoding before it comes here. It takes
// the shortest of three forms: 5 bytes start with 0x65, and 300 bytes start with 12 01 2c.
void put_string(std::vector<std::uint8_t>& out, std::string_view s) {
  const std::size_t n = s.size();
  if (n <= 31) {
    out.push_back(static_cast<std::uint8_t>(0x60 + n));
  } else if (n <= 0xFFFF) {
    out.insert(out.end(), {kStr2, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
  } else {
    out.insert(out.end(), {kStr4, static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                           static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
  }
  out.insert(out.end(), s.begin(), s.end());
}

// Leaves the message open for arguments: callers append them with put_int and put_string, and send
// adds the end mark.
std::vector<std::uint8_t> request(int command) {
  std::vector<std::uint8_t> out{kReq};
  put_int(out, command);
  return out;
}

std::string text_of(const JsDebugger::Value& v) {
  switch (v.kind) {
    case JsDebugger::Value::string: return v.s;
    case JsDebugger::Value::integer: return std::to_string(v.i);
    case JsDebugger::Value::number:
      // Whole numbers print without an exponent or a point, 3.0 as "3". The size limit keeps the
      // cast within range and also turns infinity away; NaN fails the first comparison. 2.5 and
      // 1e15 go on to the general format.
      if (v.d == std::trunc(v.d) && std::fabs(v.d) < 1e15) return std::to_string(static_cast<std::int64_t>(v.d));
      return plat::c_format("%.15g", v.d);
    case JsDebugger::Value::boolean: return v.i ? "true" : "false";
    case JsDebugger::Value::undefined: return "undefined";
    case JsDebugger::Value::null: return "null";
    default: return "[object]";
  }
}

}  // namespace

JsDebugger::JsDebugger(JScriptEngine& engine) : engine_(engine), ctx_(engine.ctx()) {
  duk_debugger_attach(ctx_, read_cb, write_cb, peek_cb, nullptr, nullptr, nullptr, detached_cb, this);
  // Attaching pauses the engine; it goes on at once, and stops only where asked.
  send(request(kCmdResume));
  // Counts the resume just queued. Its reply is read later by the client, and uncounted it would
  // be taken for the reply to some other request.
  unanswered_ = 1;
  duk_debugger_cooperate(ctx_);
}

JsDebugger::~JsDebugger() { detach(); }

// Only the first call reaches Duktape, so the destructor may run after the heap is gone if detach
// was called before. lock_ must be free during duk_debugger_detach, because that calls
// detached_cb, which takes it.
void JsDebugger::detach() {
  bool attached;
  {
    std::lock_guard<std::mutex> hold(lock_);
    attached = !closed_;
  }
  if (attached) duk_debugger_detach(ctx_);
  std::lock_guard<std::mutex> hold(lock_);
  closed_ = true;
  changed_.notify_all();
}

// Leaves ctx_ alone, since the caller may be on another thread than the engine's. With closed_
// set, read_cb and write_cb return 0, on which Duktape detaches by itself. Nothing sets closed_
// back, so a closed debugger stays closed.
void JsDebugger::let_go() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    closed_ = true;
  }
  changed_.notify_all();
}

void JsDebugger::run_started() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // After an earlier run this replaces Run::ended, which would make read_byte give up at once on
    // an empty queue.
    run_ = Run::running;
  }
  changed_.notify_all();
  duk_debugger_cooperate(ctx_);  // requests made before the run (breakpoints) take effect now
}

void JsDebugger::run_ended() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Lets a waiting client go, but only after it has read the bytes still queued.
    run_ = Run::ended;
  }
  changed_.notify_all();
}

// --- the engine's side ---

duk_size_t JsDebugger::read_cb(void* udata, char* buffer, duk_size_t length) {
  // Blocks the engine's thread until there is at least one byte or the transport closes. Duktape
  // takes a return of 0 as the end of the connection, so 0 must not mean "nothing yet".
  auto* self = static_cast<JsDebugger*>(udata);
  std::unique_lock<std::mutex> hold(self->lock_);
  // A stopped script waits here: while paused, Duktape keeps asking for the next request. Both
  // send and a close must therefore notify changed_.
  self->changed_.wait(hold, [&] { return !self->to_engine_.empty() || self->closed_; });
  if (self->to_engine_.empty()) return 0;  // the session ended
  // A short read is allowed, and Duktape asks again for the rest: with 5 bytes queued and 2
  // wanted, 3 stay for the next call.
  const duk_size_t n = std::min<duk_size_t>(length, self->to_engine_.size());
  std::copy_n(self->to_engine_.begin(), n, buffer);
  self->to_engine_.erase(self->to_engine_.begin(), self->to_engine_.begin() + static_cast<std::ptrdiff_t>(n));
  return n;
}

duk_size_t JsDebugger::write_cb(void* udata, const char* buffer, duk_size_t length) {
  auto* self = static_cast<JsDebugger*>(udata);
  {
    std::lock_guard<std::mutex> hold(self->lock_);
    // Reports a broken transport to Duktape instead of filling a queue that the client has given
    // up.
    if (self->closed_) return 0;
    self->from_engine_.insert(self->from_engine_.end(), buffer, buffer + length);
  }
  self->changed_.notify_all();
  return length;
}

// Lets Duktape look for requests while the script runs, without the blocking of read_cb; 0 sends
// it back to the script.
duk_size_t JsDebugger::peek_cb(void* udata) {
  auto* self = static_cast<JsDebugger*>(udata);
  std::lock_guard<std::mutex> hold(self->lock_);
  return self->to_engine_.size();
}

void JsDebugger::detached_cb(duk_context*, void* udata) {
  auto* self = static_cast<JsDebugger*>(udata);
  {
    std::lock_guard<std::mutex> hold(self->lock_);
    self->closed_ = true;
  }
  self->changed_.notify_all();
}

// --- the client's side ---

bool JsDebugger::alive() {
  std::lock_guard<std::mutex> hold(lock_);
  return !closed_;
}

void JsDebugger::send(const std::vector<std::uint8_t>& message) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // The message and its end mark go in under one lock, so two messages cannot mix. Counting the
    // request in unanswered_ is left to the caller.
    to_engine_.insert(to_engine_.end(), message.begin(), message.end());
    to_engine_.push_back(static_cast<char>(kEom));
  }
  changed_.notify_all();
}

std::optional<std::uint8_t> JsDebugger::read_byte(Clock::time_point deadline) {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait_until(hold, deadline, [&] { return !from_engine_.empty() || closed_ || run_ == Run::ended; });
  // Queued bytes come before everything else: even with the deadline past, the run ended or the
  // transport closed, they are handed out until the queue is empty.
  if (from_engine_.empty()) return std::nullopt;
  const auto b = static_cast<std::uint8_t>(from_engine_.front());
  from_engine_.pop_front();
  return b;
}

bool JsDebugger::read_bytes(std::size_t n, std::string& out, Clock::time_point deadline) {
  out.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = read_byte(deadline);
    if (!b) return false;
    out.push_back(static_cast<char>(*b));
  }
  return true;
}

std::optional<JsDebugger::Value> JsDebugger::read_value(Clock::time_point deadline) {
  // If time runs out in the middle of the line, greeted_ stays false and the next call skips the
  // rest of it.
  if (!greeted_) {  // the version line comes first
    for (;;) {
      const auto b = read_byte(deadline);
      if (!b) return std::nullopt;
      if (*b == '\n') break;
    }
    greeted_ = true;
  }
  // Only this first byte is held to the caller's deadline. Giving up here consumes nothing, so the
  // stream is still at the start of a value.
  const auto ib = read_byte(deadline);
  if (!ib) return std::nullopt;
  deadline = std::max(deadline, Clock::now() + std::chrono::milliseconds(kReplyWaitMs));  // a value is written whole
  Value v;
  std::string raw;
  // Gathers n bytes into a number, high byte first: 00 00 01 2c gives 300.
  auto big_endian = [&](std::size_t n) -> std::optional<std::uint64_t> {
    if (!read_bytes(n, raw, deadline)) return std::nullopt;
    std::uint64_t x = 0;
    for (char c : raw) x = (x << 8) | static_cast<std::uint8_t>(c);
    return x;
  };
  switch (*ib) {
    case kEom: v.kind = Value::eom; return v;
    case kReq: v.kind = Value::request; return v;
    case kRep: v.kind = Value::reply; return v;
    case kErr: v.kind = Value::error; return v;
    case kNfy: v.kind = Value::notify; return v;
    case kInt4: {
      const auto x = big_endian(4);
      if (!x) return std::nullopt;
      v.kind = Value::integer;
      // Going through 32 unsigned bits brings the sign back: ff ff ff ff becomes -1, not
      // 4294967295.
      v.i = static_cast<std::int32_t>(static_cast<std::uint32_t>(*x));
      return v;
    }
    case kStr4: case kStr2: case kBuf4: case kBuf2: {
      const auto n = big_endian(*ib == kStr4 || *ib == kBuf4 ? 4 : 2);
      if (!n || !read_bytes(*n, v.s, deadline)) return std::nullopt;
      v.kind = Value::string;
      return v;
    }
    case kUnused: case kUndefined: v.kind = Value::undefined; return v;
    case kNull: v.kind = Value::null; return v;
    case kTrue: case kFalse: v.kind = Value::boolean; v.i = *ib == kTrue; return v;
    case kNumber: {
      const auto x = big_endian(8);
      if (!x) return std::nullopt;
      std::memcpy(&v.d, &*x, sizeof v.d);
      v.kind = Value::number;
      return v;
    }
    case kObject: case kPointer: case kLightFunc: case kHeapPtr: {
      // These values have no use here beyond being present, but their bytes must be consumed or
      // the next value would start in the middle of this one. An object has one class byte and a
      // light function two flag bytes before the length of the pointer; the other two have none.
      // The kind stays other.
      const std::size_t skip = *ib == kObject ? 1 : *ib == kLightFunc ? 2 : 0;
      if (!read_bytes(skip, raw, deadline)) return std::nullopt;
      const auto len = read_byte(deadline);
      if (!len || !read_bytes(*len, raw, deadline)) return std::nullopt;
      return v;
    }
    default:
      // From 0x60 on, the first byte carries data itself: 0x65 announces a string of 5 bytes, 0x92
      // is the integer 18, and c1 2c is (1 << 8) | 0x2c = 300. A first byte that fits no form
      // yields a value of kind other and takes nothing more.
      if (*ib >= 0x60 && *ib < 0x80) {
        if (!read_bytes(*ib - 0x60u, v.s, deadline)) return std::nullopt;
        v.kind = Value::string;
      } else if (*ib >= 0x80 && *ib < 0xc0) {
        v.kind = Value::integer;
        v.i = *ib - 0x80;
      } else if (*ib >= 0xc0) {
        const auto lo = read_byte(deadline);
        if (!lo) return std::nullopt;
        v.kind = Value::integer;
        v.i = ((*ib - 0xc0) << 8) | *lo;
      }
      return v;
  }
}

std::optional<std::vector<JsDebugger::Value>> JsDebugger::read_message(Clock::time_point deadline) {
  std::vector<Value> message;
  for (;;) {
    const auto v = read_value(deadline);
    if (!v) return std::nullopt;
    if (v->kind == Value::eom) return message;
    message.push_back(*v);
    // The engine writes a message whole: once begun, it is read to its end
    // however short the caller's wait, or the rest would be read as a message.
    deadline = std::max(deadline, Clock::now() + std::chrono::milliseconds(kReplyWaitMs));
  }
}

void JsDebugger::handle_notify(const std::vector<Value>& m) {
  // m[0] is the notify mark and m[1] the command; each case checks for the further fields it
  // reads.
  if (m.size() < 2) return;
  switch (m[1].i) {
    case kCmdStatus:
      // NFY 1 <state> <file> <function> <line> <pc>
      // A pause outside any function is the one that attaching makes.
      if (m.size() >= 6 && m[2].i == 1 && !paused_ && m[3].kind == Value::string &&
          last_action_ == ResumeAction::abort) {
        // The abort's own error stops where it is uncaught: let it end the run.
        send(request(kCmdResume));
        // This resume is answered like any other request, so it must be counted, or await_reply
        // would return its reply as the result of an evaluation.
        ++unanswered_;
      } else if (m.size() >= 6 && m[2].i == 1 && !paused_ && m[3].kind != Value::string && error_seen_) {
        // A compilation error stops outside any script code: nothing to show
        // there; going on lets the engine report it.
        error_seen_ = false;
        send(request(kCmdResume));
        ++unanswered_;
      } else if (m.size() >= 6 && m[2].i == 1 && !paused_ && m[3].kind == Value::string) {
        // Further status messages about the same pause now fail the !paused_ test, so one pause
        // gives one stop until resume clears the flag.
        paused_ = true;
        StopInfo stop;
        stop.line = static_cast<int>(m[5].i) - 1;
        stop.function = m[4].kind == Value::string ? to_cp1251(m[4].s) : std::string();
        const bool on_breakpoint = std::find(breakpoints_.begin(), breakpoints_.end(), stop.line) != breakpoints_.end();
        // An error outranks the other reasons. A breakpoint is reported only after a plain go with
        // no pause asked for; a requested pause, or a step that happens to land on a breakpoint,
        // counts as a step.
        if (error_seen_) {
          stop.reason = StopReason::error;
          stop.error = to_cp1251(error_text_);
        } else if (last_action_ == ResumeAction::go && on_breakpoint && !pause_asked_) {
          stop.reason = StopReason::breakpoint;
        } else {
          stop.reason = StopReason::step;
        }
        stop_ = stop;
        pause_asked_ = false;
      }
      break;
    case kCmdThrow:  // NFY 5 <fatal> <message> <file> <line>
      // Only a throw marked fatal, one that nothing will catch, is kept. It arrives before the
      // status message of its pause, so it is remembered here and used when that message comes.
      if (m.size() >= 4 && m[2].i != 0) {
        error_seen_ = true;
        error_text_ = m[3].s;
      }
      break;
    default: break;
  }
}

std::optional<std::vector<JsDebugger::Value>> JsDebugger::await_reply(Clock::time_point deadline) {
  for (;;) {
    auto m = read_message(deadline);
    if (!m) return std::nullopt;
    if (m->empty()) continue;
    if ((*m)[0].kind == Value::notify) {
      handle_notify(*m);
    } else if ((*m)[0].kind == Value::reply || (*m)[0].kind == Value::error) {
      // Replies come in the order of the requests, so the one wanted is the last outstanding. With
      // two breakpoints set just before an evaluation the count is 3: two replies are dropped, and
      // the third, found at 1, is returned.
      if (unanswered_-- == 1) return m;
    }
  }
}

// True means that the request was queued, not that the engine has acted on it; a running script
// meets it when Duktape next looks for messages.
bool JsDebugger::set_breakpoint(int line) {
  std::lock_guard<std::mutex> hold(client_lock_);
  if (line < 0 || !alive()) return false;
  auto m = request(kCmdAddBreak);
  put_string(m, kScriptFileName);
  put_int(m, line + 1);
  send(m);
  ++unanswered_;
  breakpoints_.push_back(line);
  return true;
}

bool JsDebugger::clear_breakpoint(int line) {
  std::lock_guard<std::mutex> hold(client_lock_);
  const auto it = std::find(breakpoints_.begin(), breakpoints_.end(), line);
  if (it == breakpoints_.end() || !alive()) return false;
  auto m = request(kCmdDelBreak);
  put_int(m, static_cast<std::int32_t>(it - breakpoints_.begin()));
  send(m);
  ++unanswered_;
  breakpoints_.erase(it);
  return true;
}

bool JsDebugger::pause() {
  std::lock_guard<std::mutex> hold(client_lock_);
  if (!alive()) return false;
  send(request(kCmdPause));
  ++unanswered_;
  // Makes the coming stop count as a step even if it falls on a line with a breakpoint.
  pause_asked_ = true;
  return true;
}

// Holds client_lock_ for the whole wait, so other client calls wait until it returns; timeout_ms
// bounds how long they can be kept while nothing arrives.
std::optional<StopInfo> JsDebugger::wait_stop(int timeout_ms) {
  std::lock_guard<std::mutex> hold(client_lock_);
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!stop_) {
    auto m = read_message(deadline);
    if (!m) return std::nullopt;  // the run ended, the engine closed, or the time ran out
    if (!m->empty() && (*m)[0].kind == Value::notify) handle_notify(*m);
    else if (!m->empty()) --unanswered_;
  }
  auto out = stop_;
  // Each stop is handed out once. The script stays paused, and a second call waits for new
  // messages.
  stop_.reset();
  return out;
}

bool JsDebugger::resume(ResumeAction action) {
  std::lock_guard<std::mutex> hold(client_lock_);
  if (!paused_ || !alive()) return false;
  int command = kCmdResume;
  switch (action) {
    case ResumeAction::step_into: command = kCmdStepInto; break;
    case ResumeAction::step_over: command = kCmdStepOver; break;
    case ResumeAction::step_out: command = kCmdStepOut; break;
    // Set before the request is sent, so that the engine finds the flag at its next timeout check
    // once it goes on.
    case ResumeAction::abort: engine_.heap_state().abort = true; break;
    case ResumeAction::go: break;
  }
  send(request(command));
  ++unanswered_;
  paused_ = false;
  // What belonged to the old stop is cleared, or the next one would be reported with its error.
  // last_action_ is kept for handle_notify, which needs it to choose the next reason.
  stop_.reset();
  error_seen_ = false;
  last_action_ = action;
  return true;
}

std::string JsDebugger::evaluate(std::string_view expression, bool* failed) {
  std::lock_guard<std::mutex> hold(client_lock_);
  // Every early return counts as a failure; only a complete reply whose status is 0 clears this.
  if (failed) *failed = true;
  if (!paused_ || !alive()) return {};
  auto m = request(kCmdEval);
  put_int(m, -1);  // the stopped frame
  put_string(m, to_utf8(expression));
  send(m);
  ++unanswered_;
  const auto reply = await_reply(Clock::now() + std::chrono::milliseconds(kReplyWaitMs));
  // REP <0 or 1> <value>
  if (!reply || reply->size() < 3 || (*reply)[0].kind != Value::reply) return {};
  if (failed) *failed = (*reply)[1].i != 0;
  return to_cp1251(text_of((*reply)[2]));
}

bool JsDebugger::stopped() {
  std::lock_guard<std::mutex> hold(client_lock_);
  // Tells what the client has read so far: an engine that has just paused shows here only after
  // wait_stop has read the notification.
  return paused_;
}

}  // namespace scripteng::js
