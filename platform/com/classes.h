// The class table: which class a programmatic identifier names and how an
// object of it is made. ProgIDs and class ids live in the registry file under
// the classes root ("<ProgID>\CLSID" and "CLSID\{...}\InprocServer32", whose
// default value names the class's library, "X.dll"). Local-server classes
// exist while running code has registered a class factory for them; in-process
// classes come from their library, loaded from the program folder, through its
// DllGetClassObject export.
//
// How its functions fail: an HRESULT, with the output cleared: CO_E_CLASSSTRING
// for an unknown ProgID, REGDB_E_CLASSNOTREG for a class with no way to make it
// in the asked context, CLASS_E_NOAGGREGATION, E_NOINTERFACE, or the factory's
// own failure.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/com/dispatch.h"

namespace plat {

enum : std::uint32_t {
  CLSCTX_INPROC_SERVER = 0x1,
  CLSCTX_INPROC_HANDLER = 0x2,
  CLSCTX_LOCAL_SERVER = 0x4,
  CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
};

// A class factory that lives as long as whatever registers or exports it
// (a static, a member), so it keeps no count of its own. make() gives a new
// object holding one reference, which CreateInstance trades for the asked
// interface; aggregation is refused.
class FixedClassFactory : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *out = this;
    return S_OK;
  }
  std::uint32_t AddRef() override { return 2; }
  std::uint32_t Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    IUnknown* object = make();
    if (object == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  HRESULT LockServer(int) override { return S_OK; }

 protected:
  ~FixedClassFactory() = default;
  virtual IUnknown* make() = 0;
};

// The class id of a ProgID (Windows-1251, any letter case).
HRESULT CLSIDFromProgID(std::string_view progid, CLSID* out);

// Running code offers objects of a class (as a local server when the context
// says so); the cookie revokes the offer. The table holds a reference to the
// factory until then.
HRESULT CoRegisterClassObject(REFCLSID clsid, IClassFactory* factory, std::uint32_t context, std::uint32_t* cookie);
HRESULT CoRevokeClassObject(std::uint32_t cookie);

// The factory of a class in one of the contexts asked for: a registered one
// first, then for the in-process context the class's library.
HRESULT CoGetClassObject(REFCLSID clsid, std::uint32_t context, REFIID iid, void** out);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, std::uint32_t context, REFIID iid, void** out);

// The registry entries of a class (what a library's registration writes).
HRESULT register_class(std::string_view progid, REFCLSID clsid, std::string_view inproc_library);

using DllGetClassObjectProc = HRESULT (*)(REFCLSID clsid, REFIID iid, void** out);

}  // namespace plat
