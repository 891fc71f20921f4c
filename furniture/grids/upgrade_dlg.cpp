/*
 * Runs a modal editor for the upgrade database that belongs to a catalogue: one grid lists its
 * versions, a second the SQL statements of the chosen version, and a third the versions recorded
 * in the catalogue itself. The upgrade file and its connection text are derived from the
 * catalogue's own connection text, tried out, and then opened for the first two grids. Selecting a
 * version reloads the statements, and selecting a statement copies its SQL into a text box.
 * Changing that text locks the other controls until it is saved. The grids' static callbacks find
 * the dialog through one global pointer, so a single dialog can be open at a time.
 */
#include "furniture/grids/upgrade_dlg.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/binding/dbbind.h"
#include "core/files/filetest.h"
#include "core/msg/txt.h"
#include "core/settings/opt.h"
#include "frame/seams.h"
#include "core/text/typedval.h"
#include "core/text/resfield.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADOXCatalog.h"
#include "furniture/catalogue/upgrade/upgrade.h"
#include "furniture/grids/variant_text.h"
#include "furniture/options/options_db.h"
#include "furniture/tobj/tobj_query.h"
#include "platform/files/paths.h"
#include "platform/gridkit/tmplgrid.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "ui/dialogs/dlgrun.h"

namespace {

namespace gk = gridkit;
namespace gdb = gridkit::db;

constexpr const char* kUpgradeTemplate = "#11518";
constexpr int kUpgradeStatementEdit = 101, kUpgradeSaveButton = 201, kUpgradeList = 231, kUpgradeEditBox = 431;
constexpr int kUpgradeVersionsGrid = 531, kUpgradeStatementsGrid = 532, kUpgradeCatalogueGrid = 533;
// The text kUpgradeFieldTexts has several fields: 0 to 6 are column captions used by
// FillDictionaries, and 7 is the message SaveStatementText shows when storing fails.
constexpr int kUpgradeDeleteText = 5972, kUpgradeFieldTexts = 5993, kUpgradeNoFileText = 13007;
// Holds the data number of the list entry chosen last. Ok writes it and Open reads it, with 0 when
// nothing was stored.
constexpr const char* kUpgradeGuideKey = "TObjUpgradeDlg.CurrGuide";
constexpr const char* kUpgradePlacementKey = "CTObjUpgradeDlg.Form";
// Grid columns follow the order of the select list, with column 0 fixed. In the statements query
// mSQL is the fourth field, hence 4; in the same way 2 is VersionID and 6 is USort. Changing the
// query means changing these numbers too.
constexpr int kUpgradeSqlColumn = 4, kUpgradeSqlWidth = 300;

// The open dialog, for the grids' hooks.
CTObjUpgradeDlg* g_upgrade_dialog = nullptr;

// The grid's protected record of where the last left click went down.
class UpgradeClickProbe : public gdb::CExAdoGridCtrl {
 public:
  static gk::CCellID ClickDown(const gdb::CExAdoGridCtrl& grid) {
    // The language allows access to a protected member of the base only through the derived type,
    // which is why the grid is cast first. The class adds no data of its own.
    return static_cast<const UpgradeClickProbe&>(grid).click_down_;
  }
};

// A whole number in a cell.
int upgrade_cell_int(const gk::CGridCtrl& grid, int row, int col) {
  // The shown text: a field's numeric cell keeps the field's own value type
  // (a whole number of any width), which its text always gives.
  return grid.IsValid(row, col) ? std::atoi(grid.GetItemText(row, col).c_str()) : 0;
}

// A numeric cell gets the number itself, so that it keeps its value type; another cell gets the
// digits as text. The result is false for a cell outside the grid or one that refuses the value.
bool upgrade_set_cell_int(gk::CGridCtrl& grid, int row, int col, int value) {
  if (!grid.IsValid(row, col)) return false;
  if (auto* n = dynamic_cast<gk::CGridCellNumeric*>(grid.GetCell(row, col))) return n->SetValue(value);
  return grid.SetItemText(row, col, std::to_string(value));
}

// Only the searched text is lowered, so the wanted word must be passed in lower case. The text is
// in a one-byte code page, so a position found in the lowered copy is also valid in the original.
std::size_t upgrade_find_nocase(const std::string& text, const char* what) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(plat::cp1251_to_lower(static_cast<unsigned char>(c)));
  return lower.find(what);
}

