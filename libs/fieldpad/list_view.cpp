/*
 * Lays out, hit tests and paints the property list straight from the Model's rows. Row geometry is
 * not cached: it is worked out from the row heights, the first shown row and the client size on
 * each call, so painting and mouse handling agree. A press goes through hit_test and, where it
 * acts, first commits the open edit through the model, then toggles a category, starts a divider
 * drag or opens a row's edit. resize has to come first, since both sizes start at zero. draw sets
 * the list clip that draw_row and draw_value hand on to their text.
 */
#include "libs/fieldpad/list_view.h"

#include <algorithm>

namespace fieldpad {
namespace {

// Colours hold blue in the high byte and red in the low one, so 136, 157, 194 (0x88, 0x9D, 0xC2)
// reads backwards in the constant.
constexpr std::uint32_t kBar = 0x00C29D88;       // RGB(136, 157, 194)
constexpr std::uint32_t kDisabled = 0x00E1E1E1;  // RGB(225, 225, 225)
constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr std::uint32_t kText = 0x00000000;
// list_rect, scroll_bar_shown and draw share this height, and the offsets 18 and 58 in
// description_rect are fitted to it; change them together.
constexpr int kPane = 60;  // the description pane's height

// Draws a one-pixel border inside r, whose right and bottom are exclusive. An empty or inverted
// rectangle is skipped, as the lines at right - 1 and bottom - 1 would fall outside it.
void frame(plat::Surface2D& s, const plat::UiRect& r, std::uint32_t color) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  s.fill_rect({r.left, r.top, r.right, r.top + 1}, color);
  s.fill_rect({r.left, r.bottom - 1, r.right, r.bottom}, color);
  s.fill_rect({r.left, r.top, r.left + 1, r.bottom}, color);
  s.fill_rect({r.right - 1, r.top, r.right, r.bottom}, color);
}

// One line from x, vertically centred in the cell, clipped to it.
// `outer`: the clip to restore (null: none).
void line_text(plat::Surface2D& s, const plat::UiRect& cell, int x, const std::string& text,
               const plat::UiRect* outer) {
  // This early return leaves the surface's clip untouched; past it, the clip always ends as
  // `outer`.
  if (text.empty() || cell.right <= x) return;
  int cx = 0, cy = 0;
  s.text_extent(text.c_str(), static_cast<int>(text.size()), &cx, &cy);
  plat::UiRect clip{x, cell.top, cell.right, cell.bottom};
  if (outer) {
    clip.left = std::max(clip.left, outer->left), clip.top = std::max(clip.top, outer->top);
    clip.right = std::min(clip.right, outer->right), clip.bottom = std::min(clip.bottom, outer->bottom);
  }
  // A cell scrolled wholly out of `outer` gives an inverted intersection, so nothing is drawn and
  // only the clip is restored.
  if (clip.right > clip.left && clip.bottom > clip.top) {
    s.set_clip(&clip);
    s.draw_text(x, cell.top + (cell.bottom - cell.top - cy) / 2, text.c_str(), static_cast<int>(text.size()), kText);
  }
  s.set_clip(outer);
}

// A chevron of the category bar: down when collapsed, up when expanded.
void chevron(plat::Surface2D& s, int left, int top, bool up) {
  // Four one-pixel lines narrow from 8 to 2 pixels (left + 7..15, then left + 10..12). Going down
  // from top + 8 the point is at the bottom; going up from top + 12 it is at the top.
  for (int i = 0; i < 4; ++i) {
    const int y = up ? top + 12 - i : top + 8 + i;
    s.fill_rect({left + 7 + i, y, left + 15 - i, y + 1}, kWhite);
  }
}

}  // namespace

// Negative sizes become 0, yet below 4 pixels list_rect still comes out inverted; hit_test then
// matches no point.
void ListView::resize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
}

plat::UiRect ListView::list_rect() const {
  plat::UiRect r{2, 2, width_ - 2, height_ - 2};
  if (model_.show_description) r.bottom -= kPane;
  if (scroll_bar_shown()) r.right -= bar_width_;
  return r;
}

