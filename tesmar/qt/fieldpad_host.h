// The workbench's side of the property-list control: the wrapper that calls
// its six methods by dispatch id on the control a dialog template made
// (control 1058), and the probe tests use to play the user in a dialog.
#pragma once

#include <functional>
#include <string>

#include "fieldpad/fieldpad.h"
#include "platform/ui/dlg_template.h"

namespace tesmar::qt {

inline constexpr int kFieldpadId = 1058;

// A failed call throws plat::ComError with the control's code and text.
class CFieldpad {
 public:
  // Binds to the dialog's control; false when the dialog has none.
  bool Bind(plat::TmplDialog& dialog, int id = kFieldpadId);
  bool bound() const { return static_cast<bool>(dispatch_); }
  // Connects the dialog's handlers (null disconnects).
  void Advise(fieldpad::IFieldpadEvents* sink);

  // A null category matches the caption in any category.
  void AddProperty(const char* category, const char* caption, const plat::Variant& value, const char* description,
                   long button, bool enabled);
  void SetValue(const char* category, const char* caption, const plat::Variant& value);
  plat::Variant GetValue(const char* category, const char* caption);
  void SetHelpValue(const char* category, const char* caption, const plat::Variant& value);
  void EnableProperty(const char* category, const char* caption, bool enable);
  void SetFirstColumnWidth(long width, long second);

  // A text value (Windows-1251) and a value's text.
  static plat::Variant text(const std::string& cp1251);
  static std::string text_of(const plat::Variant& value);
  // A choice list of texts (the first entry chosen by none).
  static plat::Variant choices(const std::vector<std::string>& texts);

 private:
  plat::Variant call(plat::DISPID id, const std::vector<plat::Variant>& args);

  plat::ComPtr<plat::IDispatch> dispatch_;
  plat::ComPtr<fieldpad::IFieldpadEventSource> events_;
};

// Called with each of the workbench's dialogs once it is initialised (tests
// play the user through it); empty normally.
std::function<void(plat::TmplDialog&)>& dialog_probe();

// Runs a template dialog modally under the fade cover of the main window.
int run_dialog(const char* name, plat::TmplProc proc, void* context);

}  // namespace tesmar::qt
