/*
 * Edits the layer table in a grid dialog, working on copies until OK. Open copies layer_table into
 * layers_ and Build makes one row per layer; clicks and group controls change those copies, while
 * scale, thickness and delete marks stay in the cells. Ok reads the cells, checks everything, and
 * only then writes the live table with undo notes. Since the grid can be sorted, a row is tied to
 * its layer by the number in its first column, not by its position. layers_dialog_run finally
 * carries the changed drawing attributes into the scene.
 */
#include "ui/dialogs/layers_dlg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/containers/barr.h"
#include "core/msg/lang_text.h"
#include "core/settings/opt.h"
#include "core/text/textutil.h"
#include "frame/helpers/ltype_sample.h"
#include "platform/gridkit/piccell.h"
#include "platform/gridkit/tmplgrid.h"
#include "platform/text/numfmt.h"
#include "render/palette/palette.h"
#include "scene/params/colours.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/colorx.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/layer_cells.h"
#include "ui/prompts/value_prompts.h"

namespace {

constexpr const char* kLayersTemplate = "#4000";
constexpr int kLayersGridId = 1020;
constexpr int kCurrentName = 101, kGroupThick = 102, kGroupScale = 103;
constexpr int kByScale = 432, kByColour = 433, kByLineType = 434, kByThick = 435;
constexpr int kGroupOff = 1022, kGroupLock = 1007, kGroupDelete = 431;
constexpr int kGroupColourButton = 1013, kGroupLineButton = 1012;
constexpr int kSaveButton = 201, kAddButton = 202, kCurrentButton = 203, kLoadButton = 204;
constexpr int kColourSample = 1015, kLineSample = 1021;
// Texts.
constexpr int kTxtEmptyName = 9510, kTxtDuplicate = 9511, kTxtScale = 9512, kTxtThick = 9513, kTxtCurrentDeleted = 9514,
              kTxtRenameZero = 9516, kTxtTooMany = 9517, kTxtNumber = 9518, kTxtNewName = 9519, kTxtToZero = 9526,
              kTxtOff = 9527, kTxtFirstHeader = 9501;

// Both tables are indexed by grid column, so their order has to follow the LAYERS_COL_ values.
// Build reads the widths and Ok stores them.
constexpr const char* kLayersWidthKeys[LAYERS_COLUMNS] = {
    "J7LayerGr.NUM_COL",  "J7LayerGr.LAY_COL",   "J7LayerGr.TURN_COL",  "J7LayerGr.LOCK_COL", "J7LayerGr.COLOR_COL",
    "J7LayerGr.LINE_COL", "J7LayerGr.SCALE_COL", "J7LayerGr.THICK_COL", "J7LayerGr.DEL_COL",  "J7LayerGr.USED_COL"};
constexpr int kLayersWidthDefaults[LAYERS_COLUMNS] = {50, 150, 35, 35, 35, 70, 50, 80, 60, 35};

// The by-layer boxes and the flag bit each sets.
constexpr struct {
  int id;
  std::uint32_t bit;
} kByLayerBoxes[] = {{kByColour, LAYER_BY_COLOUR}, {kByLineType, LAYER_BY_LINE_TYPE}, {kByThick, LAYER_BY_WEIGHT},
                     {kByScale, LAYER_BY_WIDTH}};
constexpr int kGroupControls[] = {kColourSample, kLineSample,  kGroupThick,        kGroupScale,     kGroupLock,
                                  kGroupOff,     kGroupDelete, kGroupColourButton, kGroupLineButton};

// Ten significant digits without trailing zeros, so 1.0 shows as 1 and 2.5 as 2.5.
std::string layers_number_text(double value) {
  char text[40];
  plat::c_snprintf(text, sizeof text, "%.10g", value);
  return text;
}

bool layers_read_number(const std::string& text, double* value) {
  return gridkit::CGridCellNumeric::ParseNumber(text, *value);
}

}  // namespace

// The attributes are a copy too; the caller takes them back through Attributes() after OK.
Layers_dlg::Layers_dlg(const ENT_DEFAULTS& attributes) : grid_(1, LAYERS_COLUMNS, 1, 0), attributes_(attributes) {}

int Layers_dlg::DoModal() {
  return dlg_run_template(kLayersTemplate, plat::ui().main_window(), &Layers_dlg::Proc, this, 1);
}

