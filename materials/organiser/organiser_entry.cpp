/*
 * Runs the material dialogs through function slots in matorg_seams, putting the preparation and
 * the clean-up around each call. The library dialogs need an open program database and the
 * organiser's tables, which are created when missing, and then get a library opened over those
 * tables. Each dialog works on copies, and the caller's data changes only after OK. The organiser
 * itself also runs inside a database transaction, so Cancel takes back what was written to the
 * tables.
 */
#include "materials/organiser/organiser_entry.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/app/modal.h"
#include "core/binding/dbbind.h"
#include "core/filelib/strlib.h"
#include "core/msg/msg.h"
#include "core/objects/dbhelp.h"
#include "core/params/mapset.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "frame/seams.h"
#include "geom/model/o_ext.h"
#include "macro/cmdloop.h"
#include "ui/files/pathdlg.h"

// Starts with every slot null; each caller here tests its slot before the call, so a dialog that
// was not installed is skipped instead of called through null.
MATORG_SEAMS matorg_seams{};

namespace {

constexpr int kTextFolderCaption = 9001;
constexpr int kTextFolderTitle = 9002;
constexpr int kTextMessages = 13953;  // 0 no database, 1 tables made
constexpr int kTextOrganiser = 13954;  // 1 the library's title
// Upper limit for the repeated table check in RunMaterialOrganizer, so that it ends even if every
// pass still finds something to create.
constexpr int kEnsureCalls = 4;

// Each table as its CREATE statement's column list.
struct TableDef {
  const char* name;
  const char* columns;
};
const TableDef kTables[] = {
    {MATORG_TABLE_RECORDS, "(Id LONG NOT NULL PRIMARY KEY, Path TEXT(255), Name TEXT(255))"},
    {MATORG_TABLE_LIBRARY, "(Id LONG NOT NULL PRIMARY KEY, Path TEXT(255), Name TEXT(255))"},
    {MATORG_TABLE_NUM, "(Key0 LONG, Key1 LONG, Key2 LONG, Key3 LONG NOT NULL, ParCode LONG NOT NULL, "
                       "ParValue DOUBLE NOT NULL)"},
    {MATORG_TABLE_STR, "(Key0 LONG, Key1 LONG, Key2 LONG, Key3 LONG NOT NULL, ParCode LONG NOT NULL, "
                       "ParValue TEXT(255) NOT NULL)"},
};

// A missing text becomes an empty string, because building a std::string from null is undefined.
std::string text_field(int id, int n) {
  const char* text = txt_res_field(id, n);
  return text ? text : "";
}

// A connection that exists but is closed counts as no database, so callers have only null to test.
CADODataBase* program_db() {
  CADODataBase* db = app_state.app_db_connection;
  return db && db->IsOpen() ? db : nullptr;
}

// Opens a query whose condition is never true: it fetches no rows, and whether it opens is the
// answer. Error display is switched off first, since failing is the normal result for a missing
// table.
bool table_exists(CADODataBase* db, const char* table) {
  if (!dbb.NewADO_Recordset) return false;
  plat::Owned<CADORecordset> rs(dbb.NewADO_Recordset());
  if (!rs) return false;
  rs->SetShowErrors(0);
  const std::string probe = "SELECT * FROM " + db_name(table) + " WHERE 1 = 0";
  return db_open_rows(rs.get(), db, probe.c_str(), {}) != 0;
}

// The main database for the dialogs that only read the library: else the
// message of text 13953 field 0 and null.
CADODataBase* reachable_db() {
  CADODataBase* db = program_db();
  if (!db) msg_show(13001, text_field(kTextMessages, 0).c_str(), 0);
  return db;
}

// The library over the organiser's rows; null when it cannot be opened.
std::unique_ptr<CAnyStrLibVrt> open_library(const char* filter) {
  auto library = std::make_unique<CAnyStrLibVrt>();
  if (!library->Open(MATORG_TABLE_LIBRARY, text_field(kTextOrganiser, 1).c_str(), filter, '|')) return nullptr;
  return library;
}

std::string setting(const std::string& key) {
  std::string value;
  opt_get_string(&value, key.c_str(), "");
  return value;
}

// The library paths of a dialog: the caller's path first, else the stored one.
struct KeptPaths {
  // An empty caller path counts as none and falls back to the stored setting. The previous path is
  // kept under the same key with "Prev" added.
  explicit KeptPaths(const char* key, const std::string* path) : key_(key) {
    current = path && !path->empty() ? *path : setting(key_);
    previous = setting(key_ + "Prev");
  }
  // Called only after OK, so Cancel leaves both settings and the caller's path as they were.
  void store(std::string* path) const {
    opt_set_text(key_.c_str(), current.c_str());
    opt_set_text((key_ + "Prev").c_str(), previous.c_str());
    if (path) *path = current;
  }
  std::string current, previous;

