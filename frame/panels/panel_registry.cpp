/*
 * Keeps the panel records and the per-kind dock lists, and turns them into a visible layout.
 * Showing or hiding works on marks: marked panels get their dock entries changed, then a rebuild
 * walks the active kind's list, makes missing windows, fills the band rows, and hides what was not
 * placed. Rows are only the result of the last rebuild; the dock lists are what lasts. The layout
 * passes look panels up through a snapshot of the live list, because a dock entry can outlast its
 * panel. Windows are reached through a table of calls, so records can be handled without any
 * window code.
 */
#include "frame/panels/panel_registry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/text/textutil.h"
#include "frame/panels/panel_items.h"
#include "frame/seams.h"
#include "frame/window/dock_bars.h"
#include "frame/window/frame_host.h"
#include "frame/window/frame_layout.h"
#include "frame/window/frame_state.h"
#include "frame/window/mdi_kinds.h"
#include "platform/ui/window.h"

// Starts with null slots. The small wrappers below and the callers of recreate and refresh test a
// slot before using it, so an unfilled table costs a rebuild its success but does not crash.
PANEL_WINDOW_CALLS panel_window_calls{};

namespace {

// Splits into 0x0200 + 0x0080 + 0x0040 + 0x0010: arrows, pictures, tips and flat, with placement
// 0, the top band.
constexpr std::uint16_t kNewPanelPlacement = 0x02D0;

PANEL* panel_at(std::int32_t index) { return panel_rec<PANEL>(index); }

int window_create(plat::WindowHandle parent, std::intptr_t user, std::int32_t panel) {
  return panel_window_calls.create ? panel_window_calls.create(parent, user, panel) : 0;
}
void window_place(std::int32_t panel, int placement, plat::WindowHandle parent, int x, int y, int w, int h) {
  if (panel_window_calls.place) panel_window_calls.place(panel, placement, parent, x, y, w, h);
}
void window_hide(std::int32_t panel) {
  if (panel_window_calls.hide) panel_window_calls.hide(panel);
}

// The panels alive now: released records stay addressable in the store (and
// may hold another kind), so only membership of the panels list tells. One
// walk of the list answers every look-up of a pass. Passes nest (a rebuild
// lays the frame out, which moves the panels), each level with tables of its
// own that are kept from pass to pass.
class LivePanels {
 public:
  // The nesting depth picks the table set, so a pass started inside another one does not overwrite
  // the outer pass's look-ups. The panels are read once here; a panel registered later is unknown
  // to this snapshot.
  LivePanels() : level_(depth()++ % kLevels), by_index_(tables(level_)), order_(orders(level_)) {
    order_.clear();
    const BLIST_HEAD* panels = panel_list(PANEL_LIST_PANELS);
    for (std::int32_t i = panels ? panels->first : 0; i > 0;) {
      PANEL* p = panel_at(i);
      if (!p) break;
      // The table is indexed directly by record index and only grows. With panels 3 and 7 alive it
      // has at least 8 slots, and the slots between them stay null.
      if (static_cast<std::size_t>(i) >= by_index_.size()) by_index_.resize(static_cast<std::size_t>(i) + 1, nullptr);
      by_index_[static_cast<std::size_t>(i)] = p;
      order_.emplace_back(i, p);
      i = p->next;
    }
  }
  ~LivePanels() {
    // Only the slots this pass filled are reset, which spares clearing the whole table. Without
    // the reset, the next pass at this level would find pointers to panels released in the
    // meantime.
    for (const auto& [i, p] : order_) by_index_[static_cast<std::size_t>(i)] = nullptr;
    --depth();
  }
  // A copy would lower the depth a second time and clear slots the original still uses.
  LivePanels(const LivePanels&) = delete;
  LivePanels& operator=(const LivePanels&) = delete;
  PANEL* get(std::int32_t index) const {
    return index > 0 && static_cast<std::size_t>(index) < by_index_.size() ? by_index_[static_cast<std::size_t>(index)]
                                                                            : nullptr;
  }
  // The panels in registration order.
  const std::vector<std::pair<std::int32_t, PANEL*>>& order() const { return order_; }