// Gives the index in layers_, or -1 for the header, a row out of range or a number that fits no
// layer. After a sort row 3 may show 7, which means layer 6. An empty cell reads as 0 and also
// gives -1.
int Layers_dlg::LayerOfRow(int row) const {
  if (row < 1 || row >= grid_.GetRowCount()) return -1;
  const int number = std::atoi(grid_.GetItemText(row, LAYERS_COL_NUM).c_str());
  return number >= 1 && number <= static_cast<int>(layers_.size()) ? number - 1 : -1;
}

// Linear search through the rows, needed because sorting moves them; -1 when no row shows the
// layer.
int Layers_dlg::RowOfLayer(int layer) const {
  for (int r = 1; r < grid_.GetRowCount(); ++r)
    if (LayerOfRow(r) == layer) return r;
  return -1;
}

// A state of 1 means the layer is off. The cast skips cells that are not picture cells.
void Layers_dlg::ShowOn(int row, const LAYER_RECORD& r) {
  if (auto* cell = dynamic_cast<gridkit::CGridCellPic*>(grid_.GetCell(row, LAYERS_COL_ON))) {
    const bool off = r.state == 1;
    off ? cell->SetStateBit(0) : cell->ClearStateBit(0);
    cell->SetBitmap(off ? 4005 : 4004);
  }
}

void Layers_dlg::ShowLock(int row, const LAYER_RECORD& r) {
  if (auto* cell = dynamic_cast<gridkit::CGridCellPic*>(grid_.GetCell(row, LAYERS_COL_LOCK))) {
    r.lock ? cell->SetStateBit(1) : cell->ClearStateBit(1);
    cell->SetBitmap(r.lock ? 4006 : 4007);
  }
}

// The line sample is drawn in the layer's colour, so both cells take the index.
void Layers_dlg::ShowColour(int row, const LAYER_RECORD& r) {
  if (auto* cell = dynamic_cast<gridkit::CGridCellPic*>(grid_.GetCell(row, LAYERS_COL_COLOUR)))
    cell->m_nColorIndex = r.colour;
  if (auto* cell = dynamic_cast<gridkit::CGridCellPic*>(grid_.GetCell(row, LAYERS_COL_LINE)))
    cell->m_nColorIndex = r.colour;
}

void Layers_dlg::ShowLineType(int row, const LAYER_RECORD& r) {
  if (auto* cell = dynamic_cast<gridkit::CGridCellPic*>(grid_.GetCell(row, LAYERS_COL_LINE)))
    cell->m_nLineType = static_cast<std::int16_t>(layer_line_type_of(r));
}

// Sets up all cells of one row from layers_[layer]. Row and layer are separate arguments; the
// layer's 1-based number is written into the first column, and LayerOfRow depends on it.
void Layers_dlg::FillRow(int row, int layer) {
  using gridkit::CGridCellPic;
  const LAYER_RECORD& r = layers_[static_cast<std::size_t>(layer)];
  const auto read_only = [this, row](int col) {
    grid_.SetItemState(row, col, grid_.GetItemState(row, col) | gridkit::GVIS_READONLY);
  };
  grid_.SetItemText(row, LAYERS_COL_NUM, std::to_string(layer + 1));
  grid_.SetItemImage(row, LAYERS_COL_NUM, current_name_ == r.name ? 1 : 0);
  read_only(LAYERS_COL_NUM);
  grid_.SetItemText(row, LAYERS_COL_NAME, r.name);
  const auto picture = [&](int col, int mode) {
    // The cell is fetched after its type is set, which is what makes the cast below valid.
    grid_.SetCellType(row, col, LayerPicCell::Class());
    auto* cell = static_cast<CGridCellPic*>(grid_.GetCell(row, col));
    cell->SetMode(mode, 0);
    read_only(col);
    return cell;
  };
  picture(LAYERS_COL_ON, CGridCellPic::ModeBitmap);
  picture(LAYERS_COL_LOCK, CGridCellPic::ModeBitmap);
  picture(LAYERS_COL_COLOUR, CGridCellPic::ModeIndex);
  picture(LAYERS_COL_LINE, CGridCellPic::ModeLineType);
  ShowOn(row, r), ShowLock(row, r), ShowColour(row, r), ShowLineType(row, r);
  for (const int col : {LAYERS_COL_SCALE, LAYERS_COL_THICK}) {
    grid_.SetCellType(row, col, gridkit::CGridCellNumeric::Class());
    static_cast<gridkit::CGridCellNumeric*>(grid_.GetCell(row, col))->SetStyle(gridkit::CGridCellNumeric::Real);
    // Thickness is stored in tenths, so a weight of 13 is shown as 1.3.
    grid_.SetItemText(row, col, layers_number_text(col == LAYERS_COL_SCALE ? r.width : r.weight / 10.0));
  }
  grid_.SetCellType(row, LAYERS_COL_DEL, LayerDelCell::Class());
  auto* del = static_cast<LayerDelCell*>(grid_.GetCell(row, LAYERS_COL_DEL));
  del->SetCheck(r.skip != 0);
  del->SetLayerZero(std::strcmp(r.name, "0") == 0);
  // A layer in use cannot be marked for deletion, so its check box is frozen.
  del->SetDisabled(r.in_use != 0);
  picture(LAYERS_COL_USED, CGridCellPic::ModeBitmap)->SetBitmap(r.in_use ? 4008 : 4009);
}

