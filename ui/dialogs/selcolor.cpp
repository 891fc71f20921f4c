/*
 * Edits the palette indexes by which the selection request filters colours, in a grid of row
 * number, index and swatch. RunSelectByColorFilterDialog makes the dialog object and DoModal lends
 * it to Proc as context. Open fills the grid from sel_req and connects two callbacks: the owner
 * function hears of edits in the index column, and GridHook plays mouse and other grid messages.
 * The grid holds the working list until Ok checks it and writes it to sel_req, so Cancel has
 * nothing to undo.
 */
#include "ui/dialogs/selcolor.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "input/select/sel_req.h"
#include "platform/gridkit/piccell.h"
#include "platform/gridkit/tmplgrid.h"
#include "platform/text/numfmt.h"
#include "render/palette/palette.h"
#include "ui/dialogs/colorx.h"
#include "ui/dialogs/dlgrun.h"

namespace {

constexpr const char* kSelColourTemplate = "#11529";
constexpr int kSelColourGridId = 531, kSelColourKeepBox = 431, kSelColourAddButton = 201, kSelColourDeleteButton = 202;
constexpr int kSelColourTexts = 5997;  // fields: captions 0..2, index range 3, index twice 4, no index 5
constexpr int kSelColourNumberCol = 0, kSelColourIndexCol = 1, kSelColourSwatchCol = 2;
constexpr const char* kSelColourWidthKeys[3] = {"SetSelColorFilterDlg.GC_ZERO", "SetSelColorFilterDlg.GC_NumColor",
                                       "SetSelColorFilterDlg.GC_Color"};
constexpr int kSelColourWidthDefaults[3] = {30, 50, 35};
constexpr std::uint32_t kSelColourStandardBlue = 0x00FF0000;  // 0x00BBGGRR

// Null when the cell is of another type; Ok relies on this to skip such a row.
gridkit::CGridCellNumeric* selcolour_number_cell(gridkit::CGridCtrl& g, int row, int col) {
  return dynamic_cast<gridkit::CGridCellNumeric*>(g.GetCell(row, col));
}

}  // namespace

CSetSelColorFiltersDlg::CSetSelColorFiltersDlg() : grid_(1, 3, 1, 1) {}

int CSetSelColorFiltersDlg::DoModal() {
  return dlg_run_template(kSelColourTemplate, plat::ui().main_window(), &CSetSelColorFiltersDlg::Proc, this, 1);
}

// Builds all cells of a row anew from its index. It serves new rows, changed colours and the
// undoing of a refused edit alike, so index and swatch stay in step. The row must already exist in
// the grid.
void CSetSelColorFiltersDlg::FillRow(int row, int index) {
  using gridkit::CGridCellNumeric;
  char number[16];
  plat::c_snprintf(number, sizeof number, "%d", row);
  for (const int col : {kSelColourNumberCol, kSelColourIndexCol}) {
    grid_.SetCellType(row, col, CGridCellNumeric::Class());
    // Fetched only after SetCellType, so the cast meets a numeric cell.
    CGridCellNumeric* n = selcolour_number_cell(grid_, row, col);
    n->SetNumberStyle(0);
    n->SetForcePoint(true);
    n->SetValueVariant(plat::Variant::from_i4(col == kSelColourNumberCol ? row : index));
    n->SetFormat(gridkit::DT_RIGHT | gridkit::DT_VCENTER | gridkit::DT_SINGLELINE);
  }
  // The flag is added to the present state bits. Only the index column stays open to typing; the
  // swatch is changed by a click.
  grid_.SetItemState(row, kSelColourNumberCol, grid_.GetItemState(row, kSelColourNumberCol) | gridkit::GVIS_READONLY);
  grid_.SetCellType(row, kSelColourSwatchCol, gridkit::CGridCellPic::Class());
  auto* swatch = static_cast<gridkit::CGridCellPic*>(grid_.GetCell(row, kSelColourSwatchCol));
  swatch->SetMode(gridkit::CGridCellPic::ModeIndex, 1);  // bit 0: no number drawn
  // Limited before the narrowing: 300 becomes 255 here, where the cast alone would give 44, and -1
  // becomes 0.
  swatch->m_nColorIndex = static_cast<std::uint8_t>(std::clamp(index, 0, 255));
  // The qualified name calls the base class's SetText directly and passes by any override in the
  // picture cell.
  swatch->CGridCellBase::SetText(std::to_string(index));
  swatch->SetFormat(gridkit::DT_VCENTER | gridkit::DT_SINGLELINE);
  grid_.SetItemState(row, kSelColourSwatchCol, grid_.GetItemState(row, kSelColourSwatchCol) | gridkit::GVIS_READONLY);
}

// Gives -1 for a cell that is not numeric or holds no real number, so callers can treat a negative
// index as no index. The fraction is dropped: 12.7 gives 12.
int CSetSelColorFiltersDlg::RowIndex(int row) const {
  auto* n = dynamic_cast<gridkit::CGridCellNumeric*>(grid_.GetCell(row, kSelColourIndexCol));
  if (!n) return -1;
  plat::Variant v;
  n->GetValueVariant(v);
  if (v.vt() != plat::VT_R8) return -1;
  return static_cast<int>(v.real());
}

