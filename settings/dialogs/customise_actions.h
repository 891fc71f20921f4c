// The actions the customisation dialogs work on: the items of the
// menu-command tables, grouped by table (a group's id is its table's mask,
// its caption the table's name text; the group at index 1 holds the user's
// own actions), and what the action chooser and editor do with them. An
// action's key is a virtual-key code with the modifiers in its high byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/menus/menucmd.h"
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
// The copy of an existing action.
MENU_ACTION menu_action_copy(const MENUCMD_ITEM* action);
// A new user action of the group: the next user command number (0 when none is left).
MENU_ACTION menu_action_new(int group);
// The caption the chooser and editor show: the own caption, else the text of
// the caption id.
std::string menu_action_caption(const MENUCMD_ITEM* action);
std::string menu_action_command(const MENUCMD_ITEM* action);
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