// The catalogue's connection text; empty without an open connection.
std::string upgrade_catalogue_text(CADODataBase* db) {
  // An empty text makes UpgradeConnectionFor fail on its search for a data source, so callers need
  // no separate test for a closed catalogue.
  if (!db || !db->IsOpen()) return {};
  std::string text;
  variant_to_text(text, db->GetConnectionString());
  return text;
}

// A catalogue object of the database library opened on the connection text
// of an existing file.
bool upgrade_open_adox(const std::string& connection, const std::string& file) {
  // The file is tested before anything is created, and the factory pointer is tested because it
  // may not be filled in.
  if (file.empty() || !file_exists(file.c_str(), 0) || !dbb.NewADOX_Catalog) return false;
  CADOXCatalog* catalog = dbb.NewADOX_Catalog();
  if (!catalog) return false;
  // This is a trial, so the library's own error display is turned off; the caller decides whether
  // to tell the user.
  catalog->SetShowErrors(0);
  const bool opened = catalog->Open(connection.c_str()) == 1;
  // The object served only for the trial and is released whether or not it opened. The grids later
  // work on a separate connection.
  catalog->Destroy(1);
  return opened;
}

}  // namespace

// Both outputs are overwritten even on failure: connection then still holds at least the
// catalogue's text, and file may be empty. A true result means that a file name was derived, not
// that the file exists.
bool UpgradeConnectionFor(const std::string& catalogue_connection, std::string& connection, std::string& file) {
  connection = catalogue_connection;
  file.clear();
  if (upgrade_find_nocase(connection, "data source=") == std::string::npos) return false;
  OpenUpgradeDatabase(connection, file);
  if (file.empty()) return false;
  if (file_exists(file.c_str(), 0)) return true;
  // Linux names are case-sensitive: an upgrade file named in another case is found too.
  const std::string native = plat::path_to_native(plat::cp1251_to_utf8(file));
  const auto found = plat::find_file_nocase(plat::path_folder(native), plat::path_file_name(native));
  // The name is still handed back when no file matches in any case. OpenUpgradeDatabase of the
  // dialog needs it for its message, and upgrade_open_adox turns the missing file down.
  if (!found) return true;
  const std::string old_file = file;
  const std::size_t name_length = plat::path_file_name(old_file).size();
  // Only the last part of the path is exchanged; the folder keeps its spelling. For "data/UPG.MDB"
  // the name is 7 of 12 bytes, so the first 5, "data/", stay and "upg.mdb" from the disk follows.
  // The lengths are counted in the one-byte code page, so the found name is converted back before
  // it is joined.
  file = old_file.substr(0, old_file.size() - name_length) +
         plat::utf8_to_cp1251(std::string(plat::path_file_name(*found)));
  // The connection text must name the same file as the file output, so the old path is replaced
  // there as well. A text that does not contain the path literally is left alone.
  if (const std::size_t at = connection.find(old_file); at != std::string::npos)
    connection.replace(at, old_file.size(), file);
  return true;
}

// Without a catalogue the options database is used, which is how RunUpgradeEditor calls it. The
// dialog does not own this connection and does not close it.
CTObjUpgradeDlg::CTObjUpgradeDlg(CADODataBase* catalogue)
    : catalogue_(catalogue ? catalogue : furn_options_db()),
      versions_(gdb::AdoGridFactories{dbb.NewADO_Recordset, {dbb.NewADOX_Catalog, dbb.NewADOX_TableS, dbb.NewADOX_ColumnS}}),
      statements_(gdb::AdoGridFactories{dbb.NewADO_Recordset, {dbb.NewADOX_Catalog, dbb.NewADOX_TableS, dbb.NewADOX_ColumnS}}),
      catalogue_versions_(
          gdb::AdoGridFactories{dbb.NewADO_Recordset, {dbb.NewADOX_Catalog, dbb.NewADOX_TableS, dbb.NewADOX_ColumnS}}) {
  g_upgrade_dialog = this;
}

