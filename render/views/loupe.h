// The magnifier's settings: on, the lens's side (30..200 pixels) and its zoom
// step (-8..10) with the factor and the label the step gives (m > 0: m and
// "m : 1"; m <= 0: 1 / (2 - m) and "1 : (2 - m)"). They live for the run.
// While the magnifier is active the pick aperture is divided by the factor.
#pragma once

constexpr int LOUPE_SIZE_MIN = 30, LOUPE_SIZE_MAX = 200;
constexpr int LOUPE_ZOOM_MIN = -8, LOUPE_ZOOM_MAX = 10;
// The menu commands: on/off, larger, smaller, zoom in, zoom out.
enum : int { MENU_LOUPE_TOGGLE = 1309, MENU_LOUPE_LARGER, MENU_LOUPE_SMALLER, MENU_LOUPE_ZOOM_IN, MENU_LOUPE_ZOOM_OUT };

struct LOUPE_STATE {
  int on = 0;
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
// The settings back to their start values.
void loupe_reset();
// The views' overlay mode of OpenGL views (nonzero: overlays are drawn over them).
extern int loupe_gl_overlay_mode;
