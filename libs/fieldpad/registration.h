// The library's registration in the registry file's classes root: the
// control class (with its ProgID, type library, threading, misc status and
// the two component categories it implements), its empty property page
// class and the type library; and their removal, which leaves the
// categories. Toolkit-free, so the library's exports and the tests share it.
#pragma once

#include <string>

#include "fieldpad/fieldpad.h"

namespace fieldpad {

inline constexpr plat::CLSID kPropPageClassId{
    0x2F2CD1B5, 0x0808, 0x457E, {0xB9, 0xD1, 0x8B, 0x69, 0x0F, 0x9B, 0x74, 0x43}};
inline constexpr const char* kPropPageProgId = "FIELDPAD.FieldpadPropPage.1";
// The two categories: safe for initialising from persistent data, and for scripting.
inline constexpr const char* kCatSafeInit = "{7DD95802-9882-11CF-9FA9-00AA006C42C4}";
inline constexpr const char* kCatSafeScript = "{7DD95801-9882-11CF-9FA9-00AA006C42C4}";
// SELFREG_E_TYPELIB and SELFREG_E_CLASS.
inline constexpr HRESULT kSelfRegTypeLib = static_cast<HRESULT>(0x80040200u);
inline constexpr HRESULT kSelfRegClass = static_cast<HRESULT>(0x80040201u);

// type_description: the path of the type description the type library names.
HRESULT register_server(const std::string& type_description);
HRESULT unregister_server();

// The property page: an empty page with no data of its own.
plat::IUnknown* make_property_page();

}  // namespace fieldpad
