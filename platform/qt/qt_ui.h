// The Qt backend of the user interface: real widgets for every operation of
// platform/ui/ui.h. This header names no Qt type, so a program picks its
// backend without including Qt.
#pragma once

namespace plat::qtui {

// The backend the environment asks for: ORDEL_UI=qt starts Qt (offscreen in
// tests) and installs its backend; unset or "headless" keeps the headless one.
enum class UiStart { Headless, Qt, Failed };

// Picks and installs the backend. Failed (with a message on standard error)
// when Qt was asked for and no platform plugin starts; the program then ends.
UiStart ui_start_from_environment(int argc, char** argv);

// Starts Qt and installs its backend; false when no platform plugin starts
// (checked in a child process, so a failing plugin cannot abort this one).
bool ui_start_qt(int argc, char** argv);

// Removes the Qt backend (the headless one serves again) and ends Qt.
void ui_stop_qt();

}  // namespace plat::qtui
