// The panel item store: one block array of fixed-size records behind the
// frame's menus, tool panels, window kinds and their docking lists, chained
// into lists by index (core/containers/blist.h), with their texts in an item
// store. Other parts of the frame keep their own record kinds (registrations,
// start-up steps, hook entries, menu-command items) in lists of the same store
// and share its free list.
//
// Every operation reports failure by 0 (or null) and leaves the lists as they
// were up to the step that failed; an index that names no record is a failed
// look-up, never an access. Nothing here shows a message.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "core/containers/vstore.h"
#include "core/containers/blist.h"
#include "frame/panels/menu_tree.h"
#include "frame/panels/resources.h"
#include "platform/ui/ui.h"
#include "scene/undo/undo.h"

// Records hold native pointers, so a record takes more than the 80 bytes of
// the 32-bit layout; every kind fits this size.
constexpr int PANEL_REC_SIZE = 128;
constexpr int PANEL_TEXT_MAX = 256;    // characters a stored text keeps
constexpr int PANEL_TEXT_BUFFER = 257; // the largest buffer a read fills

enum PanelList : int {
  PANEL_LIST_TOP,            // root items, in creation order
  PANEL_LIST_DETACHED,       // roots held apart (menu editor, menu file)
  PANEL_LIST_FREE,           // released records of every kind
  PANEL_LIST_PANELS,
  PANEL_LIST_IMAGES,
  PANEL_LIST_WINDOW_KINDS,
  PANEL_LIST_HOOKS,
  PANEL_LIST_STEPS,          // start-up steps
  PANEL_LIST_REGISTRATIONS,  // registration entries not yet applied
  PANEL_LIST_SUBPANELS,
  PANEL_LIST_UNDO_KINDS,
  PANEL_LIST_REPORT_WINDOWS,
  PANEL_LIST_VALUE_LISTS,
  PANEL_LIST_CALC_EDITS,
  PANEL_LIST_SPARE_1,
  PANEL_LIST_SPARE_2,
  PANEL_LIST_SPARE_3,
  PANEL_LIST_COUNT,
};
// Registration entries move here once their stage has applied them.
constexpr PanelList PANEL_LIST_CONSUMED = PANEL_LIST_SPARE_1;

// Flags of a PANEL_ITEM.
enum : std::uint16_t {
  PI_COMMAND = 0x0001,
  PI_SUBMENU = 0x0002,
  PI_SEPARATOR = 0x0004,
  PI_INCLUDE = 0x0008,     // its label names the item whose children stand in its place
  PI_DISABLED = 0x0010,
  PI_CHECKED = 0x0040,
  PI_PRESSED = 0x0080,
  PI_OPTION_A = 0x0100,    // stays pressed while its command runs
  PI_WINDOW_LIST = 0x0200, // receives the window list; never found by name
  PI_OWN_IMAGES = 0x0400,  // keeps its images when images are refreshed
  PI_SUBMENU_OPEN = 0x0800,
  PI_OPTION_F = 0x1000,
  PI_GUARD = 0x8000,       // its children are being expanded
  PI_KIND_MASK = PI_COMMAND | PI_SUBMENU | PI_SEPARATOR | PI_INCLUDE,
};

// A node of a menu or panel tree.
struct PANEL_ITEM {
  std::int32_t next, prev;
  std::int32_t parent;  // 0 for a root
  std::int32_t source;  // the item this one was copied from
  BLIST_HEAD children;
  std::int32_t name;    // text handles; 0 none
  std::int32_t label;
  std::uint16_t flags;
  std::int16_t image, image2;  // shared image list indices, -1 none
  std::int32_t tip;
  std::int32_t command, command2;
  std::int32_t panel;   // a root: the PANEL whose contents it is
};

// A flattened item of a panel's drop-down or sub-panel menu.
struct MENU_ENTRY {
  std::int32_t next, prev;
  std::int32_t key;
  BLIST_HEAD children;
  PANEL_ITEM* item;  // null for the closing separator
  std::int16_t depth;
  std::uint16_t flags;
};

// A tool panel's callback: answers numbered requests.
using PanelHandler = std::intptr_t (*)(std::int32_t panel, int request, std::intptr_t a, std::intptr_t b);

