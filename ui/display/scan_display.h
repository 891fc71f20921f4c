// Showing objects through the projection display: the hidden-line scan draws
// them into its own raster (or its result object for rendered views), and
// the views show that result. The scan, its raster and the projected scene
// drawing belong to the hidden-line drawing of views (not built yet) and
// come in through scan_display_seams; while the scan is missing the
// redisplay fails.
//
// Main thread only. Whatever the scan does, throwing included, the current
// parameter record, the views' flag bytes, the scan's switches and drawing
// mode are what they were before.
#pragma once

#include <cstdint>

#include "geom/model/o_list.h"

// The parameter record that drives the scan: ten words and a short.
#pragma pack(push, 1)
struct SCAN_PARAMS {
  std::int32_t values[10];
  std::int16_t extra;
};
#pragma pack(pop)
static_assert(sizeof(SCAN_PARAMS) == 42);

struct SCAN_STATE {
  SCAN_PARAMS scan_params;      // what the scan reads
  SCAN_PARAMS scan_params_alt;  // the redisplay's own record
  std::int32_t scan_switches[2];  // the scan runs while both are on
  std::int32_t scan_draw_mode;
};
extern SCAN_STATE scan_state;
// Back to the state at start (all zero).
void scan_state_reset();

// A view whose flag byte has this bit has its two lowest bits suspended while
// the scan runs.
constexpr std::uint8_t SCAN_VIEW_SUSPEND = 0x08;

struct SCAN_DISPLAY_SEAMS {
  // The scan over the list (or the one object), mode and flag its own; 0 on
  // failure. Empty: the redisplay fails.
  int (*scan_run)(ENT_LIST* list, int mode, ENT_HEADER* object, int flag) = nullptr;
  // The scan result into the current OpenGL view; 0 on failure. Empty: fails.
  int (*scan_render)() = nullptr;
  // Empties the raster output. Empty: nothing to empty.
  void (*raster_reset)() = nullptr;
  // Paints the raster result into the view's window; 0 on failure. Empty: fails.
  int (*raster_paint_view)(int view) = nullptr;
  // Draws the list from first into the view through contour building, with
  // progress and break (list, mode, first, a, record); 1 or 0. Empty: 0.
  int (*draw_projected)(ENT_LIST* list, int mode, ENT_HEADER* first, int a, void* record) = nullptr;
};
extern SCAN_DISPLAY_SEAMS scan_display_seams;

// Scans the list (or the object) with the alternative parameters and shows
// the result in the views the selector names (view_select: -1 each usable
// view, 4 the current one, 0..3 that one). 1 when everything succeeded and
// the redraw may go on (wnd_redraw_may_continue), else 0.
int scan_redisplay(int view_selector, ENT_LIST* list, int mode, ENT_HEADER* object);
// scan_redisplay of one object, no list, mode 0.
int scan_redisplay_simple(int view_selector, ENT_HEADER* object);
// The projected drawing of the list from its first object, mode 0; its result.
int scene_draw_projected_first(ENT_LIST* list, int a, void* record);
