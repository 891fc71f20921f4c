// The process-wide state of the frame's bars: the command panel with its
// option list, the status bar, the service panel, the menu sub-panel, the
// progress cell and wait indicator, and the resources they share; with the
// records that hold it.
#pragma once

#include <cstdint>
#include <string>

#include "frame/panels/menu_tree.h"
#include "frame/panels/panel_store.h"
#include "platform/ui/ui.h"

constexpr int NAMED_BITMAP_COUNT = 22;
constexpr int NAMED_CURSOR_COUNT = 14;
constexpr int NAMED_EDGE_CURSORS = 9;  // a three-by-three table; the centre stays empty
struct NAMED_RESOURCES {
  plat::FontHandle fixed_font, program_font;  // the stock fonts; the program's is the variable-pitch one
  plat::FontHandle menu_font, menu_bold_font, message_font, program_bold_font;
  plat::FontHandle small_font;
  plat::LogFont small_font_description;
  plat::CursorHandle cursors[NAMED_CURSOR_COUNT];
  plat::CursorHandle edge_cursors[NAMED_EDGE_CURSORS];
  plat::CursorHandle wait_cursor;
  std::int32_t bitmaps[NAMED_BITMAP_COUNT];  // PANEL_IMAGE indexes; 0 not loaded
  int images_registered;
  std::int32_t command_panel, status_panel, service_panel, menu_subpanel;
};

// What the bars hand out of the named resources, which fill it at start-up.
enum BarContextMenu : int { CTX_TOOLBAR, CTX_CMDPANEL, CTX_PANEL, CTX_ADDMENU, CTX_COUNT };
struct BAR_RESOURCES {
  HMENU context_menus[CTX_COUNT];
  plat::CursorHandle splitter_cursor;
};

struct CMDPANEL {
  std::int32_t width = 200;        // client width in the side bands
  std::int32_t lines = 4;          // command lines in the top and bottom bands
  std::int32_t indicator_shown = 1;
  std::int32_t panel = 0;
  plat::WindowHandle window = nullptr;
  plat::WindowHandle command_window = nullptr;  // the hosted command window (an empty child until it comes)
  int line_height = 0;             // 0: measured on first use
  plat::UiRect indicator{-1, -1, 0, 0};
};

constexpr int STATUS_CELLS_MAX = 20;
struct STATUS_BAR {
  std::int32_t panel;           // the status bar's panel; 0 none
  plat::WindowHandle window;    // its window; null none
  plat::UiRect cells[STATUS_CELLS_MAX];
  int cell_count;               // 1 and the item cells laid out
  std::int32_t items[STATUS_CELLS_MAX];  // the STATUS_ITEM of each item cell
  int text_height;              // of "W" in the program's font; 0 until measured
  char text[PANEL_TEXT_BUFFER]; // what the general cell shows
};

struct SERVPANEL {
  std::int32_t panel = 0;
  std::int32_t current = 0;     // the SUBPANEL shown; 0 none
  std::int32_t height = 200;    // client height in the top and bottom bands
  std::int32_t width = 120;     // client width in the side bands and floating
  std::int32_t lower_shown = 1;
  // The option list shows the prompt's keywords from the first start; the
  // user drags it smaller or away.
  std::int32_t lower_height = 240;
  plat::WindowHandle window = nullptr, lower = nullptr, splitter = nullptr;
};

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

struct WAIT_INDICATOR {
  int running, forced;
  int position, direction;  // 0..15, +1/-1
  std::uint32_t start_time, last_draw;
  std::string name;
  bool shown;
};

struct BARS_STATE {
  CMDPANEL cmdpanel;
  int optlist_hot = -1;
  STATUS_BAR status_bar;
  long status_last_duration = -1;       // the duration the duration item shows; -1 none yet
  SERVPANEL servpanel;
  NAMED_RESOURCES named_resources;
  BAR_RESOURCES bar_resources;
  PROGRESS_STATE progress_state;
  WAIT_INDICATOR wait_indicator;
  int subpan_row_height_px = 18;
  int subpan_large_rows = 1;
  std::int32_t subpan_hot;              // the entry under the mouse; 0 none
  plat::WindowHandle subpan_window;
  std::int32_t subpan_pending_entry;    // the entry whose row stays pressed while its command runs; 0 none
};
extern BARS_STATE bars_state;
// Back to the state at start.
void bars_state_reset();