// Starts below the heading, so a hit is at least 1 and callers test for > 0. except leaves out the
// row being edited; -1 leaves out none.
int CSetSelColorFiltersDlg::RowWithIndex(int index, int except) const {
  for (int r = 1; r < grid_.GetRowCount(); ++r)
    if (r != except && RowIndex(r) == index) return r;
  return -1;
}

void CSetSelColorFiltersDlg::SelectRow(int row) {
  // The heading and rows past the end clear the selection, so callers may pass -1 or 0 for no row.
  if (row < 1 || row >= grid_.GetRowCount()) {
    grid_.ResetSelectedRange();
    grid_.SetFocusCell(-1, -1);
    return;
  }
  grid_.SetSelectedRange(row, 0, row, grid_.GetColumnCount() - 1);
  grid_.SetFocusCell(row, kSelColourSwatchCol);
  grid_.EnsureVisible(row, kSelColourSwatchCol);
}

void CSetSelColorFiltersDlg::Error(plat::TmplDialog& d, const std::string& text) {
  plat::ui().message_box(d.handle(), text.c_str(), "", plat::MB_OK | plat::MB_ICONERROR);
}

void CSetSelColorFiltersDlg::Open(plat::TmplDialog& d) {
  // The stored count is limited before it sizes the grid and bounds the reading of colour_list.
  const int count = std::clamp<int>(sel_req.colour_count, 0, SEL_COLOUR_MAX);
  grid_.SetRowCount(count + 1);
  grid_.SetColumnCount(3);
  grid_.SetFixedRowCount(1);
  grid_.SetFixedColumnCount(1);
  grid_.SetEditable(true);
  grid_.SetTextColor(kSelColourStandardBlue);
  for (int col = 0; col < 3; ++col) {
    grid_.SetItemText(0, col, txt_res_field(kSelColourTexts, col));
    grid_.SetItemFormat(0, col, gridkit::DT_CENTER | gridkit::DT_VCENTER | gridkit::DT_SINGLELINE);
    grid_.SetColumnWidth(col, opt_get_int(kSelColourWidthKeys[col], kSelColourWidthDefaults[col]));
  }
  for (int i = 0; i < count; ++i) FillRow(i + 1, sel_req.colour_list[i]);
  gridkit::tmpl_grid_show(d, kSelColourGridId, grid_);
  SelectRow(count > 0 ? 1 : -1);
  d.set_check(kSelColourKeepBox, sel_req.lock_colours ? 1 : 0);
  // The function holds references to this object and to the dialog, so Proc removes it on
  // WM_DESTROY.
  grid_.SetOwner([this, &d](const gridkit::NM_GRIDVIEW& n) -> std::intptr_t {
    if (n.col != kSelColourIndexCol || n.row < 1) return 0;
    // The old index is saved when editing begins, because at its end the cell already holds the
    // new one.
    if (n.code == gridkit::GVN_BEGINLABELEDIT) edit_old_ = RowIndex(n.row);
    else if (n.code == gridkit::GVN_ENDLABELEDIT) ColourEdited(d, n.row);
    return 0;
  });
  d.set_hook(kSelColourGridId, &CSetSelColorFiltersDlg::GridHook, this);
}

void CSetSelColorFiltersDlg::Add(plat::TmplDialog& d) {
  int index = -1;
  // 3 is the picker's result for a colour taken; any other result, or an index out of range, adds
  // nothing.
  if (PickColorAtCursor(-1, &index, 0) != 3 || index < 0 || index >= SEL_COLOUR_MAX) return;
  // A colour already listed is not added again; its row is selected after the message to show
  // where it is.
  if (const int row = RowWithIndex(index, -1); row > 0) {
    Error(d, plat::c_format(txt_res_field(kSelColourTexts, 4), index));
    SelectRow(row);
    return;
  }
  const int row = grid_.GetRowCount();
  grid_.SetRowCount(row + 1);
  FillRow(row, index);
  SelectRow(row);
  grid_.Invalidate();
}

void CSetSelColorFiltersDlg::Delete() {
  if (grid_.GetRowCount() < 2) return;
  const gridkit::CCellRange range = grid_.GetSelectedCellRange();
  if (!range.IsValid() || range.minRow < 1 || range.maxRow >= grid_.GetRowCount()) return;
  // From the bottom up, because each deletion moves the rows below it: for 2..4 the order is 4, 3,
  // 2, and the numbers still to come stay valid.
  for (int r = range.maxRow; r >= range.minRow; --r) grid_.DeleteRow(r);
  // Selects the row that moved into the gap, or the last one. Deleting 4..5 of five rows leaves a
  // row count of 4, so min(4, 3) selects row 3; with no colours left it is 0 and the selection is
  // cleared.
  SelectRow(std::min(range.minRow, grid_.GetRowCount() - 1));
  grid_.Invalidate();
}

