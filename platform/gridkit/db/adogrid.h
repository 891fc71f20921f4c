// The catalogue dialogs' database grid: the records of one statement, one row
// a record and one column a field, under a caption row and beside a column
// of record numbers and markers, with a last row that stands for a record
// not yet written. Its owners configure it through public members: hooks
// called at each step (a hook returning 0 refuses where it may), switches,
// caption dictionaries and a text mode that shows chosen fields as plain
// texts. The recordset is the grid's; the connection, dictionaries and the
// name list belong to the owner and must outlive their use.
//
// Editing writes back at once (each validated cell) or, in row-write mode,
// when the focus leaves the edited row; typing into the last row starts a new
// record, which is added when the focus leaves it. A field whose base table
// and column a lookup definition names shows the options of another table
// and stores the chosen option's value. A text beginning with '=' is a
// formula: the cell keeps it and shows its value, which the macro language
// computes with the row's fields bound to the owner's variables.
//
// Failures: database errors are shown by the database library itself (except
// a lookup field's write, which is quiet and puts the option back); refusals
// by hooks end the step quietly with the cell's old text back.
#pragma once

#include <string>
#include <vector>

#include "platform/gridkit/adocells.h"
#include "platform/gridkit/db/adofields.h"
#include "platform/gridkit/db/adorows.h"
#include "platform/gridkit/db/adoseams.h"
#include "platform/gridkit/gridctrl.h"

namespace gridkit::db {

class CAdoGridCtrl;

// A lookup definition: the table whose records give a field's options, the
// field stored and the field shown, and the grid field it serves (its base
// table and column, any letter case). A whole statement, when given, stands
// in for the one made of table, fields and extra clause.
struct tagADO_LOOKUP {
  int number = 0;
  std::string lookup_table;
  std::string value_field;
  std::string display_field;
  std::string grid_table;
  std::string grid_column;
  std::shared_ptr<const GridImageList> images;  // option i shows picture i
  std::string extra_clause;                     // after the statement and a blank
  std::string statement;
};

// A formula variable: a constant (no table: its value expression is
// assigned) or bound to a field (the base table and the field's name).
struct tagADO_VARIABLE {
  int number = 0;
  std::string name;
  int reserved = 0;
  int off = 0;  // nonzero: ignored
  std::string value;
  std::string table;
  std::string column;
  std::string spare;
};

// The grid's default cell: a text cell that can keep a formula and show its
// value ("Error!" when it has none). A replacing cell of this class takes
// the formula over; one of another class drops it.
class CAdoGridCell : public CGridCell {
 public:
  static const GridCellClass& Class();
  const GridCellClass& GetRuntimeClass() const override { return Class(); }
  void CopySettings(const CGridCellBase& from) override;
  bool HasFormula() const { return has_formula_; }
  const std::string& GetFormula() const { return formula_; }
  void SetFormula(std::string_view formula) { formula_.assign(formula), has_formula_ = true; }
  void ClearFormula() { formula_.clear(), has_formula_ = false; }
  // The end of an edit: a text beginning with '=' becomes the formula and
  // the text its value at the grid's focus cell; any other text drops it.
  void EndEdit() override;

 private:
  std::string formula_;
  bool has_formula_ = false;
};

// A hook: the recordset, the grid, its field descriptions and up to three
// arguments (which ones, each hook's comment says). A hook that may refuse
// refuses with 0.
using AdoGridHook = int (*)(CADORecordset* rs, CAdoGridCtrl* grid, std::vector<tagADO_COLFORMAT>* formats, int a,
                            int b, int c);

// The database library's factories the grid makes its objects with.
struct AdoGridFactories {
  NewADO_RecordsetFn recordset = nullptr;
  AdoCatalogFactories catalog;
};

class CAdoGridCtrl : public CGridCtrl, public GridRecordOwner {
 public:
  explicit CAdoGridCtrl(const AdoGridFactories& make, int rows = 0, int cols = 0, int fixed_rows = 0,
                        int fixed_cols = 0);
  ~CAdoGridCtrl() override;
  const char* GetRuntimeClassName() const override { return "CAdoGridCtrl"; }

