// The core's own rows of the menu-command tables: the routine items of the
// always-active table, its text items (the command texts every menu, toolbar
// and panel refers to by id), the forwarding items of the menu editor, text
// editor and report preview tables, the developer items, and the default keys;
// with the state hooks and routines behind them.
#pragma once

#include <cstdint>

#include "frame/panels/panel_store.h"

// Registers the rows in their order: routine items, text items, the mode
// tables' items, then the developer items when developer mode is on.
void menuid_register_tables();
// The default keys (Ctrl+Q on 1300, F1 on 1332, ...).
void menuid_register_default_keys();
// Fills the frame's slots for the two above.
void menuid_install_seams();

// The state hooks the rows name: the hook entries 6017-6021 by their ids, and
// the hooks below.
enum MenuIdHook : std::uint8_t {
  H_NONE, H_NO_OBJECTS, H_UNDER_TWO, H_UNCHANGED, H_NO_CAMERA, H_NO_BLOCKS,
  H_VIEW, H_RENDER, H_PREPARED, H_COLOUR, H_LIGHT, H_WINDOW_LIST, H_PANEL_VIEW,
  H_EDITOR, H_PREVIEW, H_TEXT_EDITOR,
};
// The routine of a hook (H_NONE: null).
MenuStateHook menuid_hook(MenuIdHook hook);

// One row of the text items: menu id, command text, flags, hook.
struct MENUID_TEXT_ROW {
  std::int32_t id;
  const char* text;
  std::uint16_t flags;
  MenuIdHook hook;
};
// The text items in registration order (count in *count).
const MENUID_TEXT_ROW* menuid_text_rows(int* count);

// The default keys in registration order: menu id and key text ("Ctrl+Q").
struct MENUID_KEY_ROW {
  std::int32_t id;
  const char* key;
};
const MENUID_KEY_ROW* menuid_default_keys(int* count);

// Whether the menu id is one the frame handles itself without an item (MDI
// children 1000-1009, the recent files, the user menu).
bool menuid_is_frame_id(std::int32_t menu_id);

// The routines of the view menu (1307-1383), the panel view ids (1350-1364)
// and the customisation ids (1340-1342); any other id does nothing.
void menuid_view_routine(std::uint32_t menu_id);
void menuid_panel_view_routine(std::uint32_t menu_id);
void menuid_customise_routine(std::uint32_t menu_id);

// The state hooks (query, menu id, state word, extra arguments); 1 when answered.
int menuid_view_hook(int query, std::int32_t menu_id, std::uint16_t* state, std::intptr_t a, std::intptr_t b);
int menuid_render_hook(int query, std::int32_t menu_id, std::uint16_t* state, std::intptr_t a, std::intptr_t b);
int menuid_prepared_hook(int query, std::int32_t menu_id, std::uint16_t* state, std::intptr_t a, std::intptr_t b);
int menuid_colour_hook(int query, std::int32_t menu_id, std::uint16_t* state, std::intptr_t a, std::intptr_t b);
int light_menu_state(int query, std::int32_t menu_id, std::uint16_t* state, std::intptr_t a, std::intptr_t b);

// The switches these routines keep: the visibility box (1316, on at start),
// the display switch (1364) and the panel whose context menu was opened last
// (0: none; the panel view routines take it).
int menuid_visbox_on_value();
std::int32_t menuid_context_panel_value();
void menuid_set_context_panel(std::int32_t panel);
