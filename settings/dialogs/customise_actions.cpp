/*
 * Gives the action editor its view of the menu command tables: it lists groups and their actions,
 * copies an action for editing, and stores the copy back. Edits are made on a MENU_ACTION and
 * reach the table only through menu_action_store, which also rebuilds the accelerators. Import
 * takes the same way: values read from a profile file are split into caption and command and
 * stored as new actions one after another.
 */
#include "settings/dialogs/customise_actions.h"

#include <algorithm>

#include "core/msg/txt.h"
#include "frame/menus/menufile.h"
#include "frame/panels/panel_store.h"
#include "platform/settings/profile.h"
#include "platform/ui/keys.h"

namespace {

// Text ids: the names of the import section and of its count key are loaded from the program's
// texts.
constexpr int kCsImportSection = 4908, kCsImportCount = 4909;

MENUCMD_TABLE* cs_group_table(int group) { return menucmd_table_at(group); }

// Follows the item indices from the table's first until index 0 or an index without an item. The
// next index is read after the visit, so the visitor must not remove the item. It cannot end the
// walk either.
template <class Visit>
void cs_each_action(int group, Visit visit) {
  MENUCMD_TABLE* table = cs_group_table(group);
  if (!table) return;
  for (std::int32_t i = table->items.first; i;) {
    MENUCMD_ITEM* item = menucmd_item(i);
    if (!item) break;
    visit(item);
    i = item->next;
  }
}

}  // namespace

MENU_ACTION* menu_action_in_editor = nullptr;

int menu_group_count() { return menucmd_table_count(); }

std::uint32_t menu_group_id(int group) {
  const MENUCMD_TABLE* table = cs_group_table(group);
  return table ? table->mask : 0;
}

std::int32_t menu_group_caption(int group) {
  const MENUCMD_TABLE* table = cs_group_table(group);
  return table ? table->name_id : 0;
}

// Matches by mask, the same value that menu_group_id reports, and gives -1 for null or an unknown
// mask.
int menu_group_of(const MENUCMD_ITEM* action) {
  if (!action) return -1;
  for (int g = 0; g < menu_group_count(); ++g)
    if (cs_group_table(g)->mask == action->mask) return g;
  return -1;
}

std::vector<MENUCMD_ITEM*> menu_group_actions(int group, bool user_tab) {
  std::vector<MENUCMD_ITEM*> out;
  cs_each_action(group, [&](MENUCMD_ITEM* item) {
    if (item->menu_id && !(item->flags & MC_NOT_OFFERED) && ((item->flags2 & MC2_USER) != 0) == user_tab)
      out.push_back(item);
  });
  return out;
}

MENUCMD_ITEM* menu_action_find(std::int32_t number) {
  MENUCMD_ITEM* found = nullptr;
  for (int g = 0; g < menu_group_count() && !found; ++g)
    cs_each_action(g, [&](MENUCMD_ITEM* item) {
      // The walk runs on to the group's end after a hit, so the test on found keeps the first
      // match.
      if (!found && item->menu_id == number) found = item;
    });
  return found;
}

std::string menu_action_caption(const MENUCMD_ITEM* action) {
  char text[PANEL_TEXT_BUFFER];
  menucmd_item_status_text(0, action, text, sizeof text);
  return text;
}

std::string menu_action_command(const MENUCMD_ITEM* action) {
  char text[PANEL_TEXT_BUFFER];
  menucmd_item_text(0, action, text, sizeof text);
  return text;
}

std::string menu_action_command_shown(const MENUCMD_ITEM* action) {
  char text[PANEL_TEXT_BUFFER];
  menucmd_item_text(1, action, text, sizeof text);
  return text;
}

std::string menu_action_key_text(std::uint16_t key) {
  return key ? plat::key_chord_text(plat::key_chord_of(key)) : std::string();
}

MENU_ACTION menu_action_copy(const MENUCMD_ITEM* a) {
  MENU_ACTION c;
  if (!a) return c;
  c.number = a->menu_id;
  c.group = menu_group_of(a);
  c.key = a->key;
  // The caption is copied only if the action has its own text. An empty caption tells
  // menu_action_store to fall back on the command number, so copying and storing keeps that state.
  if (a->flags2 & MC2_STATUS_REF) c.caption = menu_action_caption(a);
  if (a->flags2 & MC2_USER) c.command = menu_action_command(a);
  c.panel = a->hook_entry;
  c.image1 = a->image1;
  c.image2 = a->image2;
  c.flags2 = a->flags2;
  return c;
}