// Makes the whole grid anew from layers_, at opening and again after a file has added layers.
void Layers_dlg::Build() {
  const int count = static_cast<int>(layers_.size());
  grid_.SetRowCount(count + 1);
  grid_.SetColumnCount(LAYERS_COLUMNS);
  grid_.SetFixedRowCount(1);
  grid_.SetEditable(true);
  grid_.SetHeaderSort(true);
  grid_.SetFixedRowSelection(true);
  grid_.SetFixedColumnSelection(true);
  grid_.SetSortColumn(LAYERS_COL_NAME);
  for (int col = 0; col < LAYERS_COLUMNS; ++col)
    grid_.SetColumnWidth(col, opt_get_int(kLayersWidthKeys[col], kLayersWidthDefaults[col]));
  // The pictures are decoded for the first build only.
  if (!built_) {
    grid_.SetImageList(layer_marks_image_list());
    built_ = true;
  }
  for (int col = 0; col < LAYERS_COLUMNS; ++col) {
    // Column 0 has a text of its own; the others follow in sequence, so column 1 takes 9501 and
    // column 3 takes 9503. An empty text falls back to the column number.
    const char* text = txt_load(col == 0 ? kTxtNumber : kTxtFirstHeader + col - 1);
    grid_.SetItemText(0, col, text && *text ? std::string(text) : plat::c_format("Column %d", col));
    grid_.SetItemFormat(0, col, gridkit::DT_CENTER | gridkit::DT_VCENTER | gridkit::DT_SINGLELINE);
  }
  for (int i = 0; i < count; ++i) FillRow(i + 1, i);
  grid_.Invalidate();
}

// Takes the copies, builds the grid, connects its notifications and selects the current layer's
// row.
void Layers_dlg::Open(plat::TmplDialog& d) {
  group_line_type_ = attributes_.line_type;
  group_scale_ = attributes_.line_scale;
  group_colour_ = attributes_.colour;
  layers_.clear();
  // Ok writes back by index, so entry i of layers_ has to stay record i of layer_table. Layers
  // marked skip are therefore kept in the list, and new ones go to the end.
  for (int i = 0; i < layer_table.count; ++i)
    if (const LAYER_RECORD* r = layer_at(&layer_table, i)) layers_.push_back(*r);
  opened_layer_ = attributes_.layer;
  opened_count_ = static_cast<int>(layers_.size());
  const LAYER_RECORD* current = layer_at(&layer_table, attributes_.layer);
  current_name_ = current ? current->name : "";
  d.set_text(kCurrentName, current_name_.c_str());
  Build();
  gridkit::tmpl_grid_show(d, kLayersGridId, grid_);
  // The handler refers to the dialog and is removed again at WM_DESTROY.
  grid_.SetOwner([this, &d](const gridkit::NM_GRIDVIEW& n) -> std::intptr_t {
    switch (n.code) {
      case LAYER_CELL_CLICKED: CellClicked(d, n.row, n.col); return 0;
      case gridkit::GVN_SELCHANGED: SelectionChanged(d); return 0;
      case gridkit::GVN_BEGINLABELEDIT:
        if (n.col == LAYERS_COL_NAME) NameEditBegins(n.row);
        return 0;
      case gridkit::GVN_ENDLABELEDIT:
        if (n.col == LAYERS_COL_NAME) NameEdited(d, n.row);
        return 0;
      case gridkit::NM_DBLCLK:
        if (n.col == LAYERS_COL_NUM) MakeCurrent(d, n.row);
        return 0;
      default: return 0;
    }
  });
  d.set_hook(kLayersGridId, &Layers_dlg::GridHook, this);
  // The row is searched for, as it need not be the index plus one.
  const int row = RowOfLayer(attributes_.layer);
  if (row > 0) {
    grid_.SetSelectedRange(row, 0, row, LAYERS_COLUMNS - 1);
    grid_.SetFocusCell(row, LAYERS_COL_NUM);
    grid_.EnsureVisible(row, LAYERS_COL_NUM);
  }
  // Called directly, so the group controls get their state even when no row was found to select.
  SelectionChanged(d);
}

