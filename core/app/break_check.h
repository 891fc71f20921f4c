// The user's break as long work tests it: Ctrl then C typed while a command
// runs, or SIGINT at a terminal. The requested flag is the process-wide one of
// platform/ui/user_break.h, so that the geometry's break seam, the macro
// runner and the script engines see one flag; this unit arms it while a
// command runs and clears it at each prompt.
#pragma once

#include <cstdint>

struct BREAK_STATE {
  std::int32_t armed;      // a command runs (the command input sets it)
  std::int32_t ctrl_seen;  // Ctrl was pressed since the prompt
  std::int32_t requested;  // sticky until the next prompt
};
const BREAK_STATE& user_break_state();
// The requested break was spent (the macro that saw it ends); the next check looks afresh.
void user_break_clear_request();

// 1 when the user asked for a break. Not armed: 0 (a macro or script that
// watches the break counts as armed). Otherwise the waiting key presses are
// taken off the queue: Ctrl, then C in this look or a later one, breaks; the
// other keys are discarded. Costs one queue look when no key waits.
int user_break_check();

// Feeds one key press to the Ctrl-then-C rule (the frame's key filter on Qt);
// 1 when it requested the break.
int user_break_key(int vk, bool ctrl_held);

// The command input: a command starts (armed; SIGINT latches the break rather
// than ending the program) and a prompt is shown (disarmed, everything cleared).
void user_break_arm();
void user_break_prompt();
// A prompt was answered: the break is armed again with nothing requested.
void user_break_resume();
// Armed by the command input or by running work that watches the break.
bool user_break_armed();
