// A second program for the tests of share modes: opens a database through
// libDabrix.so, as another program of the suite would, and writes what came of
// it: "opened", or "refused <code>: <description>". Its one argument is the
// connection string.
#include <cstdint>
#include <cstdio>
#include <string>

#include "dabrix/CADODataBase.h"
#include "dabrix/dabrix.h"
#include "platform/libraries/dynlib.h"
#include "platform/text/codepage.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const plat::DynLib lib = plat::DynLib::load("Dabrix.dll");
  const auto make = lib.function<NewADO_DatabaseFn>("NewADO_Database");
  if (!make) {
    std::printf("no library: %s\n", lib.error().c_str());
    return 2;
  }
  const plat::Owned<CADODataBase> db(make());
  db->SetShowErrors(0);
  if (db->Open(argv[1], "", "")) {
    std::printf("opened\n");
    return 0;
  }
  const plat::Variant description = db->GetErrorDescription();
  std::printf("refused %08x: %s\n", static_cast<std::uint32_t>(db->GetLastErrorCode()),
              plat::utf16_to_cp1251(description.to_text().value).c_str());
  return 0;
}
