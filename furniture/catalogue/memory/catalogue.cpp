/*
 * Copies a catalogue's data files aside, queries the copies and answers material and colour
 * lookups from them. Open reads the setting texts, fills a private folder and connects a database
 * to it; QueryLongsByParam then gathers two code lists with their material records, for which
 * long_table should already be set. Lookups turn a reference into a code through Resolve and fetch
 * the record through ReadMaterial, which tries the cache before the database. The statements share
 * one recordset, rows_, so a method has to close it before another one queries. Close drops the
 * connection, the copies and the lists.
 */
#include "furniture/catalogue/memory/catalogue.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "core/binding/dbbind.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/app/app_state.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "furniture/catalogue/memory/long_table.h"
#include "furniture/catalogue/memory/setting_texts.h"
#include "furniture/state/module_state.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

R3_LL* catmem_catalogue = nullptr;

namespace {

// Open and the stale-folder scan both rely on this prefix. A full folder name is prefix, process
// id, dash and six random characters, for example ordel-catalogue-4711-aB3xYz.
constexpr const char* kPrivatePrefix = "ordel-catalogue-";
constexpr const char* kDefaultBase = "vevor";
constexpr const char* kDefaultMaterialLibrary = "zuz56i";
// Each letter ends a file extension and also selects a table: base vevor with letter m means the
// file vevor.ptm and the table named by table('m').
constexpr const char* kCatalogueLetters = "mpst";
constexpr int kCatConnectionText = 13707;
constexpr int kCatDbaseFolderText = 13708;

std::string mcolumn(int position) { return catmem_column(CATMEM_TXT_MATERIAL_COLUMNS, position); }

std::string to_cp1251(const std::string& utf8) { return plat::utf8_to_cp1251(utf8); }

// A library a setting text names is found as the catalogue's own files are:
// below the program folder when relative, with its backslashes as separators.
std::string library_path(const std::string& text) { return to_cp1251(catmem_native_path(text)); }
// With no check installed a library counts as present, so the settings are then taken as written.
bool check_library(const std::string& text) {
  return !catalogue_seams.proto_library_check || catalogue_seams.proto_library_check(library_path(text).c_str());
}
void register_library(const std::string& text) {
  if (catalogue_seams.proto_library_register) catalogue_seams.proto_library_register(library_path(text).c_str());
}

// Builds the inside of an SQL IN list: codes 3 and 7 give "3, 7", and an empty vector gives an
// empty string.
std::string codes_list(const std::vector<std::int32_t>& codes) {
  std::string out;
  for (std::size_t i = 0; i < codes.size(); ++i) out += plat::c_format(i ? ", %d" : "%d", codes[i]);
  return out;
}

}  // namespace

// Records keep the order in which their codes first arrived, while at_ maps a code to its index. A
// repeated code overwrites in place: putting 5, 9, 5 leaves two records, with the later 5 still at
// index 0.
void CatMaterialMap::put(std::int32_t code, const _R3_ONEMT& m) {
  const auto it = at_.find(code);
  if (it != at_.end()) {
    items_[it->second] = m;
    return;
  }
  at_.emplace(code, items_.size());
  items_.push_back(m);
}

const _R3_ONEMT* CatMaterialMap::find(std::int32_t code) const {
  const auto it = at_.find(code);
  return it == at_.end() ? nullptr : &items_[it->second];
}

// The result ends in a separator on each path, because callers append the folder name directly. A
// variable that is unset, empty or names no existing folder is passed over.
std::string catmem_private_base() {
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* v = std::getenv(name);
    if (v && *v && plat::folder_exists(v)) return plat::path_with_trailing_separator(v);
  }
  return "/tmp/";
}