struct PANEL {
  std::int32_t next, prev;
  std::int32_t root;  // 0 for a panel its handler draws
  std::uint16_t placement;  // low four bits 0..4; display options above
  std::uint16_t style;      // contents bits; 0x0010 << p forbids placement p
  PanelHandler handler;
  HMENU menu;
  plat::WindowHandle window, window2, frame;
  void* block;  // released with the panel
  std::int16_t state[2];
  std::int16_t x, y;
  std::int16_t band_h_width, band_h_height;
  std::int16_t band_v_width, band_v_height;
  std::int16_t float_width, float_height;
  std::int16_t rows;
  std::int16_t number;
  std::int32_t spare;
  void* automation;  // the panel's automation object, made on first request; not owned
};

// A status bar item of a window kind: draws into its cell.
using StatusDrawFn = int (*)(std::int32_t item, void* device, const plat::UiRect* cell, int force);
struct STATUS_ITEM {
  std::int32_t next, prev;
  std::int32_t width;
  std::int32_t command_left, command_right;
  std::int32_t tip;  // text handle
  std::int16_t zero;
  StatusDrawFn draw;
};

// One kind of MDI child window and its panel layout.
struct WINDOW_KIND {
  std::int32_t next, prev;
  std::int32_t class_name, menu_name, subpanel_name, caption;  // text handles
  HMENU menu_bar;
  HMENU window_popup;  // inside menu_bar; not owned
  void* icon;          // the language library's PNG bytes; not owned
  std::int32_t icon_size;
  std::uint32_t mode;  // the menu-command table's mask
  plat::WindowHandle active;
  BLIST_HEAD docks;
  BLIST_HEAD entries;
  BLIST_HEAD status_items;
};

struct DOCK_ENTRY {
  std::int32_t next, prev;
  std::int32_t panel;
  std::int32_t placement;
  std::int32_t home;
  std::uint16_t flags;  // 0x2000 hidden
};

struct PANEL_IMAGE {
  std::int32_t next, prev;
  const RES_MODULE* module;
  const char* name;  // the caller's text, not copied
  std::int32_t count;
  std::int32_t first;
  std::int32_t zero[4];
};

struct SUBPANEL {
  std::int32_t next, prev;
  plat::WindowHandle window;
  PanelHandler handler;
  std::uint16_t flags;
};

// A menu state hook: answers a query about a menu id (query 0: the state
// word, 0x0100 checked, 0x0200 disabled); 1 when it answered.
using MenuStateHook = int (*)(int query, std::int32_t menu_id, std::uint16_t* state, std::intptr_t a,
                              std::intptr_t b);
constexpr std::uint16_t MENU_STATE_CHECKED = 0x0100;
constexpr std::uint16_t MENU_STATE_DISABLED = 0x0200;
struct HOOK_ENTRY {
  std::int32_t next, prev;
  std::int32_t hook_id;  // a text id
  MenuStateHook hook;
};

using StartupStepFn = int (*)();
struct STARTUP_STEP {
  std::int32_t next, prev;
  std::int32_t text_id;  // shown once the step has run
  StartupStepFn step;    // null: nothing to run
};

struct REG_ENTRY {
  std::int32_t next, prev;
  std::int32_t kind;
  std::int32_t first, last;
  std::int32_t id;
  void* table;
  std::int32_t count;
  std::int16_t value1, value2;
  std::uint8_t holder;
};

struct UNDO_KIND {
  std::int32_t next, prev;
  std::int32_t key;
  std::int32_t max_size;
  std::intptr_t value;
  UndoKindHandler handler;
};

