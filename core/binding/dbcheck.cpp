/*
 * Answers questions about tables and columns by opening a catalogue or record file, comparing
 * names one by one and closing it again. The database checks go through db_catalog_open and
 * table_named to column_result; the record file checks first collect all field names with fields.
 * Positions are returned plus 2, which keeps 0 and 1 free for the plain answers. The factories are
 * read from dbb, so without a bound library the catalogue checks answer 0.
 */
#include "core/binding/dbcheck.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/app/product.h"
#include "core/binding/dbbind.h"
#include "core/files/filetest.h"
#include "core/msg/txt.h"
#include "core/records/rcd.h"
#include "core/text/textutil.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "dabrix/CADOXCatalog.h"
#include "dabrix/CADOXTable.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"

namespace db_check {

constexpr int kConnection = 13707, kDbaseFolder = 13708;

// A value that cannot be turned into text gives an empty string, which then simply fails to match
// a real name.
std::string text_of(const plat::Variant& v) {
  const auto t = v.to_text();
  return t.ok() ? plat::utf16_to_cp1251(t.value) : std::string();
}

bool same(const std::string& a, const char* b, bool match_case) {
  return match_case ? a == b : text_cmp_nocase(a.c_str(), b) == 0;
}

// The table of that name on the catalogue (null none); Destroy(1) it.
CADOXTable* table_named(CADOXCatalog* catalog, const char* name, bool match_case) {
  // This factory is an optional export and can be null although the library was bound
  // successfully.
  if (!dbb.NewADOX_TableI) return nullptr;
  const int n = catalog->GetTableCount();
  for (int i = 0; i < n; ++i) {
    if (!same(text_of(catalog->GetTableName(i)), name, match_case)) continue;
    return dbb.NewADOX_TableI(catalog, i);
  }
  return nullptr;
}

int column_result(CADOXTable* table, const char* column, bool match_case) {
  // A null or empty column name means that only the table was asked for. The answer 1 is the same
  // as for an absent column; a column at position 0 gives 2, at position 3 gives 5.
  if (!column || !*column) return 1;
  const int n = table->GetCountColumns();
  for (int k = 0; k < n; ++k)
    if (same(text_of(table->GetColumnName(k)), column, match_case)) return k + 2;
  return 1;
}

int find(CADOXCatalog* catalog, const char* table, const char* column, bool match_case) {
  CADOXTable* t = table_named(catalog, table, match_case);
  if (!t) return 0;
  const int r = column_result(t, column, match_case);
  // The table object belongs to this function and is destroyed on the way out, whether or not the
  // column was found.
  t->Destroy(1);
  return r;
}

}  // namespace db_check

int db_catalog_open(const char* connection, const char* file, CADOXCatalog** out) {
  *out = nullptr;
  // The file is tested before a catalogue is made, so a missing file costs no connection attempt.
  if (!dbb.NewADOX_Catalog || (file && !file_exists(file, 0))) return 0;
  CADOXCatalog* c = dbb.NewADOX_Catalog();
  if (!c) return 0;
  // Must come before Open, so that a failed open stays silent as the checks promise.
  c->SetShowErrors(0);
  if (!c->Open(connection)) {
    c->Destroy(1);
    return 0;
  }
  *out = c;
  return 1;
}

int db_find_table_column(int mode, const char* path, const char* table, const char* column) {
  if (!dbb.NewADOX_Catalog || !table || !*table || !path) return 0;
  // Copied into a string at once, since the next txt_load reuses the shared buffer.
  std::string connection = std::string(txt_load(db_check::kConnection)) + path;
  std::string file = path;
  if (mode == 0) {
    connection += txt_load(db_check::kDbaseFolder);
    // For a dBase folder the file to test is the table's own: path "data/base" and table "T" give
    // "data/base/T.dbf", while the connection names the folder only.
    if (!file.empty() && file.back() != '/' && file.back() != '\\') file += '/';
    file += std::string(table) + ".dbf";
  }
  CADOXCatalog* c = nullptr;
  if (!db_catalog_open(connection.c_str(), file.c_str(), &c)) return 0;
  const int r = db_check::find(c, table, column, false);
  c->Destroy(1);
  return r;
}

int db_table_check(int flag, const char* table, const char* column) {
  char name[260] = "";
  // Without a configured name the answer is 0, the same as for a missing table.
  if (!app_product_info(flag ? 12 : 13, name) || !name[0]) return 0;
  return db_find_table_column(1, (plat::program_folder() + name).c_str(), table, column);
}

int db_catalog_find_table_column(CADOXCatalog* catalog, const char* table, const char* column) {
  return catalog && table ? db_check::find(catalog, table, column, true) : 0;
}

int db_check_columns(CADOXCatalog* catalog, const char* table, const char* const* columns, int count) {
  CADOXTable* t = catalog && table ? db_check::table_named(catalog, table, false) : nullptr;
  if (!t) return 0;
  int r = 1;
  // Ends at the first missing column: if columns[0] is there and columns[1] is not, the result is
  // 3. With a count of 0 the answer is 1 as soon as the table exists. A null or empty entry counts
  // as missing.
  for (int i = 0; i < count && r == 1; ++i)
    if (db_check::column_result(t, columns[i], false) == 1) r = i + 2;
  t->Destroy(1);
  return r;
}

namespace db_check {

// The record file's field names (upper or lower case as stored); -1 cannot
// open, 0 missing.
int fields(const char* path, std::vector<std::string>* out) {
  if (!path || !file_exists(path, 0)) return 0;
  RCD h{};
  if (!rcd_open(&h, nullptr, path, nullptr, 1)) return -1;
  for (int i = 0; i < rcd_field_count(&h); ++i) {
    RCD_FIELD f{};
    // The length is bounded by the array's size, so a name that fills it without a terminator is
    // still read correctly.
    if (rcd_field_info(&h, i, &f)) out->emplace_back(f.name, strnlen(f.name, sizeof f.name));
  }
  rcd_close(&h);
  return 1;
}

}  // namespace db_check

int rcd_check_fields(const char* path, int count, const char* const* names) {
  std::vector<std::string> have;
  const int r = db_check::fields(path, &have);
  // 0 and -1 pass through unchanged; only an opened file goes on to the comparison.
  if (r <= 0) return r;
  for (int i = 0; i < count; ++i) {
    bool found = false;
    for (const std::string& f : have) found = found || text_cmp_nocase(f.c_str(), names[i]) == 0;
    if (!found) return i + 2;
  }
  return 1;
}

int rcd_field_position(const char* path, const char* name) {
  std::vector<std::string> have;
  const int r = db_check::fields(path, &have);
  if (r <= 0) return r;
  // Here 1 means absent, so the field at index 0 gives 2 and the one at index 2 gives 4.
  for (std::size_t i = 0; i < have.size(); ++i)
    if (text_cmp_nocase(have[i].c_str(), name) == 0) return static_cast<int>(i) + 2;
  return 1;
}

void db_objects_release(CADORecordset** recordset, CADODataBase** database) {
  // The recordset goes before the database, so it is closed while its connection can still be
  // open. The cleared pointers make a second call do nothing.
  if (recordset && *recordset) {
    if ((*recordset)->IsOpen()) (*recordset)->Close();
    (*recordset)->Destroy(1);
    *recordset = nullptr;
  }
  if (database && *database) {
    if ((*database)->IsOpen()) (*database)->Close();
    (*database)->Destroy(1);
    *database = nullptr;
  }
}