// Removes private folders left behind by processes that have ended without calling Close. Open
// runs it before making its own folder.
void catmem_remove_stale_folders() {
  const std::string base = catmem_private_base();
  DIR* dir = opendir(base.c_str());
  if (!dir) return;
  std::vector<std::string> stale;
  const std::string prefix = kPrivatePrefix;
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    char* end = nullptr;
    // For ordel-catalogue-4711-aB3xYz this reads 4711 and stops at the dash. Names without a
    // positive number and a dash are not ours to judge, and the current process may still be using
    // its own folder.
    const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
    if (pid <= 0 || !end || *end != '-' || pid == static_cast<long>(getpid())) continue;
    // Signal 0 delivers nothing and merely tests for the process. A refusal such as EPERM still
    // means that it exists, so ESRCH is the one result that lets the folder go.
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    const std::string path = base + name;
    // lstat does not follow links, so a symbolic link bearing such a name is left alone, as is a
    // folder of another user.
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) continue;
    // Paths are collected first and removed after closedir, so the directory does not change while
    // it is being read.
    stale.push_back(path);
  }
  closedir(dir);
  for (const std::string& path : stale) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
}

// The result of Open is dropped: the caller gets an object even when opening failed, and the query
// methods then answer 0 through their connected() test. The caller owns the object.
R3_LL* R3_LL::Create() {
  auto* object = new R3_LL();
  object->Open();
  return object;
}

int R3_LL::fail_open() {
  msg_show(CATMEM_MSG_NOT_OPEN, "", 0);
  return 0;
}

// Returns 1 once the database is open on the private copies. A failure after the folder was made
// leaves private_folder set, and the next Close or Open removes it.
int R3_LL::Open() {
  Close();  // opened again: the earlier connection and copies go first
  text1.clear(), text2.clear(), text3.clear(), text4.clear(), material_library.clear();
  text12.clear(), text13.clear(), text14.clear(), catalogue_folder.clear(), run_tag.clear();
  cover_codes.clear(), second_codes.clear(), cover_materials.clear(), second_materials.clear();
  cover_map_exists = false;
  cache.clear();

  std::string source;
  int mode = 0;
  if (!RdtLocateSource(&source, &mode)) {
    msg_show(CATMEM_MSG_FILE, to_cp1251(source).c_str(), 0);
    return fail_open();
  }
  std::vector<_ONE_RDT> range;
  RdtReadTextRange(100, &range, source, 199, mode);
  for (const _ONE_RDT& t : range)
    if (t.text[0] && check_library(t.text)) register_library(t.text);
  range.clear();

  text12 = RdtReadClean(12, source, mode);
  text13 = RdtReadClean(13, source, mode);
  text14 = RdtReadClean(14, source, mode);
  text1 = RdtReadClean(1, source, mode);
  text2 = RdtReadClean(2, source, mode);
  // Texts 2 and 3 stand in for each other. Text 2 is vetted first so that text 3 cannot inherit an
  // unusable name; if text 3 fails it takes text 2, and if text 2 is empty it takes text 3. When
  // neither is usable both end up empty, and the defaults below apply.
  if (!text2.empty() && !check_library(text2)) text2.clear();
  text3 = RdtReadClean(3, source, mode);
  if (!text3.empty() && check_library(text3))
    register_library(text3);
  else
    text3 = text2;
  if (!text2.empty() && check_library(text2))
    register_library(text2);
  else
    text2 = text3;
  text4 = RdtReadClean(4, source, mode);
  const std::string text10 = RdtReadClean(10, source, mode);
  // Only the bare file name counts: a text 10 ending in oak.lib gives the library oak_iml. The
  // suffix is also added to the default name.
  std::string library = plat::path_without_extension(plat::path_file_name(plat::path_to_native(text10)));
  if (library.empty()) library = kDefaultMaterialLibrary;
  material_library = library + "_iml";
  if (catalogue_seams.material_tree_has_library &&
      catalogue_seams.material_tree_has_library(material_library.c_str()) == 0)
    catmem_report(CATMEM_TXT_NO_MATLIB, material_library.c_str());

  const std::string text3_native = catmem_native_path(text3);
  // Without text 3 the catalogue files are looked for beside the program under the default base
  // name; otherwise both folder and base come from text 3.
  catalogue_folder = text3.empty() ? plat::path_with_trailing_separator(plat::program_folder())
                                   : plat::path_folder(text3_native);
  std::string base = plat::path_without_extension(plat::path_file_name(text3_native));
  if (text3.empty() || base.empty()) base = kDefaultBase;
  base_name = base;

  catmem_remove_stale_folders();
  std::string pattern = catmem_private_base() + kPrivatePrefix + std::to_string(getpid()) + "-XXXXXX";
  // mkdtemp creates the folder and writes the final name over the X characters in place, hence the
  // writable data(). The last six characters then serve as run_tag.
  if (!mkdtemp(pattern.data())) {
    msg_show(CATMEM_MSG_FILE, to_cp1251(pattern).c_str(), 0);
    return fail_open();
  }
  private_folder = pattern + "/";
  run_tag = pattern.substr(pattern.size() - 6);
  if (!copy_files(base)) return fail_open();

  if (!dbb.NewADO_Database || !dbb.NewADO_Recordset) {
    catmem_report(CATMEM_TXT_NO_LIBRARY);
    return fail_open();
  }
  db_ = dbb.NewADO_Database();
  // Both the database object and the recordset are needed. If the recordset cannot be made, the
  // database is destroyed here so that connected() does not meet a half-built state.
  if (!db_ || !rows_.make()) {
    if (db_) db_->Destroy(1);
    db_ = nullptr;
    catmem_report(CATMEM_TXT_NO_LIBRARY);
    return fail_open();
  }
  db_->SetShowErrors(0);
  std::string connection = txt_load(kCatConnectionText);
  connection += to_cp1251(private_folder);
  connection += txt_load(kCatDbaseFolderText);
  if (!db_->Open(connection.c_str(), "", "")) {
    rows_.reset();
    db_->Destroy(1);
    db_ = nullptr;
    catmem_report(CATMEM_TXT_QUERY, connection.c_str());
    return fail_open();
  }
  // Duplicate codes do not stop the opening; the result is ignored.
  CheckDuplicateCodes();
  if (catalogue_seams.reset_macro_state) catalogue_seams.reset_macro_state();
  return 1;
}

