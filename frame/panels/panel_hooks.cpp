/*
 * Answers the menus' questions about panel and window commands, and connects the panel code to the
 * function slots of other modules. panel_hooks_install places the two state hooks and the panel
 * calls in those slots. A hook is then given a query and a command id; it returns 1 when it has
 * filled in the state or drawn the icon, and 0 when it has no answer. The panel hook reads its
 * state from the context menu's current panel record, while the window hook works from the list of
 * window kinds and from live window counts.
 */
#include "frame/panels/panel_hooks.h"

#include "core/text/helpers.h"
#include "core/app/modal.h"
#include "frame/helpers/wnd_helpers.h"
#include "frame/menus/menucmd.h"
#include "frame/menus/menuid_tables.h"
#include "frame/panels/panel_frame.h"
#include "frame/panels/panel_items.h"
#include "frame/panels/panel_registry.h"
#include "frame/panels/toolbar_window.h"
#include "frame/seams.h"
#include "frame/window/dock_bars.h"
#include "frame/window/frame_commands.h"
#include "frame/window/frame_host.h"
#include "frame/window/mdi_kinds.h"
#include "frame/window/window_seams.h"
#include "platform/ui/ui.h"
#include "scene/params/config_file.h"

namespace {

// The window kind at a 1-based position; 0 past the end.
std::int32_t kind_number(int position) {
  // Positions count from 1 and blist_nth from 0, hence the minus one: position 3 asks for element
  // 2. Index 0 doubles as "no such kind".
  const BLIST_HEAD* kinds = panel_list(PANEL_LIST_WINDOW_KINDS);
  std::int32_t index = 0;
  return kinds && position >= 1 && blist_nth(kinds, &panel_store->records, position - 1, &index) ? index : 0;
}

// A slot that has not been filled counts as zero, which leaves the commands depending on it
// disabled.
int ask_count(int (*fn)()) { return fn ? fn() : 0; }

// A window kind's icon at 16 x 16 pixels, at the top-left corner of the
// rectangle given (device: the surface, point: the rectangle); 0 when the kind
// has no icon that decodes.
int draw_kind_icon(const WINDOW_KIND& kind, std::intptr_t device, std::intptr_t point) {
  // The same colour key goes to the PNG decoder and to draw_image, so the two uses must stay
  // equal.
  constexpr std::uint32_t kSeeThrough = 0xFF00FF;
  auto* surface = reinterpret_cast<plat::Surface2D*>(device);
  const auto* at = reinterpret_cast<const plat::UiRect*>(point);
  PICTURE icon;
  if (!surface || !at || !kind.icon || kind.icon_size <= 0 ||
      !picture_from_png_keyed(kind.icon, static_cast<std::size_t>(kind.icon_size), kSeeThrough, &icon))
    return 0;
  const plat::UiRect box{at->left, at->top, at->left + 16, at->top + 16};
  // The clip confines drawing to the 16 x 16 box; a rectangle at (4, 2) gives (4, 2, 20, 18). It
  // is lifted again afterwards so that later drawing on the surface is not cut to the icon.
  surface->set_clip(&box);
  surface->draw_image(icon.pixels.data(), icon.width, icon.height, box, static_cast<long>(kSeeThrough));
  surface->set_clip(nullptr);
  return 1;
}

}  // namespace

// Writes *state only on the paths that return 1, so a caller must not read it after a 0.
int panel_view_state_hook(int query, std::int32_t id, std::uint16_t* state, std::intptr_t, std::intptr_t) {
  const bool ours = id >= 1351 && id <= 1362;
  if (query == MENU_QUERY_CHECK_ITEM) {
    if (!ours) return 0;
    *state = MENU_STATE_CHECKED;
    return 1;
  }
  if (query != MENU_QUERY_STATE || !ours) return 0;
  const PANEL* p = panel_rec<PANEL>(menuid_context_panel_value());
  if (!p) return 0;
  // The low part of the placement is the band number; the remaining bits are the display options
  // that the commands below toggle.
  const std::uint16_t f = p->placement, s = p->style;
  const int place = f & PANEL_PLACE_MASK;
  std::uint16_t out = 0;
  auto checked_if = [&out](bool on) {
    if (on) out |= MENU_STATE_CHECKED;
  };
  // Disables the command when the panel has no such contents. The result tells the caller whether
  // to go on to the check mark, so a command disabled here is never checked as well.
  auto needs = [&out, s](std::uint16_t contents) {
    if (!(s & contents)) out |= MENU_STATE_DISABLED;
    return (s & contents) != 0;
  };
  switch (id) {
    case 1351:
      // A floating panel gets the lock command disabled and unchecked, whatever its lock bit says.
      if (place == BAND_FLOAT) out |= MENU_STATE_DISABLED;
      else checked_if(f & PANEL_LOCKED);
      break;
    case 1352: case 1353: case 1354: case 1355: case 1356:
      // The five ids map to places 0 to 4: 1354 stands for place 2 (BAND_LEFT) and tests
      // PANEL_FORBID_TOP << 2. The forbid bits are masked out of the style for panel_flags_valid
      // and tested separately.
      if (!panel_flags_valid(id - 1352, s & ~PANEL_FORBID_ALL) || (s & (PANEL_FORBID_TOP << (id - 1352))))
        out |= MENU_STATE_DISABLED;
      else checked_if(place == id - 1352);
      break;
    case 1357:
      checked_if(f & PANEL_FLAT);
      // Unlike the other cases, this one keeps the check mark when the command is disabled.
      if (os_version_code() <= 300) out |= MENU_STATE_DISABLED;
      break;
    case 1358: if (needs(PANEL_HAS_IMAGE)) checked_if(f & PANEL_PICTURES); break;
    case 1359: if (needs(PANEL_HAS_TIP)) checked_if(f & PANEL_TIPS); break;
    // This case and the next split one option in two: captions beside and captions not beside.
    // With PANEL_CAPTIONS off neither is checked.
    case 1360: if (needs(PANEL_HAS_LABEL)) checked_if((f & PANEL_CAPTIONS) && (f & PANEL_CAPTIONS_BESIDE)); break;
    case 1361: if (needs(PANEL_HAS_LABEL)) checked_if((f & PANEL_CAPTIONS) && !(f & PANEL_CAPTIONS_BESIDE)); break;
    case 1362: if (needs(PANEL_HAS_SUBMENU)) checked_if(f & PANEL_ARROWS); break;
    default: return 0;
  }
  *state = out;
  return 1;
}

