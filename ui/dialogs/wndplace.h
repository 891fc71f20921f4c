// Window services of the dialog kit: centring, placing at a point by an
// anchor or beside the current view, and hiding a dialog item while closing
// the gap it leaves.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/dlg_template.h"
#include "platform/ui/ui.h"

struct UI_POINT {
  int x, y;
};

// Centres a window on the screen, keeping its size.
void wnd_center_on_desktop(plat::WindowHandle window);

// Anchors: the window's point put at `point`: 0 top-left, 1 bottom-left, 2
// bottom-right, 3 top-right, 4 middle of the left edge, 5 middle of the bottom
// edge, 6 middle of the right edge, 7 middle of the top edge, 8 centre. The
// window is kept inside the work area's right and bottom (the whole screen in
// embedding mode); a window larger than that keeps its top-left corner at 0,
// so its caption stays reachable. 0 for an anchor outside 0..8, else 1.
int wnd_place_at_point(plat::WindowHandle window, const UI_POINT* point, int anchor);
// Set when the program runs embedded (off at start).
void wnd_set_embedding_mode(std::int32_t embedded);

struct WNDPLACE_SEAMS {
  // The current view as the views give it: its rectangle on the screen (right
  // and bottom exclusive), the layout code (1..9) and the view's number; 0 when
  // there is none. Empty: none.
  int (*wnd_current_view)(plat::UiRect* screen_rect, int* layout, int* view);
};
extern WNDPLACE_SEAMS wndplace_seams;
// Places a window beside the current view so it does not hide it; 1 placed,
// 0 when there is no view or its layout and number have no place.
int wnd_fit_to_view_corner(plat::WindowHandle window);

// A control of a dialog and its rectangle in the client area, as recorded.
struct CTRL_INFO {
  int id;
  plat::UiRect rect;
};
// Hides the first control and moves the others by the gap it leaves: flag 2
// the full gap to the right, 1 half of it, 8 the full gap down, 4 half of it.
// The gap is the smallest difference between the first control's right
// (bottom) edge and another's. Fewer than two controls: nothing.
void ctrl_info_hide_and_shift(plat::TmplDialog& dialog, const std::vector<CTRL_INFO>& controls, int flags);
// The group alignment dialogs lay themselves out with: the first record is the
// anchor (a placeholder), the others the group, each moved from its recorded
// rectangle. A group reaching past the anchor's edge gives a negative gap and
// moves back inside; one touching it does not move.
inline void ctrl_group_align(plat::TmplDialog& dialog, const std::vector<CTRL_INFO>& controls, int flags) {
  ctrl_info_hide_and_shift(dialog, controls, flags);
}
// The move ctrl_info_hide_and_shift gives the controls after the first, for
// windows that are no template dialog; (0, 0) with fewer than two controls.
void ctrl_info_shift(const std::vector<CTRL_INFO>& controls, int flags, int* dx, int* dy);
// The same for items by id: the first, the flags, then further ids ending with
// 0. Missing items are skipped; a missing first item does nothing.
void dlg_item_hide_shift(plat::TmplDialog& dialog, int first_item, int flags, ...);