// Copies the four files under the names the SQL statements use. The source is matched without
// regard to case, so VEVOR.PTM serves for vevor.ptm. The first missing or uncopyable file ends the
// loop, and copies already made stay in the private folder until Close.
bool R3_LL::copy_files(const std::string& base) {
  for (const char* l = kCatalogueLetters; *l; ++l) {
    const std::string name = base + ".pt" + *l;
    const std::optional<std::string> found = plat::find_file_nocase(catalogue_folder, name);
    if (!found || !plat::file_exists(*found)) {
      msg_show(CATMEM_MSG_FILE, to_cp1251(catalogue_folder + name).c_str(), 0);
      text3.clear();
      return false;
    }
    const std::string copy = private_folder + table(*l) + ".dbf";
    std::error_code ec;
    if (!std::filesystem::copy_file(*found, copy, std::filesystem::copy_options::overwrite_existing, ec)) {
      catmem_report(CATMEM_TXT_COPY_FAILED, to_cp1251(*found).c_str(), to_cp1251(copy).c_str());
      return false;
    }
  }
  return true;
}

// A 0 does not by itself mean duplicates: it also covers a missing copy, no connection and a
// failed statement.
int R3_LL::CheckDuplicateCodes() {
  if (private_folder.empty() || !plat::file_exists(private_folder + table('m') + ".dbf") || !connected()) return 0;
  const std::string source = to_cp1251(catalogue_folder + base_name + ".ptm");
  const std::string sql =
      plat::c_format("SELECT Cod, COUNT(*) AS Doppel FROM %s GROUP BY Cod HAVING COUNT(*) > 1", table('m').c_str());
  if (!rows_.open(db_, sql)) {
    msg_show(CATMEM_MSG_FILE, source.c_str(), 0);
    return 0;
  }
  const std::int32_t n = rows_.count();
  if (n <= 0 || !rows_.first()) {
    rows_.close();
    return 1;
  }
  std::vector<std::int32_t> codes;
  // At most ten codes are listed, while n stays the full number of duplicated codes: with 14 of
  // them the first report says 14 and the second lists 10.
  for (std::int32_t k = 0; k < n && codes.size() < 10; ++k) {
    std::int32_t code = 0;
    if (!rows_.get_int("Cod", &code)) {
      rows_.close();
      msg_show(CATMEM_MSG_FILE, source.c_str(), 0);
      return 0;
    }
    codes.push_back(code);
    if (k + 1 < n && !rows_.next()) break;
  }
  rows_.close();
  if (app_state.diag_mode) {
    catmem_report(CATMEM_TXT_DUPLICATES, source.c_str(), n);
    const std::string list = "(" + codes_list(codes) + ")";
    catmem_report(CATMEM_TXT_DUPLICATE_LIST, static_cast<int>(codes.size()), list.c_str());
  }
  return 0;
}

