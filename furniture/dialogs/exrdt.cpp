/*
 * A modal dialog that edits numbered sets of text lines in one table, where Who holds the set
 * number and the row with Id 1 and Who -1 holds the number of the current set. The grid is the
 * working copy: FillGrid reads a set into it, and WriteRows replaces a set from it after
 * ValidateRows has asked about doubtful ids. Writes run inside a transaction begun in
 * OnInitDialog; Conclude commits or rolls back and begins the next. The database and recordset are
 * shared, which is why each query closes the recordset first.
 */
#include "furniture/dialogs/exrdt.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/objects/dbhelp.h"
#include "core/text/ftype.h"
#include "core/text/resfield.h"
#include "frame/help.h"
#include "furniture/options/options_db.h"
#include "platform/gridkit/tmplgrid.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/files/filedlg.h"

// Each entry is first id, last id, text item. A last id of 0 marks a single id; otherwise both
// ends belong to the range. Id 9 has no entry, so FindRdtLineId gives -1 for it.
const RDT_LINE_ID RdtLineIds[17] = {{1, 0, 0},    {2, 0, 1},    {3, 0, 2},    {4, 0, 3},       {5, 0, 4},
                                    {6, 0, 5},    {7, 0, 6},    {8, 0, 7},    {10, 0, 9},      {11, 0, 10},
                                    {12, 0, 11},  {13, 0, 12},  {14, 0, 13},  {15, 0, 14},     {16, 0, 15},
                                    {100, 199, 16}, {1001, 1999, 17}};

// Gives the text item of an id, or -1: 7 gives 6, 150 lies in 100..199 and gives 16, and 17
// matches no entry.
int FindRdtLineId(int id) {
  for (const RDT_LINE_ID& e : RdtLineIds)
    if (e.last == 0 ? id == e.first : id >= e.first && id <= e.last) return e.item;
  return -1;
}

namespace {

constexpr const char* kExRdtTemplate = "#6037";
constexpr const char* kExRdtTable = "exRDT";
constexpr int kExRdtDescriptions = 29358, kExRdtTexts = 29359, kExRdtFileTitle = 13381;
constexpr int kExRdtCurrentEdit = 101, kExRdtEditedEdit = 102, kExRdtFromEdit = 103;
constexpr int kExRdtCurrentInfo = 471, kExRdtEditedInfo = 472;
constexpr int kExRdtSave = 202, kExRdtLoad = 203, kExRdtInsert = 204, kExRdtDelete = 205, kExRdtGrid = 531;
constexpr int kExRdtHelp = 80;
constexpr int kExRdtIdCol = 1, kExRdtValueCol = 2, kExRdtCommentCol = 3;
constexpr unsigned kExRdtContextKey = 0x5D;  // the context-menu key: a right click on the focus cell
constexpr std::uint32_t kExRdtEvenBack = 0xFFFFF0, kExRdtOddBack = 0xF0FFFF;

std::string exrdt_text(int item) { return txt_res_field(kExRdtTexts, item); }

// The description of a line id, or the unknown-id comment.
std::string exrdt_comment(int id) {
  const int item = FindRdtLineId(id);
  return item >= 0 ? std::string(txt_res_field(kExRdtDescriptions, item)) : plat::c_format(exrdt_text(9).c_str(), id);
}

// The recordset's message goes before the database's. An empty result means neither had words, and
// Conclude then shows its general text alone.
std::string exrdt_db_words(CADORecordset* rs, CADODataBase* db) {
  for (const plat::Variant& v : {rs->GetLastErrorString(), db->GetLastErrorString()}) {
    const auto text = v.to_text();
    if (text && !text.value.empty()) return plat::utf16_to_cp1251(text.value);
  }
  return {};
}

struct ExRdtLine {
  int id;
  std::string value, comment;
};

// The lines of a set in id order; false when the query failed.
bool exrdt_read_set(int set, std::vector<ExRdtLine>* lines) {
  CADODataBase* db = furn_options_db();
  CADORecordset* rs = furn_options_rs();
  if (!db || !rs) return false;
  rs->Close();
  const std::string sql = plat::c_format("SELECT * FROM %s WHERE Who = %d ORDER BY Id ASC", kExRdtTable, set);
  if (!rs->Open(db, sql.c_str(), 1)) return false;
  for (; !rs->IsEOF(); rs->MoveNext()) {
    std::int32_t id = 0;
    if (!rs_get_int_or_zero(rs, "Id", &id)) break;
    lines->push_back({id, rs_field_text(rs, "TextStr"), rs_field_text(rs, "Comment")});
  }
  rs->Close();
  return true;
}

}  // namespace