void CSetSelColorFiltersDlg::SwatchClicked(int row) {
  // The current index is the picker's starting colour; a row without a valid one does not open it.
  const int current = RowIndex(row);
  if (row < 1 || current < 0) return;
  int index = -1;
  if (PickColorAtCursor(current, &index, 0) != 3 || index < 0 || index >= SEL_COLOUR_MAX) return;
  FillRow(row, index);
  grid_.Invalidate();
}

void CSetSelColorFiltersDlg::ColourEdited(plat::TmplDialog& d, int row) {
  const int index = RowIndex(row);
  std::string error;
  // The tests run from too large through negative or not a number to already listed. The edited
  // row is excluded from the last one, or it would find itself.
  if (index >= SEL_COLOUR_MAX) error = plat::c_format(txt_res_field(kSelColourTexts, 3), 0, SEL_COLOUR_MAX - 1);
  else if (index < 0) error = txt_res_field(kSelColourTexts, 5);
  else if (RowWithIndex(index, row) > 0) error = plat::c_format(txt_res_field(kSelColourTexts, 4), index);
  if (!error.empty()) {
    Error(d, error);
    // With 5 and 7 listed, changing 7 to 5 finds the other row, and after the message this row is
    // back at 7.
    FillRow(row, edit_old_);
    return;
  }
  // Brings the swatch in line with the typed index; an unchanged index needs no redrawing.
  if (index != edit_old_) FillRow(row, index);
}

// Collects and checks the whole grid before writing to sel_req, so an error in a late row leaves
// the request as it was. Returning false keeps the dialog open with the faulty row selected.
bool CSetSelColorFiltersDlg::Ok(plat::TmplDialog& d) {
  std::vector<std::uint8_t> list;
  for (int r = 1; r < grid_.GetRowCount(); ++r) {
    auto* n = selcolour_number_cell(grid_, r, kSelColourIndexCol);
    plat::Variant v;
    // The comma fills v before its type is tested; a row without a number is skipped, not refused.
    if (!n || (n->GetValueVariant(v), v.vt() != plat::VT_R8)) continue;
    const double index = v.real();
    if (index < 0 || index >= SEL_COLOUR_MAX) {
      Error(d, plat::c_format(txt_res_field(kSelColourTexts, 3), 0, SEL_COLOUR_MAX - 1));
      SelectRow(r);
      return false;
    }
    const auto byte = static_cast<std::uint8_t>(index);
    // Duplicates are dropped here because a swatch click sets a colour without looking for it in
    // other rows. Distinct indexes below SEL_COLOUR_MAX also keep the count within that limit.
    if (std::find(list.begin(), list.end(), byte) == list.end()) list.push_back(byte);
  }
  // An empty list is never locked, even with the box checked.
  sel_req.lock_colours = d.check(kSelColourKeepBox) == 1 && !list.empty() ? 1 : 0;
  std::copy(list.begin(), list.end(), sel_req.colour_list);
  sel_req.colour_count = static_cast<std::int16_t>(list.size());
  for (int col = 0; col < 3; ++col) opt_set_int(kSelColourWidthKeys[col], grid_.GetColumnWidth(col));
  return true;
}

std::intptr_t CSetSelColorFiltersDlg::GridHook(plat::TmplDialog&, unsigned message, std::uintptr_t wparam,
                                               std::intptr_t lparam, void* context) {
  auto* self = static_cast<CSetSelColorFiltersDlg*>(context);
  if (message < plat::TMPL_GRID_CLICK || message > plat::TMPL_GRID_ROWS) return 0;
  // The grid handles the message first; one it refuses goes back as unhandled and never reaches
  // the swatch.
  if (!gridkit::tmpl_grid_play(self->grid_, message, wparam, lparam)) return 0;
  // A click carries the row in wparam and the column in lparam.
  if (message == plat::TMPL_GRID_CLICK && static_cast<int>(lparam) == kSelColourSwatchCol)
    self->SwatchClicked(static_cast<int>(wparam));
  return 1;
}

std::intptr_t CSetSelColorFiltersDlg::Proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam,
                                           std::intptr_t, void* context) {
  auto* self = static_cast<CSetSelColorFiltersDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: self->Open(d); return 1;
    case plat::WM_COMMAND:
      switch (plat::lo_word(wparam)) {
        case kSelColourAddButton: self->Add(d); return 1;
        case kSelColourDeleteButton: self->Delete(); return 1;
        case plat::IDOK:
          if (self->Ok(d)) d.end(plat::IDOK);
          return 1;
        case plat::IDCANCEL: d.end(plat::IDCANCEL); return 1;
        default: return 0;
      }
    case plat::WM_DESTROY: self->grid_.SetOwner(nullptr); return 0;
    default: return 0;
  }
}

int RunSelectByColorFilterDialog() {
  CSetSelColorFiltersDlg dialog;
  // Cancel and a template that could not be run both give 0.
  return dialog.DoModal() == plat::IDOK ? 1 : 0;
}
