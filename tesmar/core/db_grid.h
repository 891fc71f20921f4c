// The recordset grid: the rows of one SQL statement in the grid kit, one row
// a record and one column a field, with a header row, a row-header column of
// record numbers and markers, and a last row for a new record. Sorting by a
// header click, editing, adding and deleting records write through the
// database library's recordset; nothing here talks to SQLite or ADO.
//
// Each record row keeps its record's bookmark (the row-header cell's item
// data), and every write or deletion finds its record by it, so sorting,
// inserting and deleting never make a row write into another record; a row
// whose record is gone is refused and gets marker 4.
//
// Failures: database errors are shown by the library's own boxes (its error
// reports are on unless said otherwise) and the operation returns 0. A value
// that cannot be changed to the type a cell needs raises plat::ComError out
// of Open (the grid keeps what it loaded until then).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "platform/gridkit/adocells.h"
#include "platform/gridkit/db/adofields.h"
#include "platform/gridkit/db/adorows.h"
#include "platform/gridkit/gridctrl.h"
#include "platform/types/variant.h"

namespace tesmar {

using gridkit::tagADO_COLFORMAT;
using gridkit::tagADO_UPFLD;
using gridkit::ValueText;

// One foreign-key column pair of the database.
struct tagM_REPLNK {
  int index = 0;             // 1-based
  std::string pk_table;      // the referenced table
  std::string pk_column;     // its key column
  std::string show_column;   // the column the lookup shows
  std::string fk_table;      // the referencing table
  std::string fk_column;
  int tag = 0;
};

using gridkit::kMarkAdding;
using gridkit::kMarkChanged;
using gridkit::kMarkCurrent;
using gridkit::kMarkLost;
using gridkit::kMarkNewRow;
using gridkit::RowMarkerImages;

class CAdoGridCtrl : public gridkit::CGridCtrl, public gridkit::GridRecordOwner {
 public:
  CAdoGridCtrl(int rows = 0, int cols = 0, int fixed_rows = 0, int fixed_cols = 0);
  ~CAdoGridCtrl() override;
  const char* GetRuntimeClassName() const override { return "CAdoGridCtrl"; }

  // Reads the database's foreign keys as lookup links (display column null:
  // each link shows its key column). 1 when read or when the schema did not
  // open; 0 for a null database or an unexpected schema.
  int LoadForeignKeys(CADODataBase* db, const char* show_column);
  // Opens the statement and fills the grid; 1 when loaded. Raises
  // plat::ComError when a value does not convert.
  int Open(CADODataBase* db, const char* statement);
  // Closes the recordset and drops the column formats (and the links too
  // when drop_links and they were read).
  void Close(int drop_links);
  int GetColumnFormat(int field, tagADO_COLFORMAT& out) const;
  CADORecordset* GetRecordset() const { return rs_; }
  int FieldCount() const { return static_cast<int>(formats_.size()); }
  const std::vector<tagM_REPLNK>* Links() const { return links_.get(); }
  bool HasComputedColumns() const { return has_computed_; }

  // The owner's switches.
  void SetAskDelete(bool on) { ask_delete_ = on; }
  void SetNoNewRecords(bool on) { no_new_ = on; }
  void SetNoDeletions(bool on) { no_delete_ = on; }
  bool GetNoNewRecords() const { return no_new_; }

  // Editing (GridRecordOwner and the rest).
  int WriteCell() override;
  void StartNewRecord() override;
  void SetEditPos(int row, int col) override { edit_row_ = row, edit_col_ = col; }
  int GetCurrentRecordRow() const override { return current_row_; }
  void SetRowMarker(int row, int image) override;
  int SaveNewRecord();
  int DeleteSelectedRows();
  void RenumberRows();
  // -1 when the cell has a text; else the field is set to NULL: the setter's result.
  int WriteNullIfEmpty(int row, int col, const char* field);
  bool IsAdding() const { return adding_; }
  int AddingRow() const { return adding_row_; }
  // Makes the record of a grid row current: 1, or 0 when it is gone.
  int PositionRow(int row);
  // Sorts as a click on cell (row 0) does; the corner restores the recordset's order.
  void SortByCell(int row, int col);

  // Overrides of the kit.
  void OnFixedRowClick(gridkit::CCellID& cell) override;
  void OnFixedColumnClick(gridkit::CCellID& cell) override;
  void OnEditCell(int row, int col, gridkit::GridPoint point, unsigned ch) override;
  void OnEndEditCell(int row, int col, const std::string& text) override;
  bool ValidateEdit(int row, int col, const std::string& text) override;
  void DestroyCell(int row, int col) override;
  void OnSelecting(const gridkit::CCellID& cell) override;
  void OnKeyDown(unsigned vk, unsigned mods) override;
  void OnLButtonDblClk(gridkit::GridPoint point) override;

 private:
  void LoadColumnInfo(int records, int fields);
  void BuildLookup(int field);
  int FillRows(int records, int fields);
  void FillRow(int record, int fields);
  void PrepareNewRow(int row, int fields);
  void FillDefaults(int row);
  void MarkCurrent(int row);
  // Sets a field from a cell (update or insert path); 1 done, 0 failed, -1 skipped.
  int SetFieldFromCell(int row, int col, bool insert);
  void ResetAdding() { adding_ = false, adding_row_ = -1; }

  int edit_row_ = -1, edit_col_ = -1;
  int current_row_ = 0;
  CADODataBase* db_ = nullptr;
  CADORecordset* rs_ = nullptr;
  std::unique_ptr<std::vector<tagM_REPLNK>> links_;
  bool links_read_ = false;
  bool has_computed_ = false;
  bool ask_delete_ = false, no_new_ = false, no_delete_ = false;
  std::vector<tagADO_COLFORMAT> formats_;
  bool adding_ = false;
  int adding_row_ = -1;
  bool inserting_ = false;  // SaveNewRecord is setting the fields of a new record
  bool deleted_any_ = false;  // the last DeleteSelectedRows removed a row
};

}  // namespace tesmar
