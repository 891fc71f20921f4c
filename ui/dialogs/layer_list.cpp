// The layer list at the mouse (template 4001).
#include <algorithm>
#include <cstring>
#include <string>

#include "core/msg/lang_text.h"
#include "macro/cmdloop.h"
#include "platform/gridkit/tmplgrid.h"
#include "platform/text/numfmt.h"
#include "platform/ui/window.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/layer_cells.h"
#include "ui/dialogs/layers_dlg.h"

namespace {

constexpr const char* kLayerListTemplate = "#4001";
constexpr int kLayerListGridId = 1032;
constexpr int kListMarkCol = 0, kListOnCol = 1, kListLockCol = 2, kListNameCol = 3;
constexpr int kListWidths[4] = {40, 40, 40, 150};
constexpr int kListHeaders[4] = {9518, 9502, 9503, 9501};
constexpr int kListTxtTitle = 9520, kListTxtByParts = 9521, kListTxtOff = 9527;
// Value of selected_ that stands for the extra last row instead of an index into layer_table.
constexpr std::int16_t kByPartsLayer = 255;
constexpr std::uint32_t kScrollBarColour = 0x00C8D0D4;  // 0x00BBGGRR

}  // namespace

// Moves a box of w by h back onto the screen. With w 270, screen_w 1024 and x 900 the right edge
// would be 1170, so x becomes 1024 - 30 - 270 = 724; the bottom edge is put flush, without such a
// margin. The final limits to 0 keep the top left corner visible when the box is larger than the
// screen.
void layer_list_place(int* x, int* y, int w, int h, int screen_w, int screen_h) {
  if (*x + w > screen_w) *x = screen_w - 30 - w;
  if (*y + h > screen_h) *y = screen_h - h;
  *x = std::max(*x, 0);
  *y = std::max(*y, 0);
}

CListMiddleDlg::CListMiddleDlg(std::int16_t selected, int mode, int by_parts)
    : selected_(selected), mode_(mode), opened_selection_(selected), by_parts_(by_parts), grid_(1, 4, 1, 0) {}

int CListMiddleDlg::DoModal() {
  return dlg_run_template(kLayerListTemplate, plat::ui().main_window(), &CListMiddleDlg::Proc, this, 1);
}

// Row n shows layers_[n - 1], so the row must be a layer row, not the header or the extra row. Bit
// 0 of the cell means off and bit 1 locked, each with its own bitmap.
void CListMiddleDlg::ShowStates(int row) {
  const LAYER_RECORD& r = layers_[static_cast<std::size_t>(row - 1)];
  if (auto* on = dynamic_cast<gridkit::CGridCellPic*>(grid_.GetCell(row, kListOnCol))) {
    r.state == 1 ? on->SetStateBit(0) : on->ClearStateBit(0);
    on->SetBitmap(r.state == 1 ? 4005 : 4004);
  }
  if (auto* lock = dynamic_cast<gridkit::CGridCellPic*>(grid_.GetCell(row, kListLockCol))) {
    r.lock ? lock->SetStateBit(1) : lock->ClearStateBit(1);
    lock->SetBitmap(r.lock ? 4006 : 4007);
  }
}