// Data rows of the selection, without the header and cut at the last row. Empty when nothing is
// selected.
std::vector<int> Layers_dlg::SelectedRows() const {
  std::vector<int> rows;
  const gridkit::CCellRange range = grid_.GetSelectedCellRange();
  if (!range.IsValid()) return rows;
  for (int r = std::max(range.minRow, 1); r <= range.maxRow && r < grid_.GetRowCount(); ++r) rows.push_back(r);
  return rows;
}

// The repaint is needed because Paint draws the colour and line samples grey while they are
// disabled.
void Layers_dlg::EnableGroup(plat::TmplDialog& d, bool on) {
  for (const int id : kGroupControls) d.enable(id, on);
  d.invalidate();
}

void Layers_dlg::ShowByLayer(plat::TmplDialog& d, const LAYER_RECORD& r) {
  for (const auto& box : kByLayerBoxes) d.set_check(box.id, (r.flags & box.bit) ? 1 : 0);
}

// Widens the selection to whole rows and matches the controls to it: several layers enable the
// group controls, a single one loads the by-layer boxes.
void Layers_dlg::SelectionChanged(plat::TmplDialog& d) {
  gridkit::CCellRange range = grid_.GetSelectedCellRange();
  // Set only when the range is not yet full width, so a notification caused by this call finds
  // nothing more to widen.
  if (range.IsValid() && (range.minCol != 0 || range.maxCol != LAYERS_COLUMNS - 1))
    grid_.SetSelectedRange(range.minRow, 0, range.maxRow, LAYERS_COLUMNS - 1);
  // A range that includes the header row does not count as several.
  several_ = range.IsValid() && range.minRow >= 1 && range.maxRow >= 1 && range.minRow != range.maxRow;
  EnableGroup(d, several_);
  if (range.IsValid() && range.minRow >= 1 && range.minRow == range.maxRow)
    if (const int layer = LayerOfRow(range.minRow); layer >= 0) ShowByLayer(d, layers_[static_cast<std::size_t>(layer)]);
}

// Changes the copy in layers_ and redraws the cell. The picture in the USED column reports clicks
// as well and ends in the default branch.
void Layers_dlg::CellClicked(plat::TmplDialog& d, int row, int col) {
  const int layer = LayerOfRow(row);
  if (layer < 0) return;
  LAYER_RECORD& r = layers_[static_cast<std::size_t>(layer)];
  switch (col) {
    case LAYERS_COL_ON:
      r.state = r.state == 1 ? 0 : 1;
      ShowOn(row, r);
      break;
    case LAYERS_COL_LOCK:
      r.lock = r.lock ? 0 : 1;
      ShowLock(row, r);
      break;
    case LAYERS_COL_COLOUR: {
      int index = -1;
      // The colour changes only on a return of 3 with an index from 0 to 255; index starts at -1,
      // so an unset one is refused.
      if (PickColorAtCursor(r.colour, &index, 0) != 3 || index < 0 || index > 255) return;
      r.colour = static_cast<std::uint8_t>(index);
      ShowColour(row, r);
      break;
    }
    case LAYERS_COL_LINE: {
      std::int16_t line_type = static_cast<std::int16_t>(layer_line_type_of(r));
      if (ask_line_type_index(&line_type) != 3) return;
      layer_set_line_type(&r, line_type);
      ShowLineType(row, r);
      break;
    }
    default: return;
  }
  (void)d;
  grid_.Invalidate();
}

