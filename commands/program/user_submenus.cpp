/*
 * Lets a macro or the user append commands, submenus and separators to named menus through a
 * dialogue. The menus are first copied under a detached root, the questions add items to the
 * copies, and saving replaces the items of each changed original with those of its copy.
 * MENUED_CHANGED on a copy and its source handle tie the two stages together. Commands made on the
 * way are noted in made_ids for the length of one run, and the copies are released at its end
 * whatever the result.
 */
#include "commands/program/user_submenus.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/app/appsvc.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "frame/menus/menucmd.h"
#include "frame/menus/menufile.h"
#include "frame/panels/panel_items.h"
#include "frame/panels/panel_registry.h"
#include "frame/window/mdi_kinds.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "macro/value.h"
#include "ui/menued/menued.h"
#include "ui/prompts/yesno.h"

namespace {

constexpr int kTexts = 13976, kMenuCaption = 6036, kSaveFailed = 6064;
// These are field numbers within the text kTexts, so their values must agree with the order of its
// '~' separated fields.
enum : int {
  kAskWrite = 0, kAskMenu = 1, kNoSuchMenu = 2, kNoOriginal = 3, kAskKind = 4, kAskText = 5, kAskCommand = 6,
  kAskPanel = 7, kNoSuchPanel = 8, kNotMade = 9, kNoSuchCommand = 10, kEditorOpen = 11, kNotCopied = 12,
};
constexpr std::int32_t kDone = 17002, kMenuItem = 17711, kSubMenu = 17700, kSeparator = 17701, kEnd = 32767;
constexpr std::int32_t kDoneWords[] = {kDone, kEnd};
constexpr std::int32_t kKindWords[] = {kDone, kMenuItem, kSubMenu, kSeparator, kEnd};
// Before the first item "done" is not offered.
constexpr std::int32_t kFirstKindWords[] = {-kDone, kMenuItem, kSubMenu, kSeparator, kEnd};
constexpr std::uint32_t kTextOnly = 8192, kTextOrWord = 9216, kWordOnly = 1024;
constexpr std::uint32_t kNumberToo = REQ_F_POSITIVE | REQ_F_NUMBER;
constexpr std::uint32_t kNumberOrText = REQ_F_POSITIVE | REQ_F_STRING | REQ_F_NUMBER;
// The named-root flag and the optional-menu flag of the registration.
constexpr std::uint16_t kNamedRoot = MENUED_NAMED, kUserMenu = MENUED_OPTIONAL;

// The ids of the commands made by the running command: only these, besides
// the commands the tables know, may be given as an item's command number.
std::vector<std::int32_t> made_ids;

// A field that cannot be found becomes an empty string, so callers can always take c_str().
std::string field(int n) {
  const char* f = txt_res_field(kTexts, n, '~');
  return f ? f : "";
}

void refuse(int n) { msg_show(TXT_ID_BARE, field(n).c_str(), 0); }

std::string store_text(std::int32_t handle) {
  char buf[PANEL_TEXT_BUFFER];
  panel_item_text(handle, buf, sizeof buf);
  return buf;
}

// A whole positive number from a number answer (a whole one comes as 16
// bits); 0 for anything else.
std::int32_t whole_answer(int r) {
  // Negative integers become 0, which the callers refuse. A real must be whole and fit 32 bits:
  // 40000.0 gives 40000, while 2.5 and -3.0 give 0.
  if (r == REQ_INTEGER) return std::max<std::int32_t>(req_answer_short(), 0);
  if (r != REQ_REAL) return 0;
  const double v = req_answer_number();
  return v >= 1 && v <= INT32_MAX && v == std::floor(v) ? static_cast<std::int32_t>(v) : 0;
}

// Commands made in this run are looked for separately, because they join the index only when
// menucmd_build_accel runs later.
bool known_command(std::int32_t id) {
  return std::find(made_ids.begin(), made_ids.end(), id) != made_ids.end() ||
         menucmd_lookup(static_cast<std::uint32_t>(-1), id) != nullptr;
}

// The table of the user's own actions (the action chooser's group 1), else
// the always-active one.
MENUCMD_TABLE* user_table() {
  MENUCMD_TABLE* table = menucmd_table_at(1);
  return table ? table : menucmd_table_at(0);
}

bool copy_roots(std::int32_t menu) {
  // The first pass takes the named roots flagged as user menus, the second the other named roots
  // that have a panel. The two conditions exclude each other, so no root is copied twice.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::int32_t i = panel_list(PANEL_LIST_TOP)->first; i;) {
      const PANEL_ITEM* top = panel_item(i);
      if (!top) return false;
      // Read before the copy, since copying can move the records and leave top pointing at old
      // memory.
      const std::int32_t next = top->next;
      const bool named = (top->flags & kNamedRoot) != 0;
      const bool take = pass == 0 ? named && (top->flags & kUserMenu)
                                  : named && !(top->flags & kUserMenu) && panel_rec<PANEL>(top->panel);
      if (take && !panel_item_copy_tree(i, menu)) return false;
      i = next;
    }
  }
  return true;
}