 private:
  static constexpr int kLevels = 4;
  static int& depth() {
    static int d = 0;
    return d;
  }
  static std::vector<PANEL*>& tables(int level) {
    static std::vector<PANEL*> all[kLevels];
    return all[level];
  }
  static std::vector<std::pair<std::int32_t, PANEL*>>& orders(int level) {
    static std::vector<std::pair<std::int32_t, PANEL*>> all[kLevels];
    return all[level];
  }
  int level_;
  std::vector<PANEL*>& by_index_;
  std::vector<std::pair<std::int32_t, PANEL*>>& order_;
};

// A placement forbidden by the style word.
bool forbidden(std::uint16_t style, int placement) {
  // The forbid bits follow the placement order: placement 2 tests 0x0010 << 2 = 0x0040. Values
  // outside 0..4 have no bit and count as permitted.
  return placement >= 0 && placement <= 4 && (style & (PANEL_FORBID_TOP << placement));
}

// Frees every dock entry of a kind that names the panel.
void drop_docks_of(WINDOW_KIND* kind, std::int32_t panel) {
  for (std::int32_t d = kind->docks.first; d;) {
    DOCK_ENTRY* dock = panel_rec<DOCK_ENTRY>(d);
    if (!dock) return;
    // The link is read before the entry may be freed, since a released record can be reused and
    // its links no longer lead along this list.
    const std::int32_t next = dock->next;
    if (dock->panel == panel) panel_item_free(&kind->docks, d);
    d = next;
  }
}

// The band a floating panel opens at when it has no position of its own.
struct FloatTaken {
  // One point per floating entry at most, so a row's capacity is enough.
  plat::UiRect taken[DOCK_ROW_MAX];
  int count = 0;
};

}  // namespace

// --- Records ---

int panel_flags_valid(int placement, std::uint16_t style) {
  if ((style & PANEL_FORBID_ALL) == PANEL_FORBID_ALL) return 0;
  return forbidden(style, placement & PANEL_PLACE_MASK) ? 0 : 1;
}

int panel_home_band(std::int32_t panel, int placement) {
  if (placement != BAND_FLOAT) return placement;
  const PANEL* p = panel_at(panel);
  if (!p) return BAND_FLOAT;
  // A panel whose own placement is floating too has no band to return to, so the style decides.
  // With style 0x0030 top and bottom are forbidden and the answer is 2, the left band.
  const int own = p->placement & PANEL_PLACE_MASK;
  if (own < BAND_FLOAT) return own;
  for (int band = 0; band < BAND_COUNT; ++band)
    if (!forbidden(p->style, band)) return band;
  return BAND_FLOAT;
}

int panel_allowed_placement(std::int32_t panel, const DOCK_ENTRY* entry, int placement) {
  if (placement < 0 || placement > BAND_FLOAT) return placement;
  const PANEL* p = panel_at(panel);
  if (p && !forbidden(p->style, placement)) return placement;
  // The fallback is returned as stored, without another test against the style. A missing panel
  // without an entry ends up floating.
  if (entry) return entry->placement;
  return p ? p->placement & PANEL_PLACE_MASK : BAND_FLOAT;
}

std::int32_t panel_create(const char* name, const char* resource, const char* caption, std::uint16_t placement,
                          std::uint16_t style, std::int32_t parent) {
  if (!name || !*name) return 0;
  // Names identify panels, so the old one has to go before its successor is loaded. This happens
  // before the remaining arguments are checked, so a 0 answer can still mean that the old panel is
  // gone.
  if (const std::int32_t old = panel_find_by_text(name))
    if (!panel_destroy(old)) return 0;
  if ((resource && !*resource) || !panel_flags_valid(placement, style)) return 0;
  if (!resource) resource = name;
  if (!caption || !*caption) caption = name;
  // An item tree can carry the name without belonging to a panel. Left in place it would make the
  // menu load below fail, because a name may occur once under a parent.
  if (const std::int32_t item = panel_find_child_by_text(name, parent))
    if (!panel_item_delete(item)) return 0;
  const std::int32_t root = panel_items_load_menu(name, resource, caption, parent, res_language_module());
  if (!root) return 0;
  std::int32_t index = 0;
  auto* p = static_cast<PANEL*>(panel_item_add(panel_list(PANEL_LIST_PANELS), 0, &index));
  if (!p) {
    // The tree was made for this panel alone, so it goes too when no record can be had.
    panel_item_delete(root);
    return 0;
  }
  p->root = root;
  p->placement = placement;
  p->style = style;
  // Panel and root item point at each other; both links are set only once both records exist.
  panel_item(root)->panel = index;
  return index;
}

