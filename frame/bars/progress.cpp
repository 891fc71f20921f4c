/*
 * Shows long work in the first cell of the status bar, as a percentage gauge for nested levels or
 * as a moving block with the elapsed time. progress_begin pushes a level, progress_step stores its
 * value and now and then picks a level to draw, and progress_end pops the innermost one, so calls
 * must nest. Drawing only records what to show in bars_state and repaints the cell; progress_paint
 * then reads that state and chooses gauge or block. progress_install connects all this to the
 * geometry kernel, picking, dialogs and display list replay. The styled line functions at the end
 * are independent of the gauge.
 */
#include "frame/bars/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/app/app_state.h"
#include "core/app/break_check.h"
#include "frame/bars/bar_draw.h"
#include "frame/bars/bars_state.h"
#include "frame/bars/status_bar.h"
#include "frame/seams.h"
#include "geom/kernel/geo_progress.h"
#include "geom/model/scene_state.h"
#include "platform/text/codepage.h"
#include "platform/ui/window.h"
#include "platform/ui/window_headless.h"
#include "render/displist/dl_replay.h"
#include "render/palette/palette.h"
#include "render/views/view_pick.h"

namespace {

constexpr std::uint32_t kRedrawEvery = 1000;
// The block has positions 0 to 15, so position / kWaitLast runs from 0 to exactly 1.
constexpr int kWaitLast = 15;
constexpr int kWaitBlock = 7;
constexpr std::uint32_t kWaitGreen = 0x0000C000;
constexpr int kCurrentColour = 252;
// One past the last level. progress_step and progress_end ignore it, so a caller may pass on the
// number of a refused begin without checking it.
constexpr int kNoLevel = PROGRESS_LEVELS;

std::uint32_t now() { return plat::ui().tick_count(); }

// Unsigned subtraction keeps this right when the tick counter wraps: from 0xFFFFFF00 to 0x000002E8
// gives 1000, which is due.
bool due(std::uint32_t since, std::uint32_t t) { return t - since >= kRedrawEvery; }

int clamp255(int v) { return std::clamp(v, 0, 255); }

// Red sits in the low byte and blue in the third, so rgb(0, 0, 255) is 0x00FF0000. Clamping keeps
// a value out of its neighbour's byte.
std::uint32_t rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(clamp255(r)) | static_cast<std::uint32_t>(clamp255(g)) << 8 |
         static_cast<std::uint32_t>(clamp255(b)) << 16;
}

// title_copy must hold PROGRESS_TITLE_MAX characters and a terminator. A longer title keeps its
// first PROGRESS_TITLE_MAX - 3 characters, and the four bytes copied after them are the dots and
// the terminator.
void copy_title(PROGRESS_LEVEL& level, const char* title) {
  const char* t = title ? title : "";
  const std::size_t n = std::strlen(t);
  if (n <= PROGRESS_TITLE_MAX) {
    std::memcpy(level.title_copy, t, n + 1);
    return;
  }
  std::memcpy(level.title_copy, t, PROGRESS_TITLE_MAX - 3);
  std::memcpy(level.title_copy + PROGRESS_TITLE_MAX - 3, "...", 4);
}

// Rounds down, so 333 of 1000 is 33. A total of 0 or less counts as 1 to avoid dividing by zero,
// and an idle level's -1 clamps to 0. The 64-bit type matters: 50,000,000 * 100 would overflow 32
// bits.
int percent_of(const PROGRESS_LEVEL& level) {
  const std::int64_t total = level.total > 0 ? level.total : 1;
  const std::int64_t done = std::clamp<std::int64_t>(level.current, 0, total);
  return static_cast<int>(done * 100 / total);
}

// The cell count is part of the test because repaint_cell takes the address of cells[0].
bool status_window() {
  return bars_state.status_bar.window && plat::wnd_exists(bars_state.status_bar.window) &&
         bars_state.status_bar.cell_count > 0;
}

// Repaints the general cell now, so that long work shows without returning to the event loop.
void repaint_cell() {
  if (!status_window()) return;
  plat::wnd_invalidate(bars_state.status_bar.window, &bars_state.status_bar.cells[0]);
  plat::wnd_update(bars_state.status_bar.window);
}