// Each release is guarded by its own test, so closing twice, or closing an object whose Open
// failed midway, is allowed.
void R3_LL::Close() {
  // The connection first: its files are removed only once nothing holds them.
  rows_.reset();
  if (db_) {
    if (db_->IsOpen()) db_->Close();
    db_->Destroy(1);
    db_ = nullptr;
  }
  if (!private_folder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(private_folder, ec);
    private_folder.clear();
  }
  text1.clear(), text2.clear(), text3.clear(), text4.clear(), material_library.clear();
  text12.clear(), text13.clear(), text14.clear(), catalogue_folder.clear(), run_tag.clear(), base_name.clear();
  cover_codes.clear(), second_codes.clear(), cover_materials.clear(), second_materials.clear();
  cover_map_exists = false;
  cache.clear();
}

// ---- Materials

int R3_LL::IsCoverMaterial(std::int32_t code) const {
  return std::find(cover_codes.begin(), cover_codes.end(), code) != cover_codes.end() ? 1 : 0;
}

// Turns a reference into a material code. A value from 0 up is the code itself; -7 asks the long
// table for the material linked to long 7. INT32_MIN has no positive counterpart, so negating it
// would overflow, and it gives 0 instead.
std::int32_t R3_LL::Resolve(std::int32_t reference) const {
  if (reference >= 0) return reference;
  if (reference == INT32_MIN || !long_table) return 0;
  return long_table->GetLinkedLongId(-reference);
}

// Reads the current row of rows_ column by column. On failure position holds the column that could
// not be read, which ReadMaterial uses to name it in its report; out may then be partly filled.
int R3_LL::ReadMaterialRow(_R3_ONEMT* out, int* position) const {
  *out = _R3_ONEMT{};
  // The column names are fetched once and kept for later rows. Testing for exactly 14 also
  // rebuilds a list that was left incomplete.
  if (material_columns_.size() != 14) {
    material_columns_.clear();
    for (int p = 0; p <= 13; ++p) material_columns_.push_back(mcolumn(p));
  }
  for (int p = 0; p <= 13; ++p) {
    *position = p;
    const std::string& c = material_columns_[static_cast<std::size_t>(p)];
    bool ok = false;
    switch (p) {
      case 0: ok = rows_.get_int(c, &out->code); break;
      case 1: ok = rows_.get_int(c, &out->value1); break;
      case 2: ok = rows_.get_text(c, out->text2, sizeof out->text2); break;
      case 3: ok = rows_.get_text(c, out->name, sizeof out->name); break;
      case 4: ok = rows_.get_text(c, out->text4, sizeof out->text4); break;
      case 5: ok = rows_.get_int(c, &out->value5); break;
      case 6: ok = rows_.get_text(c, out->text6, sizeof out->text6); break;
      case 7: ok = rows_.get_double(c, &out->value7); break;
      case 8: ok = rows_.get_double(c, &out->value8); break;
      case 9: ok = rows_.get_double(c, &out->value9); break;
      case 10: ok = rows_.get_double(c, &out->value10); break;
      default: {
        // Texts 11..13 keep at most 254 characters.
        char* const field = p == 11 ? out->text11 : p == 12 ? out->text12 : out->text13;
        std::string text;
        ok = rows_.get_text(c, &text, 254);
        if (ok) catmem_copy(field, 256, text);
      }
    }
    if (!ok) return 0;
  }
  return 1;
}

