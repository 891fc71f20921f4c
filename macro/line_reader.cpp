#include "macro/line_reader.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app/app_record.h"
#include "core/app/post_input.h"
#include "core/msg/jou.h"
#include "core/msg/msg.h"
#include "frame/menus/frame_steps.h"
#include "frame/window/frame_state.h"
#include "macro/cmd_state.h"
#include "macro/run.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui.h"

LINE_READER_SEAMS line_reader_seams{};
MACRO_SEAMS macro_seams = {&read_line_headless, nullptr, nullptr, nullptr};

namespace {

constexpr int kTopLevel = 0x001;
constexpr int kEndsRead = 0x008;

struct Input {
  int fd = 0;
  std::string buffer;
  bool ended = false;
};
Input g_input;
int g_top_waits = 0;  // the command prompt is waiting for its input

void take_text(const char* text) {
  std::snprintf(cmd_line.line, sizeof cmd_line.line, "%s", text);
  cmd_line.pc = 0;
}

// One line of the input without its end, or false at the end of input. Waits
// at most timeout_ms (-1: as long as it takes); a time-out gives false with
// *timed_out set.
bool read_input_line(std::string& out, int timeout_ms, bool* timed_out) {
  *timed_out = false;
  for (;;) {
    const std::size_t nl = g_input.buffer.find('\n');
    if (nl != std::string::npos) {
      out = g_input.buffer.substr(0, nl);
      g_input.buffer.erase(0, nl + 1);
      if (!out.empty() && out.back() == '\r') out.pop_back();
      return true;
    }
    if (g_input.ended) {
      if (g_input.buffer.empty()) return false;
      out.swap(g_input.buffer);
      g_input.buffer.clear();
      return true;
    }
    if (timeout_ms >= 0) {
      pollfd p{g_input.fd, POLLIN, 0};
      const int ready = poll(&p, 1, timeout_ms);
      if (ready == 0) {
        *timed_out = true;
        return false;
      }
    }
    char chunk[4096];
    const ssize_t n = read(g_input.fd, chunk, sizeof chunk);
    if (n <= 0) {
      g_input.ended = true;
      continue;
    }
    g_input.buffer.append(chunk, static_cast<std::size_t>(n));
  }
}

// Whether the input is at its end with nothing left in it, looked at without
// waiting: a terminal or a pipe whose writer is still there is not.
bool input_at_end() {
  while (!g_input.ended && g_input.buffer.empty()) {
    pollfd p{g_input.fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    char chunk[4096];
    const ssize_t n = read(g_input.fd, chunk, sizeof chunk);
    if (n <= 0) g_input.ended = true;
    else g_input.buffer.append(chunk, static_cast<std::size_t>(n));
  }
  return g_input.ended && g_input.buffer.empty();
}

// The pending command text of the interface record, when one waits: 3 or 2,
// -1 when it was a lone ';' at the command prompt (dropped), 0 when none waits.
int take_pending(int mode) {
  if (!ui_record || !(ui_record->pending_flag & 1)) return 0;
  ui_record->pending_flag = 0;
  char text[UI_PENDING_SIZE];
  std::snprintf(text, sizeof text, "%s", ui_record->pending_command);
  if ((mode & kTopLevel) && std::strcmp(text, ";") == 0) return -1;
  take_text(text);
  if (!text[0]) return 2;
  jou_append(cmd_line.line, 1, 0);
  return 3;
}

// A line the user typed: 3 taken, REQ_DONE an empty answer, -1 ignored (an
// empty line or a lone ';' at the command prompt).
int take_typed(const std::string& text, int mode) {
  const bool top = (mode & kTopLevel) != 0;
  if (top && text == ";") return -1;
  if (text.empty()) return top && !(mode & kEndsRead) ? -1 : REQ_DONE;
  take_text(text.c_str());
  jou_append(cmd_line.line, 1, 0);
  return 3;
}

}  // namespace

int read_line_at_prompt() { return g_top_waits > 0 ? 1 : 0; }

int read_line_input_ended() {
  // A user at the screen can always act again.
  if (!plat::ui().scripted_user()) return 0;
  plat::FrameStep step;
  if (plat::ui().peek_frame_step(step)) return 0;
  return input_at_end() ? 1 : 0;
}

void read_line_headless_input(int fd) {
  g_input.fd = fd;
  g_input.buffer.clear();
  g_input.ended = false;
}

HeadlessInput read_line_headless_wait(const char* prompt, int mode, bool* prompted, std::string& line) {
  const bool top = (mode & kTopLevel) != 0;
  // The wake-up timer runs while the command prompt waits for the user.
  if (top && !mac_is_running() && cmd_line.macro_feed && line_reader_seams.wakeup_set) line_reader_seams.wakeup_set(-1);
  if (isatty(g_input.fd) != 0 && !*prompted) {
    std::printf("%s ", plat::cp1251_to_utf8(prompt ? prompt : "").c_str());
    std::fflush(stdout);
    *prompted = true;
  }
  // The program's timers are served while the command prompt waits, so that
  // what they queue runs between commands. The line they queue is taken when
  // the prompt asks again: a posted answer the prompt does not want makes it.
  if (top && plat::ui().next_timer_wait() == 0 && plat::ui().serve_due_timers()) return HeadlessInput::Posted;
  const int wakeup = cmd_state.wakeup_running ? cmd_state.wakeup_interval : -1;
  const int timer = top ? plat::ui().next_timer_wait() : -1;
  const int wait = wakeup < 0 ? timer : timer < 0 ? wakeup : std::min(wakeup, timer);
  std::string raw;
  bool timed_out = false;
  const bool got = read_input_line(raw, wait, &timed_out);
  if (timed_out) {
    if (top && plat::ui().next_timer_wait() == 0 && plat::ui().serve_due_timers()) return HeadlessInput::Posted;
    if (wakeup >= 0 && wait == wakeup && line_reader_seams.wakeup_fire) line_reader_seams.wakeup_fire();
    return HeadlessInput::Again;
  }
  autowakeup_stop();
  if (!got) return HeadlessInput::End;
  line = plat::utf8_to_cp1251(raw);
  // Cut, a long line would run as a line nobody typed: refused whole, as a
  // macro's line is.
  if (line.size() > static_cast<std::size_t>(TXTLIST_LINE_MAX)) {
    msg_show(MAC_MSG_LINE_TOO_LONG, line.c_str(), 0);
    line.clear();
    return HeadlessInput::Again;
  }
  return HeadlessInput::Line;
}

ReadLinePromptWait::ReadLinePromptWait(bool top) : top_(top) { g_top_waits += top; }
ReadLinePromptWait::~ReadLinePromptWait() { g_top_waits -= top_; }

int read_line_headless(const char* prompt, const std::int32_t*, const std::int32_t*, const char*, ReqLineFn,
                       int mode) {
  cmd_line.line[0] = '\0';
  cmd_line.pc = 0;
  bool prompted = false;
  const ReadLinePromptWait waiting((mode & kTopLevel) != 0);
  for (;;) {
    if (!frame_state.command_loop_flag) return REQ_END;
    // A window's posted integer goes into the number result's first four bytes.
    if (int value = 0; txtparam_take_value(&value)) {
      std::memcpy(inp_answer.data, &value, sizeof value);
      inp_answer.size = sizeof value;
      return REQ_POSTED;
    }
    const int pending = take_pending(mode);
    if (pending > 0) return pending;
    if (pending < 0) continue;
    // The answer script's frame steps come before the input, one at a time,
    // so what a pick posts is read first.
    std::string typed;
    bool has_typed = false;
    if (frame_step_deliver(&typed, &has_typed)) {
      if (!has_typed) continue;
      if (const int r = take_typed(typed.substr(0, 256), mode); r >= 0) return r;
      continue;
    }
    std::string line;
    switch (read_line_headless_wait(prompt, mode, &prompted, line)) {
      case HeadlessInput::Posted: return REQ_POSTED;
      case HeadlessInput::End: return REQ_END;
      case HeadlessInput::Again: continue;
      case HeadlessInput::Line:
        if (const int r = take_typed(line, mode); r >= 0) return r;
        continue;
    }
  }
}

void headless_message_line(const char* text, int mode) {
  const std::string utf8 = plat::cp1251_to_utf8(text ? text : "");
  std::FILE* out = mode == 0 ? stderr : stdout;
  std::fprintf(out, "%s\n", utf8.c_str());
  std::fflush(out);
  jou_append(text ? text : "", 1, 0);
}
