/*
 * Lets the user pick the menu file and edit its items through three nested dialogs. The file
 * dialog sets the name in app_state and loads the items into a vector, the list dialog changes
 * that vector, and the item dialog changes one string of it. Nothing reaches the file until OK in
 * the list dialog stores the whole vector, so Cancel there drops the edits. The name has to be set
 * before the items are loaded.
 */
#include "commands/program/umenu_dialogs.h"

#include <cstdio>
#include <cstring>

#include "core/app/app_state.h"
#include "core/app/appsvc.h"
#include "core/msg/txt.h"
#include "core/text/helpers.h"
#include "frame/help.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"
#include "ui/files/filedlg.h"

namespace {

// Control ids count only within their own template, so values repeat: 201 is kBrowse in template
// 108 and kAdd in 109, and 101 is kName in 108 and kText in 110.
constexpr int kName = 101, kBrowse = 201, kItems = 202, kHelp = 80;
constexpr int kTexts = 401, kCommands = 402, kAdd = 201, kDelete = 202, kUp = 203, kDown = 204;
constexpr int kText = 101, kCommand = 102;
constexpr int kBrowseTitle = 4285, kBrowseFilter = 4284;
constexpr std::size_t kNameMax = 12;
constexpr const char* kHelpPage = "Naznach.htm";
// Room for two full fields, the '#' between them and the closing zero: 2 * 128 + 2 = 258.
constexpr int kItemSize = 2 * UMENU_FIELD_MAX + 2;

int command_of(std::uintptr_t wparam) { return static_cast<int>(plat::lo_word(wparam)); }
int notification_of(std::uintptr_t wparam) { return static_cast<int>(plat::hi_word(wparam)); }

std::string cut(const std::string& text, std::size_t n) { return text.size() > n ? text.substr(0, n) : text; }

// The directory goes first and the cut comes after, so the limit applies to the bare name:
// "menus/usermenu1.mnu" becomes "usermenu1.mn". A null text or one ending in a slash gives an
// empty name.
std::string file_name_part(const char* text) {
  std::string name = text ? text : "";
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  return cut(name, kNameMax);
}

// Template 110: the parameter is the item's buffer, "text#command".
std::intptr_t item_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                        void* context) {
  // The caller's string is written only on OK; Cancel and closing leave it as it was.
  auto* item = static_cast<std::string*>(context);
  (void)lparam;
  switch (message) {
    case plat::WM_INITDIALOG: {
      wnd_center_on_desktop(d.handle());
      std::string text, command;
      umenu_item_split(*item, &text, &command);
      d.set_text(kText, text.c_str());
      d.set_text(kCommand, command.c_str());
      return 1;
    }
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    case plat::WM_COMMAND:
      switch (command_of(wparam)) {
        case plat::IDOK:
          *item = cut(d.text(kText), UMENU_FIELD_MAX) + "#" + cut(d.text(kCommand), UMENU_FIELD_MAX);
          d.end(plat::IDOK);
          return 1;
        case plat::IDCANCEL: d.end(plat::IDCANCEL); return 1;
        case kHelp: help_show_keyword(kHelpPage); return 1;
        default: return 0;
      }
    default: return 0;
  }
}

int edit_item(plat::TmplDialog& d, std::string* item) {
  return dlg_run_template_param("110", d.handle(), &item_proc, item, 0, 1) == plat::IDOK;
}

// Both lists are rebuilt from the vector in the same order, so a row number is also the item's
// index in the vector. The editing code depends on this when it indexes by the selected row.
void fill_lists(plat::TmplDialog& d, const std::vector<std::string>& items, int selected) {
  d.list_reset(kTexts);
  d.list_reset(kCommands);
  for (const std::string& item : items) {
    std::string text, command;
    umenu_item_split(item, &text, &command);
    d.list_add(kTexts, text.c_str());
    d.list_add(kCommands, command.c_str());
  }
  const int n = static_cast<int>(items.size());
  // The wanted row is brought into range: after the last of three items is deleted, selected is 2
  // and n is 2, so row 1 is chosen. An empty list gives -1, no selection.
  const int at = n == 0 ? -1 : selected < 0 ? 0 : selected >= n ? n - 1 : selected;
  d.list_select(kTexts, at);
  d.list_select(kCommands, at);
}

