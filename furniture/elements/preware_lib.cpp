/*
 * Loads the prepared-part libraries from two database tables into memory and answers look-ups by
 * index, name or key. QueryParams reads the stored current keys, then the libraries, then each
 * library's parts, and turns the keys into indexes last, when the lists are complete. Every query
 * runs through app_main_db_request on one shared recordset, so rows_of copies its rows out before
 * the next statement. MapReference resolves a packed reference against the loaded lists, and one
 * held instance serves the program between PrewareLibStart and PrewareLibRelease.
 */
#include "furniture/elements/preware_lib.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/text/resfield.h"
#include "furniture/options/options_db.h"
#include "platform/text/codepage.h"

namespace preware_work {

constexpr int kTableNames = 13989;

// The value goes into number for rows of table 0 and into text for rows of table 1; the other
// member keeps its default.
struct Row {
  std::int32_t key2 = 0;
  std::int32_t code = 0;
  double number = 0;
  std::string text;
};

std::string table_name(int field) {
  const char* t = txt_res_field(kTableNames, field);
  return t ? t : "";
}

// The rows of "Key1 = a AND <column> = b" ordered by `order`, each with its
// Key2, ParCode and ParValue (a number, or a text). False when the statement
// cannot run or a row does not read.
bool rows_of(int table, const char* column, std::int32_t a, std::int32_t b, const char* order, std::vector<Row>* out) {
  out->clear();
  const std::string name = db_name(table_name(table));
  if (name.empty()) return false;
  // The column and order texts are joined into the statement as they are, so callers must pass
  // fixed names; the two keys are bound as values.
  const std::string statement =
      "SELECT * FROM " + name + " WHERE Key1 = ? AND " + column + " = ? ORDER BY " + order + " ASC";
  if (!app_main_db_request(statement, {a, b})) return false;
  CADORecordset* rs = furn_options_rs();
  for (; !rs->IsEOF(); rs->MoveNext()) {
    Row r;
    if (!rs_get_int_or_zero(rs, "Key2", &r.key2) || !rs_get_int_or_zero(rs, "ParCode", &r.code)) return false;
    if (table == 0) {
      if (!rs_get_double_or_zero(rs, "ParValue", &r.number)) return false;
    } else {
      if (rs_field_index(rs, "ParValue", nullptr) < 0) return false;
      r.text = rs_field_text(rs, "ParValue");
    }
    out->push_back(std::move(r));
  }
  return true;
}

// Keys are stored as doubles and cut towards zero, so 17.9 gives 17. The value must fit a 32-bit
// integer.
std::int32_t key_of(double value) { return static_cast<std::int32_t>(std::trunc(value)); }

// The current key stored under the code, or -1.
std::int32_t current_key(std::int32_t code) {
  // With several rows the smallest value wins because of the ordering. A failed query gives -1
  // just like a missing row, so it does not stop QueryParams.
  std::vector<Row> rows;
  return rows_of(0, "ParCode", 1, code, "ParValue", &rows) && !rows.empty() ? key_of(rows[0].number) : -1;
}

// The parts of one library with their names and second texts; false when
// a query fails or gives too few rows.
bool load_parts(_PREWARELIB* lib) {
  std::vector<Row> rows;
  if (!rows_of(0, "Key2", 5, lib->key, "ParValue", &rows) || rows.empty()) return false;
  lib->parts.assign(rows.size(), _PREWAREDETAIL{});
  for (std::size_t j = 0; j < rows.size(); ++j) lib->parts[j].key = key_of(rows[j].number);
  // Texts are matched to parts by key, not by position: a row with ParCode 20 goes to the part
  // with key 20 wherever that stands. A row without a part is skipped.
  for (const std::int32_t kind : {3, 4}) {
    if (!rows_of(1, "Key2", kind, lib->key, "ParCode", &rows) || rows.size() < lib->parts.size()) return false;
    for (std::size_t j = 0; j < lib->parts.size(); ++j) {
      auto part = std::find_if(lib->parts.begin(), lib->parts.end(),
                               [&](const _PREWAREDETAIL& p) { return p.key == rows[j].code; });
      if (part == lib->parts.end()) continue;
      (kind == 3 ? part->name : part->second) = rows[j].text;
    }
  }
  return true;
}

// The target must hold 256 bytes; longer text is cut to 255 and a closing zero.
void copy_text(char* out, const std::string& text) { std::snprintf(out, 256, "%s", text.c_str()); }

}  // namespace preware_work

