// The parameter grid of the parametric object editor: the table of one node
// shown in ten columns, the rules that tie a row's columns together, the
// dependences and conditions between rows, and the write-back.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/jou.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "core/text/typedval.h"
#include "furniture/dialogs/tobj_edit_dlg.h"
#include "furniture/tobj/tobj_consts.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_query.h"
#include "furniture/tobj/tobj_rules.h"
#include "macro/eval.h"
#include "macro/value.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/types/variant.h"
#include "ui/dialogs/dlgrun.h"

namespace {

namespace gk = gridkit;

// Text blocks whose single fields are picked by txt_res_field: column headers and row messages
// come from the first, the failed dependence lookup in PropagateChange from the second.
constexpr int kGrFieldTexts = 5990, kGrDependenceTexts = 5955;
// Formats for the range errors of GetValue, SetValue and SetStdValue. Each is filled with the row
// and the limit it broke, which is either the table's count or the grid's row count.
constexpr int kGrBadGetRow = 35501, kGrBadSetRow = 35502, kGrBadSetCount = 35503, kGrBadStdRow = 35504,
              kGrBadStdCount = 35505;
// The header of each column: its field of text 5990.
constexpr int kGrHeaderField[TOBJ_COLUMNS] = {1, 2, 4, 5, 6, 7, 8, 18, 5, 6};
// Settings keys of the column widths, indexed by column. FillGrid reads the first three,
// ShowExtraColumns and SaveExtraColumnWidths handle the rest, so the order must follow the
// TOBJ_COL_ values.
constexpr const char* kGrWidthNames[TOBJ_COLUMNS] = {
    "TObjEditDlg.GC_Prompt", "TObjEditDlg.GC_Value",   "TObjEditDlg.GC_ByManual",     "TObjEditDlg.GC_ByArticle",
    "TObjEditDlg.GC_BySet",  "TObjEditDlg.GC_Public",  "TObjEditDlg.GC_Default",      "TObjEditDlg.GC_StdValue",
    "TObjEditDlg.GC_StdByArticle", "TObjEditDlg.GC_StdBySet"};
// Width of a check box column when the settings hold none.
constexpr int kGrBoxWidth = 22;

// The three ways a value is shown and read back. The kind decides both the cell class and whether
// a table cell is a double (Number, List) or a char string (Text).
enum class GrKind { Number, Text, List };

// The sign of the type is ignored, so -7 is a Number like 7. Whatever is not listed here becomes a
// List, 0 included, and its absolute value is then the key that gr_make_value_cell looks the items
// up by: 12 and -12 both load list 12.
GrKind gr_kind(int type) {
  const int t = std::abs(type);
  if (t == 1 || t == 7 || t == 8) return GrKind::Number;
  if (t == 4 || t == 5 || t == 6) return GrKind::Text;
  return GrKind::List;
}

// A check box cell of the editor: a toggle tells the editor which row it was.
class CTObjCheckCell : public gk::CGridCellCheck {
 public:
  // One descriptor shared by every cell of this class. The grid creates cells through its factory
  // when SetCellType is given it.
  static const gk::GridCellClass& Class() {
    static const gk::GridCellClass cls{"CTObjCheckCell", []() -> gk::CGridCellBase* { return new CTObjCheckCell; }};
    return cls;
  }
  const gk::GridCellClass& GetRuntimeClass() const override { return Class(); }

