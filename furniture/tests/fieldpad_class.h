// The property-list control offered to the template hosts for a test's scope:
// its library loaded from the program folder and its class factory registered
// with the running class table (no registry entries), revoked at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "fieldpad/fieldpad.h"
#include "platform/com/classes.h"
#include "platform/libraries/dynlib.h"

namespace furn_test {

class FieldpadClass {
 public:
  void Offer() {
    lib_ = plat::DynLib::load(fieldpad::kLibraryName);
    ASSERT_TRUE(lib_.loaded()) << lib_.error();
    const auto get = lib_.own_function<plat::DllGetClassObjectProc>("DllGetClassObject");
    ASSERT_NE(get, nullptr);
    plat::IClassFactory* factory = nullptr;
    ASSERT_EQ(get(fieldpad::kClassId, plat::IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    ASSERT_EQ(plat::CoRegisterClassObject(fieldpad::kClassId, factory, plat::CLSCTX_INPROC_SERVER, &cookie_), S_OK);
    factory->Release();
  }
  ~FieldpadClass() {
    if (cookie_) plat::CoRevokeClassObject(cookie_);
  }

 private:
  plat::DynLib lib_;
  std::uint32_t cookie_ = 0;
};

}  // namespace furn_test
