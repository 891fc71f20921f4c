// The frames around the views of a layout and their backgrounds: the current
// view is told from the others by its background (245 against 246) and, in
// frame style 0, by the colours of four nested lines just outside its pane;
// styles 1 to 4 draw a raised or sunken bevel (1 raised for the current view,
// 2 sunken for it, 3 all raised, 4 all sunken). Colours 245 and 246 are kept
// for the backgrounds: recolouring a view swaps every pixel of them inside it.
// The frames are drawn only once a layout was switched to (the Scene window's
// own frame draws none). Main thread only.
#pragma once

#include <cstdint>

constexpr int VIEW_FRAME_STYLES = 5;

struct VIEW_FRAME_STATE {
  int style = 3;
  std::uint8_t colour2 = 15;  // the second line colour of style 0 (the first is the style's border colour)
};
extern VIEW_FRAME_STATE view_frame_state;

// The background colour of a view: 245 for the current one, 246 for others.
int view_frame_color(int view);
// The four lines just outside a shown view's pane in the Scene window's
// screen maps, in the colours of the style and the view's state.
void view_frame_mark(int view);
// A plain view's background recoloured in place to its state's colour (245
// current, 246 others), without drawing it again.
void view_frame_draw(int view);
// A view's frame and background told again after the current view changed:
// the lines outside its pane (once a layout was switched to), then a plain
// view's background recoloured in place or an OpenGL view drawn again on its
// state's clear colour.
void view_frame_repaint(int view);
// Styles outside 0..4 become 0; the frames of the shown views are drawn again
// and the views refreshed.
void view_set_frame_style(int style);
void view_reapply_frame_style();
// The Scene window's whole client area in the margin colour (the style's
// screen background), for the panes to be drawn over.
void views_clear_margins();
