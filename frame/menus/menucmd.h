// The menu-command tables: what each 16-bit menu id of the menus, toolbars,
// panels and accelerator keys does (post a command text as if typed, call a
// routine, or forward the message to the active MDI child), with its key,
// status text, images and state hook. Up to 32 tables (menucmd_tables.h); the
// first, mask 0, is always active, the others while the current mode (the
// active window kind's mask) shares a bit with theirs. Items are records of the
// panel item store in their table's list; one shared index, sorted by menu id
// within each table's slice, serves look-ups; each table has its own
// accelerator array.
#pragma once

#include <cstdint>

#include "frame/panels/panel_store.h"
#include "frame/registration/menucmd_tables.h"
#include "platform/ui/keys.h"
#include "platform/ui/ui.h"

// Item flags.
enum : std::uint16_t {
  MC_TEXT = 0x0001,          // picking it posts its command text
  MC_ROUTINE = 0x0002,       // picking it calls its routine
  MC_INDIRECT = 0x0004,      // text: a store text (text_ref); routine: forwarded to the active MDI child
  MC_NOT_OFFERED = 0x0010,   // left out of the action chooser
  MC_CANCEL_FIRST = 0x0020,  // a pick while a command runs cancels it and is carried out afterwards
  MC_NO_AFTER = 0x0040,      // the panels are not refreshed after the routine
  MC_REPEAT = 0x0080,        // after the routine the waiting input request starts again
  MC_DISABLED = 0x0800,      // picks are ignored
};
// Item flags2.
enum : std::uint16_t {
  MC2_USER = 0x0010,         // made by the menu file or the customisation dialogs
  MC2_USER_IMAGES = 0x0020,  // image registrations no longer apply
  MC2_USER_KEY = 0x0040,     // default-key registrations no longer apply
  MC2_STATUS_REF = 0x0080,   // status is a store text handle
  MC2_USER_STATUS = 0x0100,  // status text set by the user
};
// State hook queries and answers (the state word).
enum : int { MENU_QUERY_STATE = 0, MENU_QUERY_CHECK_ITEM = 1, MENU_QUERY_CAPTION = 4, MENU_QUERY_ICON = 5 };
constexpr std::uint16_t MENU_STATE_RADIO = 0x4000;
constexpr std::uint16_t MENU_STATE_ICON = 0x2000;

// A routine item's routine gets the menu id; a forwarding item's routine gets
// the active MDI child (may be null), wParam and lParam.
using MenuForwardFn = void (*)(plat::WindowHandle child, std::uintptr_t wparam, std::intptr_t lparam);

struct MENUCMD_ITEM {
  std::int32_t next, prev;  // the store's links
  std::uint32_t mask;       // of its table
  std::int32_t menu_id;
  std::uint16_t key;        // low byte a virtual key; KEY_ALT, KEY_CTRL, KEY_SHIFT; 0 none
  std::uint16_t flags;
  const void* action;       // MC_TEXT without MC_INDIRECT: the text (not owned); MC_ROUTINE: the routine
  MenuStateHook state_hook;
  std::int32_t status;      // the status text id (the menu id by default), or a store text (MC2_STATUS_REF)
  std::int32_t text_ref;    // MC_TEXT | MC_INDIRECT: the store text of the command
  std::int32_t hook_entry;  // the hook entry that gave the state hook (menu file items); 0 none
  std::int16_t image1, image2;  // store-wide image indices; -1 none
  std::uint16_t flags2;
};

// One accelerator: Windows' ACCEL fields.
enum : std::uint8_t { FVIRTKEY = 0x01, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10 };
struct MENUCMD_ACCEL {
  std::uint8_t fVirt;
  std::uint16_t key;
  std::uint16_t cmd;
};
// A table's accelerators (MENUCMD_TABLE::accel points at one).
struct MENUCMD_ACCEL_TABLE {
  std::int32_t count;
  MENUCMD_ACCEL entries[1];  // count of them
};

// The item record behind a store index; null when it names none.
MENUCMD_ITEM* menucmd_item(std::int32_t index);
// The tables in creation order: count and the n-th (null past the end).
int menucmd_table_count();
MENUCMD_TABLE* menucmd_table_at(int n);

// Adds an item to the table of that mask (none, or a store failure: fatal
// error 401). A hook entry handle above 0 without a hook gives the entry's
// routine; without a status text the status is the menu id.
MENUCMD_ITEM* menucmd_add_item(std::uint32_t mask, std::int32_t menu_id, std::uint16_t key, std::uint16_t flags,
                               std::uint16_t flags2, std::uint16_t hook_entry, MenuStateHook hook,
                               const void* action, const char* status_text);
