/*
 * Runs two dialogs from templates: one lists the panels with a tick for visibility and shows the
 * placement and view switches of the selected one, the other puts the four docking sides in order.
 * Both act on the live panels with each tick, switch or move, then read the state back to refresh
 * their controls. OK and Cancel therefore just end the dialog with their id, and Cancel takes
 * nothing back. The selected panel is kept in a variable of this module that the list's
 * notifications, the detail controls and the commands share.
 */
#include "ui/dialogs/panel_dialogs.h"

#include <utility>

#include "core/msg/txt.h"
#include "frame/help.h"
#include "frame/menus/menuid_tables.h"
#include "frame/panels/panel_items.h"
#include "frame/panels/panel_registry.h"
#include "frame/panels/panel_store.h"
#include "frame/panels/panel_views.h"
#include "frame/settings_file/acf.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"

namespace {

std::int32_t g_current = 0;  // the panel whose details are shown
bool g_filling = false;      // the list is being refilled: its notifications are ignored

// The controls cleared and greyed together when there is no panel to show. A new detail control
// belongs here as well as in the part of show_details that fills it.
constexpr int kDetailIds[] = {PANELS_SIDE_FIRST,     PANELS_SIDE_FIRST + 1, PANELS_SIDE_FIRST + 2,
                              PANELS_SIDE_FIRST + 3, PANELS_SIDE_FIRST + 4, PANELS_LOCKED,
                              PANELS_FLAT,           PANELS_ICONS,          PANELS_ARROWS,
                              PANELS_HINTS,          PANELS_CAPTIONS,       PANELS_CAPTIONS_DOWN};

void pump() { plat::ui().pump_events(1000); }

void set_fonts(plat::TmplDialog& d, std::initializer_list<int> ids) {
  for (int id : ids) d.set_font(id, plat::ui().dialog_font());
}

// The buffer is emptied first, so it holds a valid string even when the record is missing; size
// must be at least 1. An empty caption counts as a failure, which keeps such a panel out of the
// list.
bool panel_caption_of(std::int32_t index, char* buffer, int size) {
  const PANEL* p = panel_rec<PANEL>(index);
  buffer[0] = '\0';
  return p && panel_caption(index, p, buffer, size) && buffer[0];
}

// Sets every detail control from the panel's placement and style words. A hidden panel keeps its
// marks, but all its controls are greyed.
void show_details(plat::TmplDialog& d) {
  const PANEL* p = g_current ? panel_rec<PANEL>(g_current) : nullptr;
  if (!p) {
    for (int id : kDetailIds) {
      d.enable(id, false);
      d.set_check(id, 0);
    }
    return;
  }
  const bool v = panel_is_visible(g_current) != 0;
  const std::uint16_t w = p->placement, style = p->style;
  // The low four bits of the placement are the side, matched against the five side buttons 0 to 4.
  const int side = w & 0x0F;
  for (int k = 0; k <= 4; ++k) {
    // The forbidding bits follow each other in the order of the buttons, so button 2 is greyed by
    // PANEL_FORBID_TOP << 2.
    d.enable(PANELS_SIDE_FIRST + k, v && !(style & (PANEL_FORBID_TOP << k)));
    d.set_check(PANELS_SIDE_FIRST + k, side == k ? 1 : 0);
  }
  // Two boxes share the caption bits: 0x0020 turns captions on and 0x0100 chooses the box. A
  // placement with 0x0120 ticks PANELS_CAPTIONS, one with 0x0020 alone ticks PANELS_CAPTIONS_DOWN,
  // and without 0x0020 neither is ticked.
  const struct {
    int id;
    bool on;
    bool allowed;
  } boxes[] = {
      {PANELS_LOCKED, (w & 0x0400) != 0, side != 4},
      {PANELS_FLAT, (w & 0x0010) != 0, p->root != 0},
      // The switches a panel's contents support (as its automation object offers them).
      {PANELS_ICONS, (w & 0x0080) != 0, (style & PANEL_HAS_IMAGE) != 0},
      {PANELS_ARROWS, (w & 0x0200) != 0, (style & PANEL_HAS_SUBMENU) != 0},
      {PANELS_HINTS, (w & 0x0040) != 0, (style & PANEL_HAS_TIP) != 0},
      {PANELS_CAPTIONS, (w & 0x0020) && (w & 0x0100), (style & PANEL_HAS_LABEL) != 0},
      {PANELS_CAPTIONS_DOWN, (w & 0x0020) && !(w & 0x0100), (style & PANEL_HAS_LABEL) != 0},
  };
  for (const auto& b : boxes) {
    d.set_check(b.id, b.on ? 1 : 0);
    d.enable(b.id, v && b.allowed);
  }
}

// Walks the linked panel records by index until an index of 0 or below, or a missing record. Each
// row carries its panel's index as data, which is how row_changed finds the panel again.
void fill_panels(plat::TmplDialog& d) {
  g_filling = true;
  d.list_reset(PANELS_LIST);
  int current_row = -1;
  const BLIST_HEAD* panels = panel_list(PANEL_LIST_PANELS);
  for (std::int32_t i = panels ? panels->first : 0; i > 0;) {
    const PANEL* p = panel_rec<PANEL>(i);
    if (!p) break;
    char caption[PANEL_TEXT_BUFFER];
    if (panel_caption_of(i, caption, sizeof caption)) {
      const int row = d.list_add(PANELS_LIST, caption);
      if (row >= 0) {
        d.list_set_data(PANELS_LIST, row, i);
        d.list_set_checked(PANELS_LIST, row, panel_is_visible(i) != 0);
        if (i == g_current) current_row = row;
      }
    }
    i = p->next;
  }
  // Cleared before the selection below, so that a notification it causes is not ignored.
  g_filling = false;
  if (current_row >= 0) d.list_select(PANELS_LIST, current_row);
  show_details(d);
}

// One notification may carry a tick change, a selection change or both, so the two are tested
// separately.
void row_changed(plat::TmplDialog& d, const plat::ListViewNotify& n) {
  if (g_filling || n.item < 0 || n.item >= d.list_count(PANELS_LIST)) return;
  const auto key = std::int32_t(d.list_data(PANELS_LIST, n.item));
  const bool checked = (n.new_state & plat::LVIS_CHECKED) != 0;
  // With neither check bit set the notification says nothing about the tick. Comparing with the
  // real visibility skips a tick that only repeats the present state.
  if ((n.new_state & (plat::LVIS_CHECKED | plat::LVIS_UNCHECKED)) && checked != (panel_is_visible(key) != 0)) {
    panel_set_visible(key, checked ? 1 : 0);
    pump();
    show_details(d);
  }
  // The exclusive or leaves the bit set only when the selection of this row changed. A row that
  // loses it sets the current panel to 0, which greys the details.
  if ((n.old_state ^ n.new_state) & plat::LVIS_SELECTED) {
    g_current = (n.new_state & plat::LVIS_SELECTED) ? key : 0;
    show_details(d);
  }
}

std::intptr_t panels_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                          void*) {
  switch (message) {
    case plat::WM_INITDIALOG:
      set_fonts(d, {PANELS_LIST, PANELS_LOCKED, PANELS_SIDE_FIRST, PANELS_SIDE_FIRST + 1, PANELS_SIDE_FIRST + 2,
                    PANELS_SIDE_FIRST + 3, PANELS_SIDE_FIRST + 4, PANELS_FLAT, PANELS_ICONS, PANELS_HINTS,
                    PANELS_CAPTIONS, PANELS_CAPTIONS_DOWN, PANELS_ARROWS, PANELS_SIDE_PRIORITY, int(plat::IDOK),
                    int(plat::IDCANCEL), PANELS_HELP});
      wnd_center_on_desktop(d.handle());
      fill_panels(d);
      d.set_focus(PANELS_LIST);
      return 0;
    case plat::WM_NOTIFY: {
      const auto* n = reinterpret_cast<const plat::ListViewNotify*>(lparam);
      if (n && n->hdr.id == PANELS_LIST && n->hdr.code == plat::LVN_ITEMCHANGED) row_changed(d, *n);
      return 0;
    }
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    case plat::WM_COMMAND: {
      const int id = int(plat::lo_word(wparam));
      if (id >= PANELS_LOCKED && id <= PANELS_ARROWS) {
        if (!g_current) return 1;
        // The context panel is set before the routine runs, and the details are then read from the
        // panel, so the boxes show what it really holds and not what was clicked.
        menuid_set_context_panel(g_current);
        menuid_panel_view_routine(std::uint32_t(id));
        pump();
        show_details(d);
      } else if (id == PANELS_SIDE_PRIORITY) {
        side_priority_dialog(d.handle());
      } else if (id == PANELS_HELP) {
        help_show_topic(PANELS_HELP_TOPIC);
      } else if (id == plat::IDOK || id == plat::IDCANCEL) {
        d.end(id);
      }
      return 1;
    }
    default: return 0;
  }
}

