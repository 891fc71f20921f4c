// The message service: the one way the program tells the user about errors and
// warnings. A message is a text id, an optional argument text and a mode:
// 0 error; 1..4 warning; 255 always a box.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ui.h"

// One queued message.
struct _PENDING_MSG {
  std::int32_t id;
  std::string text;  // the composed text
  std::uint8_t mode;
};

constexpr int MSG_TEXT_MAX = 255;
constexpr int MSG_TAB_WIDTH = 8;

// Control ids of msg_show / msg_pending_control.
enum : int {
  MSG_PENDING_REPLAY = -1,   // show every pending message again, empty the queue
  MSG_PENDING_CLEAR = -2,
  MSG_PENDING_TO_EDIT = -3,  // argument: an edit control (see MsgEditSink)
  MSG_PENDING_COUNT = -4,    // argument: std::int32_t* receiving the count
  MSG_PENDING_SUSPEND = -5,
  MSG_PENDING_DROP = -6,     // empty the queue and stop suspending
};

// Flags of the service (process-wide), at their values at load.
struct MSG_STATE {
  std::int32_t msg_mute = 1;     // nothing is shown or queued
  std::int32_t msg_collect = 1;  // every message also goes to the start-up collection
  std::int32_t msg_suspend = 0;
  std::int32_t msg_force_box = 0;
  std::int32_t msg_13003_shown = 0;     // cleared by the command input at each prompt
  std::int32_t msg_macro_warnings = 0;  // setting: show warnings while a macro runs (0 = drop)
};
extern MSG_STATE msg_state;

// The message window seam: set by the frame once its message window exists.
// Without it, message lines go to the journal.
using MsgWindowFn = void (*)(const char* text, int mode);
struct MSG_SEAMS {
  MsgWindowFn msg_window_add_line;
};
extern MSG_SEAMS msg_seams;

// An edit control that receives the pending queue (control id -3): the frame's
// edit windows implement it.
class MsgEditSink {
 public:
  virtual void replace_selection(const char* text) = 0;

 protected:
  ~MsgEditSink() = default;
};

// Shows, queues or drops a message; the box's answer when a box was shown.
// For control ids the argument is passed as `text` (cast from the control's pointer).
int msg_show(int id, const char* text, int mode);
int msg_show_boxed(int id, const char* text, int mode);
// Message id in mode 2 with the number in decimal as its argument.
int msg_show_number(int id, long number);
// The pending queue: control ids as above, or an ordinary message (arg = its
// argument text) composed and appended; 1 when a message was appended, else 0.
int msg_pending_control(int id, const void* arg, int mode);
// All pending messages in one box owned by the main window, then the queue is
// emptied and suspending stops; the box's answer, -1 when nothing was pending.
int msg_pending_box(const char* caption, unsigned type);
// The start-up collection: -1 shows every collected message again, -2 empties it;
// an ordinary message is composed and appended (1 appended, 0 dropped).
int msg_pending_add(int id, const char* text, int mode);

// The start-up collection and the pending queue (read-only views, for the frame and tests).
const _PENDING_MSG* msg_pending_items(int* count);
const _PENDING_MSG* msg_collected_items(int* count);

// Back to the state at load (tests, and a new run in the same process).
void msg_reset();