CExRDTDlg::CExRDTDlg(plat::WindowHandle parent) : parent_(parent), grid_(1, 4, 1, 1) {}

int CExRDTDlg::DoModal() {
  if (!furn_options_db() || !furn_options_rs()) return -1;
  // The dialog says itself what a write that failed was told.
  furn_options_rs()->SetShowErrors(0);
  const int code = dlg_run_template(kExRdtTemplate, parent_ ? parent_ : plat::ui().main_window(), &CExRDTDlg::Proc,
                                    this, 1);
  // Closed any other way than OK: nothing since the last commit stays.
  if (transaction_ > 0) db_trans_rollback(furn_options_db(), &transaction_, furn_options_rs());
  initialised_ = false;
  return code;
}

// initialised_ stays false until the end because filling the edits may report changes, which Proc
// and EditedSetTyped would otherwise take for typing. The transaction begins after the first
// reading, ready for the user's changes.
void CExRDTDlg::OnInitDialog(plat::TmplDialog& d) {
  initialised_ = false;
  grid_.SetEditable(true);
  gridkit::tmpl_grid_show(d, kExRdtGrid, grid_);
  d.set_hook(kExRdtGrid, &CExRDTDlg::GridHook, this);
  for (const int label : {kExRdtCurrentInfo, kExRdtEditedInfo}) d.set_text(label, "");
  ReadCurrentSet();
  ShowSetInfo(d, kExRdtCurrentInfo, current_set_);
  d.set_int(kExRdtCurrentEdit, current_set_);
  edited_set_ = current_set_;
  ShowSetInfo(d, kExRdtEditedInfo, edited_set_);
  d.set_int(kExRdtEditedEdit, edited_set_);
  FillGrid(edited_set_);
  d.enable(kExRdtDelete, grid_.GetRowCount() > 1);
  d.set_focus(kExRdtEditedEdit);
  db_trans_begin(furn_options_db(), &transaction_, furn_options_rs());
  initialised_ = true;
}

// A missing row, a failed query and a text that is no number all lead to set 0.
void CExRDTDlg::ReadCurrentSet() {
  current_set_ = 0;
  CADODataBase* db = furn_options_db();
  CADORecordset* rs = furn_options_rs();
  rs->Close();
  const std::string sql = plat::c_format("SELECT * FROM %s WHERE Id = 1 AND Who = -1", kExRdtTable);
  if (rs->Open(db, sql.c_str(), 1) && !rs->IsEOF()) current_set_ = std::atoi(rs_field_text(rs, "TextStr").c_str());
  rs->Close();
}

int CExRDTDlg::LineCount(int set) {
  std::vector<ExRdtLine> lines;
  return exrdt_read_set(set, &lines) ? static_cast<int>(lines.size()) : 0;
}

void CExRDTDlg::ShowSetInfo(plat::TmplDialog& d, int label, int set) {
  d.set_text(label, plat::c_format(exrdt_text(2).c_str(), set, LineCount(set)).c_str());
}

// Counts the grid's rows less the header, not the table's as ShowSetInfo does, since inserted and
// deleted rows are not written yet. The current set's label follows when both are the same set.
void CExRDTDlg::ShowEditedCount(plat::TmplDialog& d) {
  const std::string text = plat::c_format(exrdt_text(2).c_str(), edited_set_, grid_.GetRowCount() - 1);
  d.set_text(kExRdtEditedInfo, text.c_str());
  if (edited_set_ == current_set_) d.set_text(kExRdtCurrentInfo, text.c_str());
}

// Column 0 shows the row's position and is not stored; WriteRows takes the other three.
// Backgrounds alternate from column 1 on: row 2 gets the even colour, row 3 the odd.
void CExRDTDlg::SetRow(int row, int id, const std::string& value, const std::string& comment) {
  constexpr unsigned kRight = gridkit::DT_RIGHT | gridkit::DT_VCENTER | gridkit::DT_SINGLELINE;
  constexpr unsigned kLeft = gridkit::DT_LEFT | gridkit::DT_VCENTER | gridkit::DT_SINGLELINE;
  grid_.SetItemText(row, 0, std::to_string(row));
  grid_.SetItemText(row, kExRdtIdCol, std::to_string(id));
  grid_.SetItemText(row, kExRdtValueCol, value);
  grid_.SetItemText(row, kExRdtCommentCol, comment);
  for (int col = 0; col < 4; ++col) {
    grid_.SetItemFormat(row, col, col <= kExRdtIdCol ? kRight : kLeft);
    if (col > 0) grid_.SetItemBkColour(row, col, row % 2 == 0 ? kExRdtEvenBack : kExRdtOddBack);
  }
}