CTObjUpgradeDlg::~CTObjUpgradeDlg() {
  // The grids hold recordsets on the databases, so they are closed before the upgrade connection
  // goes. Only upgrade_db_ is closed and destroyed here, because the dialog created it.
  for (gdb::CExAdoGridCtrl* grid : {&versions_, &statements_, &catalogue_versions_}) grid->Close(1);
  if (upgrade_db_) {
    if (upgrade_db_->IsOpen()) upgrade_db_->Close();
    upgrade_db_->Destroy(1);
  }
  // The pointer is cleared only while it still names this dialog, so a dialog created later keeps
  // its entry.
  if (g_upgrade_dialog == this) g_upgrade_dialog = nullptr;
}

int CTObjUpgradeDlg::DoModal() {
  const int code = dlg_run_template(kUpgradeTemplate, plat::ui().main_window(), &CTObjUpgradeDlg::Proc, this, 0);
  // The template dialog ends with the run while this object lives on. With the pointer cleared,
  // DeleteQuestion falls back to the main window and VersionRowDeleted does nothing.
  dialog_ = nullptr;
  return code;
}

bool CTObjUpgradeDlg::HasUpgradeEntry(plat::TmplDialog& d) { return d.list_count(kUpgradeList) > 0; }

// Leaves at most one entry, and an empty list when no upgrade file can be derived or opened. The
// entry's data is 0, the same value Open takes as the default choice.
void CTObjUpgradeDlg::FillUpgradeList(plat::TmplDialog& d) {
  d.list_reset(kUpgradeList);
  std::string connection, file;
  if (!UpgradeConnectionFor(upgrade_catalogue_text(catalogue_), connection, file)) return;
  if (!upgrade_open_adox(connection, file)) return;
  const int at = d.list_add(kUpgradeList, file.c_str());
  if (at >= 0) d.list_set_data(kUpgradeList, at, 0);
}

