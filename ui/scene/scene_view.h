// Hover tracking and the Scene window's view frame. While a request waits,
// every mouse move over the current view draws the request's hover routines
// over a saved copy of the screen map (put back first, so the last hover
// goes), and stops as soon as the next move waits. The view frame: the
// views' rectangles and the splitter bars between them, the cursor over each,
// dragging a bar, the wheel zoom, the status coordinates. Main thread only.
#pragma once

#include <cstdint>

#include "macro/scanner.h"
#include "platform/ui/ui.h"

constexpr int SCENE_MAX_SPLITTERS = 4;

struct SCENE_SPLITTER {
  std::int16_t rect[4];  // left, top, right, bottom (inclusive), Scene client pixels
  double* ratio_x;       // the horizontal split a drag changes; null none
  double* ratio_y;       // the vertical one
};

struct HOVER_STATE {
  int tracking_on;
  std::int32_t track_cursor;  // the request's cursor (CURSOR_*; 0 none)
  ReqPointFn hover_draw_1, hover_draw_2;
  ReqPointFn point_filter;
  int static_due;
  int hover_x, hover_y;
  // The whole client area (entry 4 of the view rectangles); the views' own
  // are views_state.view_screen_rects of the view records.
  std::int16_t client_rect[4];
  int splitter_count;
  SCENE_SPLITTER splitters[SCENE_MAX_SPLITTERS];
  int layout_done;
  int dragging;
  int relayout_deferred;
  int wheel_interrupted;
  plat::WindowHandle active_tool_window;
  // The splitter drag in progress: its bar, the client size at its start and
  // whether a step was interrupted.
  int drag_bar, drag_width, drag_height, drag_interrupted;
};
extern HOVER_STATE hover_state;

// The split of the built-in frame: view columns and rows, and where the bars
// sit (0..1 of the client). The layout seam below replaces it when set.
struct SCENE_FRAME {
  int columns = 1, rows = 1;  // 1 or 2 each
  double ratio_x = 0.5, ratio_y = 0.5;
  int bar = 4;                // bar thickness in pixels
  std::uint8_t views[4] = {0, 1, 2, 3};  // the views of the cells, row by row
};
extern SCENE_FRAME scene_frame;

// Parts of the program not built here. An empty slot does as its line says.
struct SCENE_VIEW_SEAMS {
  // Lays the views out in the client rectangle (forced: from the saved
  // layout; else from the current ratios), redrawing when asked. The view
  // layouts' application of a layout number with its splitter table, not
  // built yet. Empty: the built-in frame of scene_frame.
  void (*layout)(int forced, int redraw);
  // The camera step of a perspective view by the wheel (Ctrl: move, else
  // zoom); 1 when the camera changed. The perspective camera mode of the
  // views' navigation, not built yet. Empty: the view window zooms instead.
  int (*camera_wheel)(int ctrl, int dir);
  // The object-snap marker and the magnifier of a hover (the magnifier is
  // not built yet). Empty: nothing.
  void (*snap_marker)();
  void (*loupe)(int x, int y, int static_due);
  // The frame's context menu (choice 2 the view one, 0 the plain one).
  // Empty: nothing.
  void (*context_menu)(int choice, int x, int y);
  // The middle-button pan from a press in the current view; 0 when the
  // views' middle-button pan setting is off (the plain context menu opens
  // instead). Empty: off.
  int (*middle_pan)(int x, int y);
  // Shows a drawn OpenGL view (tests replace it). Empty: view_gl_present.
  void (*scene_panel_present)(int view);
};
extern SCENE_VIEW_SEAMS scene_view_seams;

// Sets the settings the wheel reads: "MouseWheelDirection" (default 1),
// "MouseWheelPercent" (default 10; outside 1..1000 taken as 10).
void scene_wheel_settings(int direction, int percent);

// Key modifier word from the last mouse event's keys (MK_*): Ctrl 4, Shift 3, Alt 8.
std::uint16_t key_modifiers();
void scene_note_keys(unsigned mk_keys);

// Hover tracking.
void cursor_track_start();
int cursor_track_tick();
int cursor_track_position();
void cursor_track_stop(int kill_timer);
int hover_allowed();
// The program waits for input, no modal window runs and the Scene window is
// the active child: a click is taken (the frame without a screen is never
// the active application, yet its scripted clicks count).
int scene_input_allowed();
void hover_on_activate();
void hover_draw(int x, int y, std::uint16_t modifiers);

// Status bar coordinates.
void status_coords_clear();
void status_coords_show(int x, int y);

// View frame.
int view_layout_by_client();
int view_layout_resize();
int view_layout_changed();
void scene_enter_sizemove();
int scene_exit_sizemove();
// The paint: a pending layout first, else the views drawn afresh when they
// or the scene changed since the last paint.
void scene_repaint();
// Asks for that paint when something changed.
void scene_invalidate_changed();
int scene_cursor_at(int x, int y);
int scene_point_in_view(int view, int x, int y);
// A left press: 1 when it began a splitter drag (the press is no click).
int splitter_drag(int x, int y);
// The drag's move and release (the mouse is grabbed meanwhile); a waiting
// quit request ends it (and stays for the program's loop).
void splitter_drag_move(int x, int y);
void splitter_drag_end();
int splitter_relayout_step(int interrupted);
void wheel_zoom(int x, int y, int delta);
void wheel_redraw_view();
void msg_prefilter(plat::WindowHandle window, unsigned message);
void panel_set_active_tool_window(plat::WindowHandle window);

// The built-in frame laid out over the client rectangle: view and bar rectangles.
void scene_frame_layout();