// Leaves the grid as it is when the query fails. The rows are cut down to the header before the
// new count is set, so that no old line stays behind. edited_set_ is not changed: the Load button
// relies on this to bring another set's lines in as content for the edited set.
void CExRDTDlg::FillGrid(int set) {
  std::vector<ExRdtLine> lines;
  if (!exrdt_read_set(set, &lines)) return;
  grid_.SetFocusCell(-1, -1);
  grid_.SetRowCount(1);
  grid_.SetColumnCount(4);
  grid_.SetFixedRowCount(1);
  grid_.SetFixedColumnCount(1);
  grid_.SetRowCount(static_cast<int>(lines.size()) + 1);
  constexpr int kWidths[4] = {40, 60, 230, 180};
  for (int col = 0; col < 4; ++col) {
    grid_.SetColumnWidth(col, kWidths[col]);
    grid_.SetItemText(0, col, exrdt_text(3 + col));
    grid_.SetItemFormat(0, col, gridkit::DT_CENTER | gridkit::DT_VCENTER | gridkit::DT_SINGLELINE);
  }
  for (std::size_t i = 0; i < lines.size(); ++i)
    SetRow(static_cast<int>(i) + 1, lines[i].id, lines[i].value, lines[i].comment);
  grid_.Invalidate();
}

int CExRDTDlg::RowId(int row) const { return std::atoi(grid_.GetItemText(row, kExRdtIdCol).c_str()); }

// Puts a copy of the focused line below it, with the id one higher and that id's comment. Without
// a focused line the last one serves, and an empty grid gets id 1 with the value "*". With ids 1,
// 2, 5 and the focus on row 2 the result is 1, 2, 3, 5. Ids further down keep their numbers, so a
// repeat can arise, which ValidateRows asks about.
void CExRDTDlg::Insert(plat::TmplDialog& d) {
  const gridkit::CCellID focus = grid_.GetFocusCell();
  const int last = grid_.GetRowCount() - 1;
  int anchor = focus.row < 1 || focus.row > last ? last : focus.row;
  anchor = std::max(anchor, 1);
  grid_.SetRowCount(last + 2);
  int new_row = 1;
  if (last == 0) {
    SetRow(1, 1, "*", FindRdtLineId(1) >= 0 ? exrdt_comment(1) : std::string());
  } else {
    // Works from the bottom up, so that each row is copied before it is overwritten.
    for (int r = last; r >= anchor; --r)
      SetRow(r + 1, RowId(r), grid_.GetItemText(r, kExRdtValueCol), grid_.GetItemText(r, kExRdtCommentCol));
    const int id = RowId(anchor) + 1;
    SetRow(anchor + 1, id, grid_.GetItemText(anchor, kExRdtValueCol), exrdt_comment(id));
    new_row = anchor + 1;
  }
  d.enable(kExRdtDelete, true);
  if (focus.row >= 1 && focus.col >= 0) grid_.SetFocusCell(new_row, focus.col);
  grid_.EnsureVisible(new_row, std::max(focus.col, 1));
  grid_.Invalidate();
  ShowEditedCount(d);
}

// Without a focused line the last one is deleted. The rows below move up, so their position column
// is numbered again from the deleted row on.
void CExRDTDlg::Delete(plat::TmplDialog& d) {
  const int last = grid_.GetRowCount() - 1;
  if (last < 1) return;
  gridkit::CCellID focus = grid_.GetFocusCell();
  if (focus.row < 1) focus = {last, kExRdtIdCol};
  const int row = std::min(focus.row, last);
  grid_.DeleteRow(row);
  for (int r = row; r < grid_.GetRowCount(); ++r) grid_.SetItemText(r, 0, std::to_string(r));
  const int remaining = grid_.GetRowCount() - 1;
  if (remaining < 1) {
    d.enable(kExRdtDelete, false);
    grid_.SetFocusCell(-1, -1);
  } else {
    // The focus keeps its position, which now holds the next line, or moves up at the end:
    // deleting row 5 of 5 puts it on row 4.
    grid_.SetFocusCell(std::min(row, remaining), focus.col);
  }
  grid_.Invalidate();
  ShowEditedCount(d);
}