// With use_cache 0 the cache is neither consulted nor filled. A code that is not found is not
// remembered, so asking for it again runs another statement.
int R3_LL::ReadMaterial(_R3_ONEMT* out, std::int32_t code, int use_cache) {
  if (use_cache && !cache.empty()) {
    const auto it = cache.find(code);
    if (it != cache.end()) {
      *out = it->second;
      return 1;
    }
  }
  if (!connected()) return 0;
  // A full cache evicts nothing: its entries go on being served, and further materials are read
  // from the database each time.
  const bool room_in_cache = cache.size() < kCacheLimit;
  *out = _R3_ONEMT{};
  // Where a code occurs more than once, the name order decides which row is used: the first by
  // MATNAME.
  const std::string sql =
      plat::c_format("SELECT * FROM %s WHERE COD = %d ORDER BY MATNAME ASC", table('m').c_str(), code);
  ++material_statements;
  if (!rows_.open(db_, sql)) {
    catmem_report(CATMEM_TXT_QUERY, sql.c_str());
    return 0;
  }
  if (rows_.count() <= 0) {
    rows_.close();
    return 0;
  }
  if (!rows_.first()) {
    rows_.close();
    catmem_report(CATMEM_TXT_NO_FIRST_ROW);
    return 0;
  }
  int position = 0;
  if (!ReadMaterialRow(out, &position)) {
    rows_.close();
    catmem_report(CATMEM_TXT_COLUMN_READ, table('m').c_str(), mcolumn(position).c_str());
    *out = _R3_ONEMT{};
    return 0;
  }
  rows_.close();
  if (use_cache && room_in_cache) cache[code] = *out;
  return 1;
}

// Works from a record already in hand, without a statement. The ids carry the record's own code
// here, not a long reference, so kind can be 1 or 2 but not the 4 that GetMaterialInfo gives.
int R3_LL::MaterialInfoFromRecord(DB_MATERIAL_INFO* out, const _R3_ONEMT& m) const {
  *out = DB_MATERIAL_INFO{};
  const std::int32_t reference = m.code;
  out->id = out->second_id = out->third_id = out->fourth_id = db_oid_of(reference);
  catmem_copy(out->name, sizeof out->name, m.name);
  catmem_copy(out->code, sizeof out->code, m.text2);
  out->value6 = m.value5;
  out->kind = IsCoverMaterial(m.code) ? 2 : 1;
  out->factor = m.value7;
  return 1;
}

// The ids keep the reference as it was asked for, not the resolved code, so a material reached
// through -7 can be asked for again as -7. On failure out holds that id and otherwise empty
// fields.
int R3_LL::GetMaterialInfo(DB_MATERIAL_INFO* out, std::int32_t reference) {
  *out = DB_MATERIAL_INFO{};
  out->id = db_oid_of(reference);
  const std::int32_t code = Resolve(reference);
  _R3_ONEMT m{};
  if (!ReadMaterial(&m, code, 1)) return 0;
  out->id = out->second_id = out->third_id = out->fourth_id = db_oid_of(reference);
  catmem_copy(out->name, sizeof out->name, m.name);
  catmem_copy(out->code, sizeof out->code, m.text2);
  out->value6 = m.value5;
  // The baluster test has to come first, since the next branch takes the remaining negative
  // references. So a reference to a long gives 4 or 2, and a plain code gives 2 if it is in
  // cover_codes, else 1.
  if (reference < 0 && long_table && long_table->IsBalusterRef(reference))
    out->kind = 4;
  else if (reference < 0 || IsCoverMaterial(code))
    out->kind = 2;
  else
    out->kind = 1;
  out->factor = m.value7;
  return 1;
}

