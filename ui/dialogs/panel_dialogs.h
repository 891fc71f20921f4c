// The tool panel list ("VIEW_TBARS"): every panel with a caption, its box
// showing and setting whether it is shown, the docking side and the display
// switches of the panel selected, each run as the frame's own panel command;
// and the side priority ("SIDE_PRIOR"): the order in which the four docking
// sides take their bands. Texts are Windows-1251.
#pragma once

#include <cstdint>

#include "platform/ui/ui.h"

enum : int {
  PANELS_LIST = 1300,        // list view: one row per panel, checked = shown
  PANELS_LOCKED = 1351,      // placement bit 0x400
  PANELS_SIDE_FIRST = 1352,  // radio buttons of sides 0..4 (1352..1356)
  PANELS_FLAT = 1357,
  PANELS_ICONS = 1358,
  PANELS_HINTS = 1359,
  PANELS_CAPTIONS = 1360,    // captions beside the pictures
  PANELS_CAPTIONS_DOWN = 1361,
  PANELS_ARROWS = 1362,
  PANELS_SIDE_PRIORITY = 1201,
  PANELS_HELP = 80,
  SIDES_LIST = 1300,
  SIDES_UP = 1201,
  SIDES_DOWN = 1202,
};
constexpr int PANELS_HELP_TOPIC = 12477;
constexpr int SIDES_HELP_TOPIC = 12425;

// Runs the panel list over the main window with the panel as the current one
// (0 none); the dialog's result, -1 when the template is missing.
int panels_dialog(std::int32_t panel);
// The frame's menu command 1363 for a panel.
void panels_dialog_open(std::int32_t panel);
// Runs the side priority dialog over a window; its result.
int side_priority_dialog(plat::WindowHandle parent);
// The panel the list shows the details of (0 none).
std::int32_t panels_dialog_current();
