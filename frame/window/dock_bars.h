// The four bands around the MDI client (rows 0 top, 1 bottom, 2 left, 3 right
// of the store's dock table) as windows of the frame: made with it, placed
// around its client area by the frame's layout, shown where they have an
// area. How entries share a band is frame/panels/band_layout.h's.
#pragma once

#include "frame/panels/band_layout.h"
#include "platform/ui/ui.h"

enum : int { DOCK_BAR_TOP = 0, DOCK_BAR_BOTTOM = 1, DOCK_BAR_LEFT = 2, DOCK_BAR_RIGHT = 3, DOCK_BAR_NONE = 4 };
// Passes of dockbars_layout before it gives up on thicknesses that keep changing.
constexpr int DOCKBARS_MAX_PASSES = 8;
// The drop strip along a band: inside a band with a thickness, else centred on the edge.
constexpr int DOCK_DROP_INSIDE = 11, DOCK_DROP_EMPTY = 22;

// The bands' windows, children of `parent` (the frame's client area; null:
// top-level windows); 0 without a store or when one cannot be made. The rows
// are cleared first.
int dockbars_create(plat::WindowHandle parent);
void dockbars_destroy();
// Places the bands around the client rectangle, in the order top, right,
// bottom, left, each taking a strip of its thickness, then the drop strips,
// then lays out the bands with entries again, until no thickness changes (at
// most DOCKBARS_MAX_PASSES passes); leaves in `client` the MDI client's
// rectangle. Each band's screen origin is its rectangle moved by the parent's
// screen position. Nothing changes while the bands' windows do not exist.
void dockbars_layout(plat::UiRect* client);
// Hides a band with no area; moves the others to their rectangles and shows
// them (the frame's layout then moves the docked panels into their entries).
void dockbars_show();
// The thickness of a band (0 for another number or without a store).
int dockbars_thickness(int band);
// Fills the frame's panel-area slots with the bands.
void dockbars_install_seams();