// A negative reference is answered from the long link alone, without reading the material; a
// positive code is confirmed by reading its record.
int R3_LL::GetMaterialCode(std::int32_t* out, std::int32_t reference) {
  *out = 0;
  if (reference == 0) return 0;
  if (reference < 0) {
    *out = Resolve(reference);
    return *out != 0 ? 1 : 0;
  }
  _R3_ONEMT m{};
  if (!ReadMaterial(&m, reference, 1)) return 0;
  *out = m.code;
  return m.code != 0 ? 1 : 0;
}

int R3_LL::GetMaterialName(char out[256], std::int32_t reference) {
  out[0] = 0;
  if (reference < 0) return Resolve(reference) != 0 ? 1 : 0;
  _R3_ONEMT m{};
  if (reference == 0 || !ReadMaterial(&m, reference, 1)) return 0;
  catmem_copy(out, 256, m.name);
  return 1;
}

// color->id is input and output: its number is the material reference going in and the colour
// number coming out. With 12 obtained from value9, the id, the look and both texts carry 12; a
// value9 that catmem_whole rejects gives 0.
int R3_LL::GetColorInfo(DB_COLOR_INFO* color) {
  std::memset(&color->id.guid, 0, sizeof color->id.guid);
  const std::int32_t code = Resolve(db_oid_number(color->id));
  _R3_ONEMT m{};
  const auto ms = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  // The time is added to db_material_ms after a successful read, cache hits included; a failed
  // read leaves just the start time behind.
  furn_module_state.db_call_start_ms = ms();
  if (!ReadMaterial(&m, code, 1)) return 0;
  furn_module_state.db_call_end_ms = ms();
  furn_module_state.db_material_ms += furn_module_state.db_call_end_ms - furn_module_state.db_call_start_ms;
  std::int32_t number = 0;
  if (!catmem_whole(m.value9, &number)) number = 0;
  catmem_copy(color->name, sizeof color->name, plat::c_format("Цвет %d", number));
  catmem_copy(color->code, sizeof color->code, plat::c_format("Артикул %d", number));
  color->id = db_oid_of(number);
  // The in-memory catalogue numbers its colours by the library's looks.
  color->look = number;
  return 1;
}

// ---- The two material lists

int R3_LL::read_materials_into(const std::vector<std::int32_t>& codes, CatMaterialMap* map, bool singles_after_partial) {
  const std::string sql = plat::c_format("SELECT * FROM %s WHERE COD IN (%s) ORDER BY MATNAME ASC",
                                         table('m').c_str(), codes_list(codes).c_str());
  ++material_statements;
  if (rows_.open(db_, sql) && rows_.first()) {
    const std::int32_t n = rows_.count();
    bool complete = true;
    for (std::int32_t k = 0; k < n; ++k) {
      _R3_ONEMT m{};
      int position = 0;
      if (!ReadMaterialRow(&m, &position)) {
        complete = false;
        break;
      }
      map->put(m.code, m);
      if (k + 1 < n && !rows_.next()) {
        complete = false;
        break;
      }
    }
    rows_.close();
    if (complete) return 1;
    map->clear();
    if (!singles_after_partial) return 0;
  }
  rows_.close();
  // Single reads are stricter than the list statement. If code 9 of 5 and 9 is not in the table,
  // the list statement succeeds with one record, whereas this loop clears the map and returns 0.
  // The records also follow the order of codes here, not the name order.
  for (const std::int32_t code : codes) {
    _R3_ONEMT m{};
    if (!ReadMaterial(&m, code, 0)) {
      map->clear();
      return 0;
    }
    map->put(code, m);
  }
  return 1;
}

