// The command panel (the command window and, beside it, the view indicator),
// the view indicator's drawing and the prompt option list.
#pragma once

#include <cstdint>

#include "frame/bars/bars_state.h"
#include "frame/panels/panel_store.h"
#include "platform/ui/ui.h"

// What the indicator needs of the current view.
struct INDICATOR_VIEW {
  int number;          // index + 1
  int camera;          // a camera view shows the camera icon
  int code;            // coordinate system: 1 view, 2 user, 3 global
  double axes[4][4];   // row vectors: the axes matrix the view and the frame give
  int plane_normal;    // the working plane's normal axis, 0..2
  std::uint32_t hidden_colour, axis_colour;
};

// The command window's line height (the program's font), at least 1.
int cmdpanel_line_height();
// Lays the panel out: the command window's and the indicator's rectangles;
// 1 when the indicator is placed (else it is (-1, -1, 0, 0)).
int cmdpanel_layout(int placement, const plat::UiRect& client, plat::UiRect* command, plat::UiRect* indicator);
// The block of the settings file: 1, width, lines, indicator flag (13 bytes);
// a short block, or one with fewer than two lines, a negative width or a flag
// other than 0 or 1, is refused and leaves the values unchanged.
constexpr int CMDPANEL_BLOCK_SIZE = 13;
int cmdpanel_block_write(std::uint8_t* out);
int cmdpanel_block_read(const std::uint8_t* in, int length);
// Draws the indicator of a view into a rectangle; 0 when there is no view
// (nothing is drawn).
int indicator_draw(plat::Surface2D* surface, const plat::UiRect& rect, int greyed);
// The current view through the views' seam; 0 none.
int indicator_current_view(INDICATOR_VIEW* out);

// The prompt option list: rows of the running prompt's options.
struct OPTLIST_ROW {
  int picture;
  const char* text;
  int enabled, last, checked, separator;
  const char* keyword;  // the answer an option row gives; null for the first and last rows
};
int optlist_row_count();
int optlist_row_info(int row, int hot, OPTLIST_ROW* out);
int optlist_row_at(const plat::UiRect& client, int x, int y);
// Answers the prompt by a row: 1 when something was answered or shown.
int optlist_click(int row);
int optlist_row_height();
// Paints the option list again: the running prompt's options have changed.
void optlist_refresh();
