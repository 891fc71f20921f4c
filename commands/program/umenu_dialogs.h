// The user menu file and its dialogs: the file chooser (template 108), the
// items list (109) and one item's text and command (110). Items are stored
// in the user menu file as "text#command"; items without '#' are not shown
// and are dropped when the list is written back.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ui.h"

constexpr int UMENU_FIELD_MAX = 128;

// The user menu file's name from a typed text: the part after the last '/'
// or '\', at most 12 characters, so that it stays in the user folder. An
// empty name keeps the one set.
void umenu_set_file_name(const char* text);
// Runs the file dialog (template 108) owned by owner; 1 after OK.
int umenu_dialog_run(plat::WindowHandle owner);

// One item split at its first '#'; false when it has none.
bool umenu_item_split(const std::string& item, std::string* text, std::string* command);
// The items of the user menu file with a '#', in order.
std::vector<std::string> umenu_items_load();
// Writes the items and then their number; 1, or 0 when the file refused.
int umenu_items_store(const std::vector<std::string>& items);