// Moves the mark and remembers the layer in attributes_; the scene learns of it after OK. Nothing
// happens when the layer is current already.
void Layers_dlg::MakeCurrent(plat::TmplDialog& d, int row) {
  const int layer = LayerOfRow(row);
  if (layer < 0 || layer == attributes_.layer) return;
  // The old row must be found through attributes_.layer before that is overwritten below.
  if (const int old = RowOfLayer(attributes_.layer); old > 0) grid_.SetItemImage(old, LAYERS_COL_NUM, 0);
  grid_.SetItemImage(row, LAYERS_COL_NUM, 1);
  current_name_ = layers_[static_cast<std::size_t>(layer)].name;
  d.set_text(kCurrentName, current_name_.c_str());
  attributes_.layer = static_cast<std::uint8_t>(layer);
  grid_.Invalidate();
}

// Keeps the name from before the edit, so NameEdited can restore it, and notes whether it was the
// current layer's. That has to be settled here, because the comparison goes by the old name.
void Layers_dlg::NameEditBegins(int row) {
  const int layer = LayerOfRow(row);
  edit_old_name_ = layer >= 0 ? layers_[static_cast<std::size_t>(layer)].name : "";
  edit_was_current_ = layer >= 0 && edit_old_name_ == current_name_;
}

// Takes an edited name into layers_ at once. Empty and duplicate names are let through here and
// refused in Ok.
void Layers_dlg::NameEdited(plat::TmplDialog& d, int row) {
  const int layer = LayerOfRow(row);
  if (layer < 0) return;
  const std::string typed = grid_.GetItemText(row, LAYERS_COL_NAME);
  if (typed == edit_old_name_) return;
  // Layer "0" keeps its name and no other layer may take it; the cell gets the old text back
  // before the message appears.
  if (edit_old_name_ == "0" || typed == "0") {
    grid_.SetItemText(row, LAYERS_COL_NAME, edit_old_name_);
    Refuse(d, edit_old_name_ == "0" ? kTxtRenameZero : kTxtToZero);
    return;
  }
  LAYER_RECORD& r = layers_[static_cast<std::size_t>(layer)];
  text_copy_term(r.name, typed.c_str(), LAYER_NAME_SIZE);
  // Shows the name as stored, which can be shorter than what was typed.
  grid_.SetItemText(row, LAYERS_COL_NAME, r.name);
  if (edit_was_current_) {
    current_name_ = r.name;
    d.set_text(kCurrentName, r.name);
  }
}

void Layers_dlg::AddLayer(plat::TmplDialog& d) {
  // The row count includes the header, so it exceeds LAYER_MAX as soon as there are LAYER_MAX
  // layers.
  if (grid_.GetRowCount() > LAYER_MAX) {
    Refuse(d, kTxtTooMany);
    return;
  }
  const int n = grid_.GetRowCount();
  LAYER_RECORD r{};
  // With 4 layers the grid has 5 rows, so n is 5: the number put into the name, the new row, and
  // one more than the new index 4.
  plat::c_snprintf(r.name, sizeof r.name, txt_load(kTxtNewName), n);
  r.colour = 1;
  r.width = 1.0;
  layers_.push_back(r);
  grid_.SetRowCount(n + 1);
  // Only the new row is filled, leaving the cells of the others as they are.
  FillRow(n, static_cast<int>(layers_.size()) - 1);
  grid_.EnsureVisible(n, LAYERS_COL_NAME);
  grid_.Invalidate();
}

// Applies a group check box to each selected layer. Off and lock go into layers_ at once. Layers
// in use are passed over when marking for deletion.
void Layers_dlg::GroupState(plat::TmplDialog& d, int id) {
  if (!several_) return;
  const int on = d.check(id) == 1 ? 1 : 0;
  for (const int row : SelectedRows()) {
    const int layer = LayerOfRow(row);
    if (layer < 0) continue;
    LAYER_RECORD& r = layers_[static_cast<std::size_t>(layer)];
    if (id == kGroupOff) {
      r.state = on;
      ShowOn(row, r);
    } else if (id == kGroupLock) {
      r.lock = on;
      ShowLock(row, r);
    } else if (id == kGroupDelete && !r.in_use) {
      // The DEL cell holds the mark until OK; layer 0 keeps its own refusal.
      if (auto* del = dynamic_cast<LayerDelCell*>(grid_.GetCell(row, LAYERS_COL_DEL)))
        del->SetCheck(on && !del->IsLayerZero());
    }
  }
  grid_.Invalidate();
}

