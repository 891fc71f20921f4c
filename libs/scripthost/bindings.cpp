/*
 * Binds two shared libraries at run time: load, check the version, check the exports, then look up
 * the functions. Each step returns early on failure, so function pointers are filled in only after
 * every export in the lists has been found. The database binding belongs to its object and starts
 * afresh on each load, while the compression binding lives in function statics that all callers
 * share.
 */
#include "bindings.h"

#include <initializer_list>

#include "host.h"
#include "platform/text/numfmt.h"

namespace scrimo {
namespace {

bool all_exported(const plat::DynLib& lib, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (lib.symbol(name) == nullptr) return false;
  return true;
}

// Loaded (the program folder first) or the box that names the mapped file.
plat::DynLib load_or_say(const char* dll_name, const char* message_format) {
  // A failed load is reported here, so callers only test loaded() and return without a second box.
  plat::DynLib lib = plat::DynLib::load(dll_name);
  if (!lib.loaded()) show_box(plat::c_format(message_format, plat::shared_object_name(dll_name).c_str()));
  return lib;
}

}  // namespace

int AdoBinding::load() {
  // Drops an earlier binding first, so a load that fails below leaves the pointers null rather
  // than aimed into a closed library.
  unload();
  lib_ = load_or_say("Dabrix.dll", "Cant't find %s!");
  if (!lib_.loaded()) return 0;
  DLLVERSIONINFO info{};
  // The major version must match exactly: 3.1 and 3.7 pass, 3.0 and 4.0 are refused. A library
  // that gives no version is refused too.
  if (!lib_.version(info) || info.dwMajorVersion != 3 || info.dwMinorVersion < 1) {
    lib_.close();
    show_box(plat::c_format("Версия %s должна быть не ниже 3.1", plat::shared_object_name("Dabrix.dll").c_str()));
    return 0;
  }
  if (!all_exported(lib_, {"VSetErrHandle", "VCR_Tree", "VCR_Open", "VCR_Close", "VCR_AddTable", "VCR_AddLink",
                           "VCR_DelTable", "VCR_AddField", "VCR_DelField", "VCR_GetFieldCount", "VCR_GetConnStr"}))
    return 0;
  // More names are required than are bound below, so a library lacking even an unused one is
  // rejected as a whole.
  if (!all_exported(lib_, {"VDB_OpenDB",   "VCR_Connect",      "VDB_CloseDB",     "VDB_Execute",  "VDB_Modify",
                           "VRS_CloseRS",  "VDB_BegTransDB",   "VDB_EndTransDB",  "VDB_BackTransDB", "VDB_AddRow",
                           "VRS_AddNew",   "VRS_DelRow",       "VRS_GetRow",      "VRS_PutRow",   "VRS_Update",
                           "VRS_GetField", "VRS_GetIField",    "VRS_PutField",    "VRS_PutIField", "VRS_GetType",
                           "VRS_GetSize",  "VRS_GetFieldName", "VRS_GetFieldNum", "VRS_PutBlob",  "VRS_GetBlob",
                           "VRS_SizeBlob", "VRS_RowCount",     "VRS_ColCount",    "VRS_First",    "VRS_Next",
                           "VRS_Last",     "VRS_Prev",         "VRS_GoTo",        "VRS_IsEOF",    "VRS_IsBOF",
                           "VRS_GetBmk",   "VRS_SetBmk"}))
    return 0;
  VDB_OpenDB = lib_.function<VDB_OpenDBFn>("VDB_OpenDB");
  VDB_Execute = lib_.function<VDB_ExecuteFn>("VDB_Execute");
  VDB_CloseDB = lib_.function<VDB_CloseDBFn>("VDB_CloseDB");
  VRS_CloseRS = lib_.function<VRS_CloseRSFn>("VRS_CloseRS");
  VRS_First = lib_.function<VRS_Fn>("VRS_First");
  VRS_GetIField = lib_.function<VRS_GetIFieldFn>("VRS_GetIField");
  VRS_SizeBlob = lib_.function<VRS_NameFn>("VRS_SizeBlob");
  VRS_GetBlob = lib_.function<VRS_GetBlobFn>("VRS_GetBlob");
  return 1;  // the object factories are not needed here
}

// Can be called repeatedly, and the destructor relies on it. The pointers are cleared with the
// library because they lead into its code.
void AdoBinding::unload() {
  if (lib_.loaded()) lib_.close();
  VDB_OpenDB = nullptr;
  VDB_Execute = nullptr;
  VDB_CloseDB = nullptr;
  VRS_CloseRS = nullptr;
  VRS_First = nullptr;
  VRS_GetIField = nullptr;
  VRS_SizeBlob = nullptr;
  VRS_GetBlob = nullptr;
}

const PackBinding* LoadPackLibrary() {
  static plat::DynLib lib;
  static PackBinding binding;
  // Loads only while nothing is loaded. The failure paths below close the library, so the next
  // call tries again from the start, boxes included.
  if (!lib.loaded()) lib = load_or_say("Squeza.dll", "Can't find %s!");
  if (!lib.loaded()) return nullptr;
  DLLVERSIONINFO info{};
  if (!lib.version(info) || info.dwMajorVersion != 2) {
    lib.close();
    show_box(plat::c_format("Версия %s должна быть не ниже 2.0", plat::shared_object_name("Squeza.dll").c_str()));
    return nullptr;
  }
  if (!all_exported(lib, {"PackErrOut", "PackErrHandle", "CompressData", "FreeCompressData", "DecompressData",
                          "FreeDecompressData", "PackCoding", "New_WorkZip"})) {
    lib.close();
    return nullptr;
  }
  binding.DecompressData = lib.function<DecompressDataFn>("DecompressData");
  binding.FreeDecompressData = lib.function<FreeDecompressDataFn>("FreeDecompressData");
  // The address of a static, so callers must not free it and it stays the same between calls.
  return &binding;
}

}  // namespace scrimo
