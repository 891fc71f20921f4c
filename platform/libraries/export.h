// What every library of the suite shares at its boundary: the mark of an
// exported entry point, and the owner of an object that a library hands out.
#pragma once

#include <memory>

// An entry point of a shared library: plain C linkage, and one of the few
// symbols the library makes visible.
#define ORDEL_EXPORT extern "C" __attribute__((visibility("default")))

namespace plat {

// Objects that cross a library boundary end through their own Destroy(1), so
// that memory goes back to the module that allocated it.
struct DestroyObject {
  template <class T>
  void operator()(T* object) const {
    object->Destroy(1);
  }
};

// Owns such an object: plat::Owned<CADORecordset> rs(NewADO_Recordset());
template <class T>
using Owned = std::unique_ptr<T, DestroyObject>;

}  // namespace plat