// The chosen colour becomes both the group's sample and the colour of each selected layer; the
// invalidate makes Paint show the new sample.
void Layers_dlg::GroupColour(plat::TmplDialog& d) {
  int index = -1;
  if (PickColorAtCursor(group_colour_, &index, 0) != 3 || index < 0 || index > 255) return;
  group_colour_ = static_cast<std::uint8_t>(index);
  d.invalidate();
  for (const int row : SelectedRows())
    if (const int layer = LayerOfRow(row); layer >= 0) {
      layers_[static_cast<std::size_t>(layer)].colour = group_colour_;
      ShowColour(row, layers_[static_cast<std::size_t>(layer)]);
    }
  grid_.Invalidate();
}

void Layers_dlg::GroupLineType(plat::TmplDialog& d) {
  std::int16_t line_type = group_line_type_;
  if (ask_line_type_index(&line_type) == 0) return;
  group_line_type_ = line_type;
  d.invalidate();
  for (const int row : SelectedRows())
    if (const int layer = LayerOfRow(row); layer >= 0) {
      layer_set_line_type(&layers_[static_cast<std::size_t>(layer)], line_type);
      ShowLineType(row, layers_[static_cast<std::size_t>(layer)]);
    }
  grid_.Invalidate();
}

// Copies the typed text into the cells on each change of the field, without checking it. Ok parses
// it and tests its range.
void Layers_dlg::GroupNumber(plat::TmplDialog& d, int id) {
  if (!several_) return;
  std::string text = d.text(id);
  // An emptied field writes 0, which Ok accepts as a thickness but refuses as a scale.
  if (text.empty()) text = "0";
  const int col = id == kGroupThick ? LAYERS_COL_THICK : LAYERS_COL_SCALE;
  for (const int row : SelectedRows()) grid_.SetItemText(row, col, text);
  grid_.Invalidate();
}

// Sets or clears one flag bit in the selected layers. Unlike the other group controls, these boxes
// also work on a single row.
void Layers_dlg::ByLayerBox(plat::TmplDialog& d, int id) {
  std::uint32_t bit = 0;
  for (const auto& box : kByLayerBoxes)
    if (box.id == id) bit = box.bit;
  const bool on = d.check(id) == 1;
  std::vector<int> rows = SelectedRows();
  // A selection running from the header to row 3 is not several_ but still yields rows 1 to 3;
  // only the last of them is kept.
  if (!several_ && rows.size() > 1) rows.erase(rows.begin(), rows.end() - 1);
  for (const int row : rows)
    if (const int layer = LayerOfRow(row); layer >= 0) {
      std::uint32_t& flags = layers_[static_cast<std::size_t>(layer)].flags;
      flags = on ? flags | bit : flags & ~bit;
    }
}

// Exports layers_ through a temporary array, so layer_table has no part in it.
void Layers_dlg::SaveFile() {
  BARR table{};
  barr_init(&table, sizeof(LAYER_RECORD));
  for (const LAYER_RECORD& r : layers_) barr_append(&table, &r);
  layer_file_export(&table, nullptr);
  barr_free(&table);
}

// Puts the present layers into a scratch array first, so that the records behind them after the
// import are the new ones.
void Layers_dlg::LoadFile(plat::TmplDialog& d) {
  BARR scratch{};
  barr_init(&scratch, sizeof(LAYER_RECORD));
  for (const LAYER_RECORD& r : layers_) barr_append(&scratch, &r);
  if (layer_file_import(&scratch, nullptr) && scratch.count > static_cast<int>(layers_.size())) {
    // Starts behind the known layers, so changes to the earlier scratch records are not taken
    // over. Records past LAYER_MAX are dropped.
    for (int i = static_cast<int>(layers_.size()); i < scratch.count && i < LAYER_MAX; ++i)
      layers_.push_back(*layer_at(&scratch, i));
    Build();
    SelectionChanged(d);
  }
  barr_free(&scratch);
}

void Layers_dlg::Refuse(plat::TmplDialog& d, int text) {
  plat::ui().message_box(d.handle(), txt_load(text), "", plat::MB_OK | plat::MB_ICONERROR);
}

