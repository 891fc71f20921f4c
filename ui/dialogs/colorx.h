// The colour-index chooser: a popup of the 240 palette colours (template
// "ColorX") that returns the index clicked, or with the by-layer option 242
// for the layer's colour. The layout is cells of side c in 21 rows: rows 0
// and 1 hold 0..15 eight a row, rows 2..19 hold 16..231 twelve a row, row 20
// holds 232..239; the by-layer box sits right of rows 0 and 1. One chooser is
// open at a time. Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ui.h"

inline constexpr int COLORX_BY_LAYER = 242;

// The chooser's cell of a palette index (0..239) for cell side c; empty for
// any other index.
plat::UiRect colorx_cell_rect(int index, int c);
// The by-layer box: x 9c..11c, y c/3..1.67c.
plat::UiRect colorx_by_layer_rect(int c);
// The index under the mouse: columns beyond a row's end count as its last
// cell, rows below the last as the last; 242 over the by-layer box when
// shown. The status bar shows it with the current index while the mouse moves.
int colorx_index_under(int x, int y, int c, bool by_layer);
// What a left click chooses: the cell's index, 242 on the by-layer box when
// shown, -1 beyond a row's last column (ignored; the chooser stays open). A
// click below the last row counts as the last row.
int colorx_index_clicked(int x, int y, int c, bool by_layer);
// What Enter gives for the current index: 16 stands for the layer's colour.
inline int colorx_enter_result(int current) { return current == 16 ? COLORX_BY_LAYER : current; }
// The cell side: the wanted size (the application record's) within
// screen height / 100 .. screen height / 23.
int colorx_cell_size(int wanted, int screen_height);
// The chooser's top left shifted onto the screen, then its right edge kept
// within the document area's right edge and its bottom above the main
// frame's (each 0: not known).
void colorx_fit(int* x, int* y, int w, int h, int screen_w, int screen_h, int area_right, int frame_bottom);

// The name of fixed colour pair i (0..17): field i of text 13982.
std::string colour_pair_name(int pair);
// Fills the grid kit's picture cell slots: palette colours and pair names.
void pic_cell_install();

// The chooser at the mouse (parented to the main window) from `initial`: 3
// with the index chosen stored through `out`, 0 when cancelled or the
// template cannot run.
int PickColorAtCursor(int initial, int* out, int by_layer);
// The chooser for a window from the index in `index` (place_below: its top
// left at the middle of the window's bottom edge, else at the mouse): 1 with
// the index chosen stored, 0 when cancelled or the template cannot run.
int PickColorIndex(plat::WindowHandle window, std::uint8_t* index, int by_layer, int place_below);
