// The catalogue grid's lookup lists (a field's options read from another
// table) and formulas (texts beginning with '=', computed by the macro
// language with the row's fields bound to the owner's variables).
#include <algorithm>
#include <cstdio>

#include "platform/gridkit/db/adogrid.h"
#include "platform/libraries/export.h"
#include "platform/text/codepage.h"
#include "platform/types/comerror.h"
#include "platform/ui/ui.h"

namespace gridkit::db {

// Entry points supplied from outside; the code below tests each for null before calling it, so an
// unset evaluator makes formulas fail instead of crashing.
AdoGridSeams adogrid_seams;

namespace {

constexpr const char* kFormulaError = "Error!";
// The message whose text leads a reported failure (empty in the language
// library: the detail is the whole message).
constexpr int kLoadFailedText = 13001;

// Removes the plain space character only: "1 234" becomes "1234", while tabs and non-breaking
// spaces stay.
std::string without_blanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

}  // namespace

// --- The formula cell ---

const GridCellClass& CAdoGridCell::Class() {
  static const GridCellClass cls{"CAdoGridCell", []() -> CGridCellBase* { return new CAdoGridCell; }};
  return cls;
}

// Copying from a cell of another class leaves this cell's own formula untouched.
void CAdoGridCell::CopySettings(const CGridCellBase& from) {
  CGridCell::CopySettings(from);
  if (const auto* cell = dynamic_cast<const CAdoGridCell*>(&from)) {
    formula_ = cell->formula_;
    has_formula_ = cell->has_formula_;
  }
}

// The base class finishes first so that GetText returns what was typed. The old formula is dropped
// before the '=' test, so plain text typed over a formula removes it. A new formula is stored as
// typed and the cell then shows its result. The row is taken from the grid's focus cell, which
// must still be the edited one.
void CAdoGridCell::EndEdit() {
  CGridCell::EndEdit();
  ClearFormula();
  const std::string text = GetText();
  if (text.empty() || text.front() != '=') return;
  SetFormula(text);
  if (auto* grid = dynamic_cast<CAdoGridCtrl*>(grid_)) {
    const CCellID focus = grid->GetFocusCell();
    SetText(grid->FormulaText(focus.row, focus.col, text));
  }
}

// --- Lookup lists ---

void CAdoGridCtrl::LoadLookupList(int field) {
  if (!m_pLookups || !m_pConnection || !make_.recordset) return;
  if (field < 0 || field >= static_cast<int>(m_arFormats.size())) return;
  tagADO_COLFORMAT& f = m_arFormats[static_cast<std::size_t>(field)];
  for (const tagADO_LOOKUP& def : *m_pLookups) {
    // Definitions are tried in order until one matches the field and its statement opens. One that
    // opens ends the search even with no records, leaving an empty list rather than a null one.
    if (!plat::cp1251_equal_nocase(def.grid_table, f.base_table) ||
        !plat::cp1251_equal_nocase(def.grid_column, f.base_column))
      continue;
    auto pairs = std::make_shared<std::vector<tagADO_UPFLD>>();
    auto texts = std::make_shared<std::vector<std::string>>();
    // A ready statement is used as it stands and extra_clause is then ignored. Otherwise the parts
    // are joined, as in "SELECT id,name FROM cities ORDER BY name". Either way the columns are
    // read by position: 0 is the stored key, 1 the shown value.
    std::string sql = def.statement;
    if (sql.empty()) {
      sql = "SELECT " + def.value_field + "," + def.display_field + " FROM " + def.lookup_table;
      if (!def.extra_clause.empty()) sql += " " + def.extra_clause;
    }
    plat::Owned<CADORecordset> rs(make_.recordset());
    if (!rs) continue;
    rs->SetShowErrors(0);
    const int opened = rs->Open(m_pConnection, sql.c_str(), 0);
    rs->SetShowErrors(1);
    if (!opened) continue;  // the field has no list; the next definition may serve it
    if (rs->GetRecordCount() > 0) {
      rs->MoveFirst();
      try {
        for (; !rs->IsEof(); rs->MoveNext()) {
          tagADO_UPFLD option;
          rs->GetFieldValue(0, option.key);
          rs->GetFieldValue(1, option.value);
          if (option.value.vt() == plat::VT_BOOL)
            option.value = plat::Variant::from_utf8(option.value.integer() ? "yes" : "no");
          option.images = def.images;
          // texts and pairs are parallel, entry i of both being one option. The text comes first
          // because its conversion may throw, and the option must not be stored in that case.
          texts->push_back(ValueText(option.value));
          pairs->push_back(std::move(option));
        }
      } catch (const plat::ComError& e) {
        // The record number reported counts from 1: with four options read, the failing one is
        // record 5.
        load_error_ = e.code();  // the options read so far stay
        texts->resize(pairs->size());
        ReportUnreadOption(f.name, static_cast<int>(pairs->size()) + 1);
      }
    }
    rs->Close();
    f.pairs = std::move(pairs);
    f.texts = std::move(texts);
    return;
  }
}

void CAdoGridCtrl::ReportUnreadOption(const std::string& field, int record) {
  // The grid is incomplete: nothing in it may be written.
  SetEditable(false);
  char head[256] = "";
  if (adogrid_seams.text) adogrid_seams.text(kLoadFailedText, head, sizeof head);
  char detail[320];
  // The format is a UTF-8 literal and is converted to Windows-1251 before the field name goes in,
  // so that the message has one encoding. snprintf cuts a long text to fit the buffer.
  std::snprintf(detail, sizeof detail, plat::utf8_to_cp1251("Список поля %s: значение записи %d не читается").c_str(),
                field.c_str(), record);
  const std::string message = std::string(head) + detail;
  plat::ui().message_box(nullptr, message.c_str(), "", plat::MB_OK | plat::MB_ICONWARNING);
}

void CAdoGridCtrl::SetLookupCell(int row, int col, const tagADO_COLFORMAT& f, const plat::Variant& value,
                                 int no_selection) {
  // A field without options is read-only by itself (SetLookupFieldCell); the
  // rest of the grid stays editable.
  SetLookupFieldCell(*this, row, col, f, value, no_selection != 0, this);
  // The cell may be of another kind, hence the cast. All options of a list carry the same
  // pictures, so the first one's serve for the whole list.
  if (auto* list = dynamic_cast<CGridCellAdoCombo*>(GetCell(row, col))) {
    if (f.pairs && !f.pairs->empty()) list->SetImageList(f.pairs->front().images);
    list->SetFocusButton(true);
  }
}

// --- Formulas ---

int CAdoGridCtrl::EvaluateText(const char* text, plat::Variant* out) {
  plat::Variant value;
  // Only a double or a string counts as a result. On failure the output is reset to empty, so the
  // caller never sees a value left from before.
  const int ok = text && adogrid_seams.evaluate && adogrid_seams.evaluate(text, &value) &&
                 (value.vt() == plat::VT_R8 || value.vt() == plat::VT_BSTR);
  if (out) *out = ok ? std::move(value) : plat::Variant();
  return ok ? 1 : 0;
}

int CAdoGridCtrl::EvaluateRowExpression(int row, int col, const std::string& formula, plat::Variant* out) {
  (void)col;
  // With expressions off the formula is its own result: "=a+b" is shown as "=a+b".
  if (!m_bExpressions) {
    if (out) *out = plat::Variant::from_text(plat::cp1251_to_utf16(formula));
    return 1;
  }
  // The levels noted here are given back to unwind_levels after the evaluation. A return added
  // between the two calls would skip the unwinding.
  std::int32_t levels[5] = {};
  if (adogrid_seams.note_levels) adogrid_seams.note_levels(levels);
  // Variables without a table are assigned first, then those bound to this row's fields. The
  // results of the assignments are ignored, so one that fails does not stop the formula.
  if (m_pVariables) {
    for (const tagADO_VARIABLE& v : *m_pVariables)
      if (!v.off && v.table.empty()) EvaluateText((v.name + "=" + v.value).c_str(), nullptr);
    // Every field, a lookup field too, is bound by its base table and name;
    // its cell's text without blanks (digit groups) is the value.
    for (std::size_t k = 0; k < m_arFormats.size(); ++k) {
      const tagADO_COLFORMAT& f = m_arFormats[k];
      for (const tagADO_VARIABLE& v : *m_pVariables) {
        // Both names must match in exact case here, unlike in the lookup definitions.
        if (v.off || v.table.empty() || v.table != f.base_table || v.column != f.name) continue;
        // Field k sits in column k + 1, since column 0 holds the row number. A cell showing "1
        // 200" for the variable qty gives "qty=1200".
        const std::string value = without_blanks(GetItemText(row, static_cast<int>(k) + 1));
        EvaluateText((v.name + "=" + value).c_str(), nullptr);
      }
    }
  }
  // Must run before the unwinding, while the row's assignments are still in force.
  const int ok = EvaluateText(formula.c_str(), out);
  if (adogrid_seams.unwind_levels) adogrid_seams.unwind_levels(levels);
  return ok;
}

std::string CAdoGridCtrl::FormulaText(int row, int col, const std::string& formula) {
  plat::Variant value;
  if (!EvaluateRowExpression(row, col, formula, &value)) return kFormulaError;
  try {
    return ValueText(value);
  } catch (const plat::ComError&) {
    return kFormulaError;
  }
}

void CAdoGridCtrl::RecalcRowFormulas(int row) {
  // Columns count from 0 and fields from 1, so the loop includes n: five fields in six columns
  // give n = 5. It is a single pass from left to right, so a formula that reads a formula cell
  // further right sees that cell's earlier text.
  const int n = std::min(static_cast<int>(m_arFormats.size()), GetColumnCount() - 1);
  for (int col = 0; col <= n; ++col) {
    auto* cell = dynamic_cast<CAdoGridCell*>(GetCell(row, col));
    if (!cell || !cell->HasFormula()) continue;
    cell->SetText(FormulaText(row, col, cell->GetFormula()));
    RedrawCell(row, col);
  }
}

void CAdoGridCtrl::SetTextValue(int row, int col, const std::string& text) {
  auto* cell = dynamic_cast<CAdoGridCell*>(GetCell(row, col));
  // This path does not clear a formula the cell already holds; LoadRow does so before it calls
  // here.
  if (!cell || text.empty() || text.front() != '=') {
    SetItemText(row, col, text);
    return;
  }
  cell->SetFormula(text);
  cell->SetText(FormulaText(row, col, text));
}

}  // namespace gridkit::db