std::int32_t panel_add_for_item(std::int32_t root) {
  PANEL_ITEM* item = panel_item(root);
  if (!item) return 0;
  std::int32_t index = 0;
  auto* p = static_cast<PANEL*>(panel_item_add(panel_list(PANEL_LIST_PANELS), 0, &index));
  // The tree belongs to the caller's side here, so unlike in panel_create it is kept when the
  // record cannot be added.
  if (!p) return 0;
  p->root = root;
  p->placement = kNewPanelPlacement;
  item->panel = index;
  return index;
}

int panel_set_menu(std::int32_t panel, std::int32_t item) {
  PANEL* p = panel_at(panel);
  PANEL_ITEM* it = panel_item(item);
  if (!p || !it) return 0;
  const std::int32_t old_root = p->root;
  // The root is detached while the new menu is built and put back if that fails, so a failed call
  // leaves root, menu and style as they were.
  p->root = 0;
  int flags = 0;
  HMENU menu = panel_menu_create(item, nullptr, &flags, 0);
  if (!menu) {
    p->root = old_root;
    return 0;
  }
  menu_destroy(p->menu);
  p->menu = menu;
  // Only the low four content bits are replaced; forbidden placements and borders stay. Style
  // 0x0418 with new flags 3 becomes 0x0413.
  p->style = static_cast<std::uint16_t>((p->style & ~PANEL_CONTENTS_MASK) | (flags & PANEL_CONTENTS_MASK));
  p->root = item;
  it->panel = panel;
  // Comes last because the window is to be made anew from the menu, style and root just stored.
  if (panel_window_calls.recreate) panel_window_calls.recreate(panel);
  return 1;
}

int panel_destroy(std::int32_t panel) {
  PANEL* p = panel_at(panel);
  if (!p) return 0;
  // The tree goes first: if it cannot be deleted, the call fails while windows, menu and record
  // are still untouched.
  if (p->root && !panel_item_delete(p->root)) return 0;
  p->root = 0;
  // Each handle is tested before use because destroying a window also destroys its children, so an
  // earlier step or other code may have ended it already.
  for (plat::WindowHandle* w : {&p->window, &p->window2, &p->frame}) {
    if (*w && plat::wnd_exists(*w)) plat::wnd_destroy(*w);
    *w = nullptr;
  }
  menu_destroy(p->menu);
  p->menu = nullptr;
  mem_free_null(&p->block);
  p->state[0] = p->state[1] = 0;
  if (!panel_item_free(panel_list(PANEL_LIST_PANELS), panel)) return 0;
  // A panel can be listed in several window kinds, not just the active one. Leaving entries behind
  // would be harmful once the record index is given to a new panel, which would then inherit them.
  const BLIST_HEAD* kinds = panel_list(PANEL_LIST_WINDOW_KINDS);
  for (std::int32_t k = kinds->first; k;) {
    WINDOW_KIND* kind = panel_rec<WINDOW_KIND>(k);
    if (!kind) break;
    drop_docks_of(kind, panel);
    k = kind->next;
  }
  return 1;
}

int panel_name(std::int32_t index, const PANEL* panel, char* buffer, int size) {
  if (size <= 0) return 0;
  buffer[0] = '\0';
  if (!panel) return 0;
  if (panel->handler) {
    if (panel->handler(index, PANEL_REQ_NAME, reinterpret_cast<std::intptr_t>(buffer), size)) return 1;
    // A handler that refuses may still have written something, so the buffer is emptied again
    // before the root item is tried.
    buffer[0] = '\0';
  }
  if (!panel->root || !panel_item(panel->root)) return 0;
  panel_item_name(panel->root, buffer, size);
  return 1;
}