// The id column just gives a message, the comment column goes back to the standard text of the
// row's id, and the value column opens the folder or file picker that the id calls for. Cancelling
// a picker leaves the cell as it was. A new value stays in the grid until WriteRows stores it.
void CExRDTDlg::CellRightClick(plat::TmplDialog& d, int row, int col) {
  if (row < 1 || row >= grid_.GetRowCount() || col < 1) return;
  const int id = RowId(row);
  const auto warn = [&d](int item) {
    plat::ui().message_box(d.handle(), exrdt_text(item).c_str(), d.caption().c_str(),
                           plat::MB_OK | plat::MB_ICONWARNING);
  };
  if (col == kExRdtIdCol) {
    warn(11);
  } else if (col == kExRdtCommentCol) {
    grid_.SetItemText(row, col, exrdt_comment(id));
  } else if (col == kExRdtValueCol) {
    std::string value = grid_.GetItemText(row, col);
    int file_kind = 0;
    if (id == 1 || id == 4 || id == 6 || id == 13 || id == 14) {
      std::string path = value.substr(0, std::min<std::size_t>(value.size(), 259));
      if (!plat::ui().choose_folder(d.handle(), nullptr, nullptr, path, [](const std::string&) { return true; }))
        return;
      value = path.substr(0, std::min<std::size_t>(path.size(), 259));
    } else if (id == 2 || id == 3 || (id >= 100 && id <= 199)) {
      file_kind = 10;
    } else if (id == 9) {
      file_kind = 51;
    } else if (id == 12) {
      file_kind = 20;
    } else {
      warn(10);
      return;
    }
    if (file_kind != 0) {
      std::string kind;
      ftype_ext_list(kind, ',', file_kind, -1);
      char path[260] = {};
      // The buffer starts zeroed and the copy leaves its last byte alone, so a value over 259
      // bytes is cut but still terminated.
      std::strncpy(path, value.c_str(), sizeof path - 1);
      if (!file_dialog_filtered_ex(kind.c_str(), path, txt_load(kExRdtFileTitle), 0, d.handle())) return;
      value = path;
    }
    grid_.SetItemText(row, col, value);
  }
  grid_.Invalidate();
}

// Gives 1 when the rows may be written and 0 to stop. An open cell editor is closed first, so that
// its text is in the grid before the checks. Cancel stops with the focus on the row in question,
// No lets this case pass and goes on asking, and Yes also silences further questions of the same
// kind.
int CExRDTDlg::ValidateRows(plat::TmplDialog& d) {
  if (gridkit::CInPlaceEditor* editor = grid_.GetEditor()) {
    const gridkit::CCellID at = grid_.GetFocusCell();
    grid_.EndInPlaceEdit(at.row, at.col, 0, editor->Text());
  }
  if (!initialised_) return 0;
  bool ask_unknown = true, ask_repeat = true;
  const auto ask = [&d](const std::string& text) {
    return plat::ui().message_box(d.handle(), text.c_str(), d.caption().c_str(),
                                  plat::MB_YESNOCANCEL | plat::MB_ICONERROR);
  };
  for (int i = 1; i < grid_.GetRowCount(); ++i) {
    const int id = RowId(i);
    if (i >= 2 && ask_unknown && FindRdtLineId(id) < 0) {
      grid_.SetFocusCell(i, kExRdtIdCol);
      const int answer = ask(plat::c_format(exrdt_text(7).c_str(), id, i));
      if (answer == plat::IDCANCEL) return 0;
      if (answer == plat::IDYES) ask_unknown = false;
      continue;
    }
    // Each earlier row with the same id is a question of its own: with No each time, an id on rows
    // 1, 2 and 4 is asked about as 1-2, 1-4 and 2-4.
    for (int j = 1; ask_repeat && j < i; ++j) {
      if (RowId(j) != id) continue;
      grid_.SetFocusCell(i, kExRdtIdCol);
      const int answer = ask(plat::c_format(exrdt_text(8).c_str(), id, j, i));
      if (answer == plat::IDCANCEL) return 0;
      if (answer == plat::IDYES) ask_repeat = false;
    }
  }
  return 1;
}

