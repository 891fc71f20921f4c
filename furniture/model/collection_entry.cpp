/*
 * Runs the collection editors and the apply dialogs as modal calls. Each run first checks the
 * tables its text names, then opens a library, fills the dialog from the user settings and writes
 * settings back only after OK. The editors do this inside a database transaction; the apply runs
 * open none and touch the caller's record only on OK. An editor still opens when its library
 * fails, whereas an apply run gives up.
 */
#include "furniture/model/collection_entry.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/binding/dbbind.h"
#include "core/msg/msg.h"
#include "core/objects/dbhelp.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "furniture/dialogs/collection_make_dlg.h"
#include "furniture/dialogs/collection_run_dlg.h"
#include "furniture/options/options_db.h"
#include "ui/dialogs/pic_library_choice.h"

namespace {

constexpr int kMissingTableText = 29352;
constexpr const char* kRunKeys[3] = {"CuttingCollection.DesktopRun", "CuttingCollection.CorniceRun",
                                     "CuttingCollection.WallPanelRun"};
constexpr const char* kIncutRunKey = "IncutCollection.NameRun";
constexpr const char* kIncutPathKey = "IncutCollection.Name";
constexpr const char* kTypeKey = "CuttingCollection.Type";
constexpr const char* kPathKeys[3] = {"CuttingCollection.Desktop", "CuttingCollection.Cornice",
                                      "CuttingCollection.WallPanel"};

// A std::string cannot be built from a null pointer, so a null field becomes an empty text.
std::string entry_text_field(int id, int n) {
  const char* text = txt_res_field(id, n);
  return text ? text : "";
}

// Whether the main database has the table (names compare without regard to case).
bool entry_table_exists(const std::string& table) {
  CADODataBase* db = furn_options_db();
  const std::string name = db_name(table);
  // No connection, an empty name and an unset recordset factory all count as an absent table, so
  // the caller shows its message instead of crashing.
  if (!db || name.empty() || !dbb.NewADO_Recordset) return false;
  plat::Owned<CADORecordset> rs(dbb.NewADO_Recordset());
  if (!rs) return false;
  rs->SetShowErrors(0);
  // The condition matches no row, so whether the query opens answers the question without fetching
  // data.
  const std::string probe = "SELECT * FROM " + name + " WHERE 1 = 0";
  return db_open_rows(rs.get(), db, probe.c_str(), {}) != 0;
}

std::string entry_setting(const char* key) {
  std::string value;
  opt_get_string(&value, key, "");
  return value;
}

// The library of a collection, opened for its dialog; null when it cannot be.
std::unique_ptr<CCutCollectionLibVrt> entry_library(int text_id, int who) {
  auto lib = std::make_unique<CCutCollectionLibVrt>();
  const std::string table = entry_text_field(text_id, 2), title = entry_text_field(text_id, 1);
  if (!lib->Open(table.c_str(), title.c_str(), std::to_string(who).c_str(), '|')) return nullptr;
  return lib;
}

}  // namespace

// The editors' picture button runs the core's picture-library chooser.
void collections_install() { collection_dialog_seams.choose_picture = &pic_choose_from_library; }

int CollectionTablesPresent(int text_id) {
  // Field 2 is the table the library opens; 3 and 4 are the number and text tables that
  // CCollectionRecords binds.
  for (int field = 2; field <= 4; ++field) {
    const std::string table = entry_text_field(text_id, field);
    if (entry_table_exists(table)) continue;
    char text[512];
    std::snprintf(text, sizeof text, txt_res_field(kMissingTableText, 0), table.c_str());
    msg_show(13001, text, 0);
    return 0;
  }
  return 1;
}

