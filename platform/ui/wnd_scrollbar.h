// A scroll bar of the window layer: a child window that draws its two arrows,
// its track and its thumb on the 2D surface (both hosts) and tells its parent
// what the user does as WM_VSCROLL or WM_HSCROLL (wparam: SB_* | position <<
// 16, lparam: the bar's id). As with the system's bars, the bar never moves
// its own thumb: the parent answers by setting the position.
//
// Held on an arrow or the track, a press repeats (after 400 ms, then every
// 50 ms) while the mouse stays on that part; the thumb dragged tells every
// move (SB_THUMBTRACK), the release the final place (SB_THUMBPOSITION);
// every press ends with SB_ENDSCROLL.
#pragma once

#include "platform/ui/window.h"

namespace plat {

constexpr const char* SCROLLBAR_CLASS = "WndScrollBar";
// A vertical bar's width and a horizontal bar's height.
constexpr int SCROLLBAR_THICKNESS = 17;

struct ScrollBarInfo {
  int min = 0, max = 0, page = 0, pos = 0;
  int track = 0;  // the dragged thumb's position; pos when no drag runs
};

// The parts of a bar, as a press finds them.
enum class ScrollPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };

// A bar child of parent (hidden until shown); null when it cannot be made.
WindowHandle scrollbar_create(WindowHandle parent, bool vertical, const UiRect& rect, int id);
// The range and page (page 0: no thumb size of its own), the position kept
// inside them (from min to max - page + 1). A bar whose range fits in its
// page is drawn disabled and takes no presses.
void scrollbar_set_range(WindowHandle bar, int min, int max, int page);
// The position kept inside the range; the position it took.
int scrollbar_set_pos(WindowHandle bar, int pos);
// The bar's values; all 0 for a window that is no bar.
ScrollBarInfo scrollbar_info(WindowHandle bar);
// The part under a point of the bar's client area.
ScrollPart scrollbar_part_at(WindowHandle bar, int x, int y);

}  // namespace plat