// An entry of a band's row (the band layout of frame/window/dock_bars.h):
// its dock entry, its length along the band and thickness across it, and
// where the layout put it: the first rectangle in the band's client pixels
// (left..bottom), the place along the band, the row's offset across it, its
// index in the row and the row; the first entry of a later row also gets
// the free tail of the row before it as a second rectangle (rects 2).
struct DOCK_ROW_ENTRY {
  std::int32_t dock;
  std::int16_t zero;
  std::int16_t length, thickness;
  std::int32_t zero2;
  std::int32_t left, top, right, bottom;
  std::int32_t position, row_offset;
  std::int16_t row_index, row;
  plat::UiRect second;
  std::int16_t rects;
};
constexpr int DOCK_ROW_MAX = 30;
// A band (rows 0..3; row 4 the floating panels, 5 the one being dragged):
// its window, its screen origin, its length along the frame as last laid
// out, its thickness, its rectangle in the frame's client area and the drop
// strip along the inner edge of what it leaves.
struct DOCK_ROW {
  plat::WindowHandle window;
  std::int32_t origin_x, origin_y;
  std::int16_t thickness_arg;
  std::int16_t thickness;
  DOCK_ROW_ENTRY entries[DOCK_ROW_MAX];
  std::int16_t count;
  plat::UiRect rect;
  plat::UiRect drop;
};

// A menu-command table: its items come with the menu-command tables' own code.
constexpr int MENUCMD_MAX_TABLES = 32;
struct MENUCMD_TABLE {
  std::uint32_t mask;
  std::int32_t name_id;
  BLIST_HEAD items;
  std::int32_t index_count;
  std::int32_t key_count;
  void* accel;
  void** index;
};

struct PANEL_STORE {
  DOCK_ROW docks[6];  // top, bottom, left, right, floating, dragging
  DOCK_ROW docks_saved[6];
  plat::UiRect layout_rects[20];
  MENUCMD_TABLE tables[MENUCMD_MAX_TABLES];
  std::int32_t table_count;
  BARR records;
  std::int16_t record_size;
  BARR menu_file_a, menu_file_b;
  VSTORE texts;
  BLIST_HEAD lists[PANEL_LIST_COUNT];
  char buffers[5][261];
};

// Null until start-up creates it.
extern PANEL_STORE* panel_store;

// Creates the store (once; 1 when it exists): empty lists, menu-command table
// slot 0 = {mask 0, text 6001}.
int panel_store_init();
// Releases every record's menus, the records and texts, the image list and the
// menu-command tables, and empties the lists (the undo kinds' list is its owner's).
void panel_store_reset();
// Resets and releases the store.
void panel_store_free();

BLIST_HEAD* panel_list(PanelList list);
// A record's storage; null when index names none. Inline: every list walk of
// the panels and their layout reaches records through it. The records' size is
// fixed, so the block and the place in it come from a constant divisor (a
// shift) where barr_at divides by the array's field, a hardware division that
// was most of a layout pass.
inline void* panel_item_at(std::int32_t index) {
  constexpr std::int32_t kPerBlock = BARR_BLOCK_SIZE / PANEL_REC_SIZE;
  if (!panel_store || index < 1 || index > panel_store->records.count) return nullptr;
  const BARR& a = panel_store->records;
  const std::int32_t n = (index - 1) / kPerBlock;
  void* block = n < BARR_HEADER_BLOCKS ? a.blocks[n] : a.overflow ? a.overflow[n - BARR_HEADER_BLOCKS] : nullptr;
  return static_cast<std::uint8_t*>(block) + (index - 1) % kPerBlock * PANEL_REC_SIZE;
}
template <typename T>
T* panel_rec(std::int32_t index) {
  return static_cast<T*>(panel_item_at(index));
}
// A zero record (from the free list, or new) before `before` (0: at the end) of
// a list; its storage, and its index in *out (may be null).
void* panel_item_add(BLIST_HEAD* head, std::int32_t before, std::int32_t* out);
// Unlinks a record and appends it to the free list.
int panel_item_free(BLIST_HEAD* head, std::int32_t index);
// The first 32-bit field after the links (a PANEL's root); 0 when none.
std::int32_t panel_item_command_id(std::int32_t index);

// Texts: at most PANEL_TEXT_MAX characters; handle 0 is the empty text.
// Copies into buf (size cut to PANEL_TEXT_BUFFER, always terminated); its length.
int panel_item_text(std::int32_t handle, char* buf, int size);
// Stores a text in a field: an unchanged text keeps its entry; an empty one
// stores 0. 0 only when the text store cannot take it.
int panel_text_set(std::int32_t* field, const char* text);
// Releases a field's text and clears the field.
void panel_text_clear(std::int32_t* field);
