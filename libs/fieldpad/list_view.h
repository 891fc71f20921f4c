// The property list's window without a toolkit: the control's layout (the
// list above the description pane), the rows' rectangles by their heights,
// hit testing, the mouse (a click opens a row's edit or toggles a category
// on its expand box, the divider drags between 16 and 84 per cent, the
// wheel ends the edit), the cursor it asks for, and the drawing of the whole
// control on a Surface2D: the frame by BorderStyle, category bars, grid
// lines, captions and values, the description pane.
#pragma once

#include <algorithm>
#include <string>

#include "libs/fieldpad/model.h"
#include "platform/ui/ui.h"

namespace fieldpad {

// What a point of the list holds.
struct ListHit {
  int row = -1;
  bool category = false;
  bool expand_box = false;   // a category's expand box
  bool own_window = false;   // a picture or button row, whose own windows take the clicks
  bool near_divider = false;
};

enum class ListCursor { arrow, size_we, hand };

class ListView {
 public:
  explicit ListView(Model& model) : model_(model) {}

  // The control's client size; the list and the description pane follow.
  void resize(int width, int height);
  // A window's vertical scroll bar: this wide at the list's right edge while
  // the rows are higher than the list (0, as headless: no bar, no scrolling).
  void set_scroll_bar_width(int width) { bar_width_ = std::max(0, width); }
  bool scroll_bar_shown() const;
  plat::UiRect scroll_bar_rect() const;
  // The list scrolls by rows: the first row shown, from 0 to last_top(), the
  // smallest first row that still shows the last.
  int top() const { return top_; }
  int last_top() const;
  void set_top(int row);
  plat::UiRect list_rect() const;
  plat::UiRect description_rect() const;
  // A row's rectangle in the control's coordinates (0 high while hidden).
  plat::UiRect row_rect(int row) const;
  // The caption cell's width of an item of this width.
  int divider(int item_width) const;
  // Where a row's in-place editor goes: its value cell less the right and
  // bottom grid lines, short of its browse button (empty for a hidden row).
  plat::UiRect editor_rect(int row) const;
  // A text row's browse button ("..."); empty when the row shows none.
  plat::UiRect button_rect(int row) const;

  ListHit hit_test(int x, int y) const;
  ListCursor cursor_at(int x, int y) const;
  void mouse_down(int x, int y);
  void mouse_move(int x, int y);
  void mouse_up();
  void double_click(int x, int y);
  // The wheel or a scroll: the edit ends (a changed text is committed).
  void wheel();
  // Ends the current edit.
  void end_edit();

  bool dragging() const { return dragging_; }
  int selected() const { return selected_; }
  // The row whose edit is open (a text, memo, choice, date or check row), -1 none.
  int editing() const { return editing_id_ ? model_.row_of_id(editing_id_) : -1; }
  const std::string& description() const { return description_; }

  // The whole control as it shows.
  void draw(plat::Surface2D& surface) const;

 private:
  void draw_row(plat::Surface2D& s, int index, const plat::UiRect& item) const;
  void draw_value(plat::Surface2D& s, const Row& row, const plat::UiRect& cell) const;

  Model& model_;
  int width_ = 0, height_ = 0;
  int bar_width_ = 0;
  int top_ = 0;
  bool dragging_ = false;
  int selected_ = -1;
  int editing_id_ = 0;  // the edited row's control id (rows before it may come and go); 0 none
  std::string description_;
  mutable plat::UiRect clip_{};  // the list's clip while drawing
};

}  // namespace fieldpad
