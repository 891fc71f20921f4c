// The catalogue upgrade script editor (template 11518): the upgrade
// database's versions (grid 531), the statements of the selected version
// (532, the chosen statement's text in the edit 101) and the versions the
// catalogue has received (533). It runs no statement. In edit mode (431;
// never at a user level of 1 or more) the three grids take new rows, changes
// and deletions, and the statement text is stored with "Сохранить" (201);
// while a changed text is unsaved only 201, 101 and Cancel are usable.
//
// Failure: no catalogue connection, or an upgrade database that cannot be
// found or opened, closes the dialog as cancelled (the latter after message
// 13007 with the file); a statement text that cannot be stored says 5993
// field 7 and stays unsaved.
#pragma once

#include <string>
#include <vector>

#include "platform/gridkit/db/exgrid.h"
#include "platform/ui/dlg_template.h"
#include "ui/dialogs/dlg_place.h"

class CADODataBase;

// The upgrade database's connection text and file for the catalogue's
// connection text: every ".mdb" (any letter case) becomes "Upgrade.mdb", the
// rest keeping its case; a file that is not there under that name but under
// one that differs only in letter case (an older "catupgrade.mdb") is taken,
// and the connection text names it. False, file empty, without
// "data source=" in the text.
bool UpgradeConnectionFor(const std::string& catalogue_connection, std::string& connection, std::string& file);

class CTObjUpgradeDlg {
 public:
  // catalogue: the catalogue's connection (the module's main database when
  // none is given); the dialog neither opens nor closes it.
  explicit CTObjUpgradeDlg(CADODataBase* catalogue = nullptr);
  ~CTObjUpgradeDlg();
  CTObjUpgradeDlg(const CTObjUpgradeDlg&) = delete;
  CTObjUpgradeDlg& operator=(const CTObjUpgradeDlg&) = delete;

  // IDOK when ended with OK, IDCANCEL otherwise (-1 without the template).
  int DoModal();

  int CurrentVersion() const { return current_version_; }
  int HighestOrder() const { return highest_order_; }
  int EditMode() const { return edit_mode_; }
  gridkit::db::CExAdoGridCtrl& VersionsGrid() { return versions_; }
  gridkit::db::CExAdoGridCtrl& StatementsGrid() { return statements_; }
  gridkit::db::CExAdoGridCtrl& CatalogueVersionsGrid() { return catalogue_versions_; }

  // The hooks the grids call (one dialog is open at a time).
  static int DeleteQuestion(CADORecordset* rs, gridkit::db::CAdoGridCtrl* grid,
                            std::vector<gridkit::tagADO_COLFORMAT>* formats, int first, int last, int);
  static int NewStatementRow(CADORecordset* rs, gridkit::db::CAdoGridCtrl* grid,
                             std::vector<gridkit::tagADO_COLFORMAT>* formats, int row, int, int);
  static int VersionRowDeleted(CADORecordset* rs, gridkit::db::CAdoGridCtrl* grid,
                               std::vector<gridkit::tagADO_COLFORMAT>* formats, int success, int, int);

 private:
  static std::intptr_t Proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  static std::intptr_t GridHook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                void* context);
  // The steps, as the dialog's controls call them.
  bool Open(plat::TmplDialog& d);
  void FillUpgradeList(plat::TmplDialog& d);
  bool OpenUpgradeDatabase(plat::TmplDialog& d);
  void FillDictionaries();
  // Hooks and switches every grid gets before its query, and after it opened.
  void PrepareGrid(gridkit::db::CExAdoGridCtrl& grid);
  void GridOpened(gridkit::db::CExAdoGridCtrl& grid);
  void LoadVersions(plat::TmplDialog& d);
  void LoadStatements(plat::TmplDialog& d);
  void LoadCatalogueVersions(plat::TmplDialog& d);
  void LoadAll(plat::TmplDialog& d);
  void VersionSelected(plat::TmplDialog& d, int row);
  void StatementSelected(plat::TmplDialog& d, int row);
  void CatalogueVersionSelected(int row);
  void StatementTextChanged(plat::TmplDialog& d);
  void SaveStatementText(plat::TmplDialog& d);
  void EditModeClicked(plat::TmplDialog& d);
  void UpgradeListChanged(plat::TmplDialog& d);
  void Ok(plat::TmplDialog& d);
  void Layout(plat::TmplDialog& d);
  // The row of a click that went down in a data cell, selected over columns
  // 1..last_col with the focus there.
  void SelectClickedRow(gridkit::db::CExAdoGridCtrl& grid, int last_col);
  void LockForUnsavedText(plat::TmplDialog& d, bool locked);
  bool HasUpgradeEntry(plat::TmplDialog& d);

  CADODataBase* catalogue_;
  CADODataBase* upgrade_db_ = nullptr;
  plat::TmplDialog* dialog_ = nullptr;
  int current_version_ = 0;
  int highest_order_ = 0;
  int chosen_entry_ = 0;
  int edit_mode_ = 0;
  std::string upgrade_connection_, upgrade_file_;
  std::vector<gridkit::tagM_REPTBL> tables_;
  std::vector<gridkit::tagM_REPFLD> fields_;
  gridkit::db::CExAdoGridCtrl versions_, statements_, catalogue_versions_;
  DlgAnchors anchors_;
};

// Runs the editor modally (menu command 1387): 1 when it ended with OK.
int RunUpgradeEditor();
// Puts RunUpgradeEditor on menu command 1387.
void upgrade_editor_install();
