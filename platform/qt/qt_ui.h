// The Qt backend of the user interface: real widgets for every operation of
// platform/ui/ui.h. This header names no Qt type, so a program picks its
// backend without including Qt.
#pragma once

namespace plat::qtui {

// The backend the environment asks for, by one rule in this order:
// "-headless" or "/headless" among the arguments, or ORDEL_UI=headless:
// headless. ORDEL_UI=qt: Qt, or Failed when no platform plugin starts.
// Otherwise, with QT_QPA_PLATFORM, WAYLAND_DISPLAY or DISPLAY set: Qt when
// its plugin starts (checked in a child process), else headless with a line
// on standard error that is also kept as the start note (ui_start_note) for
// the journal. No display at all: headless. An empty variable counts as unset.
enum class UiStart { Headless, Qt, Failed };

// Picks and installs the backend (and the window layer's Qt form). Failed
// (with a message on standard error) when Qt was asked for and cannot start
// or ORDEL_UI names no mode; the program then ends.
UiStart ui_start_from_environment(int argc, char** argv);

// Starts Qt and installs its backend; false when no platform plugin starts
// (checked in a child process, so a failing plugin cannot abort this one).
bool ui_start_qt(int argc, char** argv);

// Whether Qt's platform plugin, as the environment picks it, starts: tried in
// a child process, so a failing plugin cannot abort this one.
bool platform_plugin_starts();

// Runs the events until the user has closed the last window shown on a
// screen; at once when none is shown, or on the offscreen or minimal platform.
void run_until_windows_closed();

// Removes the Qt backend (the headless one serves again) and ends Qt.
void ui_stop_qt();

}  // namespace plat::qtui
