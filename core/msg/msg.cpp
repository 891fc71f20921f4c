#include "core/msg/msg.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/app/seams.h"
#include "core/msg/jou.h"
#include "core/msg/ui_text.h"
#include "core/text/textutil.h"

MSG_STATE msg_state{};
MSG_SEAMS msg_seams{};

namespace {

constexpr int TXT_WARNING_CAPTION = 6049;
constexpr int TXT_ERROR_CAPTION = 6063;
constexpr int TXT_USER_BREAK = 13003;  // said once per command
constexpr int PUMP_EVENTS = 1000;

std::vector<_PENDING_MSG> pending;    // filled while suspended or by explicit queuing
std::vector<_PENDING_MSG> collected;  // everything said while the collect flag is on

bool is_control_id(int id) { return id >= MSG_PENDING_DROP && id <= MSG_PENDING_REPLAY; }

// The id's text into out (MSG_TEXT_MAX + 1 bytes); the shared pair is copied at
// once because showing a message can run other code that loads texts.
void fetch_text(int id, char* out) {
  std::snprintf(out, MSG_TEXT_MAX + 1, "%s", txt_load_or_unknown(id)->text);
}

// Appends at most `room` characters of src at out + len; the new length.
int append_cut(char* out, int len, const char* src, int room) {
  const int n = static_cast<int>(strnlen(src, static_cast<std::size_t>(room)));
  std::memcpy(out + len, src, static_cast<std::size_t>(n));
  out[len + n] = '\0';
  return len + n;
}

// The id's text, then ": " and the argument, each piece cut to the room left of
// MSG_TEXT_MAX; without an id text the argument stands alone.
void compose(const char* id_text, const char* arg, bool expand_tabs, char* out) {
  int len = append_cut(out, 0, id_text, MSG_TEXT_MAX);
  if (arg == nullptr || *arg == '\0') return;
  if (len > 0) len = append_cut(out, len, ": ", MSG_TEXT_MAX - len);
  const int room = MSG_TEXT_MAX - len;
  if (expand_tabs)
    txt_expand_tabs(out + len, arg, MSG_TAB_WIDTH, room + 1);
  else
    append_cut(out, len, arg, room);
}

// Message 13003 goes out once until the command input clears its flag.
bool pass_once_rule(int id) {
  if (id != TXT_USER_BREAK) return true;
  if (msg_state.msg_13003_shown) return false;
  msg_state.msg_13003_shown = 1;
  return true;
}

// Composes a message into a queue; warnings are stored as mode 2, and while a
// macro runs its commands only errors get in. 1 appended, 0 dropped.
int queue_message(std::vector<_PENDING_MSG>& queue, int id, const char* arg, int mode, bool expand_tabs) {
  char id_text[MSG_TEXT_MAX + 1];
  char text[MSG_TEXT_MAX + 1];
  fetch_text(id, id_text);
  if (mode >= 1 && mode <= 3) mode = 2;
  compose(id_text, arg, expand_tabs, text);
  if (app_state.mac_run_flag && mode != 0) return 0;
  queue.push_back({id, text, static_cast<std::uint8_t>(mode)});
  return 1;
}

// Shows every message of a queue again as bare text, then empties it. The queue
// is taken out first: showing pumps events, and code run by them may queue more.
void replay(std::vector<_PENDING_MSG>& queue) {
  const std::vector<_PENDING_MSG> items = std::move(queue);
  queue.clear();
  for (const _PENDING_MSG& m : items) msg_show(TXT_ID_BARE, m.text.c_str(), m.mode);
  queue.clear();
}

int show_box(const char* text, int mode) {
  if (mode == 0 || mode == 255) plat::ui().beep(0);
  const bool error = mode == 0 || mode > 3;
  char caption[MSG_TEXT_MAX + 1];
  fetch_text(error ? TXT_ERROR_CAPTION : TXT_WARNING_CAPTION, caption);
  return plat::ui().message_box(nullptr, text, caption,
                                plat::MB_OK | (error ? plat::MB_ICONERROR : plat::MB_ICONWARNING));
}

void show_line(const char* text, int mode) {
  if (app_state.mac_run_flag && mode != 0) return;
  if (mode <= 3) {
    // Until the frame's message window exists, the journal keeps the line.
    if (msg_seams.msg_window_add_line)
      msg_seams.msg_window_add_line(text, mode);
    else
      jou_append(text, 1, 0);
  }
  plat::ui().pump_events(PUMP_EVENTS);
  if (mode == 0) plat::ui().beep(0);
}

}  // namespace