 protected:
  // The disabled test must stay first. SetValue disables every box except the by-manual one, and
  // the only-locked exception below would otherwise let a click change the flag columns that the
  // rules compute.
  bool CanToggle() const override {
    if (IsDisabled()) return false;
    // Only-locked: the grid is read-only, the box still marks a row.
    if (CTObjEditDlg* d = tobj_edit_dialog(); d && d->OnlyLocked()) return true;
    return CGridCellCheck::CanToggle();
  }
  // The row and column are found by looking for this very cell in the grid, starting below the
  // header row. The search ends at the first hit, and without an open editor the toggle has no
  // further effect.
  void Toggled() override {
    CTObjEditDlg* d = tobj_edit_dialog();
    gk::CGridCtrl* grid = GetGrid();
    if (!d || !grid) return;
    for (int r = 1; r < grid->GetRowCount(); ++r)
      for (int c = 0; c < grid->GetColumnCount(); ++c)
        if (grid->GetCell(r, c) == this) return d->OnCheckClicked(r, c);
  }
};

// The engine's live table, not a copy: writing through the reference changes the record at once.
// It needs tobj_state, whereas gr_count also works without it and then gives 0.
TObjOwnParams& gr_own() { return tobj_state->own; }
int gr_count() { return tobj_state ? tobj_state->own.count : 0; }

// A cell of any other class, or no cell, counts as not ticked.
bool gr_check(const gk::CGridCtrl& grid, int row, int col) {
  const auto* c = dynamic_cast<const gk::CGridCellCheck*>(grid.GetCell(row, col));
  return c && c->GetCheck();
}

void gr_set_check(gk::CGridCtrl& grid, int row, int col, bool on) {
  if (auto* c = dynamic_cast<gk::CGridCellCheck*>(grid.GetCell(row, col))) c->SetCheck(on);
}

// Zero-filled, so rows that get no stored data start with null pointers and zero flags. At least
// one element is requested, which keeps an empty table from depending on what calloc(0) returns.
template <class T>
T* gr_column(int n) {
  return static_cast<T*>(std::calloc(static_cast<std::size_t>(n > 0 ? n : 1), sizeof(T)));
}

char* gr_copy(const char* text) { return tobj_text_new(text ? text : ""); }

// The value cell of a row in a column, made for the type with the cell's value.
void gr_make_value_cell(gk::CGridCtrl& grid, int row, int col, int type, const void* cell,
                        std::vector<std::int32_t>* ids) {
  // Cleared for every kind, since only a list fills it again. Otherwise a cell that changed from
  // list to number would keep identifiers of its former items.
  ids->clear();
  // The type also decides how the untyped cell pointer is read: as a char string for text, as a
  // double for numbers and lists. The caller must pass a cell that fits the type, or null for no
  // value.
  switch (gr_kind(type)) {
    case GrKind::Number: {
      // The cell is fetched after SetCellType because that call puts a cell of the new class in
      // place; a pointer taken before it must not be used.
      grid.SetCellType(row, col, gk::CGridCellNumeric::Class());
      auto* n = dynamic_cast<gk::CGridCellNumeric*>(grid.GetCell(row, col));
      n->SetNumberStyle(gk::CGridCellNumeric::StyleDecimal | gk::CGridCellNumeric::StyleSigned);
      n->SetForcePoint(true);
      n->SetFormat(gk::DT_RIGHT | gk::DT_VCENTER | gk::DT_SINGLELINE | gk::DT_NOPREFIX | gk::DT_END_ELLIPSIS);
      // A missing value is passed as null and not as 0, because 0 is a value of its own that
      // GetValue has to tell apart from an empty cell.
      n->SetValueVariant(cell ? plat::Variant::from_r8(*static_cast<const double*>(cell)) : plat::Variant::null());
      break;
    }
    case GrKind::Text:
      grid.SetCellType(row, col, gk::CGridCell::Class());
      grid.SetItemFormat(row, col, gk::kDefaultFormat);
      grid.SetItemText(row, col, cell ? static_cast<const char*>(cell) : "");
      break;
    case GrKind::List: {
      grid.SetCellType(row, col, gk::CGridCellCombo::Class());
      auto* combo = dynamic_cast<gk::CGridCellCombo*>(grid.GetCell(row, col));
      int count = 0;
      std::int32_t* values = nullptr;
      char** texts = nullptr;
      std::vector<std::string> options;
      // The lookup hands over two arrays and the item texts, which are freed here. Identifiers and
      // options are appended in step, so item i of the combo box always has identifier i; GetValue
      // relies on that.
      if (TObjGetStoredParams(std::abs(type), &count, &values, &texts)) {
        for (int i = 0; i < count; ++i) {
          ids->push_back(values[i]);
          options.emplace_back(texts[i] ? texts[i] : "");
          std::free(texts[i]);
        }
        std::free(values);
        std::free(texts);
      }
      // The stored number is an identifier, not a position. With identifiers 10, 20, 30 and a
      // stored 20.0 the chosen item is 1. An identifier the list does not hold leaves -1 and a
      // blank text, which GetValue later reads as empty.
      int chosen = -1;
      if (cell) {
        const auto wanted = static_cast<std::int32_t>(*static_cast<const double*>(cell));
        for (std::size_t i = 0; i < ids->size() && chosen < 0; ++i)
          if ((*ids)[i] == wanted) chosen = static_cast<int>(i);
      }
      combo->SetFormat(gk::kDefaultFormat);
      combo->SetOptions(options);
      combo->SetCurSel(chosen);
      combo->SetText(chosen >= 0 ? options[static_cast<std::size_t>(chosen)] : std::string());
      break;
    }
  }
}

// Resetting after the release leaves count 0 and null columns, so the caller can free or read the
// table again without touching released memory.
void gr_free_partial(TObjOwnParams* out) {
  tobj_own_free(out);
  *out = TObjOwnParams{};
}

}  // namespace