int panel_caption(std::int32_t index, const PANEL* panel, char* buffer, int size) {
  if (size <= 0) return 0;
  buffer[0] = '\0';
  if (!panel) return 0;
  if (panel->handler) {
    if (panel->handler(index, PANEL_REQ_CAPTION, reinterpret_cast<std::intptr_t>(buffer), size)) return 1;
    buffer[0] = '\0';
  }
  const PANEL_ITEM* root = panel->root ? panel_item(panel->root) : nullptr;
  if (!root) return 0;
  // An item without label text still gets a caption, its name.
  if (!panel_item_text(root->label, buffer, size)) panel_item_name(panel->root, buffer, size);
  return 1;
}

std::int32_t panel_find_by_text(const char* name) {
  const BLIST_HEAD* panels = panel_list(PANEL_LIST_PANELS);
  if (!panels || !name) return 0;
  for (std::int32_t i = panels->first; i;) {
    const PANEL* p = panel_at(i);
    char text[PANEL_TEXT_BUFFER];
    if (!p || !panel_name(i, p, text, sizeof text)) return 0;
    if (text_cmp_nocase(text, name) == 0) return i;
    i = p->next;
  }
  return 0;
}

DOCK_ENTRY* panel_dock_entry(std::int32_t panel, std::int32_t* entry) {
  // Looks only in the active kind's list, so a panel docked in another kind alone counts as not
  // listed.
  WINDOW_KIND* kind = panel_rec<WINDOW_KIND>(frame_state.kind_active);
  if (!kind) return nullptr;
  for (std::int32_t d = kind->docks.first; d;) {
    DOCK_ENTRY* dock = panel_rec<DOCK_ENTRY>(d);
    if (!dock) return nullptr;
    if (dock->panel == panel) {
      if (entry) *entry = d;
      return dock;
    }
    d = dock->next;
  }
  return nullptr;
}

plat::WindowHandle panel_item_hwnd(std::int32_t panel) {
  const PANEL* p = panel_at(panel);
  const DOCK_ENTRY* dock = panel_dock_entry(panel, nullptr);
  if (!p || !p->window || !dock || (dock->flags & DOCK_HIDDEN)) return nullptr;
  return p->window;
}

// A client area of 100 by 50 gives 106 by 73: 3 on each side, plus 17 for the caption in the
// height.
void float_frame_outer(int client_width, int client_height, int* width, int* height) {
  *width = client_width + 2 * PANEL_FRAME_BORDER;
  *height = client_height + 2 * PANEL_FRAME_BORDER + PANEL_SMALL_CAPTION;
}

void panel_item_margins(std::uint16_t style, int band, int* across, int* along) {
  *across = (style & PANEL_WIDE_ACROSS) ? 8 : 2;
  *along = (style & PANEL_WIDE_ALONG) ? (band <= BAND_BOTTOM ? 15 : 14) : 10;
}

int panel_size(std::int32_t index, const PANEL* panel, int placement, int* width, int* height) {
  if (!panel || placement < 0 || placement > BAND_FLOAT) return 0;
  int w = 0, h = 0;
  // Asks the handler first and falls back to the stored size. Both values are overwritten on a
  // refusal, so a half-written answer does not get through.
  auto ask = [&](int request, int stored_w, int stored_h) {
    if (!panel->handler || !panel->handler(index, request, reinterpret_cast<std::intptr_t>(&w),
                                           reinterpret_cast<std::intptr_t>(&h))) {
      w = stored_w;
      h = stored_h;
    }
  };
  if (placement == BAND_FLOAT) {
    ask(PANEL_REQ_SIZE_FLOAT, panel->float_width, panel->float_height);
    float_frame_outer(w, h, width, height);
    return 1;
  }
  int across = 0, along = 0;
  panel_item_margins(panel->style, placement, &across, &along);
  // The margins turn with the band. With style 0, a 200 by 24 client becomes 210 by 26 in the top
  // band, while 24 by 200 becomes 26 by 210 in the left one.
  if (placement <= BAND_BOTTOM) {
    ask(PANEL_REQ_SIZE_BAND_H, panel->band_h_width, panel->band_h_height);
    *width = w + along;
    *height = h + across;
  } else {
    ask(PANEL_REQ_SIZE_BAND_V, panel->band_v_width, panel->band_v_height);
    *width = w + across;
    *height = h + along;
  }
  return 1;
}

