// The library's entry points: the class factory of RariZedLib, its
// registration in the registry file's classes root and its removal, and
// whether the library may go.
#include <dlfcn.h>

#include "libs/texvault/object.h"
#include "platform/com/classes.h"
#include "platform/files/paths.h"
#include "platform/libraries/export.h"
#include "platform/settings/registry.h"

namespace {

using plat::RegRoot;
using plat::RegStatus;

// Creates a new RariZedLib for each request; the cast goes through its IDispatch base to reach
// IUnknown.
class Factory final : public plat::FixedClassFactory {
 protected:
  plat::IUnknown* make() override { return static_cast<plat::IDispatch*>(new texvault::RariZedLib); }
};

// The one factory of the library; it lives as long as the library stays loaded.
Factory g_factory;

constexpr const char* kClassText = "RariZedLib Class";

// Both key names are relative to the classes root.
std::string class_key() { return "CLSID\\" + plat::guid_text(texvault::kClassId); }
std::string typelib_key() { return "TypeLib\\" + plat::guid_text(texvault::kTypeLibrary); }

// The type description sits beside the library.
std::string type_description() {
  Dl_info info{};
  // dladdr finds the loaded file that contains this very function, and so the library's own path.
  // If that fails, the bare file name is used without a folder.
  if (!dladdr(reinterpret_cast<void*>(&type_description), &info) || !info.dli_fname) return "Texvault.xml";
  return plat::path_folder(info.dli_fname) + "Texvault.xml";
}

}  // namespace

// The result is cleared before the class is checked, so a refused caller finds a null pointer.
// Whether the interface is supported is left to the factory's QueryInterface.
ORDEL_EXPORT HRESULT DllGetClassObject(const plat::CLSID& clsid, const plat::IID& iid, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (clsid != texvault::kClassId) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, out);
}

ORDEL_EXPORT HRESULT DllRegisterServer() {
  using namespace texvault;
  plat::Registry& reg = plat::registry();
  const std::string cls = class_key(), id = plat::guid_text(kClassId), libid = plat::guid_text(kTypeLibrary);
  // Removes what an earlier registration left under the class key, so only the entries below
  // remain there.
  reg.delete_key(RegRoot::classes_root, cls);
  const std::string version_key = std::string(kVersionIndependentProgId);
  // Each pair is a key and its default value. The name without a version leads to the current one:
  // Texvault.RariZedLib\CurVer holds Texvault.RariZedLib.1.
  const std::pair<std::string, std::string> keys[] = {
      {kProgId, kClassText},
      {std::string(kProgId) + "\\CLSID", id},
      {version_key, kClassText},
      {version_key + "\\CLSID", id},
      {version_key + "\\CurVer", kProgId},
      {cls, kClassText},
      {cls + "\\ProgID", kProgId},
      {cls + "\\VersionIndependentProgID", kVersionIndependentProgId},
      {cls + "\\Programmable", ""},
      {cls + "\\InprocServer32", kLibraryName},
      {cls + "\\TypeLib", libid},
      {typelib_key() + "\\1.0", "Texvault 1.0 Type Library"},
      {typelib_key() + "\\1.0\\0\\linux64", type_description()},
  };
  for (const auto& [key, value] : keys)
    if (reg.write_string(RegRoot::classes_root, key, "", value) != RegStatus::ok) return E_ACCESSDENIED;
  // A named value, not a default one, so it cannot go through the loop. It belongs to the
  // InprocServer32 key written there.
  if (reg.write_string(RegRoot::classes_root, cls + "\\InprocServer32", "ThreadingModel", "Apartment") != RegStatus::ok)
    return E_ACCESSDENIED;
  return S_OK;
}

ORDEL_EXPORT HRESULT DllUnregisterServer() {
  plat::Registry& reg = plat::registry();
  for (const std::string& key : {std::string(texvault::kProgId), std::string(texvault::kVersionIndependentProgId),
                                 class_key(), typelib_key()}) {
    const RegStatus s = reg.delete_key(RegRoot::classes_root, key);
    // A key that does not exist counts as removed, so the function can be called again or without
    // a registration.
    if (s != RegStatus::ok && s != RegStatus::no_key) return E_ACCESSDENIED;
  }
  return S_OK;
}

// S_OK only while no library object is alive, because the code of a living object must stay
// loaded.
ORDEL_EXPORT HRESULT DllCanUnloadNow() { return texvault::RariZedLib::alive() == 0 ? S_OK : S_FALSE; }
