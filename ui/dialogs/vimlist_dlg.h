// The view image list dialog ("TMPVIMLIST_DLG") and the preview control that
// shows one view image in any dialog item: fitted to the image's extents,
// panned with the left or middle button, zoomed to a box drawn with the right
// button or by the wheel about the cursor, fitted again by a double click.
// The dialog's two hook buttons (print and export) call the core hooks
// HOOK_VIEW_IMAGES_PRINT and HOOK_VIEW_IMAGES_EXPORT. Main thread.
#pragma once

#include <cstdint>

#include "platform/ui/dlg_template.h"
#include "render/views/view_image.h"

// Items of "TMPVIMLIST_DLG".
enum : int {
  VIMLIST_FIRST = 201,
  VIMLIST_LAST = 202,
  VIMLIST_PREVIOUS = 1201,
  VIMLIST_NEXT = 1202,
  VIMLIST_NUMBER = 1001,
  VIMLIST_COUNT = 1402,
  VIMLIST_LABEL = 1403,
  VIMLIST_PRINT = 203,
  VIMLIST_EXPORT = 204,
  VIMLIST_PREVIEW = 1401,
};

// One preview control: its image and how it is shown.
struct VIM_PREVIEW {
  plat::TmplDialog* dialog = nullptr;
  int item = 0;
  CViewImage* image = nullptr;
  int bitmap_mode = 0, passive = 0;
  bool fitted = false, dragging = false, drawing = false, repaint_pending = false;
  short device[4] = {0, 0, 0, 0};
  double margin = 0;
  std::uint8_t background = 245, axes = 0, axis_colour = 15, label_colour = 0;
  // A drag: the button (1 left or middle: pan, 2 right: zoom box), its start
  // and last point, and the window before it.
  int drag_kind = 0;
  int start_x = 0, start_y = 0, last_x = 0, last_y = 0;
  VP2_MAP before{};
};

// Attaches (first call for the item) or updates the item's preview and draws
// it. 1, 0 when the item or a record is missing.
int vim_preview_attach(plat::TmplDialog& dialog, int item, CViewImage* image, int bitmap_mode, int passive,
                       double margin, int axes, int background, int axis_colour, int label_colour);
// The item's preview record, or null.
VIM_PREVIEW* vim_preview_of(plat::TmplDialog& dialog, int item);
// Draws the preview into its item (nothing below 15 x 15 pixels).
void vim_preview_draw(VIM_PREVIEW* preview);

// The world window that shows the image's extents: widened by the projected
// origin with axes, by the margin factor, and by 10 a side where an extent is
// within the tolerance. False for an empty image.
bool vim_fit_window(const CViewImage* image, double margin, int axes, double window[4]);
// The window becomes the box of two world points when it exceeds the length
// tolerance in x and in y; 1 changed.
int vim_zoom_box(VP2_MAP* window, double x0, double y0, double x1, double y1);
// The window scaled about a world point for a wheel turn of `delta`: by
// 1 / (1 + step / 100) away from the user (with direction 1), else by
// 1 + step / 100. 1 changed.
int vim_wheel_zoom(VP2_MAP* window, double x, double y, int delta, int step_percent, int direction);

// The list dialog's process-wide state while it runs.
struct VIMLIST_STATE {
  CViewImageList* list = nullptr;
  int current = -1;
  plat::TmplDialog* dialog = nullptr;
  int width = 600, height = 400;  // "VTVV"
  int zoom_step = 10;             // percent a wheel notch
  int wheel_direction = 1;
};
extern VIMLIST_STATE vimlist_state;

// 0 for an empty list; else (sorted when asked) the dialog runs modally over
// parent (the main window when null) with the title, its size kept in "VTVV"; 1.
int view_image_list_show(CViewImageList* list, const char* title, int sort, plat::WindowHandle parent);
// One image through a list of its own; 0 when it is empty.
int view_image_show(CViewImage* image, const char* title);
// The dialog's image n: clamped into the list, the buttons enabled by where
// it stands, the number field showing n + 1.
void vimlist_show_image(plat::TmplDialog& dialog, int n);
// The bottom row and the preview laid out for a client area of w x h.
void vimlist_layout(plat::TmplDialog& dialog, int w, int h);
