// The library's entry points: the class factory of the preview control, its
// registration in the registry file and its removal, and whether the
// library may go.
#include <dlfcn.h>

#include <QWidget>

#include "libs/glimvue/control.h"
#include "libs/glimvue/qt/widget.h"
#include "libs/glimvue/registration.h"
#include "platform/com/classes.h"
#include "platform/files/paths.h"
#include "platform/libraries/export.h"

namespace {

void* make_widget(void* parent, glimvue::NvxViewCtrl& control) {
  return static_cast<QWidget*>(new glimvue::Widget(control, static_cast<QWidget*>(parent)));
}

class Factory final : public plat::FixedClassFactory {
 protected:
  plat::IUnknown* make() override { return static_cast<plat::IDispatch*>(new glimvue::NvxViewCtrl(make_widget)); }
};

Factory g_factory;

// The type description sits beside the library.
std::string type_description() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&make_widget), &info) || !info.dli_fname) return "Glimvue.xml";
  return plat::path_folder(info.dli_fname) + "Glimvue.xml";
}

}  // namespace

ORDEL_EXPORT HRESULT DllGetClassObject(const plat::CLSID& clsid, const plat::IID& iid, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (clsid != glimvue::kClassId) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, out);
}

ORDEL_EXPORT HRESULT DllRegisterServer() { return glimvue::register_server(type_description()); }

ORDEL_EXPORT HRESULT DllUnregisterServer() { return glimvue::unregister_server(); }

ORDEL_EXPORT HRESULT DllCanUnloadNow() { return glimvue::NvxViewCtrl::alive() == 0 ? S_OK : S_FALSE; }
