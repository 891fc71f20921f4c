// Makes the program's main database, an empty database file beside the
// program, with the database library the program itself binds:
//   make_main_database LIBRARY.so DATABASE
// An existing file is made anew.
#include <cstdio>
#include <filesystem>
#include <string>

#include "dabrix/CADOXCatalog.h"
#include "dabrix/dabrix.h"
#include "platform/libraries/dynlib.h"
#include "platform/text/codepage.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_main_database LIBRARY.so DATABASE\n");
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
      "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + plat::utf8_to_cp1251(argv[2]);
  const int made = catalog->CreateDatabase(connection.c_str());
  catalog->Destroy(1);
  if (!made) {
    std::fprintf(stderr, "%s: the database could not be made\n", argv[2]);
    return 1;
  }
  return 0;
}
