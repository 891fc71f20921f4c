// The library's entry points: the class factories of the report and the
// database component, their registration in the registry file's classes root
// and its removal, and whether the library may go.
#include "libs/repengine/objects.h"
#include "platform/com/classes.h"
#include "platform/libraries/export.h"
#include "platform/settings/registry.h"

namespace {

using plat::RegRoot;
using plat::RegStatus;

class ReportFactory final : public plat::FixedClassFactory {
 protected:
  plat::IUnknown* make() override { return repengine::make_report(); }
};
class DatabaseFactory final : public plat::FixedClassFactory {
 protected:
  plat::IUnknown* make() override { return repengine::make_database(); }
};
// One factory per class for the life of the library. DllGetClassObject hands out interfaces of
// these two and makes no new factory.
ReportFactory g_report_factory;
DatabaseFactory g_database_factory;

struct ClassEntry {
  const plat::CLSID& clsid;
  const char* progid;
  const char* text;
};
const ClassEntry kClasses[] = {
    {repengine::CLSID_Report, "Repengine.Report", "Report engine: report"},
    {repengine::CLSID_Database, "Repengine.Database", "Report engine: database component"},
};

std::string class_key(const plat::CLSID& clsid) { return "CLSID\\" + plat::guid_text(clsid); }

}  // namespace

// The output is cleared before the class is looked up, so an unknown class leaves null behind.
// Which interfaces a factory offers is decided by its QueryInterface.
ORDEL_EXPORT HRESULT DllGetClassObject(const plat::CLSID& clsid, const plat::IID& iid, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (clsid == repengine::CLSID_Report) return g_report_factory.QueryInterface(iid, out);
  if (clsid == repengine::CLSID_Database) return g_database_factory.QueryInterface(iid, out);
  return CLASS_E_CLASSNOTAVAILABLE;
}

// The first failed write ends the registration with E_ACCESSDENIED; keys written up to then stay,
// and a later run writes them again.
ORDEL_EXPORT HRESULT DllRegisterServer() {
  plat::Registry& reg = plat::registry();
  for (const ClassEntry& c : kClasses) {
    const std::string cls = class_key(c.clsid), id = plat::guid_text(c.clsid);
    // The old class key goes first, so nothing from an earlier registration mixes with the new
    // values. The result is not looked at, because on a first registration there is no such key.
    reg.delete_key(RegRoot::classes_root, cls);
    // Each pair is a key and its default value. ProgID and class id point to each other:
    // Repengine.Report\CLSID holds the id, and ProgID under the class key holds the name.
    const std::pair<std::string, std::string> keys[] = {
        {c.progid, c.text},
        {std::string(c.progid) + "\\CLSID", id},
        {cls, c.text},
        {cls + "\\ProgID", c.progid},
        {cls + "\\InprocServer32", repengine::kLibraryFile},
    };
    for (const auto& [key, value] : keys)
      if (reg.write_string(RegRoot::classes_root, key, "", value) != RegStatus::ok) return E_ACCESSDENIED;
    if (reg.write_string(RegRoot::classes_root, cls + "\\InprocServer32", "ThreadingModel", "Both") != RegStatus::ok)
      return E_ACCESSDENIED;
  }
  return S_OK;
}

// A key already gone counts as removed, so a partly finished registration can be taken back too.
// Any other failure stops at that key and leaves the later ones.
ORDEL_EXPORT HRESULT DllUnregisterServer() {
  plat::Registry& reg = plat::registry();
  for (const ClassEntry& c : kClasses)
    for (const std::string& key : {std::string(c.progid), class_key(c.clsid)}) {
      const RegStatus s = reg.delete_key(RegRoot::classes_root, key);
      if (s != RegStatus::ok && s != RegStatus::no_key) return E_ACCESSDENIED;
    }
  return S_OK;
}

ORDEL_EXPORT HRESULT DllCanUnloadNow() {
  using repengine::Dual;
  // The live counts of three Dual instantiations are added up; a single object left keeps the
  // answer at S_FALSE.
  const int alive = Dual<repengine::IRepDatabase>::alive + Dual<repengine::IRepPrintOptions>::alive +
                    Dual<plat::IDispatch>::alive;
  return alive == 0 ? S_OK : S_FALSE;
}