// The definitions fix the rows and their order; the stored parameters are then laid over them by
// name. A stored name without a definition is dropped, and a definition without a stored parameter
// keeps the value from the query with flags 0.
int TObjReadObjectParams(ENT_HEADER* object, TObjOwnParams* out) {
  *out = TObjOwnParams{};
  if (!tobj_state || !object) return 0;
  int stored = 0;
  char** s_names = nullptr;
  std::int32_t *s_types = nullptr, *s_flags = nullptr, *s_std_types = nullptr, *s_std_flags = nullptr;
  void **s_values = nullptr, **s_std_values = nullptr;
  if (!TObjReadObjectInfo(object, 2, &stored, &s_names, nullptr, &s_types, &s_values, &s_flags, &s_std_types,
                          &s_std_values, &s_std_flags))
    return 0;
  // Releases what TObjReadObjectInfo handed over. Every return after that call must go through it;
  // the merged table keeps its own copies, so it can run while the table lives on.
  auto free_stored = [&] {
    for (int i = 0; i < stored; ++i) {
      std::free(s_names[i]);
      std::free(s_values[i]);
      if (s_std_values) std::free(s_std_values[i]);
    }
    std::free(s_names);
    std::free(s_types);
    std::free(s_values);
    std::free(s_flags);
    std::free(s_std_types);
    std::free(s_std_values);
    std::free(s_std_flags);
  };
  if (stored == 0) {
    free_stored();
    return 0;
  }
  int n = 0;
  char **names = nullptr, **prompts = nullptr, **dependence_names = nullptr, **conditions = nullptr;
  std::int32_t *types = nullptr, *publics = nullptr, *levels = nullptr, *dependence_ids = nullptr,
               *const_index = nullptr;
  void** values = nullptr;
  // The definitions are looked up by the product code in tobj_state, not by the object, so the
  // state must already describe the product this object belongs to.
  if (!TObjQueryInParams(tobj_state->product_code, &n, &names, &prompts, &types, &values, &publics, &levels,
                         &dependence_ids, &dependence_names, &const_index, &conditions, 0)) {
    std::free(publics);
    free_stored();
    return 0;
  }
  std::free(publics);
  TObjOwnParams& t = *out;
  t.count = n;
  t.names = gr_column<char*>(n);
  t.prompts = gr_column<char*>(n);
  t.types = gr_column<std::int32_t>(n);
  // The values array is taken over as it stands, together with its cells, and belongs to the table
  // from here on. A null-filled column replaces it when the query gave none.
  t.values = values ? values : gr_column<void*>(n);
  t.flags = gr_column<std::int32_t>(n);
  t.levels = gr_column<std::int32_t>(n);
  t.dependence_ids = gr_column<std::int32_t>(n);
  t.dependence_names = gr_column<char*>(n);
  t.const_index = gr_column<std::int32_t>(n);
  t.conditions = gr_column<char*>(n);
  t.std_types = gr_column<std::int32_t>(n);
  t.std_values = gr_column<void*>(n);
  t.std_flags = gr_column<std::int32_t>(n);
  // Columns the query left out get neutral contents: empty texts, level 0, no dependence and
  // constant index -1.
  for (int j = 0; j < n; ++j) {
    t.names[j] = gr_copy(names[j]);
    t.prompts[j] = gr_copy(prompts ? prompts[j] : "");
    t.types[j] = types[j];
    t.levels[j] = levels ? levels[j] : 0;
    t.dependence_ids[j] = dependence_ids ? dependence_ids[j] : 0;
    t.dependence_names[j] = gr_copy(dependence_names ? dependence_names[j] : "");
    t.const_index[j] = const_index ? const_index[j] : -1;
    t.conditions[j] = gr_copy(conditions ? conditions[j] : "");
  }
  for (int i = 0; i < stored; ++i) {
    const int j = TObjFindName(s_names[i], t.names, t.count, 0);
    if (j < 0) continue;
    std::string reason;
    // One stored type that does not fit gives up the whole object. The half-merged table is
    // emptied before returning, so a caller never sees some rows with stored values and others
    // without.
    if (!TObjCheckTypeMatch(t.types[j], s_types[i], t.names[j], nullptr, &reason)) {
      std::string stack;
      TObjFormatCalcStack(&stack, false);
      const std::string text = reason + "\n" + stack;
      ui_message_box(nullptr, text.c_str(), "", plat::MB_OK | plat::MB_ICONWARNING, 1);
      free_stored();
      gr_free_partial(out);
      return 0;
    }
    t.flags[j] = s_flags ? s_flags[i] : 0;
    t.std_types[j] = s_std_types ? s_std_types[i] : 0;
    t.std_flags[j] = s_std_flags ? s_std_flags[i] : 0;
    const void* std_value = s_std_values ? s_std_values[i] : nullptr;
    // The two branches treat a missing stored value differently: a text row becomes null, a number
    // row keeps the value of its definition. In both, the definition's cell is freed before it is
    // replaced.
    if (tobj_type_is_text(t.types[j])) {
      std::free(t.values[j]);
      t.values[j] = s_values[i] ? gr_copy(static_cast<const char*>(s_values[i])) : nullptr;
      if (std_value) t.std_values[j] = gr_copy(static_cast<const char*>(std_value));
    } else {
      if (s_values[i] && !tobj_type_is_text(s_types[i])) {
        std::free(t.values[j]);
        t.values[j] = tobj_cell_number(*static_cast<const double*>(s_values[i]));
      }
      // The standard value has its own type, which may differ from the row's. It is read as a
      // double only when that type is not text.
      if (std_value && !tobj_type_is_text(s_std_types ? s_std_types[i] : 0))
        t.std_values[j] = tobj_cell_number(*static_cast<const double*>(std_value));
    }
  }
  free_stored();
  return 1;
}

// This row indexes the table from 0, unlike the grid rows used elsewhere: grid row 3 is asked for
// as 2. Anything out of range gives 0.
int CTObjEditDlg::CurrentType(int row) const {
  return row >= 0 && row < static_cast<int>(cur_types_.size()) ? cur_types_[static_cast<std::size_t>(row)] : 0;
}

// Takes a grid row from 1 to the table's count and does not check it. In only-locked mode just the
// local flag counts, whatever the level. Otherwise a row shows when its level is at least the
// user's: at user level 2 a row of level 1 is hidden and one of level 3 shown.
bool CTObjEditDlg::RowIsVisibleByRules(int row) const {
  const TObjOwnParams& own = tobj_state->own;
  const int i = row - 1;
  if (only_locked_) return (own.flags[i] & TOBJ_FLAG_LOCAL) != 0;
  return !tobj_state->product_no_edit && own.levels[i] >= tobj_user_level();
}

// Selects the data columns of a row, leaving out the fixed prompt column. The header and a focus
// row of -1 fall outside the range and change nothing.
void CTObjEditDlg::SelectRowColumns(int row) {
  if (row >= grid_.GetFixedRowCount() && row < grid_.GetRowCount())
    grid_.SetSelectedRange(row, 1, row, grid_.GetColumnCount() - 1);
}

// Rebuilds the grid from the table, so cell changes not yet written back by ApplyGridToTable are
// lost. The type and identifier lists are sized before the rows are filled because SetValue writes
// into them by index.
void CTObjEditDlg::FillGrid() {
  if (dialog_) only_locked_ = dialog_->check(431) != 0;
  const int n = gr_count();
  cur_types_.assign(static_cast<std::size_t>(n), 0);
  std_types_.assign(static_cast<std::size_t>(n), 0);
  // One longer than the type lists: these are indexed by grid row, with slot 0 for the header left
  // unused, while the types are indexed by table row.
  value_ids_.assign(static_cast<std::size_t>(n + 1), {});
  std_ids_.assign(static_cast<std::size_t>(n + 1), {});
  grid_.SetListMode(true);
  grid_.SetSingleRowSelection(true);
  grid_.SetFixedRowSelection(true);
  grid_.SetFixedColumnSelection(false);
  grid_.SetHeaderSort(false);
  grid_.SetColumnCount(TOBJ_COLUMNS);
  grid_.SetRowCount(n + 1);
  grid_.SetFixedRowCount(1);
  grid_.SetFixedColumnCount(1);
  grid_.SetEditable(!only_locked_);
  // Saved widths are applied on the first fill only, so a later refill keeps the widths the user
  // has dragged.
  if (first_fill_) {
    for (int c = 0; c < 3; ++c) grid_.SetColumnWidth(c, opt_get_int(kGrWidthNames[c], grid_.GetColumnWidth(c)));
    first_fill_ = false;
  }
  ShowExtraColumns(false);
  // Measured on the header, which is never hidden; a data row may stand at height 0 from an
  // earlier fill.
  default_height_ = grid_.GetRowHeight(0) > 0 ? grid_.GetRowHeight(0) : grid_.GetDefaultRowHeight();
  visible_rows_ = 0;
  int first = -1;
  for (int row = 0; row <= n; ++row) {
    SetValue(row);
    const bool shown = row == 0 || RowIsVisibleByRules(row);
    // Hidden rows stay in the grid with height 0 instead of being left out. That keeps grid row i
    // + 1 matched to table row i, and their values still take part in conditions and in the
    // write-back.
    grid_.SetRowHeight(row, shown ? default_height_ : 0);
    if (row > 0 && shown && visible_rows_++ == 0) first = row;
  }
  if (first > 0) {
    grid_.SetFocusCell(first, TOBJ_COL_VALUE);
    SelectRowColumns(first);
  } else {
    grid_.SetFocusCell(-1, -1);
  }
  // Runs last because it reads the value cell of every row. It can hide rows further, so
  // visible_rows_ counts the rows shown by flag and level alone.
  UpdateConditions();
  grid_.Invalidate();
}

