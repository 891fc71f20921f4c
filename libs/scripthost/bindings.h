// The libraries the host binds by name: the database library for one stored
// module operation at a time (each operation binds it itself and unloads it at
// its end, so a nested operation neither clears nor leaks the outer one), and
// the compression library, bound once and left loaded.
#pragma once

#include "dabrix/dabrix_flat.h"
#include "platform/libraries/dynlib.h"
#include "squeza/squeza.h"

namespace scrimo {

class AdoBinding {
 public:
  AdoBinding() = default;
  AdoBinding(const AdoBinding&) = delete;
  AdoBinding& operator=(const AdoBinding&) = delete;
  ~AdoBinding() { unload(); }

  // LoadAdoLibrary: 1 when bound. A missing library or a wrong version shows
  // its box; a missing export fails quietly (the library stays loaded until
  // the binding ends).
  int load();
  void unload();

  VDB_OpenDBFn VDB_OpenDB = nullptr;
  VDB_ExecuteFn VDB_Execute = nullptr;
  VDB_CloseDBFn VDB_CloseDB = nullptr;
  VRS_CloseRSFn VRS_CloseRS = nullptr;
  VRS_Fn VRS_First = nullptr;
  VRS_GetIFieldFn VRS_GetIField = nullptr;
  VRS_NameFn VRS_SizeBlob = nullptr;
  VRS_GetBlobFn VRS_GetBlob = nullptr;

 private:
  plat::DynLib lib_;
};

struct PackBinding {
  DecompressDataFn DecompressData = nullptr;
  FreeDecompressDataFn FreeDecompressData = nullptr;
};

// LoadPackLibrary: the compression library's entry points, bound anew on every
// call; nothing when it is missing (box), of another major version (box), or
// lacks an export (quietly).
const PackBinding* LoadPackLibrary();

}  // namespace scrimo
