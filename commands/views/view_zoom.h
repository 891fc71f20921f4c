// The zoom command: the current view's window (or every shown view's) scaled
// by a typed factor, fitted to the scene, put back to the previous one, or set
// to a window the user shows.
#pragma once

int cmd_zoom();
void view_zoom_set_handlers();
