// The box that waits for an outside program: the program is started without a
// shell and the call returns once it has ended, pumping the UI backend's
// events meanwhile so that the windows stay alive. Headless there is no box.
#pragma once

#include <string>
#include <vector>

enum : int {
  WAIT_NOT_STARTED = -1,
  WAIT_ENDED = 1,     // the program ended (or was stopped by the user)
  WAIT_LEFT = 2,      // the user left the box, or the program is quitting; the program runs on
};

// How often the program's end is looked for while the box is up.
constexpr int WAIT_POLL_MS = 500;

// The command line split at blanks (double quotes group), its first word the
// program. WAIT_NOT_STARTED, WAIT_ENDED or WAIT_LEFT.
int wait_process_run(const char* command_line);
// The same with the arguments given one by one.
int wait_process_run_args(const std::vector<std::string>& args);