// Replaces the whole set: the old lines are deleted, then each grid row is added through the
// emptied selection. Nothing is committed here, so when adding fails the deleted lines come back
// only through the caller's rollback. Callers that have already run ValidateRows pass validated,
// which spares the user the same questions twice.
int CExRDTDlg::WriteRows(plat::TmplDialog& d, bool validated) {
  failure_.clear();
  if (!initialised_ || (!validated && !ValidateRows(d))) return 0;
  CADODataBase* db = furn_options_db();
  CADORecordset* rs = furn_options_rs();
  rs->Close();
  const std::string removal = plat::c_format("DELETE * FROM %s WHERE Who = %d", kExRdtTable, edited_set_);
  const std::string rows = plat::c_format("SELECT * FROM %s WHERE Who = %d ORDER BY Id ASC", kExRdtTable, edited_set_);
  bool ok = rs->Open(db, removal.c_str(), 1) != 0;
  rs->Close();
  ok = ok && rs->Open(db, rows.c_str(), 1);
  for (int r = 1; ok && r < grid_.GetRowCount(); ++r) {
    ok = rs->AddNew() && rs->SetFieldValue("Id", RowId(r)) &&
         rs->SetFieldValue("TextStr", grid_.GetItemText(r, kExRdtValueCol).c_str()) &&
         rs->SetFieldValue("Comment", grid_.GetItemText(r, kExRdtCommentCol).c_str()) &&
         rs->SetFieldValue("Who", edited_set_) && rs->Update();
    if (!ok) rs->CancelUpdate();
  }
  if (!ok) failure_ = exrdt_db_words(rs, db);
  rs->Close();
  return ok ? 1 : 0;
}

// With current_set_ = 3 the row gets the text "3", which ReadCurrentSet turns back into a number.
// There is no commit here, so the row stands or falls with the lines that OnOK writes next.
int CExRDTDlg::WriteCurrentSet() {
  failure_.clear();
  CADODataBase* db = furn_options_db();
  CADORecordset* rs = furn_options_rs();
  rs->Close();
  const std::string removal = plat::c_format("DELETE * FROM %s WHERE Id = 1 AND Who = -1", kExRdtTable);
  const std::string row = plat::c_format("SELECT * FROM %s WHERE Id = 1 AND Who = -1", kExRdtTable);
  bool ok = rs->Open(db, removal.c_str(), 1) != 0;
  rs->Close();
  ok = ok && rs->Open(db, row.c_str(), 1) && rs->AddNew() && rs->SetFieldValue("Id", 1) &&
       rs->SetFieldValue("TextStr", std::to_string(current_set_).c_str()) &&
       rs->SetFieldValue("Comment", exrdt_text(0).c_str()) && rs->SetFieldValue("Who", -1) && rs->Update();
  if (!ok) {
    failure_ = exrdt_db_words(rs, db);
    rs->CancelUpdate();
  }
  rs->Close();
  return ok ? 1 : 0;
}

int CExRDTDlg::Conclude(plat::TmplDialog& d, bool written) {
  CADODataBase* db = furn_options_db();
  CADORecordset* rs = furn_options_rs();
  if (written) {
    db_trans_commit(db, &transaction_, rs);
  } else {
    db_trans_rollback(db, &transaction_, rs);
    const std::string words = failure_.empty() ? exrdt_text(1) : exrdt_text(1) + ": " + failure_;
    plat::ui().message_box(d.handle(), words.c_str(), d.caption().c_str(), plat::MB_OK | plat::MB_ICONERROR);
  }
  // Begun after either outcome, because the dialog stays open and later writes need a transaction
  // to be undone by.
  db_trans_begin(db, &transaction_, rs);
  return written ? 1 : 0;
}

// False keeps the dialog open. The current set's number is written first and the rows are skipped
// if that fails; both belong to one transaction, so a failure of either undoes both. Success
// commits without beginning another, as the dialog is about to end.
bool CExRDTDlg::OnOK(plat::TmplDialog& d) {
  if (!ValidateRows(d)) return false;
  current_set_ = static_cast<int>(d.get_int(kExRdtCurrentEdit));
  bool written = WriteCurrentSet() != 0;
  edited_set_ = static_cast<int>(d.get_int(kExRdtEditedEdit));
  written = written && WriteRows(d, true);
  if (!written) return Conclude(d, false) != 0;
  db_trans_commit(furn_options_db(), &transaction_, furn_options_rs());
  return true;
}

