// The catalogue configuration sets of the module database's table "exRDT"
// (template 6037): the current set (edit 101, kept in the pointer row Id 1,
// Who -1), the lines of the edited set (edit 102) in grid 531 (row number,
// line id, value, comment), lines taken from another set (103 and 203),
// inserted (204) and deleted (205), values chosen by a right click (the
// context-menu key in the answer script) on the value cell. All database work
// goes through the options connection's shared recordset inside one
// transaction: switching the edited set and 202 commit and begin anew, OK
// commits, Cancel rolls back what was written since the last commit.
//
// A write that fails (the rows of the set or the pointer row) rolls back to
// the last commit, shows the database's words and keeps the dialog open, so
// neither OK nor 202 ever commits half a set.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gridkit/gridctrl.h"
#include "platform/ui/dlg_template.h"

// A line id's description: ids first..last (last 0: first alone) have item
// `item` of text 29358.
struct RDT_LINE_ID {
  int first, last, item;
};
extern const RDT_LINE_ID RdtLineIds[17];
// The description item of a line id; -1 when the id has none.
int FindRdtLineId(int id);

class CExRDTDlg {
 public:
  explicit CExRDTDlg(plat::WindowHandle parent = nullptr);
  CExRDTDlg(const CExRDTDlg&) = delete;
  CExRDTDlg& operator=(const CExRDTDlg&) = delete;

  // IDOK, IDCANCEL, or -1 without the template or the options connection.
  int DoModal();

  int CurrentSet() const { return current_set_; }
  int EditedSet() const { return edited_set_; }
  gridkit::CGridCtrl& Grid() { return grid_; }

  // 1 to go on, 0 when the user stopped at a question (or before the start).
  int ValidateRows(plat::TmplDialog& d);
  // The grid's lines written as set `edited set`; 1, else 0 (the rows
  // written so far stay inside the transaction). `validated`: the caller
  // has just asked the questions, they are not asked again.
  int WriteRows(plat::TmplDialog& d, bool validated);
  int WriteCurrentSet();
  void FillGrid(int set);
  // The right click on a cell of a data row.
  void CellRightClick(plat::TmplDialog& d, int row, int col);

 private:
  static std::intptr_t Proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  static std::intptr_t GridHook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                void* context);
  void OnInitDialog(plat::TmplDialog& d);
  void ReadCurrentSet();
  int LineCount(int set);
  void ShowSetInfo(plat::TmplDialog& d, int label, int set);
  void ShowEditedCount(plat::TmplDialog& d);
  void SetRow(int row, int id, const std::string& value, const std::string& comment);
  void Insert(plat::TmplDialog& d);
  void Delete(plat::TmplDialog& d);
  int RowId(int row) const;
  // Commits and begins anew; on a failed write rolls back to the last
  // commit, shows the failure and begins anew. 1 when committed.
  int Conclude(plat::TmplDialog& d, bool written);
  bool OnOK(plat::TmplDialog& d);
  void Save(plat::TmplDialog& d);
  void EditedSetTyped(plat::TmplDialog& d);

  plat::WindowHandle parent_;
  gridkit::CGridCtrl grid_;
  int current_set_ = 0;
  int edited_set_ = 0;
  bool initialised_ = false;
  int transaction_ = 0;
  std::string failure_;  // the last write's failure, as the database tells it
};

// The dialog run modally over the main window: 1 when it ended with OK.
int RunExRDTDialog();
