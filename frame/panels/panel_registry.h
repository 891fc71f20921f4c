// The panel registry: the PANEL records of the panel item store, the dock
// lists of the window kinds, and the layout of the tool panels in the four
// bands around the MDI client and floating above it.
//
// A panel is either an item panel (a button strip built from its root item's
// children) or a handler panel (its handler answers the PanelRequest codes
// below and draws itself). The layout is per window kind: each WINDOW_KIND
// owns its DOCK_ENTRY list, and the kind of the active MDI child is the
// current kind (frame_state.kind_active). The order of panels within a band is the
// order of their entries in that list.
//
// Failures: every operation answers 0 (or null) and leaves the records
// consistent; nothing here shows a message. A failed rebuild after a show or
// hide leaves the dock entries changed but clears all marks. A dock entry
// naming a panel that no longer exists is skipped by every walk.
#pragma once

#include <cstdint>

#include "frame/panels/panel_store.h"
#include "platform/ui/toolbar_ctl.h"

// Placements: the low four bits of a placement word and a dock entry's placement.
enum : int { BAND_TOP = 0, BAND_BOTTOM = 1, BAND_LEFT = 2, BAND_RIGHT = 3, BAND_FLOAT = 4, BAND_COUNT = 4 };

// Bits of PANEL::placement above the placement itself.
enum : std::uint16_t {
  PANEL_PLACE_MASK = 0x000F,
  PANEL_FLAT = 0x0010,
  PANEL_CAPTIONS = 0x0020,
  PANEL_TIPS = 0x0040,
  PANEL_PICTURES = 0x0080,
  PANEL_CAPTIONS_BESIDE = 0x0100,  // only with PANEL_CAPTIONS
  PANEL_ARROWS = 0x0200,           // drop-down arrows for submenus
  PANEL_LOCKED = 0x0400,
  PANEL_MARKED = 0x1000,           // transient mark of the show and hide operations
  PANEL_UNPLACED = 0x2000,         // not placed by the running rebuild
  PANEL_OWN_FLOAT = 0x4000,        // x, y, rows and the floating size are the user's
  PANEL_DOCKED_ONCE = 0x8000,
};

// Bits of PANEL::style: the contents (PANEL_HAS_* of panel_items.h) in the
// low four bits, the forbidden placements, the border.
enum : std::uint16_t {
  PANEL_CONTENTS_MASK = 0x000F,
  PANEL_FORBID_TOP = 0x0010,  // PANEL_FORBID_TOP << p forbids placement p
  PANEL_FORBID_ALL = 0x01F0,
  PANEL_WIDE_ALONG = 0x0400,   // border 15 (top, bottom) or 14 (left, right) along the band
  PANEL_WIDE_ACROSS = 0x0800,  // border 8 across the band
};

// DOCK_ENTRY::flags.
constexpr std::uint16_t DOCK_HIDDEN = 0x2000;

// Requests to a panel handler (PanelHandler of panel_store.h: panel index,
// request, a, b); nonzero answers success.
enum PanelRequest : int {
  PANEL_REQ_CREATE = 0,      // a: PANEL_CREATE_REC*
  PANEL_REQ_NAME = 1,        // a: char* buffer, b: size
  PANEL_REQ_CAPTION = 2,     // a: char* buffer, b: size
  PANEL_REQ_SIZE_BAND_H = 3, // a, b: int* width, height (client size, top and bottom bands)
  PANEL_REQ_SIZE_BAND_V = 4, // the same, left and right bands
  PANEL_REQ_SIZE_FLOAT = 5,  // the same, floating
  PANEL_REQ_REFRESH = 6,
  PANEL_REQ_RESIZE_H = 7,    // a, b: int* width, height in and out (edge dragged, top or bottom band)
  PANEL_REQ_RESIZE_V = 8,    // the same, left or right band
  PANEL_REQ_FLOAT_CLIENT = 9,  // the same, a floating frame sized
  PANEL_REQ_PLACING = 10,    // a: the placement word; 0 stops the rebuild
  PANEL_REQ_CONTEXT_MENU = 11, // a: HMENU* out
  PANEL_REQ_SAVE = 12,       // a: the settings stream
  PANEL_REQ_LOAD = 13,
  PANEL_REQ_AUTOMATION = 14,
};
// Request 0: make the panel's window as a child of parent with that child id
// and put it into window.
struct PANEL_CREATE_REC {
  plat::WindowHandle parent;
  std::int32_t panel;
  std::int32_t child_id;
  plat::WindowHandle window;
};

// --- Records ---

// An item panel from a menu resource (resource null: the name; caption empty
// or null: the name); a panel of the same name is destroyed first. Its index,
// or 0 (no name, an empty resource name, a placement the style forbids, no
// such menu).
std::int32_t panel_create(const char* name, const char* resource, const char* caption, std::uint16_t placement,
                          std::uint16_t style, std::int32_t parent);
// A panel for an existing item tree (placement word 0x2d0, style 0).
std::int32_t panel_add_for_item(std::int32_t root);
// New contents from an item's children; the old menu is kept on failure.
int panel_set_menu(std::int32_t panel, std::int32_t item);
// Deletes the panel's tree, windows, menu and block, its record, and every dock
// entry naming it in every window kind.
int panel_destroy(std::int32_t panel);

// 1 when the style allows placement & 15 (values 5..15 pass); a style that
// forbids all five placements allows nothing.
int panel_flags_valid(int placement, std::uint16_t style);
// The band a panel returns to: a placement other than 4 as it is; for 4 the
// panel's own placement when docked, else the first band the style allows
// (0, 1, 2, 3), else 4.
int panel_home_band(std::int32_t panel, int placement);
// The placement when the style allows it, else the entry's (without an entry
// the panel's own); values above 4 as they are.
int panel_allowed_placement(std::int32_t panel, const DOCK_ENTRY* entry, int placement);