 private:
  std::string key_;
};

// A set and its copy, the copy freed with it.
struct SetCopy {
  // The set is initialised with the source's mapper code before the copy is made into it. Copying
  // the struct is deleted because two owners would free the same set.
  explicit SetCopy(const MAPSET& source) {
    mapset_init(&set, source.mapper_code);
    mapset_copy(&set, &source);
  }
  ~SetCopy() { mapset_free(&set); }
  SetCopy(const SetCopy&) = delete;
  SetCopy& operator=(const SetCopy&) = delete;
  MAPSET set{};
};

// The frame's organiser slot: the branch in, the branch it ended at out.
int run_organizer_at(const char* branch, char* out, int out_size) {
  if (!matorg_seams.organizer_dialog) {
    msg_show(5367, "matorganizer", 0);
    return 0;
  }
  std::string path = branch ? branch : "";
  const int ok = RunMaterialOrganizer(&path, 0, 0, nullptr);
  if (ok && out && out_size > 0) {
    // Cuts the path to leave room for the terminator: with out_size 10, at most 9 characters and
    // the null are written.
    const std::size_t n = std::min(path.size(), static_cast<std::size_t>(out_size - 1));
    path.copy(out, n);
    out[n] = '\0';
  }
  return ok;
}

}  // namespace

int RunBrowseDialog(std::string* folder, std::string* path) {
  if (!folder || !path || !matorg_seams.browse_dialog) return 0;
  // The dialog edits copies, so a cancelled run leaves both strings of the caller untouched.
  std::string f = *folder, p = *path;
  ui_enter_modal(1);
  const int result = matorg_seams.browse_dialog(&f, &p);
  ui_leave_modal();
  if (result) {
    *folder = f;
    *path = p;
  }
  return result;
}

// The text in out is the starting folder and is replaced only when the dialog ends with 1. A null
// caption is replaced by the resource text.
int RunFolderDialog(std::string* out, const char* caption) {
  if (!out) return 0;
  const std::string own_caption = text_field(kTextFolderCaption, 0), title = text_field(kTextFolderTitle, 0);
  CPathDialog dialog(caption ? caption : own_caption.c_str(), title.c_str(), out->c_str(), nullptr);
  if (dialog.Run() != 1) return 0;
  *out = dialog.GetChosenPath();
  // The result always ends in a slash: "a/b" becomes "a/b/", and an empty choice becomes "/". The
  // empty test must come first, as back() on an empty string is undefined.
  if (out->empty() || out->back() != '/') *out += '/';
  return 1;
}

// Returns 0 without a database or when a CREATE fails, 1 when every table was already there, else
// 1 plus the number made. After a failure the tables made so far remain, and the next call skips
// them.
int EnsureOrganizerTables() {
  CADODataBase* db = program_db();
  if (!db) return 0;
  int made = 0;
  for (const TableDef& t : kTables) {
    if (table_exists(db, t.name)) continue;
    const std::string statement = "CREATE TABLE " + db_name(t.name) + " " + t.columns;
    if (!db_execute(db, statement.c_str(), {})) return 0;
    ++made;
  }
  if (made && reg_settings.reg_screen_verbose) msg_show(13001, text_field(kTextMessages, 1).c_str(), 1);
  return 1 + made;
}

