// The views' redraw routines by view: one view drawn again (its list rebuilt
// from the scene), its frame told again, and every view repainted after a
// change of the settings.
#pragma once

// Draws the view again: with_frame first its frame and background (flushed),
// then its display list rebuilt from the scene and replayed. projected asks
// for the contour-projection drawing, which is not built: the view is drawn
// as without it. 1, or the rebuild's result (1 at once while drawing is
// suspended; 0 for a view out of range).
int view_redraw(int view, int projected, int with_frame);
// A shown view's frame and background in its state's colours, in one draw batch.
void view_frame_redraw(int view);
// Every shown view's frame, then the palette, pictures and OpenGL views
// refreshed (what the settings dialogs call after a change).
void views_repaint_all();
