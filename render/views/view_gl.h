// Per-view rendering state: each view draws either in software (its display
// lists into the screen colour maps) or through the drawing operations into a
// render panel of its own, a child of the Scene window laid over the view's
// rectangle. This unit makes and destroys the panels and their contexts,
// switches views between plain and OpenGL drawing, runs the drawing passes
// (clear or restore, projection, scene, save, present) and sets up a view's
// projection, lights and depth range in the back end.
//
// The panels are the frame host's windows, reached through view_panel_host;
// what later layers draw (the scene, display lists, decorations) comes through
// view_gl_hooks. Both stay empty until their layers fill them.
#pragma once

#include <cstdint>
#include <vector>

#include "render/views/view_rec.h"

// The frame host's render panels, as this layer sees them.
struct VIEW_PANEL_HOST {
  // A child of the Scene window at x, y (Scene client pixels) of w by h, with
  // the child id; null when it cannot be made.
  void* (*create)(int x, int y, int w, int h, int id) = nullptr;
  // Moves it without repainting.
  void (*move)(void* panel, int x, int y, int w, int h) = nullptr;
  void (*show)(void* panel, int show) = nullptr;
  void (*destroy)(void* panel) = nullptr;
  void (*set_user_data)(void* panel, std::intptr_t value) = nullptr;
};
extern VIEW_PANEL_HOST view_panel_host;

// What later layers do for a view's drawing. Each empty hook does nothing (a
// predicate answers 0).
struct VIEW_GL_HOOKS {
  // The scene of a view through the drawing operations (the scene drawing of
  // the object machinery); 1 drawn.
  int (*draw_scene)(int view) = nullptr;
  // Replays the view's display lists: into its raster (plain view), over the
  // OpenGL picture (overlay: 1 first colour mode, 2 second) or the drag list.
  void (*replay_lists)(int view, int overlay) = nullptr;
  void (*replay_drag_list)(int view) = nullptr;
  // The view's frame in its state colour, its decorations, the rubber-band
  // preview streams and the preview layer's mark.
  void (*draw_frame)(int view) = nullptr;
  void (*draw_decorations)(int view) = nullptr;
  void (*replay_previews)(int view) = nullptr;
  // Starts a captured redraw of the view (the redraw control).
  void (*captured_redraw)(int view) = nullptr;
  // A redraw was broken off by the user.
  int (*redraw_broken)() = nullptr;
  // A macro runs in step mode: no question is asked then.
  int (*macro_stepping)() = nullptr;
  // The view history keeps the view's state (after a switch). Empty: the
  // view history's own save.
  void (*history_store)(int view) = nullptr;
  // Rebuilds the display lists from the scene's objects (null: all); 1 done.
  int (*rebuild_lists)(void* objects) = nullptr;
  // The scene's objects one by one for a pick in selection mode: draws the
  // index-th object (through the drawing operations) and gives it; 0 when
  // there is none of that index.
  int (*draw_selectable)(int view, int index, void** object) = nullptr;
};
extern VIEW_GL_HOOKS view_gl_hooks;

// What ordinary passes hand the projection set-up.
inline constexpr double view_depth_margin = 0.5;
// Whether views may switch to OpenGL: 1 at start, cleared for good when a
// context cannot be made.
int view_gl_is_allowed();
void view_gl_allow(int allowed);

// Message and text ids.
enum : int {
  MSG_VIEW_OUT_OF_RANGE = 12512,
  MSG_VIEW_MISSING = 12513,
  MSG_GL_NOT_ALLOWED = 13404,
  MSG_GL_NO_CONTEXT = 13405,
  MSG_GL_BUFFERS = 13406,
  MSG_GL_CONTEXT_LOST = 13407,
  TXT_GL_BUFFER_QUESTION = 6196,
  TXT_GL_BUFFER_QUESTION_2 = 6197,
  TXT_WARNING_CAPTION = 6049,
};

