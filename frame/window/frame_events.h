// The frame window's event entry points: what its window procedure does with
// each message, called by the frame host (and by tests). Also the process-wide
// state that the main loop and these entry points share.
#pragma once

#include <cstdint>

#include "frame/panels/menu_tree.h"
#include "platform/ui/ui.h"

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
};
extern FRAME_STATE frame_state;
// Back to the state at start.
void frame_state_reset();

// Creating the frame: its fonts and panel areas; -1 when one fails, else 0.
int frame_on_create();
// The frame is gone: the quit request.
void frame_on_destroy();
void frame_on_size();
void frame_on_enable(int enabled);
// A close request ends the running pass of the command loop; the frame stays.
void frame_on_close();
// Whether the session may end: always (the toolkit's frame asks to save or
// saves automatically first).
int frame_on_query_end_session();
void frame_on_activate_app(int active);
// The smallest size the frame may take.
void frame_on_min_max_info(int* min_width, int* min_height);
void frame_on_init_menu(MENU_TREE* menu);
// A menu item selected (its status text shown), or 0xFFFF in flags: a menu closed.
void frame_on_menu_select(std::int32_t id, unsigned flags);
void frame_on_help();
// A command: notification 0 (menu) or 1 (accelerator) goes to frame_on_command;
// false for other codes, which the default processing handles.
bool frame_on_wm_command(std::uint32_t id, int notification, plat::WindowHandle control);
// The Scene window has laid out its views.
void frame_on_scene_layout();
