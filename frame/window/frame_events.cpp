#include "frame/window/frame_events.h"

#include <cstdio>

#include "frame/help.h"
#include "frame/seams.h"
#include "frame/window/frame_commands.h"
#include "frame/window/frame_layout.h"
#include "frame/window/frame_state.h"

namespace {

constexpr unsigned kMenuClosed = 0xFFFF;
constexpr int kStatusTextMax = 250;

}  // namespace

void frame_on_size() { frame_layout(); }

void frame_on_enable(int enabled) {
  if (panels_show_floating) panels_show_floating(enabled);
}

int frame_on_query_end_session() { return 1; }

void frame_on_activate_app(int active) {
  frame_state.app_active = active;
  if (wk_activate) wk_activate(active);
  if (panels_show_floating) panels_show_floating(active);
}

void frame_on_min_max_info(int* min_width, int* min_height) {
  auto size = [](int area) { return panel_area_size ? panel_area_size(area) : 0; };
  *min_width = size(2) + size(3) + 100;
  *min_height = size(0) + size(1) + 150;
}

void frame_on_init_menu(MENU_TREE* menu) {
  if (menu_mark_current) menu_mark_current(menu);
  frame_state.menu_depth = frame_state.menu_depth < 0 ? 1 : frame_state.menu_depth + 1;
}

void frame_on_menu_select(std::int32_t id, unsigned flags) {
  if ((flags & 0xFFFF) == kMenuClosed) {
    if (frame_state.menu_depth > 0) --frame_state.menu_depth;
    return;
  }
  char text[kStatusTextMax + 1] = "";
  if (menucmd_status_text) menucmd_status_text(id, text, sizeof text);
  if (status_text_show) status_text_show(text);
}

void frame_on_help() { help_show_context(help_current_topic); }

bool frame_on_wm_command(std::uint32_t id, int notification, plat::WindowHandle control) {
  frame_state.menu_depth = 0;
  if (notification != 0 && notification != 1) return false;
  frame_on_command(id & 0xFFFF, control);
  return true;
}