// A terminal watching a headless run sees a line a redraw; pipes and files never do.
void terminal_line(int level) {
  if (!plat::ui().headless() || !isatty(STDERR_FILENO)) return;
  const PROGRESS_LEVEL& l = bars_state.progress_state.levels[level];
  const int percent = percent_of(l);
  std::fprintf(stderr, "%s: %d%%\n", plat::cp1251_to_utf8(l.title_copy).c_str(), percent);
}

// Counts from the start of the command, not from the start of a progress level.
void show_elapsed() { status_show_duration(static_cast<long>(now() - app_state.break_command_start), 0); }

// One bar of cells: `cells` fit the width, the first `filled` drawn.
void paint_bar(plat::Surface2D* s, const plat::UiRect& bar, int cell_width, const PROGRESS_LEVEL& level) {
  const int width = bar.right - bar.left;
  // cell_width must be at least 1; paint_gauge sees to that.
  const int count = std::max(width / cell_width, 0);
  if (count == 0) return;
  const std::int64_t total = level.total > 0 ? level.total : 1;
  const std::int64_t done = std::clamp<std::int64_t>(level.current, 0, total);
  // A bar 100 wide with cells of 4 holds 25 cells, and at half the total 50 * 25 / 100 = 12 of
  // them are filled.
  const int filled = static_cast<int>(done * count / total);
  // The first two thirds fade from white to blue, the rest darken. With 25 cells fade is 16 and
  // half is 12: cell 0 is white, cell 8 is (128, 128, 255) and cell 24 has blue 255 - 8 * 21 = 87.
  // The minimum of 1 avoids dividing by zero in a bar of one cell.
  const int fade = std::max(count * 2 / 3, 1);
  const int half = std::max(count / 2, 1);
  // Cells wider than 2 leave a one-pixel gap where the background shows through; narrower ones
  // touch.
  const int drawn = cell_width > 2 ? cell_width - 1 : cell_width;
  for (int i = 0; i < filled; ++i) {
    std::uint32_t colour;
    if (i < fade) {
      const int rg = 255 - 255 * i / fade;
      colour = rgb(rg, rg, 255);
    } else {
      colour = rgb(0, 0, 255 - (i - fade) * (255 / half));
    }
    const int x = bar.left + i * cell_width;
    s->fill_rect({x, bar.top, x + drawn, bar.bottom}, colour);
  }
}

void paint_gauge(plat::Surface2D* s, const plat::UiRect& cell, int level) {
  const std::uint32_t face = plat::ui().system_color(plat::COLOR_BTNFACE);
  const std::uint32_t text_colour = plat::ui().system_color(18);
  s->fill_rect(cell, face);
  const PROGRESS_LEVEL& top = bars_state.progress_state.levels[0];
  int cx = 0, cy = 0;
  s->text_extent("99%", 3, &cx, &cy);
  const int percent_width = cx + 4;
  // The percentage keeps its room first; in a narrow cell the title shrinks, down to nothing,
  // rather than overlap it.
  const int title_width =
      std::min(bars_state.progress_state.title_width, std::max(cell.right - cell.left - percent_width, 0));
  const plat::UiRect title_box{cell.left, cell.top, cell.left + title_width, cell.bottom};
  const plat::UiRect percent_box{cell.right - percent_width, cell.top, cell.right, cell.bottom};
  plat::UiRect bar{title_box.right + 2, cell.top + 1, percent_box.left - 2, cell.bottom - 1};
  // Clipping keeps a title longer than its box from running into the bar.
  s->set_clip(&title_box);
  int tx = 0, ty = 0;
  const int title_length = static_cast<int>(std::strlen(top.title_copy));
  s->text_extent(top.title_copy, title_length, &tx, &ty);
  s->draw_text(title_box.left + 1, cell.top + (cell.bottom - cell.top - ty) / 2, top.title_copy, title_length,
               text_colour);
  s->set_clip(nullptr);
  if (bar.right > bar.left && bar.bottom > bar.top) {
    s->fill_rect(bar, plat::ui().system_color(plat::COLOR_BTNSHADOW));
    // Cells are a third as wide as the bar is high: a bar 12 high gets cells of 4.
    const int cell_width = std::max((bar.bottom - bar.top) / 3, 1);
    if (level == 0) {
      paint_bar(s, bar, cell_width, top);
    } else {
      // With an inner level shown the bar is split: the outermost level stays in the upper half
      // and the inner one runs in the lower.
      const int middle = bar.top + (bar.bottom - bar.top) / 2;
      paint_bar(s, {bar.left, bar.top, bar.right, middle}, cell_width, top);
      paint_bar(s, {bar.left, middle, bar.right, bar.bottom}, cell_width, bars_state.progress_state.levels[level]);
    }
  }
  char text[16];
  // The number is the outermost level's even while an inner level is drawn.
  std::snprintf(text, sizeof text, "%d%%", percent_of(top));
  const int n = static_cast<int>(std::strlen(text));
  s->text_extent(text, n, &cx, &cy);
  s->set_clip(&percent_box);
  s->draw_text(percent_box.right - cx - 1, cell.top + (cell.bottom - cell.top - cy) / 2, text, n, text_colour);
  s->set_clip(nullptr);
}