// Copies the layers, fills the grid, chooses the focus row and moves the window to the mouse.
// Clicks later change only the copies in layers_; Ok writes them to layer_table.
void CListMiddleDlg::Open(plat::TmplDialog& d) {
  layers_.clear(), indices_.clear();
  // Records marked skip are left out, so rows and table indices drift apart and indices_ keeps the
  // link. With index 1 skipped out of three, indices_ is {0, 2} and row 2 means layer 2.
  for (int i = 0; i < layer_table.count; ++i)
    if (const LAYER_RECORD* r = layer_at(&layer_table, i); r && !r->skip) layers_.push_back(*r), indices_.push_back(i);
  const LAYER_RECORD* selected = layer_at(&layer_table, selected_);
  const std::string selected_name = selected ? selected->name : "";
  // When picking, the image marks the scene's current layer and the caption names the selected
  // one; when editing, the image marks the selected layer itself.
  if (mode_ == ModePick) {
    const LAYER_RECORD* current = layer_at(&layer_table, scene_state.ent_defaults.layer);
    mark_name_ = current ? current->name : "";
    d.set_caption(plat::c_format(txt_load(kListTxtTitle), selected_name.c_str()).c_str());
  } else {
    mark_name_ = selected_name;
  }
  const int listed = static_cast<int>(layers_.size());
  // The header is one row, and ModePick adds one more after the layers.
  const int rows = listed + 1 + (mode_ == ModePick ? 1 : 0);
  grid_.SetRowCount(rows);
  grid_.SetColumnCount(4);
  grid_.SetFixedRowCount(1);
  grid_.SetEditable(false);
  grid_.SetImageList(layer_marks_image_list());
  for (int col = 0; col < 4; ++col) {
    grid_.SetColumnWidth(col, kListWidths[col]);
    grid_.SetItemText(0, col, txt_load(kListHeaders[col]));
    grid_.SetItemFormat(0, col, gridkit::DT_CENTER | gridkit::DT_VCENTER | gridkit::DT_SINGLELINE);
  }
  for (int row = 1; row <= listed; ++row) {
    const LAYER_RECORD& r = layers_[static_cast<std::size_t>(row - 1)];
    grid_.SetCellType(row, kListMarkCol, LayerTextCell::Class());
    grid_.SetItemImage(row, kListMarkCol, mark_name_ == r.name ? 1 : 0);
    for (const int col : {kListOnCol, kListLockCol}) {
      grid_.SetCellType(row, col, LayerPicCell::Class());
      static_cast<gridkit::CGridCellPic*>(grid_.GetCell(row, col))->SetMode(gridkit::CGridCellPic::ModeBitmap, 0);
    }
    ShowStates(row);
    grid_.SetCellType(row, kListNameCol, LayerTextCell::Class());
    grid_.SetItemText(row, kListNameCol, r.name);
  }
  int focus_row = -1;
  if (mode_ == ModePick) {
    const int extra = listed + 1;
    for (int col = 0; col < 4; ++col) {
      grid_.SetCellType(extra, col, LayerTextCell::Class());
      grid_.SetItemText(extra, col, col == kListNameCol ? std::string(txt_load(kListTxtByParts)) : std::string(" -"));
      grid_.SetItemState(extra, col, grid_.GetItemState(extra, col) | gridkit::GVIS_READONLY);
      // The extra row is shown even when it may not be chosen; the grey background tells so, and
      // Ok refuses it.
      if (!by_parts_) grid_.SetItemBkColour(extra, col, kScrollBarColour);
    }
    // Tested before the search by name, which runs only while no focus row is set.
    if (selected_ == kByPartsLayer && by_parts_) focus_row = extra;
  }
  for (int row = 1; focus_row < 0 && row <= listed; ++row)
    if (selected_name == layers_[static_cast<std::size_t>(row - 1)].name) focus_row = row;
  if (focus_row < 0) focus_row = 1;
  gridkit::tmpl_grid_show(d, kLayerListGridId, grid_);
  // With no layer listed in ModeEdit there is only the header, rows is 1, and nothing can take the
  // focus.
  if (focus_row < rows) {
    grid_.SetSelectedRange(focus_row, kListNameCol, focus_row, kListNameCol);
    grid_.SetFocusCell(focus_row, kListNameCol);
    grid_.EnsureVisible(focus_row, kListNameCol);
  }
  opened_selection_ = selected_;
  // The handler refers to d, so it must not outlive the dialog; WM_DESTROY removes it.
  grid_.SetOwner([this, &d](const gridkit::NM_GRIDVIEW& n) -> std::intptr_t {
    if (n.code == LAYER_CELL_CLICKED) CellClicked(d, n.row, n.col);
    return 0;
  });
  d.set_hook(kLayerListGridId, &CListMiddleDlg::GridHook, this);
  // At the mouse, kept on the screen.
  const plat::UiRect box = plat::ui().window_rect(d.handle());
  const int w = box.right - box.left, h = box.bottom - box.top;
  int x = 0, y = 0;
  plat::ui().cursor_position(&x, &y);
  const plat::DisplayCaps screen = plat::ui().display_caps();
  layer_list_place(&x, &y, w, h, screen.width, screen.height);
  if (w > 0 && h > 0) plat::ui().window_move(d.handle(), {x, y, x + w, y + h});
}

// A click on the mark or the name confirms the dialog at once, while one on the two state columns
// changes the copy and only in ModeEdit.
void CListMiddleDlg::CellClicked(plat::TmplDialog& d, int row, int col) {
  if (row < 1 || row >= grid_.GetRowCount()) return;
  if (col == kListMarkCol || col == kListNameCol) {
    // A layer that is off cannot be chosen for editing. Ok repeats the test, since the OK command
    // arrives there without a cell click.
    if (mode_ == ModeEdit && IsLayerRow(row) && layers_[static_cast<std::size_t>(row - 1)].state == 1) {
      plat::ui().message_box(d.handle(), txt_load(kListTxtOff), "", plat::MB_OK | plat::MB_ICONERROR);
      return;
    }
    if (Ok(d)) d.end(plat::IDOK);
    return;
  }
  if (mode_ != ModeEdit || !IsLayerRow(row)) return;
  LAYER_RECORD& r = layers_[static_cast<std::size_t>(row - 1)];
  if (col == kListOnCol) r.state = r.state == 1 ? 0 : 1;
  else if (col == kListLockCol) r.lock = r.lock ? 0 : 1;
  ShowStates(row);
  grid_.Invalidate();
}