int panel_float_rect(std::int32_t panel, plat::UiRect* rect) {
  const PANEL* p = panel_at(panel);
  int w = 0, h = 0;
  // Also rejects a missing panel, since panel_size answers 0 for null; the position is read only
  // after that.
  if (!panel_size(panel, p, BAND_FLOAT, &w, &h)) return 0;
  *rect = {p->x, p->y, p->x + w, p->y + h};
  return 1;
}

void panel_set_bits(std::int32_t panel, std::uint16_t bits, int clear) {
  PANEL* p = panel_at(panel);
  if (!p) return;
  // The placement shares this word with the options, so bits within 0x000F would move the panel
  // rather than set an option.
  if (clear) p->placement = static_cast<std::uint16_t>(p->placement & ~bits);
  else p->placement = static_cast<std::uint16_t>(p->placement | bits);
}

void panel_open_default(std::int32_t panel) { panel_set_bits(panel, PANEL_MARKED, 0); }

void panels_set_bits(std::uint16_t bits, int clear) {
  const BLIST_HEAD* panels = panel_list(PANEL_LIST_PANELS);
  for (std::int32_t i = panels ? panels->first : 0; i;) {
    const PANEL* p = panel_at(i);
    if (!p) return;
    panel_set_bits(i, bits, clear);
    i = p->next;
  }
}

// --- Walks ---

int panels_walk(PanelWalkFn fn, void* user) {
  const BLIST_HEAD* panels = panel_list(PANEL_LIST_PANELS);
  for (std::int32_t i = panels ? panels->first : 0; i;) {
    PANEL* p = panel_at(i);
    if (!p) return 0;
    // Read before the call, so the visitor may destroy the panel it is given. Destroying the
    // following panel is not covered.
    const std::int32_t next = p->next;
    if (!fn(i, p, user)) return 0;
    i = next;
  }
  return 1;
}

namespace {

int kind_walk_live(std::int32_t kind_index, const LivePanels& live, DockWalkFn fn, void* object, void* user) {
  WINDOW_KIND* kind = panel_rec<WINDOW_KIND>(kind_index);
  if (!kind) return 0;
  for (std::int32_t d = kind->docks.first; d;) {
    DOCK_ENTRY* dock = panel_rec<DOCK_ENTRY>(d);
    if (!dock) return 0;
    // Saved first so that the visitor may free the entry it is given.
    const std::int32_t next = dock->next;
    // An entry whose panel is gone is skipped, never dereferenced.
    if (PANEL* p = live.get(dock->panel))
      if (!fn(d, dock, dock->panel, p, object, user)) return 0;
    d = next;
  }
  return 1;
}

}  // namespace

int kind_walk_docks(std::int32_t kind_index, DockWalkFn fn, void* object, void* user) {
  // The temporary snapshot lives until the whole call has returned, so the panel pointers handed
  // to the visitor stay covered by it.
  return kind_walk_live(kind_index, LivePanels(), fn, object, user);
}

int current_kind_walk_docks(DockWalkFn fn, void* user) {
  return kind_walk_docks(frame_state.kind_active, fn, nullptr, user);
}

int band_walk(int band, BandWalkFn fn, void* user) {
  const LivePanels live;
  if (!panel_store || band < 0 || band > BAND_FLOAT) return 0;
  // Visits what the last rebuild placed, so hidden entries and panels that found no room in a row
  // do not appear.
  DOCK_ROW& row = panel_store->docks[band];
  for (int n = 0; n < row.count; ++n) {
    DOCK_ROW_ENTRY& e = row.entries[n];
    DOCK_ENTRY* dock = panel_rec<DOCK_ENTRY>(e.dock);
    PANEL* p = dock ? live.get(dock->panel) : nullptr;
    if (!p) continue;
    if (!fn(dock, p, &e, user)) return 0;
  }
  return 1;
}

int panel_menu_walk(std::int32_t panel, PanelMenuWalkFn fn, void* user) {
  const PANEL* p = panel_at(panel);
  if (!p || !p->menu) return 0;
  for (int n = 0; n < menu_item_count(p->menu); ++n) {
    const MENU_NODE* node = menu_item_at(p->menu, n);
    // The item index sits in the low 16 bits of the menu item's data; higher bits are ignored.
    const std::int32_t index = static_cast<std::int32_t>(node->data & 0xFFFF);
    PANEL_ITEM* item = index ? panel_item(index) : nullptr;
    if (!item) return 0;
    if (!fn(index, item, user)) return 0;
  }
  return 1;
}

