// The rows of the property-list control without a toolkit: categories and
// their properties, how a value picks a row's editor, the methods' rules
// (finding a row, setting, reading, enabling, the caption column's share) and
// what a user's edit or button press does.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fieldpad/fieldpad.h"

namespace fieldpad {

enum class Editor { list, date, check, edit, colour, multiline, button };

struct Row {
  bool is_category = false;
  std::string category;  // a property's category; a category row's own caption
  std::string caption;
  plat::Variant value;   // list rows keep their entries and choice instead
  std::vector<std::string> choices;
  int chosen = -1;
  std::string description;
  plat::Variant help;    // ButtonOpen: "Open+name+mask+filter"
  short button = ButtonNone;
  bool enabled = true;
  Editor editor = Editor::edit;
  // Whether the row shows a button that raises ButtonClicked.
  bool has_button() const;
};

// A method's failure: the code and the control's text.
struct Failure {
  HRESULT code = S_OK;
  std::string text;
};

class Model {
 public:
  // The value is taken by reference resolved; an array of texts becomes the
  // entries of a list.
  void AddProperty(const std::string& category, const std::string& caption, const plat::Variant& value,
                   const std::string& description, short button, bool enabled);
  Failure SetValue(const std::string& category, const std::string& caption, const plat::Variant& value);
  plat::Variant GetValue(const std::string& category, const std::string& caption) const;
  Failure SetHelpValue(const std::string& category, const std::string& caption, const plat::Variant& value);
  void EnableProperty(const std::string& category, const std::string& caption, bool enable);
  void SetFirstColumnWidth(long percent);

  const std::vector<Row>& rows() const { return rows_; }
  int first_column_width() const { return first_column_; }
  // A property row by category (empty: any) and caption; -1 none.
  int find(const std::string& category, const std::string& caption) const;

  // The user changed a row (a list row: the entry's index as VT_I4): the
  // value is set and PropertyChanged raised.
  Failure user_edit(int row, const plat::Variant& value);
  // The user pressed a row's button: ButtonClicked, then the control's own
  // action when the host left the value empty; the result becomes the row's
  // value (and PropertyChanged follows).
  void user_button(int row);

  IFieldpadEvents* sink = nullptr;
  // The control's own action for a button: true with a value.
  std::function<bool(const Row& row, plat::Variant& value)> own_action;
  // The rows changed: the view repaints.
  std::function<void()> changed;

 private:
  Failure assign(Row& row, const plat::Variant& value);
  void notify() const {
    if (changed) changed();
  }

  std::vector<Row> rows_;
  int first_column_ = 40;  // the caption column's share, per cent
};

// The control's own action by the button type: a file dialog for ButtonOpen
// (the help value's "+" fields: "Open" or a save, the default name, the mask,
// the filter), the colour dialog for ButtonColor; false for the rest.
bool run_own_action(const Row& row, plat::Variant& value);

}  // namespace fieldpad
