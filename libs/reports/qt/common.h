// What every export of the library shares: the application it runs in, the
// boundary that catches, the owner of its boxes and modal forms, and the
// modal run of its dialogs.
#pragma once

#include <string>
#include <utility>

#include "platform/libraries/boundary.h"
#include "platform/ui/ui.h"

class QDialog;
class QWidget;

namespace repvex {

// A caller without a QApplication (a headless program, a test driver) gets
// one made on the calling thread at the first call: on the display the
// environment names when its plugin starts, else on the offscreen platform.
void ensure_app();

// The rule for that application's platform. On screen only when the caller
// does not ask for headless (ORDEL_UI), QT_QPA_PLATFORM names no offscreen or
// minimal platform, a platform or a display (DISPLAY, WAYLAND_DISPLAY) is
// named, and the plugin starts (asked last, only when it decides). Empty
// variables count as unset.
bool own_app_on_screen(const char* ui_mode, const char* qpa, const char* display, const char* wayland,
                       bool (*plugin_starts)());

// Whether the running application shows windows on a screen (not the
// offscreen or minimal platform).
bool app_on_screen();

// One line to the journal (Windows-1251).
void journal(const std::string& line);

// Runs an export's body inside the boundary: the application made first,
// anything thrown journalled with the export's name and answered with `fail`.
template <class R, class Body>
R run_export(const char* name, R fail, Body&& body) {
  return plat::boundary(
      [&]() -> R {
        ensure_app();
        return std::forward<Body>(body)();
      },
      [&](const plat::ComError& e) -> R {
        journal(std::string(name) + ": " + e.what());
        return fail;
      });
}
template <class Body>
void run_export(const char* name, Body&& body) {
  run_export(name, 0, [&] {
    std::forward<Body>(body)();
    return 0;
  });
}

// The window _SetApplicationHandler named (null until then), and its widget
// when it is one of this process's.
plat::WindowHandle app_owner();
void set_app_owner(plat::WindowHandle owner);
QWidget* widget_of_handle(plat::WindowHandle window);

// Centres a window on the desktop as the library always has: Left = (right
// edge - width) / 2, then Top = (bottom edge - height) / 2, truncated toward
// zero; the desktop's left and top edges do not count.
void center_on_screen(QWidget& window);

// Runs a dialog of the library modally, as the UI backend runs its own: a
// modal section; in a scripted run (the Qt backend playing the answer
// script, or no Qt backend at all) the next dialog's steps of the answer
// script (grab, enter, esc, close), then Esc and closing while it is still up
// (nobody there to confirm: cancelled). The dialog's result.
int run_modal(QDialog& dialog);

}  // namespace repvex