// The panel question after a macro text: panel texts and one panel number
// until another answer ends it; that answer's result.
int ask_panel(std::string* panel_text, std::int32_t* panel) {
  for (bool text_given = false;;) {
    // Each kind of answer is offered until it has been given: after a text only words and a number
    // remain, and once the panel is known the number goes too.
    const std::uint32_t flags = (text_given ? kWordOnly : kTextOrWord) | (*panel ? 0 : kNumberToo);
    const int r = req_ask(kDoneWords, kDoneWords, field(kAskPanel).c_str(), flags);
    if (r == REQ_STRING) {
      *panel_text = req_answer_text();
      text_given = true;
      continue;
    }
    // With the panel still unknown a number is looked up below; everything else ends the question
    // and is handed to the caller.
    if (*panel || (r != REQ_INTEGER && r != REQ_REAL)) return r;
    *panel = panel_by_number(whole_answer(r));
    if (!*panel) {
      refuse(kNoSuchPanel);
      if (cmd_check_break()) return REQ_BREAK;
    }
  }
}

// A command item's command: a known number, or a new command for a macro
// text. 1 to go on with the next item; otherwise the dialogue's result.
int ask_command(std::int32_t item, int* commands_made, int* result) {
  for (;;) {
    int r = req_ask(nullptr, nullptr, field(kAskCommand).c_str(), kNumberOrText);
    if (r == REQ_INTEGER || r == REQ_REAL) {
      const std::int32_t id = whole_answer(r);
      if (id && known_command(id)) {
        panel_item(item)->command = id;
        return 1;
      }
      refuse(kNoSuchCommand);
      if (cmd_check_break()) return *result = REQ_BREAK, 0;
      continue;
    }
    if (r != REQ_STRING) return *result = r, 0;
    const std::string macro_text = req_answer_text();
    std::string panel_text;
    std::int32_t panel = 0;
    r = ask_panel(&panel_text, &panel);
    // Only a break abandons the macro text; after any other ending the command is still made, with
    // whatever panel and panel text were given.
    if (r == REQ_BREAK) return *result = REQ_BREAK, 0;
    const std::int32_t id = usersub_new_command(panel, macro_text.c_str(), panel_text.c_str());
    if (!id) {
      refuse(kNotMade);
      return *result = REQ_BREAK, 0;
    }
    *commands_made = 1;
    panel_item(item)->command = id;
    // The new command's id is handed out as a number through the macro output value.
    const double value = id;
    mac_store_output_value(MAC_NUMBER, &value);
    // The answer that ended the panel question closes this menu's items.
    *result = r == REQ_DONE ? 3 : r;
    return 0;
  }
}

}  // namespace

