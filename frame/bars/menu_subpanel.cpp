/*
 * Runs an accordion menu whose entries belong to the current window kind. The rows are not stored:
 * they are rebuilt from the entry tree on request, and hit testing uses the same list to turn a
 * point into an entry index. Open, pressed, disabled and checked are flag bits in the entries,
 * while the window, the hot and pending entries and the row height live in bars_state. A click
 * updates the flags, asks for a repaint and sends the command to the frame. Index 0 ends a list
 * and stands for no entry.
 */
#include "frame/bars/menu_subpanel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/msg/txt.h"
#include "frame/bars/bars_state.h"
#include "frame/bars/owner_menus.h"
#include "frame/bars/status_bar.h"
#include "frame/menus/menucmd.h"
#include "frame/panels/image_list.h"
#include "frame/panels/panel_items.h"
#include "frame/panels/panel_registry.h"
#include "frame/panels/pending_cmd.h"
#include "frame/seams.h"
#include "frame/window/frame_commands.h"
#include "frame/window/frame_state.h"
#include "platform/ui/window.h"

namespace {

// ROW_OWN_ICON, ROW_HOT and ROW_PRESSED all lie outside this mask, so stored entry flags cannot
// set them by accident.
constexpr std::uint16_t kDisplayMask = 0x0856;
constexpr std::uint16_t kQueryHot = 0x0400;
constexpr std::uint16_t kStateText = 0x8000;
constexpr std::uint16_t kStateImage = 0x1000;
constexpr std::uint16_t kStateOwnIcon = 0x2000;
constexpr std::uint32_t kSubmenuOpened = 1381;

MENU_ENTRY* subpan_entry(std::int32_t index) { return panel_rec<MENU_ENTRY>(index); }

// An entry without an item counts as a separator even when its separator flag is clear.
bool subpan_is_separator(const MENU_ENTRY* e) { return !e->item || (e->flags & PI_SEPARATOR); }
bool subpan_is_open(const MENU_ENTRY* e) {
  return (e->flags & PI_SUBMENU) && (e->flags & PI_SUBMENU_OPEN);
}

// The list an entry belongs to: the top list or its parent entry's children.
BLIST_HEAD* subpan_list_of(std::int32_t index) {
  const MENU_ENTRY* e = subpan_entry(index);
  if (!e) return nullptr;
  // The key is the parent's index, 0 at the top level. If the parent cannot be found, the top list
  // is used.
  if (e->key) {
    if (MENU_ENTRY* parent = subpan_entry(e->key)) return &parent->children;
  }
  return subpan_entries();
}

void subpan_redraw_all() {
  if (bars_state.subpan_window) plat::wnd_invalidate(bars_state.subpan_window);
}

void subpan_send(std::uint32_t command) { frame_on_command(command, bars_state.subpan_window); }

// A pressed entry of the list other than `keep` loses its flag (the first one found).
void subpan_release_others(std::int32_t keep, BLIST_HEAD* list) {
  // Stopping at the first match relies on a list having at most one other pressed entry.
  for (std::int32_t i = list ? list->first : 0; i;) {
    MENU_ENTRY* e = subpan_entry(i);
    if (!e) return;
    if (i != keep && (e->flags & PI_PRESSED)) {
      e->flags &= static_cast<std::uint16_t>(~PI_PRESSED);
      subpan_redraw_all();
      return;
    }
    i = e->next;
  }
}

// Searches depth first in list order and enters open submenus only, so a pressed entry below a
// closed submenu is not found.
std::int32_t subpan_pressed_child(BLIST_HEAD* list) {
  for (std::int32_t i = list ? list->first : 0; i;) {
    MENU_ENTRY* e = subpan_entry(i);
    if (!e) return 0;
    if (e->flags & PI_PRESSED) return i;
    if (subpan_is_open(e))
      if (std::int32_t found = subpan_pressed_child(&e->children)) return found;
    i = e->next;
  }
  return 0;
}

}  // namespace

BLIST_HEAD* subpan_entries() {
  WINDOW_KIND* kind = panel_rec<WINDOW_KIND>(status_current_kind());
  return kind ? &kind->entries : nullptr;
}

std::vector<SUBPAN_ROW> subpan_rows(const BLIST_HEAD* entries) {
  std::vector<SUBPAN_ROW> rows;
  int depth = 0;
  // Levels follow one another: the whole list comes first, then the children of its open submenu,
  // not directly under their parent. Three top entries with the second open on two children give
  // indents 0, 0, 0, 15, 15, and a third level returns to 0.
  for (const BLIST_HEAD* list = entries; list; ++depth) {
    const BLIST_HEAD* next = nullptr;
    for (std::int32_t i = list->first; i;) {
      const MENU_ENTRY* e = subpan_entry(i);
      if (!e) break;
      rows.push_back({i, depth % 2 ? 15 : 0});
      // Only the first open submenu of a list contributes rows, which is why subpan_click keeps
      // one open per level.
      if (!next && subpan_is_open(e)) next = &e->children;
      i = e->next;
    }
    list = next;
  }
  return rows;
}