  // Hooks, in table order.
  AdoGridHook m_pfnBeforeOpen = nullptr;           // only the grid; 0 refuses the opening
  AdoGridHook m_pfnAfterOpen = nullptr;            // record count, field count
  AdoGridHook m_pfnBeforeClose = nullptr;
  AdoGridHook m_pfnCellLoaded = nullptr;           // row, column: a text-mode cell was loaded
  AdoGridHook m_pfnBeforeEdit = nullptr;           // row, column; 0 refuses
  AdoGridHook m_pfnValidateCell = nullptr;         // row, column; 0 refuses
  AdoGridHook m_pfnNewRowStarted = nullptr;
  AdoGridHook m_pfnBeforeInsert = nullptr;         // pending row; 0 refuses
  AdoGridHook m_pfnBeforeInsertUpdate = nullptr;   // pending row; 0 cancels
  AdoGridHook m_pfnAfterInsert = nullptr;          // success; 0 fails the insertion
  AdoGridHook m_pfnBeforeDelete = nullptr;         // first row, last row; 0 refuses
  AdoGridHook m_pfnAfterDelete = nullptr;          // success
  AdoGridHook m_pfnBeforeDblClickEdit = nullptr;   // row, column; 0 ignores the double click
  AdoGridHook m_pfnReserved = nullptr;
  AdoGridHook m_pfnBeforeCellUpdate = nullptr;     // row, column; 0 cancels the change
  AdoGridHook m_pfnAfterCellUpdate = nullptr;      // row, column, success
  AdoGridHook m_pfnBeforeRowWrite = nullptr;       // row; 0 refuses
  AdoGridHook m_pfnBeforeRowUpdate = nullptr;      // row; 0 cancels
  AdoGridHook m_pfnAfterRowUpdate = nullptr;       // success; 0 fails the write
  AdoGridHook m_pfnBeforeRefresh = nullptr;        // 0 skips the refresh
  AdoGridHook m_pfnAfterRefresh = nullptr;

  int m_nCtrlId = 0;
  int m_bAcceptKey = 1;
  int m_nEditRow = 0, m_nEditCol = 0;
  int m_nCurRow = 0;
  CADODataBase* m_pConnection = nullptr;
  CADORecordset* m_pRecordset = nullptr;
  const std::vector<tagM_REPTBL>* m_pRepTables = nullptr;
  const std::vector<tagM_REPFLD>* m_pRepFields = nullptr;
  // Lookup definitions and formula variables; the owner's, except that with
  // m_bOwnsLookups the grid deletes m_pLookups (made with new) when it is
  // closed with freeing asked.
  std::vector<tagADO_LOOKUP>* m_pLookups = nullptr;
  const std::vector<tagADO_VARIABLE>* m_pVariables = nullptr;
  int m_bOwnsLookups = 0;
  int m_bHasComputed = 0;
  int m_bExpressions = 1;
  int m_bConfirmDelete = 0;
  int m_bNoInsert = 0;
  int m_bReadOnly = 0;
  // 0: each field in the cell of its type; -1: every field as text; 1: the
  // fields named in m_pTextColumns (any letter case) as text.
  int m_nTextMode = 0;
  const std::vector<std::string>* m_pTextColumns = nullptr;
  std::vector<tagADO_COLFORMAT> m_arFormats;
  int m_bWriteReadOnly = 0;
  std::string m_strEditText;
  std::string m_strSql;
  int m_bInsertPending = 0;
  int m_nPendingRow = 0;
  // What the grid changed: 1 a record updated, 2 inserted, 4 deleted.
  int m_nChanges = 0;
  int m_bKeepCellTypes = 0;
  int m_bRowWrite = 0;
  int m_bRowDirty = 0;
  int m_bResetOnRefreshFail = 0;
  int m_nRefreshKey = -1;
  std::string m_strRefreshKey;

  // Binds the grid to a database and a statement and loads it: 1. 0 without
  // a database or statement (the grid then has one row and one column), when
  // the opening hook refuses, or when the recordset cannot be made or opened
  // (the database library reports that itself).
  int OpenQuery(CADODataBase* db, const char* statement);
  // Rebuilds descriptions, shape, captions and rows from the recordset: 1.
  int LoadColumnInfo(int records, int fields);
  // Rows 1..count from the records in order: 0 for no records, else 1.
  int LoadAllRows(int count, int fields);
  // The current record into row index+1: 1, or 0 when a value does not
  // convert (the cells before it keep theirs; see GetLoadError).
  int LoadRow(int index, int fields);
  // Loads a row again from the record the recordset stands on.
  int ReloadRow(int row);
  int InitNewRowCells(int row, int fields);
  // The database's column defaults into an empty row: 1 when read.
  int FillDefaults(int row);
  CADORecordset* GetRecordset() const { return m_pRecordset; }
  int GetColumnFormat(int index, tagADO_COLFORMAT& out) const;
  std::string GetColumnCaption(int index) const;
  // Makes row index+1 visible and selects it as a click on its header does.
  int SelectRecordRow(int index);
  void SetReadOnlyColumns(const std::vector<std::string>& names, int include_last_row);
  // Sorts the records by the cell's column (cell 0,0: the recordset's own
  // order) when header sorting is on; toggle flips the order first.
  virtual void SortByColumn(const CCellID& cell, int toggle);
  void Close(int free_lookups);
  // The COM error that stopped the last loading, S_OK when none did.
  HRESULT GetLoadError() const { return load_error_; }