MENU_ACTION menu_action_new(int group) {
  MENU_ACTION c;
  c.group = group;
  // Only looks at the next free number without taking it; 0 means the user range is used up.
  c.number = menufile_next_user_id_value() <= MENUFILE_USER_ID_LAST ? menufile_next_user_id_value() : 0;
  return c;
}

// Writes the copy into item, or into a new item when item is null. Returns null, with nothing
// stored, for an unknown group or when no number can be had.
MENUCMD_ITEM* menu_action_store(const MENU_ACTION& c, MENUCMD_ITEM* item) {
  const std::uint32_t mask = menu_group_id(c.group);
  if (!cs_group_table(c.group)) return nullptr;
  const bool user = (c.flags2 & MC2_USER) != 0;
  if (!item) {
    // The copy must still hold the next free number. If another action has been stored since
    // menu_action_new, the number is outdated and the copy is refused.
    if (c.number != menufile_next_user_id_value()) return nullptr;
    const std::int32_t number = menufile_take_user_id();
    if (!number) return nullptr;
    item = menucmd_add_item(mask, number, 0, MC_TEXT, MC2_USER, 0, nullptr, nullptr, nullptr);
  }
  // The item's own MC2_STATUS_REF bit is kept because it tells, further down, whether status holds
  // a panel text to clear or just a text id.
  item->flags2 = static_cast<std::uint16_t>(c.flags2 | (item->flags2 & MC2_STATUS_REF));
  if (!c.caption.empty()) {
    menucmd_bind_panel_text(item, c.caption.c_str());
  } else {
    // The caption text id again: the command number.
    if (item->flags2 & MC2_STATUS_REF) panel_text_clear(&item->status);
    item->status = item->menu_id;
    item->flags2 &= static_cast<std::uint16_t>(~MC2_STATUS_REF);
  }
  if (c.key != item->key) {
    // The key is cleared from the group before the item takes it; a key of 0 simply leaves the
    // item without one.
    if (c.key) menucmd_clear_key(c.key, item->menu_id, mask);
    item->key = c.key;
    item->flags2 |= MC2_USER_KEY;
  }
  item->image1 = c.image1;
  item->image2 = c.image2;
  // Only user actions take command and panel from the copy; for others these edits are ignored.
  if (user) {
    menucmd_bind_text(item, c.command.c_str());
    item->hook_entry = c.panel;
    const HOOK_ENTRY* entry = c.panel > 0 ? panel_rec<HOOK_ENTRY>(c.panel) : nullptr;
    item->state_hook = entry ? entry->hook : nullptr;
  }
  // Must follow the key change, or the accelerators would still reflect the old key.
  menucmd_build_accel();
  return item;
}

bool menu_import_value(const std::string& value, std::string* caption, std::string* command) {
  if (value.empty()) return false;
  // Only the first "#" separates: "A#B#C" gives caption "A" and command "B#C". Without one, the
  // whole value is the caption and the command is ";".
  const std::size_t hash = value.find('#');
  *caption = value.substr(0, hash);
  *command = hash == std::string::npos ? ";" : value.substr(hash + 1);
  return true;
}

std::vector<std::string> menu_import_values(const std::string& path) {
  const std::string section = txt_load(kCsImportSection);
  const int stated = plat::profile_get_int(path, section.c_str(), txt_load(kCsImportCount), 0);
  // The stated count never reaches past the entries the file holds.
  const int present = static_cast<int>(plat::profile_keys(path, section.c_str()).size());
  std::vector<std::string> out;
  // The upper bound is included, so entries numbered from 0 and from 1 are both found: a count of
  // 3 tries Item0 to Item3, and absent ones are skipped.
  for (int i = 0; i <= std::min(stated, present); ++i) {
    const std::string key = "Item" + std::to_string(i);
    std::string value = plat::profile_string(path, section.c_str(), key.c_str(), "");
    if (!value.empty()) out.push_back(std::move(value));
  }
  return out;
}

int menu_import_add(const std::vector<std::string>& values) {
  int added = 0;
  for (const std::string& v : values) {
    // Made anew for each value, because storing the previous action used up its number.
    MENU_ACTION a = menu_action_new(MENU_USER_GROUP);
    if (!menu_import_value(v, &a.caption, &a.command)) continue;
    // A refusal ends the import; the actions stored before it stay and are counted.
    if (!menu_action_store(a, nullptr)) break;
    ++added;
  }
  return added;
}
