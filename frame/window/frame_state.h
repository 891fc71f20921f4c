// The process-wide state of the frame window that the main loop, the frame's
// host, its commands and its event entry points share.
#pragma once

#include <cstdint>

#include "platform/ui/ui.h"

struct MENU_TREE;

struct FRAME_AREA {
  int x, y, width, height;
};

struct FRAME_STATE {
  std::int32_t app_state;          // the show mode until the frame is shown, then 3
  std::uint32_t start_time;        // milliseconds when the frame was shown
  std::int32_t start_flag;         // set when the Scene window first laid out its views
  std::int32_t command_loop_flag;  // set while the main loop runs the command loop
  std::int32_t startup_phase;      // 1 until work starts
  std::int32_t menu_depth;         // open menus
  std::int32_t app_active;
  FRAME_AREA client_area;          // below the separator line
  plat::WindowHandle scene_window;
  std::int32_t close_check;        // the check state that menu id 1302 toggles
  MENU_TREE* main_menu;            // the main window's menu bar; null until it has one
  std::int32_t menu_changes;       // counts changes of the bar's items; the host redraws it
  std::int32_t kind_active;        // the current window kind; 0 none
  std::int32_t frame_disabled;     // set while a modal window blocks the frame
  FRAME_AREA document_area;        // the document windows' area, after the bars (client pixels)
};
extern FRAME_STATE frame_state;
// Back to the state at start.
void frame_state_reset();
