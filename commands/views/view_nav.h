// View navigation: the dynamic navigation command (drag to pan, zoom, orbit,
// look around, dolly, strafe and walk), the two-point pan, panning with the
// middle mouse button, the standard views, the projection switch and the
// full-screen switch of the main window.
//
// A drag changes the current view only when the button is released: every
// preview step saves the view's projection, applies the drag from its start,
// redraws and puts the projection back, so steps never drift. Each applied
// drag is bracketed by the view history (push before, save after, pop when
// nothing changed). The prompts, the history, the scene extents, the fit and
// the tool panel come through view_nav_hooks until their layers fill them.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"
#include "platform/ui/ui.h"
#include "render/views/view_rec.h"

// Drag modes and options: the keyword ids of the command's option list.
enum : int {
  NAV_DONE = 17002,
  NAV_ALL = 17003,
  NAV_WINDOW = 17008,
  NAV_PREVIOUS = 17012,
  NAV_FRONT = 17016,
  NAV_LEFT = 17017,
  NAV_TOP = 17018,
  NAV_BACK = 17019,
  NAV_RIGHT = 17020,
  NAV_BOTTOM = 17021,
  NAV_DIMETRIC_Y = 17022,
  NAV_ISOMETRIC = 17023,
  NAV_USER = 17024,
  NAV_SWITCH = 17033,
  NAV_EXTENTS = 17073,
  NAV_REPEAT = 17117,
  NAV_DIMETRIC_X = 17121,
  NAV_STORE = 17284,
  NAV_PARALLEL = 17551,
  NAV_PERSPECTIVE = 17552,
  NAV_RESTORE = 17662,
  NAV_ZOOM = 17697,
  NAV_PAN = 17698,
  NAV_ORBIT = 17713,
  NAV_LOOK = 17735,
  NAV_DOLLY = 17736,
  NAV_STRAFE = 17737,
  NAV_CENTRE_ORIGIN = 17738,
  NAV_CENTRE_BOX = 17739,
  NAV_CENTRE_WINDOW = 17740,
  NAV_WALK = 17743,
};

// Command numbers and messages.
enum : int {
  CMD_PAN = 25,
  CMD_DPAN = 229,
  CMD_DZOOM = 230,
  CMD_DVIEW = 241,
  CMD_MAXSPACE = 2003,
  MSG_NAV_PERSPECTIVE_ONLY = 13419,
  MSG_NAV_WINDOW_CLAMPED = 13220,
  TXT_NAV_POINT = 15751,
  TXT_NAV_SECOND_POINT = 15752,
  TXT_NAV_WINDOW = 16129,
};

// A screen colour map the walk glyph goes into in place of the Scene
// window's screen maps (tests); null bytes: the screen maps.
struct NAV_SCREEN_MAP {
  std::uint8_t* bytes = nullptr;
  int width = 0, height = 0;
  int dirty[4] = {0, 0, -1, -1};  // left, top, right, bottom
};

struct NAV_STATE {
  int drag_mode = NAV_PAN;
  int centre_mode = 1;        // 0 the world origin, 1 the scene box's centre, 2 the view window's centre
  D_POINT start{};            // the drag's start in view coordinates
  int start_x = 0, start_y = 0;
  int prev_x = 0, prev_y = 0;
  std::int16_t total_dy = 0, total_dx = 0;  // dominant-axis totals since the start
  double scene_size = 1;
  bool scene_size_stale = true;
  int orbit_drag = 0;
  int menu_state = 0;         // 0 none, 1 pan, 2 zoom, 3 the orbit family
  int redraw_guard = 0;
  int step_pending = 0;
  bool walking = false;
  bool maxspace = false;      // the frame is in full screen
  int middle_pan = 1;         // the middle-button pan setting
  NAV_SCREEN_MAP nav_screen_map;
};
extern NAV_STATE nav_state;

// What navigation asks of layers not built yet. Empty hooks: a prompt answers
// 2 (cancelled); the history keeps nothing (a pop finds nothing); the scene
// extents are viewdef_state.view_scene_extents; a fit takes them; no tool panel.
struct VIEW_NAV_HOOKS {
  // A point prompt with options (ids ending 32767) and a cursor: 3 with the
  // point in view coordinates and its Scene client position, 6 with a
  // keyword id, else the prompt's result.
  int (*point_prompt)(int text_id, const std::int32_t* options, D_POINT* point, int* x, int* y, int* keyword) = nullptr;
  // The same with the navigation's lists: the words it recognises (its
  // keywords alone), the option line and the second option group.
  int (*option_prompt)(int text_id, const std::int32_t* words, const std::int32_t* options, const std::int32_t* second,
                       D_POINT* point, int* x, int* y, int* keyword) = nullptr;
  // A rectangle prompt: 3 with two corners in view coordinates.
  int (*window_prompt)(int text_id, D_POINT corners[2]) = nullptr;
  // A second point with a rubber-band line from the first.
  int (*second_point_prompt)(int text_id, const D_POINT* first, D_POINT* point) = nullptr;
  void (*hist_push)(int view, int window_only) = nullptr;
  void (*hist_save)(int view) = nullptr;
  // 1 and the view back at its pushed state; 0 when nothing was pushed.
  int (*hist_pop)(int view) = nullptr;
  // Recomputes the scene extents into viewdef_state.view_scene_extents; 0 when they cannot be.
  int (*scene_extents_recompute)() = nullptr;
  // Fits the current view to the display extents (the last switch set).
  void (*zoom_to)(int last) = nullptr;
  void (*zoom_previous)() = nullptr;
  void (*store_view)() = nullptr;
  void (*restore_view_dialog)() = nullptr;
  // The command's tool panel: the buttons (keyword ids in their order, the
  // last with its picture) put on as children of its tenth item, or taken off.
  void (*panel_buttons)(int on, const std::int32_t* ids, int count, int last_picture) = nullptr;
  // A batch redraw of the views (the draw batches).
  void (*batch_redraw)() = nullptr;
  // The break check of the command loop: 1 go on.
  int (*break_check)() = nullptr;
  // The cursor of a drag mode, loaded from the language library at start
  // (zoom, pan, orbit and look around, dolly, strafe, walk). Empty: the arrow.
  plat::CursorHandle (*drag_cursor)(int mode) = nullptr;
};
extern VIEW_NAV_HOOKS view_nav_hooks;

int cmd_dview();
int cmd_dpan();
int cmd_dzoom();
int cmd_pan();
int cmd_maxspace();
// The handlers of the commands above in the registry.
void view_nav_set_handlers();

// Starts a drag of the current mode at the Scene client position x, y (the
// picked point of cmd_dview): tracks the mouse until the button, applies the
// drag and brackets it by the history. The command's result (3 done, 0 the
// capture was lost or the mode needs a perspective view).
int view_nav_run_drag(int x, int y);
int view_nav_drag(int* x, int* y);
void view_nav_drag_step(int y, int x);
int view_nav_apply(int y, int x, int report);
void view_nav_redraw();
int view_nav_walk();
void view_mid_button_pan(int x, int y);
int view_std_view(int option);
int view_toggle_projection(int view);
int nav_scene_size_update();
// A camera applied to a view with the scene extents; keep_window keeps the
// view's window, and a scene with no extent keeps a parallel view's own. 0
// when the camera is refused (the view as it was).
int setup_view(VIEW_PROJ& p, const VIEW_DEF& def, bool keep_window);
// Fits the current view to the display extents (the fit of the layout when
// there is one, else the scene extents into the view's own window).
void view_nav_fit(int last);
void nav_panel_show(int on);
