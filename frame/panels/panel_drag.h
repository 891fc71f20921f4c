// Docking and dragging: the user moves a tool panel into another band, to
// another place in its band or out of the bands to float; drags a docked
// panel's inner edge to resize it across the band; drags a floating frame's
// edge to change its number of button rows. While the mouse moves, a
// two-pixel outline (the window layer's drag outline) shows where the panel
// would go; nothing else is redrawn until the button is released.
//
// One drag runs at a time: the function that starts it owns its state and
// runs a capture loop (left release drops, right press or a lost capture
// cancels, the quit request cancels and is asked again). Every drag ends with
// drag_end, which hides the outline and releases the capture. A drag that
// cannot take the capture answers 0 and changes nothing.
#pragma once

#include <cstdint>

#include "frame/panels/panel_store.h"

// Edges of a floating frame (the hit-test codes).
enum : int { EDGE_LEFT = 10, EDGE_RIGHT = 11, EDGE_TOP = 12, EDGE_BOTTOM = 15 };
// The mouse must move this far over a frame's edge to change the rows by one.
constexpr int DRAG_ROW_STEP = 15;

// Fills the outline for a screen point; nonzero to show it there.
using DragTracker = int (*)(int x, int y, plat::UiRect* frame);

struct DRAG_STATE {
  plat::WindowHandle capture;
  DragTracker tracker;
  int shown;
  plat::UiRect frame;
  int last_x, last_y;      // the last point that produced an outline
  int grab_x, grab_y;      // offset from the mouse to the rectangle, or the row drag's grab point
  int has_grab;
  std::int32_t panel;
  std::int32_t entry;      // the panel's DOCK_ENTRY in the current kind
  plat::UiRect rect;       // the rectangle being resized
  int row_limit, rows;
  int edge;                // 0..3 a band edge; EDGE_* a floating frame's edge
};
// The drag running now; null between drags.
void drag_state_set(DRAG_STATE* state);

// Starts a drag with a tracker; 0 when the quit request is pending.
int drag_begin(DRAG_STATE* state, plat::WindowHandle capture, DragTracker tracker);
// Hides the outline shown, then shows one at the rectangle when given.
void drag_show_frame(const plat::UiRect* rect);
// Asks the tracker: the outline at its rectangle, or none when it declines.
void drag_track(int x, int y);
// The capture loop; 1 when the left button was released, 0 when cancelled.
int drag_loop(plat::WindowHandle capture);
void drag_finish(int x, int y);
void drag_end();

// The docking drag from a screen point, the mouse's offset from the panel's
// corner given or (0, 0); 1 when the panel moved.
int panel_drag_dock(std::int32_t panel, plat::WindowHandle capture, int x, int y, const int* grab);
// Puts the panel where a drop at the screen point says.
int panel_dock_at(std::int32_t panel, int x, int y, int grab_x, int grab_y);
// The row drag of a floating panel over one edge of its frame.
int panel_drag_rows(std::int32_t panel, plat::WindowHandle capture, int edge, int rows, int row_limit,
                    const plat::UiRect& frame, int x, int y);
// The size drag of a docked panel's inner edge in band 0..3.
int panel_drag_band_edge(std::int32_t panel, plat::WindowHandle capture, int band, int x, int y);

// The trackers, for the drags above (and tests).
int dock_tracker(int x, int y, plat::UiRect* frame);
int row_tracker(int x, int y, plat::UiRect* frame);
int band_edge_tracker(int x, int y, plat::UiRect* frame);