int RunMaterialOrganizer(std::string* path, int mode, int mode2, const char* extension) {
  CADODataBase* db = program_db();
  if (!path || !db) return 0;
  // Tables first, on this connection and outside the transaction.
  int ensured = 0;
  // Repeats until a pass has nothing left to create. With all four tables missing, the first pass
  // returns 5 and the second 1, which ends the loop; 0 ends it as a failure.
  for (int call = 0; call < kEnsureCalls; ++call) {
    ensured = EnsureOrganizerTables();
    if (ensured <= 1) break;
  }
  if (!ensured) return 0;
  // The extension is added to the general pattern, not put in its place: "*.x" gives "*.*,*.x".
  const std::string filter = extension && *extension ? std::string("*.*,") + extension : std::string("*.*");
  int transaction = 0;
  if (!db_trans_begin(db, &transaction, nullptr)) return 0;
  auto library = open_library(filter.c_str());
  std::string result = *path;
  int ok = 0;
  if (library && matorg_seams.organizer_dialog) {
    ui_enter_modal(1);
    ok = matorg_seams.organizer_dialog(library.get(), &result, mode, mode2, extension ? extension : "") == 1;
    ui_leave_modal();
  }
  // The library is closed before the transaction ends, on the commit and the rollback path alike.
  // A library that failed to open also arrives here and is rolled back, so the transaction never
  // stays open.
  if (library) library->Close();
  if (ok) {
    *path = result;
    db_trans_commit(db, &transaction, nullptr);
    return 1;
  }
  db_trans_rollback(db, &transaction, nullptr);
  return 0;
}

// The dialog edits a copy of the record; only OK writes it back and marks the title as modified.
// The return value 1 means that the dialog was run, also when it was cancelled.
int RunMaterialSets(EXT_WORK* record, void* data, int value, void* object) {
  if (!record || record->part_count <= 0) return 0;
  if (!reachable_db() || EnsureOrganizerTables() == 0) return 0;
  auto library = open_library("*.*");
  if (!library) return 0;
  EXT_WORK work = *record;
  int ok = 0;
  if (matorg_seams.sets_dialog) {
    ui_enter_modal(1);
    ok = matorg_seams.sets_dialog(library.get(), &work, data, value, object) == 1;
    ui_leave_modal();
  }
  library->Close();
  if (ok) {
    *record = work;
    title_mark_modified(1);
  }
  return matorg_seams.sets_dialog ? 1 : 0;
}

int RunMaterialMappers(std::string* path, int count, MAPSET* sets) {
  if (count <= 0 || !sets) return 0;
  if (!reachable_db() || EnsureOrganizerTables() == 0) return 0;
  auto library = open_library("*.*");
  if (!library) return 0;
  // One working copy for each set, initialised before it is copied into. The early returns all lie
  // above this line, so the loop at the end frees the copies after OK and Cancel alike.
  std::vector<MAPSET> work(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    mapset_init(&work[i], sets[i].mapper_code);
    mapset_copy(&work[i], &sets[i]);
  }
  KeptPaths paths(MATORG_MAPPERS_SETTING, path);
  int ok = 0;
  if (matorg_seams.mappers_dialog) {
    ui_enter_modal(1);
    ok = matorg_seams.mappers_dialog(library.get(), work.data(), count, &paths.current, &paths.previous) == 1;
    ui_leave_modal();
  }
  library->Close();
  if (ok) {
    for (int i = 0; i < count; ++i) mapset_copy(&sets[i], &work[i]);
    paths.store(path);
  }
  for (MAPSET& s : work) mapset_free(&s);
  return ok;
}

int RunMaterialTextures(std::string* path, MAPSET* set, int index) {
  // The dialog works on one existing element: the count itself is past the end.
  if (!set || index < 0 || index >= set->variant_count) return 0;
  if (!reachable_db() || EnsureOrganizerTables() == 0) return 0;
  auto library = open_library("*.*");
  if (!library) return 0;
  // Freed by its destructor on return, so no explicit mapset_free is needed here.
  SetCopy work(*set);
  KeptPaths paths(MATORG_TEXTURES_SETTING, path);
  int ok = 0;
  if (matorg_seams.textures_dialog) {
    ui_enter_modal(1);
    ok = matorg_seams.textures_dialog(library.get(), &work.set, index, &paths.current, &paths.previous) == 1;
    ui_leave_modal();
  }
  library->Close();
  if (ok) {
    mapset_copy(set, &work.set);
    paths.store(path);
  }
  return ok;
}

// Only connects the frame's slot to run_organizer_at; the dialog slot is tested at each call, so
// it may be filled later than this.
void matorg_install() { frame_seams.matlib.run_organizer = &run_organizer_at; }
