// Interface registration: at start-up the core and the module describe the
// frame's interface (window classes and kinds, menus, panels, images, hook
// entries, start-up steps, undo change kinds, sub-panels) through these calls,
// each writing records of the panel item store. All of them do nothing and
// answer 0 (or null) while registration is closed (the gate of
// frame/panels/reg_gate.h); a registration whose record cannot be stored,
// whose image cannot be loaded or whose placement the panel does not allow
// ends the program (fatal error 401), so they return only on success. Texts
// are Windows-1251.
#pragma once

#include <cstdint>

#include "frame/panels/panel_store.h"
#include "frame/panels/reg_gate.h"

// A window class: name, class style and what the frame's toolkit needs of it.
struct WINDOW_CLASS {
  const char* name;
  unsigned style;
  const char* icon;      // a named icon of the language library; null none
  int extra_bytes;
  bool panel_brush;      // the panel background, else none
  bool cursor;           // the standard cursor, else none
  const char* menu;      // a named menu; null none
};
// Whether a class of that name was registered; forgetting them all (shutdown).
int ui_class_registered(const char* name);
void ui_classes_free();

// Opens registration, registers the core's system attributes and then the
// module's interface (hook slot 13). 0 when registration was closed meanwhile;
// else the flag goes back to what it was, and 1.
int ui_registration_phase();
// The attribute part of that phase again (the system attributes, then the
// furniture module's through its hook): a new scene has emptied the table.
void ui_register_attribute_keys();
// The frame's window classes and the four MDI window kinds; 0 when one fails.
int ui_register_classes();
// Registers the class and appends a WINDOW_KIND; its index, 0 when the class
// cannot be registered.
std::int32_t ui_register_window_kind(const WINDOW_CLASS& window_class, int caption_id);
void ui_set_kind_texts(std::int32_t kind, const char* menu_name, const char* subpanel_name);
void ui_set_kind_mode(std::int32_t kind, std::uint32_t mode);
// A status bar item of a kind (at most 20).
std::int32_t ui_register_kind_extra(std::int32_t kind, int width, std::int32_t command_left,
                                    std::int32_t command_right, int tip_id, StatusDrawFn draw);
// A dock entry of a kind for a panel, at a placement the panel allows.
std::int32_t ui_register_dock_entry(std::int32_t kind, std::int32_t panel, int placement);
// A module's bitmap strip into the shared image list; the PANEL_IMAGE's index.
std::int32_t panel_add_image(const RES_MODULE* module, const char* bitmap_name);
std::int32_t ui_register_hook_entry(std::int32_t hook_id, MenuStateHook hook);
// Appends a start-up step {4132, step} after giving the last step text_id.
int ui_register_startup_step(std::int32_t text_id, StartupStepFn step);
// The top item of that name replaced by the language library's menu of that name.
std::int32_t ui_register_menu(const char* name, int label_id);
// The same; a missing menu gives an empty root. The root is marked optional (0x0080).
std::int32_t ui_register_menu_optional(const char* name, int label_id);
// A panel of items from a menu resource; 0 quietly for an empty resource name.
std::int32_t ui_register_item_panel(const char* name, const char* resource, int label_id, int placement,
                                    std::uint16_t style);
// Whether a panel whose style word is that may take placement 0..4.
bool panel_placement_allowed(std::uint16_t style, int placement);
std::int32_t ui_register_handler_panel(int placement, std::uint16_t style, PanelHandler handler);
// With flag 4 the sub-panel becomes the service panel's current one.
std::int32_t ui_register_subpanel(std::uint16_t flags, PanelHandler handler);
std::int32_t ui_current_subpanel_value();
// Close, minimise and restore commands of each window kind (at most
// FRAME_WINDOW_KINDS_MAX).
int ui_register_window_commands();
// The three window-list menus "StdCloseWindowByType", "StdMinWindowByType",
// "StdRestoreWindowByType", made anew.
int ui_register_window_lists();
// A named attribute definition (name at most 12 characters, title at most 30).
int panel_add_number_item(const char* name, int title_id, int type, double value_a, double value_b, int flags,
                          const void* default_value);
// A change kind of the undo journal {code, data size, redraw flags, handler}:
// kept in the store and handed to the journal.
std::int32_t ui_register_undo_kind(std::int32_t key, std::int32_t max_size, std::intptr_t value,
                                   UndoKindHandler handler);
// The largest registered maximum size; reset back to 0.
std::int32_t ui_undo_kind_max_size_value();
void ui_undo_kind_max_size_reset();
// The core's command tables of the four window kinds and its hook entries.
int ui_register_core_tables();

// Document types: the entries of every kind-6 registration, gathered in
// registration order into one list that the file dialogs search.
struct DOC_TYPE_ENTRY {
  const char* extension;  // with its full stop
  std::int32_t file_kind;
  std::int32_t text_id;
};
int ui_collect_document_types();
void ui_free_document_types();
const DOC_TYPE_ENTRY* const* ui_document_types(std::int32_t* count);
