#include "core/binding/dbbind.h"

#include <utility>

#include "core/app/appsvc.h"
#include "core/binding/bind_util.h"
#include "platform/libraries/dynlib.h"

DB_ENTRY_TABLE dbb{};

namespace {

constexpr const char* kFile = "Dabrix.dll";
constexpr int kWrongVersion = 13965;
plat::DynLib g_lib;

}  // namespace

int dbb_load_ado_library() {
  // A binding again releases the earlier handle after the new load: the
  // library is held once and a file bound twice never leaves memory between.
  plat::DynLib earlier = std::move(g_lib);
  dbb = DB_ENTRY_TABLE{};
  g_lib = lib_load_program_folder(kFile);
  earlier.close();
  if (!g_lib.loaded()) {
    msg_file_missing(2, plat::shared_object_name(kFile).c_str(), nullptr);
    return 0;
  }
  if (!lib_version_ok(g_lib, DABRIX_VERSION_MAJOR, DABRIX_VERSION_MINOR)) {
    dbb_unload_ado_library();
    lib_version_box(kWrongVersion);
    return 0;
  }
#define DBB_RESOLVE(type, name) ok = lib_resolve_as(g_lib, #name, dbb.name, true) && ok;
  bool ok = true;
  DBB_GROUP_A(DBB_RESOLVE)
  if (!ok) return 0;
  DBB_GROUP_B(DBB_RESOLVE)
  if (!ok) return 0;
#undef DBB_RESOLVE
#define DBB_OPTIONAL(type, name) lib_resolve_as(g_lib, #name, dbb.name, false);
  DBB_GROUP_C(DBB_OPTIONAL)
#undef DBB_OPTIONAL
  return 1;
}

void dbb_unload_ado_library() {
  // COM's end of the apartment has no counterpart here.
  if (g_lib.loaded()) g_lib.close();
  dbb = DB_ENTRY_TABLE{};
}

std::string dbb_jet_connection(const std::string& path) {
  return dabrix_jet_connection(dbb.VDB_QuoteValue, path);
}

int dbb_library_loaded() { return g_lib.loaded() ? 1 : 0; }
std::string dbb_library_path() { return g_lib.path(); }
