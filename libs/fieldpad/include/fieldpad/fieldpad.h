// The property-list control of the suite as its callers see it: its class,
// the dispatch ids of its methods and events, the button types of its rows,
// its error codes, and the event sink a host registers. Shared by the
// library and every caller; texts are Windows-1251.
#pragma once

#include <string>

#include "platform/com/dispatch.h"

namespace fieldpad {

inline constexpr plat::CLSID kClassId{0x75C461D9, 0x9588, 0x415A, {0x8D, 0x8F, 0x4E, 0xA2, 0x43, 0x07, 0x03, 0xB9}};
inline constexpr plat::GUID kTypeLibrary{0x92B4E763, 0xAC66, 0x4450, {0xB6, 0x81, 0x90, 0x07, 0x59, 0xD4, 0x7E, 0x06}};
inline constexpr const char* kProgId = "FIELDPAD.FieldpadCtrl.1";
// The library's name as the class table records it (the program folder's libFieldpad.so).
inline constexpr const char* kLibraryName = "Fieldpad.dll";

// Properties.
enum : plat::DISPID { kShowDescription = 1, kPrecision = 2, kBorderStyle = 3, kPropLang = 4 };
// Methods.
enum : plat::DISPID {
  kClear = 5,
  kAddProperty = 6,
  kSetValue = 7,
  kCloseAll = 8,
  kGetValue = 9,
  kSetHelpValue = 10,
  kEnableProperty = 11,
  kSetFirstColumnWidth = 12,
  kGetFirstColumnWidth = 13,
  kCmbGetCount = 14,
  kCmbResetContent = 15,
  kCmbGetCurSel = 16,
  kCmbSetCurSel = 17,
  kCmbSetItemData = 18,
  kCmbGetItemData = 19,
  kCmbAddString = 20,
  kCmbDeleteString = 21,
  kCmbInsertString = 22,
  kCmbFindString = 23,
  kExpandCategory = 24,
  kDelProperty = 25,
  kDelCategory = 26,
  kShowDescr = 27,
  kAboutBox = -552,
};
// Frames (BorderStyle).
enum : short { BorderNone = 0, BorderRaized = 1, BorderSunken = 2, BorderFlat = 3, BorderStatic = 4 };
// Events.
enum : plat::DISPID { kPropertyChanged = 1, kButtonClicked = 2 };

enum ButtonType : short {
  ButtonNone = 0,
  ButtonElipsis = 1,
  ButtonPick = 2,
  ButtonOpen = 3,
  ButtonLink = 4,
  ButtonColor = 5,
  ButtonMail = 6,
  ButtonLongDate = 7,
  ButtonShortDate = 8,
  ButtonTime = 9,
  ButtonMultyText = 10,
  ButtonButton = 11,
  ButtonFunction = 12,
  ButtonPicture = -1,
};

// The errors a method raises (as DISP_E_EXCEPTION with these codes).
inline constexpr HRESULT kErrPropertyNotFound = static_cast<HRESULT>(0x800A01A6u);
inline constexpr HRESULT kErrInvalidValue = static_cast<HRESULT>(0x800A017Cu);

// What a host hears from the control.
class IFieldpadEvents {
 public:
  // After the user changed a row's value.
  virtual void PropertyChanged(const std::string& category, const std::string& name, const plat::Variant& value) = 0;
  // The user pressed a row's button; value comes empty. A value the host
  // leaves there becomes the row's; left empty, the control runs its own
  // action for the button type.
  virtual void ButtonClicked(const std::string& category, const std::string& name, short button,
                             plat::Variant& value) = 0;

 protected:
  ~IFieldpadEvents() = default;
};

inline constexpr plat::IID IID_IFieldpadEventSource{
    0xA3E1C0B7, 0x4F2D, 0x4B8A, {0x91, 0x0E, 0x6C, 0x55, 0x2A, 0x7D, 0x38, 0xF4}};

// The control's connection point: one sink at a time (null disconnects).
class IFieldpadEventSource : public plat::IUnknown {
 public:
  virtual HRESULT Advise(IFieldpadEvents* sink) = 0;

 protected:
  ~IFieldpadEventSource() = default;
};

}  // namespace fieldpad