void paint_wait(plat::Surface2D* s, const plat::UiRect& cell) {
  s->fill_rect(cell, plat::ui().system_color(plat::COLOR_BTNFACE));
  char text[64] = "";
  duration_format(static_cast<long>(now() - bars_state.wait_indicator.start_time), text, sizeof text);
  const int n = static_cast<int>(std::strlen(text));
  int cx = 0, cy = 0;
  s->text_extent(text, n, &cx, &cy);
  // The block travels in the width left of the time text. A cell of 200 with text 40 wide leaves
  // 200 - 40 - 4 - 7 = 149, and position 5 puts the block 149 * 5 / 15 = 49 pixels in.
  const int free_width = std::max(cell.right - cell.left - cx - 4 - kWaitBlock, 0);
  const int x = cell.left + free_width * bars_state.wait_indicator.position / kWaitLast;
  const plat::UiRect block{x, cell.top + 1, x + kWaitBlock, cell.bottom - 1};
  s->fill_rect(block, plat::ui().system_color(plat::COLOR_BTNFACE));
  // Three lines a side: light outside to face on the left, darkest outside on the right.
  const std::uint32_t left[3] = {plat::ui().system_color(plat::COLOR_BTNHIGHLIGHT), rgb(255, 255, 255),
                                 plat::ui().system_color(plat::COLOR_BTNFACE)};
  const std::uint32_t right[3] = {rgb(0, 0, 0), plat::ui().system_color(plat::COLOR_BTNSHADOW),
                                  plat::ui().system_color(plat::COLOR_BTNSHADOW)};
  // Three columns from each side cover six of the block's seven pixels; the middle one keeps the
  // face colour.
  for (int i = 0; i < 3; ++i) {
    s->fill_rect({block.left + i, block.top, block.left + i + 1, block.bottom}, left[i]);
    s->fill_rect({block.right - 1 - i, block.top, block.right - i, block.bottom}, right[i]);
  }
  s->draw_text(cell.right - cx - 2, cell.top + (cell.bottom - cell.top - cy) / 2, text, n, kWaitGreen);
}

int geo_begin(const char* title, std::int32_t total, const char* sizing) {
  return progress_begin(title, total, sizing);
}

}  // namespace

// A current of -1 marks a level not in use and a shown of -1 means no gauge. The cell is not
// repainted here.
void progress_reset() {
  bars_state.progress_state = PROGRESS_STATE{};
  for (PROGRESS_LEVEL& l : bars_state.progress_state.levels) l.current = -1;
  bars_state.progress_state.shown = -1;
}

// Returns the number to pass to progress_step and progress_end; the outermost level is 0. When all
// levels are taken it returns kNoLevel and changes nothing.
int progress_begin(const char* title, std::int32_t total, const char* sizing) {
  if (bars_state.progress_state.open >= PROGRESS_LEVELS) return kNoLevel;
  const int n = bars_state.progress_state.open;
  PROGRESS_LEVEL& l = bars_state.progress_state.levels[n];
  l = PROGRESS_LEVEL{};
  l.start_time = now();
  l.first_draw = 1;
  l.title = title;
  copy_title(l, title);
  l.total = total;
  l.current = 0;
  l.step = total / 500;
  // Only the outermost title is ever painted, so inner levels leave the width alone.
  if (n == 0) {
    // Sized for the longest title the caller expects; without one, for this title.
    const char* measured = sizing ? sizing : l.title_copy;
    int cx = 0, cy = 0;
    plat::ui().text_size(nullptr, measured, &cx, &cy);
    bars_state.progress_state.title_width = cx + 2;
  }
  // Counts as a draw just made, so a level is not due until 1000 ticks later and short work does
  // not flash a gauge.
  l.last_draw = now();
  ++bars_state.progress_state.open;
  return n;
}

