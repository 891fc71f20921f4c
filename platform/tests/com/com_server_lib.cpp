// A tiny in-process server for classes_test: its DllGetClassObject hands out a
// factory of the counted test object for one class id.
#include "counted_object.h"
#include "platform/com/classes.h"
#include "platform/libraries/export.h"

namespace {

constexpr plat::CLSID kServedClass{0x11112222, 0x3333, 0x4444, {0x55, 0x55, 0x66, 0x66, 0x66, 0x66, 0x66, 0x77}};

class Factory final : public plat::IClassFactory {
 public:
  HRESULT QueryInterface(plat::REFIID iid, void** out) override {
    *out = nullptr;
    if (iid != plat::IID_IUnknown && iid != plat::IID_IClassFactory) return E_NOINTERFACE;
    *out = this;
    return S_OK;
  }
  std::uint32_t AddRef() override { return 2; }
  std::uint32_t Release() override { return 1; }
  HRESULT CreateInstance(plat::IUnknown* outer, plat::REFIID iid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* o = new com_test::CountedObject;
    const HRESULT hr = o->QueryInterface(iid, out);
    o->Release();
    return hr;
  }
  HRESULT LockServer(int) override { return S_OK; }
};

Factory g_factory;

}  // namespace

ORDEL_EXPORT HRESULT DllGetClassObject(const plat::CLSID& clsid, const plat::IID& iid, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (clsid != kServedClass) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, out);
}
