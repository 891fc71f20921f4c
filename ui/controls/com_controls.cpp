/*
 * Turns typed C++ calls into calls by number on automation objects. The control classes and the
 * cdw functions pack their arguments into variants, send them through invoke_helper and, where
 * there is a result, unpack it. A control has to be bound by Bind or Create before its setters are
 * of use, and a CDW_DRIVER has to hold an object. material_library_edit stands apart: it makes its
 * own server for one call and reports failure as -1.
 */
#include "ui/controls/com_controls.h"

#include <optional>

#include "platform/com/classes.h"
#include "platform/com/guid.h"
#include "platform/com/invoke.h"
#include "platform/text/codepage.h"
#include "platform/ui/window_ids.h"

namespace {

// Dispatch ids of the controls and servers.
enum : plat::DISPID {
  // A number has meaning only together with the object it is sent to: 9 is kNvxDiffuse on the
  // preview control and kCdwIndexed on a drawing object.
  kNvxTransparent = 6,
  kNvxShininess = 7,
  kNvxColour = 8,
  kNvxDiffuse = 9,
  kNvxEmission = 10,
  kNvxSpecular = 11,
  kVgaxViewCommand = 24,
  kCdwChild = 5,
  kCdwIndexed = 9,
  kCdwExport = 42,
  kCdwClose = 82,
  kLibraryEdit = 1,
};

constexpr plat::CLSID kNvxClassId{0x242B1B8E, 0xED92, 0x11D4, {0xB3, 0x35, 0xF8, 0xE5, 0xB4, 0xA7, 0xB5, 0x60}};
constexpr plat::CLSID kVgaxClassId{0x6B943E71, 0x5CA2, 0x435D, {0xAF, 0xA3, 0xD7, 0x81, 0x7B, 0x13, 0xAC, 0xA2}};
constexpr const char* kLibraryProgId = "Texvault.RariZedLib";

plat::Variant cc_text(const std::string& cp1251) { return plat::Variant::from_text(plat::cp1251_to_utf16(cp1251)); }

// Gives the caller a reference of its own, which outlives the variant it came from. A plain
// IUnknown is asked for its dispatch interface, and a variant holding no object, or one without
// that interface, gives an empty pointer.
plat::ComPtr<plat::IDispatch> cc_object_of(const plat::Variant& v) {
  plat::ComPtr<plat::IDispatch> out;
  if (plat::IDispatch* d = v.dispatch()) {
    // The ComPtr built from the raw pointer takes over one reference, and the variant still
    // releases its own. Without this AddRef the object would be released once too often. The
    // QueryInterface branch needs none, as that call already adds one.
    d->AddRef();
    out = plat::ComPtr<plat::IDispatch>(d);
  } else if (plat::IUnknown* u = v.unknown()) {
    u->QueryInterface(plat::IID_IDispatch, out.put_void());
  }
  return out;
}

std::vector<plat::Variant> cc_rgb(float r, float g, float b) {
  return {plat::Variant::from_r4(r), plat::Variant::from_r4(g), plat::Variant::from_r4(b)};
}

}  // namespace

bool CComControl::Bind(plat::TmplDialog& dialog, int id) {
  // The old pointer goes first, so after a failed Bind the wrapper is unbound and does not keep
  // talking to the previous control.
  dispatch_ = {};
  plat::IUnknown* object = dialog.control_object(id);
  return object && SUCCEEDED(object->QueryInterface(plat::IID_IDispatch, dispatch_.put_void())) && dispatch_;
}

bool CComControl::Create(plat::TmplDialog& dialog, int id, const plat::UiRect& rect) {
  plat::TmplControl c;
  c.id = id;
  c.cls = plat::TmplClass::Object;
  c.rect = rect;
  c.class_id = plat::guid_text(clsid_);
  // The name is made from the id, so id 1200 gives "object1200".
  c.name = "object" + std::to_string(id);
  // Bind runs only once the control has been added. If add_control refuses, an earlier binding of
  // this wrapper stays in place.
  return dialog.add_control(c) && Bind(dialog, id);
}

// The pointer is passed on unchecked, so with an unbound control invoke_helper receives null.
plat::Variant CComControl::call(plat::DISPID id, const std::vector<plat::Variant>& args) {
  return plat::invoke_helper(dispatch_.get(), id, plat::DISPATCH_METHOD, args);
}

