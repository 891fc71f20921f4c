// The database library bound at run time. The updater requires every flat
// export to be there and calls only four factories and their objects.
#pragma once

#include <string>
#include <string_view>

#include "dabrix/dabrix.h"
#include "dabrix/dabrix_flat.h"
#include "platform/libraries/dynlib.h"

namespace afterset {

struct Dabrix {
  plat::DynLib lib;
  NewADO_DatabaseFn NewADO_Database = nullptr;
  NewADO_RecordsetFn NewADO_Recordset = nullptr;
  NewADOX_CatalogFn NewADOX_Catalog = nullptr;
  NewADOX_TableIFn NewADOX_TableI = nullptr;
  VDB_QuoteFn VDB_QuoteValue = nullptr;  // optional
};

// 1 when the library (by name: the program folder first, then the system's
// search; or an absolute path) is loaded, of major version exactly 3, with
// every flat export. A missing library or a wrong version shows its box and
// leaves nothing loaded; a missing export fails without a box. `said`, when
// given, receives the box's text (empty when none).
int BindDabrix(Dabrix& out, std::string_view name = "Dabrix.dll", std::string* said = nullptr);
void UnbindDabrix(Dabrix& binding);

// The updater's message box: OK, its title, the text (Windows-1251).
void ShowMessage(std::string_view text);

}  // namespace afterset
