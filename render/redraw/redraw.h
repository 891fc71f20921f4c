// Redraw control: how often a long drawing looks at the input queue, when it
// stops, which pixel writer software primitives use, the colour codes, the
// view selectors and the blink timer. One record for the process, main thread.
#pragma once

#include <cstdint>

#include "render/screen/screen_maps.h"

struct ENT_HEADER;
struct ENT_LIST;
struct OMOD_WALK;

// Queue-status bits of the input mask (the values the stored masks use).
enum : unsigned { QS_KEY = 0x0001, QS_MOUSEMOVE = 0x0002, QS_MOUSEBUTTON = 0x0004 };

enum : std::uint8_t { DRAW_NORMAL = 0, DRAW_KEEP = 2, DRAW_CAPTURE = 128 };

struct REDRAW_STATE {
  int poll_count = 0;
  int poll_step = 1000;
  int poll_step_saved = 0;
  int poll_step_default = 100;
  int poll_interval = 40;
  std::uint32_t poll_time = 0;
  int flush_interval = 500;
  std::uint32_t flush_time = 0;
  std::uint8_t draw_mode = DRAW_NORMAL;
  std::uint8_t* capture_target = nullptr;
  int keep_used = 0;
  int overlay_shown = 0;
  PLOT_FN plot = plot_nothing;
  int hover_mode = 0;
  int mouse_move_seen = 0;
  unsigned input_mask = 0;
  int button_key_mode = 0;
  int wheel_mode = 0;
  int repaint_mode = 0;
  int sizing_scene = 0;
  int sizing_other = 0;
  int break_latched = 0;
  std::uint8_t pass_background = 0;
  int blink_used = 0;
  int blink_timer = 0;
  unsigned blink_elapsed = 0;
  unsigned blink_interval = 500;
  int hover_repeat = 0;     // a repeated hover pass (the magnifier's) runs
  int checker_cell = 4;     // cell size of the checker writer
  // Pictures drawn into a rectangle take their corner pixel's colour as transparent.
  int pic_corner_transparent = 0;
};
extern REDRAW_STATE redraw_state;

// What redraw control asks of the layers that draw; an empty slot does as its
// line says. Filled: set_transform (the drawing of objects, draw_fill_seams),
// preview_layers (the preview slots, drawq_init), view_redraw_reset (the
// OpenGL views, view_gl_hooks_install), decorations (draw_fill_seams). The others wait for their owners.
struct REDRAW_SEAMS {
  // An element of a walk as 2D geometry in a view with the view's matrices,
  // in the colour; gl: the view is an OpenGL one. 1 drawn. The construction
  // tools' element drawing, not built. Empty: nothing, 1.
  int (*draw_element)(ENT_HEADER* object, OMOD_WALK* walk, int view, std::uint8_t colour, int gl) = nullptr;
  // A piece of a walk through the solid renderer (rendered views), not built.
  // Empty: as an element.
  int (*render_piece)(ENT_HEADER* object, OMOD_WALK* walk, int view, std::uint8_t colour) = nullptr;
  // The drawing transform of a list drawing (null: none). Empty: nothing.
  void (*set_transform)(const void* transform, const void* argument) = nullptr;
  // A view's clip-box edges (the clip box and its command, not built) and the
  // preview layers, drawn into a capture. Empty: nothing.
  void (*clip_box_edges)(int view) = nullptr;
  void (*preview_layers)(int view) = nullptr;
  // The overlay drawn over the preview layers of the selected views (the
  // marked object of the object lists). Empty: nothing.
  void (*overlay)(int selector) = nullptr;
  // The decorations (grid, axes, last point, redraw hooks) of the selected
  // views, after their own background step. Empty: nothing.
  void (*decorations)(int selector) = nullptr;
  // The per-view redraw reset when the hover goes. Empty: nothing.
  void (*view_redraw_reset)() = nullptr;
  // The scene's current drawing colour (code 241), filled by the views'
  // set-up from the scene's drawing defaults. Empty: 7.
  std::uint8_t (*current_colour)() = nullptr;
  // The solid modelling's progress check between views: 1 go on. Not built.
  // Empty: 1.
  int (*solid_progress)() = nullptr;
  // Whether the selection is shown (a switch of the scene's switch table, not
  // built), and its list (link slot 1). Empty: not shown.
  int (*selection_shown)() = nullptr;
  ENT_LIST* (*selection_list)() = nullptr;
};
extern REDRAW_SEAMS redraw_seams;

enum : int { MSG_REDRAW_BROKEN = 13003 };

// Poll step.
void redraw_set_level(int n);
void redraw_set_level_default();
void redraw_end_level();
void redraw_poll_reset();

// Questions a drawing asks.
int redraw_poll_input(int check, unsigned mask);
int wnd_redraw_may_continue();
int redraw_poll_repaint();
int wnd_poll_break(int check_keys, int tell);
int redraw_break_pending();

// Drawing mode and writers: every software primitive asks first and draws
// nothing on 0.
int redraw_select_plot();
int plot_checker(int x, int y, int colour);
void redraw_keep_begin();
void redraw_keep_end();
void redraw_begin_capture(int selector);
void view_redraw_if_pending();
void redraw_recapture();

// Colour codes, resolved in place.
void color_resolve_code(std::uint8_t* colour);
void color_resolve_codes(std::uint8_t* colours, int count);

// View selectors: -1 each usable view (the current first), 4 the current
// view only, 0..3 that view. Whether a slot is usable is view_slot_usable
// of the view records.
int view_select_current(int slot, int each_visible, unsigned* out);
int view_select(int slot, int selector, unsigned* out);
int view_slot_rect(int view, int* width, int* height);

// Drawing objects in the selected views; 1 when every walk completed.
int view_draw_list_all(int selector, ENT_HEADER* object, const void* transform, const void* transform_arg,
                       std::uint8_t colour);
int view_draw_list_sel(int selector, ENT_LIST* list, int link_slot, const void* transform, const void* transform_arg,
                       std::uint8_t colour);
int sel_draw_list(int selector, const void* transform_arg, const void* transform);
int view_draw_object_walk(ENT_HEADER* object, int selector, std::uint8_t colour);
int view_redraw_selected(int selector);

// Blink timer (100 ms ticks).
void blink_timer_start();
void blink_timer_stop();
void blink_timer_tick();

void redraw_state_init();
void redraw_state_free();