// Must run again whenever the large-rows flag changes, as hit testing divides by this height. In
// large rows a letter height of 12 gives 16, raised to 17.
void subpan_row_height() {
  int cx = 0, cy = 0;
  if (bars_state.subpan_large_rows) {
    plat::ui().text_size(plat::ui().message_font(), "W", &cx, &cy);
    bars_state.subpan_row_height_px = std::max(cy + 4, 17);
  } else {
    plat::ui().text_size(nullptr, "W", &cx, &cy);
    bars_state.subpan_row_height_px = cy + 2;
  }
}

void subpan_set_large_rows(std::uint16_t placement) {
  bars_state.subpan_large_rows = (placement & PANEL_PICTURES) ? 1 : 0;
  subpan_row_height();
}

std::int32_t subpan_hit(const plat::UiRect& client, int x, int y) {
  if (x < client.left || x >= client.right || y < client.top || y >= client.bottom) return 0;
  // The lower bound of 1 avoids dividing by zero while the height is unset. With the top at 10 and
  // rows of 18, y = 50 gives row 2, the third.
  const int row = (y - client.top) / std::max(bars_state.subpan_row_height_px, 1);
  const std::vector<SUBPAN_ROW> rows = subpan_rows(subpan_entries());
  return row < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row)].entry : 0;
}

int subpan_entry_info(std::int32_t index, SUBPAN_ROW_INFO* out) {
  const MENU_ENTRY* e = subpan_entry(index);
  if (!e || !out) return 0;
  const bool hot = index == bars_state.subpan_hot;
  out->flags = e->flags & kDisplayMask;
  // The pressed look follows the pending entry, not the entry's own PI_PRESSED bit.
  if (index == bars_state.subpan_pending_entry) out->flags |= ROW_PRESSED;
  if (hot) out->flags |= ROW_HOT;
  out->picture = -1;
  out->command = 0;
  out->label[0] = '\0';
  if (const PANEL_ITEM* item = e->item) {
    out->picture = hot && item->image2 >= 0 ? item->image2 : item->image;
    out->command = item->command;
    panel_item_text(item->label, out->label, sizeof out->label);
  }
  const MENUCMD_ITEM* mc = out->command ? menucmd_lookup(menucmd_current_mode, out->command) : nullptr;
  if (mc && mc->state_hook) {
    std::uint16_t state = hot ? kQueryHot : 0;
    // The first call returns state bits that tell what else the hook supplies. A text then
    // replaces the item's label through a second call with code 2, and an image replaces the
    // item's picture.
    if (mc->state_hook(MENU_QUERY_STATE, out->command, &state, 0, 0)) {
      if (state & kStateText) mc->state_hook(2, out->command, &state, reinterpret_cast<std::intptr_t>(out->label),
                                             sizeof out->label);
      if (state & kStateImage) out->picture = menu_hook_image(mc, out->command, state);
      if (state & kStateOwnIcon) out->flags |= ROW_OWN_ICON;
    }
  }
  // An index outside the image list falls back to picture 0 for a checked row, else 2 for a
  // pressed one, else none.
  if (out->picture < 0 || out->picture >= image_list_count())
    out->picture = (out->flags & PI_CHECKED) ? 0 : (out->flags & ROW_PRESSED) ? 2 : -1;
  // "&" marks the hot letter; a tab starts the key name.
  char* w = out->label;
  // Compacts the label in place, the write position never passing the read position: "&Open", a
  // tab and "Ctrl+O" become "Open".
  for (const char* r = out->label; *r && *r != '\t'; ++r)
    if (*r != '&') *w++ = *r;
  *w = '\0';
  return 1;
}