// Template 109: the items of the file, changed in place and written on OK.
std::intptr_t items_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                         void* context) {
  auto* items = static_cast<std::vector<std::string>*>(context);
  // Read anew for every message, so each command below works on the current row; it is negative
  // when no row is selected.
  const int selected = d.list_selection(kTexts);
  const int count = static_cast<int>(items->size());
  switch (message) {
    case plat::WM_INITDIALOG:
      wnd_center_on_desktop(d.handle());
      fill_lists(d, *items, 0);
      return 1;
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    case plat::WM_COMMAND:
      switch (command_of(wparam)) {
        case kTexts:
          // The command list follows the text list, keeping the two halves of one item highlighted
          // together.
          if (notification_of(wparam) == plat::LBN_SELCHANGE) d.list_select(kCommands, selected);
          if (notification_of(wparam) == plat::LBN_DBLCLK && selected >= 0 &&
              edit_item(d, &(*items)[static_cast<std::size_t>(selected)]))
            fill_lists(d, *items, selected);
          return 1;
        case kAdd: {
          // A lone '#' splits into two empty fields, so the item dialog opens blank; the item
          // joins the vector only after OK.
          std::string item = "#";
          if (edit_item(d, &item)) {
            items->push_back(item);
            // count was taken before the push, so it is now the index of the new last item.
            fill_lists(d, *items, count);
          }
          return 1;
        }
        case kDelete:
          if (selected >= 0 && selected < count) {
            items->erase(items->begin() + selected);
            // The same index now names the item that followed the deleted one; fill_lists steps
            // back when there was none.
            fill_lists(d, *items, selected);
          }
          return 1;
        case kUp:
        case kDown: {
          // Moving is a swap with the neighbour, and the selection goes with the item. With three
          // items, Up on row 0 gives -1 and Down on row 2 gives 3; both are ignored.
          const int to = selected + (command_of(wparam) == kUp ? -1 : 1);
          if (count < 2 || selected < 0 || to < 0 || to >= count) return 1;
          std::swap((*items)[static_cast<std::size_t>(selected)], (*items)[static_cast<std::size_t>(to)]);
          fill_lists(d, *items, to);
          return 1;
        }
        // A failed store ends the dialog with the same result as Cancel.
        case plat::IDOK: d.end(umenu_items_store(*items) ? plat::IDOK : plat::IDCANCEL); return 1;
        case plat::IDCANCEL: d.end(plat::IDCANCEL); return 1;
        case kHelp: help_show_keyword(kHelpPage); return 1;
        default: return 0;
      }
    default: return 0;
  }
}

// Template 108: the file's name, a chooser for it and the items' editor.
std::intptr_t file_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void*) {
  switch (message) {
    case plat::WM_INITDIALOG:
      dlg_set_default_font_items(d.handle(), kName, kBrowse, kItems, 1, 2, kHelp, 0);
      wnd_center_on_desktop(d.handle());
      d.set_text(kName, app_state.umenu_file_name);
      return 1;
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    case plat::WM_COMMAND:
      switch (command_of(wparam)) {
        case kBrowse: {
          char path[260] = "";
          std::snprintf(path, sizeof path, "%s", umenu_file().c_str());
          if (file_dialog_filtered(txt_load(kBrowseFilter), 1, path, txt_load(kBrowseTitle), 0))
            d.set_text(kName, file_name_part(path).c_str());
          return 1;
        }
        case kItems: {
          // The name in the box is taken over first, so that the items loaded next belong to the
          // file it names; an empty box keeps the earlier name.
          umenu_set_file_name(d.text(kName).c_str());
          std::vector<std::string> items = umenu_items_load();
          dlg_run_template_param("109", d.handle(), &items_proc, &items, 0, 1);
          return 1;
        }
        case plat::IDOK:
          umenu_set_file_name(d.text(kName).c_str());
          d.end(plat::IDOK);
          return 1;
        case plat::IDCANCEL: d.end(plat::IDCANCEL); return 1;
        case kHelp: help_show_keyword(kHelpPage); return 1;
        default: return 0;
      }
    default: return 0;
  }
}

}  // namespace

void umenu_set_file_name(const char* text) {
  const std::string name = file_name_part(text);
  if (name.empty()) return;
  std::snprintf(app_state.umenu_file_name, sizeof app_state.umenu_file_name, "%s", name.c_str());
}

int umenu_dialog_run(plat::WindowHandle owner) {
  return dlg_run_template_param("108", owner, &file_proc, nullptr, 0, 1) == plat::IDOK ? 1 : 0;
}

// Only the first '#' divides, so a command may hold more of them: "Save#a#b" gives "Save" and
// "a#b". Without a '#' both outputs are left untouched.
bool umenu_item_split(const std::string& item, std::string* text, std::string* command) {
  const std::size_t hash = item.find('#');
  if (hash == std::string::npos) return false;
  *text = item.substr(0, hash);
  *command = item.substr(hash + 1);
  return true;
}

std::vector<std::string> umenu_items_load() {
  std::vector<std::string> items;
  const int n = umenu_count();
  for (int i = 0; i < n; ++i) {
    char buffer[kItemSize] = "";
    umenu_get_item(i, buffer, sizeof buffer);
    if (std::strchr(buffer, '#')) items.emplace_back(buffer);
  }
  return items;
}

// Items go to positions 0 up to size - 1, and the number is written only after all of them
// succeeded. The first refusal stops the writing, leaving the stored number unchanged by this
// function.
int umenu_items_store(const std::vector<std::string>& items) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (!umenu_set_item(static_cast<int>(i), items[i].c_str())) return 0;
  return umenu_set_count(static_cast<int>(items.size())) ? 1 : 0;
}