// Installs the back end once (OpenGL when the platform offers it); 1 OpenGL.
int view_gl_install_backend();
// Fills the back end's hooks that the views answer (picture projection and
// scene, panel size, the settings dialog's views).
void view_gl_hooks_install();

int view_gl_mode(int view);
int view_is_rendered(int view);
// with_buffers 0 makes the context without buffer-save resources.
int view_gl_create(int view, int with_buffers = 1);
void view_gl_destroy(int view);
void view_gl_destroy_all();
void view_gl_panel_place(int view);
void view_gl_layout();
// request 0 on, 1 off, 2 toggle.
int view_set_gl_mode(int view, int request);
int view_set_gl_flag(int view, int mode);
void view_gl_modes_save(int modes[VIEW_COUNT]);
void view_gl_modes_restore(const int modes[VIEW_COUNT]);
// The modes loaded with a scene's settings (0 plain, 1 and 2 the OpenGL
// modes): a view on the screen is switched to its mode; the others only take
// the mode's flags (mode 1: VIEW_GL and VIEW_GL_MODE1, mode 2: VIEW_GL).
void view_gl_modes_take(const std::int32_t modes[VIEW_COUNT]);

// sub: a rectangle (left, top, right, bottom) of the panel or null; type 0
// always recomputes the depth range, 1 keeps it while the extents fit, 2 keeps
// it while valid. 1 when the range was recomputed.
int view_setup_projection(VIEW_REC* view, const int* sub, int type, double margin, int mode1, int background);
int view_render_object(int view, const int* sub, int type, double margin);
int view_render_scene(int view, int flag);
int view_lock_draw_once(int view, int no_save);
void view_gl_save(int with_depth, int view);
void view_gl_restore(int view);
int view_gl_begin_clear(int view);
int view_gl_begin_background(int view);
void view_gl_finish(int view);
void view_gl_finish_all();
void view_gl_present(int view);
void view_update_all();
void view_gl_show_raster(int view);
void view_gl_render_all(int mode2_only, int no_present);
void view_gl_refresh_all();

// The clip box's six faces as OpenGL clip planes 0..5 (a, b, c, d in world
// coordinates, a point kept where a x + b y + c z + d >= 0) while the clip is
// on; null otherwise.
const double (*view_gl_clip_planes())[4];
void view_prepare_draw(int view, int draw_frame);
void view_prepare_all_gl();
int view_redraw_all(void* objects);
void view_redraw_one(int view);
// The display lists rebuilt from the scene and the view drawn from its own;
// 0 when the rebuild failed or there is no such view.
int view_regen(int view);
// The current view drawn plain and alone; the command result 3.
int view_refresh_current();
// A navigation step's redraw of an OpenGL view: cleared in the current view's
// background, the scene drawn, presented.
void view_gl_redraw_step(int view);
// 0 never save buffers, 1 save and restore them, 2 always render again.
int view_gl_buffer_mode();
// The magnifier's lens over an OpenGL view: rect (panel pixels: left, top,
// right and bottom excluded) cleared to the view's background and the scene
// drawn into it through the world window of lens; the view's window and
// camera come back after and the picture is shown. The saved buffers keep the
// picture without the lens, so restoring them takes it off. 0 when the view
// draws no OpenGL or its scene drawing failed.
int view_gl_draw_lens(int view, const int rect[4], const VP2_MAP& lens);

// A picture of the view through the back end's offscreen pictures, with the
// view's projection: its background the view's; a request above 2048 pixels a
// side is fitted, aspect kept. 0x00BBGGRR pixels, rows from the top; 0 when
// OpenGL cannot draw it.
int view_picture_gl(int view, int width, int height, std::vector<std::uint32_t>& rgb, int* out_width,
                    int* out_height);

// The menu command that picks the current view's display mode (1318): its
// action and its state callback.
constexpr int MENU_VIEW_GL_SETTINGS = 1318;
void view_gl_settings_cmd(int argument);
int view_gl_settings_state(int query, int type, int* state);