// Fills one grid row from the table and resets its working types to the stored ones. The table and
// the grid are checked separately, as their sizes agree only after FillGrid has set the row count.
void CTObjEditDlg::SetValue(int row) {
  const int n = gr_count();
  if (row < 0 || row > n) {
    msg_show(13001, plat::c_format(txt_load(kGrBadSetRow), row, n).c_str(), 0);
    return;
  }
  if (row >= grid_.GetRowCount()) {
    msg_show(13001, plat::c_format(txt_load(kGrBadSetCount), row, grid_.GetRowCount()).c_str(), 0);
    return;
  }
  if (row == 0) {
    for (int c = 0; c < TOBJ_COLUMNS; ++c) {
      grid_.SetCellType(0, c, gk::CGridCell::Class());
      grid_.SetItemText(0, c, txt_res_field(kGrFieldTexts, kGrHeaderField[c]));
    }
    return;
  }
  const TObjOwnParams& own = gr_own();
  const int i = row - 1;
  const auto k = static_cast<std::size_t>(i);
  cur_types_[k] = own.types[i];
  // A standard type of 0 means none was stored; the row's own type stands in, so the standard cell
  // can be built even without a value.
  std_types_[k] = own.std_types[i] ? own.std_types[i] : own.types[i];
  // The star marks a row that has a condition. User level 0 also sees the internal name: prompt
  // Width with name W and a condition reads "* Width [W]".
  std::string prompt = own.conditions[i] && own.conditions[i][0] ? "* " : "";
  prompt += own.prompts[i] ? own.prompts[i] : "";
  if (tobj_user_level() == 0) prompt += std::string(" [") + own.names[i] + "]";
  grid_.SetCellType(row, TOBJ_COL_PROMPT, gk::CGridCell::Class());
  grid_.SetItemText(row, TOBJ_COL_PROMPT, prompt);
  grid_.SetItemState(row, TOBJ_COL_PROMPT, grid_.GetItemState(row, TOBJ_COL_PROMPT) | gk::GVIS_READONLY);
  gr_make_value_cell(grid_, row, TOBJ_COL_VALUE, cur_types_[k], own.values[i], &value_ids_[static_cast<std::size_t>(row)]);
  gr_make_value_cell(grid_, row, TOBJ_COL_STD_VALUE, std_types_[k], own.std_values[i],
                     &std_ids_[static_cast<std::size_t>(row)]);
  grid_.SetItemState(row, TOBJ_COL_STD_VALUE, grid_.GetItemState(row, TOBJ_COL_STD_VALUE) | gk::GVIS_READONLY);
  const struct {
    int col;
    bool on;
  } boxes[] = {
      {TOBJ_COL_BY_MANUAL, (own.flags[i] & TOBJ_FLAG_LOCAL) != 0},
      {TOBJ_COL_BY_ARTICLE, (own.flags[i] & TOBJ_FLAG_ARTICLE) != 0},
      {TOBJ_COL_BY_SET, (own.flags[i] & TOBJ_FLAG_SET) != 0},
      {TOBJ_COL_PUBLIC, (own.flags[i] & TOBJ_FLAG_PUBLIC) != 0},
      {TOBJ_COL_DEFAULT, (own.flags[i] & TOBJ_FLAG_DEFAULT) != 0},
      {TOBJ_COL_STD_BY_ARTICLE, (own.std_flags[i] & TOBJ_FLAG_ARTICLE) != 0},
      {TOBJ_COL_STD_BY_SET, (own.std_flags[i] & TOBJ_FLAG_SET) != 0},
  };
  for (const auto& b : boxes) {
    grid_.SetCellType(row, b.col, CTObjCheckCell::Class());
    auto* box = dynamic_cast<gk::CGridCellCheck*>(grid_.GetCell(row, b.col));
    box->SetText("");
    box->SetCheck(b.on);
    // The by-manual box is the one the user may click. The others show where a value comes from
    // and change through OnByManualChanged and SetStdValue.
    box->SetDisabled(b.col != TOBJ_COL_BY_MANUAL);
    box->SetFormat(gk::DT_CENTER | gk::DT_VCENTER | gk::DT_SINGLELINE);
  }
}