void progress_step(int level, std::int32_t value) {
  if (level < 0 || level >= PROGRESS_LEVELS) return;
  PROGRESS_LEVEL& l = bars_state.progress_state.levels[level];
  // A value beyond the total is not stored; only the elapsed time is refreshed.
  if (value > l.total) {
    if (status_window()) show_elapsed();
    return;
  }
  l.current = value;
  const std::uint32_t t = now();
  int chosen = -1;
  // The innermost level that is due wins, and level 0 is tried last. If the outer level was drawn
  // at 0 and an inner one began at 600, a step at 1100 draws the outer one, since the inner has
  // waited only 500.
  for (int i = bars_state.progress_state.open - 1; i > 0; --i) {
    if (due(bars_state.progress_state.levels[i].last_draw, t)) {
      chosen = i;
      break;
    }
  }
  if (chosen < 0 && bars_state.progress_state.open > 0 && due(bars_state.progress_state.levels[0].last_draw, t))
    chosen = 0;
  if (chosen < 0) return;
  // Stamping all open levels together gives the whole stack one draw per interval instead of one
  // for each level.
  for (int i = 0; i < bars_state.progress_state.open; ++i) bars_state.progress_state.levels[i].last_draw = t;
  progress_draw(chosen);
}

// The number decides whose value is stored and whether the cell is cleared, but the level removed
// is the innermost whatever number is given. Levels must therefore end in the reverse order of
// their beginning.
void progress_end(int level, std::int32_t value) {
  if (level >= PROGRESS_LEVELS) return;
  if (level >= 0) bars_state.progress_state.levels[level].current = value;
  if (level <= 0) progress_clear_area();
  if (bars_state.progress_state.open > 0) {
    PROGRESS_LEVEL& last = bars_state.progress_state.levels[bars_state.progress_state.open - 1];
    last = PROGRESS_LEVEL{};
    last.current = -1;
    --bars_state.progress_state.open;
  }
  // If the level on show was just removed, the gauge falls back to the outermost one, or to none
  // when nothing is open. This does not repaint; the next draw shows it.
  if (bars_state.progress_state.shown >= bars_state.progress_state.open)
    bars_state.progress_state.shown = bars_state.progress_state.open > 0 ? 0 : -1;
}

void progress_draw(int level) {
  if (level < 0 || level >= bars_state.progress_state.open) return;
  bars_state.progress_state.levels[level].first_draw = 0;
  // Comes before the window test so that a headless run with no status bar still reports.
  terminal_line(level);
  if (!status_window()) return;
  // Must be set before the repaint, because progress_paint picks the gauge by it.
  bars_state.progress_state.shown = level;
  repaint_cell();
  show_elapsed();
}

void progress_clear_area() {
  bars_state.progress_state.shown = -1;
  repaint_cell();
}

int progress_percent() { return percent_of(bars_state.progress_state.levels[0]); }

// An open gauge takes precedence over the waiting block. A result of 0 means nothing was painted
// and the cell is free for other content.
int progress_paint(plat::Surface2D* surface, const plat::UiRect& cell) {
  if (!surface) return 0;
  const int level = bars_state.progress_state.shown;
  if (level >= 0 && level < bars_state.progress_state.open) {
    paint_gauge(surface, cell, level);
    return 1;
  }
  if (bars_state.wait_indicator.running && bars_state.wait_indicator.shown) {
    paint_wait(surface, cell);
    return 1;
  }
  return 0;
}

int progress_wait_start(const char* name, int force) {
  WAIT_INDICATOR& w = bars_state.wait_indicator;
  // A forced start always starts afresh; an unforced one never disturbs a running indicator.
  if (w.running && !force) return 0;
  w.running = 1;
  w.forced = force ? 1 : 0;
  w.position = 0;
  w.direction = 1;
  w.start_time = w.last_draw = now();
  w.name = name ? name : "";
  // The block stays hidden until progress_wait_draw first moves it, so a short wait shows nothing.
  w.shown = false;
  return 1;
}

