// The pending panel command: a button whose item asks for it (PI_OPTION_A)
// stays pressed while the command it started runs, and is released when the
// command ends; the frame's command repetition may start it again from its
// button. The button is one of a toolbar panel (its control's pressed state)
// or, with panel 0, an entry of the menu sub-panel of the service panel.
// Also here: what the interface gives back at shutdown.
#pragma once

#include <cstdint>

#include "platform/ui/ui.h"

struct PANEL_PENDING {
  std::int32_t command;  // 0 none
  std::int32_t panel;    // the toolbar panel holding the button; 0 the sub-panel's entry
};
// The pending command (none at start); reset forgets it without releasing a button.
const PANEL_PENDING& panel_pending_value();
void panel_pending_reset();

// What the pending command needs of the panels; each slot starts as the real
// routine of the toolbars and the sub-panel (tests put their own in).
struct PENDING_PANEL_OPS {
  // Presses (1) or releases (0) a toolbar panel's button; nonzero when the
  // control took it (the button is there).
  int (*toolbar_press)(std::int32_t panel, std::int32_t command, int press);
  // The button's state bits (plat::TBSTATE_*), -1 without such a button.
  int (*toolbar_state)(std::int32_t panel, std::int32_t command);
  // The toolbar panel is shown; its window (the frame command's control).
  int (*toolbar_shown)(std::int32_t panel);
  plat::WindowHandle (*toolbar_window)(std::int32_t panel);
  // A sub-panel entry: press or release it and redraw; its state (enabled,
  // hidden) and command (0 none); the sub-panel's window.
  void (*entry_press)(std::int32_t entry, int press);
  int (*entry_info)(std::int32_t entry, int* enabled, int* hidden, std::int32_t* command);
  plat::WindowHandle (*entry_window)();
  // Refreshes every panel's states; sends a command to the frame as its
  // command dispatch takes a WM_COMMAND.
  void (*refresh_all)();
  void (*frame_command)(std::int32_t command, plat::WindowHandle control);
};
extern PENDING_PANEL_OPS pending_panel_ops;

// Releases the pending command, then makes (panel, command) pending: a
// toolbar button is pressed, and when the control refuses nothing is pending
// and the result is 0 (else the control's answer); a sub-panel entry (panel
// 0) is pressed; 0.
int panel_set_pending_cmd(std::int32_t panel, std::int32_t command);
// Releases the pending command's button; nothing when none is pending.
void panel_release_pending_cmd();
// Starts the pending command again from its button: 1 when sent; 0 (and the
// command released) when the button is hidden, disabled or gone, or nothing
// is pending.
int panel_repeat_pending_cmd();

// Marks a toolbar button's command pending when its item asks for it; called
// by the toolbar before the command goes to the frame.
void panel_button_pressed(std::int32_t panel, std::int32_t command, std::uint16_t item_flags);

// At shutdown: the prompt's menus, the four panel menus and the four fonts
// made at start.
struct UI_RESOURCE_SEAMS {
  void (*prompt_menus_release)() = nullptr;
};
extern UI_RESOURCE_SEAMS ui_resource_seams;
void ui_release_resources();
