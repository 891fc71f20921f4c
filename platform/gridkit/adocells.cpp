#include "platform/gridkit/adocells.h"

#include "platform/gridkit/gridctrl.h"

namespace gridkit {

namespace {
constexpr int kScrollBarHeight = 16;  // the list's own scroll bar below its items
constexpr int kListItems = 20;        // items the dropped list shows
}  // namespace

const GridCellClass& CGridCellAdoCheck::Class() {
  static const GridCellClass cls{"CGridCellAdoCheck", []() -> CGridCellBase* { return new CGridCellAdoCheck; }};
  return cls;
}

const GridCellClass& CGridCellAdoCombo::Class() {
  static const GridCellClass cls{"CGridCellAdoCombo", []() -> CGridCellBase* { return new CGridCellAdoCombo; }};
  return cls;
}

void CGridCellAdoCheck::Toggled() {
  last_write_ok_ = true;
  if (!owner_ || !grid_) return;
  const CCellID focus = grid_->GetFocusCell();
  owner_->SetEditPos(focus.row, focus.col);
  const int current = owner_->GetCurrentRecordRow();
  if (current != grid_->GetRowCount() - 1) owner_->SetRowMarker(current, 1);
  last_write_ok_ = owner_->WriteCell() != 0;
}

void CGridCellAdoCheck::OnClick(GridPoint point) {
  const bool was = checked_;
  CGridCellCheck::OnClick(point);
  if (checked_ != was && owner_) owner_->StartNewRecord();
}

bool CGridCellAdoCombo::Edit(int row, int col, const plat::UiRect& rect, GridPoint point, unsigned id, unsigned ch) {
  saved_ = current_;
  return CGridCellCombo::Edit(row, col, rect, point, id, ch);
}

EditorRequest CGridCellAdoCombo::ListRequest(int row, int col, const plat::UiRect& rect, unsigned id,
                                             unsigned ch) const {
  EditorRequest request = CGridCellCombo::ListRequest(row, col, rect, id, ch);
  const int h = rect.bottom - rect.top;
  request.list_height = h + kScrollBarHeight + kListItems * h;
  return request;
}

void CGridCellAdoCombo::ListChoice(int index) {
  if (index >= 0) current_ = index;
  else RestoreSavedItem();
}

void CGridCellAdoCombo::Draw(plat::Surface2D& surface, int row, int col, const plat::UiRect& rect) {
  std::uint32_t color = 0;
  DrawBackground(surface, row, col, rect, &color);
  plat::UiRect inner = rect;
  if (grid_ && grid_->IsCellEditable(row, col) && !editing_) {
    DrawButton(surface, rect, button_color_);
    inner.right -= kButtonWidth;
  }
  DrawImage(surface, inner);
  if (!editing_) DrawText(surface, inner, GetText(), color);
}

}  // namespace gridkit
