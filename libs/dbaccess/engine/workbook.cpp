/*
 * Copies worksheets read through FreeXL into SQLite tables. The constructor opens the book and
 * keeps its handle and sheet count; the destructor closes it. For a sheet, load_sheet first reads
 * every cell into memory, then picks column names and types, creates the table and inserts the
 * rows. The helpers above the class turn cells into null, number or text, and two free functions
 * read the connection's extended properties.
 */
#include "libs/dbaccess/engine/workbook.h"

#include <freexl.h>
#include <sqlite3.h>

#include <vector>

#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/jetsql/functions.h"
#include "libs/dbaccess/jetsql/translator.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace dbx {
namespace {

// Folds ASCII letters only; the bytes of other UTF-8 letters pass unchanged, so Cyrillic names
// that differ in case stay different.
std::string sheet_fold(std::string_view text) {
  std::string v(text);
  for (char& c : v)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return v;
}

struct SheetCell {
  enum Kind { kNull, kNumber, kText } kind = kNull;
  double number = 0;
  std::string text;  // UTF-8
};

SheetCell sheet_cell(const void* handle, unsigned row, unsigned short col) {
  FreeXL_CellValue v;
  SheetCell c;
  // A cell that cannot be read counts as empty and does not stop the load.
  if (freexl_get_cell_value(handle, row, col, &v) != FREEXL_OK) return c;
  switch (v.type) {
    case FREEXL_CELL_INT: c.kind = SheetCell::kNumber, c.number = v.value.int_value; break;
    case FREEXL_CELL_DOUBLE: c.kind = SheetCell::kNumber, c.number = v.value.double_value; break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    // Dates and times arrive as text, so one of them is enough to make its whole column a text
    // column.
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
      c.kind = SheetCell::kText;
      c.text = v.value.text_value ? v.value.text_value : "";
      break;
    default: break;
  }
  return c;
}

// Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3", and 5.0 gives "5".
std::string sheet_number_text(double v) { return plat::c_format("%.15g", v); }

void sheet_exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  if (rc == SQLITE_OK) return;
  // Copied into a string before sqlite3_free releases the message.
  std::string text = error ? error : sqlite3_errstr(rc);
  sqlite3_free(error);
  raise_sqlite(rc, "Лист книги Excel не прочитан: " + plat::utf8_to_cp1251(text));
}

}  // namespace

bool is_excel_properties(std::string_view extended_properties) {
  // The space is part of the match: "Excel 8.0" passes, a bare "Excel" does not.
  return sheet_fold(extended_properties).starts_with("excel ");
}

bool excel_without_header(std::string_view properties) {
  std::string v = sheet_fold(properties);
  // With the spaces gone, "HDR = No" is found as well as "HDR=NO".
  std::erase(v, ' ');
  return v.find("hdr=no") != std::string::npos;
}

Workbook::Workbook(const std::string& path) {
  if (!plat::file_exists(path))
    raise(kErrFileNotFound, "Не удается найти книгу Excel '" + plat::utf8_to_cp1251(path) + "'");
  unsigned count = 0;
  if (freexl_open(path.c_str(), &handle_) != FREEXL_OK ||
      freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
    // The destructor does not run for a constructor that throws, so the handle is closed here.
    freexl_close(handle_);
    handle_ = nullptr;
    raise(E_FAIL, "Файл '" + plat::utf8_to_cp1251(path) + "' не является книгой Excel");
  }
  count_ = static_cast<int>(count);
}

Workbook::~Workbook() {
  if (handle_) freexl_close(handle_);
}

std::string Workbook::sheet_name(int sheet) const {
  const char* name = nullptr;
  if (freexl_get_worksheet_name(handle_, static_cast<unsigned short>(sheet), &name) != FREEXL_OK || !name)
    return "Sheet" + std::to_string(sheet + 1);
  return name;
}

