// What the drawing export shares with its option pages: the raster-1 record
// (the raster picture exports' settings) with its defaults and repair, the
// question for colour and picture size, the border width check, the options
// of each export kind and the bitmap kinds.
#pragma once

#include <cstdint>

struct RASTER1_SETTINGS {
  std::int32_t view = 0;  // below 0 or past the layout's views: the active view
  std::int32_t mode = 2;
  std::int32_t width = 512, height = 512;  // 2..5000
  std::int32_t keep = 0;
  std::int32_t full_extents = 0;
  std::int32_t use_view_size = 1;  // the size follows the view's screen rectangle
  std::int32_t background_chosen = 0;
  std::int32_t shading = 0;
  std::uint8_t background = 242;
  std::uint8_t border_colour = 0;
  std::int32_t border_width = 0;  // -50..50
};
extern RASTER1_SETTINGS raster1_settings;
// The pen colour of the drawing export's raster pictures.
extern int export2d_pen_colour;

// The defaults; the border colour and width are left as they are.
void export2d_settings_init(RASTER1_SETTINGS* record);
// Brings the process-wide record back into shape: the view, the background
// (a colour from 240 up, or one the user did not choose, becomes the view's
// own background) and, with use view size, the view's screen size.
void export2d_settings_fix();
// The background a raster picture of the view has when none is chosen: the
// active view's colour or that of the other views.
std::uint8_t export2d_view_background(int view);
// The view's screen size in pixels; false for no such view.
bool export2d_view_size(int view, std::int32_t* width, std::int32_t* height);
// The typed colour becomes the pen and background colour (below 240: the
// user's choice), then width and height are asked (texts 15868, 15869) and
// brought into 2..5000. 3, or the first answer that was not 3.
int export2d_ask_colour_and_size(int colour);
// The options dialog's start node and node to select for an export kind;
// 0 for a kind without a page.
int export2d_options_nodes(int code, int* start, int* select);

// The export file dialog's options button for the kind shown there: the
// options dialog opens at the kind's page; after the scene objects' page, and
// for a kind without a page, the record's view becomes the exported view.
void export2d_options_button(int code, int view);

// 1 for the kinds the rendered-raster export writes (7, 305, 306, 307).
int is_bitmap_export_format(int code);
// A picture side brought into 2..5000.
int export2d_picture_side(int pixels);
// The border width question's check: whole numbers -50..50; else field 1 of
// text 13980 is shown and 0.
int export2d_border_width_check(const char* typed);
