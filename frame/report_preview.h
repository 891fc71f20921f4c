// The report preview window: an MDI child of the kind "RepPreviewMDI" whose
// client window hosts the report library's borderless preview form, passes
// it the page, zoom, print and save commands of its menu (ids 1550-1572) and
// shows "page of count" in its status cell. A text report can also be printed
// at once without a window. Every call into the library goes through the
// core's wrappers, so a missing library only means no window.
#pragma once

#include <cstdint>

#include "platform/ui/ui.h"

constexpr int PREVIEW_TEXT_MAX = 257;
constexpr int PREVIEW_PRESETS = 9;
inline constexpr int preview_zoom_presets[PREVIEW_PRESETS] = {10, 25, 50, 75, 100, 150, 200, 250, 300};
// The program's module handed to the library's form (its cursor resources).
void report_preview_set_module(void* module);

enum : std::uint32_t {
  PREVIEW_FIRST_PAGE = 1550,
  PREVIEW_LAST_PAGE = 1551,
  PREVIEW_NEXT_PAGE = 1552,
  PREVIEW_PREVIOUS_PAGE = 1553,
  PREVIEW_FIT_PAGE = 1555,
  PREVIEW_FIT_WIDTH = 1556,
  PREVIEW_PRINT = 1557,
  PREVIEW_PRINTER_SETUP = 1558,
  PREVIEW_CLOSE = 1559,
  PREVIEW_PRESET_FIRST = 1560,
  PREVIEW_PRESET_LAST = 1568,
  PREVIEW_ZOOM_IN = 1569,
  PREVIEW_ZOOM_OUT = 1570,
  PREVIEW_SAVE = 1571,
  PREVIEW_SAVE_AS = 1572,
};

struct PREVIEW_RECORD {
  void* form;
  void* report;
  const char* data;  // the caller's, handed to the report
  int zoom_mode;     // 0 fit page, 1 fit width, 2 preset
  int preset;        // 0..8
  int previous_zoom;
  int zoom;
  int page_count;
  int current_page;  // 1-based; 0 unknown
  char kind[PREVIEW_TEXT_MAX + 1];
  char title[PREVIEW_TEXT_MAX + 1];
  plat::WindowHandle child;   // the MDI child
  plat::WindowHandle client;  // the window the form lives in
};

// Prints a report at once, without a window (the library frees it); 1.
int report_print_direct(const char* kind, const char* text, const char* data);
// A preview window of the report; 1, or 0 (nothing left behind) when the
// window, the form or the report cannot be made.
int report_preview_open(const char* kind, const char* title, const char* data);
// The client window's procedure (commands as WM_COMMAND, the form's news as WM_USER).
std::intptr_t report_preview_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam,
                                  std::intptr_t lparam);
// The record of the active MDI child when it is a preview with a form; null otherwise.
PREVIEW_RECORD* report_preview_active();
// Draws "page n of m" (texts 6112, 6113) in the cell for the active preview; 0 when there is none.
int report_preview_status(plat::Surface2D* surface, const plat::UiRect& cell);
// The preview kind's status cell.
int report_preview_status_item(std::int32_t item, void* device, const plat::UiRect* cell, int force);
// The menu state of the preview's ids: query 1 whether the id carries a check
// mark (256), query 0 its state (256 checked, 512 disabled); 1 when answered.
int report_preview_command_state(int query, std::int32_t id, std::uint16_t* state);
// Asks for a file (title 6127, the prepared-report filter, the last folder
// saved to, at first the user folder) and saves the report there; 0 when cancelled.
int report_preview_save(PREVIEW_RECORD* record);
// A command of the preview's menu sent to a preview child; 1 when it was one.
int report_preview_command(plat::WindowHandle child, std::uint32_t id);
// Registers the client class and fills the frame's slots (command forwarding,
// menu state, status cell, the report runner's preview).
void report_preview_install();