// Reads a cell by the row's working type, not by the table's, since a dependence may have changed
// the type since the fill. An empty cell gives 0 or an empty text as a normal value when tolerant.
// Otherwise it gives TOBJ_CELL_MISSING for a row ticked as manual, which must have a value, and
// TOBJ_CELL_EMPTY for other rows.
int CTObjEditDlg::GetValue(int row, double* number, std::string* text, bool tolerant, int col) {
  *number = 0;
  text->clear();
  if (row < 1 || row >= grid_.GetRowCount() || row > static_cast<int>(cur_types_.size())) {
    msg_show(13001, plat::c_format(txt_load(kGrBadGetRow), row, grid_.GetRowCount()).c_str(), 0);
    return TOBJ_CELL_MISSING;
  }
  const auto k = static_cast<std::size_t>(row - 1);
  const int type = col == TOBJ_COL_STD_VALUE ? std_types_[k] : cur_types_[k];
  const GrKind kind = gr_kind(type);
  gk::CGridCellBase* cell = grid_.GetCell(row, col);
  if (kind == GrKind::Number) {
    if (const auto* n = dynamic_cast<const gk::CGridCellNumeric*>(cell); n && n->HasValue()) {
      *number = n->GetValue();
      return TOBJ_CELL_NUMBER;
    }
  } else if (kind == GrKind::Text) {
    if (cell && !cell->GetText().empty()) {
      *text = cell->GetText();
      return TOBJ_CELL_TEXT;
    }
  } else if (const auto* combo = dynamic_cast<const gk::CGridCellCombo*>(cell)) {
    const std::vector<std::int32_t>& ids =
        col == TOBJ_COL_STD_VALUE ? std_ids_[static_cast<std::size_t>(row)] : value_ids_[static_cast<std::size_t>(row)];
    int chosen = -1;
    // The shown text decides first and the selection index is only the fallback; a blank text
    // means nothing is chosen. With options Oak, Ash and identifiers 4, 9, a cell showing Ash
    // gives 9.
    const std::string shown = combo->GetText();
    const std::vector<std::string>& options = combo->GetOptions();
    if (!shown.empty())
      for (std::size_t i = 0; i < options.size() && chosen < 0; ++i)
        if (options[i] == shown) chosen = static_cast<int>(i);
    if (chosen < 0 && !shown.empty()) chosen = combo->GetCurSel();
    if (chosen >= 0 && chosen < static_cast<int>(ids.size())) {
      *number = ids[static_cast<std::size_t>(chosen)];
      return TOBJ_CELL_NUMBER;
    }
  }
  if (tolerant) return kind == GrKind::Text ? TOBJ_CELL_TEXT : TOBJ_CELL_NUMBER;
  // The by-manual box is asked even when the standard column is read, so callers of that column
  // must treat both results as "no standard value" and test for a number or a text.
  return gr_check(grid_, row, TOBJ_COL_BY_MANUAL) ? TOBJ_CELL_MISSING : TOBJ_CELL_EMPTY;
}

// Keeps a value as the row's standard, along with the by-article and by-set boxes as they are now.
// It must be called before OnByManualChanged forces the manual box, which clears those two boxes;
// afterwards the origin of the value could not be recorded.
void CTObjEditDlg::SetStdValue(int row, double number, const std::string& text) {
  const int n = gr_count();
  if (row < 1 || row > n) {
    msg_show(13001, plat::c_format(txt_load(kGrBadStdRow), row, n).c_str(), 0);
    return;
  }
  if (row >= grid_.GetRowCount()) {
    msg_show(13001, plat::c_format(txt_load(kGrBadStdCount), row, grid_.GetRowCount()).c_str(), 0);
    return;
  }
  const int type = std_types_[static_cast<std::size_t>(row - 1)];
  if (gr_kind(type) == GrKind::Text) {
    const std::string kept = text;
    gr_make_value_cell(grid_, row, TOBJ_COL_STD_VALUE, type, kept.c_str(), &std_ids_[static_cast<std::size_t>(row)]);
  } else {
    gr_make_value_cell(grid_, row, TOBJ_COL_STD_VALUE, type, &number, &std_ids_[static_cast<std::size_t>(row)]);
  }
  grid_.SetItemState(row, TOBJ_COL_STD_VALUE, grid_.GetItemState(row, TOBJ_COL_STD_VALUE) | gk::GVIS_READONLY);
  gr_set_check(grid_, row, TOBJ_COL_STD_BY_ARTICLE, gr_check(grid_, row, TOBJ_COL_BY_ARTICLE));
  gr_set_check(grid_, row, TOBJ_COL_STD_BY_SET, gr_check(grid_, row, TOBJ_COL_BY_SET));
}

void CTObjEditDlg::OnCheckClicked(int row, int col) {
  // In only-locked mode the click just leaves its tick on the row: no value is restored and
  // nothing is marked as modified.
  if (col != TOBJ_COL_BY_MANUAL || only_locked_) return;
  OnByManualChanged(row, false);
  MarkModified();
  grid_.Invalidate();
}

// Ticked, the row gives up its article and set origin. Cleared, it returns to its standard value,
// type and origin boxes, and the dependent rows follow. With force the box is ticked first, so
// such a call always takes the short way and never reaches PropagateChange.
void CTObjEditDlg::OnByManualChanged(int row, bool force) {
  if (row < 1 || row > gr_count()) return;
  if (force) gr_set_check(grid_, row, TOBJ_COL_BY_MANUAL, true);
  if (gr_check(grid_, row, TOBJ_COL_BY_MANUAL)) {
    gr_set_check(grid_, row, TOBJ_COL_BY_ARTICLE, false);
    gr_set_check(grid_, row, TOBJ_COL_BY_SET, false);
    return;
  }
  double number = 0;
  std::string text;
  const int kind = GetValue(row, &number, &text, false, TOBJ_COL_STD_VALUE);
  // Without a standard value there is nothing to return to: the cell keeps its value and the box
  // stays cleared.
  if (kind != TOBJ_CELL_NUMBER && kind != TOBJ_CELL_TEXT) return;
  const TObjOwnParams& own = gr_own();
  const auto k = static_cast<std::size_t>(row - 1);
  // The types differ when a dependence has switched the row to another list since the standard was
  // kept. With current list 12, standard list 15 and standard 3, the return is allowed only if the
  // types match and list 12 contains 3. Otherwise the box is ticked again and the status line
  // names the parameter this row depends on.
  if (cur_types_[k] != std_types_[k]) {
    std::string quiet;
    const bool fits = TObjCheckTypeMatch(cur_types_[k], std_types_[k], own.names[row - 1], nullptr, &quiet) &&
                      kind == TOBJ_CELL_NUMBER && ParamStoreContains(cur_types_[k], number);
    if (!fits) {
      const char* master = own.dependence_names[row - 1] ? own.dependence_names[row - 1] : "";
      const int m = TObjFindName(master, own.names, own.count, 0);
      const char* prompt = m >= 0 && own.prompts[m] ? own.prompts[m] : master;
      ShowStatus(plat::c_format(txt_res_field(kGrFieldTexts, 19), prompt));
      gr_set_check(grid_, row, TOBJ_COL_BY_MANUAL, true);
      return;
    }
  }
  gr_set_check(grid_, row, TOBJ_COL_BY_ARTICLE, gr_check(grid_, row, TOBJ_COL_STD_BY_ARTICLE));
  gr_set_check(grid_, row, TOBJ_COL_BY_SET, gr_check(grid_, row, TOBJ_COL_STD_BY_SET));
  // The value cell takes the standard value in the standard type.
  cur_types_[k] = std_types_[k];
  if (kind == TOBJ_CELL_TEXT)
    gr_make_value_cell(grid_, row, TOBJ_COL_VALUE, cur_types_[k], text.c_str(), &value_ids_[static_cast<std::size_t>(row)]);
  else
    gr_make_value_cell(grid_, row, TOBJ_COL_VALUE, cur_types_[k], &number, &value_ids_[static_cast<std::size_t>(row)]);
  changed_row_ = row;
  changed_col_ = TOBJ_COL_VALUE;
  PropagateChange();
}

