// The views' redraw routines by view: one view drawn again (its list rebuilt
// from the scene, or the scene's hidden-line projection drawn into it), its
// frame told again, every view repainted after a change of the settings,
// and the objects waiting to be drawn.
#pragma once

struct ENT_HEADER;

// Draws the view again: with_frame first its frame and background (flushed).
// projected: the scene's hidden-line projection into the view's list, the
// other layout members standing aside and the render list not written
// meanwhile; answers 1. Otherwise the display lists rebuilt from the scene
// and the view drawn from its own; the rebuild's result. Either way the
// waiting objects are drawn after (0 for a view out of range).
int view_redraw(int view, int projected, int with_frame);
// A shown view's frame and background in its state's colours, in one draw batch.
void view_frame_redraw(int view);
// Every shown view's frame, then the palette, pictures and OpenGL views
// refreshed (what the settings dialogs call after a change).
void views_repaint_all();

// Objects waiting to be drawn: kept once each, in the order given, until
// drawn or released.
void redraw_pending_add(ENT_HEADER* object);
void redraw_pending_drop(ENT_HEADER* object);
int redraw_pending_count();
// Each waiting object drawn (obj_redraw, mode 1) in one redraw batch and let
// go; 0 when a drawing was broken off (it and the ones after it keep
// waiting), else 1.
int redraw_pending_objects();