// flags: low 16 bits the item's flags, high 16 bits its flags2.
MENUCMD_ITEM* menucmd_add_text_item(std::uint32_t mask, std::int32_t menu_id, std::uint32_t flags,
                                    MenuStateHook hook, const void* action);
// The command text becomes a store text (the item a text item with MC_INDIRECT).
void menucmd_bind_text(MENUCMD_ITEM* item, const char* text);
// The status text becomes a store text (MC2_STATUS_REF).
void menucmd_bind_panel_text(MENUCMD_ITEM* item, const char* text);

// Registrations applied by menucmd_apply_registrations: images (each picture n
// of a PANEL_IMAGE list, 0: none) and a default key (a plain typing key gets
// Ctrl+Alt and a notice unless "M.Work.bHK_SingleChar" is on).
std::int32_t menucmd_register_images(std::int32_t menu_id, std::int32_t list_a, std::int32_t index_a,
                                     std::int32_t list_b, std::int32_t index_b);
std::int32_t menucmd_register_default_key(std::int32_t menu_id, std::uint16_t key);
void menucmd_apply_registrations();

// The shared index (and with build_accel the accelerators, the store's menu
// state and the cancel-first marks); rebuild_accel keeps the index and applies
// the typing-key rule to the accelerators (the items' keys stay).
void menucmd_build_index();
void menucmd_build_accel();
void menucmd_rebuild_accel();
void menucmd_free_index();

// The item of the first table (in creation order) active for the mode mask
// (-1: every table) whose index holds the id; null when none.
MENUCMD_ITEM* menucmd_lookup(std::uint32_t mode, std::int32_t menu_id);
// 1 when an accelerator of a table active for the current mode took the key
// (the pick is dispatched as the frame's command); key releases are never taken.
int menucmd_translate_accel(plat::WindowHandle window, const plat::KeyMessage& message);

// Texts, Windows-1251, always terminated; each returns the length written.
// The command text (a routine item: text 6005 with use_default).
int menucmd_item_text(int use_default, const MENUCMD_ITEM* item, char* buffer, int size);
// The status text: a store text or the language text of the status id; empty
// with use_default: 6003 for a user item, else 6004 and the menu id. size is capped at 257.
int menucmd_item_status_text(int use_default, const MENUCMD_ITEM* item, char* buffer, int size);
int menucmd_status_text_by_id(std::uint32_t mode, int use_default, std::int32_t menu_id, char* buffer, int size);
// "Ctrl+F1": at most min(size - 1, 50) characters and the NUL.
int menucmd_key_text(const MENUCMD_ITEM* item, char* buffer, int size);
// 1 when the key's low byte is a typing key.
int accel_key_is_typing(std::uint16_t key);

// Takes a key off the other items of the mask-0 table and of the table of the
// mask before it is given to the menu id (they get MC2_USER_KEY); returns 1.
int menucmd_clear_key(std::uint16_t key, std::int32_t menu_id, std::uint32_t mask);
// Image indices inside [old_first, old_first + old_count) move to the same
// offset of the new range, or become -1 when it is too short (MC2_USER_IMAGES).
void menucmd_remap_images(std::int32_t old_first, std::int32_t old_count, std::int32_t new_first,
                          std::int32_t new_count);
// Enabled text items whose command word's handler is the routine get MC_DISABLED.
void menucmd_disable_by_routine(const void* routine);
// Text items that cancel the running command (';' first, or a command that is
// not transparent) get MC_CANCEL_FIRST; the others lose it.
void menucmd_mark_cancel_items();
// The command number of a command text's first word ('*' macro 37, '#'
// setname 38), or 32767; *semicolon tells whether a ';' came before it.
std::int32_t menucmd_text_command(const char* text, int* semicolon);

// Carries out a pick (the menu id is wParam's low word); 0, or the default
// frame processing's result.
std::intptr_t cmd_dispatch_menu_id(std::uint32_t mode, plat::WindowHandle window, std::uintptr_t wparam,
                                   std::intptr_t lparam);
// Dispatches the pick a cancel-first item deferred, when its window still
// exists; 0 when none waited.
int cmd_dispatch_deferred();

// Fills the frame's menu-command slots with this code.
void menucmd_install_seams();
