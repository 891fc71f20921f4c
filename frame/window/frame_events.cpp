/*
 * Passes the frame window's messages on to the layout, the commands, the help and the panels. The
 * handlers are linked through frame_state: enabling records whether the frame is blocked, which
 * activation reads before it shows the floating panels, and menu_depth follows menus as they open
 * and close until a command sets it to 0.
 */
#include "frame/window/frame_events.h"

#include <cstdio>

#include "frame/help.h"
#include "frame/seams.h"
#include "frame/window/dock_bars.h"
#include "frame/window/frame_commands.h"
#include "frame/window/frame_layout.h"
#include "frame/window/frame_state.h"

namespace {

constexpr unsigned kMenuClosed = 0xFFFF;
constexpr int kStatusTextMax = 250;

}  // namespace

void frame_on_size() { frame_layout(); }

void frame_on_enable(int enabled) {
  frame_state.frame_disabled = !enabled;
  if (frame_seams.panels.show_floating) frame_seams.panels.show_floating(enabled);
}

int frame_on_query_end_session() { return 1; }

void frame_on_activate_app(int active) {
  frame_state.app_active = active;
  if (frame_seams.window_kit.activate) frame_seams.window_kit.activate(active);
  // Coming back to a frame a modal window still blocks leaves its panels hidden.
  if (frame_seams.panels.show_floating && (!active || !frame_state.frame_disabled)) frame_seams.panels.show_floating(active);
}

// With side bands of 30 and 20 pixels the smallest width is 150.
void frame_on_min_max_info(int* min_width, int* min_height) {
  *min_width = dockbars_thickness(DOCK_BAR_LEFT) + dockbars_thickness(DOCK_BAR_RIGHT) + 100;
  *min_height = dockbars_thickness(DOCK_BAR_TOP) + dockbars_thickness(DOCK_BAR_BOTTOM) + 150;
}

void frame_on_init_menu(MENU_TREE* menu) {
  if (frame_seams.menus.mark_current) frame_seams.menus.mark_current(menu);
  // A negative depth counts as none open, so -1 becomes 1, as 0 does.
  frame_state.menu_depth = frame_state.menu_depth < 0 ? 1 : frame_state.menu_depth + 1;
}

void frame_on_menu_select(std::int32_t id, unsigned flags) {
  if ((flags & 0xFFFF) == kMenuClosed) {
    // The depth stops at 0 because a command may have cleared it before its menu reports closing.
    if (frame_state.menu_depth > 0) --frame_state.menu_depth;
    return;
  }
  char text[kStatusTextMax + 1] = "";
  if (frame_seams.menucmd.status_text) frame_seams.menucmd.status_text(id, text, sizeof text);
  if (frame_seams.panels.status_text_show) frame_seams.panels.status_text_show(text);
}

void frame_on_help() { help_show_context(help_current_topic_value()); }

bool frame_on_wm_command(std::uint32_t id, int notification, plat::WindowHandle control) {
  frame_state.menu_depth = 0;
  if (notification != 0 && notification != 1) return false;
  frame_on_command(id & 0xFFFF, control);
  return true;
}
