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

#include "frame/bars/bars_state.h"
#include "platform/ui/ui.h"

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
