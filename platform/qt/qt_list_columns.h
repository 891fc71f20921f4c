// Columns of a list view on a QListWidget: a header over the rows and a
// delegate that draws each row's texts at the header's sections, with grid
// lines and the whole row selected. A row's first column is its item text;
// the others ride in the item's data. Editing a label in place asks first
// and tells its end through the callbacks, so the dialog's procedure decides.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/tmpl_list_view.h"

class QListWidget;

namespace plat::qtui {

struct ListColumnsEdit {
  std::function<bool(int row)> begins;                 // false refuses the edit
  std::function<void(int row, const char* text)> ends;  // text null: cancelled
  std::function<int()> limit;                           // the editor's characters, asked once begun; 0 none
};

// Sets the columns (the header made at the first call); `edit` set when the
// list edits its labels (F2 or a click on the selected row).
void qt_list_set_columns(QListWidget* list, const std::vector<TmplColumn>& columns, const ListColumnsEdit* edit);
std::vector<TmplColumn> qt_list_columns(QListWidget* list);
void qt_list_set_cell(QListWidget* list, int row, int column, const std::string& text);
std::string qt_list_cell(QListWidget* list, int row, int column);

}  // namespace plat::qtui
