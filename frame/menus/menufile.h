// The menu file: the user's button images, own menu items, changes to built-in
// items (status texts, keys, images) and the panel definitions, kept from one
// run to the next. Read in two steps while registration is open (sections 1
// to 4 before the command index is built, the panels after the named menus
// exist), written when the menu editor or the customisation commands save.
//
// Its place: $XDG_CONFIG_HOME/Vorn/Ordel/Ordel.jmn, read from the program's
// folder while the user has none; always written to the user's.
#pragma once

#include <cstdint>
#include <string>

#include "frame/menus/menufile_format.h"
#include "platform/ui/bmp_read.h"

constexpr std::int32_t MENUFILE_USER_ID_FIRST = 18000;
constexpr std::int32_t MENUFILE_USER_ID_LAST = 19900;

// The next id for a user menu item or sub-menu (18000 at start).
std::int32_t menufile_next_user_id_value();
// Takes that id for a new item (the next one follows it); 0 once the ids up
// to MENUFILE_USER_ID_LAST are used.
std::int32_t menufile_take_user_id();
// The file's state back to the one at start: no file read, ids from the first.
void menufile_state_reset();

// The path (UTF-8) into *out: with check, the first of the user's file and
// the program folder's that exists (0 when neither does); without, the user's.
int menufile_path(int check, std::string* out);
// Another place for the file (the menu editor's saving); empty: back to the usual.
void menufile_set_path(const std::string& utf8_path);

// Reads sections 1 to 4 into the image lists and the menu-command tables; the
// position where the panels start, or -1 (no file: silently; a damaged or
// unsupported one: a notice is queued, and what was read before stays).
int menufile_load();
// Reads the panels from that position and puts them in place of the built-in
// panels of the same names; 1 on success, 0 otherwise.
int menufile_load_panels(int position);
// Writes the whole file (empty path: its place) through a temporary file, so a
// failed write keeps the old file; 1 on success.
int menufile_save(const std::string& utf8_path = {});
// The file's contents as the tables and panels hold them now.
MF_CONTENTS menufile_collect();

// Lets the user choose a bitmap file for a new image list and checks it (a
// 16 x 15 strip); the file's bytes and path, false when cancelled or refused
// (refusals are shown in a box).
bool menufile_pick_bitmap(std::string& utf8_path, std::string& bytes);
// A new image list kept in the menu file (the next id) from a bitmap file's
// bytes, inserted before the position-th list (past the end: last); its
// pictures join the shared image list. Its record, 0 on failure.
std::int32_t menufile_add_image_list(const std::string& bytes, int position);
// Forgets a list's stored bytes and releases its record.
void menufile_remove_image_list(std::int32_t list);
// The image list whose range holds a store-wide picture index; 0 for none.
std::int32_t image_list_of_index(std::int32_t index);
// A list's name (a list of the menu file has none); its length.
int image_list_name(std::int32_t list, char* buffer, int size);
// The id, stored bytes and file number of an image list (0 when none).
std::int32_t image_list_file_id(std::int32_t list);

// Fills the frame's menu-file slots.
void menufile_install_seams();