int app_main_db_request(const std::string& statement, const std::vector<DB_VALUE>& values) {
  CADODataBase* db = furn_options_db();
  CADORecordset* rs = furn_options_rs();
  if (!db || !rs) return 0;
  rs->SetShowErrors(0);
  return db_open_rows(rs, db, statement.c_str(), values);
}

int PrewareLib::Init() {
  using namespace preware_work;
  for (int table = 0; table < 2; ++table) {
    const std::string name = db_name(table_name(table));
    // The result is ignored: Init also succeeds when a table cannot be opened.
    if (!name.empty()) app_main_db_request("SELECT * FROM " + name, {});
  }
  libraries_ = std::make_unique<std::vector<_PREWARELIB>>();
  current_library_ = current_part_ = -1;
  state_ = 0;
  return 1;
}

void PrewareLib::Clear() {
  // The list itself stays, only emptied. Pointers handed out by Library and LibraryName are
  // invalid from here on.
  if (libraries_) libraries_->clear();
  current_library_ = current_part_ = -1;
}

void PrewareLib::Destroy() {
  Clear();
  libraries_.reset();
}

int PrewareLib::QueryParams() {
  using namespace preware_work;
  Clear();
  if (!libraries_) libraries_ = std::make_unique<std::vector<_PREWARELIB>>();
  const std::int32_t library_key = current_key(1), part_key = current_key(2);
  std::vector<_PREWARELIB>& libs = *libraries_;
  // Each failure after this point goes through here, so a half-loaded list is never left behind.
  auto fail = [this] {
    Clear();
    return 0;
  };
  std::vector<Row> rows;
  // The rows of the first text define which libraries exist, one a row in Key2 order.
  if (!rows_of(1, "ParCode", 2, 1, "Key2", &rows) || rows.empty()) return fail();
  libs.assign(rows.size(), _PREWARELIB{});
  for (std::size_t i = 0; i < rows.size(); ++i) {
    libs[i].key = rows[i].key2;
    libs[i].name = rows[i].text;
  }
  for (const std::int32_t code : {2, 3}) {
    if (!rows_of(1, "ParCode", 2, code, "Key2", &rows) || rows.empty()) return fail();
    // The other two texts are matched by position, which relies on each query returning the same
    // keys in Key2 order: for keys 3, 5, 8 the second row must belong to 5. The min keeps surplus
    // rows from writing past the list.
    for (std::size_t i = 0; i < std::min(rows.size(), libs.size()); ++i)
      (code == 2 ? libs[i].second : libs[i].third) = rows[i].text;
  }
  for (_PREWARELIB& lib : libs)
    if (!load_parts(&lib)) return fail();
  // A stored key that matches no library leaves both current indexes at -1, and the load still
  // succeeds.
  for (std::size_t i = 0; i < libs.size(); ++i) {
    if (libs[i].key != library_key) continue;
    current_library_ = static_cast<int>(i);
    current_part_ = FindPart(current_library_, part_key);
    break;
  }
  return 1;
}

int PrewareLib::SetCurrentLibrary(int index) {
  // With three libraries, 3 is refused and -7 is stored as -1. The current part is not changed.
  if (index >= LibraryCount()) return 0;
  current_library_ = index < 0 ? -1 : index;
  return 1;
}

