// The catalogue upgrade editor's grid and what dialogs with database grids
// share: the report dictionaries that caption their columns and the hook that
// loads a grid again from its recordset after a new record was stored.
#pragma once

#include <string>
#include <vector>

#include "platform/gridkit/db/adogrid.h"

namespace gridkit::db {

// A database grid that swallows Ctrl+Tab and keeps the selected row's place
// across a sort. The key-based copy and paste members stay at their defaults
// (no key column, no list, no hook): nothing installs them.
class CExAdoGridCtrl : public CAdoGridCtrl {
 public:
  using CAdoGridCtrl::CAdoGridCtrl;
  const char* GetRuntimeClassName() const override { return "CExAdoGridCtrl"; }

  int m_nKeyColumn = -1;
  std::string m_strKeyField;
  std::vector<std::string> m_arKeys;
  int (*m_pfnPaste)(CExAdoGridCtrl* grid) = nullptr;
  int m_nPasteResult = 0;

  void OnKeyDown(unsigned vk, unsigned mods) override;
  // After the sort the row number selected before is selected again over all
  // columns, as a record row, with the focus in the clicked column.
  void SortByColumn(const CCellID& cell, int toggle) override;
};

void AddReportTable(std::vector<tagM_REPTBL>& tables, int number, const char* name, const char* caption,
                    int first_flag, int second_flag);
void AddReportField(std::vector<tagM_REPFLD>& fields, int number, int table, const char* name, const char* caption,
                    int type, int size);

// An after-insert hook: with success 0 it does nothing and gives 0; else the
// recordset is brought up to date with the database and the grid's rows are
// loaded again from its records: 1, or 0 when the recordset cannot be.
int ReloadGridFromRecordset(CADORecordset* rs, CAdoGridCtrl* grid, std::vector<tagADO_COLFORMAT>* formats,
                            int success, int, int);

}  // namespace gridkit::db
