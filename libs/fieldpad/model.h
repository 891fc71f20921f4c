// The rows of the property-list control without a toolkit: categories and
// their properties, how a value picks a row's kind, the methods' rules
// (finding a row, setting, reading, enabling, choice lists, expanding and
// removing), the texts a row shows and reads back, row heights, and what a
// user's edit or button press does. Each toolkit's window draws and edits
// these rows; headless they are driven directly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fieldpad/fieldpad.h"

namespace fieldpad {

// A row's kind: how its value is shown and edited.
enum class Editor { list, date, check, edit, colour, multiline, button, picture, plain };

// The control's texts by the module-wide language switch (0 Russian, else English).
enum class Text { description, yes, no, nothing_selected, wrong_type, automatic, other };
const char* prop_text(Text which);
// The module-wide language switch; a new control resets it to 0.
long prop_lang();
void set_prop_lang(long value);

// A picture a picture row shows: width x height pixels 0x00BBGGRR, top row first.
struct RowPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

struct Row {
  bool is_category = false;
  std::string category;  // a property's category; a category row's own caption
  std::string caption;
  plat::Variant value;   // choice rows keep their entries and choice instead
  std::vector<std::string> choices;
  std::vector<std::int32_t> item_data;  // one number per choice entry
  int chosen = -1;
  std::string description;
  plat::Variant help;    // ButtonOpen: "Open+ext+name+filter"
  short button = ButtonNone;
  bool enabled = true;
  bool visible = true;   // a category row: expanded
  Editor editor = Editor::edit;
  int id = 0;            // the row's control id; follows the row when others come or go
  // A text row's edit: the text typed so far and whether it changed since
  // the edit was placed.
  std::string edit_text;
  bool modified = false;
  // A picture row's path and picture (none: height 0).
  std::string picture_path;
  RowPicture picture;

  // Whether the row shows a button that raises ButtonClicked.
  bool has_button() const;
  // The value as the row shows it: numbers "%d" or with two decimals, texts
  // as they are, the chosen entry, "Да"/"Нет" or "Yes"/"No"; empty otherwise.
  std::string display_text() const;
  // Pixels high: 25 a category, 55 a memo, a picture row its picture's
  // height + 4 up to 200, 20 the rest; 0 while hidden.
  int height() const;
};

// A method's failure: the code and the control's text.
struct Failure {
  HRESULT code = S_OK;
  std::string text;
};

// The persisted properties: the extent, the frame and the description pane.
struct PersistedState {
  std::int32_t extent_cx = 0, extent_cy = 0;
  short border_style = 4;
  bool show_description = true;
};
// Field by field, little-endian: version 1.0 (u16, u16), the extent (i32,
// i32), BorderStyle (i16), ShowDescription (i32). Reading refuses short or
// foreign bytes (false, state unchanged).
std::vector<std::uint8_t> save_state(const PersistedState& state);
bool load_state(const std::vector<std::uint8_t>& bytes, PersistedState& state);

class Model {
 public:
  Model();

  // The value is taken by reference resolved; an array becomes the entries
  // of a choice row (ButtonType then chooses the entry shown first).
  void AddProperty(const std::string& category, const std::string& caption, const plat::Variant& value,
                   const std::string& description, short button, bool enabled);
  Failure SetValue(const std::string& category, const std::string& caption, const plat::Variant& value);
  plat::Variant GetValue(const std::string& category, const std::string& caption) const;
  Failure SetHelpValue(const std::string& category, const std::string& caption, const plat::Variant& value);
  // Also raises PropertyChanged with the row's value.
  void EnableProperty(const std::string& category, const std::string& caption, bool enable);
  void SetFirstColumnWidth(long percent);
  void Clear();
  // Inverts every category's expanded state.
  void CloseAll();
  // 1 expanded, 0 collapsed, -1 no such category.
  long ExpandCategory(const std::string& category, bool expand);
  long DelProperty(const std::string& category, const std::string& caption);
  long DelCategory(const std::string& category);
  // The description pane shown or hidden; the new state.
  long ShowDescr(bool show);

  // The choice-row methods; `found` false when the row is missing or no
  // choice row (the caller then answers -1 or 0).
  enum class Cmb { count, reset, get_cur_sel, set_cur_sel, set_item_data, get_item_data, add, remove, insert, find };
  long ChoiceMethod(Cmb what, int row, long index, long data, const std::string& text);

  const std::vector<Row>& rows() const { return rows_; }
  int first_column_width() const { return first_column_; }
  // A property row by category and caption (empty category: any row of that
  // caption, a category row too); -1 none.
  int find(const std::string& category, const std::string& caption) const;
  int find_category(const std::string& category) const;
  // The row that holds a control id; -1 none.
  int row_of_id(int id) const;

  bool show_description = true;
  short precision = 2;
  short border_style = 4;
  bool modified = false;

  // The user's part: typing into a text row's edit (kept until the edit
  // ends), ending the edit (Escape drops the change), a new value through a
  // row's editor (a choice row: the entry's index as VT_I4), a check box
  // clicked, a category toggled, a row's button pressed.
  void user_type(int row, const std::string& text);
  void user_end_edit(int row, bool escape);
  Failure user_edit(int row, const plat::Variant& value);
  void user_check(int row);
  void user_toggle(int row);
  // ButtonClicked, then the control's own action when the host left the
  // value empty; an accepted value is set and PropertyChanged follows.
  void user_button(int row);
  // Sets a row by the text a user would type or choose (a choice row: its
  // entry's text; a check row: 1/0; a colour: its number); false when the
  // row refuses it. The answer script drives rows through it.
  bool user_set_text(int row, const std::string& text);

  // Raises PropertyChanged with the row's value (a choice row: its entry's text).
  void commit(int row);

  IFieldpadEvents* sink = nullptr;
  // The control's own action for a button: true with a value.
  std::function<bool(const Row& row, plat::Variant& value)> own_action;
  // The rows changed: the view repaints.
  std::function<void()> changed;

 private:
  Failure assign(Row& row, const plat::Variant& value);
  void toggle(std::size_t category_row);
  void notify() const {
    if (changed) changed();
  }

  std::vector<Row> rows_;
  int first_column_ = 40;  // the caption column's share, per cent
  int next_id_ = 101;
};

// The control's own action by the button type: a file dialog for ButtonOpen
// (four "+" fields: "Open" or a save, the extension, the default name, the
// filter), the picture file dialog for ButtonPicture, the row's colour for
// ButtonColor; ButtonOpen on a disabled row, ButtonLink and ButtonMail hand
// the file or address to the desktop's opener and leave the value empty.
bool run_own_action(const Row& row, plat::Variant& value);

// A text as a number row reads it ("%hd", "%ld", "%f", "%lf"; a trailing
// double quote is inches, times 25.4); false when no number can be read or
// it does not fit the row's type.
bool parse_row_text(const std::string& text, plat::VarType vt, plat::Variant& out);
std::string format_row_text(const plat::Variant& value);

// The picture of a file: false (picture unchanged) when it cannot be read.
bool load_row_picture(const std::string& path, RowPicture& out, std::string& why);

}  // namespace fieldpad