// Carries a changed value to the rows that depend on it. changed_row_ and changed_col_ must be set
// before the call. The status line is cleared first, so a message meant to stay has to be shown
// after this call or without it, and propagating_ blocks a nested run.
void CTObjEditDlg::PropagateChange() {
  HideStatus();
  const gk::CCellID focus = grid_.GetFocusCell();
  const int n = gr_count();
  if (changed_row_ >= 1 && changed_row_ <= n && !propagating_) {
    propagating_ = true;
    if (changed_col_ == TOBJ_COL_VALUE) {
      MarkModified();
      UpdateConditions();
      SelectRowColumns(focus.row);
      TObjOwnParams& own = gr_own();
      const char* name = own.names[changed_row_ - 1];
      // Several rows may depend on one parameter, so the search goes on from d + 1 after each hit.
      // The loop covers direct dependants.
      for (int d = TObjFindName(name, own.dependence_names, n, 0); d >= 0;
           d = TObjFindName(name, own.dependence_names, n, d + 1)) {
        double master = 0;
        std::string master_text;
        // Only a number or a list identifier can select a dependent list; a text or an empty cell
        // ends the propagation.
        if (GetValue(changed_row_, &master, &master_text, false, TOBJ_COL_VALUE) != TOBJ_CELL_NUMBER) break;
        const auto value = static_cast<std::int32_t>(master);
        std::int32_t type = 0;
        // The dependence and the new value together give the type, that is the list, of the
        // dependent row. If there is no entry, the message is shown and the remaining dependants
        // stay as they are.
        if (!TObjDependenceLookup(own.dependence_ids[d], value, &type)) {
          ShowStatus(plat::c_format(txt_res_field(kGrDependenceTexts, 1), own.names[d], own.dependence_ids[d], value));
          break;
        }
        const int row = d + 1;
        double previous = 0;
        std::string previous_text;
        // Must be read before the cell is rebuilt: reading needs the old type and the old
        // identifiers, and the next step replaces them.
        GetValue(row, &previous, &previous_text, true, TOBJ_COL_VALUE);
        auto& ids = value_ids_[static_cast<std::size_t>(row)];
        gr_make_value_cell(grid_, row, TOBJ_COL_VALUE, type, &previous, &ids);
        auto* combo = dynamic_cast<gk::CGridCellCombo*>(grid_.GetCell(row, TOBJ_COL_VALUE));
        const bool matched = combo && combo->GetCurSel() >= 0;
        // A previous identifier that the new list also holds stays chosen and the row keeps its
        // origin. If it is gone, a list of one item is chosen outright, while a longer one stays
        // blank for the user to pick from.
        if (combo && !matched && ids.size() == 1) {
          combo->SetCurSel(0);
          combo->SetText(combo->GetOptions()[0]);
        }
        cur_types_[static_cast<std::size_t>(d)] = type;
        if (!matched) {
          double std_number = 0;
          std::string std_text;
          const int has_std = GetValue(row, &std_number, &std_text, false, TOBJ_COL_STD_VALUE);
          // The lost value is kept as the standard first, because the next call clears the origin
          // boxes. Say the old identifier was 2 and the new list holds just 5: the cell shows 5,
          // the standard keeps 2 and the row becomes manual. A row left blank is then manual and
          // empty, which ApplyGridToTable refuses.
          if (has_std != TOBJ_CELL_NUMBER && has_std != TOBJ_CELL_TEXT) SetStdValue(row, previous, previous_text);
          OnByManualChanged(row, true);
        }
      }
      grid_.Invalidate();
    }
    propagating_ = false;
  }
  editing_ = false;
}

void CTObjEditDlg::MarkModified() {
  modified_ = true;
  if (!dialog_) return;
  // The caption gets its star once, however often this is called. The flag above is set even when
  // there is no window.
  if (title_.empty() || title_.back() != '*') {
    title_ += " *";
    dialog_->set_caption(title_.c_str());
  }
  dialog_->enable(202, true);
  // 431 is the box FillGrid takes only_locked_ from. It is disabled once something has changed, so
  // the mode cannot be switched over cells that are not written back.
  dialog_->enable(431, false);
}