// Counts along the hook list from 1: for n = 3 the third entry brings n down to 0 and its handle
// is returned. A number below 1 or past the end gives 0, as does a missing panel store.
std::int32_t panel_by_number(int n) {
  if (n < 1 || !panel_store) return 0;
  for (std::int32_t i = panel_list(PANEL_LIST_HOOKS)->first; i;) {
    const HOOK_ENTRY* e = panel_rec<HOOK_ENTRY>(i);
    if (!e) return 0;
    if (--n == 0) return i;
    i = e->next;
  }
  return 0;
}

std::int32_t usersub_new_command(std::int32_t panel, const char* macro_text, const char* panel_text) {
  MENUCMD_TABLE* table = user_table();
  // The panel must fit the 16-bit field of the command item; 0 is accepted and means that none was
  // named. All checks come before the id is taken, so a refused call uses none up.
  if (!macro_text || !*macro_text || !table || panel < 0 || panel > UINT16_MAX) return 0;
  const std::int32_t id = menufile_take_user_id();
  if (!id) return 0;
  MENUCMD_ITEM* item = menucmd_add_item(table->mask, id, 0, MC_TEXT, MC2_USER, static_cast<std::uint16_t>(panel),
                                        nullptr, nullptr, nullptr);
  menucmd_bind_text(item, macro_text);
  if (panel_text && *panel_text) menucmd_bind_panel_text(item, panel_text);
  made_ids.push_back(id);
  return id;
}

// Returns the handle of the detached root holding the copies, or 0 after a message. The caller
// owns it and must pass it to panel_item_move_to_free. It refuses while the menu editor has a
// current menu.
std::int32_t usersub_collect() {
  if (menued_current()) {
    refuse(kEditorOpen);
    return 0;
  }
  std::int32_t menu = 0;
  auto* root = static_cast<PANEL_ITEM*>(panel_item_add(panel_list(PANEL_LIST_DETACHED), 0, &menu));
  if (root) {
    root->image = root->image2 = -1;
    if (panel_text_set(&root->name, txt_load(kMenuCaption)) && copy_roots(menu)) return menu;
    // A partly filled root is released here, because the caller receives only 0 and could not do
    // it.
    panel_item_move_to_free(menu);
  }
  refuse(kNotCopied);
  return 0;
}

// Returns 3 when the list was closed after at least one item, 2 when it ended before the first,
// else the result that broke it off. Items already added stay in the copy in every case.
int usersub_edit_items(std::int32_t submenu, int* commands_made) {
  for (int added = 0;;) {
    const std::int32_t* words = added ? kKindWords : kFirstKindWords;
    int r = req_ask(words, words, field(kAskKind).c_str(), kWordOnly);
    if (r == REQ_DONE) return added ? 3 : 2;
    if (r != REQ_KEYWORD) return r;
    const std::int32_t word = inp_answer.chosen_id;
    const std::uint16_t kind = word == kMenuItem ? PI_COMMAND : word == kSubMenu ? PI_SUBMENU : PI_SEPARATOR;
    std::int32_t item = 0;
    PANEL_ITEM* p = panel_item_add_child(submenu, &item);
    if (!p) return REQ_BREAK;
    p->flags = kind;
    ++added;
    if (kind == PI_SEPARATOR) continue;
    r = req_ask(nullptr, nullptr, field(kAskText).c_str(), kTextOnly);
    if (r != REQ_STRING) return r;
    // The item is looked up again by its handle instead of through p, as the question in between
    // may have let the records move.
    if (!panel_text_set(&panel_item(item)->label, req_answer_text())) return REQ_BREAK;
    if (kind == PI_SUBMENU) {
      // A submenu carries a user id of its own, as the menu editor gives one.
      panel_item(item)->command = menufile_take_user_id();
      // The submenu asks its own items by recursion. A 3 closes only that level and the parent
      // goes on; any other result ends all the levels above as well.
      r = usersub_edit_items(item, commands_made);
      if (r != 3) return r;
      continue;
    }
    int result = 0;
    if (!ask_command(item, commands_made, &result)) return result;
  }
}

