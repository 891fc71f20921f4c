// The actions the customisation dialogs work on: the items of the
// menu-command tables, grouped by table (a group's id is its table's mask,
// its caption the table's name text; the group at index 1 holds the user's
// own actions), and what the action chooser and editor do with them. An
// action's key is a virtual-key code with the modifiers in its high byte.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frame/menus/menucmd.h"
#include "settings/dialogs/customise.h"
#include "platform/ui/ui.h"

constexpr int MENU_USER_GROUP = 1;

// The groups: their number, a group's id and caption text id (0 past the end).
int menu_group_count();
std::uint32_t menu_group_id(int group);
std::int32_t menu_group_caption(int group);
// The group index of an action; -1 when its table is gone.
int menu_group_of(const MENUCMD_ITEM* action);
// A group's actions that the chooser lists in that tab: with a command
// number, not left out of the chooser, and user actions or the others.
std::vector<MENUCMD_ITEM*> menu_group_actions(int group, bool user_tab);
// The first action of that command number in the tables' order; null when none.
MENUCMD_ITEM* menu_action_find(std::int32_t number);

// An action as the editor changes it: a copy, written back by menu_action_store.
struct MENU_ACTION {
  std::int32_t number = 0;
  int group = MENU_USER_GROUP;
  std::uint16_t key = 0;
  std::string caption;       // the own caption; empty: the caption text id (the command number)
  std::string command;       // user actions
  std::int32_t panel = 0;    // the hook entry whose state the action takes; 0 none
  std::int16_t image1 = -1, image2 = -1;
  std::uint16_t flags2 = MC2_USER;
};
// The copy the action editor has open, which a replaced strip's pictures
// reach too; null while the editor is closed.
extern MENU_ACTION* menu_action_in_editor;
// The copy of an existing action.
MENU_ACTION menu_action_copy(const MENUCMD_ITEM* action);
// A new user action of the group: the next user command number (0 when none is left).
MENU_ACTION menu_action_new(int group);
// The caption the chooser and editor show: the own caption, else the text of
// the caption id.
std::string menu_action_caption(const MENUCMD_ITEM* action);
std::string menu_action_command(const MENUCMD_ITEM* action);
// The command as the chooser shows it: a routine's is text 6005.
std::string menu_action_command_shown(const MENUCMD_ITEM* action);
// The key's text ("Ctrl+S"), empty for none.
std::string menu_action_key_text(std::uint16_t key);

// Writes the copy into the store: a new action (`existing` null) is added to
// its group, an existing one updated; a changed key is taken from every other
// action of the same group and of the groups with id 0 first. The command
// index and accelerators are rebuilt. The stored action; null when a new
// action has no command number.
MENUCMD_ITEM* menu_action_store(const MENU_ACTION& action, MENUCMD_ITEM* existing);

// One import value: the caption before '#', the command after it (";" when
// there is no '#'). False for an empty value.
bool menu_import_value(const std::string& value, std::string* caption, std::string* command);
// The values of a user-actions file: the count under text 4909 in section
// text 4908, then "Item0" up to "Item<count>" (never more than the section's
// keys), empty ones skipped.
std::vector<std::string> menu_import_values(const std::string& utf8_path);
// Adds the values as new user actions of group 1; the number added.
int menu_import_add(const std::vector<std::string>& values);

// The action chooser ("SELECT_ACTION"): opens on the action of *number (the
// one chosen last while the program runs when number is null) and writes the
// chosen command number back on OK. 1 on OK, 0 on Cancel. Its size and column
// widths are kept in "ActsMap" on OK and Cancel alike. `changed` (may be null)
// tells whether actions were made, edited or imported meanwhile.
int menu_action_select(std::int32_t* number, bool* changed = nullptr);
// The action editor ("EDIT_ACTION") for an existing action, or for a new user
// action of the group when action is null. 1 when the action was stored.
int menu_action_edit(plat::WindowHandle owner, MENUCMD_ITEM* action, int group);
// Asks for a user-actions file (the last one's folder, else the program's),
// lists what it holds for the user to accept, and adds the actions; the number added.
int menu_actions_import_dialog(plat::WindowHandle owner);
// The chooser's column widths for the layout record and list width: stored
// widths (the defaults 250, 100 and 200 where none is stored), the third
// taking what the first two leave when that is above 50.
void menu_chooser_columns(const ACTS_MAP& map, int list_width, int out[3]);

// The image chooser ("SELECT_IMAGE"): standard or user pictures of the shared
// list, by tab (the last tab chosen at first); on OK *index takes the chosen
// picture and the answer is 1; Cancel gives 0 and leaves it.
int menu_select_image(plat::WindowHandle owner, int* index);
// The user images dialog ("USER_IMAGES"): user strips added from bitmap files,
// replaced by another file or removed; OK moves the actions' pictures of a
// replaced strip to the same places of its replacement (none past its end, or
// for a removed strip) and closes the strips given up; Cancel closes the
// strips added meanwhile. 1 when the changes were kept.
int menu_user_images_dialog(plat::WindowHandle owner);

// What the user images dialog holds while it is open: the strips added, and
// for each strip given up the strip replacing it (itself when removed).
struct USER_STRIPS {
  std::vector<std::int32_t> added;
  std::vector<std::pair<std::int32_t, std::int32_t>> marks;
};
// The user strips that have pictures and are not given up, in list order.
std::vector<std::int32_t> user_strips_listed(const USER_STRIPS& s);
// A new strip in place of `strip` (which, when itself a pending replacement,
// is closed first and the strip it was to replace takes the new one); `with`
// 0 (or the strip itself) removes it. 
void user_strips_mark(USER_STRIPS& s, std::int32_t strip, std::int32_t with);
// OK: the actions' pictures moved and the strips given up closed; Cancel:
// the added strips closed. Either leaves no marks.
void user_strips_apply(USER_STRIPS& s);
void user_strips_roll_back(USER_STRIPS& s);

// Fills the frame's customisation slot (menu command 1341 runs the user images
// dialog, 1342 the action chooser; 1 when the tables changed) and the menu
// editor's choosers of a picture and an action.
void customise_install();
