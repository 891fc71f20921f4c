#include "tesmar/qt/fieldpad_host.h"

#include <QApplication>
#include <QPalette>

#include "platform/com/safearray.h"
#include "platform/text/codepage.h"
#include "platform/types/comerror.h"
#include "tesmar/qt/controls.h"

namespace tesmar::qt {
namespace {

std::optional<std::string> bstr_text(BSTR text) {
  if (!text) return std::nullopt;
  return plat::utf16_to_cp1251(std::u16string(text));
}

plat::Variant name(const char* cp1251) {
  // A null text goes as a null string: the control then matches any category.
  if (!cp1251) return plat::Variant::from_text(std::u16string_view());
  return CFieldpad::text(cp1251);
}

}  // namespace

bool CFieldpad::Bind(plat::TmplDialog& dialog, int id) {
  dispatch_ = {};
  events_ = {};
  plat::IUnknown* object = dialog.control_object(id);
  if (!object) return false;
  if (FAILED(object->QueryInterface(plat::IID_IDispatch, dispatch_.put_void()))) return false;
  object->QueryInterface(fieldpad::IID_IFieldpadEventSource, events_.put_void());
  return true;
}

void CFieldpad::Advise(fieldpad::IFieldpadEvents* sink) {
  if (events_) events_->Advise(sink);
}

plat::Variant CFieldpad::call(plat::DISPID id, const std::vector<plat::Variant>& args) {
  if (!dispatch_) throw plat::ComError(E_POINTER);
  plat::Variant result;
  plat::EXCEPINFO excep{};
  const HRESULT hr = plat::dispatch_call(dispatch_.get(), id, plat::DISPATCH_METHOD, args, &result, &excep);
  if (FAILED(hr)) {
    const HRESULT code = hr == DISP_E_EXCEPTION ? excep.scode : hr;
    plat::ComError error(code, bstr_text(excep.bstrSource), bstr_text(excep.bstrDescription));
    plat::excepinfo_clear(&excep);
    throw error;
  }
  return result;
}

void CFieldpad::AddProperty(const char* category, const char* caption, const plat::Variant& value,
                            const char* description, long button, bool enabled) {
  call(fieldpad::kAddProperty, {name(category), name(caption), value, name(description),
                                plat::Variant::from_i4(static_cast<std::int32_t>(button)), plat::Variant::from_bool(enabled)});
}

void CFieldpad::SetValue(const char* category, const char* caption, const plat::Variant& value) {
  call(fieldpad::kSetValue, {name(category), name(caption), value});
}

plat::Variant CFieldpad::GetValue(const char* category, const char* caption) {
  return call(fieldpad::kGetValue, {name(category), name(caption)});
}

void CFieldpad::SetHelpValue(const char* category, const char* caption, const plat::Variant& value) {
  call(fieldpad::kSetHelpValue, {name(category), name(caption), value});
}

void CFieldpad::EnableProperty(const char* category, const char* caption, bool enable) {
  call(fieldpad::kEnableProperty, {name(category), name(caption), plat::Variant::from_bool(enable)});
}

void CFieldpad::SetFirstColumnWidth(long width, long second) {
  call(fieldpad::kSetFirstColumnWidth,
       {plat::Variant::from_i4(static_cast<std::int32_t>(width)), plat::Variant::from_i4(static_cast<std::int32_t>(second))});
}

plat::Variant CFieldpad::text(const std::string& cp1251) {
  return plat::Variant::from_text(plat::cp1251_to_utf16(cp1251));
}

std::string CFieldpad::text_of(const plat::Variant& value) {
  const auto t = value.to_text();
  return t ? plat::utf16_to_cp1251(t.value) : std::string();
}

plat::Variant CFieldpad::choices(const std::vector<std::string>& texts) {
  plat::SAFEARRAY* array = plat::SafeArrayCreateVector(plat::VT_VARIANT, 0, static_cast<std::uint32_t>(texts.size()));
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(texts.size()); ++i) {
    const plat::Variant item = text(texts[static_cast<std::size_t>(i)]);
    plat::SafeArrayPutElement(array, &i, &item);
  }
  return plat::Variant::from_array(array);
}

std::function<void(plat::TmplDialog&)>& dialog_probe() {
  static std::function<void(plat::TmplDialog&)> probe;
  return probe;
}

int run_dialog(const char* name, plat::TmplProc proc, void* context) {
  QWidget* main = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("TesmarFrame") && w->isVisible()) main = w;
  if (!main) return plat::tmpl_host().run_modal(nullptr, name, proc, context, 0);
  FadeCover fade(main, main->palette().color(QPalette::Button), main->palette().color(QPalette::Dark));
  return plat::tmpl_host().run_modal(nullptr, name, proc, context, 0);
}

}  // namespace tesmar::qt
