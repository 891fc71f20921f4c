// The library's entry points: the class factory of the control with its
// window, its registration in the registry file and whether the library may go.
#include <QWidget>

#include "libs/cdwdraw/drawing.h"
#include "libs/cdwdraw/qt/widget.h"
#include "platform/com/classes.h"
#include "platform/libraries/export.h"
#include "platform/settings/registry.h"

namespace {

// The pointer becomes a QWidget* before it turns into void*, so a receiver gets a valid address
// back only by casting to QWidget*. The parent comes in under the same convention.
void* make_widget(void* parent, const std::shared_ptr<cdwdraw::Drawing>& drawing) {
  return static_cast<QWidget*>(new cdwdraw::Widget(drawing, static_cast<QWidget*>(parent)));
}

class Factory final : public plat::FixedClassFactory {
 protected:
  // The window maker is set before the control is made, so a control from this factory can make
  // its window from the start. Further calls store the same function again.
  plat::IUnknown* make() override {
    cdwdraw::set_window_maker(make_widget);
    return cdwdraw::make_control();
  }
};

Factory g_factory;

}  // namespace

ORDEL_EXPORT HRESULT DllGetClassObject(const plat::CLSID& clsid, const plat::IID& iid, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  // By now *out is null, so a caller that asks for another class gets the error together with a
  // null pointer.
  if (clsid != cdwdraw::kClassId) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, out);
}

ORDEL_EXPORT HRESULT DllRegisterServer() {
  const HRESULT hr = plat::register_class(cdwdraw::kProgId, cdwdraw::kClassId, cdwdraw::kLibraryName);
  if (FAILED(hr)) return hr;
  const std::string clsid = "CLSID\\" + plat::guid_text(cdwdraw::kClassId);
  plat::Registry& reg = plat::registry();
  // The writes are joined by &&: when the first fails, the Control key is not tried and the answer
  // is E_ACCESSDENIED. What register_class wrote before stays in the registry.
  const bool ok =
      reg.write_string(plat::RegRoot::classes_root, clsid, "", "Draft View Control") == plat::RegStatus::ok &&
      reg.write_string(plat::RegRoot::classes_root, clsid + "\\Control", "", "") == plat::RegStatus::ok;
  return ok ? S_OK : E_ACCESSDENIED;
}

ORDEL_EXPORT HRESULT DllCanUnloadNow() { return cdwdraw::Object::alive() == 0 ? S_OK : S_FALSE; }
