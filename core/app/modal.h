// Modal sections: while any modal window is up the views stop their idle
// processing, redraws are captured, cursor tracking stops and the program's
// registered windows are disabled. Sections nest; only the outermost one
// freezes and releases. The backends enter and leave a section around every
// modal window they run (plat::set_modal_hooks), so boxes of any layer nest
// with the core's own runners.
#pragma once

#include <cstdint>

#include "platform/ui/ui.h"

// What a section stops and starts again in the view and drawing layers. An
// empty slot does nothing.
struct MODAL_SEAMS {
  void (*dirty_map_clear)();
  void (*redraw_begin_capture)(int kind);  // -1: all kinds
  void (*cursor_track_stop)(int kill_timer);
  void (*cursor_track_start)();
  void (*track_timer_stop)();
  void (*panels_refresh_all)();
};
extern MODAL_SEAMS modal_seams;

// The new depth.
int ui_enter_modal(int stop_timer);
// Pumps up to 1000 waiting events, then leaves; the depth after leaving,
// never below 0 (an unbalanced leave changes nothing).
int ui_leave_modal();
int ui_modal_depth();
// Makes the backends call the two above around their modal windows.
void ui_modal_hooks_install();

// The program's windows that a modal section disables (no limit on their
// number). Adding a listed window does nothing; removing gives the slot it
// had, -1 when it was not listed.
void modal_wnd_add(plat::WindowHandle window);
int modal_wnd_remove(plat::WindowHandle window);
// Enables or disables every listed window that still exists and forgets
// those that do not.
void modal_wnd_enable_all(int enable);
// The listed window that is the active one, or null.
plat::WindowHandle modal_wnd_active();
int modal_wnd_count();
