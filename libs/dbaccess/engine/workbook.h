// Excel workbooks (".xls", read through libfreexl) as read-only tables: each
// worksheet becomes a table of its name. With a header row the first row's
// texts name the columns; without one they are F1, F2... A column holding
// only numbers is DOUBLE, any other a text (numbers written as "%.15g").
// Dates and times keep libfreexl's texts ("YYYY-MM-DD HH:MM:SS").
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace dbx {

// Whether an "Extended Properties" value names an Excel workbook ("Excel 5.0",
// "Excel 8.0", ...), and whether its options say the first row is data
// ("HDR=NO").
bool is_excel_properties(std::string_view extended_properties);
bool excel_without_header(std::string_view properties);

// Makes tables in a schema of db from the workbook at path (UTF-8). table_of
// gives each sheet's table name (UTF-8), or nothing to leave the sheet out.
// Raises kErrFileNotFound for a missing file and E_FAIL for one that is no
// workbook. Returns the number of tables made.
template <class F>
int load_workbook(sqlite3* db, std::string_view schema, const std::string& path, bool header, F&& table_of);

// The sheet-by-sheet work behind load_workbook.
class Workbook {
 public:
  explicit Workbook(const std::string& path);  // raises as above
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  int sheet_count() const { return count_; }
  std::string sheet_name(int sheet) const;
  // Makes the table of a sheet in schema.table (both UTF-8) and fills it.
  void load_sheet(sqlite3* db, std::string_view schema, std::string_view table, int sheet, bool header) const;

 private:
  const void* handle_ = nullptr;
  int count_ = 0;
};

template <class F>
int load_workbook(sqlite3* db, std::string_view schema, const std::string& path, bool header, F&& table_of) {
  Workbook book(path);
  int made = 0;
  for (int s = 0; s < book.sheet_count(); ++s) {
    const std::optional<std::string> table = table_of(book.sheet_name(s));
    if (!table) continue;
    book.load_sheet(db, schema, *table, s, header);
    ++made;
  }
  return made;
}

}  // namespace dbx