// Handler request 1, else the root item's name; 0 (and "") when neither.
int panel_name(std::int32_t index, const PANEL* panel, char* buffer, int size);
// Handler request 2, else the root's label, or its name without a label.
int panel_caption(std::int32_t index, const PANEL* panel, char* buffer, int size);
// The first panel of that name without regard to case; 0 when none.
std::int32_t panel_find_by_text(const char* name);
// The panel's entry in the current kind's dock list (its index in *entry when
// given); null when it is not listed.
DOCK_ENTRY* panel_dock_entry(std::int32_t panel, std::int32_t* entry);
// The panel's window when it exists and has a shown entry in the current kind.
plat::WindowHandle panel_item_hwnd(std::int32_t panel);

// The border a placement adds: across the band 8 (PANEL_WIDE_ACROSS) or 2;
// along it 15 in the top and bottom bands, 14 in the left and right ones
// (PANEL_WIDE_ALONG), or 10.
void panel_item_margins(std::uint16_t style, int band, int* across, int* along);
// Frame sizes of a floating panel: the sizing border and the small caption.
constexpr int PANEL_FRAME_BORDER = 3;
constexpr int PANEL_SMALL_CAPTION = 17;
// The floating frame's outer size for a client size.
void float_frame_outer(int client_width, int client_height, int* width, int* height);
// The outer size for a placement (0..4); 0 for other placements.
int panel_size(std::int32_t index, const PANEL* panel, int placement, int* width, int* height);
// The outer floating size placed at the stored floating position.
int panel_float_rect(std::int32_t panel, plat::UiRect* rect);

void panel_set_bits(std::int32_t panel, std::uint16_t bits, int clear);
void panel_open_default(std::int32_t panel);  // marks it
void panels_set_bits(std::uint16_t bits, int clear);

// --- Layout ---

// Lays out the current kind's panels: bands 0..3 and the floating row of the
// dock table (rows up to 30 entries; a further panel stays unplaced and
// hidden); windows made as needed; a changed band thickness (or the flag)
// lays out the frame again, else the docked panels move to their entries.
// 0 when a panel's window cannot be made or its handler refuses request 10.
int panels_rebuild(int band_changed);
int panels_rebuild_all();
// Moves each placed panel of bands 0..3 into its row entry's rectangle.
void panels_move_docked();
// Hides the current kind's entries of marked panels and rebuilds.
int panels_apply_menus();
// Shows the marked panels (at the placement when 0..4), appending entries
// where they have none, and rebuilds.
int panels_apply_layout(int placement);
int panel_show_at(std::int32_t panel, int placement);
// Handler request 6, or the button strip's states refreshed.
void panels_refresh_all();
void panels_close_frames();
void panels_show_floating(int show);
// 1 when the screen point lies outside the MDI client area or over a floating panel.
int panels_point_blocked(int x, int y);

// Where a floating panel without a position of its own opens: from (80, 80)
// down the diagonal by 20 until no panel with its own position (the points
// given) lies closer than 20 in x or in y.
void panel_float_start(const plat::UiRect* taken, int count, int* x, int* y);

// --- Walks (each stops at a 0 answer and answers 0 then) ---

using PanelWalkFn = int (*)(std::int32_t index, PANEL* panel, void* user);
int panels_walk(PanelWalkFn fn, void* user);
using DockWalkFn = int (*)(std::int32_t entry_index, DOCK_ENTRY* entry, std::int32_t panel_index, PANEL* panel,
                           void* object, void* user);
int kind_walk_docks(std::int32_t kind, DockWalkFn fn, void* object, void* user);
int current_kind_walk_docks(DockWalkFn fn, void* user);
using BandWalkFn = int (*)(DOCK_ENTRY* entry, PANEL* panel, DOCK_ROW_ENTRY* row_entry, void* user);
int band_walk(int band, BandWalkFn fn, void* user);
// Every item of the panel's menu, its index from the menu item's data (0 fails).
using PanelMenuWalkFn = int (*)(std::int32_t item_index, PANEL_ITEM* item, void* user);
int panel_menu_walk(std::int32_t panel, PanelMenuWalkFn fn, void* user);

// --- The panels' windows ---

// What the layout asks of the panels' windows (the toolbar windows fill the
// slots, panel_hooks_install of frame/panels/panel_hooks.h): make a panel's
// window once, place it docked (0..3, into the parent at that rectangle) or
// floating (4, at that outer rectangle), hide it, refresh its states, make it
// anew after its options changed, and the toolbar control of a window. Empty:
// no window is made (the rebuild fails) and nothing is placed.
struct PANEL_WINDOW_CALLS {
  int (*create)(plat::WindowHandle parent, std::intptr_t user, std::int32_t panel);
  int (*place)(std::int32_t panel, int placement, plat::WindowHandle parent, int x, int y, int width, int height);
  void (*hide)(std::int32_t panel);
  int (*refresh)(std::int32_t panel);
  int (*recreate)(std::int32_t panel);
  plat::ToolbarCtl* (*control)(plat::WindowHandle window);
  // The panel's context menu at a mouse position of the frame (the toolbar
  // windows set it when they register); null: none.
  void (*panel_frame_menu)(std::int32_t panel, plat::WindowHandle window, std::intptr_t lparam);
};
extern PANEL_WINDOW_CALLS panel_window_calls;
