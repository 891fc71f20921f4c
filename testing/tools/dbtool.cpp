// dbtool: makes and reads databases for tests, through the database library
// as the programs bind it (libDabrix.so of the program folder).
//
//   dbtool make DB.mdb SCRIPT.sql        a new database (and its folder); the script's statements
//                                        (each ended by ';' at a line's end) run in order
//   dbtool run DB.mdb SCRIPT.sql         the script's statements on an existing database
//   dbtool link DB.mdb NAME SOURCE.mdb REMOTE
//                                        a linked table NAME of SOURCE's table REMOTE
//   dbtool A + B ...                     commands A, B ... in order, up to the first failure
//   dbtool dump DB.mdb                   every table by name: a link's source and
//                                        remote table; a table's columns and rows
//                                        sorted by its first column, NULL shown
//
// Paths and texts on the command line are UTF-8 and reach the library as
// Windows-1251; the dump is written in Windows-1251, as the programs write
// their files. Exit code 0 on success, 1 on a failure (said on standard
// error), 2 for a wrong command line.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "dabrix/CADOXCatalog.h"
#include "dabrix/CADOXTable.h"
#include "dabrix/dabrix.h"
#include "platform/files/paths.h"
#include "platform/libraries/dynlib.h"
#include "platform/text/codepage.h"
#include "platform/types/comerror.h"

namespace {

struct Library {
  plat::DynLib lib = plat::DynLib::load("Dabrix.dll");
  NewADO_DatabaseFn NewADO_Database = lib.function<NewADO_DatabaseFn>("NewADO_Database");
  NewADO_RecordsetFn NewADO_Recordset = lib.function<NewADO_RecordsetFn>("NewADO_Recordset");
  NewADOX_CatalogFn NewADOX_Catalog = lib.function<NewADOX_CatalogFn>("NewADOX_Catalog");
  NewADOX_TableIFn NewADOX_TableI = lib.function<NewADOX_TableIFn>("NewADOX_TableI");
  VErrHandleFn (*VSetErrHandle)(VErrHandleFn) = lib.function<VSetErrHandleFn>("VSetErrHandle");
  VDB_QuoteFn VDB_QuoteName = lib.function<VDB_QuoteFn>("VDB_QuoteName");
  VDB_QuoteFn VDB_QuoteValue = lib.function<VDB_QuoteFn>("VDB_QuoteValue");
};

std::string g_errors;  // the library's reports of the command

void on_error(const char* report) { g_errors += report ? report : ""; }

int fail(const std::string& what) {
  std::fprintf(stderr, "dbtool: %s\n%s", plat::cp1251_to_utf8(what).c_str(), plat::cp1251_to_utf8(g_errors).c_str());
  return 1;
}

std::string text_of(const plat::Variant& v) {
  if (v.is_null()) return "NULL";
  const auto text = v.to_text();
  return text ? plat::utf16_to_cp1251(text.value) : "?";
}

std::string connection(const Library& l, const std::string& path) {
  return dabrix_jet_connection(l.VDB_QuoteValue, path);
}

// The script's statements (each ended by ';' at a line's end) on an existing database.
int run_script(const Library& l, const std::string& db_path, const std::string& script_path) {
  std::ifstream in(plat::cp1251_to_utf8(script_path), std::ios::binary);
  if (!in) return fail("no script " + script_path);
  std::stringstream text;
  text << in.rdbuf();
  CADODataBase* db = l.NewADO_Database();
  if (!db->Open(connection(l, db_path).c_str(), "", "")) {
    db->Destroy(1);
    return fail("cannot open " + db_path);
  }
  int code = 0;
  std::string statement, line;
  while (code == 0 && std::getline(text, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (statement.empty() && (line.empty() || line.rfind("--", 0) == 0)) continue;
    statement += (statement.empty() ? "" : "\n") + line;
    if (statement.back() != ';') continue;
    statement.pop_back();
    const std::string sql = plat::utf8_to_cp1251(statement);
    if (!db->Execute(sql.c_str())) code = fail("statement failed: " + sql);
    statement.clear();
  }
  db->Close();
  db->Destroy(1);
  return code;
}

int make(const Library& l, const std::string& db_path, const std::string& script_path) {
  if (!std::ifstream(plat::cp1251_to_utf8(script_path), std::ios::binary)) return fail("no script " + script_path);
  plat::make_folders(plat::path_folder(plat::path_to_native(plat::cp1251_to_utf8(db_path))));
  CADOXCatalog* catalog = l.NewADOX_Catalog();
  const bool made = catalog->CreateDatabase(connection(l, db_path).c_str()) != 0;
  catalog->Destroy(1);
  if (!made) return fail("cannot make " + db_path);
  return run_script(l, db_path, script_path);
}

int link(const Library& l, const std::string& db_path, const std::string& name, const std::string& source,
         const std::string& remote) {
  CADOXCatalog* catalog = l.NewADOX_Catalog();
  int code = 0;
  if (!catalog->Open(connection(l, db_path).c_str())) {
    code = fail("cannot open " + db_path);
  } else {
    CADOXTable* table = l.NewADOX_TableI(catalog, -1);
    if (!table->Create(name.c_str()) || !table->SetParent(catalog) ||
        !table->CreateLink(source.c_str(), remote.c_str(), nullptr))
      code = fail("cannot link " + name + " to " + source);
    table->Destroy(1);
  }
  catalog->Destroy(1);
  return code;
}

int dump(const Library& l, const std::string& db_path) {
  CADOXCatalog* catalog = l.NewADOX_Catalog();
  if (!catalog->Open(connection(l, db_path).c_str())) {
    catalog->Destroy(1);
    return fail("cannot open " + db_path);
  }
  struct Table {
    std::string name, type, first_column, link;
  };
  std::vector<Table> tables;
  const int n = catalog->GetTableCount();
  for (int i = 0; i < n; ++i) {
    CADOXTable* t = l.NewADOX_TableI(catalog, i);
    plat::Variant type, source, remote;
    t->GetTableType(&type);
    Table entry{text_of(t->GetTableName()), text_of(type), "", ""};
    if (entry.type == "LINK") {
      t->GetTableValueProp("Jet OLEDB:Link Datasource", &source);
      t->GetTableValueProp("Jet OLEDB:Remote Table Name", &remote);
      entry.link = text_of(source) + " (" + text_of(remote) + ")";
    } else if (entry.type == "TABLE" && t->GetCountColumns() > 0) {
      try {
        entry.first_column = text_of(t->GetColumnName(0));
      } catch (const plat::ComError&) {
      }
    }
    t->Destroy(1);
    if (entry.type == "TABLE" || entry.type == "LINK") tables.push_back(entry);
  }
  catalog->Destroy(1);
  std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.name < b.name; });