// The side priority's rows: the texts of the sides in order, the row of a side selected.
void fill_sides(plat::TmplDialog& d, int selected_side) {
  const std::int32_t* order = dock_band_order_value();
  d.list_reset(SIDES_LIST);
  int row_of = 0;
  for (int r = 0; r < 4; ++r) {
    // The text number follows from the side, not the row: side 2 loads text 6079 wherever it
    // stands.
    d.list_add(SIDES_LIST, txt_load(6077 + order[r]));
    if (order[r] == selected_side) row_of = r;
  }
  d.list_select(SIDES_LIST, selected_side < 0 ? 0 : row_of);
}

// Row 0 can only go down and row 3 only up; with no selection, a negative row, both buttons are
// greyed.
void enable_moves(plat::TmplDialog& d) {
  const int row = d.list_selection(SIDES_LIST);
  d.enable(SIDES_UP, row > 0);
  d.enable(SIDES_DOWN, row >= 0 && row < 3);
}

std::intptr_t sides_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void*) {
  switch (message) {
    case plat::WM_INITDIALOG:
      set_fonts(d, {SIDES_LIST, SIDES_UP, SIDES_DOWN, int(plat::IDOK), int(plat::IDCANCEL), PANELS_HELP});
      wnd_center_on_desktop(d.handle());
      fill_sides(d, -1);
      enable_moves(d);
      d.set_focus(SIDES_LIST);
      return 0;
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    case plat::WM_COMMAND: {
      const int id = int(plat::lo_word(wparam));
      const int row = d.list_selection(SIDES_LIST);
      // The row limits are checked again here because they keep the index of the swap within the
      // four entries.
      if ((id == SIDES_UP && row > 0) || (id == SIDES_DOWN && row >= 0 && row < 3)) {
        std::int32_t order[4];
        for (int i = 0; i < 4; ++i) order[i] = dock_band_order_value()[i];
        const int other = id == SIDES_UP ? row - 1 : row + 1;
        // The side is remembered before the swap so that the selection follows it. With the order
        // 0, 1, 2, 3 and row 2 moved up, the new order is 0, 2, 1, 3 and side 2 is selected again,
        // now in row 1.
        const std::int32_t moved = order[row];
        std::swap(order[row], order[other]);
        dock_band_order_set(order);
        fill_sides(d, moved);
        enable_moves(d);
        panels_rebuild(1);
        pump();
      } else if (id == SIDES_LIST && plat::hi_word(wparam) == plat::LBN_SELCHANGE) {
        enable_moves(d);
      } else if (id == PANELS_HELP) {
        help_show_topic(SIDES_HELP_TOPIC);
      } else if (id == plat::IDOK || id == plat::IDCANCEL) {
        d.end(id);
      }
      return 1;
    }
    default: return 0;
  }
}

}  // namespace

// The given panel becomes the current one before the dialog starts, so that filling the list can
// select its row; 0 opens it with the details greyed.
int panels_dialog(std::int32_t panel) {
  g_current = panel;
  return dlg_run_template("VIEW_TBARS", plat::ui().main_window(), &panels_proc, nullptr, 1);
}

void panels_dialog_open(std::int32_t panel) { panels_dialog(panel); }

int side_priority_dialog(plat::WindowHandle parent) {
  return dlg_run_template("SIDE_PRIOR", parent, &sides_proc, nullptr, 1);
}

// Nothing here resets the value when the dialog ends.
std::int32_t panels_dialog_current() { return g_current; }