// Repeats list_rect's height sum instead of calling it, because list_rect calls this method and
// the two would recurse without end. A change to the margins or the pane has to be made in both.
bool ListView::scroll_bar_shown() const {
  if (bar_width_ <= 0) return false;
  const int page = height_ - 4 - (model_.show_description ? kPane : 0);
  int total = 0;
  for (const Row& row : model_.rows()) total += row.height();
  return total > page;
}

plat::UiRect ListView::scroll_bar_rect() const {
  if (!scroll_bar_shown()) return {};
  const plat::UiRect list = list_rect();
  return {list.right, list.top, list.right + bar_width_, list.bottom};
}

// Walks back from the last row while the rows still fit. With a list 100 high and eight rows of
// 20, five fit and the result is 3. Hidden rows add 0 and are taken in along the way.
int ListView::last_top() const {
  if (!scroll_bar_shown()) return 0;
  const plat::UiRect list = list_rect();
  const auto& rows = model_.rows();
  int below = 0, top = static_cast<int>(rows.size());
  while (top > 0 && below + rows[static_cast<std::size_t>(top) - 1].height() <= list.bottom - list.top)
    below += rows[static_cast<std::size_t>(--top)].height();
  return top;
}

// The limit holds only for the heights of this moment: folding a category later can leave top_ too
// large, which is why the readers take min(top_, last_top()) again.
void ListView::set_top(int row) { top_ = std::clamp(row, 0, last_top()); }

// Meaningful only while the description pane is shown: the offsets count down from the list's
// bottom edge, which otherwise lies at the bottom of the control. For a height of 300 the list
// ends at 238 and the text runs from 256 to 296.
plat::UiRect ListView::description_rect() const {
  const plat::UiRect r = list_rect();
  return {r.left + 3, r.bottom + 18, r.right - 3, r.bottom + 58};
}

plat::UiRect ListView::row_rect(int row) const {
  const plat::UiRect list = list_rect();
  const auto& rows = model_.rows();
  // Rows above the first shown lie above the list.
  const int first = std::min(top_, last_top());
  int top = list.top;
  for (int i = row; i < first; ++i) top -= rows[static_cast<std::size_t>(i)].height();
  // An index past the end stops at the last row's bottom and gets height 0, so callers can test
  // bottom <= top.
  for (int i = first; i < row && i < static_cast<int>(rows.size()); ++i) top += rows[static_cast<std::size_t>(i)].height();
  const int h = row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row)].height() : 0;
  return {list.left, top, list.right, top + h};
}

// Multiplies in 64 bits before dividing, so a wide item cannot overflow. A width of 300 at 34 per
// cent gives 102.
int ListView::divider(int item_width) const {
  return static_cast<int>(static_cast<long long>(item_width) * model_.first_column_width() / 100);
}

// The button is as wide as the row is high, plus 3: a row 20 high ending at 298 has it from 274 to
// 297. draw_value computes the same rectangle from its cell, so both must change together.
plat::UiRect ListView::button_rect(int row) const {
  const plat::UiRect r = row_rect(row);
  const auto& rows = model_.rows();
  if (r.bottom <= r.top || row < 0 || row >= static_cast<int>(rows.size())) return {};
  const Row& item = rows[static_cast<std::size_t>(row)];
  if (item.is_category || !item.has_button() || item.editor != Editor::edit) return {};
  return {r.right - (r.bottom - r.top) - 4, r.top, r.right - 1, r.bottom - 1};
}

plat::UiRect ListView::editor_rect(int row) const {
  const plat::UiRect r = row_rect(row);
  if (r.bottom <= r.top) return {};
  plat::UiRect cell{r.left + divider(r.right - r.left), r.top, r.right - 1, r.bottom - 1};
  const plat::UiRect button = button_rect(row);
  if (button.right > button.left) cell.right = button.left;
  return cell;
}