// Checks all rows, then the names, and writes to layer_table only when nothing was refused. A
// refusal shows its message, selects the row concerned and returns false, which keeps the dialog
// open.
bool Layers_dlg::Ok(plat::TmplDialog& d) {
  const int count = static_cast<int>(layers_.size());
  const auto stay_at = [&](int row, int text) {
    Refuse(d, text);
    if (row > 0) {
      grid_.SetSelectedRange(row, 0, row, LAYERS_COLUMNS - 1);
      grid_.SetFocusCell(row, LAYERS_COL_NAME);
      grid_.EnsureVisible(row, LAYERS_COL_NAME);
    }
    return false;
  };
  // Checked on a copy: nothing is kept from a confirmation that is refused.
  std::vector<LAYER_RECORD> checked = layers_;
  // Goes by rows as displayed, so the first refusal concerns the uppermost faulty row of the
  // sorted grid.
  for (int row = 1; row < grid_.GetRowCount(); ++row) {
    const int layer = LayerOfRow(row);
    if (layer < 0 || layer >= count) continue;
    LAYER_RECORD& r = checked[static_cast<std::size_t>(layer)];
    // Compared before the trim, because current_name_ holds the untrimmed name. The current layer
    // may not be off.
    if (current_name_ == r.name && r.state == 1) return stay_at(row, kTxtOff);
    text_trim(r.name);
    double scale = 0, thick = 0;
    // The scale must lie above 0.00001 and reach at most 10000. Written as a negated condition,
    // the test refuses a NaN as well.
    if (!layers_read_number(grid_.GetItemText(row, LAYERS_COL_SCALE), &scale) || !(scale > 0.00001 && scale <= 10000))
      return stay_at(row, kTxtScale);
    r.width = scale;
    if (!layers_read_number(grid_.GetItemText(row, LAYERS_COL_THICK), &thick) || !(thick >= 0 && thick <= 25.5))
      return stay_at(row, kTxtThick);
    // Rounds to whole tenths: 0.25 becomes floor(3.0) = 3, and the upper limit 25.5 becomes 255,
    // the largest value of the byte.
    r.weight = static_cast<std::uint8_t>(std::clamp(std::floor(thick * 10 + 0.5), 0.0, 255.0));
    const auto* del = dynamic_cast<const LayerDelCell*>(grid_.GetCell(row, LAYERS_COL_DEL));
    r.skip = del && del->GetCheck() ? 1 : 0;
    if (r.skip && layer == attributes_.layer) return stay_at(row, kTxtCurrentDeleted);
  }
  // Runs after the trim of all names, so a name of blanks counts as empty and names differing only
  // in outer blanks as equal. Case is ignored, and layers marked for deletion take part too.
  for (int i = 0; i < count; ++i) {
    const LAYER_RECORD& r = checked[static_cast<std::size_t>(i)];
    if (!r.name[0]) return stay_at(RowOfLayer(i), kTxtEmptyName);
    for (int j = i + 1; j < count; ++j)
      if (text_cmp_nocase(r.name, checked[static_cast<std::size_t>(j)].name) == 0)
        return stay_at(RowOfLayer(i), kTxtDuplicate);
  }
  layers_ = std::move(checked);
  if (attributes_.layer != opened_layer_ || count != opened_count_) changed_ = 1;
  for (int i = 0; i < count && i < opened_count_; ++i) {
    LAYER_RECORD* live = layer_at(&layer_table, i);
    const LAYER_RECORD& r = layers_[static_cast<std::size_t>(i)];
    if (!live || layer_records_equal(*live, r)) continue;
    changed_ = 1;
    // Noted while the table still holds the old record, so it must stay before the assignment.
    layer_undo_note_change(i);
    *live = r;
  }
  // Layers added in the dialog go to the end of the table. A failed append stops the loop; each
  // note comes after its append, when the new index exists.
  for (int i = opened_count_; i < count; ++i) {
    if (!barr_append(&layer_table, &layers_[static_cast<std::size_t>(i)])) break;
    changed_ = 1;
    layer_undo_note_append(layer_table.count - 1);
  }
  // Read from the live table after the writes above, so changes just made to the current layer are
  // included.
  if (const LAYER_RECORD* current = layer_at(&layer_table, attributes_.layer)) {
    attributes_.line_scale = current->width;
    attributes_.line_width = current->weight;
    attributes_.colour = current->colour;
    attributes_.line_type = current->line_type;
  }
  // Column widths are kept only after a successful OK.
  for (int col = 0; col < LAYERS_COLUMNS; ++col) opt_set_int(kLayersWidthKeys[col], grid_.GetColumnWidth(col));
  return true;
}

