// What the SQL pane does without a window: the keywords it colours, the
// catalogue's tables and their kinds, the statement a table's double click
// puts, a run into the recordset grid, a table's columns, a schema rowset,
// binary fields to and from files, the provider properties of the ADO
// properties dialog and the schema browser's list. Texts are Windows-1251.
//
// Failures: database errors are shown by the library's own boxes and the
// operation returns 0; the pane's own messages go through ShowMessage.
// ShowSchema and AdoProperties raise plat::ComError for a value without text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "tesmar/core/adotypes.h"
#include "tesmar/core/db_grid.h"

namespace tesmar {

// The preferences of the group "Запросы SQL": off at every start.
struct SqlPreferences {
  bool allow_edit = false;     // "Разрешить редактировать"
  bool system_tables = false;  // "Системные таблицы"
};
SqlPreferences& sql_preferences();

// The 228 keywords, lower case, comma-separated.
const char* SqlKeywordList();
const std::vector<std::string>& SqlKeywords();

// A stretch of a text to colour: a keyword (a whole word, any letter case) or
// a string (between single or double quotes, to the line's end when open).
struct SqlSpan {
  int start, length;
  bool keyword;
};
std::vector<SqlSpan> ColourSql(std::string_view text);

// A table of the catalogue: its name and kind (0 TABLE, 1 VIEW, 2 LINK,
// 3 SYSTEM TABLE, 4 ACCESS TABLE, 5 any other).
struct tagADO_TABLE_TYPE {
  std::string name;
  int kind = 0;
};
int TableKindOf(std::string_view type);
// The catalogue's tables in its order; false when the catalogue does not open.
bool ReadTableKinds(const std::string& connection, std::vector<tagADO_TABLE_TYPE>& kinds);
// Those the table list shows: kinds 0 to 2, and 3 with system tables on.
std::vector<tagADO_TABLE_TYPE> ListedTables(const std::vector<tagADO_TABLE_TYPE>& kinds, bool system_tables);
// The statement a double click on a table puts into the editor (not run).
std::string SelectForTable(const std::vector<tagADO_TABLE_TYPE>& kinds, const std::string& name,
                           const std::string& connection);

// The run's time label: seconds with two decimals and "c".
std::string RunTimeLabel(std::uint32_t milliseconds);
// Runs a statement into the grid as the pane does (grid lines, links,
// switches, open, then row selection, the question before deleting and
// header sorting). The grid's Open result.
int RunIntoGrid(CAdoGridCtrl& grid, CADODataBase* db, const std::string& statement, bool editable);

// The columns of a table ("Имя", "Тип", "Размер", "Вн. тип"); 0 when the
// catalogue does not open.
int ShowTableColumns(CAdoGridCtrl& grid, const std::string& connection, const std::string& table,
                     const CAdoTypes& types);
// A schema rowset of the connection; 0 when the provider lacks it (the grid
// is left empty) or it has no rows.
int ShowSchema(CAdoGridCtrl& grid, CADODataBase* db, int schema);

// A file's bytes into the long binary field of a grid row's record (read
// only; an empty file writes nothing). 1 written, 0 not.
int InsertBlobFromFile(CAdoGridCtrl& grid, int row, int field, const std::string& utf8_path);
// The long binary field of a grid row's record: 1 with its bytes, 0 when it
// is empty ("Пустое поле!" said) or cannot be read.
int ReadBlob(CAdoGridCtrl& grid, int row, int field, std::string& bytes);
// Writes bytes to a file; "Невозможно открыть файл %s" when it cannot.
int WriteBlobFile(const std::string& utf8_path, const std::string& bytes);

// The rows of the ADO properties dialog: mode 1 the connection's, 3 the
// recordset's, 4 a field's (its attributes as "%X" into attributes).
struct PropertyRow {
  std::string number, name, value;
};
std::string PropertyCaption(int mode);
std::vector<PropertyRow> AdoProperties(int mode, CADODataBase* db, CADORecordset* rs, int field,
                                       std::string* attributes);

// The schema browser's lines: ADO's schema number and its text.
struct SchemaLine {
  int schema;
  std::string text;
};
const std::vector<SchemaLine>& SchemaLines();

}  // namespace tesmar