// Starts at the same first row as row_rect and adds up heights, so a hit agrees with what is
// painted. Edges are half-open, and a point below the last row gives row -1.
ListHit ListView::hit_test(int x, int y) const {
  ListHit hit;
  const plat::UiRect list = list_rect();
  if (x < list.left || x >= list.right || y < list.top || y >= list.bottom) return hit;
  const auto& rows = model_.rows();
  int top = list.top;
  for (auto i = static_cast<std::size_t>(std::min(top_, last_top())); i < rows.size(); ++i) {
    const int h = rows[i].height();
    if (h > 0 && y >= top && y < top + h) {
      const Row& row = rows[i];
      hit.row = static_cast<int>(i);
      hit.category = row.is_category;
      if (row.is_category) {
        // Matches the chevron that draw_row places at right - 22 and 5 below the row's top, drawn
        // in by 2 pixels on each side.
        const plat::UiRect box{list.right - 22 + 2, top + 5 + 2, list.right - 2 - 2, top + h - 2};
        hit.expand_box = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
      }
      hit.own_window = row.editor == Editor::picture || row.editor == Editor::button;
      // Within 3 pixels either side of the divider. It is set for category rows too, so callers
      // check the category first.
      hit.near_divider = std::abs(x - list.left - divider(list.right - list.left)) < 4;
      return hit;
    }
    top += h;
  }
  return hit;
}

ListCursor ListView::cursor_at(int x, int y) const {
  const ListHit hit = hit_test(x, y);
  if (hit.row < 0) return ListCursor::arrow;
  if (!hit.category && !hit.own_window && hit.near_divider) return ListCursor::size_we;
  if (hit.category) return ListCursor::arrow;
  // Over the rows' own buttons (browse and push buttons, the colour picker): the hand.
  const Row& row = model_.rows()[static_cast<std::size_t>(hit.row)];
  const plat::UiRect r = row_rect(hit.row);
  const plat::UiRect button = button_rect(hit.row);
  // An absent button is all zeros, and no x is both >= 0 and < 0, so the test fails without a
  // separate check.
  if (x >= button.left && x < button.right) return ListCursor::hand;
  if (row.editor == Editor::button) return ListCursor::hand;
  if (row.editor == Editor::colour && x >= r.left + divider(r.right - r.left)) return ListCursor::hand;
  return ListCursor::arrow;
}

// The row is looked up before the id is cleared, and the id is cleared before the commit. The
// commit can reach the host, and a nested call then finds no open edit and does not commit twice.
void ListView::end_edit() {
  const int row = editing();
  editing_id_ = 0;
  if (row >= 0) model_.user_end_edit(row, false);
}

void ListView::mouse_down(int x, int y) {
  description_.clear();
  dragging_ = false;
  const ListHit hit = hit_test(x, y);
  // Returns before end_edit, so a press on empty space or on a picture or button row leaves the
  // open edit and the selection as they were, though the description is already cleared.
  if (hit.row < 0 || hit.own_window) return;
  if (hit.category) {
    if (hit.expand_box) {
      end_edit();
      model_.user_toggle(hit.row);
      // The selection is a row index, not an id, and is dropped when a category folds or unfolds.
      selected_ = -1;
    }
    return;
  }
  end_edit();
  // The commit may have made the host change the rows: the point is hit again.
  const ListHit now = hit_test(x, y);
  if (now.row < 0 || now.category || now.own_window) return;
  if (now.near_divider) {
    dragging_ = true;
    return;
  }
  selected_ = now.row;
  const Row& row = model_.rows()[static_cast<std::size_t>(now.row)];
  // Disabled, plain and colour rows are still selected and show their description, but no edit
  // opens.
  if (row.enabled && row.editor != Editor::plain && row.editor != Editor::colour) {
    editing_id_ = row.id;
    // The edit starts from the value's text, unchanged.
    model_.user_type(now.row, row.editor == Editor::edit ? format_row_text(row.value) : row.edit_text);
    model_.user_end_edit(now.row, true);
  }
  description_ = row.description;
}