// Draws the two group samples, which the template's controls do not show themselves: the colour
// with its index as text, and a line of the group's type.
void Layers_dlg::Paint(plat::TmplDialog& d, plat::Surface2D& surface) {
  const plat::UiRect swatch = d.rect(kColourSample), line = d.rect(kLineSample);
  if (!d.enabled(kColourSample)) {
    surface.fill_rect(swatch, 0x808080);
  } else {
    surface.fill_rect(swatch, pal_rgb_of_index(group_colour_));
    const std::string number = std::to_string(group_colour_);
    surface.draw_text_centred(swatch, number.data(), static_cast<int>(number.size()), 0xFFFFFF);
  }
  if (!d.enabled(kLineSample)) surface.fill_rect(line, 0x808080);
  else line_type_sample_draw(surface, line, 2, core_colours.clr_curr_vp, group_line_type_);
}

std::intptr_t Layers_dlg::GridHook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                   void* context) {
  auto* self = static_cast<Layers_dlg*>(context);
  if (message < plat::TMPL_GRID_CLICK || message > plat::TMPL_GRID_ROWS) return 0;
  if (!gridkit::tmpl_grid_play(self->grid_, message, wparam, lparam)) return 0;
  // Rows chosen by the script move no focus: the selection is taken here.
  if (message == plat::TMPL_GRID_ROWS) self->SelectionChanged(d);
  return 1;
}

// Hands dialog messages to the methods above; a return of 1 means handled.
std::intptr_t Layers_dlg::Proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                               void* context) {
  auto* self = static_cast<Layers_dlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: self->Open(d); return 1;
    case plat::WM_PAINT:
      if (auto* s = reinterpret_cast<plat::Surface2D*>(lparam)) self->Paint(d, *s);
      return 0;
    // Sent on as a cancel command, so closing the window takes the same path as the button.
    case plat::WM_CLOSE: d.post(plat::WM_COMMAND, plat::IDCANCEL, 0); return 1;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      switch (id) {
        case kGroupThick:
        case kGroupScale:
          // Other notifications of the two number fields, such as focus changes, are swallowed.
          if (code == plat::EN_CHANGE) self->GroupNumber(d, id);
          return 1;
        case kGroupOff:
        case kGroupLock:
        case kGroupDelete: self->GroupState(d, id); return 1;
        case kByColour:
        case kByLineType:
        case kByThick:
        case kByScale: self->ByLayerBox(d, id); return 1;
        case kGroupColourButton: self->GroupColour(d); return 1;
        case kGroupLineButton: self->GroupLineType(d); return 1;
        case kSaveButton: self->SaveFile(); return 1;
        case kLoadButton: self->LoadFile(d); return 1;
        case kAddButton: self->AddLayer(d); return 1;
        case kCurrentButton: {
          const std::vector<int> rows = self->SelectedRows();
          // With several rows selected there is no single layer to make current, so the button
          // does nothing.
          if (rows.size() == 1) self->MakeCurrent(d, rows.front());
          return 1;
        }
        case plat::IDOK:
          if (self->Ok(d)) d.end(plat::IDOK);
          return 1;
        case plat::IDCANCEL:
          self->changed_ = 0;
          d.end(plat::IDCANCEL);
          return 1;
        default: return 0;
      }
    }
    case plat::WM_DESTROY: self->grid_.SetOwner(nullptr); return 0;
    default: return 0;
  }
}

// Runs the dialog and carries the result into the scene. *changed is 1 when the table or the
// drawing attributes changed; after a cancel it is 0 and the scene is untouched.
int layers_dialog_run(int* changed) {
  ENT_DEFAULTS& live = scene_state.ent_defaults;
  Layers_dlg dialog(live);
  int result = 0, flag = 0;
  if (dialog.DoModal() == plat::IDOK) {
    result = 1;
    flag = dialog.Changed();
    const ENT_DEFAULTS& a = dialog.Attributes();
    if (a.layer != live.layer || a.colour != live.colour || a.line_type != live.line_type ||
        a.line_width != live.line_width || a.line_scale != live.line_scale) {
      flag = 1;
      // Saved before the assignments below, while the scene still has the old attributes.
      undo_save_object_data(14, nullptr);
      live.layer = a.layer, live.colour = a.colour, live.line_type = a.line_type;
      live.line_width = a.line_width, live.line_scale = a.line_scale;
    }
  }
  if (changed) *changed = flag;
  return result;
}

// Marks which layers the scene uses before the dialog copies the table, since FillRow freezes the
// DEL box and picks the USED picture by that flag.
int layer_flags_refresh(int* changed) {
  for (int i = 0; i < layer_table.count; ++i)
    if (LAYER_RECORD* r = layer_at(&layer_table, i)) r->in_use = scene_layer_used(i);
  return layers_dialog_run(changed);
}
