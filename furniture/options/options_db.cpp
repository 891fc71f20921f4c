#include "furniture/options/options_db.h"

#include <string>

#include "core/app/product.h"
#include "core/binding/dbbind.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "dabrix/ado_enums.h"
#include "furniture/state/module_state.h"
#include "platform/files/paths.h"
#include "platform/libraries/export.h"
#include "platform/text/codepage.h"

namespace {

plat::Owned<CADODataBase> g_db;
plat::Owned<CADORecordset> g_rs;

}  // namespace

int OptionsDbOpen(const char* path) {
  OptionsDbClose();
  furn_module_state.furn_catalogue_link = 0;
  if (!dbb_library_loaded() || !dbb.NewADO_Database || !dbb.NewADO_Recordset) return 0;
  std::string file;
  if (path) {
    file = path;
  } else {
    char name[260] = {};
    app_product_info(12, name);
    file = plat::utf8_to_cp1251(plat::program_folder()) + name;
  }
  g_db.reset(dbb.NewADO_Database());
  if (!g_db) return 0;
  g_db->SetShowErrors(0);
  if (!g_db->Open(dbb_jet_connection(file).c_str(), "", "")) {
    g_db.reset();
    return 0;
  }
  g_rs.reset(dbb.NewADO_Recordset());
  if (g_rs) g_rs->SetCursorLocation(ado::adUseClient);
  return g_rs ? 1 : 0;
}

void OptionsDbClose() {
  g_rs.reset();
  g_db.reset();
}

CADODataBase* furn_options_db() { return g_db.get(); }
CADORecordset* furn_options_rs() { return g_rs.get(); }