// --- Layout ---

void panel_float_start(const plat::UiRect* taken, int count, int* x, int* y) {
  constexpr int kStart = 80, kStep = 20;
  int at = kStart;
  for (bool close = true; close;) {
    close = false;
    // One near coordinate is enough to move on. With points (80, 80) and (100, 300) the start 80
    // is refused, 100 is refused, and 120 is taken, because a distance of exactly 20 is far
    // enough.
    for (int n = 0; n < count && !close; ++n)
      close = std::abs(taken[n].left - at) < kStep || std::abs(taken[n].top - at) < kStep;
    if (close) at += kStep;
  }
  *x = *y = at;
}

namespace {

struct RebuildState {
  // The walk also answers 0 for a broken list, so this flag is what tells a refused or unmade
  // window from that case.
  int failed = 0;
};

// Places one dock entry of the current kind into its band's row.
int place_entry(std::int32_t entry_index, DOCK_ENTRY* dock, std::int32_t panel_index, PANEL* p, void*,
                void* user) {
  auto* state = static_cast<RebuildState*>(user);
  // Answering 1 skips this entry only; the panel keeps its unplaced bit and the rebuild hides its
  // window.
  if (dock->flags & DOCK_HIDDEN) return 1;
  const int placement = dock->placement;
  if (placement < 0 || placement > BAND_FLOAT) return 1;
  const int band = placement;
  // The floating placement 4 is limited to 3, so such a window is first made with the right band's
  // window as its parent.
  if (!window_create(panel_store->docks[std::min<int>(band, BAND_RIGHT)].window, panel_index, panel_index)) {
    state->failed = 1;
    return 0;
  }
  if (p->handler && !p->handler(panel_index, PANEL_REQ_PLACING, p->placement, 0)) {
    state->failed = 1;
    return 0;
  }
  int w = 0, h = 0;
  panel_size(panel_index, p, placement, &w, &h);
  const bool across = placement == BAND_LEFT || placement == BAND_RIGHT;
  // Length runs along the band and thickness across it: a 26 by 210 panel in the left band has
  // length 210 and thickness 26. A full row is no failure; the walk goes on and the panel remains
  // unplaced.
  if (!band_row_append(band_row(band), entry_index, across ? h : w, across ? w : h)) return 1;
  // Floating leaves this value alone, so the entry still knows the band it was last docked in.
  if (placement < BAND_FLOAT) dock->home = placement;
  p->placement = static_cast<std::uint16_t>(p->placement & ~PANEL_UNPLACED);
  return 1;
}

int place_floating(const LivePanels& live, const plat::UiRect* taken, int taken_count) {
  DOCK_ROW& row = panel_store->docks[BAND_FLOAT];
  for (int n = 0; n < row.count; ++n) {
    DOCK_ROW_ENTRY& e = row.entries[n];
    DOCK_ENTRY* dock = panel_rec<DOCK_ENTRY>(e.dock);
    PANEL* p = dock ? live.get(dock->panel) : nullptr;
    if (!p) continue;
    int x = p->x, y = p->y;
    // A position set by the user wins; the free diagonal is searched only for panels without one.
    if (!(p->placement & PANEL_OWN_FLOAT)) panel_float_start(taken, taken_count, &x, &y);
    // The row's rectangle is filled here because the rebuild runs band_update for the four docked
    // bands only.
    e.left = x;
    e.top = y;
    e.right = x + e.length;
    e.bottom = y + e.thickness;
    window_place(dock->panel, BAND_FLOAT, nullptr, x, y, e.length, e.thickness);
  }
  return 1;
}

}  // namespace

namespace {

void move_docked(const LivePanels& live) {
  for (int band = 0; band < BAND_COUNT; ++band) {
    const DOCK_ROW& row = panel_store->docks[band];
    for (int n = 0; n < row.count; ++n) {
      const DOCK_ROW_ENTRY& e = row.entries[n];
      const DOCK_ENTRY* dock = panel_rec<DOCK_ENTRY>(e.dock);
      if (!dock || !live.get(dock->panel)) continue;
      // Rectangles are stored as edges and the place call wants sizes; the band's window is the
      // parent.
      window_place(dock->panel, band, row.window, e.left, e.top, e.right - e.left, e.bottom - e.top);
    }
  }
}

}  // namespace

