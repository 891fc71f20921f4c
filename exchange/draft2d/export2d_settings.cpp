/*
 * Keeps the one shared raster record usable between the dialogs that edit it and the export that
 * reads it. The question for colour and size stores each answer as it comes and then runs the
 * repair. The repair settles the view first, because the background and the screen size are both
 * looked up by that view. The remaining functions tie an export kind to its options page and check
 * typed numbers.
 */
#include "exchange/draft2d/export2d_settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_hist_block.h"
#include "render/views/view_rec.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/prompts/number_ask.h"

RASTER1_SETTINGS raster1_settings;
int export2d_pen_colour = 7;

namespace {

constexpr int kSettingsAccepted = 3;

int settings_layout_views() {
  const int layout = views_state.view_layout_current;
  return layout >= 0 && layout < VIEW_LAYOUTS ? view_layout_count[layout] : 1;
}

}  // namespace

void export2d_settings_init(RASTER1_SETTINGS* r) {
  // The reset below assigns a whole default record, so the two border values are saved before it
  // and put back after it.
  const std::uint8_t border_colour = r->border_colour;
  const std::int32_t border_width = r->border_width;
  *r = RASTER1_SETTINGS{};
  r->border_colour = border_colour, r->border_width = border_width;
}

void export2d_settings_fix() {
  RASTER1_SETTINGS& r = raster1_settings;
  const int active = views_state.view_current_index;
  if (r.view < 0 || r.view >= settings_layout_views()) r.view = active;
  if (r.background >= 240 || !r.background_chosen) {
    r.background_chosen = 0;
    r.background = export2d_view_background(r.view);
  }
  // One bad side is enough: 0 x 300 sets use_view_size, and the next line then replaces both sides
  // from the view.
  if (r.width <= 0 || r.height <= 0) r.use_view_size = 1;
  if (r.use_view_size) export2d_view_size(r.view, &r.width, &r.height);
}

std::uint8_t export2d_view_background(int view) {
  return view == views_state.view_current_index ? CLR_MARKER_CURRENT : CLR_MARKER_OTHER;
}

bool export2d_view_size(int view, std::int32_t* width, std::int32_t* height) {
  if (view < 0 || view >= VIEW_COUNT) return false;
  // Both ends of the rectangle count, so 0 to 639 gives 640 pixels.
  const std::int16_t* rect = views_state.view_screen_rects[view];
  *width = rect[2] - rect[0] + 1, *height = rect[3] - rect[1] + 1;
  return true;
}

int export2d_ask_colour_and_size(int colour) {
  RASTER1_SETTINGS& r = raster1_settings;
  const int c = std::clamp(colour, 0, 255);
  export2d_pen_colour = c;
  r.background = static_cast<std::uint8_t>(c);
  if (c < 240) r.background_chosen = 1;
  // The prompt edits a 16-bit number, so the stored side is clamped first; 70000 would otherwise
  // wrap to 4464 in the cast.
  std::int16_t side = static_cast<std::int16_t>(std::clamp(r.width, -32767, 32767));
  int a = req_ask_short_simple(0, &side, txt_load(15868), nullptr);
  if (a != kSettingsAccepted) return a;
  r.width = export2d_picture_side(side);
  side = static_cast<std::int16_t>(std::clamp(r.height, -32767, 32767));
  a = req_ask_short_simple(0, &side, txt_load(15869), nullptr);
  if (a != kSettingsAccepted) return a;
  r.height = export2d_picture_side(side);
  export2d_settings_fix();
  return kSettingsAccepted;
}

int export2d_options_nodes(int code, int* start, int* select) {
  int node = 0, to_select = 0;
  switch (code) {
    case 0: node = to_select = 38; break;
    case 1: node = to_select = 39; break;
    case 2: node = to_select = 36; break;
    case 3: node = to_select = 37; break;
    case 6: node = to_select = 40; break;
    case 7: case 305: case 306: case 307: node = 41, to_select = 42; break;
    case 308: node = to_select = 44; break;
    default: return 0;
  }
  if (start) *start = node;
  if (select) *select = to_select;
  return 1;
}

void export2d_options_button(int code, int view) {
  int start = 0;
  const int has_page = export2d_options_nodes(code, &start, nullptr);
  if (has_page) RunOptionsDialog(0, start);
  if (!has_page || code == 308) raster1_settings.view = view;
}

int is_bitmap_export_format(int code) { return code == 7 || code == 305 || code == 306 || code == 307 ? 1 : 0; }

int export2d_picture_side(int pixels) { return std::clamp(pixels, 2, 5000); }

int export2d_border_width_check(const char* typed) {
  char* end = nullptr;
  errno = 0;
  const long v = typed ? std::strtol(typed, &end, 10) : 0;
  // end == typed means no digits were read, and errno catches an overflow. Trailing blanks are
  // skipped next, so "12 " passes while "12.5" stops at the point and does not.
  const bool whole = typed && end != typed && errno == 0;
  while (whole && end && (*end == ' ' || *end == '\t')) ++end;
  if (whole && end && *end == '\0' && v >= -50 && v <= 50) return 1;
  const char* loaded = txt_load(13980);
  const std::string fields = loaded ? loaded : "";
  const std::size_t a = fields.find('~');
  // Without a second ~ b stays npos, and b - a - 1 is still large enough for substr to take
  // everything up to the end.
  const std::size_t b = a == std::string::npos ? a : fields.find('~', a + 1);
  msg_show(13001, a == std::string::npos ? fields.c_str() : fields.substr(a + 1, b - a - 1).c_str(), 0);
  return 0;
}