  CADODataBase* db = l.NewADO_Database();
  if (!db->Open(connection(l, db_path).c_str(), "", "")) {
    db->Destroy(1);
    return fail("cannot open " + db_path);
  }
  std::string out;
  int code = 0;
  for (const Table& t : tables) {
    if (t.type == "LINK") {
      out += "link " + t.name + " -> " + t.link + "\n";
      continue;
    }
    out += "table " + t.name + "\n";
    CADORecordset* rs = l.NewADO_Recordset();
    const std::optional<std::string> table = dabrix_quoted(l.VDB_QuoteName, t.name);
    const std::optional<std::string> first = dabrix_quoted(l.VDB_QuoteName, t.first_column);
    const std::string sql = table ? "SELECT * FROM " + *table + (first ? " ORDER BY " + *first : "") : "";
    if (sql.empty() || !rs->Open(db, sql.c_str(), 1)) {
      code = fail("cannot read " + t.name);
    } else {
      const int fields = rs->GetFieldCount();
      std::string header = " ";
      for (int f = 0; f < fields; ++f) {
        RsFieldInfo info{};
        rs->GetFieldInfo(f, &info);
        header += std::string(" ") + info.name;
      }
      out += header + "\n";
      for (; !rs->IsEof(); rs->MoveNext()) {
        std::string row = " ";
        for (int f = 0; f < fields; ++f) {
          plat::Variant v;
          rs->GetFieldValue(f, v);
          row += " " + text_of(v);
        }
        out += row + "\n";
      }
    }
    rs->Destroy(1);
  }
  db->Close();
  db->Destroy(1);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a;
  for (int i = 1; i < argc; ++i) a.push_back(plat::utf8_to_cp1251(argv[i]));
  const Library l;
  if (!l.lib.loaded() || !l.NewADO_Database || !l.NewADOX_Catalog || !l.NewADOX_TableI || !l.NewADO_Recordset)
    return fail("no database library: " + l.lib.error());
  if (l.VSetErrHandle) l.VSetErrHandle(&on_error);
  // Commands joined by "+" run in order in this one process, up to the first failure.
  for (std::size_t from = 0; from <= a.size();) {
    std::size_t to = from;
    while (to < a.size() && a[to] != "+") ++to;
    const std::vector<std::string> c(a.begin() + static_cast<std::ptrdiff_t>(from), a.begin() + static_cast<std::ptrdiff_t>(to));
    int code = 2;
    if (c.size() == 3 && c[0] == "make") code = make(l, c[1], c[2]);
    else if (c.size() == 3 && c[0] == "run") code = run_script(l, c[1], c[2]);
    else if (c.size() == 5 && c[0] == "link") code = link(l, c[1], c[2], c[3], c[4]);
    else if (c.size() == 2 && c[0] == "dump") code = dump(l, c[1]);
    else std::fputs("usage: dbtool make DB SCRIPT | run DB SCRIPT | link DB NAME SOURCE REMOTE | dump DB [+ another]...\n", stderr);
    if (code != 0) return code;
    from = to + 1;
  }
  return 0;
}
