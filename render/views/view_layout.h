// Where the views of a layout sit in the Scene window's client area.
//
// Ten layouts place one to four views; the splits between them are kept as
// ratios of the area (x, y for two or four views, x1, x2 and y1, y2 for three
// columns or rows) so that the panes keep their proportions when the window
// is resized. A split always leaves at least 10 pixels on either side, even
// where the panes then overlap. Rectangles are left, top, right, bottom.
#pragma once

#include <cstdint>

constexpr int VIEW_LAYOUT_NONE = 10;  // no layout: the next switch is forced
constexpr int VIEW_LAYOUT_MARGIN = 4, VIEW_LAYOUT_GAP = 4;
constexpr int VIEW_SPLITTERS_MAX = 3;

// Ratios in this order.
enum : int { VIEW_RATIO_X, VIEW_RATIO_Y, VIEW_RATIO_X1, VIEW_RATIO_Y1, VIEW_RATIO_X2, VIEW_RATIO_Y2, VIEW_RATIOS };
inline constexpr double view_ratios_default[VIEW_RATIOS] = {0.5, 0.5, 0.333, 0.333, 0.667, 0.667};

// A bar the user drags: its hit rectangle and the ratios it moves (-1: none).
struct VIEW_SPLITTER {
  std::int16_t rect[4];
  int ratio_x, ratio_y;
};

struct VIEW_LAYOUT_STATE {
  double ratios[VIEW_RATIOS] = {0.5, 0.5, 0.333, 0.333, 0.667, 0.667};
  int splitter_count = 0;
  VIEW_SPLITTER splitters[VIEW_SPLITTERS_MAX] = {};
};
extern VIEW_LAYOUT_STATE view_layout_state;

// The rectangle of view index `view` (0..3) of the layout inside `outer`
// shrunk by margin; edges next to a split are pulled back by gap. A
// maximised view gets the whole area. With splitters non-null the layout's
// bars are stored there (none for a maximised view). Ratios whose sum is 0
// (a damaged settings block) are taken as the defaults.
void view_layout_rect(int margin, std::int16_t out[4], const std::int16_t outer[4], int layout, int gap, int view,
                      int maximised, const double ratios[VIEW_RATIOS], VIEW_LAYOUT_STATE* splitters);
// Margin and gap 4, the current ratios, inside the client rectangle; no splitters.
void view_layout_rect_of(const std::int16_t client[4], int layout, int view, int maximised, std::int16_t out[4]);
// Margin and gap 0 and the default ratios inside a rectangle whose right and
// bottom are one past the last pixel (a printed sheet's); out the same way.
void view_layout_rect_in(int layout, int view, const std::int32_t rect[4], std::int32_t out[4]);
// The ratios back to the defaults; 1 when they were not.
int view_ratios_reset();