int usersub_save(std::int32_t menu, int keep_file) {
  bool ok = panel_item(menu) != nullptr, rebuild = false;
  for (std::int32_t c = ok ? panel_item(menu)->children.first : 0; ok && c;) {
    PANEL_ITEM* copy = panel_item(c);
    const std::int32_t next = copy->next;
    ok = (copy->flags & kNamedRoot) && !store_text(copy->name).empty();
    if (ok && (copy->flags & MENUED_CHANGED)) {
      // The original keeps its place and its panel; its items become the copy's.
      const std::int32_t source = copy->source;
      // The original is emptied before the copy's items are added, since the copy already holds
      // the old items along with the new ones.
      ok = panel_item(source) && panel_item_delete_children(source);
      for (std::int32_t g = ok ? copy->children.first : 0; ok && g;) {
        const std::int32_t after = panel_item(g)->next;
        ok = panel_item_copy_tree(g, source) != 0;
        g = after;
      }
      if (ok) {
        // Copies may have moved the records: look them up again.
        copy = panel_item(c);
        copy->flags = static_cast<std::uint16_t>((copy->flags & ~MENUED_CHANGED) | MENUED_SAVED);
        PANEL_ITEM* original = panel_item(source);
        original->flags |= MENUED_SAVED;
        // A menu that belongs to a panel is set on it again; the rebuilding of the panels waits
        // until after the loop, so it happens once however many menus changed.
        if (panel_rec<PANEL>(original->panel)) panel_set_menu(original->panel, source), rebuild = true;
      }
    }
    c = next;
  }
  // Done even after a failure, because originals handled earlier in the loop have already changed.
  kinds_reload_menus();
  if (rebuild) panels_rebuild_all();
  if (ok && !keep_file) ok = menufile_save() != 0;
  if (!ok) msg_show(kSaveFailed, nullptr, 0);
  return ok ? 1 : 0;
}

int cmd_usersubmenus() {
  made_ids.clear();
  const std::int32_t menu = usersub_collect();
  if (!menu) return 0;
  int write = 1, commands_made = 0;
  bool edited = false;
  int r = req_ask_yes_no(&write, field(kAskWrite).c_str(), 0, 0, 0, nullptr, 0);
  for (; r == 3;) {
    r = req_ask(kDoneWords, kDoneWords, field(kAskMenu).c_str(), kTextOrWord);
    if (r == REQ_STRING) {
      const std::int32_t child = panel_find_child_by_text(req_answer_text(), menu);
      if (!child) {
        refuse(kNoSuchMenu);
        if (cmd_check_break()) r = REQ_BREAK;
        else r = 3;
        // An r of 3 keeps the loop going, so an unknown caption is simply asked again.
        continue;
      }
      if (!panel_item(panel_item(child)->source)) {
        refuse(kNoOriginal);
        r = REQ_BREAK;
        break;
      }
      r = usersub_edit_items(child, &commands_made);
      // Only a properly closed item list marks the copy for saving; any other result fails the
      // loop condition and leaves without a save.
      if (r == 3) panel_item(child)->flags |= MENUED_CHANGED, edited = true;
      continue;
    }
    if (r == REQ_DONE && edited) {
      // The index is built before the save reloads the menus, so the new commands are already in
      // it. Clearing commands_made keeps the call after the loop from repeating the work.
      if (commands_made) menucmd_build_accel();
      commands_made = 0;
      // The answer is inverted for keep_file: write = 1 passes 0 and the menu file is saved, write
      // = 0 changes the menus in memory only.
      r = usersub_save(menu, !write) ? 3 : 0;
    }
    break;
  }
  // Commands made on a way out without saving still join the index.
  if (commands_made) menucmd_build_accel();
  panel_item_move_to_free(menu);
  menu_rebuild_recent(0);
  menu_rebuild_recent(1);
  made_ids.clear();
  return r;
}

void user_submenus_set_handlers() { cmd_set_handler(CMD_USERSUBMENUS, &cmd_usersubmenus); }
