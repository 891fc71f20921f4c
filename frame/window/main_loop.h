// The program's run after start-up: the frame and its Scene window, the main
// loop in its four phases, and the orderly end.
#pragma once

#include <cstdint>

// Whether the start of work shows the messages collected while the program
// started in their dialog (when there are any); on at first.
extern std::int32_t start_show_pending;

// Runs the program and shuts it down in order; the process's exit code (0 for
// a normal end).
int app_run();
// Phase 1 until the Scene window has laid out its views; phase 2, the start
// of work (databases, the module's veto, the start-up macro); phase 3, the
// command loop until the frame closes with every window agreeing; phase 4,
// the frame destroyed and its events drained.
void app_main_loop();