int msg_show(int id, const char* text, int mode) {
  mode &= 0xFF;
  const bool control = is_control_id(id);
  char id_text[MSG_TEXT_MAX + 1] = "";
  if (!control) fetch_text(id, id_text);
  // The collection skips the once rule: this call applies it below.
  if (msg_state.msg_collect && !control) queue_message(collected, id, text, mode, true);
  if (msg_state.msg_mute) return 0;
  if (!pass_once_rule(id)) return 0;
  if (control) return msg_pending_control(id, text, mode);
  if (msg_state.msg_suspend) {
    queue_message(pending, id, text, mode, false);
    return 0;
  }
  if (mac_is_running_unpaused() && msg_state.msg_macro_warnings == 0 && mode >= 1 && mode <= 3) return 0;
  if (mode >= 1 && mode <= 4) mode = 2;

  char composed[MSG_TEXT_MAX + 1];
  compose(id_text, text, true, composed);
  if (msg_state.msg_force_box || mode == 255) return show_box(composed, mode);
  show_line(composed, mode);
  return 0;
}

int msg_show_number(int id, long number) {
  char text[24];
  std::snprintf(text, sizeof text, "%ld", number);
  return msg_show(id, text, 2);
}

int msg_show_boxed(int id, const char* text, int mode) {
  msg_state.msg_force_box = 1;
  const int answer = msg_show(id, text, mode);
  msg_state.msg_force_box = 0;
  return answer;
}

int msg_pending_control(int id, const void* arg, int mode) {
  switch (id) {
    case MSG_PENDING_REPLAY:
      msg_state.msg_suspend = 0;
      replay(pending);
      return 0;
    case MSG_PENDING_CLEAR:
      pending.clear();
      return 0;
    case MSG_PENDING_TO_EDIT: {
      const std::vector<_PENDING_MSG> items = std::move(pending);
      pending.clear();
      auto* edit = static_cast<MsgEditSink*>(const_cast<void*>(arg));
      if (edit == nullptr) return 0;
      char head[16];
      for (const _PENDING_MSG& m : items) {
        std::snprintf(head, sizeof head, "%d: ", m.mode);
        edit->replace_selection(head);
        edit->replace_selection(m.text.c_str());
        edit->replace_selection("\r\n");
      }
      return 0;
    }
    case MSG_PENDING_COUNT:
      if (arg) *static_cast<std::int32_t*>(const_cast<void*>(arg)) = static_cast<std::int32_t>(pending.size());
      return 0;
    case MSG_PENDING_SUSPEND:
      msg_state.msg_suspend = 1;
      return 0;
    case MSG_PENDING_DROP:
      pending.clear();
      msg_state.msg_suspend = 0;
      return 0;
    default:
      if (!pass_once_rule(id)) return 0;
      return queue_message(pending, id, static_cast<const char*>(arg), mode & 0xFF, false);
  }
}

int msg_pending_box(const char* caption, unsigned type) {
  int answer = -1;
  if (!pending.empty()) {
    std::string joined;
    for (std::size_t i = 0; i < pending.size(); ++i) {
      if (i > 0) joined += "\r\n";
      joined += pending[i].text;
    }
    answer = plat::ui().message_box(plat::ui().main_window(), joined.c_str(), caption, type);
  }
  msg_state.msg_suspend = 0;
  pending.clear();
  return answer;
}

int msg_pending_add(int id, const char* text, int mode) {
  switch (id) {
    case MSG_PENDING_REPLAY:
      replay(collected);
      return 0;
    case MSG_PENDING_CLEAR:
      collected.clear();
      return 0;
    default:
      if (!pass_once_rule(id)) return 0;
      return queue_message(collected, id, text, mode & 0xFF, true);
  }
}

const _PENDING_MSG* msg_pending_items(int* count) {
  if (count) *count = static_cast<int>(pending.size());
  return pending.data();
}

const _PENDING_MSG* msg_collected_items(int* count) {
  if (count) *count = static_cast<int>(collected.size());
  return collected.data();
}

void msg_reset() {
  msg_state = MSG_STATE{};
  msg_seams.msg_window_add_line = nullptr;
  pending.clear();
  collected.clear();
}