  // --- Editing and writing back ---
  // Turns the last row into a new record being typed when the focus is on it
  // (a fresh last row follows it).
  void StartNewRow();
  // Adds the record being typed: TRUE, or FALSE when refused or not stored.
  int InsertNewRecord();
  // Writes the validated cell (m_nEditRow, m_nEditCol) into its record.
  int WriteEditedCell();
  // Row-write mode: writes every writable field of the edited row.
  int WriteEditedRow();
  // An empty cell sets the field to null (the record in edit mode): the
  // setter's result; -1 when the cell has a text.
  int WriteNullIfEmpty(const tagADO_COLFORMAT& f, int row, int col);
  // Deletes the records of the selected rows (never the last row).
  int DeleteSelectedRows();
  // Numbers the rows again after a deletion and marks the current one.
  int RenumberRows();
  // An owner put a new text into a cell: a record being typed is added, else
  // the cell is validated and written; a refusal puts the old text back.
  int CommitCellText(int row, int col, const std::string& text, const std::string& old_text);
  // Sets a cell as the user would and writes it (read-only fields too). A
  // boolean field, or a lookup field's text that is no option, is refused.
  int SetCellValue(int row, int col, const std::string& text);

  // --- Lookup lists and formulas ---
  // Makes a cell the list of a lookup field, with the option whose stored
  // value equals value chosen unless no_selection; a field without options
  // is read-only (the rest of the grid is not).
  void SetLookupCell(int row, int col, const tagADO_COLFORMAT& f, const plat::Variant& value, int no_selection);
  // Evaluates a text in the macro language: TRUE with a number (VT_R8) or a
  // text (VT_BSTR) in *out (out may be null); FALSE leaves *out empty.
  int EvaluateText(const char* text, plat::Variant* out);
  // A formula's value with the row's fields bound to the variables; with
  // m_bExpressions 0 the formula's own text. The variables go afterwards.
  int EvaluateRowExpression(int row, int col, const std::string& formula, plat::Variant* out);
  // Every formula of a row evaluated again.
  void RecalcRowFormulas(int row);
  // A formula's value as its cell shows it ("Error!" when it has none).
  std::string FormulaText(int row, int col, const std::string& formula);

  // What the field-bound cells ask.
  int WriteCell() override;
  void StartNewRecord() override { StartNewRow(); }
  void SetEditPos(int row, int col) override { m_nEditRow = row, m_nEditCol = col; }
  int GetCurrentRecordRow() const override { return m_nCurRow; }
  void SetRowMarker(int row, int image) override;
  int BeforeCellEdit(int row, int col) override;
  int ValidateCellEdit(int row, int col, int accepted) override;

  void OnFixedRowClick(CCellID& cell) override;
  void OnFixedColumnClick(CCellID& cell) override;
  void OnEditCell(int row, int col, GridPoint point, unsigned ch) override;
  void OnEndEditCell(int row, int col, const std::string& text) override;
  bool ValidateEdit(int row, int col, const std::string& text) override;
  void OnSelecting(const CCellID& cell) override;
  void OnKeyDown(unsigned vk, unsigned mods) override;
  void OnLButtonDblClk(GridPoint point) override;

 protected:
  // The lookup list of a field from the first definition that serves it.
  virtual void LoadLookupList(int field);
  bool TextModeField(const tagADO_COLFORMAT& f) const { return m_nTextMode == -1 || (m_nTextMode == 1 && f.listed); }
  // Whether loading a record gives the field's cell the numeric kind.
  bool NumericCellField(const tagADO_COLFORMAT& f) const {
    return !TextModeField(f) && !f.pairs && !m_bKeepCellTypes &&
           (ado_is_int_type(f.type) || ado_is_real_type(f.type) || f.type == 6);
  }
  int Hook(AdoGridHook hook, int a = 0, int b = 0, int c = 0);

 private:
  enum class Writer { Cell, Row, Insert };
  // Sets a field from its cell by the write rules: 1 set, 0 failed, -1 left out.
  int SetFieldFromCell(int row, int col, Writer writer);
  // A text field's value put into its cell: a formula when it begins with '='.
  void SetTextValue(int row, int col, const std::string& text);
  // The record being typed could not be added: its row is the last row again.
  void DropPendingRow();
  // A lookup option whose shown value does not read as text: the message,
  // and the grid becomes read-only.
  void ReportUnreadOption(const std::string& field, int record);
  // After a rolled-back deletion: the rows loaded again from the database.
  void ReloadAfterRollback();
  // The current record's marker moves to row.
  void MoveCurrentRow(int row);

  AdoGridFactories make_;
  HRESULT load_error_ = S_OK;
  bool deleted_any_ = false;  // the last DeleteSelectedRows removed a row
};

}  // namespace gridkit::db