void ListView::mouse_move(int x, int) {
  if (!dragging_) return;
  const plat::UiRect list = list_rect();
  const int w = list.right - list.left;
  if (w <= 0) return;
  // The added 1 offsets two truncations, here and in divider: at width 300 an offset of 100 gives
  // 33 + 1 = 34, and the divider lands at 102. Positions outside 16 to 84 are ignored rather than
  // clamped, so a fast drag past the limit keeps the last accepted width.
  const int p = static_cast<int>(100.0 / w * (x - list.left)) + 1;
  if (p > 15 && p < 85) model_.SetFirstColumnWidth(p);
}

void ListView::mouse_up() { dragging_ = false; }

void ListView::double_click(int x, int y) {
  const ListHit hit = hit_test(x, y);
  // The expand box is left out because mouse_down already toggles there; handling it here as well
  // would toggle once more.
  if (hit.row >= 0 && hit.category && !hit.expand_box) {
    end_edit();
    model_.user_toggle(hit.row);
    selected_ = -1;
  }
}

void ListView::wheel() { end_edit(); }

void ListView::draw_value(plat::Surface2D& s, const Row& row, const plat::UiRect& cell) const {
  // The cell's frame and its white (grey when disabled) inside.
  frame(s, {cell.left, cell.top - 1, cell.right, cell.bottom}, kBar);
  s.fill_rect({cell.left + 1, cell.top, cell.right - 1, cell.bottom - 1}, row.enabled ? kWhite : kDisabled);
  const int h = cell.bottom - cell.top;
  int right = cell.right - 3;
  if (row.has_button() && row.editor == Editor::edit) {
    // As button_rect gives it.
    const plat::UiRect button{cell.right - h - 4, cell.top, cell.right - 1, cell.bottom - 1};
    s.button_face(button, false);
    s.draw_text_centred(button, "...", 3, kText);
    right = button.left - 6;
  }
  const plat::UiRect text_cell{cell.left, cell.top, right, cell.bottom};
  switch (row.editor) {
    case Editor::check: {
      const bool on = row.value.integer() != 0;
      frame(s, {cell.left + 5, cell.top + 4, cell.left + 18, cell.bottom - 3}, kText);
      if (on) s.draw_line(cell.left + 8, cell.top + 10, cell.left + 15, cell.top + 6, kText, 2);
      line_text(s, text_cell, cell.left + 23, row.display_text(), &clip_);
      break;
    }
    case Editor::colour: {
      const auto c = row.value.to_int32();
      const plat::UiRect swatch{cell.left + 8, cell.top + 3, cell.right - 4, cell.bottom - 3};
      frame(s, swatch, kText);
      s.fill_rect({swatch.left + 1, swatch.top + 1, swatch.right - 1, swatch.bottom - 1},
                  static_cast<std::uint32_t>(c ? c.value : 0) & 0x00FFFFFFu);
      break;
    }
    // Only the top 20 pixels serve as the text cell, so the line stays at the top of a tall row
    // instead of being centred in it.
    case Editor::multiline: line_text(s, {cell.left, cell.top, right, cell.top + 20}, cell.left + 5, row.display_text(), &clip_); break;
    default: line_text(s, text_cell, cell.left + 5, row.display_text(), &clip_);
  }
}

