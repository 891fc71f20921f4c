// Trees of panel items: menus and panel contents in the panel item store. A
// tree comes from a menu (its texts carry names, options and tips), goes back
// into a menu, is copied, deleted and flattened into the entry lists of the
// sub-panel menus. Items are named by their index; parent 0 is the top list.
//
// Menu text grammar, read in this order: text after a tab is dropped; groups
// "{letters}" at the front set options ('a' stays pressed, 'w' takes the window
// list, 'f' option f, 'r' merge the submenu into one item, 'p' promote its first
// item); "[name]" at the front names the item; "<label>" keeps only the label;
// "label|tip" gives a tip. An item with id 0 or -1 includes the children of
// the item its label names.
#pragma once

#include <cstdint>

#include "frame/panels/menu_tree.h"
#include "frame/panels/panel_store.h"

PANEL_ITEM* panel_item(std::int32_t index);
// The children of an item, or the top list for 0; null when the item is missing.
BLIST_HEAD* panel_children(std::int32_t parent);
int panel_item_name(std::int32_t item, char* buf, int size);

// The first child whose name equals the text without regard to case, skipping
// items that take the window list; 0 when none.
std::int32_t panel_find_child_by_text(const char* name, std::int32_t parent);
// "New1", "New2", ...: the first that no child of the parent has (buf: 16 bytes).
void panel_item_new_name(char* buf, std::int32_t parent);

// A root (flag 0x0010) with name and label as the parent's last child; 0 when
// the name is taken there.
std::int32_t panel_item_add_root(const char* name, const char* label, std::int32_t parent);
// An empty child (flags 0, images -1); its storage, index in *out.
PANEL_ITEM* panel_item_add_child(std::int32_t parent, std::int32_t* out);
// A command item (flags 1, images -1) after the item, or after its last
// sibling; the item must have a parent.
PANEL_ITEM* panel_item_insert_after(std::int32_t item, int at_end, std::int32_t* out);
// A record whose fields after the links are the template's.
void* panel_item_put(BLIST_HEAD* head, const void* record, std::int32_t before, std::int32_t* out);

// The item, its subtree and its texts, from its parent or the top list.
int panel_item_delete(std::int32_t item);
// As delete, for an item with a parent, whose submenu parent left empty becomes
// a command item. A root loses its children and texts, and the call fails.
int panel_item_remove(std::int32_t item);
int panel_item_clear(std::int32_t item);            // every child with panel_item_remove
int panel_item_delete_children(std::int32_t item);  // every child with panel_item_delete
// Deletes the children of an item of the detached list and frees it.
int panel_item_move_to_free(std::int32_t item);
// The item and its subtree under a new parent (a name taken there becomes
// New1, New2, ...); the copy's index, 0 on failure (nothing left behind).
std::int32_t panel_item_copy_tree(std::int32_t source, std::int32_t new_parent);
// Visits the subtree after its children; 0 when a visit answers 0.
int panel_item_walk(std::int32_t item, int (*visit)(std::int32_t item, void* user), void* user);
// Every item's images from the menu-command item of its command.
int panel_items_refresh_images();

// The items of a menu under a parent; 0 when a child cannot be added.
int panel_items_from_menu(std::int32_t parent, HMENU menu);
// A root from a module's menu resource (named by resource, else by name); 0
// when there is none, the name is taken or the menu cannot be converted.
std::int32_t panel_items_load_menu(const char* name, const char* resource, const char* label, std::int32_t parent,
                                   const RES_MODULE* module);
// A root with a command item per window kind: "&1)" + text 6092 + its caption,
// commands first_command + its position. 0 with more than 49 kinds.
std::int32_t panel_items_window_list(const char* name, const char* label, std::int32_t first_command,
                                     std::int32_t parent);

// Content flags of menus built from items.
enum : int { PANEL_HAS_LABEL = 1, PANEL_HAS_IMAGE = 2, PANEL_HAS_TIP = 4, PANEL_HAS_SUBMENU = 8 };
// Appends a menu item per item of the list; the number appended. The popup of
// an item taking the window list goes to *popup. Flags only when flags is given.
int panel_items_to_menu(HMENU menu, HMENU* popup, int* flags, int depth, std::int32_t include_parent,
                        const BLIST_HEAD* list);
// A menu bar of the item's children; null when it would be empty.
HMENU panel_menu_create(std::int32_t item, HMENU* popup, int* flags, std::int32_t include_parent);
HMENU panel_menu_by_name(const char* name, HMENU* popup, int* flags, std::int32_t parent);

// The entry list of a sub-panel menu from an item's children; 0 (and the list
// emptied) when nothing came of them.
int panel_item_attach_menu(BLIST_HEAD* entries, std::int32_t item);
// One entry per item (separators skipped, includes expanded in place, a
// submenu's children into its entry's own list), with a closing separator
// entry when close is set; the number of entries made.
int menu_entries_build(BLIST_HEAD* entries, std::int32_t key, int depth, std::int32_t include_parent,
                       const BLIST_HEAD* items, int close);
// Frees an entry list with the lists of its entries.
void menu_entries_free(BLIST_HEAD* entries);

// The shared image list index of picture n of a PANEL_IMAGE, or -1.
std::int32_t panel_image_index(std::int32_t image_record, std::int32_t n);
