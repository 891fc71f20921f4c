// Switching the Scene window's view layout, maximising a view and making a
// view current.
//
// The panes are those of view_layout.h inside the client rectangle kept here.
// Each layout keeps, in the view history's layout store, its views' last
// states, its current view and whether a view was maximised, so switching
// back shows the views as they were left. Until the first switch the Scene
// window lays its views out by its own frame; from then on it takes the panes
// and splitters of the current layout (view_layouts_active).
//
// Messages: 12512 a view number outside 1..4, 12513 a view that is not in the
// layout. Main thread only.
#pragma once

#include <cstdint>

struct VIEW_LAYOUT_SWITCH {
  std::int16_t client[4] = {0, 0, 799, 599};  // the Scene window's client area
  int maximised = 0;                          // maximised mode of the current layout
  int active = 0;                             // a layout was switched to
  int windows_saved = 0;                      // the views' windows were saved (views_save_windows)
  int keep_scale = 0;                         // a pane that changes keeps its view's centre and scale
};
extern VIEW_LAYOUT_SWITCH view_layout_switch;

enum : int { MSG_VIEW_NUMBER = 12512, MSG_VIEW_NOT_IN_LAYOUT = 12513 };

inline int view_layouts_active() { return view_layout_switch.active; }

// The view's pane in the current layout (margin and gap 4, the current
// ratios, the splitters made); its device rectangle follows it, keeping the
// world window. 1 when the pane moved; 0 for a view outside the layout.
int view_update_rect(int view);
// The panes of the layout's views in a new client rectangle, the splitters
// with them; nothing drawn. 1 when a pane moved.
int views_place(const std::int16_t client[4]);
// Every view of the layout; when a pane moved or with force the views are
// drawn again. 1 when a pane moved.
int views_update_rects(int force);

// Switches to layout 0..9. The current one again changes nothing but, with
// reset_ratios, ratios that differ from the defaults. 1, or 0 for a layout
// out of range.
int view_set_layout(int layout, int reset_ratios);
// Mode 0 maximises the view, 1 restores the layout (making the view current),
// 2 toggles; other modes do nothing. 1, or 0 after message 12512 or 12513.
int view_maximize(int view, int mode);
// Makes the view current when it was not: a pending redraw is run, and the
// old and the new current view get their frames and backgrounds again (the
// pictures are not drawn again). 1, or 0 after message 12512 or 12513.
int view_make_current(int view);
// Keeps every view's window; until forgotten a pane that changes starts from
// it, and with keep_scale the view keeps its centre and scale in the new pane
// (else its world window).
void views_save_windows(int keep_scale);
void views_forget_saved_windows();
// The low five flag bits of every view in use set to `bits`.
void view_set_mode_bits(std::uint8_t bits);
// The view's pane in a layout as it lies when no view is maximised.
void view_layout_pane(int layout, int view, std::int16_t out[4]);
