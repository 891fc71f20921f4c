// The magnifier's settings: on, the lens's side (30..200 pixels) and its zoom
// step (-8..10) with the factor and the label the step gives (m > 0: m and
// "m : 1"; m <= 0: 1 / (2 - m) and "1 : (2 - m)"). They live for the run.
// While the magnifier is active the pick aperture is divided by the factor.
#pragma once

#include <cstdint>

#include "geom/kernel/vp2.h"

constexpr int LOUPE_SIZE_MIN = 30, LOUPE_SIZE_MAX = 200;
constexpr int LOUPE_ZOOM_MIN = -8, LOUPE_ZOOM_MAX = 10;
// The menu commands: on/off, larger, smaller, zoom in, zoom out.
enum : int { MENU_LOUPE_TOGGLE = 1309, MENU_LOUPE_LARGER, MENU_LOUPE_SMALLER, MENU_LOUPE_ZOOM_IN, MENU_LOUPE_ZOOM_OUT };

struct LOUPE_STATE {
  int on = 0;
  int frame_colour = 7, label_colour = 15;
  int size = 100;
  int size_step = 10;
  int zoom_step = 3;
  double factor = 3.0;
  char label[8] = "3:1";
};
extern LOUPE_STATE loupe_state;

// 1 when the size changed (clamped to 30..200).
int loupe_resize(int delta);
// 1 when the zoom step changed (clamped to -8..10); the factor and label follow it.
int loupe_set_zoom(int delta);
// On, a factor other than 1, and the current view drawn in software (or an
// OpenGL view whose renderer draws overlays).
int view_loupe_active();
// The menu command's change: 1 when something changed (1309 always).
int loupe_menu_change(int menu_id);
// What is drawn over the lens's picture while the view's mapping is the
// lens's (the hover routines and the snap marker); 0 when interrupted. Empty:
// nothing.
struct LOUPE_HOOKS {
  int (*overlays)(int x, int y) = nullptr;
};
extern LOUPE_HOOKS loupe_hooks;

// The lens's square around (x, y) (Scene client pixels): left, top, right, bottom.
void loupe_square(int x, int y, std::int16_t out[4]);
// The mapping of the lens at (x, y) in the current view: the square cut to
// the view's pane as device rectangle, the view's window around the cursor's
// point shrunk by the factor as world window (the cursor's point stays under
// the cursor). 0 when nothing of the square is in the pane or the mapping is
// refused.
int loupe_mapping(int x, int y, VP2_MAP* out);
// The lens at the cursor (x, y): the view's list drawn through its mapping
// over the current background colour inside the square, the overlays over
// it, then the frame with its label; step 1 (1 : 1) or a lens outside the
// view shows only the frame; over an OpenGL view the renderer draws the
// scene into the square (view_gl_draw_lens) and no overlays go over it.
// restore_value: the hover's static flag. 0 when a drawing step failed or
// was interrupted.
int loupe_draw(int x, int y, int restore_value);
// The lens's frame (a ring around the square with a tab on its right, cut to
// the current view's pane) in the frame colour and, when asked, the label in
// the tab.
int loupe_frame_draw(int x, int y, int with_label);
// The settings back to their start values.
void loupe_reset();
// The views' overlay mode of OpenGL views (nonzero: overlays are drawn over them).
extern int loupe_gl_overlay_mode;