const _PREWARELIB* PrewareLib::Library(int index) const {
  return index >= 0 && index < LibraryCount() ? &(*libraries_)[static_cast<std::size_t>(index)] : nullptr;
}

int PrewareLib::FindLibrary(const char* name) const {
  // A null name is looked up as an empty one.
  const std::string_view wanted = name ? name : "";
  for (int i = 0; i < LibraryCount(); ++i)
    if (plat::cp1251_equal_nocase((*libraries_)[static_cast<std::size_t>(i)].name, wanted)) return i;
  return -1;
}

int PrewareLib::FindPart(int library, std::int32_t key) const {
  // An index of -1 is allowed and gives -1, which MapReference relies on when the library name is
  // unknown.
  const _PREWARELIB* lib = Library(library);
  if (!lib) return -1;
  for (std::size_t j = 0; j < lib->parts.size(); ++j)
    if (lib->parts[j].key == key) return static_cast<int>(j);
  return -1;
}

const char* PrewareLib::LibraryName(int index) const {
  const _PREWARELIB* lib = Library(index);
  return lib ? lib->name.c_str() : "?";
}

const char* PrewareLib::LibraryThirdText(int index) const {
  const _PREWARELIB* lib = Library(index);
  return lib ? lib->third.c_str() : "?";
}

int PrewareLib::MapReference(PREWARE_REFERENCE* out, std::string_view packed) const {
  std::memset(out, 0, sizeof *out);
  out->library_index = out->part_index = -1;
  // For example byte 1, "Oak", 0, "1", 0, "7", 0, "2", 0, "12", 0, byte 1 gives library name Oak,
  // library key 7 and part key 12.
  if (packed.empty() || packed[0] != '\1') return 0;
  std::size_t at = 1;
  // The next zero-terminated text; false when the text runs out first.
  auto next = [&](std::string* text) {
    const std::size_t end = packed.find('\0', at);
    if (end == std::string_view::npos) return false;
    *text = std::string(packed.substr(at, end - at));
    at = end + 1;
    return true;
  };
  std::string library;
  if (!next(&library)) return 0;
  preware_work::copy_text(out->library_name, library.substr(0, 255));
  // The pairs end at the closing byte 1, at the end of the text or at an unknown code. A pair cut
  // off in the middle gives 0, with the fields read so far left set.
  while (at < packed.size() && packed[at] != '\1') {
    std::string code, value;
    if (!next(&code) || !next(&value)) return 0;
    const long number = std::strtol(value.c_str(), nullptr, 10);
    if (code == "1") out->library_key = static_cast<std::int32_t>(number);
    else if (code == "2") out->part_key = static_cast<std::int32_t>(number);
    else break;
  }
  // Only the name selects the library; the stored library key is recorded but not compared.
  out->library_index = FindLibrary(library.c_str());
  // The part by its own key (not the library's).
  out->part_index = FindPart(out->library_index, out->part_key);
  // The part's name comes from the loaded library, so it stays empty when the part is not found;
  // the result is still 1.
  if (out->library_index >= 0 && out->part_index >= 0) {
    const int library_index = out->library_index, part_index = out->part_index;
    preware_work::copy_text(out->part_name, Library(library_index)->parts[static_cast<std::size_t>(part_index)].name.substr(0, 255));
  }
  return 1;
}

std::unique_ptr<PrewareLib> PrewareLibCreate() {
  auto lib = std::make_unique<PrewareLib>();
  lib->Init();
  return lib;
}

namespace {

std::unique_ptr<PrewareLib>& held() {
  static std::unique_ptr<PrewareLib> lib;
  return lib;
}

}  // namespace

PrewareLib* furn_preware_lib() { return held().get(); }

void PrewareLibStart() {
  held() = PrewareLibCreate();
  // The result is ignored: after a failed load the object exists but holds no libraries.
  held()->QueryParams();
}

void PrewareLibRelease() {
  if (held()) held()->Destroy();
  held().reset();
}
