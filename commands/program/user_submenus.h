// The command word "UserSubMenus" (231): the user's own menus filled item by
// item from the command line or a macro, new menu commands made for macro
// texts on the way, and the result kept for the run or written to the menu
// file.
//
// What it edits: the named top menus the registration marks optional (the
// empty "User..." menus, flag 0x0080 beside the named-root flag 0x0010), and
// after them the named tool panels with a panel record. These are the roots
// the menu editor copies too, and the marks are the editor's: a copy changed
// here carries MENUED_CHANGED, a root put back carries MENUED_SAVED, which is
// what the menu file writes (ui/menued/menued.h). The "panel" of a new
// command is a state hook entry, as in the action editor. Prompts and refusals
// are the fields of text 13976.
//
// Results: 3 done (and saved when something was edited); 2 Esc or "done"
// with nothing edited; 0 after a message; else the request's own result.
#pragma once

#include <cstdint>

constexpr std::int32_t CMD_USERSUBMENUS = 231;

int cmd_usersubmenus();
// The temporary menu (a root of the detached list) holding copies of the
// user's menus and item panels; 0 after message 13001 (field 11 while the
// menu editor is open, field 12 when a copy cannot be made).
std::int32_t usersub_collect();
// The item dialogue on one menu of the temporary menu (or an item made in
// it): items appended until "done" (3, or 2 when none was added). Sets
// *commands_made to 1 once a new menu command was made.
int usersub_edit_items(std::int32_t submenu, int* commands_made);
// A new user menu command running the macro text: the menu file's next user
// id, the state hook entry `panel` (0 none) and the panel text as its caption.
// Its id, or 0 for an empty text or when no id or table is left.
std::int32_t usersub_new_command(std::int32_t panel, const char* macro_text, const char* panel_text);
// Puts every changed menu of the temporary menu back in place of its
// original, rebuilds the menus and, unless keep_file, writes the menu file;
// 1, or 0 after message 6064.
int usersub_save(std::int32_t menu, int keep_file);
// The n-th state hook entry (1-based); 0 when there is none.
std::int32_t panel_by_number(int n);

void user_submenus_set_handlers();
