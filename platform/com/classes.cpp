/*
 * Finds class factories by class id and creates objects through them, after the manner of COM. A
 * factory registered by the running program is tried first; failing that, and if the context
 * allows it, the class's library is looked up in the registry and loaded. Program ids are turned
 * into class ids through the same registry keys that register_class writes. One mutex guards the
 * shared table, and calls into factories to query, create or release are made after it is let go.
 */
#include "platform/com/classes.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "platform/libraries/dynlib.h"
#include "platform/settings/registry.h"

namespace plat {
namespace {

struct Registration {
  std::uint32_t cookie;
  CLSID clsid;
  std::uint32_t context;
  // Holds one reference, taken at registration and given back on revocation.
  IClassFactory* factory;
};

struct ClassTable {
  std::mutex lock;
  std::vector<Registration> running;
  std::uint32_t next_cookie = 1;
  std::vector<std::unique_ptr<DynLib>> libraries;  // kept loaded: their objects may live on
};

ClassTable& table() {
  static ClassTable* t = new ClassTable;  // outlives every static object that may still release
  return *t;
}

std::string clsid_key(REFCLSID clsid) { return "CLSID\\" + guid_text(clsid); }

// The factory from the class's own library, named in the registry.
HRESULT inproc_factory(REFCLSID clsid, REFIID iid, void** out) {
  const auto library = registry().read_string(RegRoot::classes_root, clsid_key(clsid) + "\\InprocServer32", "");
  if (!library || library->empty()) return REGDB_E_CLASSNOTREG;
  // Just the file name of the registered path is used; the folder is the program's own.
  const std::string file = program_folder() + shared_object_name(path_file_name(*library));
  ClassTable& t = table();
  DllGetClassObjectProc get = nullptr;
  {
    std::lock_guard<std::mutex> hold(t.lock);
    auto lib = std::make_unique<DynLib>(DynLib::load(file));
    if (!lib->loaded()) return REGDB_E_CLASSNOTREG;
    get = lib->function<DllGetClassObjectProc>("DllGetClassObject");
    // Stored even when the entry point was not found; a library that failed to load is dropped
    // before this.
    t.libraries.push_back(std::move(lib));
  }
  if (get == nullptr) return REGDB_E_CLASSNOTREG;
  // Called with the lock released: std::mutex is not recursive, so a library that registers a
  // class from here would otherwise block itself.
  return get(clsid, iid, out);
}

}  // namespace

HRESULT CLSIDFromProgID(std::string_view progid, CLSID* out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = GUID_NULL;
  // A backslash would make the text name a deeper registry key instead of a program id.
  if (progid.empty() || progid.find('\\') != std::string_view::npos) return CO_E_CLASSSTRING;
  // A braced class id names its class itself.
  if (progid.front() == '{') {
    const auto guid = guid_from_text(progid);
    if (!guid) return CO_E_CLASSSTRING;
    *out = *guid;
    return S_OK;
  }
  const auto text = registry().read_string(RegRoot::classes_root, std::string(progid) + "\\CLSID", "");
  if (!text) return CO_E_CLASSSTRING;
  const auto guid = guid_from_text(*text);
  if (!guid) return CO_E_CLASSSTRING;
  *out = *guid;
  return S_OK;
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IClassFactory* factory, std::uint32_t context, std::uint32_t* cookie) {
  if (factory == nullptr || cookie == nullptr) return E_INVALIDARG;
  ClassTable& t = table();
  std::lock_guard<std::mutex> hold(t.lock);
  factory->AddRef();
  *cookie = t.next_cookie++;
  t.running.push_back({*cookie, clsid, context, factory});
  return S_OK;
}

HRESULT CoRevokeClassObject(std::uint32_t cookie) {
  IClassFactory* factory = nullptr;
  {
    ClassTable& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    for (auto it = t.running.begin(); it != t.running.end(); ++it) {
      if (it->cookie == cookie) {
        factory = it->factory;
        t.running.erase(it);
        break;
      }
    }
  }
  if (factory == nullptr) return E_INVALIDARG;
  // Released outside the lock, since the last release may run the factory's destructor, which
  // could call back into this table.
  factory->Release();
  return S_OK;
}

HRESULT CoGetClassObject(REFCLSID clsid, std::uint32_t context, REFIID iid, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  ComPtr<IClassFactory> running;
  {
    ClassTable& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    // The first registration wins if several fit; a single context bit in common is enough, so 5
    // matches a registration made with 4.
    for (const Registration& r : t.running)
      if (r.clsid == clsid && (r.context & context) != 0) {
        running = ComPtr<IClassFactory>::share(r.factory);
        break;
      }
  }
  if (running) return running->QueryInterface(iid, out);
  if (context & CLSCTX_INPROC_SERVER) return inproc_factory(clsid, iid, out);
  return REGDB_E_CLASSNOTREG;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, std::uint32_t context, REFIID iid, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  ComPtr<IClassFactory> factory;
  const HRESULT hr = CoGetClassObject(clsid, context, IID_IClassFactory, factory.put_void());
  if (FAILED(hr)) return hr;
  // The local ComPtr keeps the factory alive during the call and lets it go on return.
  return factory->CreateInstance(nullptr, iid, out);
}

// Writes the links in both directions, program id to class id and back, and names a library if one
// is given. The first failed write ends the call, and entries already written stay.
HRESULT register_class(std::string_view progid, REFCLSID clsid, std::string_view inproc_library) {
  const std::string id = guid_text(clsid);
  Registry& reg = registry();
  if (reg.write_string(RegRoot::classes_root, std::string(progid) + "\\CLSID", "", id) != RegStatus::ok)
    return E_ACCESSDENIED;
  if (reg.write_string(RegRoot::classes_root, clsid_key(clsid) + "\\ProgID", "", progid) != RegStatus::ok)
    return E_ACCESSDENIED;
  if (!inproc_library.empty() &&
      reg.write_string(RegRoot::classes_root, clsid_key(clsid) + "\\InprocServer32", "", inproc_library) !=
          RegStatus::ok)
    return E_ACCESSDENIED;
  return S_OK;
}

}  // namespace plat
