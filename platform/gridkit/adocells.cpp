/*
 * Implements the check box and the drop-down list that database grids place in their field-bound
 * columns. A toggled check box asks its GridRecordOwner for permission, then has it validate and
 * write the field at once. The drop-down list only keeps its choice: it remembers the option held
 * when editing began and returns to it on a cancelled choice, while the grid does the writing. The
 * list's size, its pictures and the drawing of its button are worked out here on top of the kit's
 * own combo cell.
 */
#include "platform/gridkit/adocells.h"

#include <algorithm>

#include "platform/gridkit/gridctrl.h"
#include "platform/ui/ui.h"

namespace gridkit {

namespace {
constexpr int kScrollBarHeight = 16;  // the list's own scroll bar below its items
constexpr int kScrollBarWidth = 16;
constexpr int kImageGap = 5;          // between an option's picture and its text
constexpr int kListTextWidth = 200;   // the widest text a list widens for
constexpr int kListExtra = 20;
}  // namespace

// The descriptor is a single static object, so its address identifies the exact class. A cell made
// by its factory has no owner until SetOwner is called.
const GridCellClass& CGridCellAdoCheck::Class() {
  static const GridCellClass cls{"CGridCellAdoCheck", []() -> CGridCellBase* { return new CGridCellAdoCheck; }};
  return cls;
}

const GridCellClass& CGridCellAdoCombo::Class() {
  static const GridCellClass cls{"CGridCellAdoCombo", []() -> CGridCellBase* { return new CGridCellAdoCombo; }};
  return cls;
}

// Works at the grid's focus cell, so the focus must already be on this box. A refusal by
// BeforeCellEdit is still passed to ValidateCellEdit, whose default returns it unchanged, and the
// write is then skipped.
void CGridCellAdoCheck::Toggled() {
  last_write_ok_ = true;
  if (!owner_ || !grid_) return;
  const CCellID focus = grid_->GetFocusCell();
  owner_->SetEditPos(focus.row, focus.col);
  int accepted = owner_->BeforeCellEdit(focus.row, focus.col);
  const int current = owner_->GetCurrentRecordRow();
  // The last row stands for a record not yet added and keeps its own mark: in a grid of 5 rows,
  // row 4 is left alone.
  if (accepted && current != grid_->GetRowCount() - 1) owner_->SetRowMarker(current, 1);
  accepted = owner_->ValidateCellEdit(focus.row, focus.col, accepted);
  last_write_ok_ = accepted && owner_->WriteCell() != 0;
}

void CGridCellAdoCheck::OnClick(GridPoint point) {
  const bool was = checked_;
  CGridCellCheck::OnClick(point);
  // A click that left the box unchanged must not start a record.
  if (checked_ != was && owner_) owner_->StartNewRecord();
}

bool CGridCellAdoCombo::Edit(int row, int col, const plat::UiRect& rect, GridPoint point, unsigned id, unsigned ch) {
  saved_ = current_;
  return CGridCellCombo::Edit(row, col, rect, point, id, ch);
}

EditorRequest CGridCellAdoCombo::ListRequest(int row, int col, const plat::UiRect& rect, unsigned id,
                                             unsigned ch) const {
  EditorRequest request = CGridCellCombo::ListRequest(row, col, rect, id, ch);
  // As many items as half the screen holds, each as high as the cell.
  const int h = std::max(1, static_cast<int>(rect.bottom - rect.top));
  // On a screen 1080 high with cells of 20, (540 - 16) / 20 gives 26 items. At least one item is
  // kept even for a very high cell.
  const int items = std::max(1, (plat::ui().display_caps().height / 2 - kScrollBarHeight) / h);
  request.list_height = h + kScrollBarHeight + items * h;
  request.list_width = ListWidth(options_, rect.right - rect.left);
  request.images = images_;
  request.letter_search = true;
  return request;
}

// With a widest option of 150 and a "0" 7 wide, 150 + 16 + 7 + 20 gives 193, used unless the cell
// is wider. An option of 300 is capped at 200, giving 220.
int CGridCellAdoCombo::ListWidth(const std::vector<std::string>& options, int cell_width) {
  int widest = 0, w = 0, h = 0;
  for (const std::string& o : options) {
    plat::ui().text_size(nullptr, o.c_str(), &w, &h);
    widest = std::max(widest, w);
  }
  plat::ui().text_size(nullptr, "0", &w, &h);
  return std::max(cell_width, std::min(widest + kScrollBarWidth + w, kListTextWidth) + kListExtra);
}

void CGridCellAdoCombo::GetCellExtent(int* cx, int* cy) const {
  CGridCellBase::GetCellExtent(cx, cy);
  *cx += kScrollBarWidth + (images_ ? images_->width + kImageGap : 0);
  *cy += kScrollBarHeight;
}

// A negative index means that the list was closed without a choice.
void CGridCellAdoCombo::ListChoice(int index) {
  if (index >= 0) current_ = index;
  else RestoreSavedItem();
}

CInPlaceEditor* CGridCellAdoCombo::GetEditWnd() const {
  if (!editing_ || !grid_ || style_ == DropDownList) return nullptr;
  CInPlaceEditor* editor = grid_->GetEditor();
  if (!editor || editor->Request().kind != EditorKind::List) return nullptr;
  // The grid has one editor for all its cells, so its request must lead back to this very cell.
  return grid_->GetCell(editor->Request().row, editor->Request().col) == this ? editor : nullptr;
}

void CGridCellAdoCombo::Draw(plat::Surface2D& surface, int row, int col, const plat::UiRect& rect) {
  std::uint32_t color = 0;
  DrawBackground(surface, row, col, rect, &color);
  plat::UiRect inner = rect;
  if (focus_button_) {
    if (IsFocused() && !IsFixed() && rect.right - rect.left > kScrollBarHeight &&
        rect.bottom - rect.top > kScrollBarHeight) {
      const plat::UiRect b{rect.right - kScrollBarWidth, rect.top, rect.right, rect.bottom};
      // The black rectangle is one pixel larger on each side than the grey one over it, and what
      // remains visible is the frame.
      surface.fill_rect({b.left - 1, b.top, b.right, b.bottom}, 0x00000000);
      surface.fill_rect({b.left, b.top + 1, b.right - 1, b.bottom - 1}, 0x00E6E6E6);
      const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
      for (int i = 0; i < 3; ++i) surface.fill_rect({cx - 2 + i, cy - 1 + i, cx + 3 - i, cy + i}, 0x00000000);
      inner.right = b.left - 1;
    }
  } else if (grid_ && grid_->IsCellEditable(row, col) && !editing_) {
    DrawButton(surface, rect, button_color_);
    inner.right -= kButtonWidth;
  }
  DrawImage(surface, inner);
  if (images_) {
    // The current option's picture at the top left, the text after it.
    if (current_ >= 0 && current_ < static_cast<int>(images_->images.size()))
      surface.draw_image(images_->images[static_cast<std::size_t>(current_)].data(), images_->width, images_->height,
                         {inner.left, inner.top, inner.left + images_->width, inner.top + images_->height},
                         images_->transparent);
    // The text is shifted even when the option has no picture, so that the texts of a column line
    // up.
    inner.left += images_->width + kImageGap;
  }
  if (!editing_) DrawText(surface, inner, GetText(), color);
}

}  // namespace gridkit