void progress_wait_draw(int forced) {
  WAIT_INDICATOR& w = bars_state.wait_indicator;
  // A forced indicator moves only on forced calls and an unforced one only on unforced calls.
  if (!w.running || (w.forced != 0) != (forced != 0)) return;
  const std::uint32_t t = now();
  if (t - w.last_draw <= kRedrawEvery) return;
  w.last_draw = t;
  w.position += w.direction;
  // The block bounces: on reaching 15 the direction turns, so the next position is 14, and a round
  // trip takes 30 moves. It moves even when there is no bar to show it.
  if (w.position <= 0 || w.position >= kWaitLast) {
    w.position = std::clamp(w.position, 0, kWaitLast);
    w.direction = -w.direction;
  }
  // Only while the bar shows its own kind's items (its default mode).
  if (!status_window() || !bars_state.status_bar.panel) return;
  w.shown = true;
  repaint_cell();
}

void progress_wait_stop(int force) {
  WAIT_INDICATOR& w = bars_state.wait_indicator;
  // An indicator started with force can only be stopped with force.
  if (!w.running || (w.forced && !force)) return;
  // Cleared before the repaint so that progress_paint no longer finds it running. The call after
  // it also hides an open gauge until its next draw.
  w = WAIT_INDICATOR{};
  progress_clear_area();
}

namespace {

// A whole-list replay steps the running display, its innermost level, by the
// list bytes read so far; with no display running it shows nothing.
void replay_progress_step(std::int32_t bytes) {
  if (bars_state.progress_state.open > 0) progress_step(bars_state.progress_state.open - 1, bytes);
}

}  // namespace

void progress_install() {
  geo_progress.begin = &geo_begin;
  geo_progress.step = &progress_step;
  geo_progress.end = &progress_end;
  geo_progress.user_break = &user_break_check;
  view_pick_hooks.break_poll = &user_break_check;
  // Passes force so that a forced indicator stops as well.
  frame_seams.dialogs.wait_displays_stop = [] { progress_wait_stop(1); };
  dl_replay_seams.progress_step = &replay_progress_step;
}

void gdi_line_inclusive(plat::Surface2D* dc, const GDI_PEN& pen, int x1, int y1, int x2, int y2) {
  if (!dc || pen.style == 5) return;
  // Drawing runs left to right, so a dash pattern starts at the left end whichever way the line
  // was given. Vertical lines keep their own direction.
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  // Our surfaces have no line drawing that stops before its end point, so
  // the points are set from the first to the last, both included.
  const int n = std::max(x2 - x1, std::abs(y2 - y1));
  // Each row alternates drawn and skipped lengths, starting with a drawn one; zeros pad it to six.
  static constexpr int kPatterns[5][6] = {{1, 0, 0, 0, 0, 0}, {18, 6, 0, 0, 0, 0}, {3, 3, 0, 0, 0, 0},
                                          {9, 6, 3, 6, 0, 0}, {9, 3, 3, 3, 3, 3}};
  const int* pattern = kPatterns[std::clamp(pen.style, 0, 4)];
  int period = 0;
  for (int i = 0; i < 6; ++i) period += pattern[i];
  for (int i = 0; i <= n; ++i) {
    if (pen.style != 0) {
      // Finds the run that holds step i; odd runs are gaps. In style 1 the period is 24: step 20
      // leaves 20 - 18 = 2 in run 1 and is skipped, while step 24 starts again at phase 0.
      int phase = i % period, k = 0;
      while (phase >= pattern[k]) phase -= pattern[k++];
      if (k % 2) continue;
    }
    // The exact point of step i, rounded to the nearest pixel.
    const int x = n ? x1 + static_cast<int>(std::lround(static_cast<double>(x2 - x1) * i / n)) : x1;
    const int y = n ? y1 + static_cast<int>(std::lround(static_cast<double>(y2 - y1) * i / n)) : y1;
    dc->fill_rect({x, y, x + 1, y + 1}, pen.colour);
  }
}

void gdi_draw_line_styled(plat::Surface2D* dc, int x1, int y1, int x2, int y2, int colour, int style) {
  // Colour 252 stands for the scene's current default entity colour and is replaced before the
  // palette lookup.
  const int index = colour == kCurrentColour ? scene_state.ent_defaults.colour : colour;
  gdi_line_inclusive(dc, {pal_rgb_of_index(index), style}, x1, y1, x2, y2);
}

void gdi_draw_line_styled_wnd(plat::WindowHandle window, int x1, int y1, int x2, int y2, int colour, int style) {
  // Draws only on the headless platform, where a window has a raster surface to write to;
  // elsewhere the call does nothing.
  if (!plat::ui().headless()) return;
  if (plat::RasterSurface* s = plat::headless_windows().surface(window))
    gdi_draw_line_styled(s, x1, y1, x2, y2, colour, style);
}
