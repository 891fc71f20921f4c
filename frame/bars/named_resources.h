// The frame's named resources: fonts, cursors, context menus, the toolbar
// bitmaps and their image registrations, and the named menus, panels, dock
// entries and status items of the window kinds, loaded or registered by name
// from the language library at start-up.
#pragma once

#include <cstdint>

#include "frame/bars/bars_state.h"
#include "frame/panels/menu_tree.h"
#include "platform/ui/ui.h"

constexpr int NAMED_IMAGE_REGISTRATIONS = 178;

// The names, in loading order.
extern const char* const named_bitmap_names[NAMED_BITMAP_COUNT];
extern const char* const named_cursor_names[NAMED_CURSOR_COUNT];
extern const char* const named_edge_cursor_names[NAMED_EDGE_CURSORS];  // null for the centre

// The small font: "Small Fonts" of 9 pixels, Cyrillic, variable pitch.
plat::LogFont ui_small_font_description();
void ui_make_small_font();
void ui_load_fonts_cursors();
void ui_load_bitmaps();
void ui_register_named_resources();
// Releases the fonts and the context menus (cursors live with the process).
void ui_free_named_resources();
// The PANEL_IMAGE index of a named bitmap; 0 when it is not loaded.
std::int32_t named_bitmap(const char* name);
// Fills the frame's resource slots with this code.
void named_resources_install_seams();
