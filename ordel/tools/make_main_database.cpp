// Makes the program's main database beside the program, with the database
// library the program itself binds, and runs the schema scripts given after
// it on the new database:
//   make_main_database LIBRARY.so DATABASE [SCRIPT.sql...]
// An existing file is made anew. A script (UTF-8) holds statements ended by
// ';' outside quoted literals; a line whose first non-blank characters are
// "--" is a comment.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dabrix/CADODataBase.h"
#include "dabrix/CADOXCatalog.h"
#include "dabrix/dabrix.h"
#include "dabrix/dabrix_flat.h"
#include "platform/libraries/dynlib.h"
#include "platform/text/codepage.h"

namespace {

// The statements of a script, comments left out. A ';' inside a quoted
// literal ('...' or "...", a doubled quote staying inside) ends nothing.
std::vector<std::string> statements_of(const char* path, bool* ok) {
  std::ifstream in(path);
  *ok = static_cast<bool>(in);
  std::vector<std::string> out;
  std::string line, current;
  char quote = 0;  // the quote of the literal the text is in, or 0
  while (std::getline(in, line)) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (quote == 0 && (first == std::string::npos || line.compare(first, 2, "--") == 0)) continue;
    for (const char c : line) {
      if (quote != 0) {
        if (c == quote) quote = 0;  // a doubled quote reopens at once
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == ';') {
        if (current.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(current);
        current.clear();
        continue;
      }
      current += c;
    }
    current += '\n';
  }
  if (current.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(current);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_main_database LIBRARY.so DATABASE [SCRIPT.sql...]\n");
    return 2;
  }
  const plat::DynLib lib = plat::DynLib::load_path(argv[1]);
  const auto make = lib.function<NewADOX_CatalogFn>("NewADOX_Catalog");
  if (!make) {
    std::fprintf(stderr, "%s: %s\n", argv[1], lib.error().c_str());
    return 1;
  }
  std::error_code ignored;
  std::filesystem::remove(argv[2], ignored);
  CADOXCatalog* catalog = make();
  catalog->SetShowErrors(0);
  const std::string connection =
      dabrix_jet_connection(lib.function<VDB_QuoteFn>("VDB_QuoteValue"), plat::utf8_to_cp1251(argv[2]));
  const int made = catalog->CreateDatabase(connection.c_str());
  catalog->Destroy(1);
  if (!made) {
    std::fprintf(stderr, "%s: the database could not be made\n", argv[2]);
    return 1;
  }
  if (argc == 3) return 0;
  const auto open = lib.function<NewADO_DatabaseFn>("NewADO_Database");
  if (!open) {
    std::fprintf(stderr, "%s: %s\n", argv[1], lib.error().c_str());
    return 1;
  }
  CADODataBase* db = open();
  db->SetShowErrors(0);
  int result = db->Open(connection.c_str(), "", "") ? 0 : 1;
  for (int i = 3; result == 0 && i < argc; ++i) {
    bool read = false;
    for (const std::string& s : statements_of(argv[i], &read)) {
      // The script is UTF-8; the library takes the program's narrow texts.
      if (db->Execute(plat::utf8_to_cp1251(s).c_str())) continue;
      std::fprintf(stderr, "%s: the statement failed: %s\n", argv[i], s.c_str());
      result = 1;
      break;
    }
    if (!read) {
      std::fprintf(stderr, "%s: the script cannot be read\n", argv[i]);
      result = 1;
    }
  }
  db->Destroy(1);
  return result;
}