int RunCuttingCollection() {
  if (!CollectionTablesPresent(CC_TEXT_CUTTINGS)) return 0;
  CCutCollectionMakeDlg dialog;
  // The stored type indexes three-element arrays, so it is held in range: a stored 7 becomes 2, a
  // stored -1 becomes 0.
  dialog.Type = std::clamp(opt_get_int(kTypeKey, 0), 0, 2);
  CADODataBase* db = furn_options_db();
  int transaction = 0;
  // Begun before the library is opened, so that whatever the editor writes through this connection
  // is committed or rolled back as one.
  db_trans_begin(db, &transaction, nullptr);
  // Without its library the editor shows an empty tree.
  CCutCollectionLibVrt lib;
  lib.Open(entry_text_field(CC_TEXT_CUTTINGS, 2).c_str(), entry_text_field(CC_TEXT_CUTTINGS, 1).c_str(),
           std::to_string(dialog.Type).c_str(), '|');
  dialog.Library = &lib;
  for (int t = 0; t < 3; ++t) dialog.Paths[t] = entry_setting(kPathKeys[t]);
  const bool ok = dialog.DoModal() == plat::IDOK;
  // Closed on OK and on cancel alike, before the transaction ends.
  lib.Close();
  if (ok) {
    opt_set_int(kTypeKey, dialog.Type);
    // All three paths are stored, not just that of the current type, since the dialog holds one
    // for each.
    for (int t = 0; t < 3; ++t) opt_set_text(kPathKeys[t], dialog.Paths[t].c_str());
    db_trans_commit(db, &transaction, nullptr);
  } else {
    db_trans_rollback(db, &transaction, nullptr);
  }
  return ok ? 1 : 0;
}

int RunIncutCollection() {
  if (!CollectionTablesPresent(CC_TEXT_INCUTS)) return 0;
  CIncutCollectionMakeDlg dialog;
  CADODataBase* db = furn_options_db();
  int transaction = 0;
  db_trans_begin(db, &transaction, nullptr);
  // Without its library the editor shows an empty tree.
  CCutCollectionLibVrt lib;
  // The incuts have one fixed owner number, where the cuttings use the panel type.
  lib.Open(entry_text_field(CC_TEXT_INCUTS, 2).c_str(), entry_text_field(CC_TEXT_INCUTS, 1).c_str(),
           std::to_string(CC_WHO_INCUTS).c_str(), '|');
  dialog.Library = &lib;
  dialog.Path = entry_setting(kIncutPathKey);
  const bool ok = dialog.DoModal() == plat::IDOK;
  lib.Close();
  if (ok) {
    opt_set_text(kIncutPathKey, dialog.Path.c_str());
    db_trans_commit(db, &transaction, nullptr);
  } else {
    db_trans_rollback(db, &transaction, nullptr);
  }
  return ok ? 1 : 0;
}

int RunCuttingCollectionApply(CUT_RECORD* record, int type) {
  if (!record || !CollectionTablesPresent(CC_TEXT_CUTTINGS)) return 0;
  type = std::clamp(type, 0, 2);
  const char* key = kRunKeys[type];
  auto lib = entry_library(CC_TEXT_CUTTINGS, type);
  if (!lib) return 0;
  CCutCollectionRunDlg dialog;
  dialog.Library = lib.get();
  dialog.Type = type;
  // The dialog works on a copy, so a cancel leaves the caller's record untouched.
  dialog.Result = *record;
  dialog.FolderPath = entry_setting(key);
  const bool ok = dialog.DoModal() == plat::IDOK;
  if (ok) {
    opt_set_text(key, dialog.FolderPath.c_str());
    *record = dialog.Result;
  }
  lib->Close();
  return ok ? 1 : 0;
}

int RunIncutCollectionApply(INCUT_RECORD* record) {
  if (!record || !CollectionTablesPresent(CC_TEXT_INCUTS)) return 0;
  auto lib = entry_library(CC_TEXT_INCUTS, CC_WHO_INCUTS);
  if (!lib) return 0;
  CIncutCollectionRunDlg dialog;
  dialog.Library = lib.get();
  dialog.Result = *record;
  dialog.FolderPath = entry_setting(kIncutRunKey);
  const bool ok = dialog.DoModal() == plat::IDOK;
  // The folder is remembered only together with a pick; after a cancel the next run starts from
  // the old one.
  if (ok) {
    opt_set_text(kIncutRunKey, dialog.FolderPath.c_str());
    *record = dialog.Result;
  }
  lib->Close();
  return ok ? 1 : 0;
}