bool CTObjUpgradeDlg::OpenUpgradeDatabase(plat::TmplDialog& d) {
  const int selected = d.list_selection(kUpgradeList);
  chosen_entry_ = selected >= 0 ? static_cast<int>(d.list_data(kUpgradeList, selected)) : -1;
  if (chosen_entry_ < 0) return false;
  // The result can be ignored here: with no usable file the trial below fails and the user sees
  // the message with whatever name was found.
  UpgradeConnectionFor(upgrade_catalogue_text(catalogue_), upgrade_connection_, upgrade_file_);
  if (!upgrade_open_adox(upgrade_connection_, upgrade_file_)) {
    const std::string text = std::string(txt_load(kUpgradeNoFileText)) + ": " + upgrade_file_;
    plat::ui().message_box(d.handle(), text.c_str(), "", plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  if (!upgrade_db_) {
    if (!dbb.NewADO_Database || !(upgrade_db_ = dbb.NewADO_Database())) return false;
  } else if (upgrade_db_->IsOpen()) {
    // On a change of entry the connection object is reused. The two grids that read from it are
    // closed first; the catalogue's grid works on another connection and stays open.
    for (gdb::CExAdoGridCtrl* grid : {&versions_, &statements_}) grid->Close(1);
    upgrade_db_->Close();
  }
  return upgrade_db_->Open(upgrade_connection_.c_str(), "", "") == 1;
}

// Describes the tables and columns to the grids, with captions and types. All three grids get
// pointers to the same two member lists, so these must stay alive and unmoved as long as the grids
// use them.
void CTObjUpgradeDlg::FillDictionaries() {
  tables_.clear();
  fields_.clear();
  gdb::AddReportTable(tables_, 1, "Versions", "Versions", 1, 1);
  gdb::AddReportTable(tables_, 2, "SQL_Upgrades", "SQL_Upgrades", 1, 1);
  const auto caption = [](int field) { return std::string(txt_res_field(kUpgradeFieldTexts, field)); };
  struct Row {
    int table;
    const char* name;
    int caption_field;  // -1: the name itself
    const char* own_caption;
    int type, size;
  };
  const Row rows[] = {{1, "ID", -1, "Код", 3, 0},          {1, "Description", 0, nullptr, 202, 255},
                      {1, "UpgradeDate", 1, nullptr, 135, 0}, {2, "ID", -1, "ID", 3, 0},
                      {2, "VersionID", 2, nullptr, 3, 0},     {2, "CreateDate", 3, nullptr, 135, 0},
                      {2, "mSQL", 4, nullptr, 203, 65536},    {2, "ErrorIgnore", 5, nullptr, 11, 0},
                      {2, "USort", 6, nullptr, 3, 0}};
  int number = 1;
  for (const Row& r : rows) {
    // A row with caption field -1 shows its own caption, the others a field of the text resource:
    // the ID of Versions appears as "Код", while Description takes field 0.
    const std::string text = r.caption_field >= 0 ? caption(r.caption_field) : std::string(r.own_caption);
    gdb::AddReportField(fields_, number++, r.table, r.name, text.c_str(), r.type, r.size);
  }
  for (gdb::CExAdoGridCtrl* grid : {&versions_, &statements_, &catalogue_versions_}) {
    grid->m_pRepTables = &tables_;
    grid->m_pRepFields = &fields_;
  }
}

// False makes Proc end the dialog as cancelled. The order matters: the list must have a selection
// before OpenUpgradeDatabase reads it, and the grids need their dictionaries, hooks and owners
// before LoadAll fills them.
bool CTObjUpgradeDlg::Open(plat::TmplDialog& d) {
  dialog_ = &d;
  chosen_entry_ = opt_get_int(kUpgradeGuideKey, 0);
  if (!catalogue_ || !catalogue_->IsOpen()) return false;
  FillUpgradeList(d);
  // The first entry is taken when the stored choice is no longer in the list.
  int select = 0;
  for (int i = 0; i < d.list_count(kUpgradeList); ++i)
    if (d.list_data(kUpgradeList, i) == chosen_entry_) select = i;
  if (d.list_count(kUpgradeList) > 0) d.list_select(kUpgradeList, select);

  // The controls' places are taken from the untouched template, before the saved placement may
  // resize the window; Layout later works from these places and the size kept with them.
  anchors_.take(d, {{471, 0, 0, 100, 0},
                    {kUpgradeVersionsGrid, 0, 0, 100, 0},
                    {kUpgradeStatementsGrid, 0, 0, 100, 0},
                    {kUpgradeCatalogueGrid, 0, 0, 100, 0},
                    {472, 0, 0, 100, 100},
                    {kUpgradeStatementEdit, 0, 0, 100, 100},
                    {kUpgradeList, 0, 100, 100, 100},
                    {kUpgradeEditBox, 0, 100, 0, 100},
                    {plat::IDOK, 100, 100, 100, 100},
                    {plat::IDCANCEL, 100, 100, 100, 100},
                    {kUpgradeSaveButton, 100, 100, 100, 100}});
  dlg_placement_restore(d, kUpgradePlacementKey, anchors_.width(), anchors_.height());
  Layout(d);

  if (!OpenUpgradeDatabase(d)) return false;
  FillDictionaries();
  d.set_hook(kUpgradeVersionsGrid, &CTObjUpgradeDlg::GridHook, &versions_);
  d.set_hook(kUpgradeStatementsGrid, &CTObjUpgradeDlg::GridHook, &statements_);
  d.set_hook(kUpgradeCatalogueGrid, &CTObjUpgradeDlg::GridHook, &catalogue_versions_);
  gk::tmpl_grid_show(d, kUpgradeVersionsGrid, versions_);
  gk::tmpl_grid_show(d, kUpgradeStatementsGrid, statements_);
  gk::tmpl_grid_show(d, kUpgradeCatalogueGrid, catalogue_versions_);
  // These handlers keep a reference to the template dialog, so they must be removed before it
  // ends; Proc does that on WM_DESTROY.
  versions_.SetOwner([this, &d](const gk::NM_GRIDVIEW& n) -> std::intptr_t {
    if (n.code == gk::GVN_SELCHANGED) VersionSelected(d, n.row);
    return 0;
  });
  statements_.SetOwner([this, &d](const gk::NM_GRIDVIEW& n) -> std::intptr_t {
    if (n.code == gk::GVN_SELCHANGED) StatementSelected(d, n.row);
    return 0;
  });
  catalogue_versions_.SetOwner([this](const gk::NM_GRIDVIEW& n) -> std::intptr_t {
    if (n.code == gk::GVN_SELCHANGED) CatalogueVersionSelected(n.row);
    return 0;
  });

  d.set_check(kUpgradeEditBox, 0);
  // A user level above 0 may look but not edit. The box is cleared first, so the dialog opens in
  // viewing mode for everyone and edit_mode_ starts at 0.
  if (tobj_user_level() > 0) d.enable(kUpgradeEditBox, false);
  edit_mode_ = d.check(kUpgradeEditBox) == 1 ? 1 : 0;
  d.enable(kUpgradeSaveButton, false);
  d.enable(kUpgradeStatementEdit, false);
  LoadAll(d);
  return true;
}

// LoadVersions has to come first, since it sets current_version_, which the statements query uses.
// With 0 there is no version to show statements for.
void CTObjUpgradeDlg::LoadAll(plat::TmplDialog& d) {
  LoadVersions(d);
  if (current_version_ != 0) LoadStatements(d);
  LoadCatalogueVersions(d);
}

// Runs before a grid's query is opened, and GridOpened after it succeeded. Both take their state
// from edit_mode_, which EditModeClicked later applies to grids that are already open.
void CTObjUpgradeDlg::PrepareGrid(gdb::CExAdoGridCtrl& grid) {
  grid.m_pfnAfterInsert = &gdb::ReloadGridFromRecordset;
  grid.m_pfnBeforeDelete = &CTObjUpgradeDlg::DeleteQuestion;
  grid.m_bNoInsert = !edit_mode_;
}

void CTObjUpgradeDlg::GridOpened(gdb::CExAdoGridCtrl& grid) {
  // DeleteQuestion already asks the user, so the grid's own confirmation is turned off to avoid
  // asking twice.
  grid.m_bConfirmDelete = 0;
  grid.SetEditable(edit_mode_ != 0);
  grid.SetFixedColumnSelection(true);
  grid.SetSingleRowSelection(true);
  grid.m_bReadOnly = !edit_mode_;
}

void CTObjUpgradeDlg::LoadVersions(plat::TmplDialog& d) {
  (void)d;
  PrepareGrid(versions_);
  versions_.m_pfnAfterDelete = &CTObjUpgradeDlg::VersionRowDeleted;
  if (!upgrade_db_ || !versions_.OpenQuery(upgrade_db_, "select ID, Description from Versions order by ID")) return;
  GridOpened(versions_);
  // With 5 grid rows n is 3. Record numbers start at 0 and grid rows at 1, so the newest version
  // is record 2 for SelectRecordRow and row 3 for the cell calls.
  const int n = versions_.GetRowCount() - 2;  // the caption row and the new record's row aside
  if (n <= 0) {
    current_version_ = 0;
  } else {
    versions_.SelectRecordRow(n - 1);
    current_version_ = upgrade_cell_int(versions_, n, 1);
    versions_.SetSelectedRange(n, 1, n, 2);
    versions_.SetFocusCell(n, 1);
    versions_.EnsureVisible(n, 1);
  }
  versions_.Invalidate();
}

void CTObjUpgradeDlg::LoadStatements(plat::TmplDialog& d) {
  PrepareGrid(statements_);
  statements_.m_pfnBeforeInsert = &CTObjUpgradeDlg::NewStatementRow;
  char sql[200];
  // The version goes in as a whole number, so the finished text has at most 125 characters and
  // fits the buffer. Sorting by ID second gives statements with equal USort a fixed order.
  std::snprintf(sql, sizeof sql,
                "select ID, VersionID, CreateDate, mSQL, ErrorIgnore, USort from SQL_Upgrades where VersionID = %d "
                "order by USort, ID",
                current_version_);
  if (!upgrade_db_ || !statements_.OpenQuery(upgrade_db_, sql)) return;
  const int records = statements_.GetRowCount() - 2;
  // Found anew for each version, so that NewStatementRow can number a new row after the last.
  // Orders 1, 2 and 5 give 5, and the next row gets 6; a version without statements starts at 1.
  highest_order_ = 0;
  for (int r = 1; r <= records; ++r) highest_order_ = std::max(highest_order_, upgrade_cell_int(statements_, r, 6));
  // VersionID is filled in by NewStatementRow from the chosen version, so typing in it is blocked.
  statements_.SetReadOnlyColumns({"VersionID", "CreateDate"}, 1);
  GridOpened(statements_);
  statements_.SetColumnWidth(kUpgradeSqlColumn, kUpgradeSqlWidth);
  if (records > 0) {
    statements_.SelectRecordRow(0);
    statements_.SetSelectedRange(1, 1, 1, 6);
    statements_.SetFocusCell(1, 1);
  }
  statements_.Invalidate();
  // The first statement is selected without a click, so its text is put into the box here and not
  // by StatementSelected.
  if (records > 0 && statements_.IsValid(1, kUpgradeSqlColumn)) {
    d.set_text(kUpgradeStatementEdit, statements_.GetItemText(1, kUpgradeSqlColumn).c_str());
    d.enable(kUpgradeStatementEdit, edit_mode_ != 0);
  }
}

void CTObjUpgradeDlg::LoadCatalogueVersions(plat::TmplDialog& d) {
  // This grid reads the catalogue, not the upgrade database, but it is filled only when there is
  // an upgrade to compare with.
  if (!HasUpgradeEntry(d) || chosen_entry_ < 0 || !catalogue_ || !catalogue_->IsOpen()) return;
  PrepareGrid(catalogue_versions_);
  if (!catalogue_versions_.OpenQuery(catalogue_, "select * from Versions order by ID")) return;
  GridOpened(catalogue_versions_);
  const int n = catalogue_versions_.GetRowCount() - 2;
  if (n > 0) {
    catalogue_versions_.SelectRecordRow(n - 1);
    catalogue_versions_.SetSelectedRange(n, 1, n, 3);
    catalogue_versions_.SetFocusCell(n, 1);
    catalogue_versions_.EnsureVisible(n, 1);
  }
  catalogue_versions_.Invalidate();
}

// Widens a click to the whole row while the focus stays on the clicked cell. It uses the cell
// where the button went down, and ignores clicks on captions. The last column is limited to what
// the grid has: 6 in a grid of 5 columns becomes 4.
void CTObjUpgradeDlg::SelectClickedRow(gdb::CExAdoGridCtrl& grid, int last_col) {
  const gk::CCellID down = UpgradeClickProbe::ClickDown(grid);
  if (!grid.IsValid(down) || grid.IsCellFixed(down.row, down.col)) return;
  grid.SetSelectedRange(down.row, 1, down.row, std::min(last_col, grid.GetColumnCount() - 1));
  grid.SetFocusCell(down);
}

void CTObjUpgradeDlg::VersionSelected(plat::TmplDialog& d, int row) {
  if (row <= 0) return;
  SelectClickedRow(versions_, 2);
  const int version = upgrade_cell_int(versions_, row, 1);
  // Another click on the same version must not run the query again, which would also throw away
  // the place in the statements.
  if (version != current_version_) {
    current_version_ = version;
    // The grid is closed and cut down to one cell, so the former version's rows do not stay on
    // screen if nothing is loaded afterwards.
    statements_.Close(1);
    statements_.SetRowCount(1);
    statements_.SetColumnCount(1);
    statements_.Invalidate();
    d.set_text(kUpgradeStatementEdit, "");
    if (version != 0) {
      LoadStatements(d);
    } else {
      // Version 0 comes from a row without an ID, such as the empty row for a new record, since a
      // blank cell reads as 0.
      highest_order_ = 0;
      d.enable(kUpgradeStatementEdit, false);
    }
  }
  d.set_focus(kUpgradeVersionsGrid);
}

void CTObjUpgradeDlg::StatementSelected(plat::TmplDialog& d, int row) {
  if (row <= 0) return;
  SelectClickedRow(statements_, 6);
  d.enable(kUpgradeSaveButton, false);
  d.set_text(kUpgradeStatementEdit, "");
  if (statements_.IsValid(row, kUpgradeSqlColumn))
    d.set_text(kUpgradeStatementEdit, statements_.GetItemText(row, kUpgradeSqlColumn).c_str());
}

void CTObjUpgradeDlg::CatalogueVersionSelected(int row) {
  if (row > 0) SelectClickedRow(catalogue_versions_, 3);
}

// Keeps the user on the statement being edited, because the save goes to the row that has the
// focus. Cancel is not in the list, so the dialog can still be left without saving.
void CTObjUpgradeDlg::LockForUnsavedText(plat::TmplDialog& d, bool locked) {
  d.enable(kUpgradeSaveButton, locked);
  for (const int id : {int(plat::IDOK), kUpgradeEditBox, kUpgradeVersionsGrid, kUpgradeStatementsGrid})
    d.enable(id, !locked);
  // The box stays off for a user who may not edit.
  if (!locked && tobj_user_level() > 0) d.enable(kUpgradeEditBox, false);
}

void CTObjUpgradeDlg::StatementTextChanged(plat::TmplDialog& d) {
  // The enabled Save button doubles as the mark for unsaved text. Only the first change locks the
  // controls; later keystrokes return here, as do changes made outside edit mode.
  if (d.enabled(kUpgradeSaveButton) || !edit_mode_) return;
  LockForUnsavedText(d, true);
}

void CTObjUpgradeDlg::SaveStatementText(plat::TmplDialog& d) {
  const int row = statements_.GetFocusCell().row;
  const std::string text = d.text(kUpgradeStatementEdit);
  // The row must be a record, neither the caption nor the row for a new one: with 5 rows, 1 to 3
  // pass. If storing fails the lock stays, so the typed text is kept and can be saved again or
  // dropped with Cancel.
  const bool stored = row >= 1 && row < statements_.GetRowCount() - 1 &&
                      statements_.SetCellValue(row, kUpgradeSqlColumn, text) == 1;
  if (stored) {
    LockForUnsavedText(d, false);
  } else {
    plat::ui().message_box(d.handle(), txt_res_field(kUpgradeFieldTexts, 7), "", plat::MB_OK | plat::MB_ICONERROR);
  }
  d.set_focus(kUpgradeStatementsGrid);
  if (row >= 1) statements_.SetFocusCell(row, kUpgradeSqlColumn);
}

void CTObjUpgradeDlg::EditModeClicked(plat::TmplDialog& d) {
  edit_mode_ = d.check(kUpgradeEditBox) == 1 ? 1 : 0;
  std::vector<gdb::CExAdoGridCtrl*> grids{&versions_, &statements_};
  // Without an entry LoadCatalogueVersions did not open this grid, so it is left out.
  if (HasUpgradeEntry(d)) grids.push_back(&catalogue_versions_);
  for (gdb::CExAdoGridCtrl* grid : grids) {
    grid->SetEditable(edit_mode_ != 0);
    grid->m_bNoInsert = !edit_mode_;
    grid->m_bReadOnly = !edit_mode_;
    const int last = grid->GetRowCount() - 1;
    // The last row is the one for a new record. It is hidden with height 0 in viewing mode and
    // takes the height of the row above in edit mode; the test makes sure that such a row exists.
    if (last >= 1) grid->SetRowHeight(last, edit_mode_ ? grid->GetRowHeight(last - 1) : 0);
    grid->Invalidate();
  }
  d.enable(kUpgradeStatementEdit, edit_mode_ != 0);
}

void CTObjUpgradeDlg::UpgradeListChanged(plat::TmplDialog& d) {
  // When the database cannot be opened, nothing is loaded and the message, if one is due, was
  // already shown.
  if (OpenUpgradeDatabase(d)) LoadAll(d);
}

void CTObjUpgradeDlg::Ok(plat::TmplDialog& d) {
  // Enter too, while an unsaved text keeps OK disabled.
  if (!d.enabled(plat::IDOK)) return;
  const int selected = d.list_selection(kUpgradeList);
  if (selected >= 0) opt_set_int(kUpgradeGuideKey, static_cast<std::int32_t>(d.list_data(kUpgradeList, selected)));
  d.end(plat::IDOK);
}

void CTObjUpgradeDlg::Layout(plat::TmplDialog& d) {
  const plat::UiRect client = d.rect(0);
  // A size message can arrive before Open has taken the controls' places; there is nothing to lay
  // out then.
  if (anchors_.width() <= 0) return;
  // The controls do not shrink below the template: with a template 600 wide and a client area of
  // 500 they are laid out for 600, and the rest is cut off.
  anchors_.apply(d, std::max(client.right - client.left, anchors_.width()),
                 std::max(client.bottom - client.top, anchors_.height()));
}

// Called by a grid before it deletes the rows first to last, whose numbers go into the question. 1
// lets the deletion go on, 0 stops it.
int CTObjUpgradeDlg::DeleteQuestion(CADORecordset*, gdb::CAdoGridCtrl*, std::vector<gk::tagADO_COLFORMAT>*, int first,
                                    int last, int) {
  const std::string text = plat::c_format(txt_res_field(kUpgradeDeleteText, 0), "", first, last);
  const plat::WindowHandle owner = g_upgrade_dialog && g_upgrade_dialog->dialog_ ? g_upgrade_dialog->dialog_->handle()
                                                                                  : plat::ui().main_window();
  return plat::ui().message_box(owner, text.c_str(), "", plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES ? 1
                                                                                                                   : 0;
}

// Fills the two columns the user should not have to type: the version shown and the next order
// number. The counter moves on once the number is in the cell, so a second new row gets a higher
// one without a reload. 0 reports that a cell could not be set.
int CTObjUpgradeDlg::NewStatementRow(CADORecordset*, gdb::CAdoGridCtrl* grid, std::vector<gk::tagADO_COLFORMAT>*,
                                     int row, int, int) {
  CTObjUpgradeDlg* self = g_upgrade_dialog;
  if (!self || !grid) return 0;
  const bool version_set = upgrade_set_cell_int(*grid, row, 2, self->current_version_);
  const bool order_set = upgrade_set_cell_int(*grid, row, 6, self->highest_order_ + 1);
  if (order_set) ++self->highest_order_;
  return version_set && order_set ? 1 : 0;
}

int CTObjUpgradeDlg::VersionRowDeleted(CADORecordset*, gdb::CAdoGridCtrl*, std::vector<gk::tagADO_COLFORMAT>*,
                                       int success, int, int) {
  CTObjUpgradeDlg* self = g_upgrade_dialog;
  if (success && self && self->dialog_) {
    // After a deletion the focus may stand on another version, so the statements are brought in
    // line with that row. VersionSelected reloads them only if the number differs from the current
    // one.
    const int row = self->versions_.GetFocusCell().row;
    if (row > 0) self->VersionSelected(*self->dialog_, row);
  }
  return 1;
}

std::intptr_t CTObjUpgradeDlg::GridHook(plat::TmplDialog&, unsigned message, std::uintptr_t wparam,
                                        std::intptr_t lparam, void* context) {
  // Only the grid messages of the template dialog are played into the grid given as context; 0
  // leaves the rest to others.
  if (message < plat::TMPL_GRID_CLICK || message > plat::TMPL_GRID_ROWS) return 0;
  return gk::tmpl_grid_play(*static_cast<gdb::CExAdoGridCtrl*>(context), message, wparam, lparam) ? 1 : 0;
}

std::intptr_t CTObjUpgradeDlg::Proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                                    void* context) {
  auto* self = static_cast<CTObjUpgradeDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      if (!self->Open(d)) d.end(plat::IDCANCEL);
      return 1;
    case plat::WM_SIZE: self->Layout(d); return 0;
    case plat::WM_COMMAND: {
      const unsigned code = plat::hi_word(wparam);
      switch (plat::lo_word(wparam)) {
        case kUpgradeStatementEdit:
          if (code == plat::EN_CHANGE) self->StatementTextChanged(d);
          return 1;
        case kUpgradeSaveButton: self->SaveStatementText(d); return 1;
        case kUpgradeEditBox: self->EditModeClicked(d); return 1;
        case kUpgradeList:
          if (code == plat::CBN_SELCHANGE) self->UpgradeListChanged(d);
          return 1;
        case plat::IDOK: self->Ok(d); return 1;
        case plat::IDCANCEL: d.end(plat::IDCANCEL); return 1;
        default: return 0;
      }
    }
    case plat::WM_DESTROY:
      dlg_placement_save(d, kUpgradePlacementKey);
      // The grids outlive the template dialog, and their handlers refer to it. They are taken off
      // here, so that closing the grids in the destructor cannot call into a dialog that is gone.
      for (gdb::CExAdoGridCtrl* grid : {&self->versions_, &self->statements_, &self->catalogue_versions_})
        grid->SetOwner(nullptr);
      return 0;
    default: return 0;
  }
}

// Gives 1 only when the dialog was closed with OK. Changes saved on the way are already in the
// database by then, so 0 does not mean that nothing changed.
int RunUpgradeEditor() {
  CTObjUpgradeDlg dialog;
  const int code = dialog.DoModal();
  cur_restore();
  return code == plat::IDOK ? 1 : 0;
}

// The frame starts the editor through this pointer, so the dialog can be reached from its menu
// only after this call.
void upgrade_editor_install() { frame_seams.menuid.upgrade_editor = &RunUpgradeEditor; }