// Returns 1 when the rows were read, 0 when there is no first row, -1 when the statement could not
// be opened and -2 when reading broke off. After -2 the vectors may hold the rows read so far, so
// callers use them on 1 or on a result that is not negative.
int R3_LL::param_values(const std::string& sql, std::vector<std::int32_t>* values, std::vector<std::string>* texts) {
  values->clear();
  if (texts) texts->clear();
  if (!rows_.open(db_, sql)) return -1;
  if (!rows_.first()) {
    rows_.close();
    return 0;
  }
  const std::int32_t n = rows_.count();
  for (std::int32_t k = 0; k < n; ++k) {
    std::int32_t v = 0;
    std::string t;
    if (!rows_.get_int("VALUE", &v) || (texts && !rows_.get_text("TVALUE", &t, 255))) {
      rows_.close();
      return -2;
    }
    values->push_back(v);
    if (texts) texts->push_back(t);
    if (k + 1 < n && !rows_.next()) {
      rows_.close();
      return -2;
    }
  }
  rows_.close();
  return 1;
}

// Builds the cover list from parameter -18 and the long table's parameter ids, then the second
// list from parameter -22. Returns 1 when both stages went through; an empty cover list is
// accepted, an empty second list is not.
int R3_LL::QueryLongsByParam() {
  if (!connected()) return 0;
  cover_materials.clear();
  cover_map_exists = false;
  cover_codes.clear();
  const std::vector<std::int32_t> ids = long_table ? long_table->CollectCoverParamIds() : std::vector<std::int32_t>{};
  const std::string pts = table('s');
  std::string combined = plat::c_format("SELECT * FROM %s WHERE PARID IN (-18", pts.c_str());
  // Ids 31 and 40 give PARID IN (-18, 31, 40); with no ids the list still holds -18 and the
  // statement stays valid.
  for (const std::int32_t id : ids) combined += plat::c_format(", %d", id);
  combined += ") AND VALUE <> 0 ORDER BY TVALUE ASC";
  std::vector<std::int32_t> values;
  const int got = param_values(combined, &values, nullptr);
  if (got == 1) {
    cover_codes = values;
  } else {
    // Parameter -18 is retried alone when the combined statement could not be opened. The loop
    // over the ids runs after the other results too, appends what it finds and stops at the first
    // error, keeping the codes gathered so far.
    if (got == -1)
      if (param_values(plat::c_format("SELECT * FROM %s WHERE PARID = -18 AND VALUE <> 0 ORDER BY TVALUE ASC", pts.c_str()),
                       &values, nullptr) == 1)
        cover_codes = values;
    for (const std::int32_t id : ids) {
      const int one = param_values(
          plat::c_format("SELECT * FROM %s WHERE PARID = %d AND VALUE <> 0 ORDER BY TVALUE ASC", pts.c_str(), id),
          &values, nullptr);
      if (one < 0) break;
      cover_codes.insert(cover_codes.end(), values.begin(), values.end());
    }
  }
  if (!cover_codes.empty()) {
    cover_map_exists = true;
    // If the records cannot be read the codes stay, so IsCoverMaterial still answers, while
    // cover_map_exists says that there is no map to use. The second list is not queried in that
    // case.
    if (!read_materials_into(cover_codes, &cover_materials, false)) {
      cover_map_exists = false;
      return 0;
    }
  }

  second_materials.clear();
  second_codes.clear();
  if (param_values(plat::c_format("SELECT * FROM %s WHERE PARID = -22 AND VALUE <> 0 ORDER BY TVALUE ASC", pts.c_str()),
                   &values, nullptr) != 1) {
    return 0;
  }
  second_codes = values;
  // Here a broken list read may fall back to single reads. If those fail as well the codes go with
  // the map, unlike the cover codes above.
  if (!read_materials_into(second_codes, &second_materials, true)) {
    second_codes.clear();
    return 0;
  }
  return 1;
}