// Works out result_, refuses an unsuitable row, then writes the states and the selection. The row
// comes from the grid's focus cell, not from the click that led here. False keeps the dialog open.
bool CListMiddleDlg::Ok(plat::TmplDialog& d) {
  // Any on/off change outranks a lock change, whichever layer comes first:
  // the caller redraws for 2 only.
  result_ = 0;
  for (const LAYER_RECORD& r : layers_) {
    // The live record is found by name, and a layer no longer in the table is passed over.
    const LAYER_RECORD* live = layer_at(&layer_table, layer_table_find(&layer_table, r.name));
    if (!live) continue;
    if ((live->state == 1) != (r.state == 1)) result_ = 2;
    else if ((live->lock != 0) != (r.lock != 0) && result_ == 0) result_ = 1;
  }
  const int row = grid_.GetFocusCell().row;
  if (mode_ == ModeEdit && IsLayerRow(row) && layers_[static_cast<std::size_t>(row - 1)].state == 1) {
    plat::ui().message_box(d.handle(), txt_load(kListTxtOff), "", plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  if (IsLayerRow(row)) {
    // The first write to layer_table, placed after the refusal above so that a refused OK leaves
    // the table as it was.
    for (const LAYER_RECORD& r : layers_)
      if (LAYER_RECORD* live = layer_at(&layer_table, layer_table_find(&layer_table, r.name)))
        live->state = r.state, live->lock = r.lock;
    selected_ = static_cast<std::int16_t>(indices_[static_cast<std::size_t>(row - 1)]);
    // Another selection counts as a change of its own but must not lower a 2 from an on/off
    // change.
    if (selected_ != opened_selection_ && result_ != 2) result_ = 1;
    return true;
  }
  // The row just behind the last layer: with 5 layers it is row 6.
  if (mode_ == ModePick && row == static_cast<int>(layers_.size()) + 1 && by_parts_) {
    selected_ = kByPartsLayer;
    result_ = 1;
    return true;
  }
  return false;
}

std::intptr_t CListMiddleDlg::GridHook(plat::TmplDialog&, unsigned message, std::uintptr_t wparam,
                                       std::intptr_t lparam, void* context) {
  auto* self = static_cast<CListMiddleDlg*>(context);
  // Only the grid messages in this range are played on the grid; the rest are left unhandled.
  if (message < plat::TMPL_GRID_CLICK || message > plat::TMPL_GRID_ROWS) return 0;
  return gridkit::tmpl_grid_play(self->grid_, message, wparam, lparam) ? 1 : 0;
}

std::intptr_t CListMiddleDlg::Proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                                   void* context) {
  auto* self = static_cast<CListMiddleDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: self->Open(d); return 1;
    case plat::WM_CLOSE: d.post(plat::WM_COMMAND, plat::IDCANCEL, 0); return 1;
    case plat::WM_COMMAND:
      switch (plat::lo_word(wparam)) {
        case plat::IDOK:
          if (self->Ok(d)) d.end(plat::IDOK);
          return 1;
        case plat::IDCANCEL: d.end(plat::IDCANCEL); return 1;
        default: return 0;
      }
    // Drops the handler set in Open together with its reference to the dialog.
    case plat::WM_DESTROY: self->grid_.SetOwner(nullptr); return 0;
    default: return 0;
  }
}

// A null selected starts at layer 0 and gets nothing back. After a cancel *result is 0 and
// *selected keeps its value, whatever an earlier refused Ok left in the dialog.
int layer_list_pick_run(std::int16_t* selected, int mode, int* result, int by_parts) {
  CListMiddleDlg dialog(selected ? *selected : std::int16_t(0), mode, by_parts);
  const bool ok = dialog.DoModal() == plat::IDOK;
  if (result) *result = ok ? dialog.Result() : 0;
  if (ok && selected) *selected = dialog.Selected();
  return ok ? 1 : 0;
}

// Runs the list while another window may hold the mouse capture. The capture is released first,
// because the list would otherwise not get the mouse, and goes back to the same window afterwards,
// also after a cancel.
int layer_pick_with_capture(std::int16_t* selected, int pick_only, int* result, int by_parts) {
  const plat::WindowHandle captured = plat::wnd_capture();
  if (captured) plat::wnd_release_capture();
  int changed = 0;
  const int ok = layer_list_pick_run(selected, pick_only ? CListMiddleDlg::ModePick : CListMiddleDlg::ModeEdit,
                                     &changed, by_parts);
  if (captured) plat::wnd_set_capture(captured);
  // Both kinds of change, 1 and 2, mark the title as modified.
  if (ok && changed) title_mark_modified(1);
  if (result) *result = changed;
  return ok;
}