CNvxViewCtrl::CNvxViewCtrl() : CComControl(kNvxClassId) {}
void CNvxViewCtrl::Nvx_SetSphTransparent(float value) { call(kNvxTransparent, {plat::Variant::from_r4(value)}); }
void CNvxViewCtrl::Nvx_SetSphShininnes(float value) { call(kNvxShininess, {plat::Variant::from_r4(value)}); }
void CNvxViewCtrl::Nvx_SetSphColorF(float r, float g, float b) { call(kNvxColour, cc_rgb(r, g, b)); }
void CNvxViewCtrl::Nvx_SetSphDiffuseF(float r, float g, float b) { call(kNvxDiffuse, cc_rgb(r, g, b)); }
void CNvxViewCtrl::Nvx_SetSphEmissionF(float r, float g, float b) { call(kNvxEmission, cc_rgb(r, g, b)); }
void CNvxViewCtrl::Nvx_SetSphSpecularF(float r, float g, float b) { call(kNvxSpecular, cc_rgb(r, g, b)); }

CVGAX::CVGAX() : CComControl(kVgaxClassId) {}
void CVGAX::ViewCommand(long command) {
  // long may have 64 bits on some platforms while the variant carries 32, so only values in the
  // 32-bit range arrive unchanged.
  call(kVgaxViewCommand, {plat::Variant::from_i4(static_cast<std::int32_t>(command))});
}

// The child is fetched before the assignment, so if the call throws, child keeps the object it
// had. For the same reason driver and child may be the same variable.
void cdw_attach_child(CDW_DRIVER& driver, CDW_DRIVER& child) { child.object = cdw_get_child(driver); }

plat::ComPtr<plat::IDispatch> cdw_get_child(CDW_DRIVER& driver) {
  return cc_object_of(plat::invoke_helper(driver.object.get(), kCdwChild, plat::DISPATCH_PROPERTYGET, {}));
}

plat::ComPtr<plat::IDispatch> cdw_get_indexed(CDW_DRIVER& driver, std::int16_t index) {
  return cc_object_of(
      plat::invoke_helper(driver.object.get(), kCdwIndexed, plat::DISPATCH_METHOD, {plat::Variant::from_i2(index)}));
}

void cdw_call_on_close(CDW_DRIVER& driver) {
  plat::invoke_helper(driver.object.get(), kCdwClose, plat::DISPATCH_METHOD, {});
}

std::string cdw_export_call(CDW_DRIVER& driver, const std::string& a, const std::string& b, const std::string& c,
                            bool flag) {
  const plat::Variant r = plat::invoke_helper(driver.object.get(), kCdwExport, plat::DISPATCH_METHOD,
                                              {cc_text(a), cc_text(b), cc_text(c), plat::Variant::from_bool(flag)});
  // A result that cannot be turned into text comes back as an empty string, which the caller
  // cannot tell from an empty answer.
  const auto t = r.to_text();
  return t ? plat::utf16_to_cp1251(t.value) : std::string();
}

// Each call creates a new editor object and releases it on return. A null path is sent as an empty
// text. The return value is the call's HRESULT and not what the method put into result: S_OK gives
// 0 and S_FALSE gives 1, so callers should test for a negative number.
int material_library_edit(plat::WindowHandle owner, const char* library_path) {
  plat::CLSID clsid{};
  plat::ComPtr<plat::IDispatch> library;
  if (FAILED(plat::CLSIDFromProgID(kLibraryProgId, &clsid)) ||
      FAILED(plat::CoCreateInstance(clsid, nullptr, plat::CLSCTX_ALL, plat::IID_IDispatch, library.put_void())) ||
      !library)
    return -1;
  plat::Variant result;
  // The owner goes as its window number: the method takes a long.
  const std::int32_t handle = plat::window_id(owner);
  const HRESULT hr = plat::dispatch_call(library.get(), kLibraryEdit, plat::DISPATCH_METHOD,
                                         {plat::Variant::from_i4(handle), cc_text(library_path ? library_path : "")},
                                         &result);
  return FAILED(hr) ? -1 : static_cast<int>(hr);
}
