/*
 * Writes the control's class, ProgID and type library entries under the registry's classes root,
 * and deletes them again. Both directions work key by key and stop with E_ACCESSDENIED at the
 * first failure, without undoing what was already done. The key texts are built from the same ids
 * each time, so removal finds what registration wrote.
 */
#include "libs/glimvue/registration.h"

#include <utility>
#include <vector>

#include "platform/settings/registry.h"

namespace glimvue {
namespace {

using plat::RegRoot;
using plat::RegStatus;

constexpr const char* kClassText = "NvxViewCtrl Class";

std::string class_key() { return "CLSID\\" + plat::guid_text(kClassId); }
std::string typelib_key() { return "TypeLib\\" + plat::guid_text(kTypeLibrary); }

}  // namespace

HRESULT register_server(const std::string& type_description) {
  plat::Registry& reg = plat::registry();
  const std::string cls = class_key(), id = plat::guid_text(kClassId);
  const std::string version_key = kVersionIndependentProgId;
  const std::vector<std::pair<std::string, std::string>> keys = {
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
      {cls + "\\Control", ""},
      {cls + "\\Insertable", ""},
      {cls + "\\ToolboxBitmap32", std::string(kLibraryName) + ", 101"},
      {cls + "\\MiscStatus", "0"},
      {cls + "\\MiscStatus\\1", "131473"},
      {cls + "\\TypeLib", plat::guid_text(kTypeLibrary)},
      {cls + "\\Version", "1.0"},
      {typelib_key() + "\\1.0", "Glimvue 1.0 Type Library"},
      {typelib_key() + "\\1.0\\0\\linux64", type_description},
  };
  // The empty value name addresses the key's default value, so each pair sets just that.
  for (const auto& [key, value] : keys)
    if (reg.write_string(RegRoot::classes_root, key, "", value) != RegStatus::ok) return E_ACCESSDENIED;
  // A named value, which the table of default values above cannot hold.
  if (reg.write_string(RegRoot::classes_root, cls + "\\InprocServer32", "ThreadingModel", "Apartment") != RegStatus::ok)
    return E_ACCESSDENIED;
  return S_OK;
}

HRESULT unregister_server() {
  plat::Registry& reg = plat::registry();
  // Each key that registration writes is one of these four or lies below one.
  for (const std::string& key : {std::string(kProgId), std::string(kVersionIndependentProgId), class_key(), typelib_key()}) {
    const RegStatus s = reg.delete_key(RegRoot::classes_root, key);
    // A key that is already gone counts as removed, so a second call, or one after a partial
    // registration, still succeeds.
    if (s != RegStatus::ok && s != RegStatus::no_key) return E_ACCESSDENIED;
  }
  return S_OK;
}

}  // namespace glimvue