int window_list_state_hook(int query, std::int32_t id, std::uint16_t* state, std::intptr_t a, std::intptr_t b) {
  const BLIST_HEAD* kinds = panel_list(PANEL_LIST_WINDOW_KINDS);
  const int kind_count = kinds ? kinds->count : 0;
  // 1050 + k, 1100 + k, 1150 + k: the k-th window kind's commands.
  int k = 0, base = 0;
  // The base id itself is not matched, since it is a command of its own further down. With 5
  // kinds, 1103 gives k = 3 and base 1100. The ranges stay apart only while there are fewer than
  // 50 kinds.
  for (int b0 : {MENU_WINDOW_CLOSE_BY_KIND, MENU_WINDOW_MINIMIZE_BY_KIND, MENU_WINDOW_RESTORE_BY_KIND})
    if (id > b0 && id <= b0 + kind_count) k = id - b0, base = b0;
  if (k && query == MENU_QUERY_ICON) {
    const WINDOW_KIND* kind = panel_rec<WINDOW_KIND>(kind_number(k));
    return kind ? draw_kind_icon(*kind, a, b) : 0;
  }
  if (query != MENU_QUERY_STATE) return 0;
  // Always returns 1, so "return set(...)" both stores the state and reports the query as
  // answered.
  auto set = [state](bool disabled, std::uint16_t extra = 0) {
    *state = static_cast<std::uint16_t>((disabled ? MENU_STATE_DISABLED : 0) | extra);
    return 1;
  };
  if (k) {
    const std::int32_t kind = kind_number(k);
    const bool none = kind_window_count(kind) == 0;
    const bool scene = kind && kind == kind_scene();
    // Scene windows cannot be closed by kind, though they can be minimized and restored that way.
    // The icon flag is set even on a disabled command.
    return set(none || (base == MENU_WINDOW_CLOSE_BY_KIND && scene), MENU_STATE_ICON);
  }
  if (id == 1020 || id == 1021 || (id >= 1201 && id <= 1205))
    return set(ask_count(frame_seams.dialogs.modeless_count) == 0);
  if (id == 1206) return set(ask_count(frame_seams.reports.report_list_count) == 0);
  if (id >= 1320 && id <= 1322) return set(false);
  // These need two windows, the next pair only one: with a count of 1, 1050 is disabled while 1100
  // and 1150 are enabled.
  if (id == 1050 || (id >= 1323 && id <= 1325)) return set(kind_window_count(0) < 2);
  if (id == 1100 || id == 1150) return set(kind_window_count(0) < 1);
  if (id == 1326) {
    plat::WindowHandle active = frame_host().active_child();
    return set(!active || kind_of_window(active) != kind_scene());
  }
  return 0;
}

void panel_hooks_install() {
  // The members are filled by position, so this order must follow their declaration in the
  // structure.
  panel_window_calls = {&panel_window_create, &toolbar_place, &toolbar_hide, &toolbar_refresh_states,
                        &toolbar_recreate, &toolbar_control, &panel_context_menu};
  toolbar_windows_register();
  frame_seams.menucmd.window_list_state = &window_list_state_hook;
  frame_seams.menucmd.panel_view_state = &panel_view_state_hook;
  frame_seams.menuid.panels_rebuild = [] { panels_rebuild_all(); };
  frame_seams.menuid.toolbar_update = [](std::int32_t panel) { toolbar_recreate(panel); };
  frame_seams.menuid.panel_redraw = &panel_frame_repaint;
  frame_seams.menuid.panel_layout = [](std::int32_t panel, int layout) { panel_show_at(panel, layout); };
  frame_seams.panels.show_floating = &panels_show_floating;
  frame_seams.panels.close_frames = &panels_close_frames;
  modal_seams.panels_refresh_all = &panels_refresh_all;
  config_seams.panels_rebuild_all = [] { panels_rebuild_all(); };
  frame_window_seams.dockbars_move_panels = &panels_move_docked;
  // The kind number is ignored, so all panels are rebuilt whichever kind became current. The
  // refresh comes second so that it works on the rebuilt panels.
  frame_window_seams.kind_activated_hook = [](std::int32_t) {
    panels_rebuild_all();
    panels_refresh_all();
  };
}