// Hides or shows rows by their conditions, using the values now in the grid and not those in the
// table. The values are put on the macro value stack between mark and release, so they do not
// outlive this call.
void CTObjEditDlg::UpdateConditions() {
  if (only_locked_) return;
  const int n = gr_count();
  mac_mark_value_stack();
  if (TObjLoadConsts(0, nullptr, nullptr) && n > 0) {
    const TObjOwnParams& own = gr_own();
    // All parameters are stored before the first condition is evaluated, since a condition may use
    // a parameter of a later row. Empty cells are read tolerantly and enter as 0 or an empty text.
    for (int row = 1; row <= n; ++row) {
      double number = 0;
      std::string text;
      if (GetValue(row, &number, &text, true, TOBJ_COL_VALUE) == TOBJ_CELL_TEXT)
        mac_eval_and_store(own.names[row - 1], MAC_STRING, text.c_str());
      else
        mac_eval_and_store(own.names[row - 1], MAC_NUMBER, &number);
    }
    const int user = tobj_user_level();
    for (int row = 1; row <= n; ++row) {
      const char* condition = own.conditions[row - 1];
      if (!condition || !condition[0]) continue;
      double result = 0;
      std::string result_text, message;
      // A condition that cannot be evaluated leaves the row as it was, and its message is not
      // shown.
      if (!value_from_text_typed(&result, result_text, condition, MAC_NUMBER, own.names[row - 1], &message))
        continue;
      // A result of 0 hides the row whatever its level. Any other result shows it only when its
      // level permits, so a condition cannot reveal a row above the user's rights.
      if (result == 0) grid_.SetRowHeight(row, 0);
      else if (own.levels[row - 1] >= user) grid_.SetRowHeight(row, default_height_);
    }
  }
  mac_release_value_stack();
}

// Compares the edited cell with the value GridNotify kept when the edit began. An equal value
// leaves the row untouched, so opening and closing a cell does not make it manual; texts that
// differ only in case count as equal.
void CTObjEditDlg::OnValueEditEnded() {
  if (edit_col_ != TOBJ_COL_VALUE || edit_row_ < 1 || edit_row_ > gr_count()) {
    PropagateChange();
    return;
  }
  const int row = edit_row_;
  double number = 0, std_number = 0;
  std::string text, std_text;
  const int kind = GetValue(row, &number, &text, true, TOBJ_COL_VALUE);
  const int std_kind = GetValue(row, &std_number, &std_text, false, TOBJ_COL_STD_VALUE);
  const bool manual = gr_check(grid_, row, TOBJ_COL_BY_MANUAL);
  bool unchanged = kind == begin_kind_;
  if (unchanged && kind == TOBJ_CELL_NUMBER) unchanged = number == begin_number_;
  if (unchanged && kind == TOBJ_CELL_TEXT) unchanged = text_cmp_nocase(text.c_str(), begin_text_.c_str()) == 0;
  if (unchanged) {
    editing_ = false;
    return;
  }
  // The first manual change of a row keeps the value from before the edit as its standard. With
  // 600 edited to 650 the standard becomes 600. A row that is already manual or has a standard
  // keeps what it has, so further edits do not overwrite it.
  if ((kind == TOBJ_CELL_NUMBER || kind == TOBJ_CELL_TEXT) && !manual && std_kind != TOBJ_CELL_NUMBER &&
      std_kind != TOBJ_CELL_TEXT)
    SetStdValue(row, begin_number_, begin_text_);
  // Comes after SetStdValue, which has to see the origin boxes before they are cleared here.
  OnByManualChanged(row, true);
  changed_row_ = row;
  changed_col_ = TOBJ_COL_VALUE;
  PropagateChange();
}

bool CTObjEditDlg::GridNotify(const gk::NM_GRIDVIEW& n) {
  switch (n.code) {
    case gk::GVN_BEGINLABELEDIT:
      if (n.row > 0 && n.col == TOBJ_COL_VALUE) {
        // Read tolerantly, just as OnValueEditEnded reads the end value; with different modes an
        // empty cell would give two different kinds and look like a change.
        begin_kind_ = GetValue(n.row, &begin_number_, &begin_text_, true, TOBJ_COL_VALUE);
        editing_ = true;
      }
      return true;
    case gk::GVN_ENDLABELEDIT:
      // While the editor is being cancelled the end of an edit must not change the row or its
      // dependants.
      if (!cancelling_) {
        // The kit has put the text into the cell already: the row's rules
        // apply at once (command 902 does the same when posted).
        edit_row_ = n.row;
        edit_col_ = n.col;
        OnValueEditEnded();
      }
      return true;
    case gk::GVN_SELCHANGED: editing_ = false; return true;
    default: return false;
  }
}

