// The pending command's calls into the toolbars, the sub-panel and the
// frame: kept apart from the pending state, which the toolbars and the
// sub-panel themselves include.
#include "frame/bars/bars_state.h"
#include "frame/bars/menu_subpanel.h"
#include "frame/panels/panel_registry.h"
#include "frame/panels/panel_store.h"
#include "frame/panels/pending_cmd.h"
#include "frame/panels/toolbar_window.h"
#include "frame/window/frame_commands.h"
#include "platform/ui/toolbar_ctl.h"
#include "platform/ui/window.h"

namespace {

// Looks up the panel's window, then the control kept for it. The window is stored even when the
// result is null, so a panel whose window has no toolbar control can still be asked for its
// window.
plat::ToolbarCtl* pending_toolbar_ctl(std::int32_t panel, plat::WindowHandle* window = nullptr) {
  const PANEL* p = panel_rec<PANEL>(panel);
  if (window) *window = p ? p->window : nullptr;
  return p && p->window ? toolbar_control(p->window) : nullptr;
}

int pending_toolbar_press(std::int32_t panel, std::int32_t command, int press) {
  plat::WindowHandle window = nullptr;
  plat::ToolbarCtl* ctl = pending_toolbar_ctl(panel, &window);
  const int state = ctl ? ctl->state(command) : -1;
  // A negative state means there is no control or no usable button, so nothing is changed and 0 is
  // returned.
  if (state < 0) return 0;
  // Changes the pressed bit alone; an enabled, checked button stays enabled and checked.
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

// Releasing ignores the entry number and leaves the work to the sub-panel. Pressing flags the
// record, notes the entry as pending and repaints the sub-panel if it is open.
void pending_entry_press(std::int32_t entry, int press) {
  if (!press) {
    subpan_release_pending();
    return;
  }
  if (MENU_ENTRY* e = panel_rec<MENU_ENTRY>(entry)) e->flags |= PI_PRESSED;
  bars_state.subpan_pending_entry = entry;
  if (bars_state.subpan_window) plat::wnd_invalidate(bars_state.subpan_window);
}

int pending_entry_info(std::int32_t entry, int* enabled, int* hidden, std::int32_t* command) {
  const MENU_ENTRY* e = panel_rec<MENU_ENTRY>(entry);
  SUBPAN_ROW_INFO info{};
  // The three outputs are written only on success, so a caller must test the result first.
  if (!e || !subpan_entry_info(entry, &info)) return 0;
  *enabled = !(e->flags & PI_DISABLED);
  *hidden = 0;
  *command = info.command;
  return 1;
}

void pending_frame_command(std::int32_t command, plat::WindowHandle control) {
  // The frame takes a 16-bit command number: -1 arrives as 0xFFFF.
  frame_on_command(static_cast<std::uint32_t>(command) & 0xFFFF, control);
}

}  // namespace

// The initialisers are positional, so their order must follow the fields of the structure. The
// lambda reads the sub-panel window at each call, as it can change.
PENDING_PANEL_OPS pending_panel_ops{
    &pending_toolbar_press, &pending_toolbar_state,      &pending_toolbar_shown,
    &pending_toolbar_window, &pending_entry_press,       &pending_entry_info,
    [] { return bars_state.subpan_window; }, &panels_refresh_all, &pending_frame_command,
};