void Workbook::load_sheet(sqlite3* db, std::string_view schema, std::string_view table, int sheet, bool header) const {
  unsigned rows = 0;
  unsigned short cols = 0;
  // Selecting comes first, because the dimensions and cell reads apply to the handle's active
  // sheet.
  if (freexl_select_active_worksheet(handle_, static_cast<unsigned short>(sheet)) != FREEXL_OK ||
      freexl_worksheet_dimensions(handle_, &rows, &cols) != FREEXL_OK)
    raise(E_FAIL, "Лист '" + plat::utf8_to_cp1251(sheet_name(sheet)) + "' книги Excel не прочитан");
  std::vector<std::vector<SheetCell>> cells(rows, std::vector<SheetCell>(cols));
  for (unsigned r = 0; r < rows; ++r)
    for (unsigned short c = 0; c < cols; ++c) cells[r][c] = sheet_cell(handle_, r, c);

  // An empty sheet keeps 0 here, so cells[0] is never touched without a row.
  const unsigned first = header && rows > 0 ? 1 : 0;
  std::vector<std::string> names;
  std::vector<bool> numeric(cols, true);
  for (unsigned short c = 0; c < cols; ++c) {
    std::string name = "F" + std::to_string(c + 1);
    if (first) {
      const SheetCell& h = cells[0][c];
      std::string given = h.kind == SheetCell::kText ? h.text : h.kind == SheetCell::kNumber ? sheet_number_text(h.number) : "";
      bool taken = false;
      for (const std::string& n : names) taken = taken || sheet_fold(n) == sheet_fold(given);
      // A blank or repeated heading keeps the positional name: "Name", "name" become "Name", "F2".
      if (!given.empty() && !taken) name = given;
    }
    names.push_back(name);
    // The heading is left out of the type test; a column with no values at all stays numeric.
    for (unsigned r = first; r < rows; ++r)
      if (cells[r][c].kind == SheetCell::kText) numeric[c] = false;
  }

  const std::string target = quote_name(schema) + "." + quote_name(table);
  std::string create = "CREATE TABLE " + target + " (";
  for (unsigned short c = 0; c < cols; ++c) {
    if (c) create += ", ";
    create += quote_name(names[c]) +
              (numeric[c] ? std::string(" DOUBLE") : std::string(" TEXT(255) COLLATE ") + kJetTextCollation);
  }
  // SQLite needs at least one column, so a sheet without any gets an empty table with F1.
  if (cols == 0) create += quote_name("F1") + " TEXT(255)";
  sheet_exec(db, create + ")");
  if (cols == 0) return;

  std::string insert = "INSERT INTO " + target + " VALUES (";
  for (unsigned short c = 0; c < cols; ++c) insert += c ? ",?" : "?";
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &st, nullptr);
  if (rc != SQLITE_OK) raise_sqlite(db, rc);
  for (unsigned r = first; r < rows && rc == SQLITE_OK; ++r) {
    for (unsigned short c = 0; c < cols; ++c) {
      const SheetCell& v = cells[r][c];
      // Bindings survive sqlite3_reset, so an empty cell must be bound as null or it would repeat
      // the previous row's value.
      if (v.kind == SheetCell::kNull)
        sqlite3_bind_null(st, c + 1);
      else if (numeric[c])
        sqlite3_bind_double(st, c + 1, v.number);
      else if (v.kind == SheetCell::kNumber)
        sqlite3_bind_text(st, c + 1, sheet_number_text(v.number).c_str(), -1, SQLITE_TRANSIENT);
      else
        sqlite3_bind_text(st, c + 1, v.text.c_str(), -1, SQLITE_TRANSIENT);
    }
    // The reset readies the statement for the next row; a failed step leaves its error code in rc,
    // which ends the loop.
    rc = sqlite3_step(st) == SQLITE_DONE ? sqlite3_reset(st) : sqlite3_errcode(db);
  }
  // Finalized before the raise, so a failed insert does not leak the statement.
  sqlite3_finalize(st);
  if (rc != SQLITE_OK) raise_sqlite(rc, "Лист книги Excel не прочитан");
}

}  // namespace dbx