int subpan_update_states(int* changed, BLIST_HEAD* entries) {
  int any_enabled = 0;
  for (std::int32_t i = entries ? entries->first : 0; i;) {
    MENU_ENTRY* e = subpan_entry(i);
    if (!e) break;
    i = e->next;
    if (subpan_is_separator(e)) continue;
    bool disabled = true, checked = false;
    // During start-up every entry that is not a separator is disabled and keeps its check mark; no
    // hook is called and submenus are not entered.
    if (frame_state.startup_phase) {
      checked = e->flags & PI_CHECKED;
    } else if (e->flags & PI_SUBMENU) {
      // A submenu is enabled only while something inside it is, so the children are refreshed
      // first.
      disabled = !subpan_update_states(changed, &e->children);
      checked = e->flags & PI_CHECKED;
    } else {
      checked = e->flags & PI_CHECKED;
      const std::int32_t command = e->item ? e->item->command : 0;
      const MENUCMD_ITEM* mc = command ? menucmd_lookup(menucmd_current_mode, command) : nullptr;
      // The command must be in the current mode's table and not be disabled there. One flagged
      // MC_CANCEL_FIRST is also refused when loop_at_prompt is installed and returns 0.
      if (mc && !(mc->flags & MC_DISABLED) &&
          !((mc->flags & MC_CANCEL_FIRST) && frame_seams.menuid.loop_at_prompt && !frame_seams.menuid.loop_at_prompt())) {
        disabled = false;
        // From here only the hook can set the mark; without a hook, or when it returns 0, the
        // entry is enabled and unchecked.
        checked = false;
        std::uint16_t state = 0;
        if (mc->state_hook && mc->state_hook(MENU_QUERY_STATE, command, &state, 0, 0)) {
          disabled = state & MENU_STATE_DISABLED;
          checked = state & MENU_STATE_CHECKED;
        }
      }
    }
    const std::uint16_t before = e->flags;
    e->flags = static_cast<std::uint16_t>((e->flags & ~(PI_DISABLED | PI_CHECKED)) | (disabled ? PI_DISABLED : 0) |
                                          (checked ? PI_CHECKED : 0));
    // Set but never cleared here, so the caller zeroes it first; the recursive calls share the
    // same variable.
    if (e->flags != before && changed) *changed = 1;
    if (!disabled) any_enabled = 1;
  }
  return any_enabled;
}

void subpan_release_pending() {
  if (MENU_ENTRY* e = subpan_entry(bars_state.subpan_pending_entry))
    e->flags &= static_cast<std::uint16_t>(~PI_PRESSED);
  if (bars_state.subpan_pending_entry) subpan_redraw_all();
  bars_state.subpan_pending_entry = 0;
}

void subpan_click(std::int32_t index) {
  MENU_ENTRY* e = subpan_entry(index);
  if (!e || subpan_is_separator(e) || (e->flags & PI_DISABLED)) return;
  BLIST_HEAD* siblings = subpan_list_of(index);
  bool repaint = false;
  // One open submenu a level: another one closes.
  for (std::int32_t i = siblings ? siblings->first : 0; i;) {
    MENU_ENTRY* s = subpan_entry(i);
    if (!s) break;
    // The search ends at the first open submenu. If that is the clicked entry it stays open, as a
    // second click does not fold it.
    if (subpan_is_open(s)) {
      if (i != index) {
        s->flags &= static_cast<std::uint16_t>(~PI_SUBMENU_OPEN);
        repaint = true;
      }
      break;
    }
    i = s->next;
  }
  if (e->flags & PI_SUBMENU) {
    if (!(e->flags & PI_SUBMENU_OPEN)) repaint = true;
    e->flags |= PI_SUBMENU_OPEN;
    if (repaint) subpan_redraw_all();
    subpan_send(kSubmenuOpened);
    // An entry inside the submenu that is still pressed is picked again on opening: its command is
    // sent and it becomes pending. If it is disabled or has no command, it is released instead.
    const std::int32_t child = subpan_pressed_child(&e->children);
    MENU_ENTRY* c = subpan_entry(child);
    if (!c) return;
    if ((c->flags & PI_DISABLED) || !c->item || !c->item->command) {
      c->flags &= static_cast<std::uint16_t>(~PI_PRESSED);
      panel_release_pending_cmd();
      subpan_release_pending();
      return;
    }
    subpan_release_others(child, subpan_list_of(child));
    subpan_send(static_cast<std::uint32_t>(c->item->command));
    panel_set_pending_cmd(0, child);
    return;
  }
  if (repaint) subpan_redraw_all();
  const std::int32_t command = e->item ? e->item->command : 0;
  if (!command) return;
  subpan_release_others(index, siblings);
  // An entry with PI_OPTION_A stays behind as the pending one after the click. Any other drops its
  // pressed bit and releases the previous pending entry before its command is sent.
  if (e->flags & PI_OPTION_A) {
    panel_set_pending_cmd(0, index);
  } else {
    e->flags &= static_cast<std::uint16_t>(~PI_PRESSED);
    panel_release_pending_cmd();
    subpan_release_pending();
  }
  subpan_send(static_cast<std::uint32_t>(command));
}

