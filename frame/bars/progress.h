// The progress display of long work, in the status bar's general cell: a
// gauge with a title and the percentage for up to six nested levels (a deeper
// level as a second bar under the overall one), and the wait indicator, a
// block that moves to and fro, for work of unknown length. Redraws come at
// most once a second per level, so steps may be given for every element of a
// loop. Without a status bar window nothing is drawn and nothing fails;
// headless on a terminal each redraw also prints "title: 37%" on standard error.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ui.h"

constexpr int PROGRESS_LEVELS = 6;
constexpr int PROGRESS_TITLE_MAX = 48;

struct PROGRESS_LEVEL {
  const char* title;                       // the caller's text
  char title_copy[PROGRESS_TITLE_MAX + 1];  // cut with "..." when longer
  std::uint32_t start_time;
  std::int32_t total;    // the value that means 100 %
  std::int32_t current;  // -1 after a reset
  std::int32_t zero;
  std::int32_t step;     // total / 500
  std::uint8_t first_draw;
  std::uint32_t last_draw;
};

struct PROGRESS_STATE {
  PROGRESS_LEVEL levels[PROGRESS_LEVELS];
  std::int16_t open;  // 0..6
  int title_width;    // measured at level 0, pixels
  int shown;          // the level the cell shows; -1 none
};
extern PROGRESS_STATE progress_state;

struct WAIT_INDICATOR {
  int running, forced;
  int position, direction;  // 0..15, +1/-1
  std::uint32_t start_time, last_draw;
  std::string name;
  bool shown;
};
extern WAIT_INDICATOR wait_indicator;

void progress_reset();
// Opens the next level: its number 0..5, or 6 when six are open.
int progress_begin(const char* title, std::int32_t total, const char* sizing);
void progress_step(int level, std::int32_t value);
// Stores the value and closes the last open level; level 0 clears the cell.
void progress_end(int level, std::int32_t value);
// Shows the gauge of a level now (and the time the command has run).
void progress_draw(int level);
void progress_clear_area();

// 1 when started now; 0 when running already, or refused (an unforced start
// while a forced indicator runs).
int progress_wait_start(const char* name, int force);
// Moves and redraws the indicator once its second passed; only an indicator
// of the caller's kind (forced or not).
void progress_wait_draw(int forced);
// An unforced stop leaves a forced indicator running.
void progress_wait_stop(int force);

// The percentage level 0 shows.
int progress_percent();
// Paints what the cell shows (gauge or wait indicator) into the rectangle;
// 0 when nothing is shown there (the cell keeps its text).
int progress_paint(plat::Surface2D* surface, const plat::UiRect& cell);

// Fills the geometry's progress and break seams and the other break polls
// with these routines.
void progress_install();

// Lines through the device context's surface, the last point included.
struct GDI_PEN {
  std::uint32_t colour;  // 0x00BBGGRR
  int style;             // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none
};
void gdi_line_inclusive(plat::Surface2D* dc, const GDI_PEN& pen, int x1, int y1, int x2, int y2);
// With a pen of a palette colour (252: the current colour) and style.
void gdi_draw_line_styled(plat::Surface2D* dc, int x1, int y1, int x2, int y2, int colour, int style);
// The same on a window: headless its raster; a toolkit window draws only
// while it paints, so there nothing is drawn.
void gdi_draw_line_styled_wnd(plat::WindowHandle window, int x1, int y1, int x2, int y2, int colour, int style);
