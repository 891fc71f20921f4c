// The command loop's record: the running command, the counted blocks of the
// commands being executed, the deferred and due texts, the session and the
// automatic macros' marks. The loop (macro/cmdloop.h) owns it; the scanner,
// the line reader, the running macros and the control statements read and
// write it. Main thread only.
#pragma once

#include <cstdint>

// Counted blocks: one slot per command being executed.
constexpr int CMD_MAX_NESTING = 10;
struct CMD_BLOCK {
  std::int16_t count;     // open prompt levels
  std::int16_t deferred;  // offset of its deferred text in cmd_line.deferred, -1 none
};

struct CMD_STATE {
  std::int32_t current;      // the running command (0x7fff between commands)
  std::int32_t interrupted;  // the last non-transparent command started from the loop (0x7fff: none)
  std::int32_t state;        // 0 normal, 1 failed, 2 cancelled
  CMD_BLOCK blocks[CMD_MAX_NESTING];
  std::int32_t depth;             // counted blocks in use
  std::int32_t deferred_length;   // bytes used in cmd_line.deferred
  std::int32_t block_error;       // reported by the next req_run (3: closed more often than opened)
  char due_text[257];             // the rest of a line to queue before the next input
  std::uint8_t due;
  std::uint8_t put_aside;
  std::uint8_t enter;
  std::uint8_t startup_line;
  std::uint8_t session;
  std::int32_t session_floor;
  std::int32_t nesting;
  std::int32_t executed;
  std::uint8_t transparent_running;
  std::uint8_t transparent_asked;
  std::uint8_t resume;
  std::uint8_t end_of_input;
  std::uint8_t deferred_done;  // the nesting mark of a finished deferred text
  std::uint16_t flags;         // the running command's registry flags
  std::uint32_t help_id;       // and the word that follows them
  std::int32_t autofinish;     // 0 idle, 1 AutoFinish.mac due, 2 quit due
  std::int32_t wakeup_interval;  // milliseconds, 5000 at start
  std::uint8_t wakeup_running;
  std::uint8_t wakeup_off;        // the switch of the wakeup command: 1 keeps the timer stopped
  std::int32_t modified_mark;  // the last state given to title_mark_modified (-1 none)
};
extern CMD_STATE cmd_state;

// Stops the running wake-up timer, keeping its interval.
void autowakeup_stop();