void ListView::draw_row(plat::Surface2D& s, int index, const plat::UiRect& item) const {
  const Row& row = model_.rows()[static_cast<std::size_t>(index)];
  if (row.is_category) {
    s.fill_rect(item, kWhite);
    // The 5 pixels left white above the bar separate it from the preceding row; the chevron, the
    // caption and the expand box in hit_test all start from the same offset.
    s.fill_rect({item.left, item.top + 5, item.right, item.bottom}, kBar);
    chevron(s, item.right - 22, item.top + 5, row.visible);
    line_text(s, {item.left + 20, item.top + 5, item.right - 22, item.bottom}, item.left + 20, row.caption, &clip_);
    return;
  }
  if (row.height() == 0) return;
  if (row.editor == Editor::button) {
    plat::UiRect face{item.left, item.top, item.right, item.bottom};
    s.button_face(face, false);
    s.draw_text_centred(face, row.caption.c_str(), static_cast<int>(row.caption.size()), kText);
    return;
  }
  if (row.editor == Editor::picture) {
    s.fill_rect(item, kWhite);
    // A positive picture height also keeps the ratio below from dividing by zero.
    if (row.picture.height > 0 && item.right - item.left > 4 && item.bottom - item.top > 4) {
      frame(s, {item.left, item.top - 1, item.right, item.bottom}, kBar);
      // At its size, or shrunk to fit keeping its proportions, centred.
      const int aw = item.right - item.left - 4, ah = item.bottom - item.top - 4;
      int w = row.picture.width, h = row.picture.height;
      if (w > aw || h > ah) {
        // The side that overflows more sets the scale, and the other side is computed first, while
        // the old value is still there. A 400 x 100 picture in a 200 x 100 space becomes 200 x 50.
        // Smaller pictures are not enlarged.
        if (static_cast<double>(w) / h > static_cast<double>(aw) / ah) h = h * aw / w, w = aw;
        else w = w * ah / h, h = ah;
      }
      const int x = item.left + 2 + (aw - w) / 2, y = item.top + 2 + (ah - h) / 2;
      s.draw_image(row.picture.pixels.data(), row.picture.width, row.picture.height, {x, y, x + w, y + h}, -1);
    } else {
      frame(s, {item.left, item.top - 1, item.right, item.bottom}, kBar);
      line_text(s, item, item.left + 5, row.caption, &clip_);
    }
    return;
  }
  const int e = divider(item.right - item.left);
  const plat::UiRect caption{item.left, item.top, item.left + e, item.bottom};
  // The selection colour stays visible only in the caption cell, since draw_value fills the value
  // cell over it.
  s.fill_rect(item, index == selected_ ? plat::ui().system_color(plat::COLOR_BTNFACE) : kWhite);
  frame(s, {caption.left, caption.top - 1, caption.right, caption.bottom}, kBar);
  line_text(s, {caption.left, caption.top, caption.right - 2, caption.bottom}, caption.left + 5, row.caption, &clip_);
  // Starts one pixel left of the divider so that the value's left line falls on the caption's
  // right line.
  draw_value(s, row, {item.left + e - 1, item.top, item.right, item.bottom});
}

void ListView::draw(plat::Surface2D& s) const {
  const plat::UiRect all{0, 0, width_, height_};
  s.fill_rect(all, kWhite);
  // The frame by BorderStyle; any other value draws none.
  switch (model_.border_style) {
    // The face covers the whole control and the white fill then leaves just its two-pixel edge,
    // the same margin list_rect keeps.
    case BorderRaized: case BorderFlat: s.button_face(all, false); s.fill_rect({2, 2, width_ - 2, height_ - 2}, kWhite); break;
    case BorderSunken: s.sunken_edge(all); break;
    case BorderStatic: frame(s, all, plat::ui().system_color(plat::COLOR_BTNSHADOW)); break;
    default: break;
  }
  if (model_.show_description) {
    const plat::UiRect pane{2, height_ - kPane + 1, width_ - 2, height_ - 1};
    frame(s, pane, plat::ui().system_color(plat::COLOR_BTNSHADOW));
    // The pane's texts pass no outer clip and so leave the surface unclipped; the list's clip is
    // set after them.
    line_text(s, {pane.left + 3, pane.top + 2, pane.right - 3, pane.top + 18}, pane.left + 3,
              prop_text(Text::description), nullptr);
    const plat::UiRect d = description_rect();
    line_text(s, d, d.left, description_, nullptr);
  }
  const plat::UiRect list = list_rect();
  // Must be set before the rows are drawn: line_text restores this clip after each text, and a
  // stale one would let rows paint over the pane or the scroll bar.
  clip_ = list;
  s.set_clip(&list);
  for (int i = std::min(top_, last_top()); i < static_cast<int>(model_.rows().size()); ++i) {
    const plat::UiRect r = row_rect(i);
    // Rows run downwards, so the first one starting at or below the list's bottom ends the loop.
    if (r.top >= list.bottom) break;
    if (r.bottom > r.top || model_.rows()[static_cast<std::size_t>(i)].is_category) draw_row(s, i, r);
    s.set_clip(&list);
  }
  s.set_clip(nullptr);
}

}  // namespace fieldpad