void panels_move_docked() {
  if (panel_store) move_docked(LivePanels());
}

int panels_rebuild(int band_changed) {
  if (!panel_store) return 0;
  const LivePanels live;
  // Every live panel starts as unplaced and place_entry clears the bit. What still has it after
  // the walk is hidden, including panels the active kind does not list.
  for (const auto& [index, p] : live.order()) p->placement |= PANEL_UNPLACED;
  for (int band = 0; band <= BAND_FLOAT; ++band) panel_store->docks[band].count = 0;
  RebuildState state;
  if (frame_state.kind_active) {
    kind_walk_live(frame_state.kind_active, live, &place_entry, nullptr, &state);
    // Leaves before this function hides or moves anything; the rows hold only what was placed up
    // to then.
    if (state.failed) return 0;
  }
  for (int band = 0; band < BAND_COUNT; ++band) {
    int changed = 0;
    // Must follow the filling of the rows and precede the placing of windows, which reads the
    // rows. One changed band is enough to ask for a new frame layout.
    band_update(band, &changed);
    if (changed) band_changed = 1;
  }
  for (const auto& [index, p] : live.order())
    if (p->placement & PANEL_UNPLACED) window_hide(index);
  if (band_changed) frame_layout();
  else move_docked(live);
  // Panels with a position of their own keep it; the others open beside them.
  FloatTaken taken;
  const DOCK_ROW& floating = panel_store->docks[BAND_FLOAT];
  for (int n = 0; n < floating.count && taken.count < DOCK_ROW_MAX; ++n) {
    const DOCK_ENTRY* dock = panel_rec<DOCK_ENTRY>(floating.entries[n].dock);
    const PANEL* p = dock ? live.get(dock->panel) : nullptr;
    // Only the top left corner matters to the search, so each point is stored as an empty
    // rectangle.
    if (p && (p->placement & PANEL_OWN_FLOAT)) taken.taken[taken.count++] = {p->x, p->y, p->x, p->y};
  }
  place_floating(live, taken.taken, taken.count);
  return 1;
}

int panels_rebuild_all() { return panels_rebuild(0); }

int panels_apply_menus() {
  const LivePanels live;
  WINDOW_KIND* kind = panel_rec<WINDOW_KIND>(frame_state.kind_active);
  if (kind) {
    for (std::int32_t d = kind->docks.first; d;) {
      DOCK_ENTRY* dock = panel_rec<DOCK_ENTRY>(d);
      if (!dock) break;
      const PANEL* p = live.get(dock->panel);
      if (p && (p->placement & PANEL_MARKED)) dock->flags |= DOCK_HIDDEN;
      d = dock->next;
    }
  }
  // On success the marks stay set for the caller to clear; a failure clears them here.
  if (panels_rebuild_all()) return 1;
  panels_set_bits(PANEL_MARKED, 1);
  return 0;
}

int panels_apply_layout(int placement) {
  WINDOW_KIND* kind = panel_rec<WINDOW_KIND>(frame_state.kind_active);
  const BLIST_HEAD* panels = panel_list(PANEL_LIST_PANELS);
  for (std::int32_t i = kind && panels ? panels->first : 0; i;) {
    const PANEL* p = panel_at(i);
    if (!p) break;
    // Taken before an entry is added to the store below, so the walk does not depend on the record
    // afterwards.
    const std::int32_t next = p->next;
    if (p->placement & PANEL_MARKED) {
      // A listed panel keeps its entry and so its order within the band; a new entry goes to the
      // end of the list.
      if (DOCK_ENTRY* dock = panel_dock_entry(i, nullptr)) {
        dock->flags = static_cast<std::uint16_t>(dock->flags & ~DOCK_HIDDEN);
        if (placement >= 0 && placement <= BAND_FLOAT) dock->placement = panel_allowed_placement(i, dock, placement);
      } else {
        // Without a requested placement the panel's own one is used: -1 with the word 0x02D1 asks
        // for band 1, the bottom. The style may still overrule it below.
        const int wanted = placement >= 0 && placement <= BAND_FLOAT ? placement : (p->placement & PANEL_PLACE_MASK);
        auto* added = static_cast<DOCK_ENTRY*>(panel_item_add(&kind->docks, 0, nullptr));
        if (added) {
          added->panel = i;
          added->placement = panel_allowed_placement(i, nullptr, wanted);
          added->home = panel_home_band(i, added->placement);
          added->flags = 0;
        }
      }
    }
    i = next;
  }
  if (panels_rebuild_all()) return 1;
  panels_set_bits(PANEL_MARKED, 1);
  return 0;
}

