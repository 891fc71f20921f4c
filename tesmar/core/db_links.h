// Linked tables: the four kinds of source a link reads (an Access database, a
// dBase IV file, an Excel workbook, an SQL Server database file), how each
// lists its tables and the arguments of the link it makes. Texts are
// Windows-1251.
#pragma once

#include <string>
#include <vector>

class CADOXCatalog;
class CADOXTable;

namespace tesmar {

enum LinkKind : int { kLinkNone = -1, kLinkAccess = 1, kLinkDbase = 2, kLinkExcel = 3, kLinkSqlServer = 4 };

// The file dialog's filter; a kind is its type's position.
const char* LinkFileFilter();

// The kind of a chosen file: the one its extension names (".mdb", ".dbf",
// ".xls", ".mdf", any letter case), else the position of the dialog's type.
int LinkKindOf(const std::string& path, int filter_index);

// The connection that lists the source's tables; empty for dBase, whose list
// is the file's stem alone.
std::string LinkListConnection(int kind, const std::string& path);

// The source's tables as the dialog offers them: every catalog entry but
// those beginning with "MSys" (exact case). A source that does not open
// gives none (the library has said why).
std::vector<std::string> LinkSourceTables(int kind, const std::string& path);

// The link's data source and provider string; null when the kind has none.
struct LinkArguments {
  std::string data_source, provider;
  bool has_source = false, has_provider = false;
};
LinkArguments LinkArgumentsOf(int kind, const std::string& path);

// Makes the link in the catalog under link_name. The new table (destroyed by
// the caller with Destroy(1)), or null: a kind outside 1..4 links nothing, a
// refused link leaves the catalog as it was.
CADOXTable* MakeLink(CADOXCatalog* catalog, int kind, const std::string& source_path, const std::string& source_table,
                     const std::string& link_name);

}  // namespace tesmar
