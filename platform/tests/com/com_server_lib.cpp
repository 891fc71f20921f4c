// A tiny in-process server for classes_test: its DllGetClassObject hands out a
// factory of the counted test object for one class id.
#include "counted_object.h"
#include "platform/com/classes.h"
#include "platform/libraries/export.h"

namespace {

constexpr plat::CLSID kServedClass{0x11112222, 0x3333, 0x4444, {0x55, 0x55, 0x66, 0x66, 0x66, 0x66, 0x66, 0x77}};

class Factory final : public plat::FixedClassFactory {
 protected:
  plat::IUnknown* make() override { return new com_test::CountedObject; }
};

Factory g_factory;

}  // namespace

ORDEL_EXPORT HRESULT DllGetClassObject(const plat::CLSID& clsid, const plat::IID& iid, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (clsid != kServedClass) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, out);
}
