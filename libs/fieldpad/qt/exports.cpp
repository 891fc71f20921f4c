// The library's entry points: the class factory of the control, its
// registration in the registry file and whether the library may go.
#include <dlfcn.h>

#include <QWidget>

#include "libs/fieldpad/control.h"
#include "libs/fieldpad/qt/widget.h"
#include "platform/com/classes.h"
#include "platform/files/paths.h"
#include "platform/libraries/export.h"
#include "platform/settings/registry.h"

namespace {

void* make_widget(void* parent, fieldpad::Model& model) {
  return static_cast<QWidget*>(new fieldpad::Widget(model, static_cast<QWidget*>(parent)));
}

class Factory final : public plat::FixedClassFactory {
 protected:
  plat::IUnknown* make() override {
    return static_cast<plat::IDispatch*>(new fieldpad::Control(make_widget));
  }
};

Factory g_factory;

// The type description sits beside the library.
std::string type_description() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&make_widget), &info) || !info.dli_fname) return "Fieldpad.xml";
  return plat::path_folder(info.dli_fname) + "Fieldpad.xml";
}

}  // namespace

ORDEL_EXPORT HRESULT DllGetClassObject(const plat::CLSID& clsid, const plat::IID& iid, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (clsid != fieldpad::kClassId) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, out);
}

ORDEL_EXPORT HRESULT DllRegisterServer() {
  const HRESULT hr = plat::register_class(fieldpad::kProgId, fieldpad::kClassId, fieldpad::kLibraryName);
  if (FAILED(hr)) return hr;
  plat::Registry& reg = plat::registry();
  const std::string clsid = "CLSID\\" + plat::guid_text(fieldpad::kClassId);
  const std::string libid = plat::guid_text(fieldpad::kTypeLibrary);
  const std::string typelib = "TypeLib\\" + libid + "\\1.0";
  const bool ok =
      reg.write_string(plat::RegRoot::classes_root, clsid, "", "Fieldpad Control") == plat::RegStatus::ok &&
      reg.write_string(plat::RegRoot::classes_root, clsid + "\\Control", "", "") == plat::RegStatus::ok &&
      reg.write_string(plat::RegRoot::classes_root, clsid + "\\TypeLib", "", libid) == plat::RegStatus::ok &&
      reg.write_string(plat::RegRoot::classes_root, typelib, "", "Fieldpad ActiveX Control module") ==
          plat::RegStatus::ok &&
      reg.write_string(plat::RegRoot::classes_root, typelib + "\\0\\linux64", "", type_description()) ==
          plat::RegStatus::ok;
  return ok ? S_OK : E_ACCESSDENIED;
}

ORDEL_EXPORT HRESULT DllCanUnloadNow() { return fieldpad::Control::alive() == 0 ? S_OK : S_FALSE; }