int panel_show_at(std::int32_t panel, int placement) {
  // The layout shows whatever is marked, so panels marked earlier appear together with this one.
  // The marks are cleared afterwards whatever the result.
  panel_set_bits(panel, PANEL_MARKED, 0);
  const int result = panels_apply_layout(placement);
  panels_set_bits(PANEL_MARKED, 1);
  return result;
}

void panels_refresh_all() {
  panels_walk(
      [](std::int32_t index, PANEL* p, void*) {
        // A panel without a window has nothing to refresh. Handler answers are ignored so that one
        // refusal does not end the walk.
        if (!p->window) return 1;
        if (p->handler) p->handler(index, PANEL_REQ_REFRESH, 0, 0);
        else if (panel_window_calls.refresh) panel_window_calls.refresh(index);
        return 1;
      },
      nullptr);
}

void panels_close_frames() {
  panels_walk(
      [](std::int32_t, PANEL* p, void*) {
        if (p->frame && plat::wnd_exists(p->frame)) {
          // The panel's window lives inside its frame.
          if (p->window && plat::wnd_parent(p->window) == p->frame) p->window = nullptr;
          plat::wnd_destroy(p->frame);
        }
        // Cleared even if the window was already gone, so no dead handle is kept.
        p->frame = nullptr;
        return 1;
      },
      nullptr);
}

void panels_show_floating(int show) {
  const LivePanels live;
  const DOCK_ROW* row = panel_store ? &panel_store->docks[BAND_FLOAT] : nullptr;
  for (int n = 0; row && n < row->count; ++n) {
    const DOCK_ENTRY* dock = panel_rec<DOCK_ENTRY>(row->entries[n].dock);
    const PANEL* p = dock ? live.get(dock->panel) : nullptr;
    // Only the frame is shown or hidden; the dock entries are untouched, so the layout comes back
    // as it was.
    if (p && p->frame) plat::wnd_show(p->frame, show != 0);
  }
}

int panels_point_blocked(int x, int y) {
  const LivePanels live;
  const DOCK_ROW* row = panel_store ? &panel_store->docks[BAND_FLOAT] : nullptr;
  for (int n = 0; row && n < row->count; ++n) {
    const DOCK_ENTRY* dock = panel_rec<DOCK_ENTRY>(row->entries[n].dock);
    const PANEL* p = dock ? live.get(dock->panel) : nullptr;
    // A hidden frame covers nothing and does not block the point beneath it.
    if (!p || !p->frame || !plat::wnd_visible(p->frame)) continue;
    const plat::UiRect r = plat::wnd_screen_rect(p->frame);
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return 1;
  }
  // The MDI client is what the four bands leave of the client area; the
  // frame's client area begins at the screen's origin.
  const FRAME_AREA& area = frame_state.client_area;
  const DOCK_ROW* d = panel_store ? panel_store->docks : nullptr;
  // Without a store the band sizes are unknown, so the point counts as blocked.
  if (!d) return 1;
  const int left = area.x + d[BAND_LEFT].thickness, right = area.x + area.width - d[BAND_RIGHT].thickness;
  const int top = area.y + d[BAND_TOP].thickness, bottom = area.y + area.height - d[BAND_BOTTOM].thickness;
  // Left and top edges belong to the client, right and bottom do not. For an 800 by 600 area at
  // (0, 0) with a top band of 30 and a bottom band of 20, y = 30 to 579 is free and 580 is
  // blocked.
  return x < left || x >= right || y < top || y >= bottom;
}

