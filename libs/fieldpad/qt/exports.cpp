// The library's entry points: the class factories of the control and its
// property page, its registration in the registry file and its removal, and
// whether the library may go.
#include <dlfcn.h>

#include <QWidget>

#include "libs/fieldpad/control.h"
#include "libs/fieldpad/qt/widget.h"
#include "libs/fieldpad/registration.h"
#include "platform/com/classes.h"
#include "platform/files/paths.h"
#include "platform/libraries/export.h"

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

class PageFactory final : public plat::FixedClassFactory {
 protected:
  plat::IUnknown* make() override { return fieldpad::make_property_page(); }
};

PageFactory g_page_factory;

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
  if (clsid == fieldpad::kPropPageClassId) return g_page_factory.QueryInterface(iid, out);
  if (clsid != fieldpad::kClassId) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, out);
}

ORDEL_EXPORT HRESULT DllRegisterServer() { return fieldpad::register_server(type_description()); }

ORDEL_EXPORT HRESULT DllUnregisterServer() { return fieldpad::unregister_server(); }

ORDEL_EXPORT HRESULT DllCanUnloadNow() { return fieldpad::Control::alive() == 0 ? S_OK : S_FALSE; }
