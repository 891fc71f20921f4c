#include "frame/panels/pending_cmd.h"

#include "frame/bars/menu_subpanel.h"
#include "frame/panels/panel_registry.h"
#include "frame/panels/panel_store.h"
#include "frame/panels/toolbar_window.h"
#include "frame/seams.h"
#include "frame/window/frame_commands.h"
#include "platform/ui/toolbar_ctl.h"
#include "platform/ui/window.h"

PANEL_PENDING panel_pending{};
UI_RESOURCE_SEAMS ui_resource_seams;

namespace {

plat::ToolbarCtl* pending_toolbar_ctl(std::int32_t panel, plat::WindowHandle* window = nullptr) {
  const PANEL* p = panel_rec<PANEL>(panel);
  if (window) *window = p ? p->window : nullptr;
  return p && p->window ? toolbar_control(p->window) : nullptr;
}

int pending_toolbar_press(std::int32_t panel, std::int32_t command, int press) {
  plat::WindowHandle window = nullptr;
  plat::ToolbarCtl* ctl = pending_toolbar_ctl(panel, &window);
  const int state = ctl ? ctl->state(command) : -1;
  if (state < 0) return 0;
  const auto bits = static_cast<std::uint8_t>(press ? state | plat::TBSTATE_PRESSED : state & ~plat::TBSTATE_PRESSED);
  if (!ctl->set_state(command, bits)) return 0;
  plat::wnd_invalidate(window);
  return 1;
}

int pending_toolbar_state(std::int32_t panel, std::int32_t command) {
  plat::ToolbarCtl* ctl = pending_toolbar_ctl(panel);
  return ctl ? ctl->state(command) : -1;
}

int pending_toolbar_shown(std::int32_t panel) {
  plat::WindowHandle window = nullptr;
  pending_toolbar_ctl(panel, &window);
  return window && plat::wnd_visible(window) ? 1 : 0;
}

plat::WindowHandle pending_toolbar_window(std::int32_t panel) {
  plat::WindowHandle window = nullptr;
  pending_toolbar_ctl(panel, &window);
  return window;
}

void pending_entry_press(std::int32_t entry, int press) {
  if (!press) {
    subpan_release_pending();
    return;
  }
  if (MENU_ENTRY* e = panel_rec<MENU_ENTRY>(entry)) e->flags |= PI_PRESSED;
  subpan_pending_entry = entry;
  if (subpan_window) plat::wnd_invalidate(subpan_window);
}

int pending_entry_info(std::int32_t entry, int* enabled, int* hidden, std::int32_t* command) {
  const MENU_ENTRY* e = panel_rec<MENU_ENTRY>(entry);
  SUBPAN_ROW_INFO info{};
  if (!e || !subpan_entry_info(entry, &info)) return 0;
  *enabled = !(e->flags & PI_DISABLED);
  *hidden = 0;
  *command = info.command;
  return 1;
}

void pending_frame_command(std::int32_t command, plat::WindowHandle control) {
  frame_on_command(static_cast<std::uint32_t>(command) & 0xFFFF, control);
}

}  // namespace

PENDING_PANEL_OPS pending_panel_ops{
    &pending_toolbar_press, &pending_toolbar_state,      &pending_toolbar_shown,
    &pending_toolbar_window, &pending_entry_press,       &pending_entry_info,
    [] { return subpan_window; }, &panels_refresh_all, &pending_frame_command,
};

void panel_release_pending_cmd() {
  const PANEL_PENDING was = panel_pending;
  if (!was.command) return;
  panel_pending = {};
  if (was.panel) pending_panel_ops.toolbar_press(was.panel, was.command, 0);
  else pending_panel_ops.entry_press(was.command, 0);
}

int panel_set_pending_cmd(std::int32_t panel, std::int32_t command) {
  panel_release_pending_cmd();
  if (!command) return 0;
  if (panel) {
    const int taken = pending_panel_ops.toolbar_press(panel, command, 1);
    if (taken) panel_pending = {command, panel};
    return taken;
  }
  panel_pending = {command, 0};
  pending_panel_ops.entry_press(command, 1);
  return 0;
}

int panel_repeat_pending_cmd() {
  const PANEL_PENDING p = panel_pending;
  if (!p.command) return 0;
  if (pending_panel_ops.refresh_all) pending_panel_ops.refresh_all();
  if (p.panel) {
    const int state = pending_panel_ops.toolbar_state(p.panel, p.command);
    if (pending_panel_ops.toolbar_shown(p.panel) && state >= 0 && (state & plat::TBSTATE_ENABLED)) {
      pending_panel_ops.toolbar_press(p.panel, p.command, 1);
      pending_panel_ops.frame_command(p.command, pending_panel_ops.toolbar_window(p.panel));
      return 1;
    }
  } else {
    int enabled = 0, hidden = 0;
    std::int32_t command = 0;
    if (pending_panel_ops.entry_info(p.command, &enabled, &hidden, &command) && enabled && !hidden && command) {
      pending_panel_ops.frame_command(command, pending_panel_ops.entry_window());
      return 1;
    }
  }
  panel_release_pending_cmd();
  return 0;
}

void panel_button_pressed(std::int32_t panel, std::int32_t command, std::uint16_t item_flags) {
  if (item_flags & PI_OPTION_A) panel_set_pending_cmd(panel, command);
}

void ui_release_resources() {
  if (ui_resource_seams.prompt_menus_release) ui_resource_seams.prompt_menus_release();
  // The panel menus and the fonts made at start.
  if (frame_seams.resources.named_free) frame_seams.resources.named_free();
}
