/*
 * Tracks one command whose button stays pressed while it runs, and presses, releases or restarts
 * it through the pending_panel_ops slots. Setting a command first releases the earlier one, so at
 * most one is pending. A nonzero panel means a toolbar button, panel 0 a sub-panel entry.
 * ui_release_resources stands apart and runs the shutdown hooks that are set.
 */
#include "frame/panels/pending_cmd.h"

#include "frame/panels/panel_store.h"
#include "frame/seams.h"
#include "platform/ui/toolbar_ctl.h"

UI_RESOURCE_SEAMS ui_resource_seams;

namespace {
PANEL_PENDING panel_pending{};
}  // namespace

const PANEL_PENDING& panel_pending_value() { return panel_pending; }

void panel_pending_reset() { panel_pending = {}; }

void panel_release_pending_cmd() {
  const PANEL_PENDING was = panel_pending;
  if (!was.command) return;
  // Cleared before the button is released, so a nested call finds nothing pending.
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
  // This path returns 0 although the entry is now pending, so 0 does not mean refusal here.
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
    // A missing button gives -1, which has every bit set, so the sign is tested before the mask.
    if (pending_panel_ops.toolbar_shown(p.panel) && state >= 0 && (state & plat::TBSTATE_ENABLED)) {
      pending_panel_ops.toolbar_press(p.panel, p.command, 1);
      pending_panel_ops.frame_command(p.command, pending_panel_ops.toolbar_window(p.panel));
      return 1;
    }
  } else {
    int enabled = 0, hidden = 0;
    std::int32_t command = 0;
    // p.command names the entry here; the command to send comes back from entry_info.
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