// The rows go under the number now in the edit, which need not be the set they were read from. The
// row naming the current set is written on OK, not here.
void CExRDTDlg::Save(plat::TmplDialog& d) {
  if (!ValidateRows(d)) return;
  edited_set_ = static_cast<int>(d.get_int(kExRdtEditedEdit));
  const bool written = WriteRows(d, true) != 0;
  ShowSetInfo(d, kExRdtEditedInfo, edited_set_);
  Conclude(d, written);
}

// Leaving a set saves it: the grid is written under the old number before the new set replaces it.
// Going from 2 to 5 writes the rows to set 2, reads set 5 into the grid and then commits. If the
// write fails, the rollback follows and set 2 stays in the grid.
void CExRDTDlg::EditedSetTyped(plat::TmplDialog& d) {
  bool number = false;
  const int set = static_cast<int>(d.get_int(kExRdtEditedEdit, &number));
  // A number equal to edited_set_ returns here, so a second report of the same change does
  // nothing.
  if (!initialised_ || !number || set == edited_set_) return;
  if (!ValidateRows(d)) return;
  if (!WriteRows(d, true)) {
    Conclude(d, false);
    return;
  }
  edited_set_ = set;
  FillGrid(edited_set_);
  d.enable(kExRdtDelete, grid_.GetRowCount() > 1);
  ShowSetInfo(d, kExRdtEditedInfo, edited_set_);
  Conclude(d, true);
}

std::intptr_t CExRDTDlg::GridHook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                  void* context) {
  auto* self = static_cast<CExRDTDlg*>(context);
  if (message < plat::TMPL_GRID_CLICK || message > plat::TMPL_GRID_ROWS) return 0;
  if (message == plat::TMPL_GRID_KEY && wparam == kExRdtContextKey) {
    const gridkit::CCellID at = self->grid_.GetFocusCell();
    self->CellRightClick(d, at.row, at.col);
    return 1;
  }
  return gridkit::tmpl_grid_play(self->grid_, message, wparam, lparam) ? 1 : 0;
}

std::intptr_t CExRDTDlg::Proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                              void* context) {
  auto* self = static_cast<CExRDTDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: self->OnInitDialog(d); return 0;
    case plat::WM_COMMAND: {
      const unsigned id = plat::lo_word(wparam), code = plat::hi_word(wparam);
      switch (id) {
        // A number typed for the current set moves the edited set along, but not the other way
        // round. current_set_ itself is taken from the edit in OnOK.
        case kExRdtCurrentEdit: {
          bool number = false;
          const long set = d.get_int(kExRdtCurrentEdit, &number);
          if (code != plat::EN_CHANGE || !self->initialised_ || !number) return 0;
          d.set_int(kExRdtEditedEdit, set);
          self->EditedSetTyped(d);  // as the edit's own change notification would
          return 1;
        }
        case kExRdtEditedEdit:
          if (code == plat::EN_CHANGE) self->EditedSetTyped(d);
          return code == plat::EN_CHANGE ? 1 : 0;
        case kExRdtSave: self->Save(d); return 1;
        case kExRdtLoad:
          self->FillGrid(static_cast<int>(d.get_int(kExRdtFromEdit)));
          d.enable(kExRdtDelete, self->grid_.GetRowCount() > 1);
          return 1;
        case kExRdtInsert: self->Insert(d); return 1;
        case kExRdtDelete: self->Delete(d); return 1;
        case kExRdtHelp: help_show_topic2(0); return 1;
        case plat::IDOK:
          if (self->OnOK(d)) d.end(plat::IDOK);
          return 1;
        case plat::IDCANCEL:
          db_trans_rollback(furn_options_db(), &self->transaction_, furn_options_rs());
          d.end(plat::IDCANCEL);
          return 1;
        default: return 0;
      }
    }
    // The grid is a member of the dialog object and outlives the window, so it has to let go of
    // its owner here.
    case plat::WM_DESTROY: self->grid_.SetOwner(nullptr); return 0;
    default: return 0;
  }
}

// DoModal's -1 for an options database that is not there counts as 0, the same as Cancel.
int RunExRDTDialog() {
  CExRDTDlg dialog;
  return dialog.DoModal() == plat::IDOK ? 1 : 0;
}
