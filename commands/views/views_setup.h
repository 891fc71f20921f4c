// Ties the views to the program: the frame host's render panels and client
// size for the drawing layer, the views' state as a subsystem of start-up
// (the records, and a first layout of view 1 alone over the Scene client),
// the menu state and routines the frame asks of the views, and the handlers
// of the navigation commands and of ViewPicture.
#pragma once

// Fills the seams (start-up, before the subsystems start).
void views_layer_init();
// The command handlers (with the core's other handlers).
void views_set_handlers();
constexpr int CMD_REDRAW = 3, CMD_REGEN = 4;
// A view by its number, or `all`: redraw draws it again from its display
// list; regen rebuilds the lists from the scene first (0 when that failed).
int cmd_redraw();
int cmd_regen();
// The scene extents recomputed and handed to the views (the navigation's
// hook); 0 when an object had no extents.
int views_extents_recompute();
// The records made again, view 1 alone filling the Scene client (w by h).
void views_start_layout(int width, int height);
