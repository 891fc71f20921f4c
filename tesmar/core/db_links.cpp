/*
 * Takes a chosen file through to a linked table. LinkKindOf picks a kind number from the path, and
 * that number steers the rest: LinkListConnection and LinkSourceTables find the tables to offer,
 * and MakeLink creates the link with the arguments LinkArgumentsOf builds. No state is kept
 * between calls, so the caller carries the kind and the path from step to step.
 */
#include "tesmar/core/db_links.h"

#include "dabrix/CADOXCatalog.h"
#include "dabrix/CADOXTable.h"
#include "platform/files/paths.h"
#include "platform/libraries/export.h"
#include "platform/text/codepage.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/db_grid.h"

namespace tesmar {

const char* LinkFileFilter() {
  return "Файлы Access (*.mdb)|*.mdb|Файлы dBase IV (dbf)|*.dbf|Файлы Excel (xls)|*.xls|Файлы MS SQL (mdf)|*.mdf||";
}

namespace {

std::string stem_of(const std::string& path) {
  return plat::path_without_extension(plat::path_file_name(path));
}

}  // namespace

int LinkKindOf(const std::string& path, int filter_index) {
  // The order mirrors LinkKind and the types in LinkFileFilter, because index k stands for kind k
  // + 1: "base.XLS" matches at k = 2 and gives 3, whatever filter was selected.
  static const char* const kExtensions[] = {".mdb", ".dbf", ".xls", ".mdf"};
  const std::string_view ext = plat::path_extension(path);
  for (int k = 0; k < 4; ++k)
    if (plat::cp1251_equal_nocase(ext, kExtensions[k])) return k + 1;
  return filter_index >= 1 && filter_index <= 4 ? filter_index : kLinkNone;
}

std::string LinkListConnection(int kind, const std::string& path) {
  switch (kind) {
    case kLinkAccess: return JetConnection(path);
    case kLinkExcel: return JetConnection(path) + ";Extended Properties=Excel 8.0;";
    case kLinkSqlServer:
      return "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=" +
             dabrix_quoted(ado().VDB_QuoteValue, stem_of(path)).value_or(stem_of(path));
    default: return {};
  }
}

std::vector<std::string> LinkSourceTables(int kind, const std::string& path) {
  // A dBase file is a single table, so no catalog is opened: "orders.dbf" offers just "orders".
  if (kind == kLinkDbase) return {stem_of(path)};
  std::vector<std::string> names;
  if (kind != kLinkAccess && kind != kLinkExcel && kind != kLinkSqlServer) return names;
  plat::Owned<CADOXCatalog> catalog(ado().NewADOX_Catalog());
  if (!catalog || !catalog->Open(LinkListConnection(kind, path).c_str())) return names;
  const int count = catalog->GetTableCount();
  for (int i = 0; i < count; ++i) {
    std::string name = ValueText(catalog->GetTableName(i));
    if (name.rfind("MSys", 0) != 0) names.push_back(std::move(name));
  }
  return names;
}

LinkArguments LinkArgumentsOf(int kind, const std::string& path) {
  LinkArguments a;
  switch (kind) {
    case kLinkAccess: a.data_source = path, a.has_source = true; break;
    case kLinkDbase:
      // The folder plays the database here and the file's stem is the table in it, which pairs
      // with the name LinkSourceTables returns.
      a.data_source = plat::path_folder(path), a.has_source = true;
      a.provider = "dBase IV;HDR=NO;IMEX=2;", a.has_provider = true;
      break;
    case kLinkExcel:
      a.data_source = path, a.has_source = true;
      a.provider = "Excel 5.0;HDR=NO;IMEX=2;", a.has_provider = true;
      break;
    case kLinkSqlServer:
      a.provider = "ODBC;Driver={SQL Server};Server=(local);Database=Northwind;Trusted_Connection=Yes;";
      a.has_provider = true;
      break;
    default: break;
  }
  return a;
}

CADOXTable* MakeLink(CADOXCatalog* catalog, int kind, const std::string& source_path, const std::string& source_table,
                     const std::string& link_name) {
  if (!catalog || kind < kLinkAccess || kind > kLinkSqlServer) return nullptr;
  // Owned destroys the table on each early return; only release() at the end hands it to the
  // caller.
  plat::Owned<CADOXTable> table(ado().NewADOX_TableI(catalog, -1));
  if (!table || !table->Create(link_name.c_str())) return nullptr;
  const LinkArguments a = LinkArgumentsOf(kind, source_path);
  if (!table->CreateLink(a.has_source ? a.data_source.c_str() : nullptr, source_table.c_str(),
                         a.has_provider ? a.provider.c_str() : nullptr))
    return nullptr;
  return table.release();
}

}  // namespace tesmar