// Writes the grid into the engine's table in two passes. The first only looks for a manual row
// without a value and returns 0 before anything is written, so a refusal leaves the table as it
// was. *changed tells whether the second pass altered something.
int CTObjEditDlg::ApplyGridToTable(bool* changed) {
  *changed = false;
  const int n = gr_count();
  TObjOwnParams& own = gr_own();
  double number = 0;
  std::string text;
  for (int row = 1; row <= n; ++row) {
    if (GetValue(row, &number, &text, false, TOBJ_COL_VALUE) != TOBJ_CELL_MISSING) continue;
    ShowStatus(plat::c_format(txt_res_field(kGrFieldTexts, 10), own.prompts[row - 1] ? own.prompts[row - 1] : "",
                              own.names[row - 1]));
    // The offending row may be hidden by its level or a condition; it is opened so that the user
    // can see what to fill in.
    if (grid_.GetRowHeight(row) == 0) grid_.SetRowHeight(row, default_height_);
    grid_.SetFocusCell(row, TOBJ_COL_VALUE);
    SelectRowColumns(row);
    return 0;
  }
  std::string prefix;
  if (tobj_state) TObjFormatCalcStack(&prefix, false);
  for (int row = 1; row <= n; ++row) {
    const int i = row - 1;
    const auto k = static_cast<std::size_t>(i);
    const int kind = GetValue(row, &number, &text, false, TOBJ_COL_VALUE);
    if (kind == TOBJ_CELL_NUMBER) {
      // The old cell may be read as a double only if the old type was no text. This is why
      // own.types is updated further down, after the value has been compared and replaced.
      const bool had = own.values[i] && !tobj_type_is_text(own.types[i]);
      const double old = had ? *static_cast<const double*>(own.values[i]) : 0.0;
      if (!had || old != number) {
        // The journal entry is written before the old cell is freed and only when the value really
        // differs.
        if (jou_param_changes)
          jou_append(plat::c_format("%s Name=%s Old=%f New=%f", prefix.c_str(), own.names[i], old, number).c_str(), 1,
                     0);
        std::free(own.values[i]);
        own.values[i] = tobj_cell_number(number);
        *changed = true;
      }
    } else if (kind == TOBJ_CELL_TEXT) {
      const std::string old = own.values[i] && tobj_type_is_text(own.types[i]) ? static_cast<const char*>(own.values[i]) : "";
      if (old != text) {
        if (jou_param_changes)
          jou_append(plat::c_format("%s Name=%s Old=%s New=%s", prefix.c_str(), own.names[i], old.c_str(), text.c_str())
                         .c_str(),
                     1, 0);
        std::free(own.values[i]);
        own.values[i] = text.empty() ? nullptr : tobj_text_new(text);
        *changed = true;
      }
    }
    // The flags are rebuilt from these five boxes alone. A further flag would need its own column,
    // or to be carried over here, to survive the write-back.
    const std::int32_t flags = (gr_check(grid_, row, TOBJ_COL_BY_MANUAL) ? TOBJ_FLAG_LOCAL : 0) |
                               (gr_check(grid_, row, TOBJ_COL_BY_ARTICLE) ? TOBJ_FLAG_ARTICLE : 0) |
                               (gr_check(grid_, row, TOBJ_COL_BY_SET) ? TOBJ_FLAG_SET : 0) |
                               (gr_check(grid_, row, TOBJ_COL_PUBLIC) ? TOBJ_FLAG_PUBLIC : 0) |
                               (gr_check(grid_, row, TOBJ_COL_DEFAULT) ? TOBJ_FLAG_DEFAULT : 0);
    if (flags != own.flags[i]) {
      own.flags[i] = flags;
      *changed = true;
    }
    if (cur_types_[k] != own.types[i]) {
      own.types[i] = cur_types_[k];
      *changed = true;
    }
    double std_number = 0;
    std::string std_text;
    const int std_kind = GetValue(row, &std_number, &std_text, false, TOBJ_COL_STD_VALUE);
    // Without a standard value the stored standard value, type and flags are left alone.
    if (std_kind != TOBJ_CELL_NUMBER && std_kind != TOBJ_CELL_TEXT) continue;
    const int stored_std_type = own.std_types[i] ? own.std_types[i] : own.types[i];
    if (std_kind == TOBJ_CELL_NUMBER) {
      const bool had = own.std_values[i] && !tobj_type_is_text(stored_std_type);
      if (!had || *static_cast<const double*>(own.std_values[i]) != std_number) {
        std::free(own.std_values[i]);
        own.std_values[i] = tobj_cell_number(std_number);
        *changed = true;
      }
    } else {
      const std::string old = own.std_values[i] ? static_cast<const char*>(own.std_values[i]) : "";
      if (old != std_text || !own.std_values[i]) {
        std::free(own.std_values[i]);
        own.std_values[i] = tobj_text_new(std_text);
        *changed = true;
      }
    }
    // The public and default flags have no standard boxes of their own, so they are taken from the
    // row's main ones.
    const std::int32_t std_flags = (gr_check(grid_, row, TOBJ_COL_STD_BY_ARTICLE) ? TOBJ_FLAG_ARTICLE : 0) |
                                   (gr_check(grid_, row, TOBJ_COL_STD_BY_SET) ? TOBJ_FLAG_SET : 0) |
                                   (gr_check(grid_, row, TOBJ_COL_PUBLIC) ? TOBJ_FLAG_PUBLIC : 0) |
                                   (gr_check(grid_, row, TOBJ_COL_DEFAULT) ? TOBJ_FLAG_DEFAULT : 0);
    if (std_flags != own.std_flags[i]) {
      own.std_flags[i] = std_flags;
      *changed = true;
    }
    // A stored standard value always names its type (the description reads it by that type).
    if (std_types_[k] != stored_std_type) *changed = true;
    own.std_types[i] = std_types_[k];
  }
  // Sets the flag without touching the caption or the buttons, which is MarkModified's part. It is
  // never cleared here, so earlier changes stay recorded when this call finds none.
  if (*changed) modified_ = true;
  return 1;
}

// Checks the table, not the grid, so ApplyGridToTable must have succeeded first for the user's
// latest input to be covered. Constants and parameters are loaded between mark and release because
// the product's rules are evaluated on them. A table without rows passes with 1.
int CTObjEditDlg::CheckValids() {
  const int n = gr_count();
  if (n == 0) return 1;
  const TObjOwnParams& own = gr_own();

  mac_mark_value_stack();
  TObjLoadConsts(0, nullptr, nullptr);
  TObjCheckParamValues(n, own.names, own.values, own.types, nullptr, own.flags, nullptr);
  const int result = TObjCheckValids(tobj_state->product_code, 1);
  mac_release_value_stack();
  return result;
}

void CTObjEditDlg::ShowExtraColumns(bool saving) {
  if (extra_columns_) {
    for (int c = TOBJ_COL_BY_ARTICLE; c < TOBJ_COLUMNS; ++c) {
      // The standard value column falls back to the width of the value column, the box columns to
      // kGrBoxWidth.
      const int fallback = c == TOBJ_COL_STD_VALUE ? grid_.GetColumnWidth(TOBJ_COL_VALUE) : kGrBoxWidth;
      grid_.SetColumnWidth(c, opt_get_int(kGrWidthNames[c], fallback));
    }
    return;
  }
  // The widths must be saved before the loop sets them to 0. FillGrid passes false, so filling the
  // grid never writes settings.
  if (saving) SaveExtraColumnWidths();
  for (int c = TOBJ_COL_BY_ARTICLE; c < TOBJ_COLUMNS; ++c) grid_.SetColumnWidth(c, 0);
}

void CTObjEditDlg::SaveExtraColumnWidths() {
  // With the header this asks for at least two parameters; a smaller grid leaves the settings as
  // they are.
  if (grid_.GetRowCount() < 3) return;
  // A column of width 0 is skipped: storing it would bring the column back invisible the next time
  // the extra columns are shown.
  for (int c = TOBJ_COL_BY_ARTICLE; c < TOBJ_COLUMNS; ++c)
    if (grid_.GetColumnWidth(c) > 0) opt_set_int(kGrWidthNames[c], grid_.GetColumnWidth(c));
}
