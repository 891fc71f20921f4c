/*
 * Enters the control, its property page and its type library in the registry under the classes
 * root, takes them out again, and makes the property page object. Both directions handle the type
 * library before the classes and stop at the first failure, with a result that tells which stage
 * failed. Nothing is rolled back, so a failed call leaves the steps before it in place.
 */
#include "libs/fieldpad/registration.h"

#include <atomic>

#include "platform/com/classes.h"
#include "platform/settings/registry.h"

namespace fieldpad {
namespace {

using plat::RegRoot;
using plat::RegStatus;

std::string class_key(const plat::CLSID& clsid) { return "CLSID\\" + plat::guid_text(clsid); }

// Writes in the order given, so the keys before a failed one stay written.
bool write_all(const std::vector<std::pair<std::string, std::string>>& keys) {
  plat::Registry& reg = plat::registry();
  for (const auto& [key, value] : keys)
    if (reg.write_string(RegRoot::classes_root, key, "", value) != RegStatus::ok) return false;
  return true;
}

// A key that is already absent counts as deleted, so a partly registered library can still be
// removed.
bool delete_keys(const std::vector<std::string>& keys) {
  plat::Registry& reg = plat::registry();
  for (const std::string& key : keys) {
    const RegStatus s = reg.delete_key(RegRoot::classes_root, key);
    if (s != RegStatus::ok && s != RegStatus::no_key) return false;
  }
  return true;
}

// A page that answers to IUnknown alone. It starts with one reference, which belongs to whoever
// called make_property_page(), and the private destructor leaves Release() as the way to destroy
// it.
class PropertyPage final : public plat::IUnknown {
 public:
  HRESULT QueryInterface(const plat::IID& iid, void** out) override {
    if (out == nullptr) return E_INVALIDARG;
    *out = nullptr;
    if (iid != plat::IID_IUnknown) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    // The count is kept in a local because refs_ is gone after the delete.
    const std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 private:
  ~PropertyPage() = default;
  std::atomic<std::uint32_t> refs_{1};
};

}  // namespace

plat::IUnknown* make_property_page() { return new PropertyPage; }

HRESULT register_server(const std::string& type_description) {
  const std::string libid = plat::guid_text(kTypeLibrary);
  const std::string typelib = "TypeLib\\" + libid + "\\1.0";
  if (!write_all({{typelib, "Fieldpad ActiveX Control module"}, {typelib + "\\0\\linux64", type_description},
                  {typelib + "\\HELPDIR", ""}}))
    return kSelfRegTypeLib;

  const std::string cls = class_key(kClassId), page = class_key(kPropPageClassId);
  // The steps run from left to right and the first failure skips the rest. The threading model
  // comes last; "Apartment" has COM call each object on the thread of the apartment that created
  // it.
  if (FAILED(plat::register_class(kProgId, kClassId, kLibraryName)) ||
      FAILED(plat::register_class(kPropPageProgId, kPropPageClassId, kLibraryName)) ||
      !write_all({{kProgId, "Fieldpad Control"},
                  {cls, "Fieldpad Control"},
                  {cls + "\\ProgID", kProgId},
                  {cls + "\\Control", ""},
                  {cls + "\\ToolboxBitmap32", std::string(kLibraryName) + ", 1"},
                  {cls + "\\MiscStatus", "0"},
                  {cls + "\\MiscStatus\\1", "131473"},
                  {cls + "\\TypeLib", libid},
                  {cls + "\\Version", "1.0"},
                  {kPropPageProgId, "Fieldpad Property Page"},
                  {page, "Fieldpad Property Page"},
                  {page + "\\ProgID", kPropPageProgId}}) ||
      plat::registry().write_string(RegRoot::classes_root, cls + "\\InprocServer32", "ThreadingModel", "Apartment") !=
          RegStatus::ok)
    return kSelfRegClass;

  // The categories, then the control's membership of each.
  for (const auto& [catid, text] : {std::pair<const char*, const char*>{kCatSafeInit,
                                                                       "Controls safely initializable from persistent data!"},
                                    {kCatSafeScript, "Controls safely scriptable!"}}) {
    if (plat::registry().write_string(RegRoot::classes_root, std::string("Component Categories\\") + catid, "409",
                                      text) != RegStatus::ok)
      return E_ACCESSDENIED;
    // Membership is expressed by the key being there; it carries no text.
    if (!write_all({{cls + "\\Implemented Categories\\" + catid, ""}})) return E_ACCESSDENIED;
  }
  return S_OK;
}

HRESULT unregister_server() {
  if (!delete_keys({"TypeLib\\" + plat::guid_text(kTypeLibrary)})) return kSelfRegTypeLib;
  // The classes go with their ProgIDs; the control's category memberships stay.
  const std::string cls = class_key(kClassId);
  std::vector<std::string> keys{kProgId, kPropPageProgId, class_key(kPropPageClassId)};
  // The class key itself has to stay, as the memberships lie beneath it, so its other subkeys are
  // deleted one by one. Their names are collected before anything is deleted.
  for (const std::string& sub : plat::registry().subkeys(RegRoot::classes_root, cls))
    if (sub != "Implemented Categories") keys.push_back(cls + "\\" + sub);
  if (!delete_keys(keys)) return kSelfRegClass;
  // With the class key kept, its description has to be removed separately; a missing key or value
  // is as good as a removed one.
  const RegStatus s = plat::registry().delete_value(RegRoot::classes_root, cls, "");
  return s == RegStatus::ok || s == RegStatus::no_key || s == RegStatus::no_value ? S_OK : kSelfRegClass;
}

}  // namespace fieldpad
