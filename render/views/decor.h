// What a view shows besides the scene: the snap grid as dots, the axes with
// their letters, the last entered point's marker, the redraw hooks of the
// furniture module, and the square cursor marker. One record for the
// process, main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "render/views/view_rec.h"

enum : int {
  DECOR_TXT_GRID_VIEW = 13205,    // the warning's lead text, before the view number
  DECOR_TXT_GRID_SLANTED = 13203, // perspective, or not along an axis
  DECOR_TXT_GRID_DENSE = 13204,   // points 2 pixels apart or closer
};

struct DECOR_GRID {
  int valid = 0;
  int recompute = 1;
  int hook_mark = 0;
  int column_count = 0;
  int row_count = 0;
  // Device positions; their sizes are the capacity (the offscreen maps' width
  // / 4 + 5 and height / 4 + 5).
  std::vector<std::int16_t> columns;
  std::vector<std::int16_t> rows;
  // The view's camera and window the positions were computed for: a zoom,
  // pan or turn computes them again.
  VIEW_PROJ computed_for{};
};

struct DECOR_STATE {
  DECOR_GRID grid[VIEW_COUNT];
  int marker_phase = 0;  // toggled by each square marker
  unsigned changes = 0;  // counts grid invalidations: the views are drawn afresh
};
extern DECOR_STATE decor_state;

// What the decorations ask of the layers above. Filled: grid (the settings
// words, construct_layer_init). The two redraw hooks wait for the furniture
// module and stay empty until it sets them.
struct DECOR_SEAMS {
  // Whether the grid is on in a view, and its step. Empty: off.
  int (*grid)(int view, double* step) = nullptr;
  // The furniture module's redraw hook: (view, 1 when the view was not marked
  // for recomputation) for each selected view, then (4, 1). Empty: nothing.
  void (*redraw_hook)(int view, int fresh) = nullptr;
  // The second hook, with the selector. Empty: nothing.
  void (*redraw_hook_forward)(int selector) = nullptr;
};
extern DECOR_SEAMS decor_seams;

// The grid arrays follow the offscreen maps.
void grid_alloc(int width, int height);
void grid_free();
void grid_invalidate_all();
void grid_invalidate_view(int view);
// 1 when the view's grid is valid afterwards.
int grid_compute(int view);
// The view's grid as it would show in a picture of width x height bytes
// whose mapping is proj's: its dots written into the bytes, no warning. 1
// when drawn.
int grid_picture_draw(int view, const VIEW_PROJ* proj, int width, int height, std::uint8_t* bytes);
// Selectors as view_select's: -1 each usable view, 4 the current one, 0..3 that view.
void grid_draw(int selector);
void axes_draw(int selector);
void last_point_marker_draw(int selector);
void redraw_hook_notify(int selector);
void redraw_hook_forward(int selector);
void view_rects_mark_dirty(int selector);
// The decorations of a background pass, in their order (grid, axes, hooks,
// dirty rectangles); the last point's marker is drawn with each view.
void view_decorations_draw(int selector);

// Three nested squares about (x, y) of half sizes size / 2 - 1 (colour a),
// size / 2 (colour b), size / 2 + 1 (colour a) and the centre pixel in a.
// 0 when a line was refused, else whether the redraw may go on.
int marker_square_draw(int x, int y, int size, int colour_a, int colour_b);
// The square marker at the pick box size; colour b 252 when highlighted, else 0.
int cursor_marker_draw(int x, int y, int highlight);
