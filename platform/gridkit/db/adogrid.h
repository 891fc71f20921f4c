// The catalogue dialogs' database grid: the records of one statement, one row
// a record and one column a field, under a caption row and beside a column
// of record numbers and markers, with a last row that stands for a record
// not yet written. Its owners configure it through public members: hooks
// called at each step (a hook returning 0 refuses where it may), switches,
// caption dictionaries and a text mode that shows chosen fields as plain
// texts. The recordset is the grid's; the connection, dictionaries and the
// name list belong to the owner and must outlive their use.
#pragma once

#include <string>
#include <vector>

#include "platform/gridkit/adocells.h"
#include "platform/gridkit/db/adofields.h"
#include "platform/gridkit/db/adorows.h"
#include "platform/gridkit/gridctrl.h"

namespace gridkit::db {

class CAdoGridCtrl;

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

  // What the field-bound cells ask.
  int WriteCell() override;
  void StartNewRecord() override;
  void SetEditPos(int row, int col) override { m_nEditRow = row, m_nEditCol = col; }
  int GetCurrentRecordRow() const override { return m_nCurRow; }
  void SetRowMarker(int row, int image) override;
  int BeforeCellEdit(int row, int col) override;
  int ValidateCellEdit(int row, int col, int accepted) override;

  void OnFixedRowClick(CCellID& cell) override;
  void OnSelecting(const CCellID& cell) override;
  void OnKeyDown(unsigned vk, unsigned mods) override;

 protected:
  // Lookup lists of a field; the catalogue's lookup definitions fill them.
  virtual void LoadLookupList(int field) { (void)field; }
  bool TextModeField(const tagADO_COLFORMAT& f) const { return m_nTextMode == -1 || (m_nTextMode == 1 && f.listed); }
  int Hook(AdoGridHook hook, int a = 0, int b = 0, int c = 0);

 private:
  AdoGridFactories make_;
  HRESULT load_error_ = S_OK;
};

}  // namespace gridkit::db
