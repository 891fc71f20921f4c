// The hosts' side of the property-list control, shared by the program and the
// workbench: a wrapper that calls the control's members by dispatch id on the
// control a dialog template made. Texts are Windows-1251. A failed call
// throws plat::ComError with the control's code and text; the dialog
// procedures the toolkit calls run inside its guard, which reports it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fieldpad/fieldpad.h"
#include "platform/com/invoke.h"
#include "platform/com/safearray.h"
#include "platform/text/codepage.h"
#include "platform/types/comerror.h"
#include "platform/ui/dlg_template.h"

namespace fieldpad {

// The id the suite's dialog templates give the control.
inline constexpr int kHostControlId = 1058;

class CFieldpad {
 public:
  // Binds to the dialog's control; false when the dialog has none (or it is
  // not a dispatch object).
  bool Bind(plat::TmplDialog& dialog, int id = kHostControlId) {
    dispatch_ = {};
    events_ = {};
    plat::IUnknown* object = dialog.control_object(id);
    if (!object || FAILED(object->QueryInterface(plat::IID_IDispatch, dispatch_.put_void()))) return false;
    object->QueryInterface(IID_IFieldpadEventSource, events_.put_void());
    return true;
  }
  bool bound() const { return static_cast<bool>(dispatch_); }
  // Connects the dialog's handlers (null disconnects).
  void Advise(IFieldpadEvents* sink) {
    if (events_) events_->Advise(sink);
  }

  long PropLang() { return static_cast<long>(get(kPropLang).integer()); }
  void SetPropLang(long language) {
    plat::invoke_helper(dispatch_.get(), kPropLang, plat::DISPATCH_PROPERTYPUT,
                        {plat::Variant::from_i4(static_cast<std::int32_t>(language))});
  }
  void Clear() { call(kClear, {}); }
  // A null category matches the caption in any category.
  void AddProperty(const char* category, const char* caption, const plat::Variant& value, const char* description,
                   long button, bool enabled) {
    call(kAddProperty, {name(category), name(caption), value, name(description),
                        plat::Variant::from_i4(static_cast<std::int32_t>(button)), plat::Variant::from_bool(enabled)});
  }
  void SetValue(const char* category, const char* caption, const plat::Variant& value) {
    call(kSetValue, {name(category), name(caption), value});
  }
  plat::Variant GetValue(const char* category, const char* caption) {
    return call(kGetValue, {name(category), name(caption)});
  }
  void SetHelpValue(const char* category, const char* caption, const plat::Variant& value) {
    call(kSetHelpValue, {name(category), name(caption), value});
  }
  void EnableProperty(const char* category, const char* caption, bool enable) {
    call(kEnableProperty, {name(category), name(caption), plat::Variant::from_bool(enable)});
  }
  void SetFirstColumnWidth(long width, long add) {
    call(kSetFirstColumnWidth, {plat::Variant::from_i4(static_cast<std::int32_t>(width)),
                                plat::Variant::from_i4(static_cast<std::int32_t>(add))});
  }

  // A text value (Windows-1251) and a value's text.
  static plat::Variant text(const std::string& cp1251) { return plat::Variant::from_text(plat::cp1251_to_utf16(cp1251)); }
  static std::string text_of(const plat::Variant& value) {
    const auto t = value.to_text();
    return t ? plat::utf16_to_cp1251(t.value) : std::string();
  }
  // A choice list of texts (the first entry chosen by none).
  static plat::Variant choices(const std::vector<std::string>& texts) {
    plat::SAFEARRAY* array = plat::SafeArrayCreateVector(plat::VT_VARIANT, 0, static_cast<std::uint32_t>(texts.size()));
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(texts.size()); ++i) {
      const plat::Variant item = text(texts[static_cast<std::size_t>(i)]);
      plat::SafeArrayPutElement(array, &i, &item);
    }
    return plat::Variant::from_array(array);
  }

 private:
  // A null text goes as a null string: the control then matches any category.
  static plat::Variant name(const char* cp1251) {
    if (!cp1251) return plat::Variant::from_text(std::u16string_view());
    return text(cp1251);
  }
  plat::Variant call(plat::DISPID id, const std::vector<plat::Variant>& args) {
    return plat::invoke_helper(dispatch_.get(), id, plat::DISPATCH_METHOD, args);
  }
  plat::Variant get(plat::DISPID id) { return plat::invoke_helper(dispatch_.get(), id, plat::DISPATCH_PROPERTYGET, {}); }

  plat::ComPtr<plat::IDispatch> dispatch_;
  plat::ComPtr<IFieldpadEventSource> events_;
};

}  // namespace fieldpad
